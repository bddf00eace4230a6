#pragma once
// NMesh: the template renderable that holds geometry, one vertex stream set
// and one 16-bit index buffer drawn as triangles, lines or points. Fonts,
// glyph sets, backdrop and full-screen quads, sprites and world meshes are
// meshes. Geometry comes from code that fills the buffers itself, from the
// procedural builders below, or from ".m3d" files (LoadM3D; the file format
// itself is in M3D.h).
//
// Ownership: the mesh points at its buffers but never frees them on its own.
// Copies share them, the builders and LoadM3D replace the pointers without
// freeing what was there, and the destructor leaves them alone, so whoever
// gives a mesh buffers frees them (ReleaseBuffers) before the mesh goes or
// before it is built again:
//
//     NMesh quad;
//     BuildQuadMesh(&quad, width, height, false);
//     quad.material = &material;
//     renderer->AddToRenderGroup(&quad, groupId);
//     ...
//     renderer->RemoveFromAllRenderGroups(&quad);
//     quad.ReleaseBuffers();
//
// The buffers are static: they survive a device reset, so ReleaseDynamic and
// RenewDynamic do nothing here (subclasses with dynamic buffers override them).
//
// Main thread only; building and drawing need the renderer's GL context.

#include <cstdint>

#include "engine/renderer/Renderable.h"

class NVertexStreamSet;
struct NIndexBuffer16;
struct NVertStr;

enum NMeshPrimitiveType : uint32_t {
    MESH_PRIMITIVE_TRIANGLES = 0,  // indexed triangle list
    MESH_PRIMITIVE_LINES = 1,      // indexed line list
    MESH_PRIMITIVE_POINTS = 2,     // indexed points
};

class NMesh : public NRenderable {
public:
    NMesh();
    // Shares the other mesh's buffers and copies its primitive type; nothing
    // else (no material, no instances).
    NMesh(const NMesh& other);
    NMesh& operator=(const NMesh& other);
    // Resets the primitive type; the buffers are not freed (see above).
    ~NMesh() override;

    // Binds the streams and the index buffer (none unbinds, so another mesh's
    // indices are never drawn with these vertices) and draws everything bound
    // as the primitive type. Nothing without a stream set; an unknown type is
    // logged and draws nothing. The instance is not used.
    void RenderWith(NRenderer* renderer, NRenderableInst* instance) override;
    void ReleaseDynamic() override {}
    void RenewDynamic() override {}

    // New static buffers made from streams and indices in memory (copied),
    // replacing the pointers. False, and the mesh unchanged, when the renderer
    // refuses either (no streams, no vertices, a short stream, ...). An index
    // count of 0 makes no index buffer.
    bool CreateBuffers(const NVertStr* descriptors, int streamCount, int vertexCount, const uint16_t* indices,
                       int indexCount);
    // Releases and deletes both buffers; the pointers are null afterwards.
    void ReleaseBuffers();

    NVertexStreamSet* streamSet;  // null until geometry is given
    NIndexBuffer16* indexBuffer;  // null until geometry is given
    uint32_t primitiveType;       // NMeshPrimitiveType
};

// ---- ".m3d" files ----------------------------------------------------------------

// Reads a model file through the data sources into new buffers of the mesh.
// Streams the reader does not take (no data) are left out of the stream set.
// False, and the mesh unchanged, for a null mesh or path, a path no source
// holds, a malformed file (logged by the reader) or one without vertices.
bool LoadM3D(const char* fileName, NMesh* mesh);

// ---- Procedural builders -----------------------------------------------------------
// Each makes new static buffers and stores them in the mesh (replacing the
// pointers, see above) and leaves the primitive type as it is. POSITION,
// NORMAL and TANGENT streams are three floats, TEXCOORD0 two floats. False,
// and the mesh unchanged, for a null mesh, a segment count below its minimum
// or a shape of more vertices than 16-bit indices reach (65536).

// (-1,-1,0) (1,-1,0) (1,1,0) (-1,1,0) with texture coordinates (0,0) (1,0)
// (1,1) (0,1), or (0,1) (1,1) (1,0) (0,0) with flipV; indices 0,1,2, 0,2,3.
// Streams POSITION, TEXCOORD0. The size is not used: the quad always spans
// -1..1.
bool BuildQuadMesh(NMesh* mesh, int width, int height, bool flipV);
// The four corners given, in the order top-left, top-right, bottom-left,
// bottom-right, with texture coordinates (0,0) (1,0) (0,1) (1,1); indices
// 0,2,1, 1,2,3. Streams POSITION, TEXCOORD0. The backdrops' and the menus'
// screen quads.
bool BuildCornerQuadMesh(NMesh* mesh, const float (&corners)[4][3]);
// BuildCornerQuadMesh over the whole of clip space at the given depth.
bool BuildClipQuadMesh(NMesh* mesh, float depth);
// Line pairs for drawing as lines: rows + 1 horizontal lines, then
// columns + 1 vertical ones across -1..1. Streams POSITION, TEXCOORD0;
// 2 rows + 2 columns + 4 vertices and as many indices 0, 1, 2, ...
bool BuildGridMesh(NMesh* mesh, int rows, int columns);
// The cube -1..1, four vertices per face with the face's normal, faces in
// the order z = -1, x = -1, z = +1, y = -1, y = +1, x = +1, each wound
// counter-clockwise seen from outside. Streams POSITION, NORMAL, TANGENT,
// TEXCOORD0; 24 vertices, 36 indices.
bool BuildCubeMesh(NMesh* mesh);
// Open cylinder of radius 1 from z = 1 down to z = -1. Streams POSITION,
// NORMAL, TEXCOORD0; 2 segments + 2 vertices, 6 segments indices.
bool BuildCylinderMesh(NMesh* mesh, int segments);
// Open cone: radius 1 at z = -1, 1 - taper at z = 1. Streams POSITION,
// NORMAL, TEXCOORD0; 2 segments + 2 vertices, 6 segments indices.
bool BuildConeMesh(NMesh* mesh, int segments, float taper);
// Streams POSITION, NORMAL, TANGENT, TEXCOORD0; (slices + 1)(stacks + 1)
// vertices, 6 slices stacks indices.
bool BuildSphereMesh(NMesh* mesh, int slices, int stacks, float radius);
// A unit-radius capsule whose two half-sphere caps (ringsPerCap rings each)
// sit length apart along z. Streams POSITION, NORMAL, TEXCOORD0;
// (2 ringsPerCap + 2)(slices + 1) vertices, 6 slices (2 ringsPerCap + 1)
// indices.
bool BuildCapsuleMesh(NMesh* mesh, int slices, int ringsPerCap, float length);
// Torus around z between the inner and outer radius. Streams POSITION,
// NORMAL, TANGENT, TEXCOORD0; (around + 1)(tube + 1) vertices, 6 around tube
// indices.
bool BuildTorusMesh(NMesh* mesh, int segmentsAround, int segmentsTube, float innerRadius, float outerRadius);
// Unit sphere from an icosahedron whose 20 faces are each split into
// (level + 1)^2 triangles with their own vertices. Streams POSITION, NORMAL,
// TANGENT, TEXCOORD0; 20 (level + 2)(level + 3) / 2 vertices, 60 (level + 1)^2
// indices. No triangle crosses the texture's u seam.
bool BuildGeoSphereMesh(NMesh* mesh, int level);

// 0 for a <= 0, else b + (b + 1)(a - 1) - (a - 1)(a - 2) / 2 + 2.
int CountPatchVertices(int a, int b);
