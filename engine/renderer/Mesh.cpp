// Meshes: drawing, ".m3d" loading and the procedural builders (see Mesh.h).

#include "engine/renderer/Mesh.h"

#include <cmath>
#include <initializer_list>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/UtilVector.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/M3D.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexStream.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
// 16-bit indices reach this many vertices.
constexpr int64_t kMaxMeshVertices = 65536;

}  // namespace

// ---- NMesh -------------------------------------------------------------------------

NMesh::NMesh() : streamSet(nullptr), indexBuffer(nullptr), primitiveType(MESH_PRIMITIVE_TRIANGLES) {}

// A copy points at the same stream set and index buffer as the original, without copying their
// contents; its NRenderable base is default-constructed, not copied.
NMesh::NMesh(const NMesh& other)
    : NRenderable(), streamSet(other.streamSet), indexBuffer(other.indexBuffer), primitiveType(other.primitiveType) {}

NMesh& NMesh::operator=(const NMesh& other) {
    streamSet = other.streamSet;
    indexBuffer = other.indexBuffer;
    primitiveType = other.primitiveType;
    return *this;
}

NMesh::~NMesh() {
    // Only the primitive type is reset; the buffers are not released here, which is what
    // ReleaseBuffers does.
    primitiveType = MESH_PRIMITIVE_TRIANGLES;
}

void NMesh::RenderWith(NRenderer* renderer, NRenderableInst*) {
    // Without a stream set there is nothing to draw; the index buffer is passed on even when null,
    // which is how CreateBuffers leaves a mesh built without indices.
    if (streamSet == nullptr || renderer == nullptr)
        return;
    renderer->SetVertexStreams(streamSet);
    renderer->SetIndexBuffer(indexBuffer);
    switch (primitiveType) {
    case MESH_PRIMITIVE_TRIANGLES:
        renderer->DrawIndexedTriangles(-1);
        break;
    case MESH_PRIMITIVE_LINES:
        renderer->DrawIndexedLines(-1);
        break;
    case MESH_PRIMITIVE_POINTS:
        renderer->DrawIndexedPoints(-1);
        break;
    default:
        NLogger::Log("Dev Error: Unknown render primitive type.");
        break;
    }
}

bool NMesh::CreateBuffers(const NVertStr* descriptors, int streamCount, int vertexCount, const uint16_t* indices,
                          int indexCount) {
    NVertexStreamSet* newStreams = new NVertexStreamSet();
    // The stream set is built first; if that fails nothing else has been made and the mesh keeps
    // its old pointers.
    if (!newStreams->Create(descriptors, streamCount, vertexCount)) {
        delete newStreams;
        return false;
    }
    NIndexBuffer16* newIndices = nullptr;
    // An index count of zero or less leaves the index buffer null rather than making an empty one.
    if (indexCount > 0) {
        newIndices = new NIndexBuffer16();
        if (!CreateIndexBuffer16(*newIndices, indices, indexCount, false)) {
            // The stream set was already created at this point, so it is released before it is
            // deleted.
            newStreams->Release();
            delete newStreams;
            delete newIndices;
            return false;
        }
    }
    // The mesh pointers change only after both parts succeed, so a failed call leaves the mesh as
    // it was; the previous pointers are overwritten, not released.
    streamSet = newStreams;
    indexBuffer = newIndices;
    return true;
}

void NMesh::ReleaseBuffers() {
    // Each part is released, deleted and nulled, so a second call, or one on a mesh without
    // buffers, does nothing.
    if (streamSet != nullptr) {
        streamSet->Release();
        delete streamSet;
        streamSet = nullptr;
    }
    if (indexBuffer != nullptr) {
        ReleaseIndexBuffer16(*indexBuffer);
        delete indexBuffer;
        indexBuffer = nullptr;
    }
}

// ---- ".m3d" files ----------------------------------------------------------------

bool LoadM3D(const char* fileName, NMesh* mesh) {
    if (mesh == nullptr)
        return false;
    NM3DModel model;
    // The model holds the stream bytes and indices and lives until this function returns, so the
    // descriptors copied from it below still point at its data when CreateBuffers reads them.
    if (ReadM3DFile(fileName, model) != M3D_OK)
        return false;
    // A stream the reader skipped has no data: a stream set cannot hold it,
    // and nothing could be drawn from it.
    NVertStr descriptors[NVertexStreamSet::kMaxStreams];
    int streamCount = 0;
    // Kept descriptors stay in file order; data-bearing streams past kMaxStreams are dropped. E.g.
    // POSITION, a skipped stream and TEXCOORD0 give two descriptors.
    for (uint32_t i = 0; i < model.streams.count && streamCount < NVertexStreamSet::kMaxStreams; ++i) {
        if (model.streams[i].data != nullptr && model.streams[i].stride > 0)
            descriptors[streamCount++] = model.streams[i];
    }
    // A file whose streams were all skipped, or with no vertices, is refused before any buffer is
    // made.
    if (streamCount == 0 || model.vertexCount < 1) {
        NLogger::Log(FormatTempString("LoadM3D: \"%s\" has no vertex data", fileName));
        return false;
    }
    if (!mesh->CreateBuffers(descriptors, streamCount, model.vertexCount, model.indices, model.indexCount)) {
        NLogger::Log(FormatTempString("LoadM3D: \"%s\" could not be made into buffers", fileName));
        return false;
    }
    return true;
}

// ---- Builders --------------------------------------------------------------------------

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Normalize(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector stays zero instead of being divided by a zero length; e.g. {3, 0, 4} becomes
    // {0.6, 0, 0.8}, {0, 0, 0} stays {0, 0, 0}.
    return length > 0.0f ? Scale(v, 1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

// What a builder fills, in the order it fills it; Store picks the streams.
class Geometry {
public:
    void Vertex(const Vec3& position, const Vec3& normal, float u, float v) {
        positions.push(position.x);
        positions.push(position.y);
        positions.push(position.z);
        normals.push(normal.x);
        normals.push(normal.y);
        normals.push(normal.z);
        texCoords.push(u);
        texCoords.push(v);
    }
    // Indices are narrowed to 16 bits; the builders stay at 65536 vertices or fewer (CheckShape,
    // or the cube's fixed 24), so every index, at most 65535, fits.
    void Index(int index) { indices.push(uint16_t(index)); }
    void Triangle(int a, int b, int c) {
        Index(a);
        Index(b);
        Index(c);
    }
    int VertexCount() const { return int(positions.count / 3); }

    // Streams in the listed order; a TANGENT stream is computed from the
    // positions, normals and texture coordinates (the normals normalised).
    bool Store(NMesh* mesh, std::initializer_list<StreamUsage> usages) {
        const int vertexCount = VertexCount();
        NUtilVector<float> tangents;
        for (StreamUsage usage : usages) {
            // Tangents are computed at most once, and only when TANGENT is listed; the binormals
            // are filled alongside and dropped with this scope.
            if (usage == STREAM_USAGE_TANGENT && tangents.count == 0) {
                tangents.setSize(uint32_t(vertexCount) * 3);
                NUtilVector<float> binormals;
                binormals.setSize(uint32_t(vertexCount) * 3);
                // This call also normalises the normals in place, so a mesh that lists TANGENT
                // stores normalised normals.
                ComputeTangentFrames(vertexCount, int(indices.count), indices.items, positions.items,
                                     normals.items, texCoords.items, tangents.items, binormals.items);
            }
        }
        NVertStr descriptors[4];
        int streamCount = 0;
        for (StreamUsage usage : usages) {
            NVertStr& stream = descriptors[streamCount++];
            stream.usage = usage;
            // TEXCOORD0 has two floats per vertex, every other usage three; any usage not named in
            // the switch is fed from the texture coordinates.
            stream.stride = usage == STREAM_USAGE_TEXCOORD0 ? 8 : 12;
            switch (usage) {
            case STREAM_USAGE_POSITION: stream.data = positions.items; break;
            case STREAM_USAGE_NORMAL: stream.data = normals.items; break;
            case STREAM_USAGE_TANGENT: stream.data = tangents.items; break;
            default: stream.data = texCoords.items; break;
            }
        }
        // The descriptors point into this object's vectors, so they are valid only while this
        // Geometry exists; CreateBuffers runs before Store returns.
        return mesh->CreateBuffers(descriptors, streamCount, vertexCount, indices.items, int(indices.count));
    }

    NUtilVector<float> positions;
    NUtilVector<float> normals;
    NUtilVector<float> texCoords;
    NUtilVector<uint16_t> indices;
};

// The shape fits 16-bit indices; logged when it does not.
bool CheckShape(const char* builder, NMesh* mesh, bool countsValid, int64_t vertexCount) {
    if (mesh == nullptr)
        return false;
    // Counts arrive as 64-bit values so products such as (slices + 1) x (stacks + 1) cannot
    // overflow before the test; the limit is what 16-bit indices can address.
    if (!countsValid || vertexCount < 1 || vertexCount > kMaxMeshVertices) {
        NLogger::Log(FormatTempString("%s: shape refused (%lld vertices)", builder, (long long)vertexCount));
        return false;
    }
    return true;
}

// Bands between rows of columns + 1 vertices: f, h, h+1, f, h+1, f+1.
void BandIndices(Geometry& geometry, int columns, int rows) {
    // Each band between rows i and i + 1 gets two triangles per column, 2 x columns x (rows - 1)
    // in all. E.g. columns 2: rows are 3 vertices apart, so i = 0, k = 0 gives 0,3,4 and 0,4,1.
    for (int i = 0; i + 1 < rows; ++i) {
        for (int k = 0; k < columns; ++k) {
            const int f = k + i * (columns + 1);
            const int h = k + (i + 1) * (columns + 1);
            geometry.Triangle(f, h, h + 1);
            geometry.Triangle(f, h + 1, f + 1);
        }
    }
}

}  // namespace

bool BuildQuadMesh(NMesh* mesh, int, int, bool flipV) {
    if (mesh == nullptr)
        return false;
    // The square from -1 to 1 in x and y at z = 0, counter-clockwise from the lower left;
    // triangles 0,1,2 and 0,2,3 cover it.
    static const float positions[12] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f};
    static const float texCoords[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    static const float flippedTexCoords[8] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    NVertStr descriptors[2];
    descriptors[0].data = positions;
    descriptors[0].stride = 12;
    descriptors[0].usage = STREAM_USAGE_POSITION;
    descriptors[1].data = flipV ? flippedTexCoords : texCoords;
    descriptors[1].stride = 8;
    descriptors[1].usage = STREAM_USAGE_TEXCOORD0;
    return mesh->CreateBuffers(descriptors, 2, 4, indices, 6);
}

bool BuildCornerQuadMesh(NMesh* mesh, const float (&corners)[4][3]) {
    if (mesh == nullptr)
        return false;
    // Texture coordinates pair with corners 0 to 3 in order; with BuildClipQuadMesh's corners,
    // (0,0) lands on (-1, 1) and (1,1) on (1, -1).
    static const float texCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    // With the clip-quad corners both triangles wind counter-clockwise seen from +z, e.g. (-1,1),
    // (-1,-1), (1,1).
    static const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    NVertStr descriptors[2];
    descriptors[0].data = corners;
    descriptors[0].stride = 3 * sizeof(float);
    descriptors[0].usage = STREAM_USAGE_POSITION;
    descriptors[1].data = texCoords;
    descriptors[1].stride = 2 * sizeof(float);
    descriptors[1].usage = STREAM_USAGE_TEXCOORD0;
    mesh->primitiveType = MESH_PRIMITIVE_TRIANGLES;
    return mesh->CreateBuffers(descriptors, 2, 4, indices, 6);
}

bool BuildClipQuadMesh(NMesh* mesh, float depth) {
    // The clip-space rectangle at the given depth in the corner order BuildCornerQuadMesh expects;
    // the array lives on this stack frame for the whole call.
    const float corners[4][3] = {
        {-1.0f, 1.0f, depth},
        {1.0f, 1.0f, depth},
        {-1.0f, -1.0f, depth},
        {1.0f, -1.0f, depth},
    };
    return BuildCornerQuadMesh(mesh, corners);
}

bool BuildGridMesh(NMesh* mesh, int rows, int columns) {
    // Two vertices per row line and per column line: (rows + 1) x 2 + (columns + 1) x 2. E.g. rows
    // 2, columns 3 give 6 + 8 = 14 vertices.
    if (!CheckShape("BuildGridMesh", mesh, rows >= 1 && columns >= 1, 2 * int64_t(rows) + 2 * int64_t(columns) + 4))
        return false;
    Geometry geometry;
    const Vec3 up = {0.0f, 0.0f, 1.0f};
    for (int k = 0; k <= rows; ++k) {
        // Rows run from y = 1 down to y = -1, each a line from x = 1 to x = -1 with v following y;
        // rows 2 give y = 1, 0, -1.
        const float y = 1.0f - 2.0f * float(k) / float(rows);
        geometry.Vertex({1.0f, y, 0.0f}, up, 1.0f, (y + 1.0f) * 0.5f);
        geometry.Vertex({-1.0f, y, 0.0f}, up, 0.0f, (y + 1.0f) * 0.5f);
    }
    for (int k = 0; k <= columns; ++k) {
        // Columns run from x = 1 to x = -1, each a line from y = -1 to y = 1 with u following x.
        const float x = 1.0f - 2.0f * float(k) / float(columns);
        geometry.Vertex({x, -1.0f, 0.0f}, up, (x + 1.0f) * 0.5f, 0.0f);
        geometry.Vertex({x, 1.0f, 0.0f}, up, (x + 1.0f) * 0.5f, 1.0f);
    }
    // Indices are just 0, 1, 2, ..., so each consecutive pair holds the two ends of one line.
    for (int i = 0; i < geometry.VertexCount(); ++i)
        geometry.Index(i);
    return geometry.Store(mesh, {STREAM_USAGE_POSITION, STREAM_USAGE_TEXCOORD0});
}

bool BuildCubeMesh(NMesh* mesh) {
    if (mesh == nullptr)
        return false;
    // Per face its outward normal n and its u direction; v = n x u, so the
    // corners -u-v, +u-v, -u+v, +u+v wind counter-clockwise seen from outside.
    struct Face {
        Vec3 normal;
        Vec3 u;
    };
    static const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}},   // z = -1 (corners (-1,1,-1), (1,1,-1), (-1,-1,-1), (1,-1,-1))
        {{-1, 0, 0}, {0, -1, 0}},  // x = -1
        {{0, 0, 1}, {-1, 0, 0}},   // z = +1
        {{0, -1, 0}, {1, 0, 0}},   // y = -1
        {{0, 1, 0}, {-1, 0, 0}},   // y = +1
        {{1, 0, 0}, {0, 1, 0}},    // x = +1
    };
    Geometry geometry;
    for (int f = 0; f < 6; ++f) {
        const Vec3& n = faces[f].normal;
        const Vec3& u = faces[f].u;
        // E.g. n = (0,0,-1), u = (1,0,0) give v = (0,-1,0), and corner n - u - v is (-1, 1, -1).
        const Vec3 v = Cross(n, u);
        // Each face gets its own four vertices, 24 in all, so every corner carries its face's
        // normal and texture coordinates.
        geometry.Vertex(Sub(Sub(n, u), v), n, 0.0f, 0.0f);
        geometry.Vertex(Sub(Add(n, u), v), n, 1.0f, 0.0f);
        geometry.Vertex(Add(Sub(n, u), v), n, 0.0f, 1.0f);
        geometry.Vertex(Add(Add(n, u), v), n, 1.0f, 1.0f);
        geometry.Triangle(4 * f, 4 * f + 1, 4 * f + 2);
        geometry.Triangle(4 * f + 2, 4 * f + 1, 4 * f + 3);
    }
    return geometry.Store(mesh, {STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TANGENT,
                                 STREAM_USAGE_TEXCOORD0});
}

bool BuildCylinderMesh(NMesh* mesh, int segments) {
    if (!CheckShape("BuildCylinderMesh", mesh, segments >= 1, 2 * int64_t(segments) + 2))
        return false;
    const int n = segments;
    Geometry geometry;
    for (int ring = 0; ring < 2; ++ring) {
        for (int k = 0; k <= n; ++k) {
            // k = n repeats the k = 0 position with u = 1, so each ring has n + 1 vertices and u
            // runs 0 to 1 without wrapping back.
            const float angle = 2.0f * kPi * float(k) / float(n);
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            // Ring 0 is the top at z = 1 with v = 0, ring 1 the bottom at z = -1 with v = 1;
            // normals point straight out from the axis.
            geometry.Vertex({c, s, ring == 0 ? 1.0f : -1.0f}, {c, s, 0.0f}, float(k) / float(n), float(ring));
        }
    }
    for (int j = 0; j < n; ++j) {
        // Side quads only, no end caps. E.g. n = 4, j = 0: top 0 with bottom 5 and 6, then 0, 6
        // and top 1.
        geometry.Triangle(j, j + n + 1, j + n + 2);
        geometry.Triangle(j, j + n + 2, j + 1);
    }
    return geometry.Store(mesh, {STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TEXCOORD0});
}

bool BuildConeMesh(NMesh* mesh, int segments, float taper) {
    if (!CheckShape("BuildConeMesh", mesh, segments >= 1, 2 * int64_t(segments) + 2))
        return false;
    const int n = segments;
    // taper 0 gives a top as wide as the base, taper 1 shrinks it to a point; the normals stay
    // horizontal (c, s, 0) whatever the taper.
    const float topRadius = 1.0f - taper;
    Geometry geometry;
    for (int k = 0; k <= n; ++k) {
        const float angle = 2.0f * kPi * float(k) / float(n);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const float u = float(k) / float(n);
        geometry.Vertex({topRadius * c, topRadius * s, 1.0f}, {c, s, 0.0f}, u, 0.0f);
        geometry.Vertex({c, s, -1.0f}, {c, s, 0.0f}, u, 1.0f);
    }
    for (int q = 0; q < n; ++q) {
        // Vertices alternate top (2q) and bottom (2q + 1), so q = 0 gives triangles 0,1,2 and
        // 2,1,3.
        geometry.Triangle(2 * q, 2 * q + 1, 2 * q + 2);
        geometry.Triangle(2 * q + 2, 2 * q + 1, 2 * q + 3);
    }
    return geometry.Store(mesh, {STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TEXCOORD0});
}

bool BuildSphereMesh(NMesh* mesh, int slices, int stacks, float radius) {
    if (!CheckShape("BuildSphereMesh", mesh, slices >= 1 && stacks >= 1, (int64_t(slices) + 1) * (int64_t(stacks) + 1)))
        return false;
    Geometry geometry;
    for (int i = 0; i <= stacks; ++i) {
        // phi runs from 0 at the +z pole to pi at the -z pole; each row repeats its first column
        // at u = 1, and the unit normal scaled by radius is the position.
        const float phi = kPi * float(i) / float(stacks);
        for (int k = 0; k <= slices; ++k) {
            const float theta = 2.0f * kPi * float(k) / float(slices);
            const Vec3 normal = {std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi)};
            geometry.Vertex(Scale(normal, radius), normal, float(k) / float(slices), float(i) / float(stacks));
        }
    }
    // stacks + 1 rows give stacks bands; each pole row holds slices + 1 coincident vertices.
    BandIndices(geometry, slices, stacks + 1);
    return geometry.Store(mesh, {STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TANGENT,
                                 STREAM_USAGE_TEXCOORD0});
}

bool BuildCapsuleMesh(NMesh* mesh, int slices, int ringsPerCap, float length) {
    if (!CheckShape("BuildCapsuleMesh", mesh, slices >= 1 && ringsPerCap >= 0,
                    (2 * int64_t(ringsPerCap) + 2) * (int64_t(slices) + 1)))
        return false;
    // phi goes from 0 to pi in lastRow steps. E.g. ringsPerCap 1: lastRow 3, phi 0, pi/3, 2pi/3,
    // pi; rows 0 and 1 move up by length / 2, rows 2 and 3 down, so the band between rows 1 and 2
    // is the straight part.
    const int lastRow = 2 * ringsPerCap + 1;
    Geometry geometry;
    for (int l = 0; l <= lastRow; ++l) {
        const float phi = kPi * float(l) / float(lastRow);
        const float offset = l <= ringsPerCap ? length * 0.5f : -length * 0.5f;
        // The two rows where the caps meet the straight part face sideways.
        const bool middleRow = l == ringsPerCap || l == ringsPerCap + 1;
        for (int k = 0; k <= slices; ++k) {
            const float theta = 2.0f * kPi * float(k) / float(slices);
            const float x = std::cos(theta) * std::sin(phi);
            const float y = std::sin(theta) * std::sin(phi);
            const float z = std::cos(phi);
            geometry.Vertex({x, y, z + offset}, {x, y, middleRow ? 0.0f : z}, float(k) / float(slices),
                            1.0f - float(l) / float(lastRow));
        }
    }
    BandIndices(geometry, slices, lastRow + 1);
    return geometry.Store(mesh, {STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TEXCOORD0});
}

bool BuildTorusMesh(NMesh* mesh, int segmentsAround, int segmentsTube, float innerRadius, float outerRadius) {
    if (!CheckShape("BuildTorusMesh", mesh, segmentsAround >= 1 && segmentsTube >= 1,
                    (int64_t(segmentsAround) + 1) * (int64_t(segmentsTube) + 1)))
        return false;
    // Half the gap between the radii; e.g. inner 1, outer 3 give a tube radius of 1.
    const float tubeRadius = (outerRadius - innerRadius) * 0.5f;
    Geometry geometry;
    for (int i = 0; i <= segmentsTube; ++i) {
        const float phi = 2.0f * kPi * float(i) / float(segmentsTube);
        // Distance from the axis is innerRadius at phi = 0 and outerRadius at phi = pi; in that
        // example it goes 1, 2, 3, 2, 1 for phi 0, pi/2, pi, 3pi/2.
        const float distance = (1.0f - std::cos(phi)) * tubeRadius + innerRadius;
        for (int k = 0; k <= segmentsAround; ++k) {
            const float theta = 2.0f * kPi * float(k) / float(segmentsAround);
            const float s = std::sin(theta);
            const float c = std::cos(theta);
            // The normal's horizontal part is -cos phi times the position's direction (s, -c), so
            // on the inner edge (phi = 0) it points towards the axis.
            geometry.Vertex({s * distance, -c * distance, std::sin(phi) * tubeRadius},
                            {-s * std::cos(phi), c * std::cos(phi), std::sin(phi)}, float(k) / float(segmentsAround),
                            float(i) / float(segmentsTube));
        }
    }
    // The last row and column repeat the first ones' positions with v = 1 and u = 1.
    BandIndices(geometry, segmentsAround, segmentsTube + 1);
    return geometry.Store(mesh, {STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TANGENT,
                                 STREAM_USAGE_TEXCOORD0});
}

bool BuildGeoSphereMesh(NMesh* mesh, int level) {
    // 20 faces of (level + 2)(level + 3) / 2 vertices each.
    if (!CheckShape("BuildGeoSphereMesh", mesh, level >= 0 && level < 1000,
                    20 * (int64_t(level) + 2) * (int64_t(level) + 3) / 2))
        return false;

    // The icosahedron: north pole, upper ring, lower ring (turned by pi/5),
    // south pole.
    const float ringZ = 0.4472136f;
    // 0.4472136 squared plus 0.8944272 squared is 0.2 + 0.8 = 1, so all twelve corners lie on the
    // unit sphere.
    const float ringRadius = 0.8944272f;
    Vec3 corners[12];
    corners[0] = {0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 5; ++k) {
        const float upper = 2.0f * kPi * float(k) / 5.0f;
        const float lower = upper + kPi / 5.0f;
        corners[1 + k] = {ringRadius * std::cos(upper), ringRadius * std::sin(upper), ringZ};
        corners[6 + k] = {ringRadius * std::cos(lower), ringRadius * std::sin(lower), -ringZ};
    }
    corners[11] = {0.0f, 0.0f, -1.0f};
    // Counter-clockwise seen from outside, like the other builders.
    int faces[20][3];
    for (int k = 0; k < 5; ++k) {
        const int next = (k + 1) % 5;
        const int upperK = 1 + k, upperNext = 1 + next, lowerK = 6 + k, lowerNext = 6 + next;
        // Per k: a north cap face, two band faces, a south cap face; faces[r * 5 + k] puts the
        // north caps at 0 to 4 and the south caps at 15 to 19, each with its pole as corner a.
        const int rows[4][3] = {{0, upperK, upperNext},
                                {upperK, lowerK, upperNext},
                                {upperNext, lowerK, lowerNext},
                                {11, lowerNext, lowerK}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                faces[r * 5 + k][c] = rows[r][c];
    }

    const int divisions = level + 1;
    // Vertices in a triangular grid of divisions steps: divisions 2 gives 3 + 2 + 1 = 6.
    const int faceVertices = (divisions + 1) * (divisions + 2) / 2;
    Geometry geometry;
    NUtilVector<float> us;
    for (int f = 0; f < 20; ++f) {
        const Vec3& a = corners[faces[f][0]];
        const Vec3 ab = Sub(corners[faces[f][1]], a);
        const Vec3 ac = Sub(corners[faces[f][2]], a);
        const int first = geometry.VertexCount();
        // Point (i, j) = a + ab i / d + ac j / d, rows of constant j.
        us.setSize(0);
        for (int j = 0; j <= divisions; ++j) {
            for (int i = 0; i + j <= divisions; ++i) {
                const Vec3 onFace = Add(a, Add(Scale(ab, float(i) / float(divisions)),
                                                Scale(ac, float(j) / float(divisions))));
                const Vec3 p = Normalize(onFace);
                // u comes from the longitude mapped to 0..1, v from the latitude; p.z is clamped
                // to [-1, 1] so rounding cannot push asin out of range.
                const float u = std::atan2(-p.y, -p.x) / (2.0f * kPi) + 0.5f;
                const float v = std::asin(std::fmax(-1.0f, std::fmin(1.0f, p.z))) / kPi + 0.5f;
                geometry.Vertex(p, p, u, v);
                us.push(u);
            }
        }
        // The pole (corner a of the cap faces) has no u of its own: it takes
        // the middle of the face's other two corners, and stays out of the
        // seam test.
        const bool poleCorner = std::fabs(a.z) > 0.99999f;
        // Seam: a face whose u values span more than half the texture lies
        // across u = 0/1; its small values move up by one.
        float lowest = 1.0f, highest = 0.0f;
        for (uint32_t i = poleCorner ? 1 : 0; i < us.count; ++i) {
            lowest = std::fmin(lowest, us[i]);
            highest = std::fmax(highest, us[i]);
        }
        // E.g. u values 0.95 and 0.05 span 0.9, so 0.05 becomes 1.05 and the face's texture runs
        // 0.95 to 1.05.
        if (highest - lowest > 0.5f) {
            for (uint32_t i = 0; i < us.count; ++i)
                if (us[i] < 0.5f)
                    us[i] += 1.0f;
        }
        if (poleCorner)
            us[0] = (us[uint32_t(divisions)] + us[uint32_t(faceVertices - 1)]) * 0.5f;
        for (int i = 0; i < faceVertices; ++i)
            geometry.texCoords[uint32_t(first + i) * 2] = us[uint32_t(i)];
        // Row j holds divisions + 1 - j vertices, so it starts j (divisions + 1) - j (j - 1) / 2
        // entries in; divisions 2 gives row starts 0, 3 and 5.
        auto at = [&](int i, int j) { return first + j * (divisions + 1) - j * (j - 1) / 2 + i; };
        for (int j = 0; j < divisions; ++j) {
            for (int i = 0; i + j < divisions; ++i) {
                // Each step adds the upright triangle and, where room is left, the inverted one
                // beside it: divisions squared triangles per face, 4 for divisions 2.
                geometry.Triangle(at(i, j), at(i + 1, j), at(i, j + 1));
                if (i + j + 1 < divisions)
                    geometry.Triangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
    }
    return geometry.Store(mesh, {STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TANGENT,
                                 STREAM_USAGE_TEXCOORD0});
}

int CountPatchVertices(int a, int b) {
    // No vertices for a at or below zero; otherwise e.g. b = 2 gives 4 for a = 1, 7 for a = 2 and
    // 9 for a = 3.
    if (a <= 0)
        return 0;
    return b + (b + 1) * (a - 1) - (a - 1) * (a - 2) / 2 + 2;
}
