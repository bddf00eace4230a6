#pragma once
// Screen quads staged in memory and drawn through a mesh's dynamic buffers:
// the drawing path fonts and glyph sets share.
//
// A batch holds four streams of at most kMaxVertices vertices, in the order
// of the mesh's stream set: POSITION (three floats), TEXCOORD0 (two floats,
// the picture), TEXCOORD1 (two floats, the modulation coordinate) and COLOR
// (0xAARRGGBB words, written as they are). Quads are written corner by
// corner, top-left, top-right, bottom-left, bottom-right, then copied into
// the mesh's locked streams and drawn in one call: nothing is read back from
// a mapped buffer.
//
// Main thread only; the buffers need the renderer's GL context.

#include <cstdint>
#include <cstring>

class NMesh;
class NRenderer;

// The storage of a batch as the shared code sees it.
struct NQuadStreams {
    float* positions;
    float* texCoords;
    float* modCoords;
    uint32_t* colors;
    int maxVertices;  // a multiple of 4
};

// An axis-aligned rectangle: x of the left and right edges, y of the top and
// bottom ones (for a texture, u and v).
struct NQuadRect {
    float left;
    float top;
    float right;
    float bottom;
};

// Adds the mesh to the renderer's resource list and, once the renderer is
// up, gives it a dynamic stream set of maxVertices vertices filled from the
// streams and an index buffer of six indices a quad (b, b+2, b+1, b+1, b+2,
// b+3). The mesh's earlier buffers must be released first. A buffer the
// renderer refuses stays null, and the mesh then draws nothing.
void RenewQuadBuffers(NMesh* mesh, const NQuadStreams& streams);
// Copies the first vertexCount vertices into the mesh's streams and draws
// them as vertexCount / 2 triangles. Nothing below two vertices, without a
// renderer or without the mesh's buffers.
void DrawQuadStreams(NRenderer* renderer, NMesh* mesh, const NQuadStreams& streams, int vertexCount);

template <int kMaxVertices>
class NQuadBatch {
public:
    static_assert(kMaxVertices > 0 && kMaxVertices % 4 == 0, "a batch holds whole quads");

    // Zero vertices of opaque black, what new buffers start with.
    NQuadBatch() {
        memset(positions, 0, sizeof(positions));
        memset(texCoords, 0, sizeof(texCoords));
        memset(modCoords, 0, sizeof(modCoords));
        for (uint32_t& color : colors)
            color = 0xFF000000;
    }

    // The quad from firstVertex on: z = 0, the top colour on the two top
    // corners and the bottom colour on the two bottom ones.
    void SetQuad(int firstVertex, const NQuadRect& position, const NQuadRect& texture, const NQuadRect& modulation,
                 uint32_t topColor, uint32_t bottomColor) {
        for (int corner = 0; corner < 4; ++corner) {
            const bool right = (corner & 1) != 0;
            const bool bottom = (corner & 2) != 0;
            const int vertex = firstVertex + corner;
            positions[vertex * 3 + 0] = right ? position.right : position.left;
            positions[vertex * 3 + 1] = bottom ? position.bottom : position.top;
            positions[vertex * 3 + 2] = 0.0f;
            texCoords[vertex * 2 + 0] = right ? texture.right : texture.left;
            texCoords[vertex * 2 + 1] = bottom ? texture.bottom : texture.top;
            modCoords[vertex * 2 + 0] = right ? modulation.right : modulation.left;
            modCoords[vertex * 2 + 1] = bottom ? modulation.bottom : modulation.top;
            colors[vertex] = bottom ? bottomColor : topColor;
        }
    }

    void RenewBuffers(NMesh* mesh) { RenewQuadBuffers(mesh, Streams()); }
    void Draw(NRenderer* renderer, NMesh* mesh, int vertexCount) {
        DrawQuadStreams(renderer, mesh, Streams(), vertexCount);
    }

    float positions[kMaxVertices * 3];
    float texCoords[kMaxVertices * 2];
    float modCoords[kMaxVertices * 2];
    uint32_t colors[kMaxVertices];

private:
    NQuadStreams Streams() { return {positions, texCoords, modCoords, colors, kMaxVertices}; }
};
