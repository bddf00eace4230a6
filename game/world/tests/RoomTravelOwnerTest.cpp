// Room travel over a world host of the test's own, with no game object: the
// host makes two maps in memory as its LoadMap. For each way of travel, the
// room the owner makes current, the region it activates (bounds, values,
// clear colour) and what it asks of the host, in order.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/foundation/InstalledHost.h"
#include "game/world/DefaultWorldHost.h"
#include "game/world/RoomActivation.h"
#include "game/world/RoomTravel.h"
#include "game/world/WorldMap.h"

namespace {

// Map "A": rooms (0, 0) to (2, 0); a safe region of two rooms with its music
// and colour, and a toxic course room beside it. Map "B": room (5, 5) alone,
// outside every region, with the map's own music.
class TwoMapHost : public NInstalledHost<DefaultWorldHost> {
public:
    void LoadMap(const NString& name) override
    {
        calls += std::string("load ") + name.c_str() + "; ";
        if (name == map.mapName)
            return;
        map.ClearRooms();
        map.regions.free();
        map.Reset();
        map.mapName = name;
        map.mapBGMusic = "";
        if (name == "A") {
            for (int x = 0; x < 3; ++x)
                map(x, 0);
            AddRegion(0, 0, 2, 1, "<BGMusic Name=\"a.yms\"/><Safe/>", NColor32(1, 2, 3, 255));
            AddRegion(2, 0, 3, 1, "<Underwater Toxic=\"true\"/><Speedrun Active=\"yes\" Name=\"Run\"/>");
        } else {
            map(5, 5);
            map.mapBGMusic = "b.yms";
        }
        // A map file's start room.
        travel.SetCurrentRoom(RoomCoords{0, 0});
    }
    void BuildActiveRegion(const RegionValues& region) override
    {
        calls += "build (" + std::to_string(region.first.x) + ", " + std::to_string(region.first.y) + ")-(" +
                 std::to_string(region.end.x) + ", " + std::to_string(region.end.y) + "); ";
    }
    void SpawnEntityInstances(bool namedOnly) override { calls += namedOnly ? "spawn named; " : "spawn; "; }
    void PutRegionEntitiesAway() override { calls += "away; "; }

    void AddRegion(int x0, int y0, int x1, int y1, const char* metadata, NColor32 colour = NColor32())
    {
        MapRegion region;
        region.x0 = x0;
        region.y0 = y0;
        region.x1 = x1;
        region.y1 = y1;
        region.hasColour = colour.a != 0;
        region.colour = colour;
        region.metadataText = metadata;
        BuildMetadataNode(region.metadataText, region.metadata);
        map.regions.push(region);
    }

    std::string calls;
};

// Where the owner says the player is, the live region's bounds from its
// origin, and the values it published.
std::string Where(TwoMapHost& host)
{
    const WorldMap& map = host.GetWorldMap();
    const RoomTravel& travel = host.GetRoomTravel();
    const RegionValues& values = travel.GetRegionValues();
    const RoomCoords room = travel.GetCurrentRoom();
    char text[256];
    snprintf(text, sizeof(text),
             "%s (%d, %d), bounds %g %g %g %g: music %s, safe %d, water %d %d, course %d %d %s, colour %d", map.mapName.c_str(),
             room.x, room.y, double(map.regionLeft), double(map.regionRight), double(map.regionTop),
             double(map.regionBottom), values.music.c_str(), int(values.safe), int(values.underwater),
             int(values.toxic), int(values.speedrun), int(values.speedrunActive), values.speedrunName.c_str(),
             int(map.currentClearColour.r));
    return text;
}

TEST(TravelOwnerTest, EachWayOfTravelMovesTheRoomActivatesItsRegionAndAsksTheHost)
{
    TwoMapHost host;
    RoomTravel& travel = host.GetRoomTravel();
    RoomEdgeLink plain;
    RoomEdgeLink toB;
    toB.hasMap = true;
    toB.map = NHashedString("B");
    toB.hasRoom = true;
    toB.roomX = 5;
    toB.roomY = 5;
    toB.hasEntity = true;
    toB.entity = NHashedString("Arrival");
    const struct {
        const char* way;
        std::function<void()> go;
        const char* where;
        const char* calls;
    } travels[] = {
        {"entering a map's room", [&] { travel.EnterMapRoom("A", RoomCoords{1, 0}); },
         "A (1, 0), bounds -256 256 0 224: music a.yms, safe 1, water 0 0, course 0 0 , colour 1",
         "load A; away; build (0, 0)-(2, 1); spawn; "},
        {"an edge into the next region", [&] { travel.CrossInto(RoomCoords{2, 0}, plain, nullptr); },
         "A (2, 0), bounds 0 256 0 224: music , safe 0, water 1 1, course 1 1 Run, colour 0",
         "away; build (2, 0)-(3, 1); "},
        {"an edge that stays in its room", [&] { travel.CrossInto(RoomCoords{2, 0}, plain, nullptr); },
         "A (2, 0), bounds 0 256 0 224: music , safe 0, water 1 1, course 1 1 Run, colour 0", ""},
        {"an edge's link to a named entity on another map",
         [&] {
             travel.FollowLinkedMap(toB);
             travel.CrossInto(RoomCoords{5, 5}, toB, nullptr);
         },
         "B (5, 5), bounds 0 256 0 224: music b.yms, safe 0, water 0 0, course 0 0 , colour 0",
         "load B; away; build (5, 5)-(6, 6); spawn named; "},
        {"a door's swap onto another map", [&] { travel.SwapRoom(NHashedString("A"), 0, 0, NHashedString(), false, true); },
         "A (0, 0), bounds 0 512 0 224: music a.yms, safe 1, water 0 0, course 0 0 , colour 1",
         "load A; away; build (0, 0)-(2, 1); spawn named; "},
        {"a teleport on the same map", [&] { travel.SwapRoom(NHashedString(), 2, 0, NHashedString(), false, false); },
         "A (2, 0), bounds 0 256 0 224: music , safe 0, water 1 1, course 1 1 Run, colour 0",
         "away; build (2, 0)-(3, 1); spawn; "},
        {"a respawn in a room outside the map", [&] { travel.EnterRoom(RoomCoords{9, -4}); },
         "A (9, -4), bounds 0 256 0 224: music , safe 0, water 0 0, course 0 0 , colour 0",
         "away; build (9, -4)-(10, -3); spawn; "},
    };
    for (const auto& step : travels) {
        host.calls.clear();
        step.go();
        EXPECT_EQ(Where(host), step.where) << step.way;
        EXPECT_EQ(host.calls, step.calls) << step.way;
    }

    travel.SetOverworldMap(true);
    EXPECT_TRUE(travel.IsOverworldMap());
    travel.SetOverworldMap(false);
    EXPECT_FALSE(travel.IsOverworldMap());
}

}  // namespace
