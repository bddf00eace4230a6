#include "engine/menus/MenuMgr.h"

#include "engine/foundation/Log.h"
#include "engine/shell/BaseGame.h"

namespace {

NMenuMgr* gMenuMgr = nullptr;

// Pause requests go to the game object when there is one; a manager torn
// down after the game object must not bring a new one to life.
void RequestPause(bool paused)
{
    if (NBaseGame* game = NBaseGame::PeekInstance())
        game->SetPaused(paused);
}

}  // namespace

NGameMenu::NGameMenu() : fadeInTime(0.25f), fadeOutTime(0.25f), transitionSkipCount(0) {}

NGameMenu::~NGameMenu() {}

NMenuMgr::NMenuMgr() : requestsAllowed(true), direction(MenuNavigation_Forward) {}

NMenuMgr::~NMenuMgr()
{
    // Queued directly: destruction must close the pages whatever the request flag says.
    APIMessage closeAll;
    closeAll.type = APIMessage::CloseAll;
    messages.push(closeAll);
    // Pages still queued to open are pushed first and closed with the rest.
    ApplyMessages();
    messages.free();
    stack.free();
}

NMenuMgr* NMenuMgr::GetInstance()
{
    if (gMenuMgr == nullptr)
        gMenuMgr = new NMenuMgr();
    return gMenuMgr;
}

void NMenuMgr::DestroyInstance()
{
    NMenuMgr* manager = gMenuMgr;
    gMenuMgr = nullptr;
    delete manager;
}

void NMenuMgr::QueueMessage(int32_t type, NGameMenu* menu, MenuNavigation newDirection, const char* refusal)
{
    if (!requestsAllowed) {
        NLogger::Log(refusal);
        return;
    }
    APIMessage message;
    message.type = type;
    message.menu = menu;
    messages.push(message);
    direction = newDirection;
}

void NMenuMgr::OpenMenu(NGameMenu* menu, MenuNavigation newDirection)
{
    QueueMessage(APIMessage::Open, menu, newDirection, "Attempted to call NMenuMgr::OpenMenu during Update().");
}

void NMenuMgr::CloseMenu(MenuNavigation newDirection)
{
    QueueMessage(APIMessage::CloseTop, nullptr, newDirection,
                 "Attempted to call NMenuMgr::CloseMenu() during Update().");
}

void NMenuMgr::CloseAll(MenuNavigation newDirection)
{
    QueueMessage(APIMessage::CloseAll, nullptr, newDirection,
                 "Attempted to call NMenuMgr::CloseAll() during Update().");
}

void NMenuMgr::PopAndDeleteTop()
{
    if (stack.count == 0)
        return;
    NGameMenu* top = stack[stack.count - 1];
    stack.pop();
    delete top;
}

void NMenuMgr::ApplyMessages()
{
    // Each pass consumes the queue as it stood; the pages are not told of
    // anything yet, so nothing can queue more while it runs.
    for (uint32_t i = 0; i < messages.count; ++i) {
        APIMessage& message = messages[i];
        switch (message.type) {
        case APIMessage::Open:
            if (message.menu == nullptr)
                break;
            stack.push(message.menu);
            message.menu = nullptr;
            if (stack.count == 1)
                RequestPause(true);
            break;
        case APIMessage::CloseTop:
            if (stack.count == 0)
                break;
            PopAndDeleteTop();
            if (stack.count == 0)
                RequestPause(false);
            break;
        case APIMessage::CloseAll:
            while (stack.count > 0)
                PopAndDeleteTop();
            // A release without a request does nothing, so this is safe on an empty stack.
            RequestPause(false);
            break;
        default:
            break;
        }
    }
    messages.setSize(0);
}

void NMenuMgr::Update(float now)
{
    requestsAllowed = false;
    if (messages.count > 0)
        ApplyMessages();
    requestsAllowed = true;
}

void NMenuMgr::UpdateInput() {}

NGameMenu* NMenuMgr::GetTopMenu() const
{
    return stack.count > 0 ? stack[stack.count - 1] : nullptr;
}

bool NMenuMgr::IsEmpty() const
{
    if (stack.count > 0)
        return false;
    for (uint32_t i = 0; i < messages.count; ++i) {
        if (messages[i].type == APIMessage::Open)
            return false;
    }
    return true;
}
