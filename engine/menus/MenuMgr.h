#pragma once
// The menu manager and the menu page base, as far as the game shell uses them
// today: pages are opened, closed and all closed through queued requests that
// the manager applies in its per-frame update; it owns every page it was
// handed and deletes a page when it is closed. The first page on the stack
// pauses the game and the last one to leave releases the pause.
//
// Still to come with the menu system proper: fades and the scroll offset, the
// darkening backdrop, menu events and the input step, widgets and the stock
// pages' contents. The stock pages below exist so the game object's menu
// getters can hand out the right classes.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

enum MenuNavigation {
    MenuNavigation_Forward = 0,
    MenuNavigation_Back = 1,
};

enum MenuState {
    MenuState_None = 0,
    MenuState_FadingIn = 1,
    MenuState_FadingOut = 2,
};

// Base of every menu page.
class NGameMenu {
public:
    NGameMenu();
    virtual ~NGameMenu();

    NGameMenu(const NGameMenu&) = delete;
    NGameMenu& operator=(const NGameMenu&) = delete;

    // Seconds.
    float fadeInTime;
    float fadeOutTime;
    // While positive, a fade that would begin for this page is skipped and the
    // count decremented.
    int32_t transitionSkipCount;
};

class NMenuMgr {
public:
    struct APIMessage {
        enum { Open = 1, CloseTop = 2, CloseAll = 3 };
        int32_t type = 0;
        NGameMenu* menu = nullptr;  // Open only
    };

    static NMenuMgr* GetInstance();
    // Closes and deletes every page, then the manager.
    static void DestroyInstance();

    // Requests, applied by the next Update. Dropped (and logged) while Update
    // runs, so pages reacting to the update cannot change the stack under it.
    // The manager owns an opened page from here on; a null page is ignored.
    void OpenMenu(NGameMenu* menu, MenuNavigation direction);
    void CloseMenu(MenuNavigation direction);
    void CloseAll(MenuNavigation direction);

    // Once per frame with the engine clock (seconds).
    void Update(float now);
    // Once per frame while the game is paused and the console closed.
    void UpdateInput();

    NGameMenu* GetTopMenu() const;
    // No page on the stack and no open request queued.
    bool IsEmpty() const;
    uint32_t GetStackSize() const { return stack.count; }

private:
    NMenuMgr();
    ~NMenuMgr();
    NMenuMgr(const NMenuMgr&) = delete;
    NMenuMgr& operator=(const NMenuMgr&) = delete;

    void QueueMessage(int32_t type, NGameMenu* menu, MenuNavigation direction, const char* refusal);
    void ApplyMessages();
    void PopAndDeleteTop();

    NUtilVector<APIMessage> messages;
    bool requestsAllowed;
    MenuNavigation direction;
    NUtilVector<NGameMenu*> stack;
};

// The engine's stock pages, handed out by the game object's menu getters.
class NDefaultTitleScreenMenu : public NGameMenu {
public:
    explicit NDefaultTitleScreenMenu(bool unused) {}
};
class NDefaultPauseMenu : public NGameMenu {};
class NDefaultControlsTopMenu : public NGameMenu {};
class NDefaultControlGroupsMenu : public NGameMenu {};
class NDefaultJoysticksMenu : public NGameMenu {};
class NDefaultMouseMenu : public NGameMenu {};
class NDefaultOptionsMenu : public NGameMenu {
public:
    // Fills the page's button list once, after construction.
    void BuildButtons() { buttonsBuilt = true; }
    bool buttonsBuilt = false;
};
class NDefaultAboutMenu : public NGameMenu {};
class NDefaultLanguageMenu : public NGameMenu {};
class NDefaultVideoMenu : public NGameMenu {};
class NDefaultBrightnessMenu : public NGameMenu {};
class NDefaultAudioMenu : public NGameMenu {};
class NDefaultGameOptionsMenu : public NGameMenu {};
class NDefaultConfirmationMenu : public NGameMenu {
public:
    explicit NDefaultConfirmationMenu(bool withCancel) : hasCancel(withCancel) {}
    bool hasCancel;
};
class NDefaultBindingMenu : public NGameMenu {
public:
    NDefaultBindingMenu(const NHashedString& group, const NHashedString& control)
        : groupName(group), controlName(control) {}
    NHashedString groupName;
    NHashedString controlName;
};
class NDefaultTextEntryMenu : public NGameMenu {
public:
    explicit NDefaultTextEntryMenu(bool flag) : entryFlag(flag) {}
    void SetTitle(const NString& text) { title = text; }
    bool entryFlag;
    NString title;
};
