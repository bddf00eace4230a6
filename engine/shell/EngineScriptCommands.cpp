// The engine's script-command table and its action handler. Each command
// finds the component it needs on the entity its token (word 1) names and
// calls one operation of it; a missing entity, component or word, or a
// sub-command the command does not know, ends the command without effect.

#include "engine/shell/EngineScriptCommands.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioInterface.h"
#include "engine/audio/AudioMgr.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/HealthComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/PickupComponent.h"
#include "engine/collision/ShadowComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/CheckpointComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/TimerComponent.h"
#include "engine/entities/WordTable.h"
#include "engine/foundation/StringUtil.h"
#include "engine/shell/BaseGame.h"

namespace {

NUtilMap<ScriptCommandHandler, NHashedString>& CommandTable()
{
    static NUtilMap<ScriptCommandHandler, NHashedString> table;
    return table;
}

NHandle EntityHandleOf(const NString& token, NHandle self, NHandle other)
{
    NEntity* entity = NLogicCore::ResolveEntityToken(NHashedString(token.c_str()), self, other);
    return entity != nullptr ? entity->GetHandle() : NHandle();
}

// True when the word begins with the prefix, letter case ignored; a word
// shorter than the prefix never matches.
bool BeginsWithNoCase(const NString& word, const char* prefix)
{
    const size_t prefixLength = strlen(prefix);
    return size_t(word.Length()) >= prefixLength && strncasecmp(word.c_str(), prefix, prefixLength) == 0;
}

// ---- Data ------------------------------------------------------------------

typedef bool (*DatumOperation)(NHandle entity, NHashedString name, const GenericData& value);

// "<command> T <datum> <value>"
void RunDatumCommand(const NUtilVector<NString>& words, NHandle self, NHandle other, DatumOperation operation)
{
    if (words.count < 4)
        return;
    GenericData value;
    NLogicCore::ParseLiteral(self, other, words[3], value);
    operation(EntityHandleOf(words[1], self, other), NHashedString(words[2].c_str()), value);
}

void AddCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    RunDatumCommand(words, self, other, &NLogicCore::AddToDatum);
}

void SubtractCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    RunDatumCommand(words, self, other, &NLogicCore::SubtractFromDatum);
}

void SetCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    RunDatumCommand(words, self, other, &NLogicCore::CreateAndSetDatum);
}

void InitCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    RunDatumCommand(words, self, other, &NLogicCore::InitDatum);
}

void ClearCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (words.count >= 2)
        NLogicCore::ClearData(EntityHandleOf(words[1], self, other));
}

// ---- Health and deletion -----------------------------------------------------

// "damage T [amount]": the amount's Int field, so "2.0" does nothing.
void DamageCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (words.count < 2)
        return;
    NHealthComponent* health = NLogicCore::ResolveFromToken<NHealthComponent>(words[1], self, other);
    if (health == nullptr)
        return;
    int32_t amount = 1;
    if (words.count >= 3) {
        GenericData literal;
        NLogicCore::ParseLiteral(self, other, words[2], literal);
        amount = literal.data.intValue;
    }
    health->ApplyDamage(amount, NHandle());
}

// "delete T [mode]": "perm..." dead for good, "semiperm..." dead for this
// session, anything else (or nothing) a plain deletion.
void DeleteCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    static const NHashedString SessionGUIDName("SessionGUID");
    if (words.count < 2)
        return;
    NDeleteComponent* deletion = NLogicCore::ResolveFromToken<NDeleteComponent>(words[1], self, other);
    int mode = NDeleteComponent::DELETE_DELETE;
    if (words.count >= 3) {
        if (BeginsWithNoCase(words[2], "perm"))
            mode = NDeleteComponent::DELETE_DEAD;
        else if (BeginsWithNoCase(words[2], "semiperm"))
            mode = NDeleteComponent::DELETE_HALFDEAD;
    }
    NDefFileNode replacement;
    if (mode == NDeleteComponent::DELETE_HALFDEAD) {
        NBaseGame* game = NBaseGame::PeekInstance();
        const uint32_t session = game != nullptr ? game->HACK_GetSessionGUID() : 0;
        replacement.name = SessionGUIDName;
        replacement.values.insert(NString(FormatTempString("%08x", session)), SessionGUIDName);
    }
    if (deletion != nullptr)
        deletion->Delete(mode, replacement);
}

// ---- Items, dialogue and effects -------------------------------------------

void PickupCommand(const NUtilVector<NString>&, NHandle self, NHandle other)
{
    NPickupComponent* pickup = FindComponent<NPickupComponent>(self);
    NEntity* carrier = Cast<NEntity>(other.Get());
    if (pickup != nullptr && carrier != nullptr)
        pickup->PickUp(carrier);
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

// "spawn": three coins burst out of self, each in its own random direction,
// 5 to 10 units per second upwards on top of self's own speed.
void SpawnCommand(const NUtilVector<NString>&, NHandle self, NHandle)
{
    static const NHashedString CoinDefinition("Coin.ydd");
    constexpr int kCoinCount = 3;
    constexpr float kRandomRange = 2147483648.0f;  // 2^31
    constexpr float kHorizontalSpeed = 10.0f;
    constexpr float kUpSpeed = 5.0f;
    constexpr float kCoinRise = 2.0f;
    for (int coinIndex = 0; coinIndex < kCoinCount; ++coinIndex) {
        NEntity* coin = NEntityFactory::BuildEntity<NEntity>(CoinDefinition, NHandle());
        if (coin == nullptr)
            continue;
        // Looked up afresh: the coin's "OnFullyLoaded" may have changed self.
        NEntity* selfEntity = Cast<NEntity>(self.Get());
        NSpatialComponent* selfSpatial = selfEntity != nullptr ? selfEntity->GetComponent<NSpatialComponent>() : nullptr;
        if (NSpatialComponent* spatial = coin->GetComponent<NSpatialComponent>()) {
            const float u1 = float(rand()) / kRandomRange;
            const float u2 = float(rand()) / kRandomRange;
            const float u3 = float(rand()) / kRandomRange;
            const float theta = u1 * float(M_PI);
            const float phi = acosf(2.0f * u2 - 1.0f);
            NVec3 velocity(kHorizontalSpeed * cosf(2.0f * theta) * sinf(phi),
                           kHorizontalSpeed * sinf(2.0f * theta) * sinf(phi), kUpSpeed + kUpSpeed * u3);
            if (selfSpatial != nullptr) {
                const NVec3& selfVelocity = selfSpatial->GetVelocity();
                velocity = NVec3(velocity.x + selfVelocity.x, velocity.y + selfVelocity.y,
                                 velocity.z + selfVelocity.z);
                const NVec3& place = selfSpatial->GetCurrentState().position;
                spatial->SetPosition(NVec3(place.x, place.y, place.z + kCoinRise));
            }
            spatial->SetVelocity(velocity);
            spatial->SnapSpatialHistory();
        }
        if (NBasingComponent* basing = coin->GetComponent<NBasingComponent>())
            basing->Unbase(true);
        if (NPhysicsComponent* physics = coin->GetComponent<NPhysicsComponent>())
            physics->SetBounceCount(1);
        // The game's list owns what is spawned; without a game nobody would.
        if (NBaseGame* game = NBaseGame::PeekInstance())
            game->GetListedEntities().push(coin);
        else
            delete coin;
    }
}

// "rest": self's shadow stays where it is now, unless self was touched by a
// primitive without the resting mark.
void RestCommand(const NUtilVector<NString>&, NHandle self, NHandle other)
{
    constexpr uint64_t kRestingMark = 0x80;
    if (NCollisionInterface* toucher = Cast<NCollisionInterface>(other.Get())) {
        if ((toucher->GetCollisionFilterType() & kRestingMark) == 0)
            return;
    }
    if (NShadowComponent* shadow = FindComponent<NShadowComponent>(self))
        shadow->SetFrozen(true);
}

// ---- Scripts, timers, animation, rendering and collision --------------------

void RunCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (words.count < 3)
        return;
    if (NScriptComponent* script = NLogicCore::ResolveFromToken<NScriptComponent>(words[1], self, other))
        script->RunFunction(words[2], self, other);
}

void TimerCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (words.count < 4)
        return;
    NTimerComponent* timer = NLogicCore::ResolveFromToken<NTimerComponent>(words[1], self, other);
    if (timer == nullptr)
        return;
    const NString& action = words[2];
    const NHashedString name(words[3].c_str());
    if (action.EqualsNoCase("start"))
        timer->StartTimer(name, false);
    else if (action.EqualsNoCase("restart"))
        timer->StartTimer(name, true);
    else if (action.EqualsNoCase("stop"))
        timer->StopTimer(name);
    else if (action.EqualsNoCase("reset"))
        timer->ResetTimer(name);
    else if (action.EqualsNoCase("pause"))
        timer->PauseTimer(name);
}

void AnimCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (words.count < 4 || !words[2].EqualsNoCase("play"))
        return;
    if (NAnimComponent* anim = NLogicCore::ResolveFromToken<NAnimComponent>(words[1], self, other))
        anim->Play(NHashedString(words[3].c_str()));
}

// The switch word of "render" and "collision": 1 enable, 0 disable, -1 neither.
int SwitchWord(const NString& word)
{
    if (word.EqualsNoCase("enable"))
        return 1;
    if (word.EqualsNoCase("disable"))
        return 0;
    return -1;
}

void RenderCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (words.count < 3)
        return;
    NRenderableComponent* renderables = NLogicCore::ResolveFromToken<NRenderableComponent>(words[1], self, other);
    const int on = SwitchWord(words[2]);
    if (renderables != nullptr && on >= 0)
        renderables->SetVisible(on == 1);
}

void CollisionCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (words.count < 3)
        return;
    NCollisionComponent* collision = NLogicCore::ResolveFromToken<NCollisionComponent>(words[1], self, other);
    const int on = SwitchWord(words[2]);
    if (collision != nullptr && on >= 0)
        collision->SetCollision(on == 1);
}

// ---- Physics, respawning and checkpoints -------------------------------------

// One jump 32 units high, 0.3 s to its apex, no wall jump, no hard landing.
void InitPhysicsCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    static const float kHeights[] = {32.0f};
    if (words.count < 2)
        return;
    if (NPhysicsComponent* physics = NLogicCore::ResolveFromToken<NPhysicsComponent>(words[1], self, other))
        physics->SetJumpTable(kHeights, 1, 0.0f, 0.3f, 1.0f, 0.0f);
}

// Rebuilding at once would delete the components whose code runs this
// command (a timer's walk, an animation, an event): the entity waits for the
// end of the fixed step (FlushLogicActions).
void RespawnCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (words.count < 2)
        return;
    if (NRespawnComponent* respawn = NLogicCore::ResolveFromToken<NRespawnComponent>(words[1], self, other))
        QueueEntityRespawn(respawn->GetOwner() != nullptr ? respawn->GetOwner()->GetHandle() : NHandle());
}

void CheckpointCommand(const NUtilVector<NString>& words, NHandle self, NHandle other)
{
    if (words.count < 2)
        return;
    if (NCheckpointComponent* checkpoint = NLogicCore::ResolveFromToken<NCheckpointComponent>(words[1], self, other))
        checkpoint->Activate(self);
}

// The command words, in the order they are filed, one a line. A word not
// listed goes on to the game's handler.
const NWordEntry<ScriptCommandHandler> kCommandWords[] = {
    {"add", &AddCommand},
    {"inc", &AddCommand},
    {"sub", &SubtractCommand},
    {"dec", &SubtractCommand},
    {"cs", &SetCommand},
    {"set", &SetCommand},
    {"init", &InitCommand},
    {"clear", &ClearCommand},
    {"damage", &DamageCommand},
    {"delete", &DeleteCommand},
    {"pickup", &PickupCommand},
    {"initdialog", &InitDialogCommand},
    {"spawn", &SpawnCommand},
    {"rest", &RestCommand},
    {"run", &RunCommand},
    {"runscript", &RunCommand},
    {"runfunction", &RunCommand},
    {"timer", &TimerCommand},
    {"anim", &AnimCommand},
    {"render", &RenderCommand},
    {"collision", &CollisionCommand},
    {"initphysics", &InitPhysicsCommand},
    {"respawn", &RespawnCommand},
    {"checkpoint", &CheckpointCommand},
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
