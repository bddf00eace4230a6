// Cost of one room activation with the game started as the program starts
// it (the renderer up, so the tile meshes are built into GL buffers):
//
//   - the demo campaign's busiest room: every room of every map the campaign
//     lists activated in turn, the slowest reported. A shared machine's load
//     can slow any one room's timing, so the few slowest are timed again in
//     alternating rounds and the one of the highest median is kept (the room
//     of most collision lines is named beside it: lines are not the cost);
//   - a worst-case room: a checkerboard of solid and empty cells, so that
//     every cell boundary is a face and nothing merges;
//   - a region of 4 x 3 rooms of mixed cells.
//
// The aim is under 2 ms per room. Usage: worldbench [repeats] (default 200).


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/collision/CollisionComponent.h"
#include "game/app/QuorvaneGame.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/world/RoomActivation.h"
#include "game/world/WorldEntity.h"
#include "tools/benchsupport/BenchGame.h"

namespace {

// The slowest rooms of the first pass timed again, and the rounds each gets
// (the first pass included).
constexpr size_t kBusiestCandidates = 3;
constexpr int kBusiestRounds = 5;

struct DemoRoom {
    std::string mapName;
    RoomCoords coords;
    uint32_t lines;
    double milliseconds;  // per activation, the first pass
};

// Milliseconds per activation of the current room, over repeats.
double TimeActivation(QuorvaneGame& game, int repeats)
{
    game.GetRoomTravel().ActivateRoom();  // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        QuorvaneGameInternal::State(game).pendingEntityInstances.setSize(0);
        game.GetRoomTravel().ActivateRoom();
    }
    const auto end = std::chrono::steady_clock::now();
    QuorvaneGameInternal::State(game).pendingEntityInstances.setSize(0);
    return std::chrono::duration<double, std::milli>(end - start).count() / repeats;
}

uint32_t LineCount(QuorvaneGame& game)
{
    return game.GetWorldEntity() != nullptr ? game.GetWorldEntity()->collision->GetPrimitives().count : 0;
}

void FillRoom(WorldMapRoom& room, const std::function<TileCell(int, int)>& cell)
{
    for (int column = 0; column < MapFormat::kRoomColumns; ++column) {
        for (int row = 0; row < MapFormat::kRoomRows; ++row) {
            room.back[column * MapFormat::kRoomRows + row] = cell(column, row);
            room.fore[column * MapFormat::kRoomRows + row] = TileCell{-1, -1, MapFormat::kCellNone, 0};
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QuorvaneGame* game = StartBenchGame("worldbench", 640, 480);
    if (game == nullptr)
        return 1;
    if (game->StartFailed() || game->GetWorldEntity() == nullptr) {
        fprintf(stderr, "worldbench: the game did not start\n");
        return 1;
    }
    game->LoadCampaign("HXB.qdd", false, false);
    WorldMap& map = game->GetWorldMap();

    printf("worldbench: %d activations each, meshes included\n", repeats);
    // Every map the campaign lists, in its order.
    static const NHashedString NameKey("Name");
    std::vector<std::string> mapNames;
    for (uint32_t i = 0; i < QuorvaneGameInternal::State(*game).mapEntries.count; ++i)
        mapNames.push_back(QuorvaneGameInternal::State(*game).mapEntries[i].GetKeyValue(NameKey).c_str());
    if (mapNames.empty()) {
        fprintf(stderr, "worldbench: the campaign lists no maps\n");
        return 1;
    }
    printf("  %zu maps in the campaign\n", mapNames.size());
    std::vector<DemoRoom> demoRooms;
    for (const std::string& mapName : mapNames) {
        game->LoadMap(mapName.c_str());
        for (NUtilMapIter<WorldMap::RoomColumn, int32_t> column(map.rooms); column.isValid(); column.next()) {
            for (NUtilMapIter<WorldMapRoom, int32_t> room(column.current->value); room.isValid(); room.next()) {
                DemoRoom timed{mapName, RoomCoords{column.current->key, room.current->key}, 0, 0.0};
                game->GetRoomTravel().SetCurrentRoom(timed.coords);
                timed.milliseconds = TimeActivation(*game, repeats);
                timed.lines = LineCount(*game);
                printf("  %-14s room (%d, %d): %4u lines  %7.3f ms\n", mapName.c_str(), timed.coords.x,
                       timed.coords.y, timed.lines, timed.milliseconds);
                demoRooms.push_back(timed);
            }
        }
    }
    if (demoRooms.empty()) {
        fprintf(stderr, "worldbench: the campaign's maps have no rooms\n");
        return 1;
    }

    // The slowest few again, in alternating rounds; the first pass's time is
    // one of each room's samples.
    std::vector<DemoRoom*> candidates;
    for (DemoRoom& room : demoRooms)
        candidates.push_back(&room);
    std::sort(candidates.begin(), candidates.end(),
              [](const DemoRoom* a, const DemoRoom* b) { return a->milliseconds > b->milliseconds; });
    candidates.resize(std::min<size_t>(candidates.size(), kBusiestCandidates));
    std::vector<std::vector<double>> samples(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        samples[i].push_back(candidates[i]->milliseconds);
    for (int round = 1; round < kBusiestRounds; ++round) {
        for (size_t i = 0; i < candidates.size(); ++i) {
            game->LoadMap(candidates[i]->mapName.c_str());
            game->GetRoomTravel().SetCurrentRoom(candidates[i]->coords);
            samples[i].push_back(TimeActivation(*game, repeats));
        }
    }
    const DemoRoom* busiest = nullptr;
    double busiestMedian = 0.0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const double median = Median(samples[i]);
        if (busiest == nullptr || median > busiestMedian) {
            busiest = candidates[i];
            busiestMedian = median;
        }
    }
    const DemoRoom* mostLines = &demoRooms[0];
    for (const DemoRoom& room : demoRooms) {
        if (room.lines > mostLines->lines)
            mostLines = &room;
    }

    // Synthetic rooms far from the demo's, on the loaded map's tile set 0
    // (tile (1, 0) is solid, (0, 0)... replaced by no tile).
    game->LoadMap("Town");
    map.regions.free();
    FillRoom(map(100, 100), [](int column, int row) {
        return (column + row) % 2 == 0 ? TileCell{1, 0, MapFormat::kCellStatic, 0}
                                       : TileCell{-1, -1, MapFormat::kCellNone, 0};
    });
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{100, 100});
    const double worst = TimeActivation(*game, repeats);
    const uint32_t worstLines = LineCount(*game);

    for (int x = 200; x < 204; ++x) {
        for (int y = 200; y < 203; ++y) {
            FillRoom(map(x, y), [x, y](int column, int row) {
                if (row >= 24 || column == 0 || (row == 12 + (x + y) % 4 && column > 4 && column < 20))
                    return TileCell{2, 0, MapFormat::kCellStatic, 0};
                if (row == 23 && column % 7 == 0)
                    return TileCell{0, 0, MapFormat::kCellAnimated, 0};
                return TileCell{-1, -1, MapFormat::kCellNone, 0};
            });
        }
    }
    MapRegion region;
    region.x0 = 200;
    region.y0 = 200;
    region.x1 = 204;
    region.y1 = 203;
    map.regions.push(region);
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{201, 201});
    const double fourByThree = TimeActivation(*game, repeats);
    const uint32_t regionLines = LineCount(*game);

    // The worst-case room's faces found and merged, alone.
    NUtilVector<CollisionSegment> segments;
    game->GetRoomTravel().SetCurrentRoom(RoomCoords{100, 100});
    const auto facesStart = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        segments.setSize(0);
        BuildRoomSegments(map, 100, 100, segments);
        MergeCollisionSegments(segments);
    }
    const double facesOnly =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - facesStart).count() / repeats;

    // The lines alone: the worst-case room's segments made into lines again.
    const auto linesStart = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        game->GetWorldEntity()->Build(segments, nullptr, RoomCoords{100, 100}, RoomCoords{101, 101});
    const double linesOnly =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - linesStart).count() / repeats;
    segments.free();

    printf("  busiest demo room, %s (%d, %d): %u lines  %7.3f ms per activation (median of %d rounds)\n",
           busiest->mapName.c_str(), busiest->coords.x, busiest->coords.y, busiest->lines, busiestMedian,
           kBusiestRounds);
    printf("  demo room of most lines, %s (%d, %d): %u lines  %7.3f ms per activation (first round)\n",
           mostLines->mapName.c_str(), mostLines->coords.x, mostLines->coords.y, mostLines->lines,
           mostLines->milliseconds);
    printf("  worst-case room (checkerboard): %u lines  %7.3f ms per activation\n", worstLines, worst);
    printf("  of which its faces found and merged: %7.3f ms\n", facesOnly);
    printf("  of which its %u collision lines made (the last ones destroyed): %7.3f ms\n", worstLines, linesOnly);
    printf("  region of 4 x 3 rooms: %u lines  %7.3f ms per activation (%.3f ms per room)\n", regionLines,
           fourByThree, fourByThree / 12.0);
    FinishBenchGame(game);
    return 0;
}
