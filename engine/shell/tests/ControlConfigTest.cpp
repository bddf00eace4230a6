// The control configuration: building and lookups, bindings and mutual-input
// rules, evaluation with ramps, edges and repeats, the two passes inside the
// game object's frame loop, stick controls, display bindings and recorder
// support.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/BaseGameTestAccess.h"
#include "engine/shell/tests/HashedNameSupport.h"
#include "engine/shell/tests/InputTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

using qvtest::Name;

const NHashedString kGameplay("Gameplay");
const NHashedString kMenus("Menus");

// The configuration over the input back end, with a plain game object in the
// core slot for the operations that ask it for the defaults.
class ControlTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ASSERT_EQ(NCore::PeekInstance(), nullptr);
        NCore::SetQuitting(false);
        config = NControlConfig::GetInstance();
    }

    void TearDown() override
    {
        delete NCore::PeekInstance();
        NCore::SetInstance(nullptr);
        // A game run to its end leaves the quit flag set.
        NCore::SetQuitting(false);
        InputTest::TearDown();
    }

    // One evaluation of the pass over the given device state.
    void Evaluate(const CompleteInputState& state, float dt, float time, int pass = NControlConfig::kEnginePass)
    {
        handler->UpdateFromState(state, dt);
        config->Update(pass, dt, time);
    }

    // The inputs of a control as (kind, device or axis, code bits) triples.
    std::vector<std::string> Bindings(NHashedString group, const char* control)
    {
        std::vector<std::string> result;
        const NUtilVector<NDefinedInput>* inputs = config->GetControlInputs(group, Name(control));
        for (uint32_t i = 0; inputs != nullptr && i < inputs->count; ++i) {
            const NDefinedInput& input = (*inputs)[i];
            if (input.kind == DefinedInput_Axis)
                result.push_back("axis " + std::to_string(input.deviceOrAxis) + " " +
                                 std::to_string(int(input.direction * 10)));
            else
                result.push_back("button " + std::to_string(input.deviceOrAxis) + " " + std::to_string(input.code));
        }
        return result;
    }

    NControlConfig* config = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(ControlTest, BuildingRefusesDuplicatesAndLookupsAnswerEmpty)
{
    ASSERT_NE(config->AddGroup(kGameplay, true, true, false, false), nullptr);
    ASSERT_NE(config->AddGroup(kMenus, false, false, true, true), nullptr);
    EXPECT_EQ(config->AddGroup(Name("gameplay"), false, false, false, false), nullptr) << "names ignore case";
    EXPECT_EQ(config->GetNumGroups(), 2u);
    ASSERT_NE(config->AddControl(kGameplay, Name("Jump"), false), nullptr);
    ASSERT_NE(config->AddControl(kGameplay, Name("Secret"), true), nullptr);
    EXPECT_EQ(config->AddControl(kGameplay, Name("JUMP"), false), nullptr);
    EXPECT_EQ(config->AddControl(Name("Nowhere"), Name("Jump"), false), nullptr);
    EXPECT_EQ(config->GetNumControls(kGameplay), 2u);
    EXPECT_EQ(config->AddControl2D(Name("Nowhere"), Name("a"), Name("b"), Name("c"), Name("d")), nullptr);
    EXPECT_NE(config->AddControl2D(kGameplay, Name("a"), Name("b"), Name("c"), Name("d")), nullptr);
    NUtilVector<NHashedString> names;
    names.push(Name("Jump"));
    EXPECT_EQ(config->AddMutualInputRule(Name("Nowhere"), names), nullptr);
    NMutualInputRule* rule = config->AddMutualInputRule(kGameplay, names);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->controlNames.count, 1u);

    EXPECT_EQ(config->FindGroupIndex(Name("MENUS")), 1);
    EXPECT_EQ(config->FindGroupIndex(Name("Nowhere")), -1);
    EXPECT_EQ(config->FindControlIndex(kGameplay, Name("secret")), 1);
    EXPECT_EQ(config->FindControlIndex(kGameplay, Name("Nothing")), -1);
    EXPECT_EQ(config->FindControlIndex(Name("Nowhere"), Name("Jump")), -1);
    NControlGroup* group = nullptr;
    EXPECT_TRUE(config->GetGroupByIndex(1, group));
    EXPECT_EQ(group->name, kMenus);
    EXPECT_FALSE(config->GetGroupByIndex(2, group));
    EXPECT_FALSE(config->GetGroupByIndex(-1, group));
    NNamedControl* control = nullptr;
    EXPECT_TRUE(config->GetControlByIndex(kGameplay, control, 0));
    EXPECT_EQ(control->name, Name("Jump"));
    EXPECT_FALSE(config->GetControlByIndex(kGameplay, control, 2));
    EXPECT_EQ(config->GetGroupName(5), NHashedString());
    EXPECT_EQ(config->GetControlName(kGameplay, 1), Name("Secret"));
    EXPECT_EQ(config->GetControlName(kMenus, 0), NHashedString());
    EXPECT_EQ(config->GetNumListedGroups(), 1u);
    EXPECT_EQ(config->GetNumListedControls(kGameplay), 1u);
    EXPECT_EQ(config->GetNumListedControls(Name("Nowhere")), 0u);
    EXPECT_EQ(config->GetControlInputs(kGameplay, Name("Nothing")), nullptr);

    EXPECT_TRUE(config->AreAllControlsBound(kMenus)) << "an empty group";
    EXPECT_TRUE(config->AreAllControlsBound(Name("Nowhere")));
    EXPECT_FALSE(config->AreAllControlsBound(kGameplay));
    config->AddBinding(kGameplay, Name("Jump"), NDefinedInput::Button(1, 44));
    config->AddBinding(kGameplay, Name("Secret"), NDefinedInput::Button(1, 45));
    EXPECT_TRUE(config->AreAllControlsBound(kGameplay));

    // Queries on names that do not exist answer idle.
    EXPECT_EQ(GetControlValue(Name("Nowhere"), Name("Jump")), 0.0f);
    EXPECT_FALSE(ControlWasUp(kGameplay, Name("Nothing"), 0.5f));
    EXPECT_FALSE(ControlRepeat(kGameplay, Name("Nothing")));
    EXPECT_EQ(config->GetDisplayBinding(kGameplay, Name("Nothing")).kind, 0);

    NControlGroup* gameplay = config->GetGroup(kGameplay);
    EXPECT_TRUE(gameplay->blockedDuringSubroutines);
    EXPECT_TRUE(gameplay->rebindable);
    EXPECT_FALSE(gameplay->engineTimed);
    EXPECT_FALSE(gameplay->hidden);
    EXPECT_TRUE(config->GetGroup(kMenus)->hidden);
}

TEST_F(ControlTest, AnInputMovesBetweenControlsUnlessARuleLetsThemShareIt)
{
    config->AddGroup(kMenus, false, true, true, false);
    config->AddGroup(kGameplay, false, true, false, false);
    for (const char* control : {"Accept", "Cancel"}) {
        config->AddControl(kMenus, Name(control), false);
        config->AddControl(kGameplay, Name(control), false);
    }
    const NDefinedInput enter = NDefinedInput::Button(1, 40);
    config->AddBinding(kMenus, Name("Cancel"), enter);
    config->AddBinding(kMenus, Name("Cancel"), NDefinedInput::Button(1, 41));
    config->AddBinding(kGameplay, Name("Cancel"), enter);
    config->AddBinding(kMenus, Name("Accept"), enter);
    EXPECT_EQ(Bindings(kMenus, "Accept"), Strings({"button 1 40"}));
    EXPECT_EQ(Bindings(kMenus, "Cancel"), Strings({"button 1 41"}));
    EXPECT_EQ(Bindings(kGameplay, "Cancel"), Strings({"button 1 40"})) << "other groups keep it";

    // Binding an input the control holds moves it to the end.
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(1, 88));
    config->AddBinding(kMenus, Name("Accept"), enter);
    EXPECT_EQ(Bindings(kMenus, "Accept"), Strings({"button 1 88", "button 1 40"}));

    // Axis sides are separate bindings; the magnitude of a direction is not.
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Axis(35, 1.0f));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Axis(35, -1.0f));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Axis(35, 0.5f));
    EXPECT_EQ(Bindings(kMenus, "Accept"), Strings({"button 1 88", "button 1 40", "axis 35 -10", "axis 35 5"}));
    // A button code is not an axis id.
    config->AddBinding(kMenus, Name("Cancel"), NDefinedInput::Button(35, 0));
    EXPECT_EQ(Bindings(kMenus, "Accept").size(), 4u);

    // With a rule naming both controls, both keep the key.
    NUtilVector<NHashedString> names;
    names.push(Name("Accept"));
    names.push(Name("Cancel"));
    config->AddMutualInputRule(kMenus, names);
    config->AddBinding(kMenus, Name("Cancel"), enter);
    EXPECT_EQ(Bindings(kMenus, "Cancel"), Strings({"button 1 41", "button 35 0", "button 1 40"}));
    EXPECT_EQ(Bindings(kMenus, "Accept")[1], "button 1 40");

    // Unknown names change nothing.
    config->AddBinding(kMenus, Name("Nothing"), NDefinedInput::Button(1, 41));
    config->AddBinding(Name("Nowhere"), Name("Cancel"), NDefinedInput::Button(1, 41));
    EXPECT_EQ(Bindings(kMenus, "Cancel").size(), 3u);

    // Clearing: one control, the rebindable groups, every group.
    config->ClearControlBindings(kMenus, Name("Cancel"));
    EXPECT_TRUE(Bindings(kMenus, "Cancel").empty());
    config->GetGroup(kGameplay)->rebindable = false;
    config->ClearAllBindings();
    EXPECT_TRUE(Bindings(kMenus, "Accept").empty());
    EXPECT_EQ(Bindings(kGameplay, "Cancel"), Strings({"button 1 40"}));
    config->ClearBindings(false);
    EXPECT_TRUE(Bindings(kGameplay, "Cancel").empty());
}

TEST_F(ControlTest, ValuesRampEdgesAndRepeatsFollowTheInputs)
{
    config->AddGroup(kMenus, false, true, true, false);
    config->AddControl(kMenus, Name("Accept"), false);
    config->AddControl(kMenus, Name("Look"), false);
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(1, 4));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(1, 5));
    config->AddBinding(kMenus, Name("Look"), NDefinedInput::Axis(1, 1.0f));
    config->AddBinding(kMenus, Name("Look"), NDefinedInput::Button(1, 6));
    NNamedControl* accept = config->GetControl(kMenus, Name("Accept"));
    const float dt = 1.0f / 60.0f;
    const float kInfinity = std::numeric_limits<float>::infinity();

    // One key reads exactly 1 and does not start the ramp.
    Evaluate(KeysDown({4}), dt, dt);
    EXPECT_EQ(GetControlValue(kMenus, Name("Accept")), 1.0f);
    EXPECT_EQ(accept->rampStartTime, kInfinity);

    // Two keys read 1 in the evaluation that starts the ramp, then climb
    // towards 2 with a time constant of a second.
    float time = 2 * dt;
    Evaluate(KeysDown({4, 5}), dt, time);
    EXPECT_EQ(accept->value, 1.0f);
    EXPECT_EQ(accept->rawValue, 2.0f);
    EXPECT_EQ(accept->rampStartTime, time);
    for (int step = 0; step < 60; ++step) {
        time += dt;
        Evaluate(KeysDown({4, 5}), dt, time);
    }
    EXPECT_NEAR(accept->value, 1.635f, 0.002f);
    // Releasing both resets the ramp.
    time += dt;
    Evaluate(CompleteInputState(), dt, time);
    EXPECT_EQ(accept->value, 0.0f);
    EXPECT_EQ(accept->rampStartTime, kInfinity);
    EXPECT_EQ(accept->rampLevel, 1.0f);

    // Mouse motion passes the direct scale uncapped, even with a key held.
    CompleteInputState moved = KeysDown({6});
    moved.mouseDX = 30;
    Evaluate(moved, 0.5f, 10.0f);
    EXPECT_EQ(GetControlValue(kMenus, Name("Look")), 61.0f);
    EXPECT_TRUE(config->GetControl(kMenus, Name("Look"))->pointerMotionActive);

    // Edges, frame by frame: value, then pressed, released, held, was up, repeat.
    struct Frame {
        bool down;
        float dt;
        bool pressed;
        bool released;
        bool held;
        bool wasUp;
        bool repeat;
    };
    const Frame frames[] = {
        {false, 0.1f, false, false, false, true, false},
        {true, 0.1f, true, false, true, true, true},      // press: repeat, timer 0.35
        {true, 0.3f, false, false, true, false, false},   // 0.30 s held
        {true, 0.1f, false, false, true, false, true},    // 0.40 s: first repeat, timer 0.075
        {true, 0.05f, false, false, true, false, false},
        {true, 0.05f, false, false, true, false, true},   // 0.075 s later
        {false, 0.1f, false, true, false, false, false},  // release
        {false, 0.1f, false, false, false, true, false},
    };
    time = 20.0f;
    int index = 0;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(index++);
        time += frame.dt;
        Evaluate(frame.down ? KeysDown({4}) : CompleteInputState(), frame.dt, time);
        EXPECT_EQ(ControlPressed(kMenus, Name("Accept"), 0.5f), frame.pressed);
        EXPECT_EQ(ControlReleased(kMenus, Name("Accept"), 0.5f), frame.released);
        EXPECT_EQ(ControlHeld(kMenus, Name("Accept"), 0.5f), frame.held);
        EXPECT_EQ(ControlWasUp(kMenus, Name("Accept"), 0.5f), frame.wasUp);
        EXPECT_EQ(ControlRepeat(kMenus, Name("Accept")), frame.repeat);
    }

    // Pass 2 leaves engine-timed groups alone, and other pass numbers do nothing.
    config->Update(NControlConfig::kFixedPass, dt, 30.0f);
    config->Update(3, dt, 30.0f);
    EXPECT_EQ(accept->previousValue, 0.0f);
    handler->UpdateFromState(KeysDown({4}), dt);
    config->Update(NControlConfig::kFixedPass, dt, 31.0f);
    config->Update(0, dt, 31.0f);
    EXPECT_EQ(accept->value, 0.0f);
}

TEST_F(ControlTest, ABlockingSubroutineIdlesTheBlockedGroupsWhileTheyKeepEvaluating)
{
    config->AddGroup(kGameplay, true, true, true, false);
    config->AddGroup(kMenus, false, false, true, false);
    config->AddControl(kGameplay, Name("Jump"), false);
    config->AddControl(kMenus, Name("Accept"), false);
    config->AddBinding(kGameplay, Name("Jump"), NDefinedInput::Button(1, 44));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(1, 44));

    NSubroutine* splash = new NSubroutine();
    splash->blocksInput = true;
    NSubroutineMgr::GetInstance()->Start(splash, Name("Test Channel"), 0);
    ASSERT_TRUE(NSubroutineMgr::GetInstance()->IsInputBlocked());
    Evaluate(CompleteInputState(), 0.1f, 1.0f);
    Evaluate(KeysDown({44}), 0.1f, 2.0f);
    EXPECT_EQ(config->GetControl(kGameplay, Name("Jump"))->value, 1.0f) << "evaluation goes on";
    EXPECT_EQ(GetControlValue(kGameplay, Name("Jump")), 0.0f);
    EXPECT_FALSE(ControlPressed(kGameplay, Name("Jump"), 0.5f));
    EXPECT_FALSE(ControlHeld(kGameplay, Name("Jump"), 0.5f));
    EXPECT_FALSE(ControlWasUp(kGameplay, Name("Jump"), 0.5f));
    EXPECT_FALSE(ControlRepeat(kGameplay, Name("Jump")));
    EXPECT_TRUE(ControlPressed(kMenus, Name("Accept"), 0.5f)) << "other groups are unaffected";

    NSubroutineMgr::GetInstance()->Clear();
    EXPECT_TRUE(ControlPressed(kGameplay, Name("Jump"), 0.5f));
    EXPECT_EQ(GetControlValue(kGameplay, Name("Jump")), 1.0f);
    NSubroutineMgr::DestroyInstance();
}

TEST_F(ControlTest, AStickIsClampedToLengthOneAndAReversalRestartsItsRamp)
{
    config->AddGroup(kGameplay, false, true, false, false);
    const char* directions[] = {"North", "South", "East", "West"};
    for (const char* control : directions)
        config->AddControl(kGameplay, Name(control), false);
    config->AddBinding(kGameplay, Name("North"), NDefinedInput::Button(1, 82));
    config->AddBinding(kGameplay, Name("South"), NDefinedInput::Button(1, 81));
    config->AddBinding(kGameplay, Name("East"), NDefinedInput::Button(1, 79));
    config->AddBinding(kGameplay, Name("West"), NDefinedInput::Button(1, 80));
    config->AddBinding(kGameplay, Name("West"), NDefinedInput::Axis(1, -1.0f));
    NControl2D* stick = config->AddControl2D(kGameplay, Name("North"), Name("South"), Name("East"), Name("West"));
    // A stick with a control its group lacks is skipped.
    config->AddControl2D(kGameplay, Name("North"), Name("Nothing"), Name("East"), Name("West"));
    const float dt = 1.0f / 60.0f;
    const float kInfinity = std::numeric_limits<float>::infinity();

    Evaluate(KeysDown({82, 79}), dt, 1.0f, NControlConfig::kFixedPass);
    EXPECT_NEAR(GetControlValue(kGameplay, Name("East")), 0.70710678f, 1e-6f);
    EXPECT_NEAR(GetControlValue(kGameplay, Name("North")), 0.70710678f, 1e-6f);
    EXPECT_EQ(GetControlValue(kGameplay, Name("South")), 0.0f);
    EXPECT_EQ(GetControlValue(kGameplay, Name("West")), 0.0f);
    EXPECT_EQ(stick->rampStartTime, kInfinity) << "a length of 1 does not pass the default threshold";

    // A slow ramp: the level climbs from 0.2 while the stick keeps its way.
    stick->rampStartLevel = 0.2f;
    stick->rampThreshold = 0.5f;
    stick->ResetRamp();
    float time = 2.0f;
    Evaluate(KeysDown({80}), dt, time, NControlConfig::kFixedPass);
    EXPECT_EQ(stick->rampStartTime, time);
    EXPECT_FLOAT_EQ(GetControlValue(kGameplay, Name("West")), 0.2f);
    for (int step = 0; step < 30; ++step) {
        time += dt;
        Evaluate(KeysDown({80}), dt, time, NControlConfig::kFixedPass);
    }
    const float climbed = GetControlValue(kGameplay, Name("West"));
    EXPECT_GT(climbed, 0.5f);
    // Reversing to the right (a dot product of -1) starts over from the start level.
    time += dt;
    Evaluate(KeysDown({79}), dt, time, NControlConfig::kFixedPass);
    EXPECT_EQ(stick->rampStartTime, time);
    EXPECT_FLOAT_EQ(GetControlValue(kGameplay, Name("East")), 0.2f);
    EXPECT_EQ(GetControlValue(kGameplay, Name("West")), 0.0f);

    // Mouse motion on one of its controls bypasses the stick: the controls
    // keep their own values.
    CompleteInputState moved = KeysDown({82});
    moved.mouseDX = -1;
    Evaluate(moved, 0.5f, time + 1.0f, NControlConfig::kFixedPass);
    EXPECT_EQ(stick->rampStartTime, kInfinity);
    EXPECT_EQ(GetControlValue(kGameplay, Name("West")), 2.0f);
    EXPECT_EQ(GetControlValue(kGameplay, Name("North")), 1.0f);
}

TEST_F(ControlTest, TheLastUsedDeviceChoosesTheBindingToShow)
{
    AttachVirtualPads();
    SelectController();
    config->ResetActiveInputCategory();
    EXPECT_EQ(config->GetActiveInputCategory(), 2u);
    config->AddGroup(kMenus, false, true, true, false);
    config->AddControl(kMenus, Name("Accept"), false);
    config->AddControl(kMenus, Name("Unbound"), false);
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(1, 4));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(4, 0));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(4, 6));

    EXPECT_EQ(config->GetDisplayBinding(kMenus, Name("Accept")).code, 0) << "the first controller button";
    EXPECT_EQ(config->GetDisplayBinding(kMenus, Name("Unbound")).kind, 0);

    CompleteInputState start = ControllerAtRest();
    start.controllerButtons[6].down = 1;
    Evaluate(ControllerAtRest(), 0.1f, 1.0f);
    Evaluate(start, 0.1f, 2.0f);
    EXPECT_EQ(config->GetDisplayBinding(kMenus, Name("Accept")).code, 6) << "used later than button 0";

    // The keyboard switches the category, and the shown binding with it.
    Evaluate(KeysDown({4}), 0.1f, 3.0f);
    EXPECT_EQ(config->GetActiveInputCategory(), 1u);
    const NDefinedInput shown = config->GetDisplayBinding(kMenus, Name("Accept"));
    EXPECT_EQ(shown.deviceOrAxis, 1);
    EXPECT_EQ(shown.code, 4);

    // Moving only the mouse counts as keyboard and mouse; a pad button
    // switches back. Releases switch nothing.
    config->AddBinding(kMenus, Name("Unbound"), NDefinedInput::Axis(1, 1.0f));
    Evaluate(ControllerAtRest(), 0.1f, 4.0f);
    Evaluate(start, 0.1f, 5.0f);
    EXPECT_EQ(config->GetActiveInputCategory(), 2u);
    Evaluate(ControllerAtRest(), 0.1f, 6.0f);
    EXPECT_EQ(config->GetActiveInputCategory(), 2u);
    CompleteInputState moved = ControllerAtRest();
    moved.mouseDX = 3;
    Evaluate(moved, 0.1f, 7.0f);
    EXPECT_EQ(config->GetActiveInputCategory(), 1u);

    // With category 3 and no joystick binding, the list's first binding.
    EXPECT_EQ(PickDisplayBinding(*config->GetControlInputs(kMenus, Name("Accept")), 3).deviceOrAxis, 1);
}

TEST_F(ControlTest, TheDisplayStringIsTheLocalisedNameOfTheShownBinding)
{
    NBaseGame* game = NBaseGame::GetInstance();
    const char* folder = QV_TEST_FIXTURES "/loc/";
    NStreamMgr::GetInstance()->AddFolder(folder);
    NLocMgr::GetInstance()->AddStringFile("Input.txt");
    NLocMgr::GetInstance()->SetDefaultPath("", false);

    config->AddGroup(kMenus, false, true, true, false);
    config->AddControl(kMenus, Name("Accept"), false);
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(1, 40));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(4, 0));
    bool glyph = false;
    EXPECT_STREQ(config->GetControlDisplayString(glyph, kMenus, Name("Accept")).c_str(), "Return");
    EXPECT_FALSE(glyph);
    EXPECT_TRUE(config->GetControlDisplayString(glyph, kMenus, Name("Nothing")).IsEmpty());

    // A demo station shows the prompts of the category it is set up with
    // while such a pad is plugged in; without one, the keyboard's.
    NBaseGameTestAccess::SetDemoMode(*game, true);
    game->demoModeHLD = 2;
    EXPECT_STREQ(config->GetControlDisplayString(glyph, kMenus, Name("Accept")).c_str(), "Return");
    EXPECT_FALSE(glyph);
    AttachVirtualPads();
    SelectController();
    EXPECT_STREQ(config->GetControlDisplayString(glyph, kMenus, Name("Accept")).c_str(), "<img>Xbox:A<img>");
    EXPECT_TRUE(glyph);
    game->demoModeHLD = 0;
    glyph = false;
    EXPECT_STREQ(config->GetControlDisplayString(glyph, kMenus, Name("Accept")).c_str(), "Return");
    EXPECT_FALSE(glyph);

    NLocMgr::DestroyInstance();
    NStreamMgr::GetInstance()->RemoveFolder(folder);
}

// Paused for good: the cursor is free exactly while keyboard and mouse are in use.
class PausedGame : public NBaseGame {
public:
    bool IsPaused() override { return true; }
};

TEST_F(ControlTest, AChangeOfInputCategoryRefreshesTheCursorLock)
{
    PausedGame* game = new PausedGame();
    NCore::SetInstance(game);
    AttachVirtualPads();
    SelectController();
    config->ResetActiveInputCategory();
    config->AddGroup(kMenus, false, false, true, false);
    config->AddControl(kMenus, Name("Accept"), false);
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(1, 40));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(4, 0));
    game->UpdateCursorLock(true);
    EXPECT_FALSE(game->cursorFree);

    CompleteInputState key = ControllerAtRest();
    key.keys[40] = 1;
    Evaluate(ControllerAtRest(), 0.1f, 1.0f);
    Evaluate(key, 0.1f, 2.0f);
    EXPECT_EQ(config->GetActiveInputCategory(), 1u);
    EXPECT_TRUE(game->cursorFree);

    CompleteInputState button = ControllerAtRest();
    button.controllerButtons[0].down = 1;
    Evaluate(button, 0.1f, 3.0f);
    EXPECT_EQ(config->GetActiveInputCategory(), 2u);
    EXPECT_FALSE(game->cursorFree);
}

// The pad in use pulled out is closed at the game object's event pump, and
// its buttons stop being what prompts show at once: the keyboard's are shown
// and the cursor, free only with keyboard and mouse, is free again. The pad
// stays chosen, to be read again once put back. A pad not in use pulled out
// leaves the one in use open and shown.
TEST_F(ControlTest, ThePadInUsePulledOutNoLongerChoosesTheBindingToShow)
{
    PausedGame* game = new PausedGame();
    NCore::SetInstance(game);
    config->AddGroup(kMenus, false, false, true, false);
    config->AddControl(kMenus, Name("Accept"), false);
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(InputDevice_Keyboard, 40));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(InputDevice_Controller, 0));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(InputDevice_Joystick, 1));
    const auto openPads = [] { return int(GetOpenGameController() != nullptr) + int(GetOpenPlainJoystick() != nullptr); };
    // Pulls out the listed pad of that row and lets the game's pump see it.
    const auto pullOut = [&](uint32_t row) {
        const int32_t id = handler->GetJoysticks()[row].instanceId;
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == id) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
            }
        }
        game->PumpEvents();
    };

    struct Case {
        const char* name;
        PadMode mode;
        uint32_t pulledRow;  // 0 the controller, 1 the joystick
        uint32_t category;
        int32_t shownDevice;
        int openAfter;
    };
    const Case cases[] = {
        {"the controller in use", PadMode::Controller, 0, 1, InputDevice_Keyboard, 0},
        {"the joystick in use", PadMode::Joystick, 1, 1, InputDevice_Keyboard, 0},
        {"the joystick beside the controller in use", PadMode::Controller, 1, 2, InputDevice_Controller, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        AttachVirtualPads();
        SelectPadMode(row.mode);
        game->PumpEvents();
        config->ResetActiveInputCategory();
        game->UpdateCursorLock(true);
        ASSERT_FALSE(game->cursorFree);
        const int32_t selected = handler->GetSelectedIndex();

        pullOut(row.pulledRow);
        EXPECT_EQ(config->GetActiveInputCategory(), row.category);
        EXPECT_EQ(config->GetDisplayBinding(kMenus, Name("Accept")).deviceOrAxis, row.shownDevice);
        EXPECT_EQ(game->cursorFree, row.category == InputCategory_KeyboardMouse);
        EXPECT_EQ(openPads(), row.openAfter);
        EXPECT_EQ(handler->GetSelectedIndex(), selected);

        pullOut(1 - row.pulledRow);
        handler->CloseJoystick();
    }
}

TEST_F(ControlTest, RecorderChannelsSampleAndApplyControlValues)
{
    config->AddGroup(kGameplay, false, true, true, false);
    config->AddGroup(kMenus, false, true, true, false);
    config->AddGroup(Name("VisOnly"), false, true, true, true);
    config->AddControl(kGameplay, Name("Jump"), false);
    config->AddControl(kGameplay, Name("Left"), false);
    config->AddControl(kMenus, Name("Accept"), false);
    config->AddControl(Name("VisOnly"), Name("PressStart"), false);
    config->AddBinding(kGameplay, Name("Left"), NDefinedInput::Button(1, 80));

    NUtilVector<RecChannel> channels;
    channels.push(RecChannel());
    NUtilVector<NHashedString> excluded;
    excluded.push(kMenus);
    config->BuildRecordChannels(channels, excluded);
    ASSERT_EQ(channels.count, 3u);
    EXPECT_EQ(channels[0].group, 0u);
    EXPECT_EQ(channels[1].control, 1u);
    EXPECT_EQ(channels[2].group, 2u);
    EXPECT_EQ(channels[2].control, 0u);

    Evaluate(KeysDown({80}), 0.1f, 1.0f);
    config->SampleRecordChannels(channels);
    EXPECT_EQ(channels[1].value, 1.0f);
    EXPECT_EQ(channels[1].change, 1.0f);
    EXPECT_EQ(channels[0].value, 0.0f);

    RecChannel replay = channels[0];
    replay.value = 0.75f;
    config->ApplyRecordChannel(replay);
    EXPECT_EQ(GetControlValue(kGameplay, Name("Jump")), 0.75f);
    EXPECT_EQ(config->GetControl(kGameplay, Name("Jump"))->previousValue, 0.0f);
    replay.group = 9;
    config->ApplyRecordChannel(replay);  // out of range: nothing

    const std::string debug = config->GetDebugString().c_str();
    EXPECT_NE(debug.find("Gameplay.Jump: 0.7500 ()\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("Gameplay.Left: 1.0000 ()\nMenus.Accept: 0.0000 ()\n"), std::string::npos) << debug;
}

TEST_F(ControlTest, ResettingLaysEveryGroupsDefaultsDownAgain)
{
    NBaseGame* game = NBaseGame::GetInstance();
    game->CreateControls();
    game->SetUpDefaultControlBindings();
    const Strings pause = Bindings(Name("General"), "Pause");
    const Strings accept = Bindings(kMenus, "Accept");
    EXPECT_EQ(pause, Strings({"button 1 41", "button 4 6", "button 3 9"}));
    EXPECT_EQ(Bindings(Name("Utility"), "DeviceRecognition").size(), 40u);

    // The Escape key pauses through "General" and backs out through "Menus".
    EXPECT_EQ(Bindings(kMenus, "Cancel")[0], "button 1 41");

    config->ClearAllBindings();
    EXPECT_TRUE(Bindings(Name("Utility"), "Screenshot").empty()) << "hidden, but its group is rebindable";
    EXPECT_TRUE(Bindings(Name("Utility"), "DeviceRecognition").empty());
    EXPECT_EQ(Bindings(Name("General"), "Pause"), pause) << "not rebindable";
    config->ClearControlBindings(Name("General"), Name("Pause"));
    config->AddBinding(kMenus, Name("Accept"), NDefinedInput::Button(1, 4));

    config->ResetAllBindings();
    EXPECT_EQ(Bindings(Name("General"), "Pause"), pause);
    EXPECT_EQ(Bindings(kMenus, "Accept"), accept);
    EXPECT_EQ(Bindings(Name("Utility"), "Screenshot"), Strings({"button 1 70", "button 1 86", "button 1 69"}));
}

// ---- The two passes in the frame loop -------------------------------------------

// A game object whose frames read the test's snapshots and record what the
// engine-timed "Menus" and the fixed-step "GameTimeSubs" controls say.
class PassGame : public NBaseGame {
public:
    explicit PassGame(ManualClock& frameClockToUse) : testClock(frameClockToUse) {}

    void preinit() override
    {
        fixedGameFPS = 60;
        minGameFPS = 10;
        UpdateFrameRateSteps();
    }
    void init() override
    {
        SetFrameClock(&testClock);
        CreateControls();
        SetUpDefaultControlBindings();
    }
    void postinit() override { GetFrameClock()->Restart(); }
    // The frames of the test are steady from the first.
    void ThrottleStartup(float&) override {}
    void BeginFrame() override
    {
        testClock.nextDelta = frames[frameIndex].delta;
        NInputHandler::GetInstance()->SetStateSource(&frames[frameIndex].state);
        NBaseGame::BeginFrame();
        ticks.emplace_back();
    }
    void FixedTick() override
    {
        NBaseGame::FixedTick();
        ticks.back().push_back(ControlPressed(Name("GameTimeSubs"), Name("Accept"), 0.5f));
    }
    void FrameUpdate() override
    {
        NBaseGame::FrameUpdate();
        menuPresses.push_back(ControlPressed(kMenus, Name("Accept"), 0.5f));
        if (++frameIndex == frames.size())
            Exit();
    }
    void Shutdown() override { NInputHandler::GetInstance()->SetStateSource(nullptr); }

    struct Frame {
        float delta;
        CompleteInputState state;
    };
    std::vector<Frame> frames;
    size_t frameIndex = 0;
    ManualClock& testClock;
    std::vector<std::vector<bool>> ticks;  // per frame, per fixed tick
    std::vector<bool> menuPresses;          // per frame
};

TEST_F(ControlTest, GameplaySeesAPressInExactlyOneFixedStep)
{
    ManualClock clock;
    PassGame* game = new PassGame(clock);
    NCore::SetInstance(game);
    // At 60 Hz: 40 ms runs two ticks, 5 ms none, the next 40 ms three, then two.
    game->frames = {
        {0.040f, CompleteInputState()},
        {0.005f, KeysDown({SDL_SCANCODE_RETURN})},
        {0.040f, KeysDown({SDL_SCANCODE_RETURN})},
        {0.040f, KeysDown({SDL_SCANCODE_RETURN})},
    };
    game->Run(nullptr, 0, "", 1);

    // The engine-timed group sees the press in the frame of the key...
    EXPECT_EQ(game->menuPresses, std::vector<bool>({false, true, false, false}));
    // ...the fixed-step group in the first fixed step after it, and in no other.
    const std::vector<std::vector<bool>> expected = {
        {false, false}, {}, {true, false, false}, {false, false}};
    EXPECT_EQ(game->ticks, expected);
    EXPECT_TRUE(ControlHeld(Name("GameTimeSubs"), Name("Accept"), 0.5f));
}

}  // namespace
