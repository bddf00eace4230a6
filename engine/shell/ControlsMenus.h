#pragma once
// The controls pages, over the control groups of NControlConfig:
//
//  - NDefaultControlsTopMenu: Bindings, Mouse, Joysticks and Back.
//  - NDefaultControlGroupsMenu: the listed groups in one column; the chosen
//    group's listed controls with their bindings in a second one (buttons
//    that open the binding page when the group may be rebound, or "DevMode"
//    is on; labels under a notice otherwise); Reset and Clear of every
//    binding behind a question. Bindings of a device class not in use are
//    left out: controller ones outside game-controller mode, joystick ones
//    unless a plain joystick is open.
//  - NDefaultBindingMenu: waits for the next input and binds it to one
//    control; Escape leaves it as it was, Backspace unbinds it. While the
//    page exists the game object's binding-capture flag keeps the console
//    control from opening the console.
//  - NDefaultJoysticksMenu: the attached devices and None; accepting a row
//    selects it and stores its name as "Input" / "Controller".
//
// Each of these pages restarts the input back end when it is made, so that
// devices attached since the start show and the configured one is selected
// afresh.
//
// They are menu pages, but they show and change the shell's control
// configuration and input devices, so they live beside them. The game object
// makes them (the options page asks the menus' host for the top page) and
// the pages call the game object itself.
//
// Group and control names come from the string file "EngineControls" for
// the engine's own groups, else "Controls": a group's name under its own key
// in the unsectioned part, a control's under its key in the group's section.
// Page texts come from "Menus". Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/menus/GameMenu.h"

class NControlGroup;
class NMenuButton;

// The display names of a group and of one of its controls; a group that
// does not exist is named from "Controls".
NString GetControlGroupDisplayName(const NControlGroup* group, NHashedString groupName);
NString GetControlDisplayName(const NControlGroup* group, NHashedString groupName, NHashedString controlName);

// printf of a localised format with one text argument, used only when the
// format holds no conversion other than "%%" and at most one "%s"; any other
// format is returned as it is (with one log line), since translations and
// mods can put anything there.
NString FormatLocalisedWithText(const NString& format, const NString& argument);

class NDefaultControlsTopMenu : public NGameMenu {
public:
    NDefaultControlsTopMenu();
    void HandleNavigation(int* code, void* data) override;
};

class NDefaultControlGroupsMenu : public NGameMenu {
public:
    // The fixed widgets' indices; the group buttons follow them.
    enum {
        Widget_GroupsLabel = 0,
        Widget_Header = 1,
        Widget_Back = 2,
        Widget_Reset = 3,
        Widget_Clear = 4,
        kFixedWidgets = 5,
    };

    NDefaultControlGroupsMenu();
    ~NDefaultControlGroupsMenu() override;

    void HandleNavigation(int* code, void* data) override;
    // Everything made anew for the chosen group; a build after the first
    // shows the widgets at once (the page is on screen).
    void BuildPage(bool initial);

    int32_t chosenGroup;  // index in NControlConfig
    NUtilMap<int, NMenuButton*> groupMap;    // group button -> group index
    NUtilMap<int, NMenuButton*> controlMap;  // control row -> control index in the chosen group
};

class NDefaultBindingMenu : public NGameMenu {
public:
    // Scancodes the capture tests before any binding.
    static constexpr int kEscapeScancode = 41;
    static constexpr int kBackspaceScancode = 42;

    NDefaultBindingMenu(const NHashedString& group, const NHashedString& control);
    // Clears the game object's binding-capture flag.
    ~NDefaultBindingMenu() override;

    void HandleNavigation(int* code, void* data) override;

    NHashedString groupName;
    NHashedString controlName;
    bool done;  // the capture has acted; the close is on its way

private:
    void CaptureStep();
};

class NDefaultJoysticksMenu : public NGameMenu {
public:
    NDefaultJoysticksMenu();
    void HandleNavigation(int* code, void* data) override;
};
