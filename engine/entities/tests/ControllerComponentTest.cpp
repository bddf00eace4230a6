// Controllers over the real control configuration and input back end: the
// player's answers the bound keys through the configuration, idles while a
// menu blocks gameplay input, and repeats a held control on the
// configuration's clock; the AI's never has input.

#include <memory>

#include <gtest/gtest.h>

#include "engine/entities/ControllerComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/menus/MenuMgr.h"
#include "engine/shell/tests/InputTestSupport.h"

namespace {

const NHashedString kGameplay("Gameplay");
// The control that the single binding below drives; the tests query it on the player, on the AI
// and on the configuration itself.
const NHashedString kJump("Jump");
constexpr int kJumpKey = SDL_SCANCODE_SPACE;

class ControllerTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        NCore::SetQuitting(false);
        game = std::make_unique<LogicTestGame>();
        NControlConfig* config = NControlConfig::GetInstance();
        // Registers the group, its one control and a Space binding, so the key reaches the
        // controllers only through the configuration's group and control names.
        config->AddGroup(kGameplay, true, true, false, false);
        config->AddControl(kGameplay, kJump, false);
        config->AddBinding(kGameplay, kJump, NDefinedInput::Button(1, kJumpKey));
        player = actor.AddComponent<NPlayerControllerComponent>();
        ai = other.AddComponent<NAIControllerComponent>();
    }

    void TearDown() override
    {
        // The menu manager goes first because the input block is read through a static, so a menu
        // still open here would otherwise block input in the next test.
        NMenuMgr::DestroyInstance();
        game.reset();
        InputTest::TearDown();
    }

    // One fixed-step evaluation of the keys, dt seconds after the last.
    void Step(bool jumpDown, float dt)
    {
        // The clock moves before the update, so the configuration is handed the time of this step:
        // from 10.0, the first Step of each test runs at 10.1.
        clock += dt;
        // A key that is up is given as a default CompleteInputState, in which no key is down.
        handler->UpdateFromState(jumpDown ? KeysDown({kJumpKey}) : CompleteInputState(), dt);
        NControlConfig::GetInstance()->Update(NControlConfig::kFixedPass, dt, clock);
    }

    std::unique_ptr<LogicTestGame> game;
    NEntity actor;
    NEntity other;
    NPlayerControllerComponent* player = nullptr;
    NAIControllerComponent* ai = nullptr;
    float clock = 10.0f;
};

TEST_F(ControllerTest, AnOpenMenuIdlesAHeldJumpForThePlayerOnly)
{
    Step(false, 0.1f);
    // The up step before this one gives the press edge, so Pressed and WasControlUp hold on this
    // step.
    Step(true, 0.1f);
    EXPECT_TRUE(player->IsControlPressed(kGameplay, kJump));
    EXPECT_TRUE(player->IsControlHeld(kGameplay, kJump));
    EXPECT_EQ(player->GetControlValue(kGameplay, kJump), 1.0f);
    EXPECT_TRUE(player->WasControlUp(kGameplay, kJump));
    EXPECT_FALSE(NPlayerControllerComponent::IsInputBlocked());
    EXPECT_EQ(actor.GetComponent<NControllerComponent>(), player) << "found by its base class";

    // Opening the pause menu sets the block, and every query on the player then answers idle while
    // the key is still down.
    NMenuMgr::GetInstance()->OpenMenu(game->GetPauseMenu(), MenuNavigation_Forward);
    ASSERT_TRUE(NPlayerControllerComponent::IsInputBlocked());
    EXPECT_FALSE(player->IsControlPressed(kGameplay, kJump));
    EXPECT_FALSE(player->IsControlHeld(kGameplay, kJump));
    EXPECT_EQ(player->GetControlValue(kGameplay, kJump), 0.0f);
    EXPECT_FALSE(player->WasControlUp(kGameplay, kJump));
    EXPECT_FALSE(player->IsControlRepeating(kGameplay, kJump));
    EXPECT_TRUE(ControlHeld(kGameplay, kJump, 0.5f)) << "the configuration itself still sees the key";

    // The block is checked only after CloseAll and two manager updates, of 0 s and then 5 s.
    NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Back);
    NMenuMgr::GetInstance()->Update(0.0f);
    NMenuMgr::GetInstance()->Update(5.0f);
    ASSERT_FALSE(NPlayerControllerComponent::IsInputBlocked());
    // No new Step is needed: the key is still down from the last one, so Held comes back as soon
    // as the block lifts.
    EXPECT_TRUE(player->IsControlHeld(kGameplay, kJump));
}

TEST_F(ControllerTest, AHeldControlRepeatsOnThePressAfterAPauseAndThenSteadily)
{
    struct Frame {
        bool down;
        float dt;
        bool repeat;
        bool released;
    };
    // Held time per frame runs 0, 0.30, 0.40, 0.45, 0.50, 0.55, 0.60. Repeats fall on the press,
    // first past 0.35 s, and then on every second 0.05 s frame, since 0.05 s since the last repeat
    // is too soon and 0.10 s is not.
    const Frame frames[] = {
        {false, 0.1f, false, false},
        {true, 0.1f, true, false},    // the press
        {true, 0.3f, false, false},   // 0.30 s held
        {true, 0.1f, true, false},    // 0.40 s: past 0.35
        {true, 0.05f, false, false},
        {true, 0.05f, true, false},   // 0.075 s after the last
        {true, 0.05f, false, false},
        {true, 0.05f, true, false},
        {false, 0.1f, false, true},
    };
    int index = 0;
    for (const Frame& frame : frames) {
        // Labels any failure with the frame's index in the table.
        SCOPED_TRACE(index++);
        Step(frame.down, frame.dt);
        EXPECT_EQ(player->IsControlRepeating(kGameplay, kJump), frame.repeat);
        EXPECT_EQ(player->IsControlReleased(kGameplay, kJump), frame.released);
    }
}

TEST_F(ControllerTest, AnAIControllerStaysIdleWhateverKeysAreDown)
{
    // An up step first, so the held steps that follow start with a real press in the
    // configuration.
    Step(false, 0.1f);
    for (int frame = 0; frame < 3; ++frame) {
        Step(true, 0.2f);
        // The configuration does see the key held, so the zeros from the AI below come from the AI
        // controller and not from missing input.
        ASSERT_TRUE(ControlHeld(kGameplay, kJump, 0.5f));
        EXPECT_EQ(ai->GetControlValue(kGameplay, kJump), 0.0f);
        EXPECT_FALSE(ai->IsControlPressed(kGameplay, kJump));
        EXPECT_FALSE(ai->IsControlHeld(kGameplay, kJump));
        EXPECT_FALSE(ai->IsControlReleased(kGameplay, kJump));
        EXPECT_FALSE(ai->WasControlUp(kGameplay, kJump));
        EXPECT_FALSE(ai->IsControlRepeating(kGameplay, kJump));
    }
    // Like the player, the AI controller is found by the base class.
    EXPECT_EQ(other.GetComponent<NControllerComponent>(), ai);
}

}  // namespace
