// The tile meshes and the world entities under a real GL context: vertices
// read back from the buffers, the depth table and forces, animation frames
// and batches, the mesh swap and the matrices the entities answer.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexStream.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/MaterialTestSupport.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/DefaultEntitiesHost.h"
#include "engine/foundation/InstalledHost.h"
#include "game/render/DefaultRenderHost.h"
#include "game/world/RoomTravel.h"
#include "game/world/WorldEntity.h"
#include "game/world/WorldMesh.h"
#include "game/world/tests/WorldTestSupport.h"

namespace {

// A map of one tile set at atlas (0.25, 0.5) with texel 1/512; tile (t, 0)
// collides as type t.
class WorldMeshTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A test stops here if no GL context opens, since the mesh buffers need one.
        ASSERT_TRUE(NGLTestContext::Open()) << NGLTestContext::Error();
        TileSet tileSet;
        tileSet.u = 0.25f;
        tileSet.v = 0.5f;
        tileSet.texelU = tileSet.texelV = 1.0f / 512.0f;
        // One collision row of ten columns, index column + row, so tile (t, 0) is type t and any
        // row above 0 or column above 9 falls outside the table.
        tileSet.collisionRows = 1;
        tileSet.collisionColumns = 10;
        for (uint8_t type = 0; type < 10; ++type)
            tileSet.collision.push(type);
        map.tileSets.push(tileSet);
    }

    void TearDown() override
    {
        // The tile sets are freed while the context is still open.
        map.tileSets.free();
        NGLTestContext::Close();
    }

    // Every cell of the room no tile.
    WorldMapRoom& EmptyRoom(int x, int y)
    {
        // Creating a room fills it with static tile (0, 0), so both layers are reset to no tile,
        // leaving only the cells a test sets.
        WorldMapRoom& room = map(x, y);
        for (TileCell& cell : room.back)
            cell = TileCell{-1, -1, MapFormat::kCellNone, 0};
        for (TileCell& cell : room.fore)
            cell = TileCell{-1, -1, MapFormat::kCellNone, 0};
        return room;
    }

    static std::vector<float> ReadStream(NMesh& mesh, int stream, int floats)
    {
        // Copies the first floats values of the stream and unlocks it; the caller must not ask for
        // more floats than the stream holds.
        const float* data = static_cast<const float*>(mesh.streamSet->LockStream(stream, false));
        std::vector<float> values(data, data + floats);
        mesh.streamSet->UnlockStream(stream);
        return values;
    }

    // The meshes say what they leave out in the log.
    worldtest::LentCore core{true};
    WorldMap map;
};

// The world entity draws with the cameras the hosts give: the camera
// components' default and the second 2-D camera of the pipeline.
class CamerasEntitiesHost : public NInstalledHost<NDefaultEntitiesHost> {
public:
    // Components asking for a default camera get first.
    NCamera* GetDefaultCameraForComponents() override { return &first; }
    NCamera first{60.0f, 256.0f / 224.0f, 1.0f, 100.0f};
};

class SecondCameraRenderHost : public NInstalledHost<DefaultRenderHost> {
public:
    // Slot 1 of the 2-D cameras holds second, which the other meshes draw with.
    SecondCameraRenderHost() { objects.cameras2D[1] = &second; }
    NCamera second{60.0f, 256.0f / 224.0f, 1.0f, 100.0f};
};

TEST_F(WorldMeshTest, AStaticCellIsOneQuadAtItsPlaceWithItsAtlasRectangle)
{
    // Cell positions are taken relative to the current room, (4, 1).
    RoomTravel(map).SetCurrentRoom(RoomCoords{4, 1});
    WorldMapRoom& room = EmptyRoom(5, 1);
    // Index 3 * 28 + 2 is column 3, row 2 of room (5, 1).
    room.back[3 * 28 + 2] = TileCell{5, 7, MapFormat::kCellStatic, 0};
    room.back[4 * 28 + 2] = TileCell{-1, 7, MapFormat::kCellStatic, 0};
    room.back[5 * 28 + 2] = TileCell{5, -1, MapFormat::kCellStatic, 0};
    room.back[6 * 28 + 2] = TileCell{5, 7, MapFormat::kCellStatic, 3};  // no such tile set
    WorldMesh mesh;
    // Rooms from (4, 1) up to but not including (6, 2): two rooms.
    mesh.Build(map, RoomCoords{4, 1}, RoomCoords{6, 2}, false);
    ASSERT_EQ(mesh.quadCount, 1u) << "no tile, no row or no tile set draws nothing";
    // Each room reserves 32 * 28 = 896 cells of four vertices, 3584, here for two rooms.
    EXPECT_EQ(mesh.reservedVertices, 2u * 3584u);
    ASSERT_NE(mesh.streamSet, nullptr);
    const float d = 1.0f / 512.0f;
    const std::vector<float> positions = ReadStream(mesh, 0, 12);
    // Room (5, 1) is one room, 32 * 8 = 256 pixels, right of the current one, so column 3 sits at
    // x 256 + 24 = 280 and row 2 at y 16; the quad spans 8 pixels each way.
    EXPECT_EQ(positions, (std::vector<float>{280, 16, 15, 288, 16, 15, 280, 24, 15, 288, 24, 15}));
    const std::vector<float> atlas = ReadStream(mesh, 1, 8);
    // Each tile is 8 texels: u = 0.25 + 5 * 8 * d and v = 0.5 + 7 * 8 * d, spanning 8 texels each
    // way.
    const std::vector<float> want = {0.25f + 40 * d, 0.5f + 56 * d, 0.25f + 48 * d, 0.5f + 56 * d,
                                     0.25f + 40 * d, 0.5f + 64 * d, 0.25f + 48 * d, 0.5f + 64 * d};
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_FLOAT_EQ(atlas[i], want[i]) << i;
    uint16_t* indices = LockIndexBuffer16(*mesh.indexBuffer);
    ASSERT_NE(indices, nullptr);
    // Two triangles per quad over its four vertices.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    UnlockIndexBuffer16(*mesh.indexBuffer);

    // A region of 4 x 3 rooms reserves room for all its cells.
    mesh.Build(map, RoomCoords{0, 0}, RoomCoords{4, 3}, true);
    // 12 rooms times 3584 vertices.
    EXPECT_EQ(mesh.reservedVertices, 43008u);
    EXPECT_EQ(mesh.quadCount, 0u);
    EXPECT_EQ(mesh.streamSet, nullptr) << "nothing to draw: no buffers";
}

TEST_F(WorldMeshTest, DepthsAndForces)
{
    const struct {
        uint8_t type;
        bool fore, overworld, animated;
        float depth;
    } table[] = {
        {1, false, false, false, -2}, {0, true, false, false, -1}, {4, false, false, false, 1},
        {4, true, false, false, -1},  {9, false, false, false, 0}, {9, true, false, false, -1},
        {1, false, true, false, -1},  {1, false, true, true, 3},   {0, false, true, false, 1},
        {0, true, true, false, 1},    {2, false, false, false, -1}, {255, false, false, false, 2},
        {128, false, false, false, 1},
    };
    // The table pins the depth for each collision type, layer, overworld and animated flag
    // combination shown.
    for (const auto& row : table)
        EXPECT_EQ(TileAnaglyphDepth(row.type, row.fore, row.overworld, row.animated), row.depth)
            << int(row.type) << " " << row.fore << row.overworld << row.animated;

    NUtilVector<AnaglyphForce> forces;
    // As the cases below show, this force reaches columns 2 and 3 of row 0 for kind 0, and leaves
    // column 4, row 1 and kind 2 at their given value.
    forces.push(AnaglyphForce{2, 0, 2, 1, 5.0f});
    for (const auto& [column, row, kind, depth] : std::vector<std::tuple<int, int, int, float>>{
             {2, 0, 0, 5.0f}, {3, 0, 0, 5.0f}, {4, 0, 0, -2.0f}, {2, 1, 0, -2.0f}, {2, 0, 2, -2.0f}}) {
        float value = -2.0f;
        ApplyAnaglyphForces(forces, column, row, kind, value);
        EXPECT_EQ(value, depth) << column << "," << row << " kind " << kind;
    }
    // Overlapping at (3, 0), the second force is applied after the first.
    forces.push(AnaglyphForce{3, 0, 1, 1, 7.0f});
    float value = 0.0f;
    ApplyAnaglyphForces(forces, 3, 0, 0, value);
    EXPECT_EQ(value, 7.0f) << "the later force wins";
    forces.free();
}

TEST_F(WorldMeshTest, AnimationFramesAndBatches)
{
    AnimatedTile tile;
    for (int frame = 0; frame < 4; ++frame)
        tile.frames.push(AnimatedTileFrame{frame, 0});
    tile.period = 1.0f;
    // With a period of 1, time 2.6 and 0.9 pick frame 2 of four.
    EXPECT_EQ(AnimatedFrameIndex(tile, 2.6f, 0.9f), 2);
    tile.period = 0.0f;
    // A period of zero or less gives frame 0; an empty frame list gives -1.
    EXPECT_EQ(AnimatedFrameIndex(tile, 2.6f, 0.0f), 0) << "no period: frame 0";
    tile.period = -1.0f;
    EXPECT_EQ(AnimatedFrameIndex(tile, 2.6f, 0.0f), 0);
    AnimatedTile empty;
    empty.period = 1.0f;
    EXPECT_EQ(AnimatedFrameIndex(empty, 2.6f, 0.0f), -1) << "no frame: nothing";

    tile.period = 0.5f;
    tile.tileSet = 0;
    map.tileSets[0].animatedTiles.push(tile);
    tile.frames.free();
    // Two rooms of 150 animated cells each; the cell pointing at animated entry 9 is skipped since
    // the list holds only entry 0, leaving 300 cells.
    for (int x = 0; x < 2; ++x) {
        WorldMapRoom& room = EmptyRoom(x, 0);
        for (int cell = 0; cell < 150; ++cell)
            room.back[cell] = TileCell{0, 0, MapFormat::kCellAnimated, 0};
        room.back[200] = TileCell{9, 0, MapFormat::kCellAnimated, 0};  // outside the list
    }
    DynWorldMesh mesh;
    mesh.CollectTiles(map, RoomCoords{0, 0}, RoomCoords{2, 1}, false);
    ASSERT_EQ(mesh.cells.count, 300u);
    // Cell 150 is the first of room (1, 0), column 0, at x 256.
    EXPECT_EQ(mesh.cells[150].x, 256.0f);
    EXPECT_EQ(mesh.cells[0].z, 14.0f);
    EXPECT_EQ(mesh.phases.count, 128u);
    mesh.RenderWith(NRenderer::GetInstance(), nullptr);
    // Cells go out in batches of at most 128: 128 + 128 + 44 = 300.
    EXPECT_EQ(std::vector<int32_t>(mesh.lastBatches.items, mesh.lastBatches.items + mesh.lastBatches.count),
              (std::vector<int32_t>{128, 128, 44}));
    // Releasing the dynamic buffers leaves no stream set, and rendering draws no batches until
    // RenewDynamic restores them.
    mesh.ReleaseDynamic();
    EXPECT_EQ(mesh.streamSet, nullptr);
    mesh.RenderWith(NRenderer::GetInstance(), nullptr);
    EXPECT_EQ(mesh.lastBatches.count, 0u) << "nothing while the device is gone";
    mesh.RenewDynamic();
    mesh.RenderWith(NRenderer::GetInstance(), nullptr);
    EXPECT_EQ(mesh.lastBatches.count, 3u) << "and again after the reset";
    mesh.ClearTiles();
    EXPECT_EQ(mesh.cells.count, 0u);
}

TEST_F(WorldMeshTest, SixteenBitIndicesNeverWrap)
{
    // Twenty full rooms are 20 * 896 = 17920 static quads, more than 16-bit indices reach.
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 4; ++y) {
            WorldMapRoom& room = map(x, y);
            for (TileCell& cell : room.back)
                cell = TileCell{1, 0, MapFormat::kCellStatic, 0};
        }
    }
    WorldMesh mesh;
    LogCapture log;
    mesh.Build(map, RoomCoords{0, 0}, RoomCoords{5, 4}, false);
    // Only 16384 quads, 65536 vertices, are kept; the rest are left out with a single log line.
    EXPECT_EQ(mesh.quadCount, 16384u);
    EXPECT_EQ(mesh.reservedVertices, 65536u);
    EXPECT_EQ(log.CountLinesWith({"left out"}), 1);
    uint16_t* indices = LockIndexBuffer16(*mesh.indexBuffer);
    // The last index of the last quad is 16383 * 4 + 3 = 65535, the largest 16-bit value.
    EXPECT_EQ(indices[16383 * 6 + 5], 65535);
    UnlockIndexBuffer16(*mesh.indexBuffer);
}

TEST_F(WorldMeshTest, EntitiesSwapTheirMeshesAndAnswerTheMatrices)
{
    CamerasEntitiesHost entities;
    SecondCameraRenderHost picture;
    WorldEntity entity;
    NRenderableComponent* renderables = entity.renderables;
    NRenderableInterface* back1 = renderables->GetRenderable(NHashedString("Mesh1Back"));
    NRenderableInterface* back2 = renderables->GetRenderable(NHashedString("Mesh2Back"));
    ASSERT_NE(back1, nullptr);
    ASSERT_NE(back2, nullptr);
    // Mesh1Back starts visible and Mesh2Back hidden.
    EXPECT_TRUE(back1->visible);
    EXPECT_FALSE(back2->visible);
    // Each swap toggles the current back between the two meshes, and the other back and fore
    // pointers follow.
    entity.SwapMeshes();
    EXPECT_EQ(entity.names.currentBack, NHashedString("Mesh2Back"));
    EXPECT_EQ(entity.names.otherBackMesh, back1);
    entity.SwapMeshes();
    EXPECT_EQ(entity.names.currentBack, NHashedString("Mesh1Back"));
    EXPECT_EQ(entity.names.otherForeMesh, renderables->GetRenderable(NHashedString("Mesh2Fore")));

    // The other meshes draw with the second camera, the current ones with
    // the first (as the camera component gives it).
    picture.second.SetPosition(NVec3(400.0f, 112.0f, -17.0f));
    materialtest::CaptureMapping mapping("wvpMat");
    // The captured wvpMat for the other mesh comes from the second camera, for the current one
    // from the entity's camera.
    ASSERT_TRUE(entity.InformShaderParam(&mapping, NHashedString(), back2));
    const NMatrix other = mapping.matrixValue;
    ASSERT_TRUE(entity.InformShaderParam(&mapping, NHashedString(), back1));
    const NMatrix current = mapping.matrixValue;
    const NMatrix first = entity.camera->GetCameraMatrix();
    const NMatrix second = picture.second.GetViewProjectionMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(current.m[i], first.m[i]) << i;
        EXPECT_FLOAT_EQ(other.m[i], second.m[i]) << i;
    }
    EXPECT_NE(current.m[12], other.m[12]);
}

}  // namespace
