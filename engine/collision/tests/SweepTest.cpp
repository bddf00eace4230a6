// The collision world's sweep and overlap query. One table of sweep
// scenarios: each builds its obstacles, sweeps one mover and checks the
// answer, every record (primitive and position) and how often the
// primitives' callbacks and the mover's controller were asked, since the
// sweep asks them again on purpose and callers' callbacks may count (and a
// primitive that a leg cannot reach is not asked at all).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/collision/tests/CollisionTestSupport.h"

namespace {

using qvtest::CollisionWorldTest;
using qvtest::ExpectVec3Near;
using qvtest::TestController;

// ---- Callbacks that count -------------------------------------------------------

struct CallCounts {
    int responds = 0;
    int blocks = 0;
    int blocksResult = 0;
    int sweepHits = 0;
    int frictionCalls = 0;
};

CallCounts gAsked;

bool CountedResponds(NCollisionInterface*, NCollisionInterface*)
{
    ++gAsked.responds;
    return true;
}

bool CountedSweepBlocks(NCollisionInterface*, NCollisionInterface*)
{
    ++gAsked.blocks;
    return true;
}

// Blocks only contacts ahead of the leg's start.
bool BlocksAhead(NCollisionInterface*, NCollisionInterface*, const NCollisionResult& result)
{
    ++gAsked.blocksResult;
    return result.time > 0.0f;
}

// True, false, true, ...: answers that change within one sweep.
bool BlocksAlternately(NCollisionInterface*, NCollisionInterface*, const NCollisionResult&)
{
    ++gAsked.blocksResult;
    return gAsked.blocksResult % 2 == 1;
}

// ---- Scenarios ------------------------------------------------------------------

enum class Shape { Box, Point, Sphere };

enum CallbackSet : unsigned {
    kNone = 0,
    kResponds = 1,
    kBlocks = 2,
    kBlocksAhead = 4,
    kBlocksAlternately = 8,
};

struct Obstacle {
    Shape shape = Shape::Box;
    NVec3 at;
    NVec3 size;  // half extents, or the radius in x
    unsigned callbacks = kBlocks;
    bool placed = true;
    uint64_t filter = 1;
    bool enabled = true;
};

struct Mover {
    Shape shape = Shape::Point;
    float radius = 0.0f;
    CollisionResponse response = RESPONSE_SLIDE;
    bool enabled = true;
    uint64_t filter = 1;
    // Slide factors the mover's controller hands back; the defaults otherwise.
    bool setsSlideFactors = false;
    float horizontalFactor = 0.0f;
    float verticalFactor = 0.0f;
};

// obstacle -1: the closing record.
struct Record {
    int obstacle;
    NVec3 position;
    bool checkPosition = true;
};

struct SweepCase {
    const char* name;
    std::vector<Obstacle> obstacles;
    Mover mover;
    NVec3 start;
    NVec3 end;
    uint64_t flags;
    bool answer;
    std::vector<Record> records;
    CallCounts asked;
    bool checkAsked = true;
    NVec3 up = NVec3(0, 0, 1);
};

Obstacle Wall(float x, unsigned callbacks = kBlocks)
{
    return {.at = NVec3(x, 0, 0), .size = NVec3(0.5f, 5, 1), .callbacks = callbacks};
}

// x 4..6, y -2..2: a point from the origin along +x meets x = 4.
Obstacle Block(unsigned callbacks = kBlocks)
{
    return {.at = NVec3(5, 0, 0), .size = NVec3(1, 2, 1), .callbacks = callbacks};
}

// x 4..6, y -10..10.
Obstacle TallBlock()
{
    return {.at = NVec3(5, 0, 0), .size = NVec3(1, 10, 1)};
}

Obstacle Ball(const NVec3& at, float radius, unsigned callbacks = kBlocks)
{
    return {.shape = Shape::Sphere, .at = at, .size = NVec3(radius, 0, 0), .callbacks = callbacks};
}

std::vector<Record> PassedWalls(int count, NVec3 closing)
{
    std::vector<Record> records;
    for (int i = 0; i < count; ++i)
        records.push_back({i, NVec3(10.0f * float(i + 1) - 0.515f, 0, 0)});
    records.push_back({-1, closing});
    return records;
}

// Where the slanted slide along the tall block's wall starts, and what is
// left of the path there: (10, 5) x (1 - 0.3985).
const NVec3 kSlantContact(3.985f, 1.9925f, 0);
const float kSlantRemainder = sqrtf(6.015f * 6.015f + 3.0075f * 3.0075f);

std::vector<SweepCase> Scenarios()
{
    const Mover point;
    const Mover stoppingPoint = {.response = RESPONSE_STOP};
    const Mover passingPoint = {.response = RESPONSE_PASS_THROUGH};
    const Mover bouncingPoint = {.response = RESPONSE_BOUNCE};
    const Mover unitSlidePoint = {.setsSlideFactors = true, .horizontalFactor = 1, .verticalFactor = 1};
    const NVec3 origin;
    const NVec3 ahead(10, 0, 0);
    const NVec3 atBlock(3.985f, 0, 0);
    const NVec3 slantEnd(10, 5, 0);
    // The slide leg off the first ball: contact at x = 3.4, normal (-0.8, 0.6).
    const NVec3 ballContact(3.38125f, 0, 0);
    const NVec3 slideEnd(5.764f, 3.177f, 0);
    return {
        {"empty world", {}, point, origin, ahead, 0, true, {{-1, ahead}}, {}},
        // Beyond the leg's reach: the block is not even asked whether it blocks.
        {"zero-length sweep", {Block()}, point, origin, origin, 0, true, {{-1, origin}}, {}},
        {"point into a box wall", {Block()}, point, origin, ahead, 0, false, {{0, atBlock}, {-1, atBlock}},
         {.blocks = 5, .sweepHits = 1, .frictionCalls = 1}},
        {"slanted point slides along the wall", {TallBlock()}, point, origin, slantEnd, 0, false,
         {{0, kSlantContact}, {-1, NVec3(3.985f, 5, 0)}}, {.blocks = 5, .sweepHits = 1, .frictionCalls = 1}},
        {"slide factors 1 keep the remaining length", {TallBlock()}, unitSlidePoint, origin, slantEnd, 0, false,
         {{0, kSlantContact}, {-1, NVec3(3.985f, 1.9925f + kSlantRemainder, 0)}},
         {.blocks = 5, .sweepHits = 1, .frictionCalls = 1}},
        // The slide runs along up, so the horizontal factor does not lengthen it.
        {"slide along the up vector", {TallBlock()}, {.setsSlideFactors = true, .horizontalFactor = 1}, origin,
         slantEnd, 0, false, {{0, kSlantContact}, {-1, NVec3(3.985f, 5, 0)}},
         {.blocks = 5, .sweepHits = 1, .frictionCalls = 1}, true, NVec3(0, -1, 0)},
        // A sphere meets a box as the square around it: a radius and a skin
        // short of the face, and beside it within the radius.
        {"sphere into a box wall", {Block()}, {.shape = Shape::Sphere, .radius = 0.5f}, origin, ahead, 0, false,
         {{0, NVec3(3.485f, 0, 0)}, {-1, NVec3(3.485f, 0, 0)}}, {.blocks = 5, .sweepHits = 1, .frictionCalls = 1}},
        {"sphere beside a box, within its radius", {Block()}, {.shape = Shape::Sphere, .radius = 0.5f},
         NVec3(0, 2.4f, 0), NVec3(10, 2.4f, 0), 0, false, {{0, NVec3(3.485f, 2.4f, 0)}, {-1, NVec3(3.485f, 2.4f, 0)}},
         {.blocks = 5, .sweepHits = 1, .frictionCalls = 1}},
        {"sphere beside a box, clear of it", {Block()}, {.shape = Shape::Sphere, .radius = 0.5f}, NVec3(0, 2.6f, 0),
         NVec3(10, 2.6f, 0), 0, true, {{-1, NVec3(10, 2.6f, 0)}}, {}},
        {"touch-only primitive", {Block(kResponds)}, point, origin, ahead, 0, false, {{0, atBlock}, {-1, ahead}},
         {.responds = 1, .sweepHits = 1}},
        // Each leg asks the walls ahead of it (and the one it starts in),
        // not those left behind.
        {"the fifth blocking hit ends the sweep",
         {Wall(10), Wall(20), Wall(30), Wall(40), Wall(50), Wall(60)}, passingPoint, origin, NVec3(100, 0, 0), 0,
         false, PassedWalls(5, NVec3(49.485f, 0, 0)), {.blocks = 38, .sweepHits = 5}},
        {"pass-through records each obstacle", {Wall(10), Wall(20), Wall(30)}, passingPoint, origin,
         NVec3(100, 0, 0), 0, false, PassedWalls(3, NVec3(100, 0, 0)), {.blocks = 18, .sweepHits = 3}},
        {"stop at hit: slide", {TallBlock()}, point, origin, slantEnd, SWEEP_STOP_AT_HIT, false,
         {{0, kSlantContact}, {-1, kSlantContact}}, {.blocks = 5, .sweepHits = 1, .frictionCalls = 1}},
        {"stop at hit: bounce", {Block()}, bouncingPoint, origin, ahead, SWEEP_STOP_AT_HIT, false,
         {{0, atBlock}, {-1, atBlock}}, {.blocks = 5, .sweepHits = 1}},
        {"stop at hit: pass-through ends two skins past", {Wall(10)}, passingPoint, origin, NVec3(100, 0, 0),
         SWEEP_STOP_AT_HIT, false, {{0, NVec3(9.485f, 0, 0)}, {-1, NVec3(9.515f, 0, 0)}},
         {.blocks = 5, .sweepHits = 1}},
        {"bounce reflects the remaining motion", {Block()}, bouncingPoint, origin, ahead, 0, false,
         {{0, atBlock}, {-1, NVec3(-2.03f, 0, 0)}}, {.blocks = 5, .sweepHits = 1}},
        {"equal times go to the earlier entry", {Block(), Block()}, stoppingPoint, origin, ahead, 0, false,
         {{0, atBlock}, {-1, atBlock}}, {.blocks = 7, .sweepHits = 1}},
        {"bounce off a zero normal goes back", {Ball(origin, 0.0f, kBlocks | kBlocksAhead)},
         {.shape = Shape::Sphere, .response = RESPONSE_BOUNCE}, NVec3(-3, 0, 0), NVec3(3, 0, 0), 0, false,
         {{0, origin}, {-1, NVec3(-3, 0, 0)}}, {.blocks = 6, .blocksResult = 4, .sweepHits = 1}},
        {"a slide leg does not find what lies outside the caller's box",
         {Ball(NVec3(5, -1.2f, 0), 1.0f), Ball(NVec3(5, 2.5f, 0), 0.5f)}, {.shape = Shape::Sphere, .radius = 1.0f},
         origin, ahead, 0, false, {{0, ballContact}, {-1, slideEnd}},
         {.blocks = 6, .sweepHits = 1, .frictionCalls = 1}},
        {"that leg swept on its own meets the second ball",
         {Ball(NVec3(5, -1.2f, 0), 1.0f), Ball(NVec3(5, 2.5f, 0), 0.5f)},
         {.shape = Shape::Sphere, .radius = 1.0f, .response = RESPONSE_STOP}, ballContact, slideEnd, 0, false,
         {{1, NVec3(), false}, {-1, NVec3(), false}}, {}, false},
        // Within the skin of a surface's plane and heading into it by a
        // hair, a leg would meet the surface at once where the plane's
        // crossing lies far beyond the leg's end (x 90..110, top at y 0;
        // crossing near x 100): a stop 90 units from anything. Only what
        // lies within the skin of the leg can stop it.
        {"a grazing leg does not meet a surface far beyond its end",
         {{.at = NVec3(100, 5, 0), .size = NVec3(10, 5, 1)}}, stoppingPoint, NVec3(0, -0.01f, 0),
         NVec3(1, -0.0099f, 0), 0, true, {{-1, NVec3(1, -0.0099f, 0)}}, {}, false},
        // The same surface beside the leg's end: its contact, just past the
        // end, stands one skin in front of it.
        {"a grazing leg meets a surface just beyond its end",
         {{.at = NVec3(100, 5, 0), .size = NVec3(10, 5, 1)}}, stoppingPoint, NVec3(89, -0.0101f, 0),
         NVec3(90, -0.0099f, 0), 0, false, {{0, NVec3(89, -0.0101f, 0)}, {-1, NVec3(89, -0.0101f, 0)}}, {},
         false},
        {"a disabled mover still sweeps", {Block()}, {.enabled = false}, origin, ahead, 0, false,
         {{0, atBlock}, {-1, atBlock}}, {.blocks = 5, .sweepHits = 1, .frictionCalls = 1}},
        {"a filter-0 mover still sweeps", {Block()}, {.filter = 0}, origin, ahead, 0, false,
         {{0, atBlock}, {-1, atBlock}}, {.blocks = 5, .sweepHits = 1, .frictionCalls = 1}},
        {"trace, filtered and disabled primitives are never found",
         {{.at = NVec3(5, 0, 0), .size = NVec3(1, 2, 1), .placed = false},
          {.at = NVec3(5, 0, 0), .size = NVec3(1, 2, 1), .filter = 2},
          {.at = NVec3(5, 0, 0), .size = NVec3(1, 2, 1), .enabled = false}},
         point, origin, ahead, 0, true, {{-1, ahead}}, {}},
        {"a primitive without callbacks is passed", {Block(kNone)}, point, origin, ahead, 0, true, {{-1, ahead}}, {}},
        // Limit: five blocking hits plus one per listed primitive (the box and
        // the mover); the mover then stays where the leg began.
        {"answers that change within one sweep cannot loop", {Block(kBlocks | kBlocksAlternately)}, stoppingPoint,
         origin, ahead, 0, false,
         {{0, atBlock}, {0, atBlock}, {0, atBlock}, {0, atBlock}, {0, atBlock}, {0, atBlock}, {0, atBlock},
          {-1, origin}},
         {.blocks = 42, .blocksResult = 28, .sweepHits = 7}},
    };
}

std::unique_ptr<NCollisionInstance> MakeShape(Shape shape, const NVec3& size, NCollisionInterfaceController* controller)
{
    switch (shape)
    {
    case Shape::Box: return qvtest::MakeBox(controller, size);
    case Shape::Sphere: return qvtest::MakeSphere(controller, size.x);
    case Shape::Point: break;
    }
    return qvtest::MakePoint(controller);
}

class SweepTest : public CollisionWorldTest {};

TEST_F(SweepTest, Scenarios)
{
    for (const SweepCase& c : Scenarios())
    {
        SCOPED_TRACE(c.name);
        GlobalUpVector = c.up;
        std::vector<std::unique_ptr<TestController>> controllers;
        std::vector<std::unique_ptr<NCollisionInstance>> obstacles;
        for (const Obstacle& spec : c.obstacles)
        {
            controllers.push_back(std::make_unique<TestController>(spec.at));
            auto obstacle = MakeShape(spec.shape, spec.size, spec.placed ? controllers.back().get() : nullptr);
            obstacle->SetRespondsCallback((spec.callbacks & kResponds) != 0 ? CountedResponds : nullptr);
            obstacle->SetBlocksCallback((spec.callbacks & kBlocks) != 0 ? CountedSweepBlocks : nullptr);
            if ((spec.callbacks & kBlocksAhead) != 0)
                obstacle->SetBlocksResultCallback(BlocksAhead);
            if ((spec.callbacks & kBlocksAlternately) != 0)
                obstacle->SetBlocksResultCallback(BlocksAlternately);
            obstacle->SetCollisionFilterType(spec.filter);
            obstacle->SetCollision(spec.enabled);
            obstacles.push_back(std::move(obstacle));
        }
        TestController moverAt(c.start);
        moverAt.setsFactors = c.mover.setsSlideFactors;
        moverAt.horizontalFactor = c.mover.horizontalFactor;
        moverAt.verticalFactor = c.mover.verticalFactor;
        auto mover = MakeShape(c.mover.shape, NVec3(c.mover.radius, 0, 0), &moverAt);
        mover->SetCollisionResponseType(c.mover.response);
        mover->SetCollision(c.mover.enabled);
        mover->SetCollisionFilterType(c.mover.filter);

        gAsked = {};
        NUtilVector<NCollisionResult> results;
        EXPECT_EQ(World()->SweepCollision(results, mover.get(), c.start, c.end, c.flags, 1), c.answer);
        ASSERT_EQ(results.count, c.records.size());
        for (uint32_t i = 0; i < results.count; ++i)
        {
            SCOPED_TRACE(testing::Message() << "record " << i);
            const Record& expected = c.records[i];
            EXPECT_EQ(results[i].other, expected.obstacle >= 0 ? obstacles[size_t(expected.obstacle)].get() : nullptr);
            if (expected.checkPosition)
                ExpectVec3Near(results[i].position, expected.position, 1e-4f, "position");
            if (expected.obstacle < 0)
            {
                EXPECT_TRUE(std::isinf(results[i].time));
            }
            EXPECT_EQ(results[i].name, NHashedString());
        }
        if (c.checkAsked)
        {
            EXPECT_EQ(gAsked.responds, c.asked.responds);
            EXPECT_EQ(gAsked.blocks, c.asked.blocks);
            EXPECT_EQ(gAsked.blocksResult, c.asked.blocksResult);
            EXPECT_EQ(moverAt.sweepHits, c.asked.sweepHits);
            EXPECT_EQ(moverAt.frictionCalls, c.asked.frictionCalls);
        }
    }
}

TEST_F(SweepTest, HitRecordsCarryTheSurfaceNormal)
{
    TestController boxAt(NVec3(5, 0, 0));
    auto box = qvtest::MakeBox(&boxAt, NVec3(1, 2, 1));
    box->SetBlocksCallback(CountedSweepBlocks);
    TestController moverAt;
    auto mover = qvtest::MakePoint(&moverAt);
    NUtilVector<NCollisionResult> results;
    World()->SweepCollision(results, mover.get(), NVec3(), NVec3(10, 0, 0), 0, 1);
    ASSERT_EQ(results.count, 2u);
    ExpectVec3Near(results[0].normal, NVec3(-1, 0, 0), 0.0f, "normal");
    ExpectVec3Near(results[0].surfaceNormal, NVec3(-1, 0, 0), 0.0f, "surface normal");
    EXPECT_NEAR(results[0].time, 0.3985f, 1e-6f);
}

// ---- Overlaps -------------------------------------------------------------------

TEST_F(SweepTest, QueryOverlapsFindsBoxesByInclusiveBoundsInListOrder)
{
    TestController leftAt(NVec3(0, 0, 0));
    TestController rightAt(NVec3(10, 0, 0));
    auto left = qvtest::MakeBox(&leftAt, NVec3(2, 2, 1));
    auto right = qvtest::MakeBox(&rightAt, NVec3(1, 1, 1));
    auto ball = qvtest::MakeSphere(&leftAt, 50.0f);
    auto unplaced = qvtest::MakeBox(nullptr, NVec3(100, 100, 1));
    auto filtered = qvtest::MakeBox(&leftAt, NVec3(100, 100, 1));
    filtered->SetCollisionFilterType(4);
    auto wide = qvtest::MakeBox(&rightAt, NVec3(8, 1, 1));

    auto probeBox = qvtest::MakeBox(nullptr, NVec3(1, 1, 1));
    auto probePoint = qvtest::MakePoint(nullptr);
    struct Query {
        NCollisionInterface* probe;
        NVec3 at;
        std::vector<NCollisionInterface*> found;
    };
    const Query queries[] = {
        {probeBox.get(), NVec3(3, 0, 0), {left.get(), wide.get()}},  // touches left at x = 2, wide at x = 2
        {probeBox.get(), NVec3(3.01f, 3.01f, 0), {}},
        {probePoint.get(), NVec3(9, 1, 0), {right.get(), wide.get()}},  // right's corner
        {probePoint.get(), NVec3(50, 50, 0), {}},
    };
    for (const Query& query : queries)
    {
        SCOPED_TRACE(testing::Message() << query.at.x << ", " << query.at.y);
        NUtilVector<NCollisionResult> results;
        EXPECT_EQ(World()->QueryOverlaps(results, query.probe, query.at, 0, 1), !query.found.empty());
        ASSERT_EQ(results.count, query.found.size());
        for (uint32_t i = 0; i < results.count; ++i)
        {
            EXPECT_EQ(results[i].other, query.found[i]);
            ExpectVec3Near(results[i].position, NVec3(), 0.0f, "position");
            EXPECT_TRUE(std::isinf(results[i].time));
        }
    }

    // A primitive that does not block is reported once: a second query into
    // the same list adds nothing.
    NUtilVector<NCollisionResult> results;
    World()->QueryOverlaps(results, probeBox.get(), NVec3(3, 0, 0), 0, 1);
    EXPECT_TRUE(World()->QueryOverlaps(results, probeBox.get(), NVec3(3, 0, 0), 0, 1));
    EXPECT_EQ(results.count, 2u);
    // A probe never finds itself.
    TestController selfAt(NVec3(0, 0, 0));
    probeBox->SetController(&selfAt);
    results.setSize(0);
    World()->QueryOverlaps(results, probeBox.get(), NVec3(0, 0, 0), 0, 1);
    for (uint32_t i = 0; i < results.count; ++i)
        EXPECT_NE(results[i].other, probeBox.get());
}

TEST_F(SweepTest, EmptyWorldQueriesAnswerNothing)
{
    auto probe = qvtest::MakeBox(nullptr, NVec3(1, 1, 1));
    NUtilVector<NCollisionResult> results;
    EXPECT_FALSE(World()->QueryOverlaps(results, probe.get(), NVec3(), 0, ~0ull));
    EXPECT_TRUE(World()->SweepCollision(results, probe.get(), NVec3(1, 2, 3), NVec3(4, 5, 6), 0, ~0ull));
    ASSERT_EQ(results.count, 1u);
    ExpectVec3Near(results[0].position, NVec3(4, 5, 6), 0.0f, "final position");
    EXPECT_EQ(results[0].other, nullptr);
}

}  // namespace
