// Running action lines: the handler registry and the deferred queue.

#include "engine/entities/LogicActions.h"

#include "engine/entities/EntityFactory.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Tokenizer.h"

namespace {

NUtilVector<LogicActionHandler>& Handlers()
{
    static NUtilVector<LogicActionHandler> handlers;
    return handlers;
}

NUtilVector<LogicCoreAction>& Queue()
{
    static NUtilVector<LogicCoreAction> queue;
    return queue;
}

NUtilVector<NHashedString>& SafePointWords()
{
    static NUtilVector<NHashedString> words;
    return words;
}

// Script runner scopes held now.
uint32_t gScriptRunnerDepth = 0;

NUtilVector<NHandle>& RespawnQueue()
{
    static NUtilVector<NHandle> queue;
    return queue;
}

void RunQueuedRespawns()
{
    // Taken out first: a rebuilt entity's "OnFullyLoaded" may queue again.
    NUtilVector<NHandle> requests;
    requests.copyFrom(RespawnQueue());
    RespawnQueue().setSize(0);
    for (uint32_t i = 0; i < requests.count; ++i) {
        NEntity* entity = Cast<NEntity>(requests[i].Get());
        if (NRespawnComponent* respawn = entity != nullptr ? entity->GetComponent<NRespawnComponent>() : nullptr)
            respawn->Respawn();
    }
}

}  // namespace

void RegisterLogicActionHandler(LogicActionHandler handler)
{
    Handlers().push(handler);
}

void ClearLogicActions()
{
    Handlers().free();
    Queue().free();
    SafePointWords().free();
    RespawnQueue().free();
}

uint32_t GetLogicActionHandlerCount()
{
    return Handlers().count;
}

bool DispatchLogicAction(const NHashedString& name, const NUtilVector<NString>& words, NHandle self,
                         NHandle other)
{
    // The count is read afresh: a handler may register another.
    NUtilVector<LogicActionHandler>& handlers = Handlers();
    for (uint32_t i = 0; i < handlers.count; ++i) {
        const LogicActionHandler handler = handlers[i];
        if (handler != nullptr && handler(name, words, self, other))
            return true;
    }
    return false;
}

void NLogicCore::RunAction(const NString& text, NHandle self, NHandle other)
{
    if (text.IsEmpty())
        return;
    // This call's own list: a handler may run further actions before it
    // returns, and these words must stay as they are meanwhile.
    NUtilVector<NString> words;
    TokenizeExpression(text, words);
    if (words.count == 0)
        return;
    const NHashedString name(words[0].c_str());
    // The same text and handles a deferred "Action" node would queue.
    if (NScriptRunnerScope::IsOpen() && IsSafePointWord(name)) {
        QueueLogicAction(text, self, other);
        return;
    }
    DispatchLogicAction(name, words, self, other);
}

void QueueLogicAction(const NString& text, NHandle self, NHandle other)
{
    LogicCoreAction action;
    action.text = text;
    action.self = self;
    action.other = other;
    Queue().push(action);
}

void FlushLogicActions()
{
    NUtilVector<LogicCoreAction>& queue = Queue();
    uint32_t ran = 0;
    // Index walk with the count read afresh: running an action may queue
    // more, and the vector may move. Each entry is copied out first.
    for (; ran < queue.count && ran < kMaxLogicActionsPerFlush; ++ran) {
        const LogicCoreAction action = queue[ran];
        NLogicCore::RunAction(action.text, action.self, action.other);
    }
    if (ran < queue.count)
        NLogger::Log(FormatTempString("FlushLogicActions: stopped after %u actions; %u wait for the next flush",
                                      ran, queue.count - ran));
    queue.erase(0, ran);
    RunQueuedRespawns();
}

uint32_t GetQueuedLogicActionCount()
{
    return Queue().count;
}

void QueueEntityRespawn(NHandle entity)
{
    if (entity.Get() != nullptr)
        RespawnQueue().pushUniqueElement(entity);
}

uint32_t GetQueuedRespawnCount()
{
    return RespawnQueue().count;
}

NScriptRunnerScope::NScriptRunnerScope()
{
    ++gScriptRunnerDepth;
}

NScriptRunnerScope::~NScriptRunnerScope()
{
    --gScriptRunnerDepth;
}

bool NScriptRunnerScope::IsOpen()
{
    return gScriptRunnerDepth > 0;
}

void RegisterSafePointWord(const NHashedString& word)
{
    SafePointWords().pushUniqueElement(word);
}

bool IsSafePointWord(const NHashedString& word)
{
    const NUtilVector<NHashedString>& words = SafePointWords();
    for (uint32_t i = 0; i < words.count; ++i) {
        if (words[i] == word)
            return true;
    }
    return false;
}

uint32_t GetSafePointWordCount()
{
    return SafePointWords().count;
}
