// The region's tile meshes (see WorldMesh.h).

#include "game/world/WorldMesh.h"

#include <cmath>

#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexStream.h"
#include "game/world/RoomTravel.h"
#include "game/world/WorldHost.h"

namespace {

using namespace MapFormat;

// A quad is four vertices and two triangles, or six indices; every buffer size and every quad
// offset in Build, RenderWith and RenewDynamic is worked out from these two counts.
constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;
// 16-bit indices reach this many vertices.
constexpr uint32_t kMaxVertices = 65536;
// The cells of one layer of one room; multiplied by the room count, it sizes Build's scratch
// buffers before any cell is visited.
constexpr uint32_t kCellsPerRoom = uint32_t(kCellsPerLayer);

// The same values index the descriptor array in DescribeStreams and name the streams RenderWith
// locks, so the two must keep this order.
enum TileStream { STREAM_POSITION, STREAM_ATLAS, STREAM_DEPTH, STREAM_COUNT };

// Where one quad's four vertices go.
struct TileQuadTarget {
    // Each array is indexed by vertex number times its stride, so each must hold at least
    // firstVertex + 4 vertices for every quad written.
    float* positions;  // 3 floats a vertex
    float* atlas;      // 2 floats a vertex
    float* depths;     // 1 float a vertex
};

// The atlas rectangle of tile (column, row) of a tile set at (u, v) with
// texel size (du, dv).
struct TileQuad {
    float x, y, z;
    float u, v, du, dv;
    int32_t column, row;
    float depth;
};

// Corner bit 0 picks the right edge and bit 1 the bottom, giving the order top-left, top-right,
// bottom-left, bottom-right. Atlas edges are u or v plus the tile's pixel offset times the texel
// size: with a tile size of 8, column 2 spans u + 16 du to u + 24 du.
void WriteTileQuad(const TileQuadTarget& target, uint32_t firstVertex, const TileQuad& quad)
{
    const float size = float(kTileSize);
    const float left = quad.u + size * float(quad.column) * quad.du;
    const float right = quad.u + (size * float(quad.column) + size) * quad.du;
    const float top = quad.v + size * float(quad.row) * quad.dv;
    const float bottom = quad.v + (size * float(quad.row) + size) * quad.dv;
    for (uint32_t corner = 0; corner < kVerticesPerQuad; ++corner) {
        const bool isRight = (corner & 1) != 0;
        const bool isBottom = (corner & 2) != 0;
        const uint32_t vertex = firstVertex + corner;
        target.positions[vertex * 3 + 0] = quad.x + (isRight ? size : 0.0f);
        target.positions[vertex * 3 + 1] = quad.y + (isBottom ? size : 0.0f);
        target.positions[vertex * 3 + 2] = quad.z;
        target.atlas[vertex * 2 + 0] = isRight ? right : left;
        target.atlas[vertex * 2 + 1] = isBottom ? bottom : top;
        target.depths[vertex] = quad.depth;
    }
}

// The two triangles are n, n+2, n+1 and n+1, n+2, n+3 over WriteTileQuad's corner order. The
// 16-bit casts hold because Build never places a vertex past kMaxVertices - 1.
void WriteQuadIndices(uint16_t* indices, uint32_t firstVertex)
{
    const uint16_t n = uint16_t(firstVertex);
    const uint16_t order[kIndicesPerQuad] = {n, uint16_t(n + 2), uint16_t(n + 1),
                                             uint16_t(n + 1), uint16_t(n + 2), uint16_t(n + 3)};
    for (int i = 0; i < kIndicesPerQuad; ++i)
        indices[i] = order[i];
}

// Strides are 12, 8 and 4 bytes. The dynamic flag marks the buffers that RenderWith rewrites on
// every draw.
void DescribeStreams(NVertStr* descriptors, const float* positions, const float* atlas, const float* depths,
                     bool dynamic)
{
    descriptors[STREAM_POSITION] = {positions, 3 * int(sizeof(float)), STREAM_USAGE_POSITION, dynamic};
    descriptors[STREAM_ATLAS] = {atlas, 2 * int(sizeof(float)), STREAM_USAGE_TEXCOORD0, dynamic};
    descriptors[STREAM_DEPTH] = {depths, int(sizeof(float)), STREAM_USAGE_TEXCOORD1, dynamic};
}

// Build and RenderWith each ask at the time they run, so the overworld depth rules follow the map
// current at that moment.
bool IsOverworldMap()
{
    return WorldHost::Get().GetRoomTravel().IsOverworldMap();
}

// One generator for the process, made on its first call; each RenewDynamic draws its next
// kPhaseCount values, so the phases differ from one renewal to the next.
NMersenne& PhaseRandom()
{
    static NMersenne random;
    return random;
}

// The rooms of first..end, in 64 bits; 0 for an empty or inverted range.
uint64_t RoomCount(const RoomCoords& first, const RoomCoords& end)
{
    // The differences are taken in 64 bits so extreme coordinates cannot overflow; first (0, 0)
    // and end (3, 2) give 6 rooms.
    const int64_t width = int64_t(end.x) - int64_t(first.x);
    const int64_t height = int64_t(end.y) - int64_t(first.y);
    return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
}

// Calls visit(cell, roomX, roomY, column, row, x, y) for each cell of the
// layer in the existing rooms of [first, end), x and y its top-left corner
// relative to the current room.
template <typename Visit>
void ForEachRegionCell(const WorldMap& map, const RoomCoords& first, const RoomCoords& end, bool fore, Visit visit)
{
    // Rooms and, within each room, cells are visited column by column; Build's vertex order and
    // the order of DynWorldMesh's cell list both follow this walk.
    for (int32_t roomX = first.x; roomX < end.x; ++roomX) {
        for (int32_t roomY = first.y; roomY < end.y; ++roomY) {
            if (!map.RoomExists(roomX, roomY))
                continue;
            const WorldMapRoom& room = map.GetRoom(roomX, roomY);
            // The current room starts at 0, and the room one to its right starts at kRoomWidth.
            const float ox = float((roomX - map.GetCurrentRoom().x) * kRoomWidth);
            const float oy = float((roomY - map.GetCurrentRoom().y) * kRoomHeight);
            for (int32_t column = 0; column < kRoomColumns; ++column) {
                for (int32_t row = 0; row < kRoomRows; ++row)
                    visit(room.GetCell(column, row, fore), roomX, roomY, column, row, ox + float(kTileSize * column),
                          oy + float(kTileSize * row));
            }
        }
    }
}

}  // namespace

// ============================================================================
// Depths and frames
// ============================================================================

float TileAnaglyphDepth(uint8_t type, bool fore, bool overworld, bool animated)
{
    // Empty cells, and type 255, sit farthest back at 2 (1 on the overworld). Liquids and
    // platforms sit at 1, solid kinds at -2 and hazards at -1. On the overworld, solid tiles
    // return before the fore clamp: 3 if animated, -1 otherwise. Off the overworld, a fore-layer
    // water tile goes from 1 to -1.
    float depth = 0.0f;
    switch (type) {
    case kCollisionEmpty:
    case 255: depth = overworld ? 1.0f : 2.0f; break;
    case kCollisionPlatform:
    case kCollisionWater:
    case kCollisionToxic:
    case uint8_t(kCollisionLiquidSide): depth = 1.0f; break;
    case kCollisionSolid:
    case kCollisionLowGrip:
    case kCollisionNoHug:
    case kCollisionSilent:
        if (overworld)
            return animated ? 3.0f : -1.0f;
        depth = -2.0f;
        break;
    case kCollisionHazard: depth = -1.0f; break;
    default: depth = 0.0f; break;
    }
    // The fore layer stays in front of the sprites.
    if (!overworld && fore && depth > -1.0f)
        depth = -1.0f;
    return depth;
}

// The whole list is scanned without stopping, so a later matching force overrides an earlier one.
// A force with x 4 and dx 2 covers columns 4 and 5; one with dx or dy of 0 or less matches
// nothing.
void ApplyAnaglyphForces(const NUtilVector<AnaglyphForce>& forces, int32_t column, int32_t row, int32_t kind,
                         float& depth)
{
    if (kind != kCellStatic)
        return;
    for (uint32_t index = 0; index < forces.count; ++index) {
        const AnaglyphForce& force = forces[index];
        // In 64 bits: a force's end may lie past the int range.
        if (column >= force.x && int64_t(column) < int64_t(force.x) + force.dx && row >= force.y &&
            int64_t(row) < int64_t(force.y) + force.dy)
            depth = force.depth;
    }
}

// The frame is trunc(frames × (time / period + phase)) wrapped into 0..frames-1. With 4 frames,
// period 2, time 3 and no random phase, passes is 1.5, step is 6 and the frame is 2.
int32_t AnimatedFrameIndex(const AnimatedTile& tile, float time, float phase)
{
    const int64_t frameCount = int64_t(tile.frames.count);
    if (frameCount == 0)
        return -1;
    if (!(tile.period > 0.0f) || !std::isfinite(tile.period))
        return 0;
    float passes = time / tile.period;
    if (tile.randomPhase)
        passes += phase;
    // The product is truncated in double, so a huge or infinite time gives a value the next check
    // can reject.
    const double step = std::trunc(double(float(frameCount) * passes));
    if (!std::isfinite(step))
        return 0;
    const double frame = std::fmod(step, double(frameCount));
    // fmod keeps the sign of step, so a negative step is brought into range: step -1 with 4 frames
    // gives 3.
    return int32_t(frame < 0.0 ? frame + double(frameCount) : frame);
}

// ============================================================================
// WorldMesh
// ============================================================================

WorldMesh::WorldMesh() {}

WorldMesh::~WorldMesh() { ReleaseBuffers(); }

void WorldMesh::Build(const WorldMap& map, const RoomCoords& first, const RoomCoords& end, bool fore)
{
    // Earlier buffers are dropped and quadCount is reset first, so a build that produces nothing
    // leaves the mesh empty rather than showing the old tiles.
    ReleaseBuffers();
    quadCount = 0;
    const float z = fore ? kForeDepth : kBackDepth;
    const bool overworld = IsOverworldMap();
    const uint64_t rooms = RoomCount(first, end);
    // Room for every cell of the region, but never past what 16-bit indices
    // reach: the vertices of more cells could not be drawn.
    const uint64_t wanted = rooms * kCellsPerRoom * kVerticesPerQuad;
    // The count is worked out in 64 bits before the cap, so a large room count cannot wrap before
    // it is compared.
    reservedVertices = uint32_t(wanted < kMaxVertices ? wanted : kMaxVertices);
    NUtilVector<float> positions;
    NUtilVector<float> atlas;
    NUtilVector<float> depths;
    NUtilVector<uint16_t> indices;
    // The scratch arrays span the whole reserved range, but only the first vertexCount vertices
    // are filled and uploaded.
    positions.setSize(reservedVertices * 3);
    atlas.setSize(reservedVertices * 2);
    depths.setSize(reservedVertices);
    indices.setSize(reservedVertices / kVerticesPerQuad * kIndicesPerQuad);
    const TileQuadTarget target = {positions.items, atlas.items, depths.items};

    // vertexCount is both the number of vertices written and the first vertex of the next quad;
    // that quad's indices start at vertexCount / 4 × 6.
    uint32_t vertexCount = 0;
    uint32_t leftOut = 0;
    const auto addQuad = [&](const TileCell& cell, int32_t roomX, int32_t roomY, int32_t column, int32_t row,
                             float x, float y) {
        // Animated cells are skipped here; DynWorldMesh::CollectTiles gathers them instead.
        if (cell.kind != kCellStatic && cell.kind != kCellCustom)
            return;
        TileQuad quad;
        // A cell whose tile cannot be resolved draws nothing and does not count toward the cap.
        if (!map.ResolveCellTile(cell, quad.column, quad.row))
            return;
        // Once the reserve is full, each later drawable cell is only counted; the walk still
        // finishes so the log gives the full number left out.
        if (vertexCount + kVerticesPerQuad > reservedVertices) {
            ++leftOut;
            return;
        }
        const TileSet& tileSet = map.tileSets[uint32_t(cell.tileSet)];
        // Depth comes from the collision type stored in the map for this room cell, and a force on
        // the tile's own set may then replace it.
        quad.depth =
            TileAnaglyphDepth(map.GetCellCollisionType(roomX, roomY, column, row, fore), fore, overworld, false);
        ApplyAnaglyphForces(tileSet.anaglyphForces, quad.column, quad.row, cell.kind, quad.depth);
        quad.x = x;
        quad.y = y;
        quad.z = z;
        quad.u = tileSet.u;
        quad.v = tileSet.v;
        quad.du = tileSet.texelU;
        quad.dv = tileSet.texelV;
        WriteTileQuad(target, vertexCount, quad);
        WriteQuadIndices(&indices[vertexCount / kVerticesPerQuad * kIndicesPerQuad], vertexCount);
        vertexCount += kVerticesPerQuad;
    };
    ForEachRegionCell(map, first, end, fore, addQuad);
    // One log line per build, however many cells were dropped.
    if (leftOut > 0)
        NLogger::Log(FormatTempString("Tile mesh: %u cells of the region's %s layer left out: 16-bit indices "
                                      "reach %u cells",
                                      leftOut, fore ? "fore" : "back", kMaxVertices / kVerticesPerQuad));

    NRenderer* renderer = NRenderer::PeekInstance();
    // Without an initialised renderer the cells are still walked, but nothing is uploaded and
    // quadCount stays 0.
    if (vertexCount > 0 && renderer != nullptr && renderer->IsInitialised()) {
        NVertStr descriptors[STREAM_COUNT];
        DescribeStreams(descriptors, positions.items, atlas.items, depths.items, false);
        // quadCount is set only when the buffers were created.
        if (CreateBuffers(descriptors, STREAM_COUNT, int(vertexCount), indices.items,
                          int(vertexCount / kVerticesPerQuad * kIndicesPerQuad)))
            quadCount = vertexCount / kVerticesPerQuad;
    }
    // The scratch arrays are freed on every path, including when nothing was uploaded.
    positions.free();
    atlas.free();
    depths.free();
    indices.free();
}

// ============================================================================
// DynWorldMesh
// ============================================================================

DynWorldMesh::DynWorldMesh() { RenewDynamic(); }

DynWorldMesh::~DynWorldMesh()
{
    // Unregistering happens only if RenewDynamic registered this mesh and a renderer still exists.
    ReleaseDynamic();
    if (registered) {
        if (NRenderer* renderer = NRenderer::PeekInstance())
            renderer->UnregisterResource(this);
    }
    cells.free();
    lastBatches.free();
}

void DynWorldMesh::CollectTiles(const WorldMap& map, const RoomCoords& first, const RoomCoords& end, bool fore)
{
    // Each collection replaces the earlier list rather than adding to it.
    cells.setSize(0);
    const float z = fore ? kForeDepth : kBackDepth;
    const auto collect = [&](const TileCell& cell, int32_t, int32_t, int32_t, int32_t, float x, float y) {
        // Only animated cells whose tile set index is in range are kept.
        if (cell.kind != kCellAnimated || cell.tileSet < 0 || uint32_t(cell.tileSet) >= map.tileSets.count)
            return;
        const TileSet& tileSet = map.tileSets[uint32_t(cell.tileSet)];
        // An index outside the list has nothing to show.
        if (cell.column < 0 || uint32_t(cell.column) >= tileSet.animatedTiles.count)
            return;
        AnimatedCell animated;
        animated.x = x;
        animated.y = y;
        animated.z = z;
        // A pointer into the tile set's list; it stays usable only while the map's tile sets are
        // unchanged, and ClearTiles nulls it.
        animated.tile = &tileSet.animatedTiles[uint32_t(cell.column)];
        animated.texelU = tileSet.texelU;
        animated.texelV = tileSet.texelV;
        animated.u = tileSet.u;
        animated.v = tileSet.v;
        animated.fore = fore;
        cells.push(animated);
    };
    ForEachRegionCell(map, first, end, fore, collect);
    // Kept so that RenderWith can find each tile's own set for its collision type and forces.
    tileSets = &map.tileSets;
}

void DynWorldMesh::ClearTiles()
{
    // The pointers are nulled before the list is dropped and its storage released.
    for (uint32_t index = 0; index < cells.count; ++index)
        cells[index].tile = nullptr;
    cells.setSize(0);
    cells.checkDeallocate();
    tileSets = nullptr;
}

void DynWorldMesh::RenderWith(NRenderer* renderer, NRenderableInst*)
{
    // Reset first, so after an early return the list shows that nothing was drawn.
    lastBatches.setSize(0);
    if (renderer == nullptr || streamSet == nullptr || indexBuffer == nullptr || cells.count == 0)
        return;
    // One clock reading per draw, so every cell is animated from the same time.
    const float time = NEntitiesHost::Get().GetFixedClock();
    const bool overworld = IsOverworldMap();
    for (uint32_t batchStart = 0; batchStart < cells.count; batchStart += kBatchQuads) {
        // Each batch rewrites the same buffers from vertex 0, so they only ever need to hold
        // kBatchQuads quads.
        float* positions = static_cast<float*>(streamSet->LockStream(STREAM_POSITION, true));
        float* atlas = static_cast<float*>(streamSet->LockStream(STREAM_ATLAS, true));
        float* depths = static_cast<float*>(streamSet->LockStream(STREAM_DEPTH, true));
        uint32_t written = 0;
        // If any lock fails, written stays 0; the streams are still unlocked and the batch is
        // skipped.
        if (positions != nullptr && atlas != nullptr && depths != nullptr) {
            const TileQuadTarget target = {positions, atlas, depths};
            const uint32_t batchEnd = batchStart + kBatchQuads < cells.count ? batchStart + kBatchQuads : cells.count;
            for (uint32_t index = batchStart; index < batchEnd; ++index) {
                const AnimatedCell& cell = cells[index];
                // Skipped cells leave no gap, because written counts only the quads actually
                // written.
                if (cell.tile == nullptr)
                    continue;
                // The phase is picked by cell index modulo 128, so cells 0 and 128 share one;
                // without renewed phases, every phase is 0.
                const float phase = phases.count == kPhaseCount ? phases[index % kPhaseCount] : 0.0f;
                const int32_t frame = AnimatedFrameIndex(*cell.tile, time, phase);
                if (frame < 0)
                    continue;
                TileQuad quad;
                quad.column = cell.tile->frames[uint32_t(frame)].column;
                quad.row = cell.tile->frames[uint32_t(frame)].row;
                // Collision and depth follow frame 0 of the tile's own set;
                // the forces follow the frame shown.
                const TileSet* owner = tileSets != nullptr && cell.tile->tileSet >= 0 &&
                                               uint32_t(cell.tile->tileSet) < tileSets->count
                                           ? &(*tileSets)[uint32_t(cell.tile->tileSet)]
                                           : nullptr;
                const uint8_t type =
                    owner != nullptr
                        ? owner->GetCollisionByte(cell.tile->frames[0].column, cell.tile->frames[0].row)
                        : uint8_t(kCollisionEmpty);
                quad.depth = TileAnaglyphDepth(type, cell.fore, overworld, true);
                if (owner != nullptr)
                    ApplyAnaglyphForces(owner->anaglyphForces, quad.column, quad.row, kCellStatic, quad.depth);
                quad.x = cell.x;
                quad.y = cell.y;
                quad.z = cell.z;
                quad.u = cell.u;
                quad.v = cell.v;
                quad.du = cell.texelU;
                quad.dv = cell.texelV;
                // Quads are packed from vertex 0 of the batch, which matches the fixed index
                // buffer built in RenewDynamic.
                WriteTileQuad(target, written * kVerticesPerQuad, quad);
                ++written;
            }
        }
        for (int stream = 0; stream < STREAM_COUNT; ++stream)
            streamSet->UnlockStream(stream);
        // Always true for a batch that wrote no quad, so nothing is drawn or recorded for it.
        if (written * kVerticesPerQuad < 2)
            continue;
        renderer->SetVertexStreams(streamSet);
        renderer->SetIndexBuffer(indexBuffer);
        // Two triangles per quad: a full batch of 128 quads draws 256 triangles.
        renderer->DrawIndexedTriangles(int(written * kVerticesPerQuad / 2));
        lastBatches.push(int32_t(written));
    }
}

void DynWorldMesh::ReleaseDynamic()
{
    ReleaseBuffers();
    phases.free();
}

void DynWorldMesh::RenewDynamic()
{
    NRenderer* renderer = NRenderer::PeekInstance();
    // The registered flag keeps repeated renewals from registering the mesh a second time.
    if (renderer != nullptr && !registered) {
        renderer->RegisterResource(this);
        registered = true;
    }
    phases.setSize(kPhaseCount);
    for (int index = 0; index < kPhaseCount; ++index) {
        // 31 random bits as a fraction of 2^31, kept below 1 in float.
        const float phase = float(double(PhaseRandom().NextU32() >> 1) / 2147483648.0);
        // A fraction just below 1 can round up to 1.0f when converted to float; it is clamped to
        // the largest float below 1.
        phases[uint32_t(index)] = phase < 1.0f ? phase : 0.99999994f;
    }
    // Phases are renewed even without a renderer, but buffers are made only with an initialised
    // renderer, and only when none exist yet.
    if (renderer == nullptr || !renderer->IsInitialised() || streamSet != nullptr)
        return;
    constexpr uint32_t vertices = kBatchQuads * kVerticesPerQuad;
    NUtilVector<float> zeros;
    // One zeroed array, sized for the widest stride of 3 floats, serves as the starting data for
    // all three streams.
    zeros.setSize(vertices * 3);
    for (uint32_t index = 0; index < zeros.count; ++index)
        zeros[index] = 0.0f;
    NUtilVector<uint16_t> indices;
    indices.setSize(kBatchQuads * kIndicesPerQuad);
    // Quad q always uses vertices 4q..4q+3, so the index buffer never changes and only the vertex
    // streams are rewritten per batch.
    for (uint32_t quad = 0; quad < uint32_t(kBatchQuads); ++quad)
        WriteQuadIndices(&indices[quad * kIndicesPerQuad], quad * kVerticesPerQuad);
    NVertStr descriptors[STREAM_COUNT];
    DescribeStreams(descriptors, zeros.items, zeros.items, zeros.items, true);
    CreateBuffers(descriptors, STREAM_COUNT, int(vertices), indices.items, int(indices.count));
    zeros.free();
    indices.free();
}
