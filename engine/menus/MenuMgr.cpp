// The menu manager (see MenuMgr.h).

#include "engine/menus/MenuMgr.h"

#include <cmath>

#include "engine/audio/AudioMgr.h"
#include "engine/entities/ControlSource.h"
#include "engine/foundation/Clamp.h"
#include "engine/foundation/Log.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMaterials.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Backdrop.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"

namespace {

NMenuMgr* gMenuMgr = nullptr;

constexpr float kControlThreshold = 0.5f;
// A squared mouse movement above this (pixels squared) is a movement.
constexpr float kMinMouseMovement = 1.0e-6f;
// The control source's input kind of keyboard and mouse.
constexpr uint32_t kKeyboardAndMouseInput = 1;

// The integer part of opacity x 255, kept to a byte: an override outside 0..1
// neither wraps nor overflows.
uint32_t OpacityToAlpha(float opacity)
{
    return uint32_t(Clamp01(opacity) * 255.0f);
}

}  // namespace

// ============================================================================
// Life cycle
// ============================================================================

NMenuMgr::NMenuMgr()
    : requestsAllowed(true),
      transitionState(MenuState_None),
      direction(MenuNavigation_Forward),
      hadPreviousTop(false),
      transitionStart(0.0f),
      transitionFactor(1.0f),
      menuColor(kMenuColorWhite),
      scrollOffset(0.0f),
      clock(0.0f),
      backdropShown(false),
      pauseHeld(false),
      backdrop(nullptr),
      backdropMaterial(nullptr)
{
    UpdateScrollOffset();
}

NMenuMgr::~NMenuMgr()
{
    // Queued directly and applied with requests refused: destruction closes
    // every page whatever the request flag said, and what the closing pages
    // ask for meanwhile is not queued behind the close.
    requestsAllowed = false;
    APIMessage closeAll;
    closeAll.type = APIMessage::CloseAll;
    messages.push(closeAll);
    // Pages still queued to open are pushed first and closed with the rest.
    ApplyMessages();
    DeleteRefusedMenus();
    if (backdrop != nullptr) {
        if (NRenderer* renderer = NRenderer::PeekInstance())
            renderer->RemoveFromAllRenderGroups(backdrop);
        delete backdrop;
    }
    delete backdropMaterial;
    messages.free();
    stack.free();
    refusedMenus.free();
}

NMenuMgr* NMenuMgr::GetInstance()
{
    if (gMenuMgr == nullptr)
        gMenuMgr = new NMenuMgr();
    return gMenuMgr;
}

NMenuMgr* NMenuMgr::PeekInstance() { return gMenuMgr; }

void NMenuMgr::DestroyInstance()
{
    // Pages closing during the destruction still reach this manager (which
    // refuses their requests) rather than bringing a new one to life.
    delete gMenuMgr;
    gMenuMgr = nullptr;
}

// ============================================================================
// Requests
// ============================================================================

void NMenuMgr::QueueMessage(int32_t type, NGameMenu* menu, MenuNavigation newDirection, const char* refusal)
{
    if (!requestsAllowed) {
        NLogger::Log(refusal);
        if (menu != nullptr)
            refusedMenus.push(menu);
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

void NMenuMgr::SetPendingMenuFlags(bool skipBackgroundFadeIn, bool scrollIn)
{
    for (uint32_t i = 0; i < messages.count; ++i) {
        NGameMenu* menu = messages[i].type == APIMessage::Open ? messages[i].menu : nullptr;
        if (menu == nullptr)
            continue;
        menu->skipBackgroundFadeIn = skipBackgroundFadeIn;
        menu->scrollIn = scrollIn;
    }
}

void NMenuMgr::DeleteRefusedMenus()
{
    for (uint32_t i = 0; i < refusedMenus.count; ++i) {
        NGameMenu* menu = refusedMenus[i];
        // A page refused twice, or asked for again while already open, is
        // deleted once or not at all.
        bool owned = false;
        for (uint32_t j = 0; j < stack.count && !owned; ++j)
            owned = stack[j] == menu;
        for (uint32_t j = 0; j < messages.count && !owned; ++j)
            owned = messages[j].menu == menu;
        for (uint32_t j = i + 1; j < refusedMenus.count && !owned; ++j)
            owned = refusedMenus[j] == menu;
        if (!owned)
            delete menu;
    }
    refusedMenus.setSize(0);
}

// ============================================================================
// Applying the queue
// ============================================================================

bool NMenuMgr::QueueChangesStack() const
{
    for (uint32_t i = 0; i < messages.count; ++i) {
        if (messages[i].type != APIMessage::Open || messages[i].menu != nullptr)
            return true;
    }
    return false;
}

void NMenuMgr::ApplyMessages()
{
    // Requests are refused while this runs (in the update or the
    // destruction), so the queue cannot grow under the loop. The opened page
    // is the last one pushed in this pass, the revealed one the page a close
    // uncovered.
    NGameMenu* opened = nullptr;
    NGameMenu* revealed = nullptr;
    for (uint32_t i = 0; i < messages.count; ++i) {
        const APIMessage message = messages[i];
        switch (message.type) {
        case APIMessage::Open:
            if (message.menu == nullptr)
                break;
            // A page opened and covered in one pass gets the events it would
            // have got across frames: 14, 18, 17, 19.
            if (opened != nullptr) {
                SendEventCode(MenuEvent_FadeInDone);
                SendEventCode(MenuEvent_FadeOutDone);
                if (revealed == opened)
                    revealed = nullptr;
            } else if (revealed != nullptr) {
                SendEventCode(MenuEvent_FadeOutDone);
                revealed = nullptr;
            }
            SendEventCode(MenuEvent_Covered);
            messages[i].menu = nullptr;
            PushMenu(message.menu);
            opened = message.menu;
            break;
        case APIMessage::CloseTop:
            // Nothing to close: nothing changes, the pause and the backdrop
            // stay as they are.
            if (stack.count == 0)
                break;
            SendEventCode(MenuEvent_Closing);
            hadPreviousTop = true;
            PopAndDeleteTop();
            SendEventCode(MenuEvent_Revealed);
            revealed = GetTopMenu();
            ResetTransition();
            BeginFadeIn();
            if (stack.count == 0) {
                ShowBackdrop(false);
                HoldPause(false);
                keptPresses.setSize(0);
            }
            break;
        case APIMessage::CloseAll:
            while (stack.count > 0) {
                SendEventCode(MenuEvent_Closing);
                hadPreviousTop = true;
                PopAndDeleteTop();
            }
            ResetTransition();
            ShowBackdrop(false);
            HoldPause(false);
            // Presses kept for a next page have none to go to.
            keptPresses.setSize(0);
            break;
        default:
            break;
        }
    }
    messages.setSize(0);
}

void NMenuMgr::PushMenu(NGameMenu* menu)
{
    hadPreviousTop = stack.count > 0;
    stack.push(menu);
    SendEventCode(MenuEvent_Opened);
    if (!BeginFadeIn())
        ResetTransition();
    if (stack.count == 1) {
        ShowBackdrop(true);
        HoldPause(true);
    }
}

void NMenuMgr::PopAndDeleteTop()
{
    if (stack.count == 0)
        return;
    NGameMenu* top = stack[stack.count - 1];
    stack.pop();
    delete top;
}

void NMenuMgr::SendEventCode(int code)
{
    SendMenuEvent(&code, nullptr);
}

void NMenuMgr::SendMenuEvent(int* code, void* data)
{
    NGameMenu* top = GetTopMenu();
    if (top == nullptr)
        return;
    NMenuButton* edited = top->GetEditedWidget();
    if (edited != nullptr && edited->Editable())
        edited->HandleNavigation(code, data);
    else
        top->HandleNavigation(code, data);
}

void NMenuMgr::HoldPause(bool hold)
{
    if (hold == pauseHeld)
        return;
    pauseHeld = hold;
    // A manager torn down after the game object must not bring a new one to life.
    NMenusHost::Get().SetPaused(hold);
}

void NMenuMgr::PlayMenuSound()
{
    if (NAudioMgr* audio = NAudioMgr::PeekInstance())
        audio->PlaySound(menuSound, false);
}

// ============================================================================
// Transitions
// ============================================================================

bool NMenuMgr::BeginFade(float duration, MenuState fadeState)
{
    NGameMenu* top = GetTopMenu();
    if (top == nullptr || !(duration > 0.0f))
        return false;
    if (top->transitionSkipCount > 0) {
        --top->transitionSkipCount;
        return false;
    }
    transitionState = fadeState;
    transitionStart = clock;
    UpdateTransition();
    return true;
}

bool NMenuMgr::BeginFadeIn()
{
    NGameMenu* top = GetTopMenu();
    return BeginFade(top != nullptr ? top->fadeInTime : 0.0f, MenuState_FadingIn);
}

bool NMenuMgr::BeginFadeOut()
{
    NGameMenu* top = GetTopMenu();
    return BeginFade(top != nullptr ? top->fadeOutTime : 0.0f, MenuState_FadingOut);
}

void NMenuMgr::ResetTransition()
{
    transitionState = MenuState_None;
    transitionStart = 0.0f;
    transitionFactor = 1.0f;
    menuColor = kMenuColorWhite;
    UpdateScrollOffset();
}

void NMenuMgr::UpdateTransition()
{
    NGameMenu* top = GetTopMenu();
    float factor = 1.0f;
    if (top != nullptr && transitionState == MenuState_FadingOut)
        factor = top->fadeOutTime > 0.0f ? 1.0f - (clock - transitionStart) / top->fadeOutTime : 0.0f;
    else if (top != nullptr && transitionState == MenuState_FadingIn)
        factor = top->fadeInTime > 0.0f ? (clock - transitionStart) / top->fadeInTime : 1.0f;
    transitionFactor = Clamp01(factor);
    menuColor = MakeMenuColor(255, 255, 255, OpacityToAlpha(GetMenuOpacity()));
    UpdateScrollOffset();
}

void NMenuMgr::UpdateScrollOffset()
{
    NGameMenu* top = GetTopMenu();
    if (top != nullptr && top->FilterScroll(direction, transitionState)) {
        scrollOffset = 0.0f;
        return;
    }
    // Forward, the page coming in slides from the positive side and the one
    // leaving goes to the negative side; back mirrors that.
    const float rest = 1.0f - transitionFactor;
    const float slide = rest * rest * rest * rest;
    const bool fadingIn = transitionState == MenuState_FadingIn;
    if (direction == MenuNavigation_Forward)
        scrollOffset = fadingIn ? slide : -slide;
    else if (direction == MenuNavigation_Back)
        scrollOffset = fadingIn ? -slide : slide;
    else
        scrollOffset = 0.0f;
}

// ============================================================================
// Per frame
// ============================================================================

void NMenuMgr::Update(float now)
{
    requestsAllowed = false;
    clock = now;

    // Requests wait for the top page's fade-out; a queue of nothing but null
    // pages is let go at once rather than fading the page out for nothing.
    if (transitionState != MenuState_FadingOut && messages.count > 0) {
        if (stack.count == 0 || !QueueChangesStack() || !BeginFadeOut())
            ApplyMessages();
    }

    if (transitionState == MenuState_None) {
        UpdateTransition();
    } else if (NGameMenu* top = GetTopMenu()) {
        UpdateTransition();
        const float duration = transitionState == MenuState_FadingOut ? top->fadeOutTime : top->fadeInTime;
        if (now - transitionStart > duration) {
            if (transitionState == MenuState_FadingIn) {
                SendEventCode(MenuEvent_FadeInDone);
                ResetTransition();
            } else {
                SendEventCode(MenuEvent_FadeOutDone);
                ApplyMessages();
            }
        }
    }

    requestsAllowed = true;
    DeleteRefusedMenus();
    if (backdropShown && backdrop != nullptr)
        backdrop->SetHeight(float(NRendererHost::Get().GetBackBufferHeight()));
    UpdateTransition();
    SendEventCode(MenuEvent_Frame);
}

void NMenuMgr::UpdateInput()
{
    static const NHashedString MenusName("Menus");
    static const NHashedString NavUpName("NavUp");
    static const NHashedString NavDownName("NavDown");
    static const NHashedString NavLeftName("NavLeft");
    static const NHashedString NavRightName("NavRight");
    static const NHashedString NavNextName("NavNext");
    static const NHashedString AcceptName("Accept");
    static const NHashedString CancelName("Cancel");
    static const NHashedString ClickName("Click");

    NMenusHost& host = NMenusHost::Get();
    const NVec2 mouse = host.GetMousePosition(false);
    const bool fading = transitionState != MenuState_None;

    // During a fade a fresh press is kept and given, in order, in the first
    // step after the fade (a slow frame can hold the whole fade); repeats of
    // a held key and the mouse are not. While a page fades out the press is
    // for the page that comes next: the player pressed on toward it.
    NControlSource& controls = NControlSource::Get();
    const auto pressed = [&controls](const NHashedString& control) {
        return controls.IsControlPressed(MenusName, control, kControlThreshold);
    };
    const auto moved = [&](const NHashedString& control) {
        return fading ? pressed(control) : controls.IsControlRepeating(MenusName, control);
    };
    float x = 0.0f;
    float y = 0.0f;
    if (moved(NavLeftName))
        x -= 1.0f;
    if (moved(NavRightName))
        x += 1.0f;
    if (moved(NavUpName))
        y -= 1.0f;
    if (moved(NavDownName))
        y += 1.0f;
    bool next = moved(NavNextName);
    bool accept = pressed(AcceptName);
    const bool cancel = pressed(CancelName);
    // Alt+Enter belongs to the full-screen toggle, Shift+Tab to nobody.
    if (host.IsAltDown())
        accept = false;
    if (host.IsShiftDown())
        next = false;
    int codes[6];
    uint32_t codeCount = 0;
    if (std::fabs(x) >= 0.5f)
        codes[codeCount++] = x > 0.0f ? MenuEvent_Right : MenuEvent_Left;
    if (std::fabs(y) >= 0.5f)
        codes[codeCount++] = y > 0.0f ? MenuEvent_Down : MenuEvent_Up;
    if (next)
        codes[codeCount++] = MenuEvent_Next;
    if (accept)
        codes[codeCount++] = MenuEvent_Accept;
    if (cancel)
        codes[codeCount++] = MenuEvent_Back;

    // A request queued before this step came from the page itself, on a key
    // it reads on its own: this step's presses are still that page's.
    const bool askedBefore = messages.count > 0;
    for (uint32_t i = 0; i < codeCount && keptPresses.count < kMaxKeptPresses && (fading || !askedBefore); ++i)
        keptPresses.push(codes[i]);
    if (fading) {
        // The mouse is still followed, so the first step after the fade does
        // not take the fade's movement for its own.
        lastMousePosition = mouse;
        return;
    }

    SendEventCode(MenuEvent_InputBegin);
    // The kept presses, then this step's, in order, while the page stays:
    // once one asks for another page (or closes this one) the rest wait for
    // the page that comes next, as presses during its fade would.
    uint32_t sent = 0;
    while (sent < keptPresses.count && messages.count == 0) {
        SendEventCode(keptPresses[sent]);
        ++sent;
    }
    keptPresses.erase(0, sent);
    for (uint32_t i = 0; i < codeCount && askedBefore; ++i)
        SendEventCode(codes[i]);

    if (controls.GetActiveInputCategory() == kKeyboardAndMouseInput) {
        NMenuMouseEvent record;
        record.x = mouse.x;
        record.y = mouse.y;
        record.dx = mouse.x - lastMousePosition.x;
        record.dy = mouse.y - lastMousePosition.y;
        const bool pressed = controls.IsControlPressed(MenusName, ClickName, kControlThreshold);
        record.pressed = pressed ? 1 : 0;
        record.held = controls.IsControlHeld(MenusName, ClickName, kControlThreshold) && !pressed ? 1 : 0;
        record.released = controls.IsControlReleased(MenusName, ClickName, kControlThreshold) ? 1 : 0;
        const float moved = record.dx * record.dx + record.dy * record.dy;
        if (record.pressed != 0 || record.released != 0 || moved > kMinMouseMovement) {
            int code = MenuEvent_Mouse;
            SendMenuEvent(&code, &record);
        }
    }

    SendEventCode(MenuEvent_InputEnd);
    lastMousePosition = mouse;
}

// ============================================================================
// Queries
// ============================================================================

NGameMenu* NMenuMgr::GetTopMenu() const
{
    return stack.count > 0 ? stack[stack.count - 1] : nullptr;
}

uint32_t NMenuMgr::CountQueuedOpens() const
{
    uint32_t opens = 0;
    for (uint32_t i = 0; i < messages.count; ++i) {
        if (messages[i].type == APIMessage::Open)
            ++opens;
    }
    return opens;
}

bool NMenuMgr::IsEmpty() const
{
    return stack.count == 0 && CountQueuedOpens() == 0;
}

bool NMenuMgr::IsTitleScreenOpen() const
{
    for (uint32_t i = 0; i < stack.count; ++i) {
        if (stack[i]->IsTitleScreenMenu())
            return true;
    }
    return false;
}

float NMenuMgr::GetMenuOpacity() const
{
    float opacity = transitionFactor;
    if (NGameMenu* top = GetTopMenu())
        top->OverrideMenuOpacity(opacity);
    return opacity;
}

float NMenuMgr::GetBackdropOpacity() const
{
    float opacity = stack.count > 0 ? 1.0f : 0.0f;
    NGameMenu* top = GetTopMenu();
    if (top == nullptr)
        return opacity;
    // The backdrop fades only when the first page opens from nothing or the
    // last one closes, and only for pages that ask for it.
    if (stack.count + CountQueuedOpens() == 1) {
        if (transitionState == MenuState_FadingIn && top->CanFadeBackgroundIn() && !hadPreviousTop)
            opacity = transitionFactor;
        else if (transitionState == MenuState_FadingOut && top->CanFadeBackgroundOut())
            opacity = transitionFactor;
    }
    top->OverrideBackdropOpacity(opacity);
    return opacity;
}

void NMenuMgr::OverrideXOffset(float& offset) const
{
    if (NGameMenu* top = GetTopMenu())
        top->OverrideXOffset(offset);
}

void NMenuMgr::OverrideYOffset(float& offset) const
{
    if (NGameMenu* top = GetTopMenu())
        top->OverrideYOffset(offset);
}

void NMenuMgr::OverrideTitleYOffset(float& offset) const
{
    if (NGameMenu* top = GetTopMenu())
        top->OverrideTitleYOffset(offset);
}

NVec4 GetMenuFadeColor()
{
    const NMenuMgr* menus = NMenuMgr::PeekInstance();
    return MenuColorToVector(menus != nullptr ? menus->GetMenuColor() : kMenuColorWhite);
}

float GetMenuScrollOffset()
{
    const NMenuMgr* menus = NMenuMgr::PeekInstance();
    return menus != nullptr ? menus->GetScrollOffset() : 0.0f;
}

// ============================================================================
// Backdrop
// ============================================================================

void NMenuMgr::ShowBackdrop(bool shown)
{
    backdropShown = shown;
    if (shown)
        MakeBackdrop();
    if (backdrop != nullptr)
        backdrop->visible = shown;
}

void NMenuMgr::MakeBackdrop()
{
    // Made when the first page opens rather than with the manager, which may
    // come to life before the renderer and its groups exist.
    NRenderer* renderer = NRenderer::PeekInstance();
    if (backdrop != nullptr || renderer == nullptr || !renderer->IsInitialised())
        return;
    backdropMaterial = new NMenuBackdropMaterial();
    backdrop = new NMenuBackdrop();
    backdrop->material = backdropMaterial;
    backdrop->visible = false;
    backdrop->SetHeight(float(NRendererHost::Get().GetBackBufferHeight()));
    renderer->AddToRenderGroup(backdrop, NMenusHost::Get().GetMenuBackdropGroupName());
}
