// The ghost of a speedrun: its placement from the playback at the run time
// (interpolation, facing, rooms and the region, the cursor), its shader
// answers, and its sprite drawn into a render target on the real start-up.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/modes/Ghost.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/render/GameMaterials.h"
#include "game/render/GameSprites.h"
#include "game/render/tests/RenderTestSupport.h"
#include "game/world/RoomTravel.h"

namespace {

using materialtest::Ask;

// The game's frame clock, as the run loop sets it.
struct RenderClock : QuorvaneGame {
    // Taking the member pointer through a derived type is how a protected member of QuorvaneGame
    // can be written on a plain game object; the tests use it to set the frame clock that the
    // ghost's walking frame is read from.
    static void Set(QuorvaneGame& game, float seconds) { game.*(&RenderClock::renderTime) = seconds; }
};

// The facing defaults to 2. The drawn test reads facing 1 as facing left, and the no-samples case
// expects 1 because it copies the owner's FACING_LEFT.
GhostSample Sample(float time, int32_t roomX, int32_t roomY, float x, float y, int32_t facing = 2)
{
    GhostSample sample;
    sample.time = time;
    sample.roomX = roomX;
    sample.roomY = roomY;
    sample.x = x;
    sample.y = y;
    sample.facing = facing;
    return sample;
}

// A ghost with no sprite counts as hidden, so the check never dereferences null.
bool Visible(Ghost& ghost) { return ghost.sprite != nullptr && ghost.sprite->visible; }

// A speedrun component on an owner standing at (30, 40) facing left, with
// its ghost, in the game's world map.
class GhostTest : public apptest::QuorvaneGameTest {
protected:
    // SetCourseState(true, false, "Course") is what creates the ghost. The ASSERT stops the test
    // there if none was made, so later tests never use a null ghost or spatial.
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        owner = std::make_unique<NEntity>();
        owner->AddComponent<NSpatialComponent>()->SetPosition(NVec3(30.0f, 40.0f, 0.0f));
        owner->AddComponent<NFacingComponent>()->facing = NFacingComponent::FACING_LEFT;
        speedrun = owner->AddComponent<SpeedrunComponent>();
        speedrun->SetCourseState(true, false, NHashedString("Course"));
        ASSERT_NE(speedrun->ghost, nullptr);
        ghost = speedrun->ghost;
        spatial = ghost->GetComponent<NSpatialComponent>();
    }

    // The owner, and with it the speedrun component and its ghost, is released before the base
    // fixture tears down the game it was built in.
    void TearDown() override
    {
        owner.reset();
        apptest::QuorvaneGameTest::TearDown();
    }

    // The region runs from regionMinimum up to, but not including, regionMaximum. With the maximum
    // at (1, 1), only room (0, 0) is inside.
    void SetRoom(RoomCoords current, RoomCoords regionMinimum, RoomCoords regionMaximum)
    {
        game->GetRoomTravel().SetCurrentRoom(current);
        game->GetWorldMap().regionMinimum = regionMinimum;
        game->GetWorldMap().regionMaximum = regionMaximum;
    }

    std::unique_ptr<NEntity> owner;
    SpeedrunComponent* speedrun = nullptr;
    Ghost* ghost = nullptr;
    NSpatialComponent* spatial = nullptr;
};

TEST_F(GhostTest, StandsWhereThePlaybackWasAtTheRunTime)
{
    const RoomCoords origin{0, 0};
    struct Case {
        const char* name;
        std::vector<GhostSample> playback;
        int32_t cursor;
        float time;
        RoomCoords current;
        RoomCoords regionMaximum;  // the region starts at (0, 0)
        NVec2 place;
        int32_t facing;
        bool visible;
        int32_t cursorAfter;
    };
    // The place comes from the two samples around the run time, and the facing is the earlier
    // one's until half way. Example: samples (0, 0) at time 0 and (16, 8) at time 1, read at 0.25,
    // give (4, 2). Both points of a pair are offset by the later sample's room, and rooms are 256
    // by 224. Example: (250 + 6) / 2 + 256 = 384. Past the last sample, or before the cursor's
    // pair, the last sample is used and the cursor stays put.
    const std::vector<Case> cases = {
        {"no samples: the player's place", {}, 0, 3.0f, origin, {1, 1}, NVec2(30, 40), 1, false, 0},
        {"one sample: there", {Sample(2, 0, 0, 50, 60, 1)}, 0, 5.0f, origin, {1, 1}, NVec2(50, 60), 1, true, 0},
        {"a quarter of the way", {Sample(0, 0, 0, 0, 0), Sample(1, 0, 0, 16, 8, 1)}, 0, 0.25f, origin, {1, 1},
         NVec2(4, 2), 2, true, 0},
        {"half way: the later facing", {Sample(0, 0, 0, 0, 0, 2), Sample(1, 0, 0, 16, 8, 1)}, 0, 0.5f, origin,
         {1, 1}, NVec2(8, 4), 1, true, 0},
        {"two samples of one time never pair",
         {Sample(0, 0, 0, 0, 0), Sample(1, 0, 0, 10, 0), Sample(1, 0, 0, 20, 0), Sample(2, 0, 0, 40, 0)}, 0, 1.0f,
         origin, {1, 1}, NVec2(20, 0), 2, true, 2},
        {"before the cursor's pair: the last sample",
         {Sample(0, 0, 0, 0, 0), Sample(1, 0, 0, 10, 0), Sample(2, 0, 0, 20, 0, 1)}, 1, 0.5f, origin, {1, 1},
         NVec2(20, 0), 1, true, 1},
        {"past the end: the last sample", {Sample(0, 0, 0, 0, 0), Sample(1, 0, 0, 10, 0)}, 0, 7.0f, origin, {1, 1},
         NVec2(10, 0), 2, true, 0},
        {"a pair across rooms: offset by the later room", {Sample(0, 0, 0, 250, 100), Sample(1, 1, 0, 6, 100)}, 0,
         0.5f, origin, {2, 1}, NVec2(128 + 256, 100), 2, true, 0},
        {"a room of the pair outside the region hides it", {Sample(0, 0, 0, 250, 100), Sample(1, 1, 0, 6, 100)}, 0,
         0.5f, origin, {1, 1}, NVec2(128 + 256, 100), 2, false, 0},
        {"drawn from the current room", {Sample(0, 0, 0, 100, 50)}, 0, 0.0f, RoomCoords{1, 1}, {2, 2},
         NVec2(100 - 256, 50 - 224), 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRoom(c.current, origin, c.regionMaximum);
        speedrun->playback.setSize(0);
        for (const GhostSample& sample : c.playback)
            speedrun->playback.push(sample);
        speedrun->playbackCursor = c.cursor;
        speedrun->elapsed = c.time;
        // A far-off position is set first, so a tick that leaves the spatial untouched cannot pass
        // by matching an earlier case.
        spatial->SetPosition(NVec3(-999.0f, -999.0f, -999.0f));
        ghost->Tick(TICKGROUP_GAME_FIXED, 1.0f / 60.0f);
        const SpatialState& state = spatial->GetCurrentState();
        EXPECT_FLOAT_EQ(state.position.x, c.place.x);
        EXPECT_FLOAT_EQ(state.position.y, c.place.y);
        // The depth is always 1 and the scale is always 16 by 24, the size of one sheet cell,
        // whatever the playback holds.
        EXPECT_EQ(state.position.z, 1.0f);
        EXPECT_EQ(state.scale.x, 16.0f);
        EXPECT_EQ(state.scale.y, 24.0f);
        EXPECT_EQ(state.scale.z, 1.0f);
        // The previous state equals the current one, so the ghost jumps to its new place with no
        // blend between frames.
        EXPECT_EQ(spatial->GetPreviousState().position.x, state.position.x) << "no blend from the last place";
        EXPECT_EQ(ghost->GetComponent<NFacingComponent>()->facing, c.facing);
        EXPECT_EQ(Visible(*ghost), c.visible);
        EXPECT_EQ(speedrun->playbackCursor, c.cursorAfter);
    }

    // The cursor moves only forward with the time, and a load starts it
    // again.
    SetRoom(origin, origin, RoomCoords{1, 1});
    speedrun->playback.setSize(0);
    for (int i = 0; i < 4; ++i)
        speedrun->playback.push(Sample(float(i), 0, 0, float(10 * i), 0));
    speedrun->playbackCursor = 0;
    // At 0.5 the cursor pairs samples 0 and 1. At 2.5 it moves to pair 2 and 3. The earlier time
    // 1.5 then falls before that pair, so the ghost stands on the last sample at x 30 and the
    // cursor stays at 2.
    for (float time : {0.5f, 2.5f, 1.5f}) {
        speedrun->elapsed = time;
        // Placement is also done on the frame tick group, here with a zero step.
        ghost->Tick(TICKGROUP_GAME_FRAME, 0.0f);
    }
    EXPECT_EQ(speedrun->playbackCursor, 2);
    EXPECT_FLOAT_EQ(spatial->GetCurrentState().position.x, 30.0f) << "an earlier time: the last sample";
    // Reading a ghost file sets the cursor back to 0.
    speedrun->ReadGhostFile(NHashedString("Nowhere"), false);
    EXPECT_EQ(speedrun->playbackCursor, 0);
}

// The sheet is four cells wide (m[0] 0.25) and the cell height is m[5] 0.375. The column is
// floor(clock × 6) mod 3 quarters: 0.2 gives 1 (u 0.25), 0.34 gives 2 (u 0.5), and 0.5 gives 3 mod
// 3 = 0. Facing 1 moves v to 0.5.
TEST_F(GhostTest, IsAQuarterOfTheSheetWideAndWalksSixFramesASecond)
{
    ghost->GetComponent<NFacingComponent>()->facing = NFacingComponent::FACING_RIGHT;
    const struct {
        float clock;
        int32_t facing;
        float u;
        float v;
    } cases[] = {
        {0.0f, 2, 0.0f, 0.0f}, {0.2f, 2, 0.25f, 0.0f}, {0.34f, 2, 0.5f, 0.0f}, {0.5f, 2, 0.0f, 0.0f},
        {0.2f, 1, 0.25f, 0.5f},
    };
    for (const auto& c : cases) {
        RenderClock::Set(*game, c.clock);
        ghost->GetComponent<NFacingComponent>()->facing = c.facing;
        const materialtest::Answer uv = Ask(*ghost, "uvMat");
        ASSERT_TRUE(uv.answered);
        EXPECT_FLOAT_EQ(uv.matrixValue.m[0], 0.25f);
        EXPECT_FLOAT_EQ(uv.matrixValue.m[5], 0.375f);
        // m[12] and m[13] hold the matrix's translation, which is the cell's corner on the sheet.
        EXPECT_FLOAT_EQ(uv.matrixValue.m[12], c.u) << c.clock;
        EXPECT_FLOAT_EQ(uv.matrixValue.m[13], c.v) << c.clock;
    }
    const materialtest::Answer distance = Ask(*ghost, "AnaglyphDistance");
    ASSERT_TRUE(distance.answered);
    // The ghost answers the anaglyph parameters but does not answer unknown ones, so
    // Answer.answered tells them apart.
    EXPECT_EQ(distance.floatValue, 0.0f) << "the ghost's depth is 0";
    EXPECT_TRUE(Ask(*ghost, "AnaglyphGamma").answered);
    EXPECT_FALSE(Ask(*ghost, "NoSuchParameter").answered);
}

TEST_F(GhostTest, GoesWithTheCourseOrTheFinish)
{
    // The ghost is created with a tick priority after the player's.
    EXPECT_EQ(ghost->GetPriority(), Ghost::kTickPriority) << "after the player";
    // Going from the second argument true back to false, while the first stays true, removes the
    // ghost. Starting a course again with a name makes a new one, and turning the course off
    // removes it.
    speedrun->SetCourseState(true, true, NHashedString(""));
    speedrun->elapsed = 0.5f;
    speedrun->SetCourseState(true, false, NHashedString(""));
    EXPECT_EQ(speedrun->ghost, nullptr) << "gone at the finish";
    speedrun->SetCourseState(false, false, NHashedString(""));
    speedrun->SetCourseState(true, false, NHashedString("Course"));
    ASSERT_NE(speedrun->ghost, nullptr);
    speedrun->SetCourseState(false, false, NHashedString(""));
    EXPECT_EQ(speedrun->ghost, nullptr) << "gone with the course";
}

// ============================================================================
// Drawn
// ============================================================================

class GhostDrawingTest : public rendertest::GameStartTest {
protected:
    // The handle table's teardown flag is set back to false only after the base fixture has torn
    // down the started game.
    void TearDown() override
    {
        rendertest::GameStartTest::TearDown();
        NHandleTable::SetTeardown(false);
    }
};

TEST_F(GhostDrawingTest, ShowsItsSheetsFrameWhereItStandsAndNothingWhileHidden)
{
    StartGame(640, 480);
    // StartGame may skip the test where no renderer can start. Either way, nothing below may run.
    if (IsSkipped() || HasFatalFailure())
        return;
    SpeedrunComponent* speedrun = game->GetPlayer()->GetComponent<SpeedrunComponent>();
    speedrun->SetCourseState(true, false, NHashedString("Course"));
    Ghost* ghost = speedrun->ghost;
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->sprite->GetTemplate(), game->GetRenderObjects().spriteTemplate);
    EXPECT_EQ(ghost->sprite->material, game->GetRenderObjects().spriteMaterial);
    EXPECT_EQ(ghost->sprite->currentTexture, NHashedString("Texture_GhostSprite_Default"));
    NRenderGroup* worldSprites = Group("World Sprites Group");
    ASSERT_NE(worldSprites, nullptr);
    bool grouped = false;
    // The ghost's sprite must be one of the renderables of the world sprites group for the game's
    // draw to reach it.
    for (uint32_t i = 0; i < worldSprites->renderables.count; ++i)
        grouped = grouped || worldSprites->renderables[i] == ghost->sprite;
    EXPECT_TRUE(grouped);

    game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
    game->GetWorldMap().regionMinimum = RoomCoords{0, 0};
    game->GetWorldMap().regionMaximum = RoomCoords{1, 1};
    speedrun->playback.push(Sample(0.0f, 0, 0, 120.0f, 100.0f, 1));
    // Clock 0.2 gives column 1 (u 0.25), and the sample's facing 1 gives v 0.5. This is the sheet
    // cell compared below.
    RenderClock::Set(*game, 0.2f);
    ghost->Tick(TICKGROUP_GAME_FRAME, 0.0f);
    ASSERT_TRUE(ghost->sprite->visible);
    NCamera* view = ghost->GetComponent<NCameraComponent>()->GetCamera();
    ASSERT_NE(view, nullptr);
    // The camera is centred at (128, 112), half of the 256 by 224 target, so the current room
    // fills the target.
    view->SetPosition(NVec3(128.0f, 112.0f, view->position.z));

    const rendertest::Pixel clear{0, 0, 255};
    NRenderTarget target(NHashedString("Ghost Target"), 256, 224, TEXTURE_FORMAT_RGB, false, true);
    // Every pixel starts blue, so any pixel that is not blue was painted by the sprite.
    materialtest::DrawIntoTarget(target, {ghost->sprite}, NColor32(0, 0, 255, 255));
    const rendertest::Picture shown = rendertest::ReadTarget(target);
    EXPECT_EQ(rendertest::CompareWithSheetCell(shown, clear, "rozavosheet_ghost.bmp", NVec2(0.25f, 0.5f), 16, 24,
                                               ghost->GetComponent<NSpatialComponent>()->GetCurrentState().position),
              "")
        << "the second walking frame, facing left";

    // A sample in a room outside the region: hidden, nothing drawn.
    speedrun->playback.setSize(0);
    // Room (3, 0) is past the region maximum (1, 1), so the ghost must hide.
    speedrun->playback.push(Sample(0.0f, 3, 0, 120.0f, 100.0f, 1));
    ghost->Tick(TICKGROUP_GAME_FRAME, 0.0f);
    EXPECT_FALSE(ghost->sprite->visible);
    materialtest::DrawIntoTarget(target, {ghost->sprite}, NColor32(0, 0, 255, 255));
    const rendertest::Picture hidden = rendertest::ReadTarget(target);
    // A hidden sprite must leave all of the target at the clear colour, so the count of changed
    // pixels must be zero.
    int painted = 0;
    for (int y = 0; y < hidden.height; ++y) {
        for (int x = 0; x < hidden.width; ++x)
            painted += hidden.At(x, y) == clear ? 0 : 1;
    }
    EXPECT_EQ(painted, 0);
}

}  // namespace
