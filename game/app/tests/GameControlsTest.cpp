// The game's controls and string files: the default bindings as a first
// start lays them down (the mutual rule that lets Up both jump and enter,
// the prompts), SDL's virtual pads driving "Enter" through the input back
// end, and the string files a start-up adds for the campaigns it finds,
// including campaign files that are broken or whose ID tries to leave the
// data sources.

#include <SDL.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/LocMgr.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"
#include "game/app/tests/AppTestSupport.h"

namespace {

using namespace apptest;
using programtest::ReadTextFile;

// Hashed once here and reused as the group keys for every lookup the tests below make.
const NHashedString kGameplay("Gameplay");
const NHashedString kOverworld("Overworld");

class GameControlsTest : public QuorvaneGameTest {
protected:
    // Tears down in dependency order: the handler's open device is closed before the virtual
    // devices it may refer to are detached, and only then is the controller subsystem quit.
    // PeekInstance returns null in tests that never created a handler, so those skip the close.
    void TearDown() override
    {
        if (NInputHandler* handler = NInputHandler::PeekInstance())
            handler->CloseJoystick();
        // Walks indices from the last down, so detaching one device cannot shift an index that has
        // not been visited yet.
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index) {
            if (SDL_JoystickIsVirtual(index))
                SDL_JoystickDetachVirtual(index);
        }
        // Only the stick test initialises the controller subsystem, so the other tests reach this
        // check with it off and skip the quit.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        QuorvaneGameTest::TearDown();
    }

    // The controls and bindings as init makes them on a first start (no
    // "ControlBindings.bnd" yet).
    void FirstStartControls()
    {
        // Controls must exist before the bindings are loaded, because loading attaches inputs to
        // controls that are already registered.
        game->CreateControls();
        game->LoadControlBindings();
    }

    // Names as the table spells them: in the case of the first spelling the
    // process interned, which may be another test's.
    static std::vector<std::string> Spelled(std::initializer_list<const char*> names)
    {
        // NameText gives the interned spelling, so the expected names compare equal even when an
        // earlier test first made them in another case.
        std::vector<std::string> texts;
        for (const char* name : names)
            texts.push_back(NameText(NHashedString(name)));
        return texts;
    }

    // Lists each control in the group that holds an input with the same kind, device or axis, and
    // code bits, in control-index order. A control appears once per matching input, so a
    // duplicated binding would show up twice.
    static std::vector<std::string> ControlsHolding(NHashedString group, const NDefinedInput& input)
    {
        std::vector<std::string> holders;
        NControlConfig* config = NControlConfig::GetInstance();
        for (uint32_t c = 0; c < config->GetNumControls(group); ++c) {
            NNamedControl* control = nullptr;
            // The control pointer is filled through the out-parameter.
            config->GetControlByIndex(group, control, int32_t(c));
            for (uint32_t i = 0; i < control->inputs.count; ++i) {
                const NDefinedInput& bound = control->inputs[i];
                if (bound.kind == input.kind && bound.deviceOrAxis == input.deviceOrAxis &&
                    bound.GetCodeBits() == input.GetCodeBits())
                    holders.push_back(control->name.GetString());
            }
        }
        return holders;
    }

    // Sums the inputs bound across every control of the group, which pins the size of the whole
    // default table.
    static uint32_t BindingCount(NHashedString group)
    {
        uint32_t count = 0;
        NControlConfig* config = NControlConfig::GetInstance();
        for (uint32_t c = 0; c < config->GetNumControls(group); ++c) {
            NNamedControl* control = nullptr;
            config->GetControlByIndex(group, control, int32_t(c));
            count += control->inputs.count;
        }
        return count;
    }
};

TEST_F(GameControlsTest, AFirstStartBindsTheGameControlsWithUpSharedOnlyWhereTheRuleAllows)
{
    FirstStartControls();
    NControlConfig* config = NControlConfig::GetInstance();

    std::vector<std::string> groups;
    for (uint32_t g = 0; g < config->GetNumGroups(); ++g)
        groups.push_back(config->GetGroupName(int32_t(g)).GetString());
    // The group order is the registration order, and Spelled keeps the comparison case-exact.
    EXPECT_EQ(groups, Spelled({"Gameplay", "Overworld", "General", "Utility", "Menus", "VisOnly", "GameTimeSubs"}));
    const NControlGroup* gameplay = config->GetGroup(kGameplay);
    ASSERT_NE(gameplay, nullptr);
    EXPECT_TRUE(gameplay->blockedDuringSubroutines);
    EXPECT_TRUE(gameplay->rebindable);
    EXPECT_FALSE(gameplay->engineTimed);
    EXPECT_FALSE(gameplay->hidden);
    // These totals change whenever a default binding is added to or removed from either group.
    EXPECT_EQ(BindingCount(kGameplay), 46u);
    EXPECT_EQ(BindingCount(kOverworld), 28u);
    // Exactly one 2D control exists, and its up direction is MoveNorth.
    ASSERT_EQ(config->GetControls2D().count, 1u);
    EXPECT_EQ(config->GetControls2D()[0]->upControl, NHashedString("MoveNorth"));

    const NDefinedInput up = NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_UP);
    // Within Gameplay, Up is held by both Jump and Enter, in that control order; in Overworld it
    // belongs to MoveNorth alone.
    EXPECT_EQ(ControlsHolding(kGameplay, up), Spelled({"Jump", "Enter"}));
    EXPECT_EQ(ControlsHolding(kOverworld, up), Spelled({"MoveNorth"}));
    // Outside the rule an input stays with one control: S drops down only.
    const NDefinedInput s = NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_S);
    EXPECT_EQ(ControlsHolding(kGameplay, s), Spelled({"JumpDown"}));

    // With the keyboard in use the prompts show each control's first key.
    config->ResetActiveInputCategory();
    // After a reset, the active category is keyboard and mouse, which is what makes the prompts
    // below show keys.
    ASSERT_EQ(config->GetActiveInputCategory(), uint32_t(InputCategory_KeyboardMouse));
    struct Prompt {
        const char* control;
        int32_t scancode;
    };
    // Jump's first key is Up and Interact's first key is E; each failure is labelled with the
    // control's name.
    for (const Prompt& prompt : {Prompt{"Jump", SDL_SCANCODE_UP}, Prompt{"Interact", SDL_SCANCODE_E}}) {
        const NDefinedInput shown = config->GetDisplayBinding(kGameplay, NHashedString(prompt.control));
        EXPECT_EQ(shown.kind, DefinedInput_Button) << prompt.control;
        EXPECT_EQ(shown.deviceOrAxis, InputDevice_Keyboard) << prompt.control;
        EXPECT_EQ(shown.code, prompt.scancode) << prompt.control;
    }
}

TEST_F(GameControlsTest, UpOnAControllerStickOrAJoystickStickDrivesEnter)
{
    // Must succeed before any virtual controller can be attached; TearDown quits it again.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    FirstStartControls();
    // SDL's virtual devices stand in for pads this machine does not have.
    ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0), 0) << SDL_GetError();
    // The first device is a game controller with 6 axes, 15 buttons and no hat. This second one is
    // of unknown type with 8 axes, 10 buttons and 1 hat, so it opens as a plain joystick.
    ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 10, 1), 0) << SDL_GetError();
    NInputHandler* handler = NInputHandler::GetInstance();
    // Devices are enumerated after both are attached, so the handler sees two of them.
    handler->InitInputDevices(false, false);
    ASSERT_EQ(handler->GetJoysticks().count, 2u);
    NControlConfig* config = NControlConfig::GetInstance();

    struct Case {
        const char* pad;
        int axis;  // SDL's: up is negative on both
    };
    // For the plain joystick, axis 1 is its second axis, the vertical one.
    const Case cases[] = {{"Virtual Controller", SDL_CONTROLLER_AXIS_LEFTY}, {"Virtual Joystick", 1}};
    // Shared across both cases, so each config update sees time moving forward.
    float clock = 0.0f;
    for (const Case& c : cases) {
        handler->SelectJoystickByName(c.pad);
        // A game controller is reached through its underlying joystick; the virtual axis can only
        // be set on an SDL_Joystick.
        SDL_Joystick* joystick = GetOpenGameController() != nullptr
                                     ? SDL_GameControllerGetJoystick(GetOpenGameController())
                                     : GetOpenPlainJoystick();
        ASSERT_NE(joystick, nullptr) << c.pad;
        // Each step feeds the new axis value through SDL's joystick and controller state, then the
        // handler, then one 16 ms fixed pass of the controls.
        const auto step = [&](int16_t position) {
            SDL_JoystickSetVirtualAxis(joystick, c.axis, position);
            SDL_JoystickUpdate();
            SDL_GameControllerUpdate();
            handler->Update(0, 0.016f);
            clock += 0.016f;
            config->Update(NControlConfig::kFixedPass, 0.016f, clock);
        };
        // Full deflection up (-32767) drives Enter and MoveNorth but not JumpDown.
        step(-32767);
        EXPECT_GT(GetControlValue(kGameplay, NHashedString("Enter")), 0.5f) << c.pad;
        EXPECT_EQ(GetControlValue(kGameplay, NHashedString("JumpDown")), 0.0f) << c.pad;
        EXPECT_GT(GetControlValue(kOverworld, NHashedString("MoveNorth")), 0.5f) << c.pad;
        // Full deflection down swaps the result: JumpDown fires and Enter is released.
        step(32767);
        EXPECT_EQ(GetControlValue(kGameplay, NHashedString("Enter")), 0.0f) << c.pad;
        EXPECT_GT(GetControlValue(kGameplay, NHashedString("JumpDown")), 0.5f) << c.pad;
        // Centres the stick so nothing stays held into the next device's first step.
        step(0);
    }
}

// ============================================================================
// String files
// ============================================================================

// A campaign file's bytes: a "Campaign" child with the ID, or without one.
std::string CampaignBytes(const std::string& folder, const char* id, bool withCampaign = true)
{
    // Builds a root with a single child. Naming that child "Credits" instead of "Campaign"
    // produces a file that holds no campaign.
    NDefFileNode root;
    NDefFileNode child;
    child.name = NHashedString(withCampaign ? "Campaign" : "Credits");
    // A null id leaves out the ID key altogether.
    if (id != nullptr)
        child.values.insert(NString(id), NHashedString("ID"));
    root.children.push(child);
    // The bytes are produced by saving to a scratch file and reading it back. On a failed save the
    // result is empty, and the size check in the test then catches it.
    const std::string path = folder + "/campaign.tmp";
    if (!SaveBinaryDefFile(root, path.c_str()))
        return std::string();
    return ReadTextFile(path);
}

TEST_F(GameControlsTest, EveryCampaignFoundAddsItsStringFileAfterTheGameFiles)
{
    ASSERT_EQ(std::system(("mkdir -p '" + userFolder + "Config'").c_str()), 0);
    // Logging must be on, because the assertions at the end read the log file.
    ASSERT_TRUE(WriteFile(userFolder + "Config/Config.ini", "DoLogging: true\r\n"));
    const std::string hxb = CampaignBytes(temp.path, "HXB");
    // The file must be longer than 12 bytes, so the two length bytes at offsets 8 and 9 exist.
    ASSERT_GT(hxb.size(), 12u);
    // Cut after the root's name and counts: its child cannot be there.
    const uint32_t rootNameLength = uint32_t(uint8_t(hxb[8])) | uint32_t(uint8_t(hxb[9])) << 8;
    const std::string truncated = hxb.substr(0, 8 + 4 + rootNameLength + 8);
    // Seven campaign files go into the game pack: two valid ones, one with no campaign, one with
    // no ID, one truncated, and two whose IDs are paths.
    ASSERT_TRUE(WritePack(resources + "Quorvane.ypk",
                          {
                              {"HXB.qdd", hxb},
                              {"Side.qdd", CampaignBytes(temp.path, "Side")},
                              {"NoCampaign.qdd", CampaignBytes(temp.path, "Ignored", false)},
                              {"NoID.qdd", CampaignBytes(temp.path, nullptr)},
                              {"Truncated.qdd", truncated},
                              // IDs that would name a file outside the data sources.
                              {"Escape.qdd", CampaignBytes(temp.path, "../outside")},
                              {"Rooted.qdd", CampaignBytes(temp.path, (temp.path + "/outside").c_str())},
                          }));

    // preinit scans the packs for campaign files and adds their string files to those the game
    // already has.
    game->preinit();

    NUtilVector<NString> names;
    NLocMgr::GetInstance()->GetStringFileNames(names);
    std::vector<std::string> listed;
    for (uint32_t i = 0; i < names.count; ++i)
        listed.push_back(names[i].c_str());
    // NUtilVector storage has to be released explicitly.
    names.free();
    // The game's own files come first, then Side and HXB by their IDs, then three entries with
    // nothing before "_Strings.txt".
    const std::vector<std::string> expected = {
        "Startup.txt",  "General.txt",     "Input.txt",   "EngineControls.txt", "Menus.txt",
        "Controls.txt", "QuorvaneMenus.txt", "QuorvaneGame.txt", "RandomPowerups.txt",
        "HXB_Strings.txt", "Side_Strings.txt", "_Strings.txt", "_Strings.txt", "_Strings.txt",
    };
    EXPECT_EQ(listed, expected);

    const std::string log = ReadTextFile(userFolder + "Logs/Log.txt");
    const std::string broken = "LoadBinaryDefFile: Truncated.qdd is malformed and was not loaded";
    const size_t first = log.find(broken);
    EXPECT_NE(first, std::string::npos) << log;
    // The malformed file is reported exactly once, even though start-up may look at the campaigns
    // more than once.
    EXPECT_EQ(log.find(broken, first + 1), std::string::npos) << "one line for the broken file\n" << log;
    // Each path-like ID produces its own refusal line in the log.
    for (const char* refused : {"Escape.qdd", "Rooted.qdd"})
        EXPECT_NE(log.find(std::string("The campaign \"") + refused + "\" has an ID that is no file name"),
                  std::string::npos)
            << refused << "\n" << log;
}

}  // namespace
