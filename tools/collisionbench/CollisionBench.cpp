// Cost of the collision world's two queries against a room's worth of
// primitives: 150 one-segment walls (the tests' stand-in for the room's
// collision lines) and 30 boxes, most of them away from the mover. The
// world's grid gathers only what lies near each leg; with the grid off
// ("flat") every primitive is visited and asked its reject questions on
// every leg, as a flat list would, which is the baseline measured in the
// same run. The first argument is the number of such rooms side by side in
// the world (one room: 181 primitives with the player, four: 721); the
// second, 1 with the grid and 0 flat.
//
// BM_Sweep: a player-sized box stepping down and along the floor (one
// blocking hit, a slide, a touch of a coin on the way), as one fixed step of
// walking under gravity does. BM_QueryOverlaps: a probe of the same size
// beside the player, where it meets the coin. BM_UpdateSpatial: the same
// step as a real entity's fixed movement step (integration, collide-and-
// slide, the velocity response), carrying a rider that is dragged by a
// sweep of its own. BM_PhysicsRoom: twenty platformer movers stepping the
// room together at 1/60 s, reported as fixed steps per second and as times
// real time. All report the records they produce and the heap allocations
// per query or step after warm-up (counted over 1000 of them outside the
// timed loop), which must be 0. A summary at the end gives the aims: a sweep
// among 721 primitives under 1.5 times one among 181, and the busy room at
// 300 times real time or more (medians with --benchmark_repetitions).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionInterface.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/collision/tests/TestLine.h"
#include "engine/entities/Entity.h"
#include "engine/renderer/Camera.h"

// ---- Counting allocations -------------------------------------------------------

namespace {
std::atomic<long> gAllocations{0};

void* CountedAllocation(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    void* memory = std::malloc(size != 0 ? size : 1);
    if (memory == nullptr)
        std::abort();
    return memory;
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

constexpr float kRoomWidth = 256.0f;
constexpr int kWallsPerRoom = 150;
constexpr int kBoxesPerRoom = 30;

// Places primitives, as the spatial component does in the game.
class FixedPlace : public NCollisionInterfaceController {
public:
    explicit FixedPlace(const NVec3& at) : position(at) {}
    NVec3 GetPosition() override { return position; }
    NQuaternion GetRotation() override { return NQuaternion(); }
    NVec3 GetScale() override { return NVec3(1, 1, 1); }
    NRTTIBase* GetCollisionOwner() override { return nullptr; }
    void OnSweepHit(NCollisionResult&) override {}
    void GetFrictionFactors(float&, float&, bool) override {}

    NVec3 position;
};

bool Always(NCollisionInterface*, NCollisionInterface*) { return true; }

// The player stands at (100, 191) on the first room's floor (y = 200).
const NVec3 kPlayerAt(100.0f, 191.0f, 0.0f);
const NVec3 kPlayerExtents(4.0f, 8.0f, 1.0f);
const NVec3 kStepTo(102.5f, 193.0f, 0.0f);
// Where a probe of the player's size meets the coin.
const NVec3 kProbeAt(104.0f, 191.0f, 0.0f);
// Queries after warm-up whose allocations are counted, outside the timing.
constexpr int kCountedQueries = 1000;

// Whether a box from (x0, y0) to (x1, y1) reaches the player's surroundings,
// where only the floor and the coin stand.
bool NearThePlayer(float x0, float y0, float x1, float y1)
{
    return x1 > 70.0f && x0 < 140.0f && y1 > 160.0f && y0 < 215.0f;
}

// A world of rooms side by side, built from a fixed seed; with indexed
// false the world visits every primitive on every query.
class Rooms {
public:
    Rooms(int roomCount, bool indexed)
    {
        NGameOctree::DestroyInstance();
        std::mt19937 random(18);
        std::uniform_int_distribution<int> cell(0, 31);
        std::uniform_int_distribution<int> row(0, 27);
        std::uniform_int_distribution<int> span(1, 8);
        std::uniform_int_distribution<int> side(0, 3);
        for (int room = 0; room < roomCount; ++room)
        {
            const float left = float(room) * kRoomWidth;
            // The floor under the player, facing up the screen (-y).
            AddWall(NVec3(left, 200.0f, 0.0f), NVec3(left + kRoomWidth, 200.0f, 0.0f));
            while (walls.size() < size_t(kWallsPerRoom) * size_t(room + 1))
            {
                const float x = left + float(cell(random)) * 8.0f;
                const float y = float(row(random)) * 8.0f;
                const float length = float(span(random)) * 8.0f;
                const int orientation = side(random);
                const bool across = orientation < 2;
                const float farX = across ? x + length : x;
                const float farY = across ? y : y + length;
                if (NearThePlayer(x - left, y, farX - left, farY))
                    continue;
                // Either way along the line, so the walls face all four sides.
                if (orientation % 2 == 0)
                    AddWall(NVec3(x, y, 0), NVec3(farX, farY, 0));
                else
                    AddWall(NVec3(farX, farY, 0), NVec3(x, y, 0));
            }
            // A coin the step touches, then solid boxes elsewhere.
            AddBox(NVec3(left + 109.0f, 191.0f, 0.0f), NVec3(3, 3, 1), false);
            while (boxes.size() < size_t(kBoxesPerRoom) * size_t(room + 1))
            {
                const float x = float(cell(random)) * 8.0f + 4.0f;
                const float y = float(row(random)) * 8.0f + 4.0f;
                if (!NearThePlayer(x - 4.0f, y - 4.0f, x + 4.0f, y + 4.0f))
                    AddBox(NVec3(left + x, y, 0.0f), NVec3(4, 4, 1), true);
            }
        }
        playerPlace = std::make_unique<FixedPlace>(kPlayerAt);
        player = std::make_unique<NCollisionBox>();
        player->SetExtents(kPlayerExtents);
        player->SetController(playerPlace.get());
        NGameOctree::GetInstance()->SetIndexed(indexed);
    }

    ~Rooms()
    {
        NGameOctree::GetInstance()->SetIndexed(true);
        player.reset();
        walls.clear();
        boxes.clear();
        NGameOctree::DestroyInstance();
    }

    NCollisionBox* Player() { return player.get(); }

private:
    void AddWall(const NVec3& from, const NVec3& to)
    {
        walls.push_back(std::make_unique<TestLine>(from, to));
        walls.back()->SetBlocksCallback(Always);
        walls.back()->SetRespondsCallback(Always);
        walls.back()->SetController(&roomPlace);
        walls.back()->SetCollisionFilterType(2);
    }

    void AddBox(const NVec3& at, const NVec3& extents, bool solid)
    {
        places.push_back(std::make_unique<FixedPlace>(at));
        boxes.push_back(std::make_unique<NCollisionBox>());
        boxes.back()->SetExtents(extents);
        boxes.back()->SetController(places.back().get());
        boxes.back()->SetRespondsCallback(Always);
        if (solid)
            boxes.back()->SetBlocksCallback(Always);
    }

    FixedPlace roomPlace{NVec3()};
    std::vector<std::unique_ptr<FixedPlace>> places;
    std::vector<std::unique_ptr<TestLine>> walls;
    std::vector<std::unique_ptr<NCollisionBox>> boxes;
    std::unique_ptr<FixedPlace> playerPlace;
    std::unique_ptr<NCollisionBox> player;
};

constexpr uint64_t kMask = 0xFFFFFFFF;

void BM_Sweep(benchmark::State& state)
{
    Rooms rooms(int(state.range(0)), state.range(1) != 0);
    NGameOctree* world = NGameOctree::GetInstance();
    NUtilVector<NCollisionResult> results;
    results.noShrink = true;
    world->SweepCollision(results, rooms.Player(), kPlayerAt, kStepTo, 0, kMask);  // warm-up
    const uint32_t records = results.count;
    const NVec3 ended = results[records - 1].position;
    const long allocationsBefore = gAllocations.load();
    for (int i = 0; i < kCountedQueries; ++i)
    {
        results.setSize(0);
        world->SweepCollision(results, rooms.Player(), kPlayerAt, kStepTo, 0, kMask);
    }
    const long allocations = gAllocations.load() - allocationsBefore;
    for (auto _ : state)
    {
        results.setSize(0);
        benchmark::DoNotOptimize(world->SweepCollision(results, rooms.Player(), kPlayerAt, kStepTo, 0, kMask));
        benchmark::ClobberMemory();
    }
    state.counters["primitives"] = double(world->GetPrimitiveCount());
    state.counters["records"] = double(records);
    state.counters["end y"] = double(ended.y);
    state.counters["allocs/sweep"] = double(allocations) / kCountedQueries;
}
BENCHMARK(BM_Sweep)
    ->ArgNames({"rooms", "grid"})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_QueryOverlaps(benchmark::State& state)
{
    Rooms rooms(int(state.range(0)), state.range(1) != 0);
    NGameOctree* world = NGameOctree::GetInstance();
    NUtilVector<NCollisionResult> results;
    results.noShrink = true;
    world->QueryOverlaps(results, rooms.Player(), kProbeAt, 0, kMask);  // warm-up
    const uint32_t records = results.count;
    const long allocationsBefore = gAllocations.load();
    for (int i = 0; i < kCountedQueries; ++i)
    {
        results.setSize(0);
        world->QueryOverlaps(results, rooms.Player(), kProbeAt, 0, kMask);
    }
    const long allocations = gAllocations.load() - allocationsBefore;
    for (auto _ : state)
    {
        results.setSize(0);
        benchmark::DoNotOptimize(world->QueryOverlaps(results, rooms.Player(), kProbeAt, 0, kMask));
        benchmark::ClobberMemory();
    }
    state.counters["primitives"] = double(world->GetPrimitiveCount());
    state.counters["records"] = double(records);
    state.counters["allocs/query"] = double(allocations) / kCountedQueries;
}
BENCHMARK(BM_QueryOverlaps)
    ->ArgNames({"rooms", "grid"})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Unit(benchmark::kMicrosecond);

// An entity with a spatial component at a place, a collision box of the
// given half extents that blocks, and a basing component.
std::unique_ptr<NEntity> MakeMover(const NVec3& at, const NVec3& extents)
{
    auto entity = std::make_unique<NEntity>();
    NSpatialComponent* spatial = entity->AddComponent<NSpatialComponent>();
    spatial->SetPosition(at);
    spatial->SnapSpatialHistory();
    NCollisionBox* box = new NCollisionBox();
    box->SetExtents(extents);
    box->SetController(spatial);
    box->SetRespondsCallback(Always);
    box->SetBlocksCallback(Always);
    entity->AddComponent<NCollisionComponent>()->SetPrimitive(box, NHashedString());
    entity->AddComponent<NBasingComponent>();
    return entity;
}

void BM_UpdateSpatial(benchmark::State& state)
{
    Rooms rooms(int(state.range(0)), state.range(1) != 0);
    const float step = 1.0f / 60.0f;
    const NVec3 velocity((kStepTo.x - kPlayerAt.x) / step, (kStepTo.y - kPlayerAt.y) / step, 0.0f);
    const NVec3 riderAt(kPlayerAt.x, kPlayerAt.y - kPlayerExtents.y - 4.0f - NGameOctree::kSkinWidth, 0.0f);
    std::unique_ptr<NEntity> carrier = MakeMover(kPlayerAt, kPlayerExtents);
    std::unique_ptr<NEntity> rider = MakeMover(riderAt, NVec3(4, 4, 1));
    rider->GetComponent<NBasingComponent>()->SetBase(carrier->GetHandle());
    NSpatialComponent* carrierSpatial = carrier->GetComponent<NSpatialComponent>();
    NSpatialComponent* riderSpatial = rider->GetComponent<NSpatialComponent>();
    // Every step starts from the same place.
    auto stepOnce = [&]() {
        carrierSpatial->SetPosition(kPlayerAt);
        carrierSpatial->SetVelocity(velocity);
        carrierSpatial->SnapSpatialHistory();
        riderSpatial->SetPosition(riderAt);
        carrierSpatial->UpdateSpatial(step);
    };
    stepOnce();  // warm-up
    const NVec3 ended = carrierSpatial->GetPosition();
    const long allocationsBefore = gAllocations.load();
    for (int i = 0; i < kCountedQueries; ++i)
        stepOnce();
    const long allocations = gAllocations.load() - allocationsBefore;
    for (auto _ : state)
    {
        stepOnce();
        benchmark::ClobberMemory();
    }
    state.counters["primitives"] = double(NGameOctree::GetInstance()->GetPrimitiveCount());
    state.counters["end y"] = double(ended.y);
    state.counters["rider dy"] = double(riderSpatial->GetPosition().y - riderAt.y);
    state.counters["allocs/step"] = double(allocations) / kCountedQueries;
    rider.reset();
    carrier.reset();
}
BENCHMARK(BM_UpdateSpatial)
    ->ArgNames({"rooms", "grid"})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Unit(benchmark::kMicrosecond);

// ---- A busy room ------------------------------------------------------------------

constexpr int kPhysicsMovers = 20;
constexpr float kFixedStep = 1.0f / 60.0f;

// A mover made as the player is: its box, a basing component and physics
// with the land table, the double jump and climbing.
std::unique_ptr<NEntity> MakePhysicsMover(const NVec3& at)
{
    std::unique_ptr<NEntity> entity = MakeMover(at, kPlayerExtents);
    NPhysicsComponent* physics = entity->AddComponent<NPhysicsComponent>();
    const float heights[] = {51.932159f, 33.38496f};
    physics->SetJumpTable(heights, 2, 88.32f, 0.39f, 0.5f, 0.0f);
    physics->SetJumpCount(2);
    physics->SetJumpsLeft(2);
    physics->SetCanClimbWalls(true);
    return entity;
}

// Twenty movers walking to and fro on the first room's floor between two
// side walls, each jumping (and jumping again in the air) every 70 steps,
// out of step with the others; every mover blocks every other. One
// iteration is one fixed step of 1/60 s of the whole room, in the run
// loop's order: every mover's pre-tick (UpdateJumpHold, SetMoveVelocity,
// TryJump), then every mover's tick (UpdateWallJumpPush, UpdateSpatial,
// ApplyGravity, UpdateTimers). The room runs ten seconds before the
// timing, so the movers are spread over floor, walls and air.
void BM_PhysicsRoom(benchmark::State& state)
{
    Rooms rooms(1, state.range(0) != 0);
    FixedPlace sidePlace{NVec3()};
    TestLine leftSide(NVec3(0, 0, 0), NVec3(0, 200, 0));
    TestLine rightSide(NVec3(kRoomWidth, 200, 0), NVec3(kRoomWidth, 0, 0));
    for (TestLine* side : {&leftSide, &rightSide})
    {
        side->SetController(&sidePlace);
        side->SetBlocksCallback(Always);
        side->SetRespondsCallback(Always);
    }
    const NVec3 savedUp = GlobalUpVector;
    GlobalUpVector = NVec3(0.0f, -1.0f, 0.0f);
    std::vector<std::unique_ptr<NEntity>> movers;
    for (int i = 0; i < kPhysicsMovers; ++i)
        movers.push_back(MakePhysicsMover(NVec3(16.0f + 11.5f * float(i), 200.0f - kPlayerExtents.y - 0.015f, 0.0f)));

    long step = 0;
    auto stepRoom = [&]() {
        for (int i = 0; i < kPhysicsMovers; ++i)
        {
            const long phase = (step + 7 * i) % 70;
            const bool pressed = phase == 0 || phase == 20;
            const bool held = phase < 30;
            const float direction = ((step / 90 + i) % 2) == 0 ? 1.0f : -1.0f;
            NPhysicsComponent* physics = movers[i]->GetComponent<NPhysicsComponent>();
            physics->UpdateJumpHold(held);
            physics->SetMoveVelocity(pressed, held, NVec3(88.32f * direction, 0.0f, 0.0f));
            physics->TryJump(pressed);
        }
        for (int i = 0; i < kPhysicsMovers; ++i)
        {
            NPhysicsComponent* physics = movers[i]->GetComponent<NPhysicsComponent>();
            physics->UpdateWallJumpPush(kFixedStep);
            movers[i]->GetComponent<NSpatialComponent>()->UpdateSpatial(kFixedStep);
            physics->ApplyGravity();
            physics->UpdateTimers(kFixedStep);
        }
        ++step;
    };
    for (int i = 0; i < 600; ++i)
        stepRoom();  // warm-up: ten seconds of play
    const long allocationsBefore = gAllocations.load();
    for (int i = 0; i < kCountedQueries; ++i)
        stepRoom();
    const long allocations = gAllocations.load() - allocationsBefore;
    int grounded = 0;
    for (const std::unique_ptr<NEntity>& mover : movers)
        grounded += mover->GetComponent<NPhysicsComponent>()->IsGrounded() ? 1 : 0;

    for (auto _ : state)
    {
        stepRoom();
        benchmark::ClobberMemory();
    }
    state.counters["primitives"] = double(NGameOctree::GetInstance()->GetPrimitiveCount());
    state.counters["grounded"] = double(grounded);
    state.counters["allocs/step"] = double(allocations) / kCountedQueries;
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x real time"] =
        benchmark::Counter(double(state.iterations()) * kFixedStep, benchmark::Counter::kIsRate);
    movers.clear();
    GlobalUpVector = savedUp;
}
BENCHMARK(BM_PhysicsRoom)->ArgName("grid")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// ---- The summary -------------------------------------------------------------------

// The console's report, then the figures the aims are about, each beside
// its flat-list baseline of the same run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With --benchmark_repetitions the median stands for the runs.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string name = run.run_name.str();
            if (run.error_occurred || (!median && (run.run_type != Run::RT_Iteration || medians.count(name) != 0)))
                continue;
            if (median)
                medians.insert(name);
            cpuTimes[name] = run.GetAdjustedCPUTime();
            const auto realTime = run.counters.find("x real time");
            if (realTime != run.counters.end())
                timesRealTime[name] = realTime->second.value;
        }
    }

    void PrintSummary() const
    {
        printf("\nSummary (CPU time):\n");
        for (const char* grid : {"1", "0"}) {
            const char* label = grid[0] == '1' ? "grid" : "flat";
            const double one = Find(cpuTimes, std::string("BM_Sweep/rooms:1/grid:") + grid);
            const double four = Find(cpuTimes, std::string("BM_Sweep/rooms:4/grid:") + grid);
            printf("  sweep, %s: %.3f us among 181 primitives, %.3f us among 721: %.2f times (aim < 1.5)\n", label,
                   one, four, four / one);
        }
        for (const char* grid : {"1", "0"}) {
            const char* label = grid[0] == '1' ? "grid" : "flat";
            printf("  busy room, %s: %.0f times real time (aim >= 300)\n", label,
                   Find(timesRealTime, std::string("BM_PhysicsRoom/grid:") + grid));
        }
    }

private:
    static double Find(const std::map<std::string, double>& figures, const std::string& name)
    {
        const auto found = figures.find(name);
        return found != figures.end() ? found->second : 0.0;
    }

    std::map<std::string, double> cpuTimes;
    std::map<std::string, double> timesRealTime;
    std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
