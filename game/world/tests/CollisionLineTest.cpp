// The room's collision lines: their end points, the pieces they give the
// sweep, the type rule behind the sweep's three questions, and real sweeps
// through the lines of the demo campaign's square.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/InstalledHost.h"
#include "engine/foundation/StreamMgr.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/CollisionLineDef.h"
#include "game/world/DefaultWorldHost.h"
#include "game/world/RoomActivation.h"
#include "game/world/RoomTravel.h"
#include "game/world/WorldEntity.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMap.h"
#include "game/world/tests/WorldTestSupport.h"
#include "game/actors/PlayerInternal.h"

namespace {

CollisionSegment Segment(int x0, int y0, int x1, int y1, int type)
{
    CollisionSegment segment;
    segment.x0 = x0;
    segment.y0 = y0;
    segment.x1 = x1;
    segment.y1 = y1;
    segment.type = type;
    return segment;
}

void ExpectVec(const NVec3& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

// An entity with a spatial component and one primitive it places.
struct Mover {
    template <class Shape>
    static std::unique_ptr<Mover> Make(NEntity* entity)
    {
        std::unique_ptr<Mover> mover(new Mover());
        mover->entity.reset(entity);
        NSpatialComponent* spatial = entity->TryAddComponent<NSpatialComponent>();
        mover->primitive.reset(new Shape());
        mover->primitive->SetController(spatial);
        return mover;
    }
    ~Mover() { primitive.reset(); }

    std::unique_ptr<NEntity> entity;
    std::unique_ptr<NCollisionInstance> primitive;
};

// The lines tell the world's player by asking the world's host for it; no
// game runs here, so this host names the test's player and answers the rest
// as no game would.
class OnePlayerWorldHost final : public NInstalledHost<DefaultWorldHost> {
public:
    explicit OnePlayerWorldHost(WorldPlayer* player) : player(player) {}
    WorldPlayer* GetWorldPlayer() override { return player; }

private:
    WorldPlayer* player;
};

class CollisionLineTest : public testing::Test {
protected:
    void SetUp() override { NGameOctree::DestroyInstance(); }
    void TearDown() override { NGameOctree::DestroyInstance(); }

    // A line placed by a world entity's spatial component.
    std::unique_ptr<CollisionLineDef> Line(const CollisionSegment& segment)
    {
        std::unique_ptr<CollisionLineDef> line(new CollisionLineDef(segment));
        line->SetController(world.TryAddComponent<NSpatialComponent>());
        return line;
    }

    // The entities reach for the engine core: the fixture lends them one,
    // made before `world` and handed back after it is gone.
    worldtest::LentCore core;
    NEntity world;
};

TEST_F(CollisionLineTest, PiecesLieWithinTheFootprintGrownByTheMoversMargin)
{
    // The collision world files a line by its footprint and looks for it
    // within the mover's reach margin: every piece must lie there.
    std::unique_ptr<Mover> box = Mover::Make<NCollisionBox>(new NEntity());
    static_cast<NCollisionBox*>(box->primitive.get())->SetExtents(NVec3(4.0f, 8.0f, 1.0f));
    std::unique_ptr<Mover> point = Mover::Make<NCollisionPoint>(new NEntity());
    const CollisionSegment segments[] = {
        Segment(0, 8, 16, 8, 1),   Segment(16, 8, 0, 8, 1),  Segment(8, 0, 8, 16, 2),   Segment(0, 8, 16, 8, 0x80),
        Segment(8, 16, 8, 0, 4),   Segment(0, 0, 8, 8, 1),   Segment(0, 16, 16, 8, 5),  Segment(24, 0, 0, 8, 0x80),
    };
    for (const CollisionSegment& segment : segments) {
        std::unique_ptr<CollisionLineDef> line = Line(segment);
        CollisionBounds footprint;
        ASSERT_EQ(line->GetFootprint(footprint), FOOTPRINT_FIXED);
        for (Mover* mover : {box.get(), point.get()}) {
            SCOPED_TRACE(testing::Message() << segment.x0 << "," << segment.y0 << " to " << segment.x1 << ","
                                            << segment.y1 << " type " << segment.type);
            NVec3 margin;
            ASSERT_TRUE(mover->primitive->GetReachMargin(margin));
            NExpandedCollisionList pieces;
            line->Expand(pieces, mover->primitive.get(), mover->primitive.get());
            for (uint32_t i = 0; i < pieces.count; ++i) {
                for (int end : {0, 3}) {
                    const NVec3 at = pieces[i].GetVec3(end);
                    EXPECT_GE(at.x, footprint.min.x - margin.x);
                    EXPECT_LE(at.x, footprint.max.x + margin.x);
                    EXPECT_GE(at.y, footprint.min.y - margin.y);
                    EXPECT_LE(at.y, footprint.max.y + margin.y);
                }
            }
        }
    }
}

TEST_F(CollisionLineTest, EndPointsAndPieces)
{
    std::unique_ptr<Mover> box = Mover::Make<NCollisionBox>(new NEntity());
    static_cast<NCollisionBox*>(box->primitive.get())->SetExtents(NVec3(4.0f, 6.0f, 1.0f));
    NExpandedCollisionList pieces;

    std::unique_ptr<CollisionLineDef> floor = Line(Segment(0, 8, 16, 8, 1));
    ASSERT_TRUE(floor->Expand(pieces, box->primitive.get(), box->primitive.get()));
    ASSERT_EQ(pieces.count, 1u);
    EXPECT_EQ(pieces[0].type, uint32_t(EXPANDED_SEGMENT));
    ExpectVec(pieces[0].GetVec3(0), -4.0f, 2.0f, 0.0f);
    ExpectVec(pieces[0].GetVec3(3), 20.0f, 2.0f, 0.0f);
    CollisionBounds reach;
    ASSERT_TRUE(floor->GetReachBounds(box->primitive.get(), reach));
    EXPECT_FLOAT_EQ(reach.min.x, -4.0f);
    EXPECT_FLOAT_EQ(reach.max.x, 20.0f);
    EXPECT_FLOAT_EQ(reach.min.y, 2.0f);
    EXPECT_FLOAT_EQ(reach.max.y, 2.0f);
    EXPECT_EQ(reach.min.z, -INFINITY);
    EXPECT_EQ(reach.max.z, INFINITY);

    std::unique_ptr<CollisionLineDef> open = Line(Segment(0, 8, 16, 8, 0x80));
    pieces.setSize(0);
    open->Expand(pieces, box->primitive.get(), box->primitive.get());
    ASSERT_EQ(pieces.count, 1u);
    ExpectVec(pieces[0].GetVec3(0), 4.0f, 14.0f, 0.0f);
    ExpectVec(pieces[0].GetVec3(3), 12.0f, 14.0f, 0.0f);

    // Hazards and liquids sit inside their cells; the rest keep their ends.
    const struct {
        int type;
        float x0, y0, x1, y1;
    } ends[] = {
        {4, 2, 10, 14, 10}, {6, 2, 10, 14, 10}, {2, 2, 10, 14, 10}, {5, 0, 8, 16, 8}, {1, 0, 8, 16, 8},
        {3, 0, 8, 16, 8},   {0x80, 0, 8, 16, 8},
    };
    for (const auto& e : ends) {
        CollisionLineDef line(Segment(0, 8, 16, 8, e.type));
        SCOPED_TRACE(e.type);
        ExpectVec(line.GetStart(), e.x0, e.y0, 0.0f);
        ExpectVec(line.GetEnd(), e.x1, e.y1, 0.0f);
        EXPECT_EQ(line.GetCollisionType(), e.type);
    }
    // A face running down faces +x: its cell, and its inset, lie to the left.
    CollisionLineDef wall(Segment(8, 0, 8, 16, 2));
    ExpectVec(wall.GetStart(), 6.0f, 2.0f, 0.0f);
    ExpectVec(wall.GetEnd(), 6.0f, 14.0f, 0.0f);

    // A point meets the line itself; a sphere (radius 3) the square around
    // it, as a box would; anything else nothing.
    std::unique_ptr<Mover> point = Mover::Make<NCollisionPoint>(new NEntity());
    pieces.setSize(0);
    EXPECT_TRUE(floor->Expand(pieces, point->primitive.get(), point->primitive.get()));
    ASSERT_EQ(pieces.count, 1u);
    ExpectVec(pieces[0].GetVec3(0), 0.0f, 8.0f, 0.0f);
    ExpectVec(pieces[0].GetVec3(3), 16.0f, 8.0f, 0.0f);
    std::unique_ptr<Mover> sphere = Mover::Make<NCollisionSphere>(new NEntity());
    static_cast<NCollisionSphere*>(sphere->primitive.get())->SetRadius(3.0f);
    pieces.setSize(0);
    EXPECT_TRUE(floor->Expand(pieces, sphere->primitive.get(), sphere->primitive.get()));
    ASSERT_EQ(pieces.count, 1u);
    ExpectVec(pieces[0].GetVec3(0), -3.0f, 5.0f, 0.0f);
    ExpectVec(pieces[0].GetVec3(3), 19.0f, 5.0f, 0.0f);
    ASSERT_TRUE(floor->GetReachBounds(sphere->primitive.get(), reach));
    EXPECT_FLOAT_EQ(reach.min.x, -3.0f);
    EXPECT_FLOAT_EQ(reach.max.y, 5.0f);
    pieces.setSize(0);
    open->Expand(pieces, sphere->primitive.get(), sphere->primitive.get());
    ASSERT_EQ(pieces.count, 1u);
    ExpectVec(pieces[0].GetVec3(0), 3.0f, 11.0f, 0.0f);
    ExpectVec(pieces[0].GetVec3(3), 13.0f, 11.0f, 0.0f);
    std::unique_ptr<Mover> quad = Mover::Make<NCollisionQuad>(new NEntity());
    pieces.setSize(0);
    EXPECT_TRUE(floor->Expand(pieces, quad->primitive.get(), quad->primitive.get()));
    EXPECT_EQ(pieces.count, 0u);
    ASSERT_TRUE(floor->GetReachBounds(quad->primitive.get(), reach));
    EXPECT_GT(reach.min.x, reach.max.x) << "no pieces: nothing to reach";

    // A sphere swept down onto the floor stops a radius and a skin above it;
    // swept up from below, it passes the one-sided line.
    NUtilVector<NCollisionResult> results;
    NGameOctree::GetInstance()->SweepCollision(results, sphere->primitive.get(), NVec3(8, -10, 0), NVec3(8, 20, 0), 0,
                                               0xFFFFFFFF);
    ASSERT_EQ(results.count, 2u);
    EXPECT_EQ(results[0].other, floor.get());
    ExpectVec(results[1].position, 8.0f, 5.0f - NGameOctree::kSkinWidth, 0.0f);
    results.setSize(0);
    EXPECT_TRUE(NGameOctree::GetInstance()->SweepCollision(results, sphere->primitive.get(), NVec3(8, 20, 0),
                                                           NVec3(8, -10, 0), 0, 0xFFFFFFFF));
    results.free();

    // A line of no length has no direction: no inset, and its point.
    CollisionLineDef dot(Segment(5, 5, 5, 5, 4));
    ExpectVec(dot.GetStart(), 5.0f, 5.0f, 0.0f);
    ExpectVec(dot.GetDirection(), 0.0f, 0.0f, 0.0f);
    pieces.setSize(0);
    dot.Expand(pieces, box->primitive.get(), box->primitive.get());
    ASSERT_EQ(pieces.count, 1u);
    ExpectVec(pieces[0].GetVec3(0), 5.0f, 5.0f, 0.0f);
    ExpectVec(pieces[0].GetVec3(3), 5.0f, 5.0f, 0.0f);

    // Fixed bounds, whatever the sweep; never an overlap.
    for (const CollisionBounds& bounds : {floor->GetBounds(), floor->GetSweptBounds(NVec3(1, 2, 3), NVec3(-50, 9, 0))}) {
        ExpectVec(bounds.min, -10000.0f, -10000.0f, -10000.0f);
        ExpectVec(bounds.max, 10000.0f, 10000.0f, 10000.0f);
    }
    EXPECT_FALSE(floor->Overlaps(box->primitive.get(), NVec3(8, 8, 0)));
    EXPECT_EQ(floor->GetCollisionFilterType(), 2u);
    EXPECT_EQ(floor->GetCollisionResponseType(), RESPONSE_SLIDE);
    EXPECT_FALSE(floor->IsTracePrimitive());
    pieces.free();
}

TEST_F(CollisionLineTest, TheTypeRule)
{
    std::unique_ptr<Mover> player = Mover::Make<NCollisionBox>(new Player());
    std::unique_ptr<Mover> actor = Mover::Make<NCollisionBox>(new NEntity());
    NCollisionBox loose;  // no controller, no owner
    Player* owner = static_cast<Player*>(player->entity.get());
    OnePlayerWorldHost host(owner);
    const NCollisionResult contact;

    // {pings, blocks, result} for the player, another actor, a loose primitive.
    const struct {
        int type;
        bool answers[3][3];
    } table[] = {
        {1, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},     {5, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {7, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},     {8, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {4, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},     {6, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {0x80, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},  {2, {{0, 0, 1}, {1, 1, 1}, {0, 0, 1}}},
        {3, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},     {0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {9, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},     {200, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    NCollisionInterface* movers[3] = {player->primitive.get(), actor->primitive.get(), &loose};
    for (const auto& row : table) {
        std::unique_ptr<CollisionLineDef> line = Line(Segment(0, 8, 16, 8, row.type));
        for (int who = 0; who < 3; ++who) {
            SCOPED_TRACE(testing::Message() << "type " << row.type << ", mover " << who);
            EXPECT_EQ(line->PingsOther(movers[who]), row.answers[who][0]);
            EXPECT_EQ(line->BlocksOther(movers[who]), row.answers[who][1]);
            EXPECT_EQ(line->BlocksOtherResult(movers[who], contact), row.answers[who][2]);
        }
    }

    // A platform lets the player through while the drop-through timer runs.
    std::unique_ptr<CollisionLineDef> plank = Line(Segment(0, 8, 16, 8, 3));
    PlayerInternal::State(*owner).dropThroughTimer = 0.1f;
    EXPECT_FALSE(plank->PingsOther(movers[0]));
    EXPECT_FALSE(plank->BlocksOther(movers[0]));
    EXPECT_FALSE(plank->BlocksOtherResult(movers[0], contact));
    EXPECT_TRUE(plank->BlocksOther(movers[1])) << "others stand on it all along";
    PlayerInternal::State(*owner).dropThroughTimer = 0.0f;
    EXPECT_TRUE(plank->BlocksOther(movers[0]));
    EXPECT_FALSE(plank->GetOtherHitMeCallback()(plank.get(), movers[0], contact));
}

}  // namespace

namespace {

// Sweeps through the lines of the demo campaign's square, room (0, 0) of
// "Town": a brick wall at column 0 from row 8, the grass floor at row 24
// (y 192) with the pool's boardwalk at columns 12..19 and the pool's water
// surface two rows below it (y 208).
class DemoRoomSweepTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        NGameOctree::DestroyInstance();
        ASSERT_TRUE(NStreamMgr::GetInstance()->AddPackFile(QV_BINARY_DIR "/bin/Quorvane.ypk"));
        game->LoadCampaign("HXB.qdd", false, false);
        game->LoadMap("Town");
        game->GetRoomTravel().SetCurrentRoom(RoomCoords{0, 0});
        MakeLines();
        mover = Mover::Make<NCollisionBox>(new NEntity());
        static_cast<NCollisionBox*>(mover->primitive.get())->SetExtents(NVec3(4.0f, 6.0f, 1.0f));
    }

    void TearDown() override
    {
        mover.reset();
        delete game->GetWorldEntity();
        QuorvaneGameInternal::State(*game).worldEntity = nullptr;
        QuorvaneGameInternal::State(*game).pendingEntityInstances.free();
        game->GetWorldMap().ClearRooms();
        game->GetWorldMap().Reset();
        NGameOctree::DestroyInstance();
        apptest::QuorvaneGameTest::TearDown();
    }

    // Room activation hands the region's segments to the world entity,
    // which makes the lines.
    void MakeLines()
    {
        QuorvaneGameInternal::State(*game).worldEntity = new WorldEntity();
        game->GetRoomTravel().ActivateRoom();
        ASSERT_GT(game->GetWorldEntity()->collision->GetPrimitives().count, 10u);
        ASSERT_NE(game->GetWorldEntity()->collision->GetPrimitive(NHashedString("LD_0")), nullptr);
    }

    // The closing position, and the line types met on the way.
    NVec3 Sweep(const NVec3& from, const NVec3& to, std::vector<int>* types = nullptr)
    {
        NUtilVector<NCollisionResult> results;
        NGameOctree::GetInstance()->SweepCollision(results, mover->primitive.get(), from, to, 0, ~0ull);
        for (uint32_t i = 0; types != nullptr && i + 1 < results.count; ++i) {
            CollisionLineDef* line = Cast<CollisionLineDef>(results[i].other);
            types->push_back(line != nullptr ? line->GetCollisionType() : -1);
        }
        const NVec3 end = results[results.count - 1].position;
        results.free();
        return end;
    }

    std::unique_ptr<Mover> mover;
};

TEST_F(DemoRoomSweepTest, ABoxLandsSlidesAndSwims)
{
    const float skin = NGameOctree::GetInstance()->GetSkinWidth();
    std::vector<int> types;
    NVec3 end = Sweep(NVec3(60.0f, 160.0f, 0.0f), NVec3(60.0f, 210.0f, 0.0f), &types);
    EXPECT_FLOAT_EQ(end.x, 60.0f);
    EXPECT_NEAR(end.y, 192.0f - 6.0f, 2.0f * skin) << "its bottom on the grass";
    EXPECT_LE(end.y, 186.0f);
    EXPECT_EQ(types, std::vector<int>{1});

    end = Sweep(NVec3(30.0f, 100.0f, 0.0f), NVec3(0.0f, 120.0f, 0.0f));
    EXPECT_NEAR(end.x, 8.0f + 4.0f, 2.0f * skin) << "stopped by the brick wall's face";
    EXPECT_GE(end.x, 12.0f);
    EXPECT_FLOAT_EQ(end.y, 120.0f) << "and slid down along it";

    types.clear();
    end = Sweep(NVec3(128.0f, 170.0f, 0.0f), NVec3(128.0f, 210.0f, 0.0f), &types);
    EXPECT_NEAR(end.y, 192.0f - 6.0f, 2.0f * skin) << "the boardwalk holds it";
    EXPECT_EQ(types, std::vector<int>{3});

    // Under the boardwalk, into the water and out into the air above it.
    types.clear();
    end = Sweep(NVec3(128.0f, 198.0f, 0.0f), NVec3(128.0f, 226.0f, 0.0f), &types);
    EXPECT_FLOAT_EQ(end.y, 226.0f) << "water does not stop it";
    EXPECT_EQ(types, std::vector<int>{4}) << "but its surface is touched";

    types.clear();
    end = Sweep(NVec3(128.0f, 226.0f, 0.0f), NVec3(128.0f, 198.0f, 0.0f), &types);
    EXPECT_FLOAT_EQ(end.y, 198.0f);
    EXPECT_EQ(types, std::vector<int>{0x80}) << "leaving, the open side above the water";
}

// The street, room (1, 0), 256 units east, scrolls with the square: its
// floor at y 192 is grass, ice, grass, toxic water, grass, moss and grass.
// A box whose bottom lies on the floor exactly (as a thing placed there
// does) slides along it across the seams between the kinds of ground.
TEST_F(DemoRoomSweepTest, ABoxOnTheFloorSlidesOverTheSeamsOfItsGround)
{
    const struct {
        float from, to;  // x within the street
        const char* what;
    } kSlides[] = {
        {216.0f, 136.0f, "west over grass, moss and grass (seams at 208 and 160)"},
        {136.0f, 216.0f, "and back east"},
        {92.0f, 8.0f, "west over grass, ice and grass (seams at 88 and 32)"},
        {8.0f, 92.0f, "and back east"},
    };
    const float halfHeight = 6.0f;
    for (const auto& slide : kSlides) {
        SCOPED_TRACE(slide.what);
        std::vector<int> types;
        const NVec3 end = Sweep(NVec3(256.0f + slide.from, 192.0f - halfHeight, 0.0f),
                                NVec3(256.0f + slide.to, 192.0f - halfHeight, 0.0f), &types);
        EXPECT_FLOAT_EQ(end.x, 256.0f + slide.to);
        EXPECT_FLOAT_EQ(end.y, 192.0f - halfHeight);
        EXPECT_TRUE(types.empty()) << "met " << types.size() << " lines, the first of type " << types[0];
    }
}

}  // namespace
