// The engine's script-command table and its action handler.

#include "engine/entities/EngineScriptCommands.h"

#include "engine/audio/AudioInterface.h"
#include "engine/audio/AudioMgr.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/WordTable.h"
#include "engine/shell/BaseGame.h"

namespace {

NUtilMap<ScriptCommandHandler, NHashedString>& CommandTable()
{
    static NUtilMap<ScriptCommandHandler, NHashedString> table;
    return table;
}

// "initdialog [T]": self's dialogue provider talks to the consumer of other
// (or of the entity T names). The provider learns its consumer before the
// first line is searched: that line's substitutions, actions and conditions
// already use it.
void InitDialogCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    static const NHashedString ThrowSound("Throw");
    constexpr float kThrowVolume = 0.45f;
    NDialogProviderComponent* provider = FindComponent<NDialogProviderComponent>(self);
    NDialogConsumerComponent* consumer = words.count < 2
        ? FindComponent<NDialogConsumerComponent>(other)
        : NLogicCore::ResolveFromToken<NDialogConsumerComponent>(words[1], self, other);
    if (provider == nullptr || consumer == nullptr)
        return;
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->PlayDialogAudio(DialogAudioCue_Open);
    if (NAudioMgr* audio = NAudioMgr::PeekInstance())
        audio->PlaySound(ThrowSound, false, kThrowVolume);
    provider->consumer = consumer->GetHandle();
    provider->StartDialog();
    consumer->SetProvider(provider);
}

// The command words, in the order they are filed, one a line. A word not
// listed goes on to the game's handler.
const NWordEntry<ScriptCommandHandler> kCommandWords[] = {
    {"initdialog", &InitDialogCommand},
};

}  // namespace

void BuildEngineScriptCommandTable()
{
    FillWordTable(CommandTable(), kCommandWords);
}

bool RunEngineScriptCommand(const NHashedString& name, const NUtilVector<NString>& words, NHandle self,
                            NHandle other)
{
    BuildEngineScriptCommandTable();
    const ScriptCommandHandler handler = FindInWordTable(CommandTable(), name);
    if (handler == nullptr)
        return false;
    handler(words, self, other);
    return true;
}
