// The engine's script-command table and its action handler.

#include "engine/entities/EngineScriptCommands.h"

#include <array>

#include "engine/entities/WordTable.h"

namespace {

NUtilMap<ScriptCommandHandler, NHashedString>& CommandTable()
{
    static NUtilMap<ScriptCommandHandler, NHashedString> table;
    return table;
}

// The command words, in the order they are filed, one a line. None yet:
// every action goes on to the game's handler.
const std::array<NWordEntry<ScriptCommandHandler>, 0> kCommandWords = {};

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
