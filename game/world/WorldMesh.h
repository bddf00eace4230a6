#pragma once
// The tile meshes of the active region: one textured quad of 8 x 8 world
// units per drawn cell, from the world-tile atlas.
//
//  - WorldMesh bakes the static and custom cells of one layer of the region
//    into one static vertex set and index buffer at activation: one draw.
//  - DynWorldMesh keeps a list of the animated cells and rewrites fixed
//    dynamic buffers of 128 quads batch by batch every time it is drawn, the
//    frame of each cell chosen by the game's fixed clock.
//
// Vertices: POSITION (x, y, z), TEXCOORD0 (atlas u, v), TEXCOORD1 (the
// tile's anaglyph depth), one stream each; a quad is top-left, top-right,
// bottom-left, bottom-right with indices n, n+2, n+1, n+1, n+2, n+3. Depth z
// is 15 (back) and -5 (fore) for WorldMesh, 14 and -6 for DynWorldMesh.
//
// Indices are 16 bits, so one WorldMesh holds at most 16,384 cells (about 18
// full rooms); cells past that are left out with one log line.
//
// Main thread only; buffers need the renderer's GL context (without it a
// build collects nothing to draw).

#include <cstdint>

#include "engine/foundation/UtilVector.h"
#include "engine/renderer/Mesh.h"
#include "game/world/WorldMap.h"

// The anaglyph depth of a tile by its collision type; fore-layer tiles come
// no farther back than -1 unless on the overworld map.
float TileAnaglyphDepth(uint8_t type, bool fore, bool overworld, bool animated);
// For a static cell (kind 0), the depth of the last force of the list whose
// rectangle holds the tile; other kinds are left alone.
void ApplyAnaglyphForces(const NUtilVector<AnaglyphForce>& forces, int32_t column, int32_t row, int32_t kind,
                         float& depth);

// The frame of an animated tile shown at a time (seconds) with a phase
// offset (0..1): -1 when the tile has no frame or no positive period.
int32_t AnimatedFrameIndex(const AnimatedTile& tile, float time, float phase);

class WorldMesh : public NMesh {
public:
    static constexpr float kBackDepth = 15.0f;
    static constexpr float kForeDepth = -5.0f;

    WorldMesh();
    // Releases the buffers.
    ~WorldMesh() override;

    // Rebuilds the buffers from the static and custom cells of one layer of
    // rooms first..end (exclusive), placed from the map's current room.
    void Build(const WorldMap& map, const RoomCoords& first, const RoomCoords& end, bool fore);

    // Of the last build: the cells drawn and the vertices the scratch room
    // held.
    uint32_t quadCount = 0;
    uint32_t reservedVertices = 0;
};

// An animated cell of the region, its tile pointing into its tile set's list
// (cleared, never followed, when the tile sets go).
struct AnimatedCell {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    const AnimatedTile* tile = nullptr;
    float texelU = 0.0f;
    float texelV = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    bool fore = false;
};

class DynWorldMesh : public NMesh {
public:
    static constexpr float kBackDepth = 14.0f;
    static constexpr float kForeDepth = -6.0f;
    static constexpr int kBatchQuads = 128;
    static constexpr int kPhaseCount = 128;

    // Makes its buffers and phases (RenewDynamic) and joins the renderer's
    // resource list.
    DynWorldMesh();
    ~DynWorldMesh() override;

    void CollectTiles(const WorldMap& map, const RoomCoords& first, const RoomCoords& end, bool fore);
    void ClearTiles();

    // Writes and draws the cells in batches of at most 128 quads.
    void RenderWith(NRenderer* renderer, NRenderableInst* instance) override;
    // The buffers and phases go with the GL device and come back with it
    // (new random phases).
    void ReleaseDynamic() override;
    void RenewDynamic() override;

    NUtilVector<AnimatedCell> cells;
    NUtilVector<float> phases;  // kPhaseCount values in [0, 1) while renewed
    // The quads of each batch the last draw sent.
    NUtilVector<int32_t> lastBatches;

private:
    // The tile sets the cells point into, for their collision types; from
    // the last collection.
    const NUtilVector<TileSet>* tileSets = nullptr;
    bool registered = false;
};
