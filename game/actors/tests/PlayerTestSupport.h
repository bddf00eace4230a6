#pragma once
// What the Player's tests share: the game object with its real start-up
// pieces (configuration, the game's controls and default bindings, the
// built game pack with its songs and effect definitions, the render
// pipeline's build, which makes the Player and the ZuvuvEvedo stream, over
// a real GL context, since the landing puff loads its sheet), keys
// fed through the input back end's per-frame snapshot, and frames of 1/60 s
// run through the game's own frame begin and fixed ticks, the fixed clock
// moving on as in the run loop.
//
// The room world's collision lines come with room activation; until then
// the tests build floors and walls from the collision tests' one-sided line
// (TestLine), made solid, and answer its collision type through the
// Player's line-type query.

#include <SDL_scancode.h>

#include <initializer_list>
#include <ostream>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/collision/tests/CollisionTestSupport.h"
#include "engine/collision/tests/TestLine.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/actors/PlayerInternal.h"

// Exact comparisons and printing of the engine's vectors, for the tests' tables.
inline bool operator==(const NVec2& a, const NVec2& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const NVec3& a, const NVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline std::ostream& operator<<(std::ostream& out, const NVec2& v) { return out << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& out, const NVec3& v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace playertest {

constexpr const char* kGamePack = QV_BINARY_DIR "/bin/Quorvane.ypk";
constexpr float kStep = 1.0f / 60.0f;

// Keys of the default bindings.
constexpr int kRight = SDL_SCANCODE_RIGHT;
constexpr int kLeft = SDL_SCANCODE_LEFT;
constexpr int kUp = SDL_SCANCODE_UP;
constexpr int kDown = SDL_SCANCODE_DOWN;
constexpr int kJump = SDL_SCANCODE_X;
constexpr int kStatus = SDL_SCANCODE_TAB;
constexpr int kFullMap = SDL_SCANCODE_M;
constexpr int kEscape = SDL_SCANCODE_ESCAPE;

// A solid room line with a collision type.
struct RoomLine {
    std::unique_ptr<qvtest::TestController> controller;
    std::unique_ptr<TestLine> line;
    int32_t type = 1;
};

class PlayerTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        NGameOctree::DestroyInstance();
        savedUp = GlobalUpVector;
        game->preinit();
        ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(kGamePack)) << "no game pack at " << kGamePack;
        game->CreateControls();
        game->SetUpDefaultControlBindings();
        NInputHandler::GetInstance()->SetStateSource(&input);
        // The game's rules without drawing; then a GL context, since the
        // effects the Player spawns load their sheets into GL textures.
        BuildGameObjects();
        ASSERT_TRUE(NGLTestContext::Open()) << NGLTestContext::Error();
        game->SetFrameClock(&clock);
        game->SetStartupThrottleReached(true);
        player = game->GetPlayer();
        ASSERT_NE(player, nullptr);
        current = this;
        roomLineTypeQuery = Player::collisionLineTypeQuery;
        Player::collisionLineTypeQuery = &LineType;
    }

    void TearDown() override
    {
        Player::collisionLineTypeQuery = roomLineTypeQuery;
        current = nullptr;
        // Spawned effects let go of their sprites first, as the game's
        // entities do when they go.
        NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            if (NRenderableComponent* renderables = listed[i]->GetComponent<NRenderableComponent>())
                renderables->DestroyRenderables();
        }
        game->DestroyListedEntities(false);
        lines.clear();
        if (NInputHandler* handler = NInputHandler::PeekInstance())
            handler->SetStateSource(nullptr);
        apptest::QuorvaneGameTest::TearDown();
        NControlConfig::DestroyInstance();
        NInputHandler::DestroyInstance();
        NMenuMgr::DestroyInstance();
        NSubroutineMgr::DestroyInstance();
        NGLTestContext::Close();
        GlobalUpVector = savedUp;
        NGameOctree::DestroyInstance();
    }

    // A solid one-sided line; drawn left to right it is a floor (y down),
    // bottom to top a wall facing left.
    TestLine* AddLine(const NVec3& from, const NVec3& to, int32_t type = 1)
    {
        RoomLine room;
        room.controller = std::make_unique<qvtest::TestController>();
        room.line = std::make_unique<TestLine>(from, to);
        room.line->SetController(room.controller.get());
        room.line->SetCollisionFilterType(1);
        room.line->SetBlocksCallback([](NCollisionInterface*, NCollisionInterface*) { return true; });
        room.line->SetRespondsCallback([](NCollisionInterface*, NCollisionInterface*) { return true; });
        room.type = type;
        TestLine* made = room.line.get();
        lines.push_back(std::move(room));
        return made;
    }

    TestLine* AddFloor(float y, int32_t type = 1) { return AddLine(NVec3(-2000, y, 0), NVec3(2000, y, 0), type); }

    // A tile set for the map whose tile column c (row 0) has collision type
    // c, for c below count.
    void AddCollisionTypeTiles(uint8_t count)
    {
        TileSet tiles;
        tiles.collisionRows = 1;
        tiles.collisionColumns = count;
        for (uint8_t type = 0; type < count; ++type)
            tiles.collision.push(type);
        game->GetWorldMap().tileSets.push(tiles);
    }

    // One frame of 1/60 s with the keys (and joystick axes) held: the frame
    // begin, its fixed ticks (the fixed clock moving on before each, as in
    // the run loop), then the per-frame pass of the game time.
    void Step(std::initializer_list<int> held = {}, std::vector<int16_t> joystickAxes = {})
    {
        input = CompleteInputState();
        for (int key : held)
            input.keys[key] = 1;
        for (int16_t position : joystickAxes) {
            NQELJoyAxisState axis;
            axis.position = position;
            input.joyAxes.push(axis);
        }
        clock.nextDelta = kStep;
        game->BeginFrame();
        game->RunFixedTicks();
        game->TickGameTimeGroup();
    }

    void Steps(int count, std::initializer_list<int> held = {})
    {
        for (int i = 0; i < count; ++i)
            Step(held);
    }

    NVec3 Position() const { return player->GetComponent<NSpatialComponent>()->GetCurrentState().position; }
    NVec3 Velocity() const { return player->GetComponent<NSpatialComponent>()->GetCurrentState().velocity; }
    bool Grounded() const { return player->GetComponent<NPhysicsComponent>()->IsGrounded(); }

    // Steps until the Player stands, at most two seconds. A Player just
    // placed counts as standing until its first step, so it steps first.
    void Settle()
    {
        Steps(2);
        for (int i = 0; i < 120 && !Grounded(); ++i)
            Step();
        Steps(3);
        ASSERT_TRUE(Grounded());
    }

    // The priorities of the tunes playing on the game's stream.
    std::vector<int32_t> PlayingPriorities()
    {
        NUtilVector<ZOVTune_Playing> playing;
        game->GetZuvuvEvedo()->GetPlayingTunes(playing);
        std::vector<int32_t> priorities;
        // The silent placeholder (priority 0) always runs.
        for (uint32_t i = 0; i < playing.count; ++i) {
            if (playing[i].priority != 0)
                priorities.push_back(playing[i].priority);
        }
        return priorities;
    }

    static int32_t LineType(const NCollisionInterface* primitive)
    {
        for (const RoomLine& room : current->lines) {
            if (room.line.get() == primitive)
                return room.type;
        }
        return -1;
    }

    Player* player = nullptr;
    CompleteInputState input;
    std::vector<RoomLine> lines;
    NVec3 savedUp;
    static inline PlayerTest* current = nullptr;
    // The game's own answer (room lines), put back after each test.
    int32_t (*roomLineTypeQuery)(const NCollisionInterface*) = nullptr;
};

}  // namespace playertest
