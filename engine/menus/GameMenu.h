#pragma once
// The page base of the menu system.
//
// A page (NGameMenu) is a list of widgets (NMenuButton and its subclasses)
// laid out in the 1024 x 768 menu space, origin at the top left and y growing
// downward, plus the panels (NMenuUnderlay) behind them. The menu manager
// delivers events to the page on top of its stack; the page base turns them
// into selection moves, slider steps, edit mode, closing and mouse picking,
// shows its quads while it is on top, and draws its widgets on every frame
// event in colours that show their state. Text size 1 is one menu row of 56
// units.
//
// Pages override HandleNavigation, let the base handle the event first, then
// act on accept by the selected widget's id:
//
//     void MyPage::HandleNavigation(int* code, void* data) {
//         NGameMenu::HandleNavigation(code, data);
//         if (*code == MenuEvent_Accept && GetSelectedWidget() != nullptr &&
//             GetSelectedWidget()->id == ResumeName)
//             NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
//     }
//
// Ownership: a page owns its widgets and underlays (its destructor deletes
// them); the menu manager owns the page once it is opened.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

class NConfigSlider;
class NGameMenu;
class NMenuButton;
class NMenuLabel;
class NMenuUnderlay;

enum MenuNavigation {
    MenuNavigation_Forward = 0,
    MenuNavigation_Back = 1,
};

enum MenuState {
    MenuState_None = 0,
    MenuState_FadingIn = 1,
    MenuState_FadingOut = 2,
};

// Event codes, passed by pointer with a data pointer that is null except for
// MenuEvent_Mouse (an NMenuMouseEvent). 0, 1, 12 and 13 are never sent.
enum MenuEvent : int {
    MenuEvent_InputBegin = 2,    // start of an input step (never during a fade)
    MenuEvent_InputEnd = 3,      // end of that input step
    MenuEvent_Up = 4,
    MenuEvent_Down = 5,
    MenuEvent_Left = 6,          // also a click left of a horizontal spinner's centre
    MenuEvent_Right = 7,
    MenuEvent_Next = 8,
    MenuEvent_Accept = 9,        // also a click on a push button
    MenuEvent_Back = 10,
    MenuEvent_Mouse = 11,
    MenuEvent_Opened = 14,       // pushed on the stack
    MenuEvent_Closing = 15,      // about to be popped and deleted
    MenuEvent_Revealed = 16,     // on top again after a pop
    MenuEvent_FadeOutDone = 17,
    MenuEvent_FadeInDone = 18,
    MenuEvent_Covered = 19,      // another page is about to be pushed over it
    MenuEvent_Frame = 20,        // every manager update; pages draw on it
    MenuEvent_EditBegun = 21,    // delivered to the widget entering edit mode
    MenuEvent_EditEnded = 22,    // sent by the edited widget to its page
};

// Widgets hand the codes from here on to their page.
constexpr int kFirstPageEventCode = 12;

// Directions of NGameMenu::MoveSelection and NGameMenu::StepDrag.
enum MenuDirection {
    MenuDirection_Up = 0,
    MenuDirection_Down = 1,
    MenuDirection_Left = 2,
    MenuDirection_Right = 3,
    MenuDirection_Next = 4,
    MenuDirection_Count = 5,
};

// The data of MenuEvent_Mouse.
struct NMenuMouseEvent {
    float x = 0.0f;  // back-buffer pixels
    float y = 0.0f;
    float dx = 0.0f;  // movement since the last input step, pixels
    float dy = 0.0f;
    float dz = 0.0f;  // always 0
    uint8_t pressed = 0;   // "Click" pressed this frame
    uint8_t held = 0;      // held, and not pressed this frame
    uint8_t released = 0;  // released this frame
};

// ---- Colours ------------------------------------------------------------------------
// Menus draw with the fonts' colour words, 0xAARRGGBB.

constexpr uint32_t MakeMenuColor(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    return (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

constexpr uint32_t kMenuColorWhite = 0xFFFFFFFF;

// Channel by channel, (a x b) >> 8.
uint32_t MultiplyMenuColors(uint32_t a, uint32_t b);
// Red, green, blue and alpha, each byte / 255.
NVec4 MenuColorToVector(uint32_t color);

// The text of a key of the engine's menu string file ("Menus").
NString GetMenuString(NHashedString section, NHashedString key);
// Text in the menu font for this frame: its top-left corner at (left, top),
// size in menu rows as a widget's text size, wrapped within the box, with a
// black shadow shadow units down and right; nothing without the font.
void QueueMenuText(const NString& text, float left, float top, float size, float wrapWidth, float wrapHeight,
                   float shadow, uint32_t color);
// A horizontal spinner's text: "< label: value >".
NString BuildSpinnerText(const NString& label, const NString& value);

// ---- Pages --------------------------------------------------------------------------

// What pages and widgets share: the event entry and the owning page.
class NMenuInputHandler {
public:
    virtual ~NMenuInputHandler() = default;
    // code points at a MenuEvent; data is the mouse record for MenuEvent_Mouse.
    virtual void HandleNavigation(int*, void*) {}

    NGameMenu* ownerMenu = nullptr;  // null for pages, the page for widgets
};

class NGameMenu : public NMenuInputHandler {
public:
    // The stock pages' measures, menu units: the centre column and row, and
    // the panel's margins around the widgets.
    static constexpr float kCentreX = 512.0f;
    static constexpr float kCentreY = 384.0f;
    static constexpr float kStockMarginX = 80.0f;
    static constexpr float kStockMarginY = 64.0f;

    // Widget state colours.
    static constexpr uint32_t kColorInert = MakeMenuColor(192, 192, 192, 255);     // labels
    static constexpr uint32_t kColorDimmed = MakeMenuColor(64, 64, 64, 255);       // while another is edited
    static constexpr uint32_t kColorSelected = MakeMenuColor(255, 255, 255, 255);
    static constexpr uint32_t kColorUnselected = MakeMenuColor(128, 128, 128, 255);
    static constexpr uint32_t kColorEditable = MakeMenuColor(255, 255, 153, 255);  // editable, not selected
    // A button switched off (its selectable field cleared): darker than any
    // row that can be chosen.
    static constexpr uint32_t kColorDisabled = MakeMenuColor(80, 80, 80, 255);

    // Empty lists, selection and editing index -1, fades of 0.25 s.
    NGameMenu();
    // Deletes every widget, then every underlay.
    ~NGameMenu() override;

    void HandleNavigation(int* code, void* data) override;
    // direction: a MenuDirection.
    virtual void MoveSelection(int direction);
    virtual void StepDrag(int direction);
    // While the top page answers true, the attract-mode idle timer keeps counting.
    virtual bool AllowDemoReset() { return false; }
    virtual bool IsTitleScreenMenu() { return false; }
    virtual bool CanFadeBackgroundIn() { return false; }
    virtual bool CanFadeBackgroundOut() { return false; }
    // True makes the manager's scroll offset 0.
    virtual bool FilterScroll(MenuNavigation, MenuState) { return false; }
    virtual void OverrideBackdropOpacity(float&) {}
    virtual void OverrideXOffset(float&) {}
    virtual void OverrideYOffset(float&) {}
    virtual void OverrideTitleYOffset(float&) {}
    virtual void OverrideMenuOpacity(float&) {}

    // The page becomes the widget's owner.
    void AddButton(NMenuButton* widget);
    void AddUnderlay(NMenuUnderlay* underlay);
    // A centred panel around the listed widgets' rectangles, widened by the
    // margins on every side; appended to the underlays and returned. An empty
    // list gives a panel of no size.
    NMenuUnderlay* BuildUnderlay(const NUtilVector<NMenuButton*>& listed, float marginX, float marginY);
    // BuildUnderlay over every widget; the stock pages pass 80, 64.
    NMenuUnderlay* BuildMenuUnderlay(float marginX = kStockMarginX, float marginY = kStockMarginY);
    // OnSelected of the widget when the index names one.
    void SetSelection(int32_t index);
    // Every widget's quad; the underlays too when the game wants them.
    void SetVisible(bool visible);
    void DeleteButtons();
    void DeleteUnderlays();
    // A labelled slider row bound to a configuration variable: the name
    // label right-aligned 16 units left of x, the value label 16 units right
    // of the track's end (448 units at slider size 1), the slider left-aligned
    // at x; all three in the menu font, appended in that order. The slider
    // takes the variable's range, step and value and snaps at its default;
    // it is bound last, so building the row never writes the variable.
    // descriptionLabel (may be null) shows the description (backslash-n
    // breaks the line) while the slider is selected. valueFormat is a printf
    // format for one double.
    // The stock pages' way to add a widget: the menu font, then the text,
    // the text size and the position; appended and returned.
    NMenuButton* AddStockWidget(NMenuButton* widget, const NString& text, int32_t alignment, float x, float y,
                                float size, NHashedString widgetId = NHashedString());
    NConfigSlider* AddConfigSlider(NHashedString section, NHashedString key, const NString& labelText,
                                   const NString& descriptionText, NMenuLabel* descriptionLabel, float x, float y,
                                   float labelSize, float sliderSize, const char* valueFormat);

    bool HasValidSelection() const { return selectedIndex >= 0 && uint32_t(selectedIndex) < widgets.count; }
    // The selected widget, or null.
    NMenuButton* GetSelectedWidget() const { return HasValidSelection() ? widgets[uint32_t(selectedIndex)] : nullptr; }
    // The widget being edited, or null.
    NMenuButton* GetEditedWidget() const;
    // The colour the widget at index shows its state in, before the fade.
    uint32_t GetStateColor(uint32_t index) const;

    NUtilVector<NMenuButton*> widgets;  // owned; indices name selection, editing and neighbours
    NUtilVector<NMenuUnderlay*> underlays;  // owned
    int32_t selectedIndex;
    int32_t editingIndex;
    float fadeInTime;   // seconds
    float fadeOutTime;  // seconds
    // While positive, a fade that would begin for this page is skipped and
    // the count decremented.
    int32_t transitionSkipCount;
    // While positive, an accept decrements it instead of playing the sound.
    int32_t acceptSoundSkipCount;
    // Back does not close the page (pages that handle it themselves).
    bool noBackClose;
    // Set for queued pages by NMenuMgr::SetPendingMenuFlags; read by title pages.
    bool skipBackgroundFadeIn;
    bool scrollIn;

private:
    // The draggable widget the mouse button was pressed on, until its
    // release; -1 for none.
    int32_t dragIndex;

    NGameMenu(const NGameMenu&) = delete;
    NGameMenu& operator=(const NGameMenu&) = delete;

    void HandleMouse(const NMenuMouseEvent& mouse);
    void DrawWidgets();
    // Up and down, or left and right: a step of the selected widget when it
    // drags along that axis, otherwise a selection move.
    void StepOrMove(int direction, bool vertical);
};
