// The game's controls: the "Gameplay" group the player reads in side-view
// maps and the "Overworld" group of the top-down maps, their default
// bindings, and the game's string files.

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/shell/ControlConfig.h"
#include "game/app/QuorvaneGame.h"

namespace {

const char* const kGameplay = "Gameplay";
const char* const kOverworld = "Overworld";

// Created in this order, none hidden.
const char* const kGameplayControls[] = {"MoveLeft", "MoveRight", "Jump",   "JumpDown",
                                         "Interact", "Enter",     "Status", "FullMap"};
const char* const kOverworldControls[] = {"MoveWest", "MoveEast", "MoveNorth", "MoveSouth"};
// These may hold the same input: Up both jumps and goes through doors.
const char* const kSharedInputControls[] = {"Jump", "Enter", "Interact"};

NDefinedInput Key(SDL_Scancode scancode) { return NDefinedInput::Button(InputDevice_Keyboard, scancode); }
NDefinedInput Pad(SDL_GameControllerButton button) { return NDefinedInput::Button(InputDevice_Controller, button); }
NDefinedInput JoyButton(int32_t button) { return NDefinedInput::Button(InputDevice_Joystick, button); }
// Up is +1 on the controller's stick and on the hat, -1 on a joystick's
// position axis.
NDefinedInput Axis(int32_t axis, float direction) { return NDefinedInput::Axis(axis, direction); }
// A plain joystick's stick: the first two position axes.
constexpr int32_t kJoyPosX = InputAxis_JoyFirst;
constexpr int32_t kJoyPosY = InputAxis_JoyFirst + 1;

// Each control's defaults in order; within a control the first binding of a
// device family is the one its prompts show. The overworld moves with the
// same inputs as the side view.
// Keys first, then the game controller, then the plain joystick.
const NDefinedInput kLeftInputs[] = {
    Key(SDL_SCANCODE_LEFT), Key(SDL_SCANCODE_KP_4), Key(SDL_SCANCODE_A),
    Axis(InputAxis_LeftStickX, -1.0f), Pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
    Axis(InputAxis_HatX, -1.0f), Axis(kJoyPosX, -1.0f),
};
const NDefinedInput kRightInputs[] = {
    Key(SDL_SCANCODE_RIGHT), Key(SDL_SCANCODE_KP_6), Key(SDL_SCANCODE_D),
    Axis(InputAxis_LeftStickX, 1.0f), Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
    Axis(InputAxis_HatX, 1.0f), Axis(kJoyPosX, 1.0f),
};
const NDefinedInput kDownInputs[] = {
    Key(SDL_SCANCODE_DOWN), Key(SDL_SCANCODE_KP_2), Key(SDL_SCANCODE_S),
    Axis(InputAxis_LeftStickY, -1.0f), Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
    Axis(InputAxis_HatY, -1.0f), Axis(kJoyPosY, 1.0f),
};
const NDefinedInput kUpInputs[] = {
    Key(SDL_SCANCODE_UP), Key(SDL_SCANCODE_KP_8), Key(SDL_SCANCODE_W),
    Axis(InputAxis_LeftStickY, 1.0f), Pad(SDL_CONTROLLER_BUTTON_DPAD_UP),
    Axis(InputAxis_HatY, 1.0f), Axis(kJoyPosY, -1.0f),
};
const NDefinedInput kJumpInputs[] = {
    Key(SDL_SCANCODE_UP), Key(SDL_SCANCODE_KP_8), Key(SDL_SCANCODE_W),
    Key(SDL_SCANCODE_X), Key(SDL_SCANCODE_Z), Key(SDL_SCANCODE_SPACE),
    Pad(SDL_CONTROLLER_BUTTON_A),
    JoyButton(1), JoyButton(2),
};
const NDefinedInput kInteractInputs[] = {Key(SDL_SCANCODE_E), Pad(SDL_CONTROLLER_BUTTON_X), JoyButton(0)};
const NDefinedInput kStatusInputs[] = {Key(SDL_SCANCODE_TAB), Pad(SDL_CONTROLLER_BUTTON_BACK), JoyButton(8)};
const NDefinedInput kFullMapInputs[] = {Key(SDL_SCANCODE_M), Pad(SDL_CONTROLLER_BUTTON_Y), JoyButton(3)};

struct ControlDefaults {
    const char* group;
    const char* control;
    const NDefinedInput* inputs;
    uint32_t count;
};

template <uint32_t N>
constexpr ControlDefaults Defaults(const char* group, const char* control, const NDefinedInput (&inputs)[N])
{
    return ControlDefaults{group, control, inputs, N};
}

// In the order the bindings are added: 46 in "Gameplay", 28 in "Overworld".
const ControlDefaults kGameDefaults[] = {
    Defaults(kGameplay, "MoveLeft", kLeftInputs),     Defaults(kGameplay, "MoveRight", kRightInputs),
    Defaults(kGameplay, "JumpDown", kDownInputs),     Defaults(kGameplay, "Jump", kJumpInputs),
    Defaults(kGameplay, "Interact", kInteractInputs), Defaults(kGameplay, "Enter", kUpInputs),
    Defaults(kGameplay, "Status", kStatusInputs),     Defaults(kGameplay, "FullMap", kFullMapInputs),
    Defaults(kOverworld, "MoveWest", kLeftInputs),    Defaults(kOverworld, "MoveEast", kRightInputs),
    Defaults(kOverworld, "MoveSouth", kDownInputs),   Defaults(kOverworld, "MoveNorth", kUpInputs),
};

// After the engine's files, in this order.
const char* const kGameStringFiles[] = {"Controls.txt", "QuorvaneMenus.txt", "QuorvaneGame.txt",
                                        "RandomPowerups.txt"};

}  // namespace

void QuorvaneGame::CreateControls()
{
    NControlConfig* config = NControlConfig::GetInstance();
    const NHashedString gameplay(kGameplay);
    const NHashedString overworld(kOverworld);
    config->AddGroup(gameplay, true, true, false, false);
    for (const char* control : kGameplayControls)
        config->AddControl(gameplay, NHashedString(control), false);
    config->AddGroup(overworld, true, true, false, false);
    for (const char* control : kOverworldControls)
        config->AddControl(overworld, NHashedString(control), false);

    NUtilVector<NHashedString> shared;
    for (const char* control : kSharedInputControls)
        shared.push(NHashedString(control));
    config->AddMutualInputRule(gameplay, shared);
    shared.free();

    static const NHashedString North("MoveNorth");
    static const NHashedString South("MoveSouth");
    static const NHashedString East("MoveEast");
    static const NHashedString West("MoveWest");
    config->AddControl2D(overworld, North, South, East, West);

    NBaseGame::CreateControls();
}

void QuorvaneGame::SetUpDefaultControlBindings()
{
    NBaseGame::SetUpDefaultControlBindings();
    NControlConfig* config = NControlConfig::GetInstance();
    for (const ControlDefaults& defaults : kGameDefaults) {
        const NHashedString group(defaults.group);
        const NHashedString control(defaults.control);
        for (uint32_t i = 0; i < defaults.count; ++i)
            config->AddBinding(group, control, defaults.inputs[i]);
    }
}

void QuorvaneGame::AddLocStringFiles()
{
    NBaseGame::AddLocStringFiles();
    NLocMgr* loc = NLocMgr::GetInstance();
    for (const char* file : kGameStringFiles)
        loc->AddStringFile(file);

    // Each campaign brings the strings of its dialogue and signs.
    static const NHashedString CampaignTag("Campaign");
    static const NHashedString IDKey("ID");
    NUtilVector<NString> campaigns;
    NStreamMgr::GetInstance()->ListFiles(campaigns, "*.qdd", false);
    for (uint32_t i = 0; i < campaigns.count; ++i) {
        NDefFileNode root;
        LoadBinaryDefFile(root, campaigns[i].c_str());
        const NString id = root.GetChildByName(CampaignTag).GetKeyValue(IDKey);
        const NString file = id + "_Strings.txt";
        // The ID is data: it names a file only inside the data sources, never
        // one found by climbing out of a folder.
        if (!IsSafeDataPath(file.c_str())) {
            NLogger::Log(FormatTempString("The campaign \"%s\" has an ID that is no file name: its strings are not read",
                                          campaigns[i].c_str()));
            continue;
        }
        loc->AddStringFile(file.c_str());
    }
    campaigns.free();
}
