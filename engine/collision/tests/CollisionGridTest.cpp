// The collision world's grid: the rule that lets a query look only near
// itself (every piece and overlap of a primitive lies within its footprint
// grown by the mover's reach margin), sweeps and overlap queries that answer
// bit for bit as a flat list does, placed primitives followed as they move
// (asked where they are, or read where a spatial component keeps it),
// primitives removed by a callback in the middle of a sweep, and a grid that
// covers the region's lines.

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/collision/CollisionGrid.h"
#include "engine/collision/CollisionMath.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/collision/tests/CollisionTestSupport.h"
#include "engine/collision/tests/TestLine.h"

namespace {

using collision::Add;
using qvtest::MakeBox;
using qvtest::MakePoint;
using qvtest::MakeSphere;
using qvtest::TestController;

// Filter callback that accepts every pair; set as both the blocks and the responds callback, it
// makes a primitive block and respond to everything.
bool Always(NCollisionInterface*, NCollisionInterface*) { return true; }

// Checks x and y only, with z ignored; edges count as inside because the compares are inclusive,
// so a point bound {at, at} lying on outer's border still passes.
bool Within(const CollisionBounds& inner, const CollisionBounds& outer)
{
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

// Widens x and y by the margin on each side and leaves z alone; for example, x from 0 to 10 grown
// by a margin of 3 gives -3 to 13.
CollisionBounds Grown(CollisionBounds bounds, const NVec3& margin)
{
    bounds.min = NVec3(bounds.min.x - margin.x, bounds.min.y - margin.y, bounds.min.z);
    bounds.max = NVec3(bounds.max.x + margin.x, bounds.max.y + margin.y, bounds.max.z);
    return bounds;
}

// Compares raw bytes, which is stricter than ==: +0 and -0 differ, and two NaNs with the same bits
// match.
bool SameBits(const NVec3& a, const NVec3& b) { return memcmp(&a, &b, sizeof(NVec3)) == 0; }

// A room of walls (straight and slanted, facing every way), solid and
// touch-only boxes and a few spheres, from a fixed seed.
class Scene {
public:
    // The same seed always gives the same room. There are 120 lines, each starting on a multiple
    // of 8 and running 8 to 96 units in one of six directions. There are 40 boxes with
    // half-extents from 1 to 10 and 6 spheres with radius from 1 to 10, all placed by their own
    // controllers inside width by height.
    explicit Scene(unsigned seed, float width = 512.0f, float height = 224.0f)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> x(0.0f, width);
        std::uniform_real_distribution<float> y(0.0f, height);
        std::uniform_int_distribution<int> length(1, 12);
        std::uniform_int_distribution<int> kind(0, 5);
        for (int i = 0; i < 120; ++i) {
            // Snaps the start down to a multiple of 8; for example, x = 101.3 gives floor(12.66) *
            // 8 = 96.
            const NVec3 from(std::floor(x(random) / 8.0f) * 8.0f, std::floor(y(random) / 8.0f) * 8.0f, 0.0f);
            const float run = float(length(random)) * 8.0f;
            const int which = kind(random);
            // The six directions are right, left, +y, -y, the diagonal (run, run) and the half
            // slope (-run, run/2); which picks one per line.
            const NVec3 along[6] = {NVec3(run, 0, 0), NVec3(-run, 0, 0), NVec3(0, run, 0),
                                    NVec3(0, -run, 0), NVec3(run, run, 0), NVec3(-run, run * 0.5f, 0)};
            lines.push_back(std::make_unique<TestLine>(from, Add(from, along[which])));
            // Every line shares roomPlace, so each line stands where its endpoints say.
            lines.back()->SetController(&roomPlace);
            lines.back()->SetBlocksCallback(Always);
            lines.back()->SetRespondsCallback(Always);
        }
        std::uniform_real_distribution<float> size(1.0f, 10.0f);
        for (int i = 0; i < 40; ++i) {
            places.push_back(std::make_unique<TestController>(NVec3(x(random), y(random), 0.0f)));
            auto box = MakeBox(places.back().get(), NVec3(size(random), size(random), 1.0f));
            box->SetRespondsCallback(Always);
            // Boxes with i % 3 == 0 (0, 3, ..., 39, which is 14 of the 40) respond but never
            // block, so they are touch-only.
            if (i % 3 != 0)
                box->SetBlocksCallback(Always);
            boxes.push_back(std::move(box));
        }
        for (int i = 0; i < 6; ++i) {
            places.push_back(std::make_unique<TestController>(NVec3(x(random), y(random), 0.0f)));
            auto sphere = MakeSphere(places.back().get(), size(random));
            sphere->SetRespondsCallback(Always);
            sphere->SetBlocksCallback(Always);
            spheres.push_back(std::move(sphere));
        }
    }

    // Declared before the vectors of primitives, so it is destroyed after them, and no line
    // outlives the controller whose address it holds.
    TestController roomPlace;
    // Owns the box and sphere controllers; it is declared before boxes and spheres, so they are
    // destroyed first.
    std::vector<std::unique_ptr<TestController>> places;
    std::vector<std::unique_ptr<TestLine>> lines;
    std::vector<std::unique_ptr<NCollisionBox>> boxes;
    std::vector<std::unique_ptr<NCollisionSphere>> spheres;
};

}  // namespace

// Inherits a new, empty world per test, and the teardown check that no primitive is left in it.
class CollisionGridTest : public qvtest::CollisionWorldTest {};

// For every indexed shape against every mover, three things must stay inside the footprint grown
// by the mover's reach margin: each expanded piece (with a sphere piece's radius), the reported
// reach bounds, and every sampled position where an overlap is reported.
TEST_F(CollisionGridTest, PiecesAndOverlapsLieWithinTheFootprintGrownByTheMoversMargin)
{
    // Both places are off the origin, and here has fractional x and y and a nonzero z, so any
    // piece that ignored the placement would show up.
    TestController here(NVec3(37.5f, -12.25f, 3.0f));
    TestController there(NVec3(-4.0f, 80.0f, 0.0f));
    struct Indexed {
        const char* what;
        std::unique_ptr<NCollisionInstance> primitive;
    };
    std::vector<Indexed> indexed;
    indexed.push_back({"box", MakeBox(&here, NVec3(6.0f, 3.5f, 1.0f))});
    // Negative extents and a negative radius are in the list so the bound has to hold for them
    // too.
    indexed.push_back({"box of negative extents", MakeBox(&here, NVec3(-2.0f, 9.0f, 1.0f))});
    indexed.push_back({"sphere", MakeSphere(&here, 4.0f)});
    indexed.push_back({"sphere of negative radius", MakeSphere(&here, -2.5f)});
    indexed.push_back({"floor", std::make_unique<TestLine>(NVec3(0, 50, 0), NVec3(64, 50, 0))});
    indexed.push_back({"wall", std::make_unique<TestLine>(NVec3(10, 90, 0), NVec3(10, 20, 0))});
    indexed.push_back({"slope", std::make_unique<TestLine>(NVec3(0, 0, 0), NVec3(-24, 24, 0))});
    indexed.push_back({"shallow slope", std::make_unique<TestLine>(NVec3(5, 5, 0), NVec3(45, 25, 0))});

    struct Mover {
        const char* what;
        std::unique_ptr<NCollisionInstance> primitive;
    };
    std::vector<Mover> movers;
    movers.push_back({"box mover", MakeBox(&there, NVec3(4.0f, 8.0f, 1.0f))});
    movers.push_back({"flat box mover", MakeBox(&there, NVec3(12.0f, 0.5f, 1.0f))});
    movers.push_back({"sphere mover", MakeSphere(&there, 3.0f)});
    movers.push_back({"point mover", MakePoint(&there)});

    // A fixed seed, so the 400 samples per pair repeat run to run.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> offset(-40.0f, 40.0f);
    for (Indexed& p : indexed) {
        CollisionBounds footprint;
        ASSERT_NE(p.primitive->GetFootprint(footprint), FOOTPRINT_NONE) << p.what;
        for (Mover& m : movers) {
            SCOPED_TRACE(std::string(p.what) + " against " + m.what);
            NVec3 margin;
            ASSERT_TRUE(m.primitive->GetReachMargin(margin));
            const CollisionBounds allowed = Grown(footprint, margin);
            NExpandedCollisionList pieces;
            p.primitive->Expand(pieces, m.primitive.get(), m.primitive.get());
            for (uint32_t i = 0; i < pieces.count; ++i) {
                const NExpandedCollision& piece = pieces[i];
                // A triangle piece is checked at its 3 corners and a sphere piece at its centre;
                // every other piece type is taken as 2 points. Corner k is read at data offset 3k.
                const int points = piece.type == EXPANDED_TRIANGLE ? 3 : piece.type == EXPANDED_SPHERE ? 1 : 2;
                for (int corner = 0; corner < points; ++corner) {
                    const NVec3 at = piece.GetVec3(corner * 3);
                    // A sphere piece's radius is data[3] taken as an absolute value, so the box
                    // around the centre is grown by the real size even when the radius is stored
                    // negative.
                    const float radius = piece.type == EXPANDED_SPHERE ? fabsf(piece.data[3]) : 0.0f;
                    EXPECT_TRUE(Within(Grown({at, at}, NVec3(radius, radius, 0)), allowed))
                        << "piece " << i << " corner " << corner;
                }
            }
            CollisionBounds reach;
            // Only reach bounds that are reported and not empty (min.x <= max.x) are held to the
            // footprint.
            if (p.primitive->GetReachBounds(m.primitive.get(), reach) && reach.min.x <= reach.max.x) {
                EXPECT_TRUE(Within(reach, allowed));
            }
            // Overlaps only where the grid looks.
            for (int sample = 0; sample < 400; ++sample) {
                // Samples fall within 40 units of here on x and y, at z = 0.
                const NVec3 at(here.position.x + offset(random), here.position.y + offset(random), 0.0f);
                if (p.primitive->Overlaps(m.primitive.get(), at)) {
                    EXPECT_TRUE(Within({at, at}, allowed)) << at.x << ", " << at.y;
                }
            }
        }
    }
}

TEST_F(CollisionGridTest, SweepsAndOverlapsAnswerBitForBitAsTheFlatList)
{
    Scene scene(3);
    TestController moverAt;
    std::vector<std::unique_ptr<NCollisionInstance>> movers;
    movers.push_back(MakeBox(&moverAt, NVec3(4.0f, 8.0f, 1.0f)));
    movers.push_back(MakePoint(&moverAt));
    movers.push_back(MakeSphere(&moverAt, 3.0f));
    // Each mover meets every response over the trials.
    const CollisionResponse responses[] = {RESPONSE_SLIDE, RESPONSE_STOP, RESPONSE_BOUNCE, RESPONSE_PASS_THROUGH};
    // Makes y point down, so the +6 y legs below run straight down.
    GlobalUpVector = NVec3(0.0f, -1.0f, 0.0f);

    std::mt19937 random(17);
    std::uniform_real_distribution<float> x(-20.0f, 530.0f);
    std::uniform_real_distribution<float> y(-20.0f, 240.0f);
    std::uniform_real_distribution<float> step(-40.0f, 40.0f);
    int hits = 0;
    int overlaps = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        // The mover cycles every trial and the response every three; for example, trials 0 to 2
        // slide with the box, point and sphere, and trials 3 to 5 stop with them.
        NCollisionInstance* mover = movers[size_t(trial) % movers.size()].get();
        mover->SetCollisionResponseType(responses[(trial / 3) % 4]);
        // One trial in seven asks the sweep to stop at the first hit.
        const uint64_t flags = trial % 7 == 0 ? SWEEP_STOP_AT_HIT : 0;
        const NVec3 start(x(random), y(random), 0.0f);
        // Some legs are short steps, some long runs, some straight down.
        NVec3 end = Add(start, NVec3(step(random), step(random), 0.0f));
        if (trial % 5 == 0)
            end = Add(start, NVec3(step(random) * 6.0f, step(random) * 3.0f, 0.0f));
        // Set last, so it wins when both apply; for example, trial 55 is both a long run and a
        // drop, and it drops.
        if (trial % 11 == 0)
            end = NVec3(start.x, start.y + 6.0f, 0.0f);
        moverAt.position = start;

        NUtilVector<NCollisionResult> indexed;
        NUtilVector<NCollisionResult> flat;
        // The same sweep runs once on the grid and once on the flat list; every record must match
        // in order and to the bit.
        World()->SetIndexed(true);
        const bool indexedAnswer = World()->SweepCollision(indexed, mover, start, end, flags, ~0ull);
        World()->SetIndexed(false);
        const bool flatAnswer = World()->SweepCollision(flat, mover, start, end, flags, ~0ull);
        ASSERT_EQ(indexedAnswer, flatAnswer) << "trial " << trial;
        ASSERT_EQ(indexed.count, flat.count) << "trial " << trial;
        for (uint32_t i = 0; i < flat.count; ++i) {
            EXPECT_EQ(indexed[i].other, flat[i].other) << "trial " << trial << " record " << i;
            EXPECT_TRUE(SameBits(indexed[i].position, flat[i].position)) << "trial " << trial << " record " << i;
            EXPECT_TRUE(SameBits(indexed[i].normal, flat[i].normal)) << "trial " << trial << " record " << i;
            EXPECT_TRUE(SameBits(indexed[i].surfaceNormal, flat[i].surfaceNormal)) << "trial " << trial;
            // Time is compared by its bytes, like the vectors, not with ==.
            EXPECT_EQ(memcmp(&indexed[i].time, &flat[i].time, sizeof(float)), 0) << "trial " << trial;
        }
        // Counts every record but one per sweep.
        hits += int(flat.count) - 1;

        // Empties both vectors so the overlap query starts from zero records.
        indexed.setSize(0);
        flat.setSize(0);
        World()->SetIndexed(true);
        World()->QueryOverlaps(indexed, mover, start, 0, ~0ull);
        World()->SetIndexed(false);
        World()->QueryOverlaps(flat, mover, start, 0, ~0ull);
        ASSERT_EQ(indexed.count, flat.count) << "trial " << trial;
        for (uint32_t i = 0; i < flat.count; ++i)
            EXPECT_EQ(indexed[i].other, flat[i].other) << "trial " << trial;
        overlaps += int(flat.count);
    }
    // The scene is busy enough to mean something.
    EXPECT_GT(hits, 500);
    EXPECT_GT(overlaps, 100);
    // Leaves the world indexed again after the last flat query.
    World()->SetIndexed(true);
}

// A box placed either by a controller the world asks or by a spatial component the world reads
// must be found where it is now, after moves and resizes across cells, far outside the grid, or
// spanning more of it than is filed. It must also be found after it changes hands.
TEST_F(CollisionGridTest, PlacedPrimitivesAreFollowedWhereverTheyGo)
{
    Scene scene(8);  // sizes the grid to a room
    // Two ways of placing: a controller that is asked where it is, and a
    // spatial component, whose position the world reads where it is kept
    // and which game code writes there directly.
    TestController asked(NVec3(100.0f, 100.0f, 0.0f));
    // The entity owns the spatial component; its position is written directly in the current
    // state, not through SetPosition.
    NEntity entity;
    NSpatialComponent* spatial = entity.AddComponent<NSpatialComponent>();
    spatial->SetPosition(NVec3(100.0f, 100.0f, 0.0f));
    struct Placer {
        const char* what;
        NCollisionInterfaceController* controller;
        NVec3* position;
    };
    // Both placers are driven through a raw position pointer; for the spatial component that
    // pointer is the world's own read location.
    const Placer placers[] = {{"asked", &asked, &asked.position},
                              {"read", spatial, &spatial->GetCurrentState().position}};

    struct Case {
        const char* what;
        NVec3 boxAt;
        NVec3 extents;
        NVec3 probeAt;
        bool overlaps;
    };
    const Case cases[] = {
        {"where it was made", NVec3(100, 100, 0), NVec3(3, 3, 1), NVec3(101, 99, 0), true},
        {"moved: not at the old place", NVec3(300, 40, 0), NVec3(3, 3, 1), NVec3(101, 99, 0), false},
        {"moved: at the new place", NVec3(300, 40, 0), NVec3(3, 3, 1), NVec3(302, 42, 0), true},
        {"moved within its cell", NVec3(301, 41, 0), NVec3(3, 3, 1), NVec3(304, 44, 0), true},
        {"grown across cells", NVec3(301, 41, 0), NVec3(40, 3, 1), NVec3(339, 41, 0), true},
        {"far beyond the grid", NVec3(9000, -7000, 0), NVec3(3, 3, 1), NVec3(9001, -7001, 0), true},
        {"spanning more cells than are filed", NVec3(200, 100, 0), NVec3(2000, 2000, 1), NVec3(-1500, 5, 0), true},
        {"back, small again", NVec3(100, 100, 0), NVec3(3, 3, 1), NVec3(-1500, 5, 0), false},
    };
    // Found alone: the scene's primitives keep filter type 1.
    constexpr uint64_t kBoxOnly = 0x100;
    // The probe is a point at its own controller; each query names the place it probes.
    TestController probeAt;
    auto probe = MakePoint(&probeAt);
    for (const Placer& placer : placers) {
        SCOPED_TRACE(placer.what);
        *placer.position = NVec3(100.0f, 100.0f, 0.0f);
        auto box = MakeBox(placer.controller, NVec3(3.0f, 3.0f, 1.0f));
        box->SetRespondsCallback(Always);
        box->SetBlocksCallback(Always);
        box->SetCollisionFilterType(kBoxOnly);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            *placer.position = c.boxAt;
            box->SetExtents(c.extents);
            NUtilVector<NCollisionResult> results;
            EXPECT_EQ(World()->QueryOverlaps(results, probe.get(), c.probeAt, 0, kBoxOnly), c.overlaps);
            // A sweep from beside it to the probe's place stops on it just the same.
            if (!c.overlaps)
                continue;
            results.setSize(0);
            // Starts 10 units to the left of the box's left edge, at the probe's height; for
            // "grown across cells", 301 - 40 - 10 gives x = 251, and the sweep runs to 339.
            const NVec3 from(c.boxAt.x - c.extents.x - 10.0f, c.probeAt.y, 0.0f);
            World()->SweepCollision(results, probe.get(), from, c.probeAt, 0, kBoxOnly);
            // One record for the box and one more; the box comes first.
            ASSERT_EQ(results.count, 2u);
            EXPECT_EQ(results[0].other, box.get());
        }
        // Handed to the other placer, far away, it is found there alone.
        const Placer& other = &placer == &placers[0] ? placers[1] : placers[0];
        *other.position = NVec3(-300.0f, 500.0f, 0.0f);
        // Hands the box to a controller far away; the old placement must no longer answer.
        box->SetController(other.controller);
        NUtilVector<NCollisionResult> results;
        EXPECT_FALSE(World()->QueryOverlaps(results, probe.get(), NVec3(100, 100, 0), 0, kBoxOnly));
        // -301, 501 lies within the box's 3-unit half-extents around -300, 500.
        EXPECT_TRUE(World()->QueryOverlaps(results, probe.get(), NVec3(-301, 501, 0), 0, kBoxOnly));
    }
}

namespace {

// What the callback below does to the world in the middle of a sweep.
std::unique_ptr<NCollisionBox> gDoomed;
// Made by the callback at most once, in the mover's path at x = 30.
std::unique_ptr<NCollisionBox> gNewborn;
TestController gNewbornAt(NVec3(30.0f, 0.0f, 0.0f));

// Runs as first's blocks callback: it frees gDoomed while the sweep is still going, creates
// gNewborn if it is not there yet, and still blocks.
bool BlocksAndChangesTheWorld(NCollisionInterface*, NCollisionInterface*)
{
    gDoomed.reset();
    if (gNewborn == nullptr) {
        gNewborn = MakeBox(&gNewbornAt, NVec3(1.0f, 4.0f, 1.0f));
        gNewborn->SetBlocksCallback(Always);
        gNewborn->SetRespondsCallback(Always);
    }
    return true;
}

}  // namespace

// Two walls 10 apart with 1-unit half-widths on x lie on a 40-unit path, with the newborn at 30.
TEST_F(CollisionGridTest, APrimitiveRemovedByACallbackMidSweepIsNotVisited)
{
    // The first wall's callback deletes the second, which the same leg has
    // gathered, and makes a third in the path: the leg goes on without the
    // freed one (the sanitizer build would catch a visit), the newcomer
    // waits for the next leg.
    TestController firstAt(NVec3(10.0f, 0.0f, 0.0f));
    TestController doomedAt(NVec3(20.0f, 0.0f, 0.0f));
    auto first = MakeBox(&firstAt, NVec3(1.0f, 4.0f, 1.0f));
    first->SetRespondsCallback(Always);
    first->SetBlocksCallback(BlocksAndChangesTheWorld);
    gDoomed = MakeBox(&doomedAt, NVec3(1.0f, 4.0f, 1.0f));
    gDoomed->SetRespondsCallback(Always);
    gDoomed->SetBlocksCallback(Always);
    // A point with no controller; passing through keeps the sweep going after each hit.
    auto mover = MakePoint(nullptr);
    mover->SetCollisionResponseType(RESPONSE_PASS_THROUGH);

    NUtilVector<NCollisionResult> results;
    World()->SweepCollision(results, mover.get(), NVec3(0, 0, 0), NVec3(40, 0, 0), 0, ~0ull);
    EXPECT_EQ(gDoomed, nullptr);
    ASSERT_NE(gNewborn, nullptr);
    // Through the first wall, then the newcomer on the next leg.
    ASSERT_EQ(results.count, 3u);
    EXPECT_EQ(results[0].other, first.get());
    EXPECT_EQ(results[1].other, gNewborn.get());
    // first, the newborn and the mover remain; the freed box is gone from the world.
    EXPECT_EQ(World()->GetPrimitiveCount(), 3u);
    // The newborn is a global and outlives the test body, so it must go before TearDown checks
    // that the world is empty.
    gNewborn.reset();
}

// The grid spans the lines' extent plus one cell on each side, and it is sized again when a query
// follows a change in the lines.
TEST_F(CollisionGridTest, TheGridCoversTheRegionsLines)
{
    // A region of 4 x 3 rooms: its lines size the grid, a cell of room
    // around them; lines made elsewhere later grow it.
    std::vector<std::unique_ptr<TestLine>> lines;
    TestController roomPlace;
    auto addLine = [&](const NVec3& from, const NVec3& to) {
        lines.push_back(std::make_unique<TestLine>(from, to));
        lines.back()->SetController(&roomPlace);
    };
    // The two lines span x from -256 to 768 (1024) and y from -224 to 448 (672), so there are
    // (1024 + 32) / 16 = 66 columns and (672 + 32) / 16 = 44 rows.
    addLine(NVec3(-256, -224, 0), NVec3(768, -224, 0));
    addLine(NVec3(768, 448, 0), NVec3(-256, 448, 0));
    NUtilVector<NCollisionResult> results;
    auto mover = MakePoint(nullptr);
    // The query is what makes the world size the grid for the current lines.
    World()->QueryOverlaps(results, mover.get(), NVec3(), 0, ~0ull);
    const NCollisionGrid& grid = World()->GetGrid();
    EXPECT_EQ(grid.GetCellSize(), NCollisionGrid::kCellSize);
    EXPECT_EQ(grid.GetColumns(), uint32_t((1024 + 2 * 16) / 16));
    EXPECT_EQ(grid.GetRows(), uint32_t((672 + 2 * 16) / 16));

    // A line at x = 2000 stretches the span to -256 through 2000, which is 2256 units, so (2256 +
    // 32) / 16 = 143 columns.
    addLine(NVec3(2000, 0, 0), NVec3(2000, 100, 0));
    World()->QueryOverlaps(results, mover.get(), NVec3(), 0, ~0ull);
    EXPECT_EQ(grid.GetColumns(), uint32_t((2256 + 2 * 16) / 16));

    // Gone and made again elsewhere, the lines size it anew.
    lines.clear();
    addLine(NVec3(0, 0, 0), NVec3(256, 0, 0));
    World()->QueryOverlaps(results, mover.get(), NVec3(), 0, ~0ull);
    // One flat line from 0 to 256 gives (256 + 32) / 16 = 18 columns; its zero height leaves only
    // the two margin cells as rows.
    EXPECT_EQ(grid.GetColumns(), uint32_t((256 + 2 * 16) / 16));
    EXPECT_EQ(grid.GetRows(), 2u);
    // Removes the line before TearDown counts primitives.
    lines.clear();
}
