#pragma once
// NMenuMgr: the engine singleton that owns every open menu page.
//
// Pages sit on a stack; only the top one is active. Open, close and close-all
// requests are queued and applied at a safe point of the manager's own update,
// after the top page has faded out. The manager runs the fade-in and fade-out
// of the top page (a transition factor, the menu colour whose alpha follows
// it, a horizontal scroll offset and the opacity of the darkening backdrop
// behind the menus), reads the "Menus" controls once per frame and delivers
// them to the top page as menu events (GameMenu.h), and pauses the game while
// any page is open.
//
// The game shell calls Update with the engine clock once per frame, and
// UpdateInput once per frame while the game is paused and the console closed.
// A press made while a page fades is kept and given to the page on top once
// the fades are over, and so is one made after a press that asked for
// another page, so a slow frame loses no press and sends none to a page
// that is leaving; one press moves one row whatever the frame rate (repeats
// are timed from the press).
// The menu materials read the scroll offset, the colour, the backdrop opacity
// and the top page's overrides from here.
//
//     NMenuMgr::GetInstance()->OpenMenu(game->GetOptionsMenu(), MenuNavigation_Forward);
//     ... in a page, on accept of its Back button:
//     NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
//
// Ownership: the manager owns every page handed to OpenMenu; it deletes a page
// when it is closed and deletes the remaining ones when it is destroyed.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "engine/menus/GameMenu.h"

class NMenuBackdrop;
class NMenuBackdropMaterial;

class NMenuMgr {
public:
    struct APIMessage {
        enum { Open = 1, CloseTop = 2, CloseAll = 3 };
        int32_t type = 0;
        NGameMenu* menu = nullptr;  // Open only
    };

    static NMenuMgr* GetInstance();
    // The manager, or null; never creates one.
    static NMenuMgr* PeekInstance();
    // Closes and deletes every page, then the manager.
    static void DestroyInstance();

    // ---- Requests ----------------------------------------------------------
    // Applied by a later Update: at once with no page open, else after the top
    // page's fade-out. Dropped (and logged) while Update runs, so pages
    // reacting to the update cannot change the stack under it. The manager
    // owns an opened page from here on; a null page is ignored.
    void OpenMenu(NGameMenu* menu, MenuNavigation newDirection);
    void CloseMenu(MenuNavigation newDirection);
    void CloseAll(MenuNavigation newDirection);
    // Marks every page queued to open (title pages read the flags).
    void SetPendingMenuFlags(bool skipBackgroundFadeIn, bool scrollIn);

    // ---- Per frame ---------------------------------------------------------
    // With the engine clock, seconds.
    void Update(float now);
    // Reads the "Menus" controls and the mouse and sends the top page its
    // events; nothing but the mouse position is taken while a fade runs.
    void UpdateInput();

    // To the top page, or to its widget being edited when that widget is
    // editable; nothing with an empty stack.
    void SendMenuEvent(int* code, void* data);
    // The menu sound, when one is named and the audio manager exists.
    void PlayMenuSound();

    // ---- Queries -----------------------------------------------------------
    NGameMenu* GetTopMenu() const;
    // No page on the stack and no open request queued (a null one counts).
    bool IsEmpty() const;
    uint32_t GetStackSize() const { return stack.count; }
    bool IsTitleScreenOpen() const;
    // The transition factor through the top page's override.
    float GetMenuOpacity() const;
    // 1 with pages open, 0 without; the factor while the only page fades in
    // from nothing or fades out to nothing and asks for it; then the top
    // page's override.
    float GetBackdropOpacity() const;
    // Each passes the value through the top page's override of that name.
    void OverrideXOffset(float& offset) const;
    void OverrideYOffset(float& offset) const;
    void OverrideTitleYOffset(float& offset) const;

    // White, with the alpha of the menu opacity (0xAARRGGBB).
    uint32_t GetMenuColor() const { return menuColor; }
    // A signed fraction of half the screen's width: + slides to the right.
    float GetScrollOffset() const { return scrollOffset; }
    float GetTransitionFactor() const { return transitionFactor; }
    MenuState GetTransitionState() const { return transitionState; }
    MenuNavigation GetDirection() const { return direction; }
    bool IsBackdropShown() const { return backdropShown; }
    // The backdrop quad; null until a running renderer let it be made.
    NMenuBackdrop* GetBackdrop() const { return backdrop; }

    // Played on accept, selection moves and the end of an edit; the null
    // name (the default) plays nothing.
    NHashedString menuSound;

private:
    NMenuMgr();
    ~NMenuMgr();
    NMenuMgr(const NMenuMgr&) = delete;
    NMenuMgr& operator=(const NMenuMgr&) = delete;

    void QueueMessage(int32_t type, NGameMenu* menu, MenuNavigation newDirection, const char* refusal);
    // True when applying the queue would change the stack: anything but
    // opens of null pages.
    bool QueueChangesStack() const;
    void ApplyMessages();
    void PushMenu(NGameMenu* menu);
    void PopAndDeleteTop();
    void SendEventCode(int code);
    bool BeginFadeIn();
    bool BeginFadeOut();
    bool BeginFade(float duration, MenuState fadeState);
    void ResetTransition();
    void UpdateTransition();
    void UpdateScrollOffset();
    void ShowBackdrop(bool shown);
    // The backdrop and its material, once the renderer runs.
    void MakeBackdrop();
    // Open requests waiting in the queue, null pages included.
    uint32_t CountQueuedOpens() const;
    // The manager holds one pause request while pages are open, and releases
    // only the one it holds: the console and edit mode hold their own.
    void HoldPause(bool hold);
    // Pages whose open request was refused: deleted once the update is over,
    // so the page that asked can still finish with them.
    void DeleteRefusedMenus();

    // Presses made during a fade or after a press that asked for another
    // page, for the first input step after the fades (at most
    // kMaxKeptPresses); none once no page is left.
    static constexpr uint32_t kMaxKeptPresses = 8;
    NUtilVector<int> keptPresses;
    NVec2 lastMousePosition;
    NUtilVector<APIMessage> messages;
    bool requestsAllowed;
    MenuState transitionState;
    MenuNavigation direction;
    NUtilVector<NGameMenu*> stack;
    // A page was on top just before the latest push or pop. A flag, never a
    // pointer: after a pop that page is gone.
    bool hadPreviousTop;
    float transitionStart;  // engine clock, seconds
    float transitionFactor;
    uint32_t menuColor;
    float scrollOffset;
    float clock;  // the engine clock of the latest Update
    bool backdropShown;
    bool pauseHeld;
    NUtilVector<NGameMenu*> refusedMenus;
    NMenuBackdrop* backdrop;
    NMenuBackdropMaterial* backdropMaterial;
};

// What the menu materials read of the manager, with menus at rest before it
// exists: the menu colour as four floats (white) and the scroll offset (0).
NVec4 GetMenuFadeColor();
float GetMenuScrollOffset();
