// The edges of a map end to end: quorvane-scripted under Xvfb on two fixture
// maps in the user's "Mods/" (tools-made from
// game/modes/tests/fixtures/scripted). "Gap" opens onto rooms it lacks (its
// left side, and a pit in its floor); its right edge leads into "Beyond"
// next to Beyond's own way back, which leads back next to Gap's. A side onto
// nothing holds like a wall and a pit onto nothing kills, and neither saves
// a room that is not there; an arrival does not carry the player straight
// back while the direction that brought it is held; a quick start onto a
// pickup takes it, and a death after a quick start into a room other than
// (0, 0) comes back in that room.

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/tests/TempFolderSupport.h"
#include "game/actors/tests/ActorTestSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"

namespace {

using namespace scriptedrun;
using actortest::SavedDatum;

constexpr const char* kFixtureContent = QV_SCRIPTED_FIXTURE_CONTENT;
constexpr float kRoomWidth = 256.0f;
constexpr float kRoomHeight = 224.0f;

class MapEdgeRunTest : public ScriptedRunFixture {
protected:
    // The fixture campaign in the run's "Mods/", then the run.
    void PlayOnFixture(const char* script, int lastStep, const std::vector<std::string>& quickStart)
    {
        const std::string mods = scripted.run.userFolder + "Mods/";
        ASSERT_EQ(mkdir(mods.c_str(), 0700), 0);
        const std::pair<const char*, const char*> files[] = {
            {"HXBEdges.qdd", "campaigns/HXBEdges.qdd"},
            {"EdgeGap.map", "maps/EdgeGap.map"},
            {"EdgeBeyond.map", "maps/EdgeBeyond.map"},
            {"HXB_EntInst_0000f001.ydd", "definitions/HXB_EntInst_0000f001.ydd"},
            {"HXB_EntInst_0000f002.ydd", "definitions/HXB_EntInst_0000f002.ydd"},
            {"HXB_EntInst_0000f003.ydd", "definitions/HXB_EntInst_0000f003.ydd"},
        };
        for (const auto& file : files) {
            const std::string bytes = qvtest::ReadBytes(std::string(kFixtureContent) + "/" + file.second);
            ASSERT_FALSE(bytes.empty()) << file.second;
            qvtest::WriteBytes(mods + file.first, bytes);
        }
        Play(script, lastStep, quickStart);
    }

    // Every step in Gap's room (0, 0), inside the room, with deaths deaths
    // at the end; nothing saved before the first death; the save names that
    // room.
    void ExpectOnlyGap(int deaths)
    {
        const float firstSave = Row(1).lastSaveTime;
        for (const TraceRow& row : scripted.trace) {
            ASSERT_EQ(row.map, "Gap") << "step " << row.step;
            ASSERT_EQ(row.roomX, 0) << "step " << row.step;
            ASSERT_EQ(row.roomY, 0) << "step " << row.step;
            ASSERT_GE(row.x, 0.0f) << "step " << row.step;
            ASSERT_LE(row.y, kRoomHeight + 16.0f) << "step " << row.step;
            if (row.deaths == 0) {
                ASSERT_EQ(row.lastSaveTime, firstSave) << "step " << row.step;
            }
        }
        EXPECT_EQ(Last().deaths, deaths);
        LoadSave();
        EXPECT_EQ(SavedDatum("CheckpointMap_QuickSave"), "Gap");
        EXPECT_EQ(SavedDatum("CheckpointRoomX_QuickSave"), "0");
        EXPECT_EQ(SavedDatum("CheckpointRoomY_QuickSave"), "0");
    }

    // The save the run left, in the store.
    void LoadSave() const
    {
        NSerialResource::GetInstance()->Clear();
        NSerialResource::GetInstance()->Load((scripted.run.userFolder + "Saves/autosave.ysd").c_str());
    }
};

// Gap's floor: grass from row 24 (y 192) but for the pit, columns 10 to 13
// (x 80 to 112). The quick start stands at x 24.
TEST_F(MapEdgeRunTest, ASideOntoNoRoomHoldsLikeAWallAndSavesNothing)
{
    PlayOnFixture("1, Gameplay, MoveLeft, 1\n", 90, {"HXBEdges.qdd", "Gap", "0", "0", "3", "23"});
    if (HasFatalFailure())
        return;
    ExpectOnlyGap(0);
    EXPECT_TRUE(Last().grounded);
    EXPECT_LE(Last().x, 2.0f) << "pressed against the side";
    EXPECT_EQ(Last().vx, 0.0f);
}

TEST_F(MapEdgeRunTest, APitOntoNoRoomKillsAndTheRespawnSavesTheRoomThatIsThere)
{
    // Let go over the pit, falling straight down.
    PlayOnFixture("1, Gameplay, MoveRight, 1\n46, Gameplay, MoveRight, 0\n", 150,
                  {"HXBEdges.qdd", "Gap", "0", "0", "3", "23"});
    if (HasFatalFailure())
        return;
    ExpectOnlyGap(1);
    EXPECT_TRUE(Last().grounded);
    EXPECT_NEAR(Last().x, 24.0f, 0.01f) << "back at the quick start's place";
    EXPECT_GT(Last().lastSaveTime, Row(1).lastSaveTime) << "the respawn saves";
}

TEST_F(MapEdgeRunTest, AnArrivalDoesNotCarryThePlayerBackUntilTheDirectionIsLetGo)
{
    // From x 208 in Gap, right: into Beyond at x 232, 24 short of the edge
    // that leads back. Let go at 150, right again from 160: back to Gap
    // once, and again no further.
    const char* const script =
        "1, Gameplay, MoveRight, 1\n"
        "150, Gameplay, MoveRight, 0\n"
        "160, Gameplay, MoveRight, 1\n";
    constexpr int kLastStep = 320;
    PlayOnFixture(script, kLastStep, {"HXBEdges.qdd", "Gap", "0", "0", "26", "23"});
    if (HasFatalFailure())
        return;
    ExpectNoDeath();
    std::vector<std::pair<int, std::string>> maps;
    for (const TraceRow& row : scripted.trace) {
        if (maps.empty() || maps.back().second != row.map)
            maps.push_back({row.step, row.map});
    }
    ASSERT_EQ(maps.size(), 3u) << "Gap, Beyond, Gap: one change for each press";
    EXPECT_EQ(maps[0].second, "Gap");
    EXPECT_EQ(maps[1].second, "Beyond");
    EXPECT_EQ(maps[2].second, "Gap");
    EXPECT_LT(maps[1].first, 150);
    EXPECT_GT(maps[2].first, 160);
    // After each arrival the player stays in the room, however long the
    // direction is held.
    for (int step = maps[1].first; step < 150; ++step)
        EXPECT_LE(Row(step).x, kRoomWidth) << "step " << step;
    for (int step = maps[2].first; step <= kLastStep; ++step)
        EXPECT_LE(Row(step).x, kRoomWidth) << "step " << step;
    // Held against the way back, standing at its edge.
    EXPECT_GT(Row(149).x, 240.0f);
    EXPECT_TRUE(Row(149).grounded);
    EXPECT_GT(Last().x, 240.0f);
    EXPECT_EQ(Last().map, "Gap");
}

TEST_F(MapEdgeRunTest, AQuickStartTakesThePickupItStandsOnAndADeathComesBackInItsRoom)
{
    // Beyond (0, 1) has no debug start: the quick start's place is the
    // respawn point, in that room; the red aura lies there.
    PlayOnFixture("30, Console, kill\n", 120, {"HXBEdges.qdd", "Beyond", "0", "1", "8", "23"});
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(Row(1).Holds(0x10001u)) << "taken where it was put: " << Row(1).powerups;
    EXPECT_EQ(Last().deaths, 1);
    EXPECT_EQ(Last().map, "Beyond");
    EXPECT_EQ(Last().roomX, 0);
    EXPECT_EQ(Last().roomY, 1);
    EXPECT_NEAR(Last().x, 64.0f, 0.01f);
    EXPECT_TRUE(Last().grounded);
}

}  // namespace
