#pragma once
// Action handlers and the deferred action queue.
//
// The engine knows no action words itself: an action line is split into
// words and offered to the registered handlers in registration order until
// one takes it. The engine's script commands register first and the game's
// second, so the game adds words but never takes over the engine's. A
// deferred action waits in the queue until FlushLogicActions, which the game
// calls at the end of every fixed step; actions queued during a flush run in
// it, behind the others. Entities waiting to be rebuilt ("respawn") are
// rebuilt after the flush's actions, each once.
//
// The flush is the safe point of the fixed step: nothing is walking the
// world then. Code that runs scripts in the middle of a walk (the event
// runner, and with it every touch, timer, frob and animation script; the
// dialogue's actions) holds an NScriptRunnerScope meanwhile, and an action
// whose command word is registered as a safe-point word (a room swap, which
// frees the room's lines and entities at once) is then queued as a deferred
// action is, instead of run:
//
//     {
//         NScriptRunnerScope running;     // what the walk holds stays alive
//         NLogicCore::RunAction("teleport Other", self, other);  // queued
//     }
//     FlushLogicActions();                // the room swaps here

#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

// True when the handler recognised and handled the action. words[0] is the
// command word itself.
typedef bool (*LogicActionHandler)(const NHashedString& name, const NUtilVector<NString>& words, NHandle self,
                                   NHandle other);

// One deferred action, with the handles it was queued for.
struct LogicCoreAction {
    NString text;
    NHandle self;
    NHandle other;
};

// Actions one flush runs at most: deferred actions that keep queueing each
// other would otherwise never let the flush end.
constexpr uint32_t kMaxLogicActionsPerFlush = 10000;

// Appends a handler; a handler registered twice is asked twice.
void RegisterLogicActionHandler(LogicActionHandler handler);
// Forgets the handlers, the safe-point words and every queued action and
// respawn: the shutdown's, so that a later start in the same process
// registers into empty lists and runs nothing the last one left queued.
void ClearLogicActions();
// Handlers registered now.
uint32_t GetLogicActionHandlerCount();

// Offers one action to the handlers; true when one took it.
bool DispatchLogicAction(const NHashedString& name, const NUtilVector<NString>& words, NHandle self,
                         NHandle other);
void QueueLogicAction(const NString& text, NHandle self, NHandle other);
// Runs the queue in order, at most kMaxLogicActionsPerFlush actions; the
// rest stay queued, in order, for the next flush. Then rebuilds the
// entities queued for respawning; requests made meanwhile wait for the next
// flush.
void FlushLogicActions();
// Actions waiting for the next flush.
uint32_t GetQueuedLogicActionCount();
// The entity is rebuilt by its respawn component at the end of the next
// flush; an entity gone by then is skipped, and one queued twice is rebuilt
// once.
void QueueEntityRespawn(NHandle entity);
uint32_t GetQueuedRespawnCount();

// Held while scripts run in the middle of a walk over live objects; scopes
// nest.
class NScriptRunnerScope {
public:
    NScriptRunnerScope();
    ~NScriptRunnerScope();
    NScriptRunnerScope(const NScriptRunnerScope&) = delete;
    NScriptRunnerScope& operator=(const NScriptRunnerScope&) = delete;

    // True while any scope is held.
    static bool IsOpen();
};

// Actions with this command word wait for the next flush while a script
// runner scope is held; registering a word twice changes nothing.
void RegisterSafePointWord(const NHashedString& word);
bool IsSafePointWord(const NHashedString& word);
uint32_t GetSafePointWordCount();
