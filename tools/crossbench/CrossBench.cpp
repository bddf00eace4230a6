// Region changes in the demo campaign with the game started as the program
// starts it: the player's own room-edge hand-off between Town's square and
// its pool and between its street and the edge of town, and the cave door's
// wipe (back by the cave's pad), each followed by frames of 1/60 s until the
// scroll or the wipe has ended and the new region's entities are spawned.
//
// Two ways, in alternating blocks so that both meet the same machine:
//   kept     as the game runs: the textures of the region that goes are
//            held until the next region's entities are all spawned, so the
//            sheets both regions draw with are taken back, not read again;
//   dropped  the hold ended right after the old region went, which deletes
//            its textures there, as an unheld cache did: the new region
//            reads and uploads again every sheet it shares with the old.
//
// Per crossing: the sheets read from the packs, the time of the step that
// hands off (the new region activated, the old one's entities gone) and of
// the frame at whose end of the scroll the new region's entities come, in
// milliseconds of wall time; frames are updated, not drawn. For the door,
// the frame that swaps the map behind the wipe and the frame that ends it.
// After each block: the textures cached, the GL objects and the resident
// memory, which should stay level over the crossings.
//
// Usage: crossbench [rounds per block] [blocks per way] (default 25 and 4);
// a round is four scrolls and one door trip there and back.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/NameComponent.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/world/DoorComponent.h"
#include "game/world/Transition.h"
#include "tools/benchsupport/BenchGame.h"

namespace {

constexpr float kRoomWidth = 256.0f;
constexpr uint32_t kMagicSnorkel = 0x60001;
constexpr uint32_t kCavePad = 0xb002;
// A scroll or a wipe takes about a second; this only guards against a hang.
constexpr int kFrameLimit = 3000;

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long ResidentKilobytes()
{
    long pages = 0;
    long resident = 0;
    FILE* file = fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return -1;
    const int read = fscanf(file, "%ld %ld", &pages, &resident);
    fclose(file);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

struct Figures {
    std::vector<double> handOff;    // the step that hands off, ms
    std::vector<double> arrival;    // the frame that spawns the new region, ms
    std::vector<double> doorStart;  // the door's step, ms
    std::vector<double> doorSwap;   // the frame that swaps the map, ms
    std::vector<double> doorEnd;    // the frame that ends the wipe, ms
    int scrolls = 0;
    int scrollReads = 0;
    int doors = 0;
    int doorReads = 0;
};

class CrossBench {
public:
    CrossBench(QuorvaneGame& game) : game(game), player(*game.GetPlayer()), cache(*NTexMgr::GetInstance()) {}

    // One round: square to pool and back, street to edge and back, the cave
    // door and the pad back.
    void Round(bool dropAtOnce, Figures& figures)
    {
        // A reference: each scroll moves the region the next one reads.
        const WorldMap& map = game.GetWorldMap();
        const float squareX = 100.0f - float(map.GetCurrentRoom().x) * kRoomWidth;
        Scroll(dropAtOnce, figures, squareX, map.regionBottom - 1.0f, squareX, map.regionBottom + 2.0f);
        Scroll(dropAtOnce, figures, 100.0f, map.regionTop + 1.0f, 100.0f, map.regionTop - 2.0f);
        Scroll(dropAtOnce, figures, map.regionRight - 1.0f, 100.0f, map.regionRight + 2.0f, 100.0f);
        Scroll(dropAtOnce, figures, map.regionLeft + 1.0f, 100.0f, map.regionLeft - 2.0f, 100.0f);
        Door(dropAtOnce, figures);
    }

    bool failed = false;

private:
    bool Settling() const
    {
        NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
        return subroutines->IsChannelRunning(Transition::ChannelName()) ||
               subroutines->IsChannelRunning(DoorTransition::ChannelName());
    }

    double Frame()
    {
        return Milliseconds([&] {
            game.BeginFrame();
            game.RunFixedTicks();
        });
    }

    void Scroll(bool dropAtOnce, Figures& figures, float fromX, float fromY, float toX, float toY)
    {
        const int reads = cache.GetFileReadCount();
        NSpatialComponent* spatial = player.GetComponent<NSpatialComponent>();
        spatial->SetPosition(NVec3(fromX, fromY, 0.0f));
        spatial->SnapSpatialHistory();
        spatial->GetCurrentState().position = NVec3(toX, toY, 0.0f);
        figures.handOff.push_back(Milliseconds([&] {
            player.CheckRoomEdges();
            if (dropAtOnce)
                game.EndRegionTextureHold();
        }));
        if (!Settling()) {
            fprintf(stderr, "crossbench: no scroll from (%.0f, %.0f) to (%.0f, %.0f)\n", fromX, fromY, toX, toY);
            failed = true;
            return;
        }
        double last = 0.0;
        for (int frame = 0; frame < kFrameLimit && Settling(); ++frame)
            last = Frame();
        figures.arrival.push_back(last);
        figures.scrollReads += cache.GetFileReadCount() - reads;
        ++figures.scrolls;
    }

    NEntity* Find(const std::function<bool(NEntity*)>& match)
    {
        const NUtilVector<NEntity*>& listed = game.GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            if (match(listed[i]))
                return listed[i];
        }
        return nullptr;
    }

    void Door(bool dropAtOnce, Figures& figures)
    {
        static const NHashedString DoorName("CaveDoorOutside");
        NEntity* door = Find([](NEntity* entity) {
            NNameComponent* name = entity->GetComponent<NNameComponent>();
            return name != nullptr && name->GetName() == DoorName;
        });
        DoorComponent* entrant = player.GetComponent<DoorComponent>();
        if (door == nullptr || entrant == nullptr) {
            fprintf(stderr, "crossbench: no cave door in the square\n");
            failed = true;
            return;
        }
        const int reads = cache.GetFileReadCount();
        NSpatialComponent* spatial = player.GetComponent<NSpatialComponent>();
        spatial->SetPosition(door->GetComponent<NSpatialComponent>()->GetCurrentState().position);
        spatial->SnapSpatialHistory();
        entrant->UpdateFacingDoor();
        figures.doorStart.push_back(Milliseconds([&] {
            entrant->EnterDoor();
            FlushLogicActions();  // the door's trip starts here
            if (dropAtOnce)
                game.EndRegionTextureHold();
        }));
        double swap = 0.0;
        double last = 0.0;
        for (int frame = 0; frame < kFrameLimit && Settling(); ++frame) {
            const bool town = game.GetWorldMap().mapName == "Town";
            last = Frame();
            if (town && game.GetWorldMap().mapName == "Cave")
                swap = last;
        }
        if (game.GetWorldMap().mapName != "Cave") {
            fprintf(stderr, "crossbench: the door did not lead to the cave\n");
            failed = true;
            return;
        }
        figures.doorSwap.push_back(swap);
        figures.doorEnd.push_back(last);
        figures.doorReads += cache.GetFileReadCount() - reads;
        ++figures.doors;

        // Back by the pad, the same both ways.
        NEntity* pad = Find([](NEntity* entity) {
            NGUIDComponent* guid = entity->GetComponent<NGUIDComponent>();
            return guid != nullptr && guid->GetGUID() == kCavePad;
        });
        if (pad == nullptr) {
            fprintf(stderr, "crossbench: no pad in the cave\n");
            failed = true;
            return;
        }
        NCollisionComponent* collision = pad->GetComponent<NCollisionComponent>();
        collision->FireEvent(NHashedString("OnTouch"), collision->GetHandle(), player.GetHandle());
        FlushLogicActions();
        for (int frame = 0; frame < kFrameLimit && Settling(); ++frame)
            Frame();
    }

    QuorvaneGame& game;
    Player& player;
    NTexMgr& cache;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) * 0.5;
}

double Mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0.0 : sum / double(values.size());
}

double Worst(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void PrintRow(const char* what, const std::vector<double>& kept, const std::vector<double>& dropped)
{
    printf("  %-34s %8.3f %8.3f %8.3f   %8.3f %8.3f %8.3f\n", what, Median(kept), Mean(kept), Worst(kept),
           Median(dropped), Mean(dropped), Worst(dropped));
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 25;
    const int blocks = argc > 2 ? std::max(1, atoi(argv[2])) : 4;
    QuorvaneGame* game = StartBenchGame("crossbench", 320, 240);
    if (game == nullptr)
        return 1;
    BenchFrameClock clock;
    game->SetFrameClock(&clock);
    game->SetStartupThrottleReached(true);
    game->LoadCampaign("HXB.qdd", false, true);
    if (game->GetPlayer() == nullptr || game->GetWorldMap().mapName != "Town") {
        fprintf(stderr, "crossbench: the demo campaign did not start in Town\n");
        return 1;
    }
    // The pool does not drown a player with the snorkel.
    game->GetPlayer()->GrantPowerup(kMagicSnorkel, true);
    game->GetPlayer()->ApplyPowerupsToPhysics();

    CrossBench bench(*game);
    Figures kept;
    Figures dropped;
    // A round of each first, so that what a first visit loads counts in neither.
    bench.Round(false, kept);
    bench.Round(true, dropped);
    kept = Figures();
    dropped = Figures();

    printf("crossbench: %d blocks of %d rounds each way (a round: 4 scrolls, 1 door)\n", blocks, rounds);
    printf("  %-7s %5s %9s %9s %11s %14s\n", "block", "way", "crossings", "textures", "GL objects",
           "resident KiB");
    int crossings = 0;
    for (int block = 0; block < 2 * blocks && !bench.failed; ++block) {
        const bool dropAtOnce = block % 2 == 1;
        for (int round = 0; round < rounds && !bench.failed; ++round) {
            bench.Round(dropAtOnce, dropAtOnce ? dropped : kept);
            crossings += 6;
        }
        printf("  %-7d %5s %9d %9d %11d %14ld\n", block, dropAtOnce ? "drop" : "keep", crossings,
               NTexMgr::GetInstance()->GetTextureCount(), NGLObjMgr::GetObjectCount(), ResidentKilobytes());
    }
    if (bench.failed) {
        FinishBenchGame(game);
        return 1;
    }

    printf("\n  %-34s %8s %8s %8s   %8s %8s %8s\n", "", "kept", "", "", "dropped", "", "");
    printf("  %-34s %8s %8s %8s   %8s %8s %8s\n", "ms", "median", "mean", "worst", "median", "mean", "worst");
    PrintRow("scroll: hand-off step", kept.handOff, dropped.handOff);
    PrintRow("scroll: frame spawning the region", kept.arrival, dropped.arrival);
    PrintRow("door: the door's step", kept.doorStart, dropped.doorStart);
    PrintRow("door: frame swapping the map", kept.doorSwap, dropped.doorSwap);
    PrintRow("door: frame ending the wipe", kept.doorEnd, dropped.doorEnd);
    printf("  sheets read per scroll: kept %.2f, dropped %.2f (%d scrolls each)\n",
           double(kept.scrollReads) / std::max(1, kept.scrolls),
           double(dropped.scrollReads) / std::max(1, dropped.scrolls), kept.scrolls);
    printf("  sheets read per door:   kept %.2f, dropped %.2f (%d doors each)\n",
           double(kept.doorReads) / std::max(1, kept.doors), double(dropped.doorReads) / std::max(1, dropped.doors),
           kept.doors);
    FinishBenchGame(game);
    return 0;
}
