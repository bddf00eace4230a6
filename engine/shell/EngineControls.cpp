// The engine's control groups and controls, their default bindings, and the
// start-up step that loads the player's bindings over the defaults.

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/String.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ControlConfig.h"

namespace {

// One row of kEngineGroups. Its four flags go to NControlConfig::AddGroup in exactly this order,
// so reordering the fields or the table's columns silently swaps the flags.
struct GroupEntry {
    const char* name;
    bool blocked;
    bool rebindable;
    bool engineTimed;
    bool hidden;
};

// In creation order; "GameTimeSubs" is the one group of the fixed step.
const GroupEntry kEngineGroups[] = {
    {"General", true, false, true, false},
    {"Utility", false, true, true, false},
    {"Menus", false, false, true, false},
    {"VisOnly", false, false, true, true},
    {"GameTimeSubs", false, false, false, true},
};

// One row of kEngineControls. CreateControls adds a control only when its group string matches the
// name of a row in kEngineGroups, so a misspelt group here means the control is never created. A
// control name can repeat across groups: "Accept", "Cancel" and "Click" exist in both "Menus" and
// "GameTimeSubs".
struct ControlEntry {
    const char* group;
    const char* name;
    bool hidden;
};

// In creation order within each group.
const ControlEntry kEngineControls[] = {
    {"General", "Pause", false},
    {"Utility", "OpenConsole", false},
    {"Utility", "Screenshot", true},
    {"Utility", "DeviceRecognition", true},
    {"Menus", "NavUp", false},
    {"Menus", "NavDown", false},
    {"Menus", "NavLeft", false},
    {"Menus", "NavRight", false},
    {"Menus", "NavNext", false},
    {"Menus", "Accept", false},
    {"Menus", "Cancel", false},
    {"Menus", "Click", false},
    {"Menus", "PrevTab", false},
    {"Menus", "NextTab", false},
    {"Menus", "PageUp", false},
    {"Menus", "PageDown", false},
    {"VisOnly", "PressStart", true},
    {"GameTimeSubs", "Accept", true},
    {"GameTimeSubs", "Cancel", true},
    {"GameTimeSubs", "Click", true},
};

// Chooses how MakeBinding builds the input. The four button sources become NDefinedInput::Button
// on a device, and Axis becomes NDefinedInput::Axis with a direction.
enum BindingSource { Key, Pad, JoyButton, MouseButton, Axis };

// One default binding. The meaning of code depends on source: an SDL scancode for Key, an SDL
// controller button for Pad, and a bare number for the other three. direction is read only for
// Axis rows, which use +1 or -1; every other row carries 0.
struct BindingEntry {
    const char* group;
    const char* control;
    BindingSource source;
    int32_t code;  // scancode, button, mouse button code, or axis id
    float direction;
};

// The 116 default bindings in call order. Axis directions follow the back
// end: +1 is up on the controller sticks and the hat, down on the joystick's
// position axes.
const BindingEntry kDefaultBindings[] = {
    // 1-40: any motion of the mouse, the sticks or the hat counts for the
    // active input category.
    {"Utility", "DeviceRecognition", Axis, 1, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 1, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 2, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 2, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 34, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 34, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 35, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 35, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 36, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 36, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 37, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 37, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 4, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 4, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 5, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 5, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 11, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 11, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 12, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 12, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 18, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 18, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 19, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 19, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 7, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 7, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 8, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 8, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 14, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 14, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 15, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 15, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 21, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 21, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 22, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 22, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 32, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 32, -1.0f},
    {"Utility", "DeviceRecognition", Axis, 33, 1.0f},
    {"Utility", "DeviceRecognition", Axis, 33, -1.0f},
    // 41-48
    {"General", "Pause", Key, SDL_SCANCODE_ESCAPE, 0.0f},
    {"General", "Pause", Pad, SDL_CONTROLLER_BUTTON_START, 0.0f},
    {"General", "Pause", JoyButton, 9, 0.0f},
    {"Utility", "OpenConsole", Key, SDL_SCANCODE_GRAVE, 0.0f},
    {"Utility", "OpenConsole", Key, SDL_SCANCODE_LANG5, 0.0f},
    {"Utility", "Screenshot", Key, SDL_SCANCODE_PRINTSCREEN, 0.0f},
    {"Utility", "Screenshot", Key, SDL_SCANCODE_KP_MINUS, 0.0f},
    {"Utility", "Screenshot", Key, SDL_SCANCODE_F12, 0.0f},
    // 49-77
    {"Menus", "NavUp", Key, SDL_SCANCODE_W, 0.0f},
    {"Menus", "NavUp", Key, SDL_SCANCODE_UP, 0.0f},
    {"Menus", "NavUp", Key, SDL_SCANCODE_KP_8, 0.0f},
    {"Menus", "NavUp", Pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 0.0f},
    {"Menus", "NavUp", Axis, 35, 1.0f},
    {"Menus", "NavUp", Axis, 33, 1.0f},
    {"Menus", "NavUp", Axis, 5, -1.0f},
    {"Menus", "NavDown", Key, SDL_SCANCODE_S, 0.0f},
    {"Menus", "NavDown", Key, SDL_SCANCODE_DOWN, 0.0f},
    {"Menus", "NavDown", Key, SDL_SCANCODE_KP_2, 0.0f},
    {"Menus", "NavDown", Pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0.0f},
    {"Menus", "NavDown", Axis, 35, -1.0f},
    {"Menus", "NavDown", Axis, 33, -1.0f},
    {"Menus", "NavDown", Axis, 5, 1.0f},
    {"Menus", "NavLeft", Key, SDL_SCANCODE_A, 0.0f},
    {"Menus", "NavLeft", Key, SDL_SCANCODE_LEFT, 0.0f},
    {"Menus", "NavLeft", Key, SDL_SCANCODE_KP_4, 0.0f},
    {"Menus", "NavLeft", Pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0.0f},
    {"Menus", "NavLeft", Axis, 34, -1.0f},
    {"Menus", "NavLeft", Axis, 32, -1.0f},
    {"Menus", "NavLeft", Axis, 4, -1.0f},
    {"Menus", "NavRight", Key, SDL_SCANCODE_D, 0.0f},
    {"Menus", "NavRight", Key, SDL_SCANCODE_RIGHT, 0.0f},
    {"Menus", "NavRight", Key, SDL_SCANCODE_KP_6, 0.0f},
    {"Menus", "NavRight", Pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0.0f},
    {"Menus", "NavRight", Axis, 34, 1.0f},
    {"Menus", "NavRight", Axis, 32, 1.0f},
    {"Menus", "NavRight", Axis, 4, 1.0f},
    {"Menus", "NavNext", Key, SDL_SCANCODE_TAB, 0.0f},
    // 78-95
    {"Menus", "Accept", Key, SDL_SCANCODE_RETURN, 0.0f},
    {"Menus", "Accept", Key, SDL_SCANCODE_KP_ENTER, 0.0f},
    {"Menus", "Accept", Pad, SDL_CONTROLLER_BUTTON_A, 0.0f},
    {"Menus", "Accept", Pad, SDL_CONTROLLER_BUTTON_START, 0.0f},
    {"Menus", "Accept", JoyButton, 1, 0.0f},
    {"Menus", "Accept", JoyButton, 9, 0.0f},
    {"Menus", "PrevTab", Key, SDL_SCANCODE_Q, 0.0f},
    {"Menus", "PrevTab", Pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0.0f},
    {"Menus", "PrevTab", JoyButton, 4, 0.0f},
    {"Menus", "NextTab", Key, SDL_SCANCODE_E, 0.0f},
    {"Menus", "NextTab", Pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0.0f},
    {"Menus", "NextTab", JoyButton, 5, 0.0f},
    {"Menus", "PageUp", Key, SDL_SCANCODE_PAGEUP, 0.0f},
    {"Menus", "PageUp", Axis, 38, 1.0f},
    {"Menus", "PageUp", JoyButton, 6, 0.0f},
    {"Menus", "PageDown", Key, SDL_SCANCODE_PAGEDOWN, 0.0f},
    {"Menus", "PageDown", Axis, 39, 1.0f},
    {"Menus", "PageDown", JoyButton, 7, 0.0f},
    // 96-104
    {"VisOnly", "PressStart", Key, SDL_SCANCODE_RETURN, 0.0f},
    {"VisOnly", "PressStart", Pad, SDL_CONTROLLER_BUTTON_START, 0.0f},
    {"VisOnly", "PressStart", JoyButton, 9, 0.0f},
    {"Menus", "Cancel", Key, SDL_SCANCODE_ESCAPE, 0.0f},
    {"Menus", "Cancel", Pad, SDL_CONTROLLER_BUTTON_B, 0.0f},
    {"Menus", "Cancel", JoyButton, 2, 0.0f},
    {"Menus", "Click", MouseButton, 0, 0.0f},
    {"Menus", "Click", MouseButton, 1, 0.0f},
    {"Menus", "Click", MouseButton, 2, 0.0f},
    // 105-116
    {"GameTimeSubs", "Accept", Key, SDL_SCANCODE_RETURN, 0.0f},
    {"GameTimeSubs", "Accept", Key, SDL_SCANCODE_KP_ENTER, 0.0f},
    {"GameTimeSubs", "Accept", Pad, SDL_CONTROLLER_BUTTON_A, 0.0f},
    {"GameTimeSubs", "Accept", Pad, SDL_CONTROLLER_BUTTON_START, 0.0f},
    {"GameTimeSubs", "Accept", JoyButton, 1, 0.0f},
    {"GameTimeSubs", "Accept", JoyButton, 9, 0.0f},
    {"GameTimeSubs", "Cancel", Key, SDL_SCANCODE_ESCAPE, 0.0f},
    {"GameTimeSubs", "Cancel", Pad, SDL_CONTROLLER_BUTTON_B, 0.0f},
    {"GameTimeSubs", "Cancel", JoyButton, 2, 0.0f},
    {"GameTimeSubs", "Click", MouseButton, 0, 0.0f},
    {"GameTimeSubs", "Click", MouseButton, 1, 0.0f},
    {"GameTimeSubs", "Click", MouseButton, 2, 0.0f},
};
// Ties the table length to the documented count. The ranges in the table's comments add up to it:
// 40 + 8 + 29 + 18 + 9 + 12 = 116. Adding or removing a row means updating this number and those
// range comments together.
static_assert(sizeof(kDefaultBindings) / sizeof(kDefaultBindings[0]) == 116, "the engine has 116 default bindings");

// Turns one table row into an NDefinedInput by source. For example, {"General", "Pause", Pad,
// SDL_CONTROLLER_BUTTON_START, 0} becomes Button(InputDevice_Controller,
// SDL_CONTROLLER_BUTTON_START). {"Menus", "NavUp", Axis, 5, -1} becomes Axis(5, -1).
NDefinedInput MakeBinding(const BindingEntry& entry)
{
    switch (entry.source) {
    case Key: return NDefinedInput::Button(InputDevice_Keyboard, entry.code);
    case Pad: return NDefinedInput::Button(InputDevice_Controller, entry.code);
    case JoyButton: return NDefinedInput::Button(InputDevice_Joystick, entry.code);
    case MouseButton: return NDefinedInput::Button(InputDevice_Mouse, entry.code);
    case Axis: return NDefinedInput::Axis(entry.code, entry.direction);
    }
    // Reached only if source holds a value outside the five enumerators. The caller then gets a
    // default-constructed NDefinedInput.
    return NDefinedInput();
}

}  // namespace

// Builds the groups in table order and, after each group, its controls. It does this by scanning
// the whole control table, so a group's controls are created in their table order: 5 groups × 20
// controls = 100 name comparisons.
void NBaseGame::CreateControls()
{
    NLogger::Log("CreateControls");
    NControlConfig* config = NControlConfig::GetInstance();
    for (const GroupEntry& group : kEngineGroups) {
        const NHashedString groupName(group.name);
        NControlGroup* made =
            config->AddGroup(groupName, group.blocked, group.rebindable, group.engineTimed, group.hidden);
        // The engineGroup mark is set only when AddGroup hands back a group. The group's controls
        // are still added by name either way.
        if (made != nullptr)
            made->engineGroup = true;
        for (const ControlEntry& control : kEngineControls) {
            // Both sides are hashed names, so the match is on the hashed string rather than a
            // character-by-character compare of the table text.
            if (NHashedString(control.group) == groupName)
                config->AddControl(groupName, NHashedString(control.name), control.hidden);
        }
    }
}

// Loads the player's bindings from a file in the per-user config folder. Only when no such folder
// is available does it fall back to the built-in defaults.
void NBaseGame::LoadControlBindings()
{
    NLogger::Log("LoadControlBindings");
    // Passed with its size, so GetUserFolderPath is bounded by kMaxPathBufferSize.
    char folder[kMaxPathBufferSize];
    if (!GetUserFolderPath(folder, sizeof(folder), GetLocalAppDataPathName(), GetConfigFolderName(), true)) {
        // Without a per-user folder there is nothing to load or save: the
        // defaults are all there is.
        NLogger::Log("No per-user folder for the control bindings; using the defaults");
        NControlConfig* config = NControlConfig::GetInstance();
        // Clears any existing bindings before adding the defaults, so that
        // SetUpDefaultControlBindings, which only adds, does not stack the defaults on top of
        // bindings already present.
        config->ClearBindings(false);
        SetUpDefaultControlBindings();
        return;
    }
    // The file name is appended directly to the folder string, with no separator added here.
    const NString path = NString(folder) + GetControlBindingsFileName();
    NControlConfig::GetInstance()->LoadBindings(path.c_str());
}

// Adds all 116 rows of kDefaultBindings in table order, without clearing anything first; callers
// that need a clean set clear beforehand, as the no-folder path above does. Every group and
// control named in the table is one that CreateControls creates, so this is meant to run after it.
void NBaseGame::SetUpDefaultControlBindings()
{
    NLogger::Log("SetUpDefaultControlBindings");
    NControlConfig* config = NControlConfig::GetInstance();
    for (const BindingEntry& entry : kDefaultBindings)
        config->AddBinding(NHashedString(entry.group), NHashedString(entry.control), MakeBinding(entry));
}
