// The CRT screen and monitor models (see GameMeshes.h).

#include "tools/gamecontent/GameMeshes.h"

#include <cmath>
#include <vector>

#include "engine/renderer/M3D.h"

namespace gamecontent {

namespace {

// A 4:3 face: half width 4/3 for a half height of 1.
constexpr float kHalfWidth = 1.3333333f;
constexpr float kHalfHeight = 1.0f;
// Depth is zero at the centre and 0.06 × (1 + 1) = 0.12 at a corner.
constexpr float kBulge = 0.06f;  // per unit of (u² + v²) in -1..1 coordinates
// 32 × 24 cells give 33 × 25 = 825 vertices and 32 × 24 × 6 = 4608 indices.
constexpr int kColumns = 32;
constexpr int kRows = 24;

struct MeshBuilder {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<uint16_t> indices;

    // Three floats per position.
    int VertexCount() const { return int(positions.size() / 3); }

    void Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        positions.insert(positions.end(), {x, y, z});
        normals.insert(normals.end(), {nx, ny, nz});
        texCoords.insert(texCoords.end(), {u, v});
    }

    // Two triangles over four vertices in order around the quad.
    void Quad(int first) {
        // Indices are 16-bit, so first + 3 must stay below 65536.
        const uint16_t a = uint16_t(first);
        indices.insert(indices.end(), {a, uint16_t(a + 1), uint16_t(a + 2), a, uint16_t(a + 2), uint16_t(a + 3)});
    }

    // A flat quad from four corners with one normal; u, v over the corners.
    void FlatQuad(const float (&corners)[4][3], float nx, float ny, float nz, const float (&uv)[4][2]) {
        const int first = VertexCount();
        for (int corner = 0; corner < 4; ++corner)
            Vertex(corners[corner][0], corners[corner][1], corners[corner][2], nx, ny, nz, uv[corner][0], uv[corner][1]);
        Quad(first);
    }

    bool Save(const std::string& path, bool withNormals) {
        const int vertexCount = VertexCount();
        NVertStr streams[3];
        int streamCount = 0;
        // Strides in bytes: 12 for three floats, 8 for two.
        streams[streamCount++] = {positions.data(), 12, STREAM_USAGE_POSITION, false};
        if (withNormals)
            streams[streamCount++] = {normals.data(), 12, STREAM_USAGE_NORMAL, false};
        streams[streamCount++] = {texCoords.data(), 8, STREAM_USAGE_TEXCOORD0, false};
        NM3DHeader record;
        // More than 65536 vertices cannot all be reached by 16-bit indices, so such a mesh is
        // refused.
        if (vertexCount > 65536 ||
            !FillM3DHeaderFromData(streams, streamCount, vertexCount, indices.data(), int(indices.size()), record))
            return false;
        return SaveM3D(path.c_str(), record);
    }
};

// The face's depth at a point given in -1..1 across and up.
float FaceDepth(float across, float up) { return kBulge * (across * across + up * up); }

}  // namespace

// The face lies along y and z with depth on x, bulging toward +x at the edges; the normal is -x,
// toward the viewer. The screen is saved without normals.
bool WriteScreenMesh(const std::string& path) {
    MeshBuilder mesh;
    for (int row = 0; row <= kRows; ++row) {
        const float v = float(row) / float(kRows);
        const float up = v * 2.0f - 1.0f;
        for (int column = 0; column <= kColumns; ++column) {
            const float u = float(column) / float(kColumns);
            const float across = u * 2.0f - 1.0f;
            // u grows toward -y, the camera's right.
            mesh.Vertex(FaceDepth(across, up), -across * kHalfWidth, up * kHalfHeight, -1.0f, 0.0f, 0.0f, u, v);
        }
    }
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // Vertices are stored row by row, kColumns + 1 per row: for row 0, column 0, a = 0, b
            // = 1, c = 33, d = 34.
            const uint16_t a = uint16_t(row * (kColumns + 1) + column);
            const uint16_t b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + kColumns + 1);
            const uint16_t d = uint16_t(c + 1);
            // Two triangles per cell, a-b-d and a-d-c, sharing the diagonal a-d.
            mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
        }
    }
    return mesh.Save(path, false);
}

bool WriteMonitorMesh(const std::string& path) {
    MeshBuilder mesh;
    // Bezel: the ring between the face's edge and the housing's outline, in
    // front of the face's rim. Corners of the inner and outer outlines.
    const float rim = FaceDepth(1.0f, 1.0f);
    const float innerY = kHalfWidth;
    const float innerZ = kHalfHeight;
    const float outerY = kHalfWidth + 0.28f;
    const float outerZ = kHalfHeight + 0.26f;
    // 0.07: the bezel's outer edge sits 0.05 nearer the viewer (toward -x) than the face's rim.
    const float bezelX = rim - 0.05f;
    const float backX = 1.6f;
    // Maps y from +kHalfWidth to -kHalfWidth onto u 0..1 and z from -kHalfHeight to +kHalfHeight
    // onto v 0..1, as on the screen; outline corners fall outside 0..1.
    auto uvOf = [](float y, float z) {
        return std::pair<float, float>{(1.0f - y / kHalfWidth) * 0.5f, (z / kHalfHeight + 1.0f) * 0.5f};
    };
    const float ring[4][2] = {{innerY, innerZ}, {-innerY, innerZ}, {-innerY, -innerZ}, {innerY, -innerZ}};
    const float outline[4][2] = {{outerY, outerZ}, {-outerY, outerZ}, {-outerY, -outerZ}, {outerY, -outerZ}};
    for (int side = 0; side < 4; ++side) {
        // Wraps so that side 3 joins corner 3 back to corner 0.
        const int next = (side + 1) % 4;
        const float corners[4][3] = {{bezelX, outline[side][0], outline[side][1]},
                                     {bezelX, outline[next][0], outline[next][1]},
                                     {rim, ring[next][0], ring[next][1]},
                                     {rim, ring[side][0], ring[side][1]}};
        float uv[4][2];
        for (int corner = 0; corner < 4; ++corner) {
            const auto [u, v] = uvOf(corners[corner][1], corners[corner][2]);
            uv[corner][0] = u;
            uv[corner][1] = v;
        }
        // The bezel faces the viewer, tilted slightly inward.
        mesh.FlatQuad(corners, -1.0f, 0.0f, 0.0f, uv);
    }
    // The box: four sides running back from the outline.
    const float normals[4][3] = {{0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}};
    for (int side = 0; side < 4; ++side) {
        const int next = (side + 1) % 4;
        const float corners[4][3] = {{bezelX, outline[side][0], outline[side][1]},
                                     {backX, outline[side][0], outline[side][1]},
                                     {backX, outline[next][0], outline[next][1]},
                                     {bezelX, outline[next][0], outline[next][1]}};
        // Each side of the box takes the whole texture.
        const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        mesh.FlatQuad(corners, normals[side][0], normals[side][1], normals[side][2], uv);
    }
    // Unlike the screen, the monitor is saved with its normals.
    return mesh.Save(path, true);
}

}  // namespace gamecontent
