// Collision primitives: expansion of each pairing, bounds, the shared
// callback decisions and membership of the collision world.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/collision/CollisionMath.h"
#include "engine/collision/CollisionTriMesh.h"
#include "engine/collision/tests/CollisionTestSupport.h"

namespace {

using qvtest::CollisionWorldTest;
using qvtest::ExpectVec3Near;
using qvtest::MakeBox;
using qvtest::MakePoint;
using qvtest::MakeSphere;
using qvtest::TestController;

// CollisionWorldTest provides World(). Each Make helper registers a primitive there, as the test
// of the world list shows.
class PrimitivesTest : public CollisionWorldTest {};

// ---- Expansion ------------------------------------------------------------------

TEST_F(PrimitivesTest, BoxAgainstABoxOrASphereGivesFourOutwardWallsOnTheSummedRectangle)
{
    // The box is centred at (10, 20, 0) with half extents (4, 5, 1). Against the mover box (2, 3,
    // 1), the walls lie at x = 10 ± 6 and y = 20 ± 8, at height 1 + 1 = 2.
    TestController at(NVec3(10, 20, 0));
    TestController moverAt(NVec3(-50, 0, 0));
    TestController scaledAt(NVec3(-50, 0, 0));
    scaledAt.scale = NVec3(1.0f, 0.5f, 2.0f);
    auto box = MakeBox(&at, NVec3(4, 5, 1));
    auto moverBox = MakeBox(&moverAt, NVec3(2, 3, 1));
    // A sphere meets the box as the square around it: its radius (4 x the
    // smallest scale, 0.5) on every axis.
    auto moverSphere = MakeSphere(&scaledAt, 4.0f);
    struct Case {
        const char* name;
        NCollisionInterface* mover;
        NVec3 corners[4];
    };
    const Case cases[] = {
        {"box", moverBox.get(), {NVec3(4, 12, 2), NVec3(16, 12, 2), NVec3(16, 28, 2), NVec3(4, 28, 2)}},
        {"sphere", moverSphere.get(), {NVec3(4, 13, 3), NVec3(16, 13, 3), NVec3(16, 27, 3), NVec3(4, 27, 3)}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        NExpandedCollisionList pieces;
        // The mover is passed as both the other shape and the mover. Expand appends to the list,
        // and each row starts from an empty list.
        EXPECT_TRUE(box->Expand(pieces, row.mover, row.mover));
        ASSERT_EQ(pieces.count, 4u);
        for (uint32_t wall = 0; wall < 4; ++wall)
        {
            SCOPED_TRACE(wall);
            // The corners run counter-clockwise about +z. Wall i joins corner i (data from 0) to
            // corner i + 1 (data from 3), and the last wall wraps back to corner 0.
            EXPECT_EQ(pieces[wall].type, uint32_t(EXPANDED_SEGMENT));
            ExpectVec3Near(pieces[wall].GetVec3(0), row.corners[wall], 0.0f, "V0");
            ExpectVec3Near(pieces[wall].GetVec3(3), row.corners[(wall + 1) % 4], 0.0f, "V1");
            // The segment normal points away from the box's centre.
            const NVec3 along = collision::Sub(pieces[wall].GetVec3(3), pieces[wall].GetVec3(0));
            // For a counter-clockwise walk, along × +z points outward. For wall 0, (12, 0, 0) ×
            // (0, 0, 1) = (0, -12, 0), and its midpoint lies at (0, -8, 0) from the centre, so the
            // dot product is 96.
            const NVec3 normal = collision::Cross(along, NVec3(0, 0, 1));
            const NVec3 middle =
                collision::Scale(collision::Add(pieces[wall].GetVec3(0), pieces[wall].GetVec3(3)), 0.5f);
            // The centre is taken at z 2, the walls' own height, so only the in-plane offset
            // counts.
            EXPECT_GT(collision::Dot(normal, collision::Sub(middle, NVec3(10, 20, 2))), 0.0f);
        }
        // The reach box is the rectangle, at every height.
        CollisionBounds reach;
        // Corner 0 gives the minimum and corner 2 the maximum of the rectangle.
        ASSERT_TRUE(box->GetReachBounds(row.mover, reach));
        EXPECT_FLOAT_EQ(reach.min.x, row.corners[0].x);
        EXPECT_FLOAT_EQ(reach.min.y, row.corners[0].y);
        EXPECT_FLOAT_EQ(reach.max.x, row.corners[2].x);
        EXPECT_FLOAT_EQ(reach.max.y, row.corners[2].y);
    }
}

// Each pairing checks both the return value and an empty list; for every pairing except point
// against point, Expand returns true without adding anything.
TEST_F(PrimitivesTest, PairingsThatGiveNoPieces)
{
    TestController at(NVec3(1, 2, 3));
    auto box = MakeBox(&at, NVec3(4, 5, 1));
    auto sphere = MakeSphere(&at, 2.0f);
    auto point = MakePoint(&at);
    auto otherPoint = MakePoint(&at);
    // The quad and the mesh are made directly and have no controller.
    auto quad = std::make_unique<NCollisionQuad>();
    auto mesh = std::make_unique<NCollisionTriMesh>();
    struct Pairing {
        const char* name;
        NCollisionInterface* self;
        NCollisionInterface* other;
        bool answer;
    };
    const Pairing pairings[] = {
        {"point against point", point.get(), otherPoint.get(), false},
        // A box moving into a resting sphere.
        {"sphere against box", sphere.get(), box.get(), true},
        {"point against sphere", point.get(), sphere.get(), true},
        {"sphere against point", sphere.get(), point.get(), true},
        {"quad against box", quad.get(), box.get(), true},
        {"mesh against box", mesh.get(), box.get(), true},
        {"point against mesh", point.get(), mesh.get(), true},
    };
    for (const Pairing& pairing : pairings)
    {
        SCOPED_TRACE(pairing.name);
        NExpandedCollisionList pieces;
        EXPECT_EQ(pairing.self->Expand(pieces, pairing.other, pairing.other), pairing.answer);
        EXPECT_EQ(pieces.count, 0u);
    }
}

// The point lies at (100, 100), but its pieces are the moving box's rectangle around (10, 20) with
// half extents (4, 5): x from 6 to 14, y from 15 to 25, at the box's z half extent 1.
TEST_F(PrimitivesTest, PointExpandsTheOtherShapeAroundTheOthersOwnPosition)
{
    TestController pointAt(NVec3(100, 100, 0));
    TestController moverAt(NVec3(10, 20, 0));
    auto point = MakePoint(&pointAt);
    auto movingBox = MakeBox(&moverAt, NVec3(4, 5, 1));
    NExpandedCollisionList pieces;
    EXPECT_TRUE(point->Expand(pieces, movingBox.get(), movingBox.get()));
    ASSERT_EQ(pieces.count, 4u);
    // The moving box's own rectangle, not one around the point.
    ExpectVec3Near(pieces[0].GetVec3(0), NVec3(6, 15, 1), 0.0f, "first corner");
    // Wall 1 ends at the third corner.
    ExpectVec3Near(pieces[1].GetVec3(3), NVec3(14, 25, 1), 0.0f, "third corner");
}

// The first radius is 1 × min(2, 3, 0.5) = 0.5 and the second is 2 × 3 = 6. The single piece is
// centred on the expanding sphere, the self, and carries 6.5.
TEST_F(PrimitivesTest, SpheresSumTheirRadiiTimesTheSmallestScaleComponent)
{
    TestController at(NVec3(3, 4, 5));
    at.scale = NVec3(2, 3, 0.5f);
    TestController otherAt(NVec3(-9, 0, 0));
    otherAt.scale = NVec3(3, 3, 3);
    auto sphere = MakeSphere(&at, 1.0f);
    auto other = MakeSphere(&otherAt, 2.0f);
    auto unplaced = MakeSphere(nullptr, 0.25f);

    NExpandedCollisionList pieces;
    EXPECT_TRUE(sphere->Expand(pieces, other.get(), other.get()));
    ASSERT_EQ(pieces.count, 1u);
    EXPECT_EQ(pieces[0].type, uint32_t(EXPANDED_SPHERE));
    ExpectVec3Near(pieces[0].GetVec3(0), NVec3(3, 4, 5), 0.0f, "centre");
    // The radius is stored after the three centre values.
    EXPECT_FLOAT_EQ(pieces[0].data[3], 0.5f + 6.0f);

    // Without a controller: scale 1, centre at the origin.
    pieces.setSize(0);
    EXPECT_TRUE(unplaced->Expand(pieces, sphere.get(), sphere.get()));
    ASSERT_EQ(pieces.count, 1u);
    ExpectVec3Near(pieces[0].GetVec3(0), NVec3(), 0.0f, "unplaced centre");
    // The unplaced sphere's radius 0.25 at scale 1, plus the first sphere's 0.5.
    EXPECT_FLOAT_EQ(pieces[0].data[3], 0.25f + 0.5f);
}

TEST_F(PrimitivesTest, QuadGivesOneFixedTriangleLiftedByTheUnscaledRadius)
{
    TestController quadAt(NVec3(50, 50, 50));
    TestController sphereAt;
    sphereAt.scale = NVec3(4, 4, 4);
    auto quad = std::make_unique<NCollisionQuad>();
    quad->SetController(&quadAt);
    auto sphere = MakeSphere(&sphereAt, 1.5f);
    NExpandedCollisionList pieces;
    EXPECT_TRUE(quad->Expand(pieces, sphere.get(), sphere.get()));
    ASSERT_EQ(pieces.count, 1u);
    EXPECT_EQ(pieces[0].type, uint32_t(EXPANDED_TRIANGLE));
    // The quad's position (50, 50, 50) does not appear. The lift is the sphere's raw radius 1.5,
    // not 1.5 × 4 = 6.
    ExpectVec3Near(pieces[0].GetVec3(0), NVec3(6, 0, 1.5f), 0.0f, "V0");
    ExpectVec3Near(pieces[0].GetVec3(3), NVec3(-6, 6, 1.5f), 0.0f, "V1");
    ExpectVec3Near(pieces[0].GetVec3(6), NVec3(-6, -6, 1.5f), 0.0f, "V2");
}

// ---- Bounds and overlaps --------------------------------------------------------

TEST_F(PrimitivesTest, BoundsOfEachShape)
{
    TestController at(NVec3(7, 8, 9));
    at.scale = NVec3(2, 3, 4);
    auto box = MakeBox(&at, NVec3(1, 1, 1));
    auto point = MakePoint(&at);
    auto sphere = MakeSphere(&at, 1.5f);
    auto unplacedSphere = MakeSphere(nullptr, 1.5f);
    auto quad = std::make_unique<NCollisionQuad>();
    const NVec3 start(0, 10, -20);
    const NVec3 end(5, -10, 20);

    // Box and point both report the fixed cube of ±10000, for their own bounds and for any sweep,
    // whatever their position or scale.
    for (NCollisionInterface* fixed : {static_cast<NCollisionInterface*>(box.get()), static_cast<NCollisionInterface*>(point.get())})
    {
        for (const CollisionBounds& bounds : {fixed->GetBounds(), fixed->GetSweptBounds(start, end)})
        {
            ExpectVec3Near(bounds.min, NVec3(-10000, -10000, -10000), 0.0f, fixed->GetClassName().GetString());
            ExpectVec3Near(bounds.max, NVec3(10000, 10000, 10000), 0.0f, fixed->GetClassName().GetString());
        }
    }
    // Radius 1.5 x smallest scale 2; 1.5 without a controller.
    ExpectVec3Near(sphere->GetBounds().min, NVec3(-3, -3, -3), 0.0f, "sphere min");
    ExpectVec3Near(sphere->GetBounds().max, NVec3(3, 3, 3), 0.0f, "sphere max");
    ExpectVec3Near(unplacedSphere->GetBounds().max, NVec3(1.5f, 1.5f, 1.5f), 0.0f, "unplaced sphere max");
    // Each axis spans min(start, end) − 3 to max(start, end) + 3. For example, z runs from −20 − 3
    // = −23 to 20 + 3 = 23.
    const CollisionBounds swept = sphere->GetSweptBounds(start, end);
    ExpectVec3Near(swept.min, NVec3(-3, -13, -23), 0.0f, "swept sphere min");
    ExpectVec3Near(swept.max, NVec3(8, 13, 23), 0.0f, "swept sphere max");
    // The far side is capped by the room-covering box.
    const CollisionBounds far = sphere->GetSweptBounds(NVec3(20000, 0, 0), NVec3(20000, 0, 0));
    // Here min.x would be 20000 − 3 = 19997 but reads 10000, while max.x keeps 20003.
    EXPECT_EQ(far.min.x, 10000.0f);
    EXPECT_EQ(far.max.x, 20003.0f);
    // A quad's bounds reach only the zero vector.
    ExpectVec3Near(quad->GetBounds().max, NVec3(), 0.0f, "quad");
}

TEST_F(PrimitivesTest, BoxesOverlapBoxesAndPointsInclusively)
{
    TestController at(NVec3(10, 20, 0));
    // The box spans x from 6 to 14 and y from 15 to 25. A probe box with half extents (1, 2)
    // overlaps while |dx| ≤ 5 and |dy| ≤ 7, ends included.
    auto box = MakeBox(&at, NVec3(4, 5, 1));
    auto probeBox = MakeBox(nullptr, NVec3(1, 2, 1));
    auto probePoint = MakePoint(nullptr);
    // Even a sphere of radius 100 at the box's centre does not overlap.
    auto probeSphere = MakeSphere(nullptr, 100.0f);
    struct Probe {
        NCollisionInterface* probe;
        NVec3 at;
        bool overlaps;
    };
    const Probe probes[] = {
        {probeBox.get(), NVec3(5, 13, 0), true},       // corners touch
        {probeBox.get(), NVec3(4.99f, 20, 0), false},  // one hair left
        {probeBox.get(), NVec3(10, 27, 50), true},     // z does not matter
        {probeBox.get(), NVec3(10, 27.01f, 0), false},
        {probePoint.get(), NVec3(14, 25, 0), true},
        {probePoint.get(), NVec3(6, 15, 0), true},
        {probePoint.get(), NVec3(14.001f, 20, 0), false},
        {probeSphere.get(), NVec3(10, 20, 0), false},  // spheres only meet spheres
    };
    for (const Probe& probe : probes)
    {
        SCOPED_TRACE(testing::Message() << probe.probe->GetClassName().GetString() << " at " << probe.at.x << ", "
                                        << probe.at.y);
        // Each probe has no controller; it is tested at the position given in its row.
        EXPECT_EQ(box->Overlaps(probe.probe, probe.at), probe.overlaps);
    }
    // Only boxes answer overlaps.
    TestController pointAt(NVec3(5, 13, 0));
    auto point = MakePoint(&pointAt);
    // A point does not overlap even a probe at its own position.
    EXPECT_FALSE(point->Overlaps(probeBox.get(), NVec3(5, 13, 0)));
}

// ---- Shared decisions -----------------------------------------------------------

int gBlocksAsked = 0;
bool gBlocksAnswer = false;
bool gBlocksResultAnswer = false;

bool CountedBlocks(NCollisionInterface*, NCollisionInterface*)
{
    ++gBlocksAsked;
    return gBlocksAnswer;
}

bool FixedBlocksResult(NCollisionInterface*, NCollisionInterface*, const NCollisionResult&)
{
    return gBlocksResultAnswer;
}

bool AlwaysTrue(NCollisionInterface*, NCollisionInterface*)
{
    return true;
}

// Blocks whatever its callbacks say.
class AlwaysBlockingBox : public NCollisionBox {
public:
    // This override ignores every callback. The end of the callbacks test uses it to show that
    // BlocksOtherResult calls the virtual BlocksOther.
    bool BlocksOther(NCollisionInterface*) override { return true; }
};

TEST_F(PrimitivesTest, CallbacksDecidePingsAndBlocks)
{
    TestController at;
    auto box = MakeBox(&at, NVec3(1, 1, 1));
    auto mover = MakePoint(&at);
    // A default result; these callbacks never read it.
    const NCollisionResult result;

    // No callbacks: neither reports nor stops anything.
    EXPECT_FALSE(box->PingsOther(mover.get()));
    EXPECT_FALSE(box->BlocksOther(mover.get()));
    EXPECT_FALSE(box->BlocksOtherResult(mover.get(), result));

    // The responds callback is what PingsOther reports.
    box->SetRespondsCallback(AlwaysTrue);
    EXPECT_TRUE(box->PingsOther(mover.get()));

    // From here on, BlocksOtherResult first asks the blocks callback. Only when that says yes does
    // the result callback, if one is set, get the final say.
    box->SetBlocksCallback(CountedBlocks);
    struct Row {
        bool blocks;
        bool hasResultCallback;
        bool resultAnswer;
        bool expected;
    };
    const Row rows[] = {
        {false, true, true, false},  // BlocksOther decides first
        {true, false, false, true},  // no BlocksResult callback: true
        {true, true, false, false},
        {true, true, true, true},
    };
    for (const Row& row : rows)
    {
        gBlocksAnswer = row.blocks;
        gBlocksResultAnswer = row.resultAnswer;
        gBlocksAsked = 0;
        box->SetBlocksResultCallback(row.hasResultCallback ? FixedBlocksResult : nullptr);
        EXPECT_EQ(box->BlocksOtherResult(mover.get(), result), row.expected);
        // The blocks callback runs exactly once per call in every row, whether or not the result
        // callback is set.
        EXPECT_EQ(gBlocksAsked, 1);
    }

    // BlocksOtherResult goes through the virtual BlocksOther.
    AlwaysBlockingBox blocking;
    blocking.SetController(&at);
    // With no result callback, the override's true stands; once the result callback says false,
    // that decides.
    EXPECT_TRUE(blocking.BlocksOtherResult(mover.get(), result));
    blocking.SetBlocksResultCallback(FixedBlocksResult);
    gBlocksResultAnswer = false;
    EXPECT_FALSE(blocking.BlocksOtherResult(mover.get(), result));
}

TEST_F(PrimitivesTest, FilterTraceAndDefaults)
{
    TestController at;
    NCollisionPoint point;
    // The defaults are slide response and filter type 1. A point counts as a trace primitive only
    // while it has no controller.
    EXPECT_EQ(point.GetCollisionResponseType(), RESPONSE_SLIDE);
    EXPECT_EQ(point.GetCollisionFilterType(), 1u);
    EXPECT_TRUE(point.IsTracePrimitive());
    point.SetController(&at);
    EXPECT_FALSE(point.IsTracePrimitive());

    // The filter type is 64-bit. A second argument carrying bit 32 passes even with a first
    // argument of 0, while one carrying only the low 32 bits fails even with every first bit set.
    point.SetCollisionFilterType(0x100000000ull);
    EXPECT_TRUE(point.PassesFilter(0, 0x100000000ull));  // the upper 32 bits count
    EXPECT_FALSE(point.PassesFilter(~0ull, 0xFFFFFFFFull));
    point.SetCollision(false);
    // With collision switched off, no mask passes.
    EXPECT_FALSE(point.PassesFilter(0, ~0ull));
}

// ---- The world list -------------------------------------------------------------

TEST_F(PrimitivesTest, DeletingAPrimitiveRemovesExactlyItAndKeepsTheOrder)
{
    auto first = MakePoint(nullptr);
    auto second = MakeBox(nullptr, NVec3());
    auto third = MakeSphere(nullptr, 1.0f);
    auto fourth = MakePoint(nullptr);
    // Each primitive registers itself on construction, in creation order, including the ones with
    // no controller.
    ASSERT_EQ(World()->GetPrimitives().count, 4u);

    // Destroying the second primitive takes it out of the list while the rest keep their order:
    // first, third, fourth.
    second.reset();
    const NUtilVector<NCollisionInterface*>& list = World()->GetPrimitives();
    ASSERT_EQ(list.count, 3u);
    EXPECT_EQ(list[0], first.get());
    EXPECT_EQ(list[1], third.get());
    EXPECT_EQ(list[2], fourth.get());

    // A second registration of a listed primitive changes nothing.
    World()->AddPrimitive(third.get());
    EXPECT_EQ(World()->GetPrimitives().count, 3u);
    EXPECT_EQ(World()->GetPrimitiveCount(), 3u);
}

TEST_F(PrimitivesTest, AfterDestroyInstanceTheWorldIsNewAndEmpty)
{
    auto survivor = MakePoint(nullptr);
    auto other = MakePoint(nullptr);
    NGameOctree::DestroyInstance();
    // PeekInstance does not create a world and gives null once the world is destroyed.
    EXPECT_EQ(NGameOctree::PeekInstance(), nullptr);
    // A primitive destroyed while there is no world makes none.
    other.reset();
    EXPECT_EQ(NGameOctree::PeekInstance(), nullptr);

    // GetInstance builds a new world. Primitives registered in the old one are not carried over,
    // and the skin width starts at 0.015.
    NGameOctree* fresh = NGameOctree::GetInstance();
    EXPECT_EQ(fresh->GetPrimitives().count, 0u);
    EXPECT_EQ(fresh->GetSkinWidth(), 0.015f);
    // One destroyed now finds nothing to remove.
    survivor.reset();
    EXPECT_EQ(fresh->GetPrimitives().count, 0u);
    NGameOctree::DestroyInstance();
    // The second call finds no world.
    NGameOctree::DestroyInstance();  // twice is harmless
}

}  // namespace
