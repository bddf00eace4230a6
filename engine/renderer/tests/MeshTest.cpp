// Meshes on a real GL context: the procedural builders' streams, counts,
// winding and texture seams read back from the GL buffers; ".m3d" files
// written with the writer, loaded into meshes and drawn through the render
// graph with the pixels read back; drawing by primitive type; and the mesh
// path's clean failures on missing and malformed files.

#include "engine/renderer/Mesh.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/M3D.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/VertexStream.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/renderer/tests/QuadFixture.h"

using namespace quadfixture;

namespace {

using Usages = std::vector<StreamUsage>;

// ---- Reading buffers back --------------------------------------------------------------

std::vector<float> StreamFloats(NVertexStreamSet& set, int stream) {
    // Locks the stream and copies stride / 4 floats for each vertex, so every stream is read as
    // 4-byte floats. For example, a position stream of stride 12 over 4 vertices gives 12 values.
    // A failed lock returns an empty vector and skips the unlock.
    std::vector<float> values;
    const float* data = static_cast<const float*>(set.LockStream(stream, false));
    if (data == nullptr)
        return values;
    values.assign(data, data + size_t(set.strides[stream]) / 4 * size_t(set.vertexCount));
    set.UnlockStream(stream);
    return values;
}

// A usage the mesh lacks gives an empty vector, so a comparison with expected values fails instead
// of locking stream -1.
std::vector<float> StreamByUsage(NMesh& mesh, StreamUsage usage) {
    const int stream = mesh.streamSet->FindStream(usage);
    return stream < 0 ? std::vector<float>() : StreamFloats(*mesh.streamSet, stream);
}

// Copies indexCount 16-bit indices out of the locked index buffer. A failed lock returns an empty
// vector and never unlocks.
std::vector<uint16_t> Indices(NMesh& mesh) {
    std::vector<uint16_t> values;
    const uint16_t* data = LockIndexBuffer16(*mesh.indexBuffer);
    if (data == nullptr)
        return values;
    values.assign(data, data + mesh.indexBuffer->indexCount);
    UnlockIndexBuffer16(*mesh.indexBuffer);
    return values;
}

// Keeps the stream order, so comparisons check both which streams exist and where each one sits.
Usages StreamUsages(const NMesh& mesh) {
    Usages usages;
    for (int i = 0; i < mesh.streamSet->streamCount; ++i)
        usages.push_back(mesh.streamSet->usages[i]);
    return usages;
}

struct V3 {
    float x, y, z;
};
// Reads the index-th xyz triple from a flat float vector. The index must stay below size / 3,
// because operator[] does not check it.
V3 Vertex(const std::vector<float>& positions, int index) {
    return {positions[size_t(index) * 3], positions[size_t(index) * 3 + 1], positions[size_t(index) * 3 + 2]};
}
V3 Minus(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Right-handed cross product. With a, b, d counter-clockwise seen from outside, the cross of (b -
// a) and (d - a) points outward; for example, (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
V3 CrossOf(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float DotOf(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// ---- Drawing -----------------------------------------------------------------------------

// Answers "wvpMat" for the meshes it is the parent informant of.
class MatrixOwner : public NShaderParamInformant {
public:
    // Answers only the mapping named "wvpMat", with the stored matrix; every other name goes to
    // the base implementation. The static hashed name is built once, on the first call.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override {
        static const NHashedString wvpName("wvpMat");
        if (mapping->name == wvpName) {
            mapping->SetMatrix(matrix);
            return true;
        }
        return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
    }
    // Set by Draw before the mesh is rendered with this object as its parent informant.
    NMatrix matrix;
};

// Mounts the effects and the temporary mesh folder once per suite, so LoadM3D finds the files
// WriteModel writes by their bare names. Teardown undoes the steps in the reverse order.
class MeshTest : public GLTest {
protected:
    // The GL context comes first, then the effects, then the folder that the stream manager
    // searches.
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        MountEffects();
        NStreamMgr::GetInstance()->AddFolder(Folder().c_str());
    }
    // The shader manager is destroyed before the effects are unmounted and the GL context is torn
    // down.
    static void TearDownTestSuite() {
        NStreamMgr::GetInstance()->RemoveFolder(Folder().c_str());
        NShaderMgr::DestroyInstance();
        UnmountEffects();
        GLTest::TearDownTestSuite();
    }
    // Draw creates "Mesh Pass" and "Mesh Group". Destroying every pass and group here means the
    // next test starts without them.
    void TearDown() override {
        renderer()->DestroyAllRenderPasses();
        renderer()->DestroyAllRenderGroups();
    }

    // The path is built once. mkdir runs on every call, and its result, including failure because
    // the folder already exists, is ignored. The trailing slash lets file names be appended
    // directly.
    static const std::string& Folder() {
        static const std::string folder = NGLTestContext::TemporaryFolder() + "/meshes/";
        mkdir(folder.c_str(), 0700);
        return folder;
    }

    // Writes a model file into the mounted folder with the writer.
    static void WriteModel(const char* name, const std::vector<NVertStr>& streams, int vertexCount,
                           const std::vector<uint16_t>& indices, bool tangentFrames = false) {
        // The tangent flag is set after the header is filled, so it overrides whatever the fill
        // put there. A failing ASSERT in this void helper returns only from the helper, and the
        // caller's LoadM3D then fails.
        NM3DHeader record;
        ASSERT_TRUE(FillM3DHeaderFromData(streams.data(), int(streams.size()), vertexCount, indices.data(),
                                          int(indices.size()), record));
        record.tangentFrameFlag = tangentFrames ? 1 : 0;
        ASSERT_TRUE(SaveM3D((Folder() + name).c_str(), record));
    }

    // An empty vector leaves a zero-length file, because the write is skipped.
    static void WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
        FILE* file = fopen((Folder() + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        if (!bytes.empty())
            fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    // Clears the back buffer to black and draws the mesh with a green tint.
    void Draw(NMesh& mesh, const NMatrix& worldViewProjection = NMatrix()) {
        NRenderer* r = renderer();
        NRenderPass* pass = r->CreateRenderPass(NHashedString("Mesh Pass"));
        pass->clearColor = true;
        pass->clearColorValue = NColor32(0, 0, 0, 255);
        r->CreateRenderGroup(NHashedString("Mesh Group"));
        r->AddGroupToPass(NHashedString("Mesh Group"), NHashedString("Mesh Pass"));
        // Green, so the probes compare pixels against kGreen; uncovered pixels keep the black
        // clear colour.
        TintMaterial material(NVec4(0.0f, 1.0f, 0.0f, 1.0f));
        MatrixOwner owner;
        owner.matrix = worldViewProjection;
        mesh.material = &material;
        // Lets the mesh's "wvpMat" request reach the owner's matrix.
        mesh.SetParentInformant(&owner);
        r->AddToRenderGroup(&mesh, NHashedString("Mesh Group"));
        r->SetBackBuffer();
        r->RenderStage(NHashedString());
        // Undone in reverse order while the material and the owner are still alive.
        r->RemoveFromAllRenderGroups(&mesh);
        mesh.SetParentInformant(nullptr);
        mesh.material = nullptr;
    }
};

// ---- Builders ------------------------------------------------------------------------------

TEST_F(MeshTest, BuildersGiveTheirStreamsAndCounts) {
    // Texture coordinates are 2 floats per vertex and everything else is 3, as the stride check
    // below expects.
    const Usages quadStreams = {STREAM_USAGE_POSITION, STREAM_USAGE_TEXCOORD0};
    const Usages litStreams = {STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TEXCOORD0};
    const Usages tangentStreams = {STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TANGENT,
                                   STREAM_USAGE_TEXCOORD0};
    struct Case {
        const char* name;
        std::function<bool(NMesh*)> build;
        Usages streams;
        int vertices;
        int indices;
    };
    // Expected counts follow from the arguments. The grid 3x5 has 4 + 6 = 10 lines of 2 vertices,
    // so 20 vertices and 20 indices. The sphere 8x4 has (8 + 1) * (4 + 1) = 45 vertices and 6 * 8
    // * 4 = 192 indices. The geosphere 2 has 20 faces of 10 vertices, making 200. The sphere
    // 255x255 has 256 * 256 = 65536 vertices, so its top index of 65535 is the last one 16 bits
    // hold.
    const Case cases[] = {
        {"quad", [](NMesh* m) { return BuildQuadMesh(m, 640, 480, false); }, quadStreams, 4, 6},
        {"grid 3x5", [](NMesh* m) { return BuildGridMesh(m, 3, 5); }, quadStreams, 2 * 3 + 2 * 5 + 4, 20},
        {"cube", [](NMesh* m) { return BuildCubeMesh(m); }, tangentStreams, 24, 36},
        {"cylinder 8", [](NMesh* m) { return BuildCylinderMesh(m, 8); }, litStreams, 18, 48},
        {"cone 6", [](NMesh* m) { return BuildConeMesh(m, 6, 0.5f); }, litStreams, 14, 36},
        {"sphere 8x4", [](NMesh* m) { return BuildSphereMesh(m, 8, 4, 2.0f); }, tangentStreams, 45, 192},
        {"capsule 6x2", [](NMesh* m) { return BuildCapsuleMesh(m, 6, 2, 3.0f); }, litStreams, 6 * 7, 6 * 6 * 5},
        {"torus 8x6", [](NMesh* m) { return BuildTorusMesh(m, 8, 6, 1.0f, 2.0f); }, tangentStreams, 63, 288},
        {"geosphere 0", [](NMesh* m) { return BuildGeoSphereMesh(m, 0); }, tangentStreams, 60, 60},
        {"geosphere 2", [](NMesh* m) { return BuildGeoSphereMesh(m, 2); }, tangentStreams, 200, 540},
        // The largest sphere 16-bit indices reach: 256 x 256 vertices.
        {"sphere 255x255", [](NMesh* m) { return BuildSphereMesh(m, 255, 255, 1.0f); }, tangentStreams, 65536,
         6 * 255 * 255},
    };
    for (const Case& c : cases) {
        NMesh mesh;
        // Lines are set before building, to show that the builders leave an already chosen
        // primitive type unchanged.
        mesh.primitiveType = MESH_PRIMITIVE_LINES;
        ASSERT_TRUE(c.build(&mesh)) << c.name;
        ASSERT_NE(mesh.streamSet, nullptr) << c.name;
        ASSERT_NE(mesh.indexBuffer, nullptr) << c.name;
        EXPECT_EQ(mesh.primitiveType, uint32_t(MESH_PRIMITIVE_LINES)) << c.name << ": builders keep the type";
        EXPECT_EQ(StreamUsages(mesh), c.streams) << c.name;
        for (int i = 0; i < mesh.streamSet->streamCount; ++i)
            EXPECT_EQ(mesh.streamSet->strides[i], mesh.streamSet->usages[i] == STREAM_USAGE_TEXCOORD0 ? 8 : 12)
                << c.name << " stream " << i;
        EXPECT_EQ(mesh.streamSet->vertexCount, c.vertices) << c.name;
        EXPECT_EQ(mesh.indexBuffer->indexCount, c.indices) << c.name;
        // Every index must address an existing vertex.
        EXPECT_LT(mesh.indexBuffer->maxIndex, c.vertices) << c.name;
        // Releasing clears the pointer, so the same mesh object can be rebuilt on the next pass of
        // the loop.
        mesh.ReleaseBuffers();
        EXPECT_EQ(mesh.streamSet, nullptr);
    }
    // Any GL error raised by the builders or the read-backs is reported here, after all the cases
    // have run.
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshTest, QuadAndGridCoordinates) {
    NMesh quad;
    // Built with zero width and height, the quad spans -1..1 in x and y at z = 0, with two
    // triangles sharing the 0-2 diagonal.
    ASSERT_TRUE(BuildQuadMesh(&quad, 0, 0, false));
    EXPECT_EQ(StreamByUsage(quad, STREAM_USAGE_POSITION),
              std::vector<float>({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}));
    EXPECT_EQ(StreamByUsage(quad, STREAM_USAGE_TEXCOORD0), std::vector<float>({0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(Indices(quad), std::vector<uint16_t>({0, 1, 2, 0, 2, 3}));
    quad.ReleaseBuffers();
    // Flipped, the top edge (y = 1) takes v = 0.
    ASSERT_TRUE(BuildQuadMesh(&quad, 0, 0, true));
    // Each v becomes 1 - v.
    EXPECT_EQ(StreamByUsage(quad, STREAM_USAGE_TEXCOORD0), std::vector<float>({0, 1, 1, 1, 1, 0, 0, 0}));
    quad.ReleaseBuffers();

    NMesh grid;
    // The first argument gives 3 horizontal lines (y = 1, 0, -1) and the second gives 2 vertical
    // ones (x = 1, -1), so 2 * 2 + 2 * 1 + 4 = 10 vertices. u follows x and v follows y on the
    // 0..1 square, and the indices pair vertices in order into 5 segments.
    ASSERT_TRUE(BuildGridMesh(&grid, 2, 1));
    EXPECT_EQ(StreamByUsage(grid, STREAM_USAGE_POSITION),
              std::vector<float>({1, 1, 0, -1, 1, 0, 1, 0, 0, -1, 0, 0, 1, -1, 0, -1, -1, 0,  // rows
                                  1, -1, 0, 1, 1, 0, -1, -1, 0, -1, 1, 0}));               // columns
    EXPECT_EQ(StreamByUsage(grid, STREAM_USAGE_TEXCOORD0),
              std::vector<float>({1, 1, 0, 1, 1, 0.5f, 0, 0.5f, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(Indices(grid), std::vector<uint16_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    grid.ReleaseBuffers();
}

// Closed shapes face outward: every triangle winds counter-clockwise seen
// from outside, and normals point away from the centre.
TEST_F(MeshTest, ClosedShapesWindOutwardWithOutwardNormals) {
    struct Case {
        const char* name;
        std::function<bool(NMesh*)> build;
    };
    const Case cases[] = {
        {"cube", [](NMesh* m) { return BuildCubeMesh(m); }},
        {"sphere", [](NMesh* m) { return BuildSphereMesh(m, 12, 6, 1.5f); }},
        {"geosphere", [](NMesh* m) { return BuildGeoSphereMesh(m, 3); }},
    };
    for (const Case& c : cases) {
        NMesh mesh;
        ASSERT_TRUE(c.build(&mesh)) << c.name;
        const std::vector<float> positions = StreamByUsage(mesh, STREAM_USAGE_POSITION);
        const std::vector<float> normals = StreamByUsage(mesh, STREAM_USAGE_NORMAL);
        const std::vector<uint16_t> indices = Indices(mesh);
        int degenerate = 0;
        // The test relies on each shape being centred on the origin. There, a face normal pointing
        // outward has a positive dot product with the triangle's centre.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            const V3 a = Vertex(positions, indices[t]);
            const V3 b = Vertex(positions, indices[t + 1]);
            const V3 d = Vertex(positions, indices[t + 2]);
            const V3 faceNormal = CrossOf(Minus(b, a), Minus(d, a));
            const V3 centre = {(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3};
            // A squared face-normal length below 1e-12 marks a collapsed triangle, which has no
            // direction to check. Such triangles are counted, and they must stay under a quarter
            // of all triangles.
            if (DotOf(faceNormal, faceNormal) < 1e-12f) {
                ++degenerate;  // the sphere's pole rows
                continue;
            }
            EXPECT_GT(DotOf(faceNormal, centre), 0.0f) << c.name << " triangle " << t / 3;
        }
        EXPECT_LT(degenerate, int(indices.size() / 3) / 4) << c.name;
        for (int v = 0; v < mesh.streamSet->vertexCount; ++v) {
            const V3 p = Vertex(positions, v);
            const V3 n = Vertex(normals, v);
            // Vertex normals must be unit length and lie on the same side as the vertex's own
            // position.
            EXPECT_NEAR(DotOf(n, n), 1.0f, 1e-4f) << c.name << " vertex " << v;
            EXPECT_GT(DotOf(n, p), 0.0f) << c.name << " vertex " << v;
        }
        mesh.ReleaseBuffers();
    }

    // The cube's first face as laid down, with the unit square on it.
    NMesh cube;
    ASSERT_TRUE(BuildCubeMesh(&cube));
    const std::vector<float> positions = StreamByUsage(cube, STREAM_USAGE_POSITION);
    // The first four cube vertices run left to right and top to bottom at z = -1.
    EXPECT_EQ(std::vector<float>(positions.begin(), positions.begin() + 12),
              std::vector<float>({-1, 1, -1, 1, 1, -1, -1, -1, -1, 1, -1, -1}));
    const std::vector<uint16_t> indices = Indices(cube);
    // Indices 6..11 are the second face's two triangles, which use vertices 4..7 in the pattern
    // (0, 1, 2), (2, 1, 3).
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 6, indices.begin() + 12),
              std::vector<uint16_t>({4, 5, 6, 6, 5, 7}));
    // The tangent follows u along the face: +x on the first face.
    const std::vector<float> tangents = StreamByUsage(cube, STREAM_USAGE_TANGENT);
    // Vertex 0's tangent is +x, because u increases along x across the first face.
    EXPECT_NEAR(tangents[0], 1.0f, 1e-6f);
    EXPECT_NEAR(tangents[1], 0.0f, 1e-6f);
    EXPECT_NEAR(tangents[2], 0.0f, 1e-6f);
    cube.ReleaseBuffers();
}

TEST_F(MeshTest, GeoSphereKeepsEveryTriangleOnOneSideOfTheSeam) {
    NMesh sphere;
    ASSERT_TRUE(BuildGeoSphereMesh(&sphere, 4));
    const std::vector<float> positions = StreamByUsage(sphere, STREAM_USAGE_POSITION);
    const std::vector<float> texCoords = StreamByUsage(sphere, STREAM_USAGE_TEXCOORD0);
    const std::vector<uint16_t> indices = Indices(sphere);
    for (int v = 0; v < sphere.streamSet->vertexCount; ++v) {
        const V3 p = Vertex(positions, v);
        // Every geosphere vertex lies on the unit sphere.
        EXPECT_NEAR(DotOf(p, p), 1.0f, 1e-5f) << v;
        // The clamp keeps asin defined when rounding pushes z just past ±1. v maps latitude
        // linearly: z = -1 gives 0, z = 0 gives 0.5 and z = 1 gives 1.
        const float latitude = std::asin(std::fmax(-1.0f, std::fmin(1.0f, p.z)));
        EXPECT_NEAR(texCoords[size_t(v) * 2 + 1], latitude / 3.14159265f + 0.5f, 1e-5f) << v;
    }
    // Each triangle's u values must span less than 0.3. A triangle that took vertices from both
    // sides of the u seam would span nearly the whole 0..1 range.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        float lowest = 10.0f;
        float highest = -10.0f;
        for (size_t k = 0; k < 3; ++k) {
            lowest = std::fmin(lowest, texCoords[size_t(indices[t + k]) * 2]);
            highest = std::fmax(highest, texCoords[size_t(indices[t + k]) * 2]);
        }
        // A triangle across the seam would stretch over most of the texture.
        EXPECT_LT(highest - lowest, 0.3f) << "triangle " << t / 3;
    }
    sphere.ReleaseBuffers();
}

TEST_F(MeshTest, ShapesThatCannotBeBuiltLeaveTheMeshAlone) {
    struct Case {
        const char* name;
        std::function<bool(NMesh*)> build;
    };
    const Case cases[] = {
        {"grid without rows", [](NMesh* m) { return BuildGridMesh(m, 0, 4); }},
        {"grid of negative columns", [](NMesh* m) { return BuildGridMesh(m, 4, -1); }},
        {"cylinder without segments", [](NMesh* m) { return BuildCylinderMesh(m, 0); }},
        {"cone without segments", [](NMesh* m) { return BuildConeMesh(m, 0, 0.5f); }},
        {"sphere without stacks", [](NMesh* m) { return BuildSphereMesh(m, 8, 0, 1.0f); }},
        // One vertex past what 16-bit indices reach.
        {"sphere 256x255", [](NMesh* m) { return BuildSphereMesh(m, 256, 255, 1.0f); }},
        {"capsule of negative rings", [](NMesh* m) { return BuildCapsuleMesh(m, 8, -1, 1.0f); }},
        {"torus 400x400", [](NMesh* m) { return BuildTorusMesh(m, 400, 400, 1.0f, 2.0f); }},
        {"geosphere 79", [](NMesh* m) { return BuildGeoSphereMesh(m, 79); }},
        {"geosphere -1", [](NMesh* m) { return BuildGeoSphereMesh(m, -1); }},
        {"huge counts", [](NMesh* m) { return BuildSphereMesh(m, 0x7FFFFFFF, 0x7FFFFFFF, 1.0f); }},
    };
    // A quad is built first, so each failing build can be checked to leave the existing buffers in
    // place rather than freeing or replacing them.
    NMesh mesh;
    ASSERT_TRUE(BuildQuadMesh(&mesh, 0, 0, false));
    NVertexStreamSet* streams = mesh.streamSet;
    NIndexBuffer16* indices = mesh.indexBuffer;
    for (const Case& c : cases) {
        // Each builder is called twice: once on the mesh and once on a null mesh, and both calls
        // must return false.
        EXPECT_FALSE(c.build(&mesh)) << c.name;
        EXPECT_EQ(mesh.streamSet, streams) << c.name;
        EXPECT_EQ(mesh.indexBuffer, indices) << c.name;
        EXPECT_FALSE(c.build(nullptr)) << c.name;
    }
    EXPECT_FALSE(BuildQuadMesh(nullptr, 0, 0, false));
    EXPECT_FALSE(BuildCubeMesh(nullptr));
    // After all the failed builds, the mesh still holds the quad's streams.
    EXPECT_EQ(StreamUsages(mesh), Usages({STREAM_USAGE_POSITION, STREAM_USAGE_TEXCOORD0}));
    mesh.ReleaseBuffers();
    // The largest geodesic sphere that fits builds.
    ASSERT_TRUE(BuildGeoSphereMesh(&mesh, 78));
    // 20 faces of (78 + 2)(78 + 3) / 2 vertices give 64800. The 79 case above would give 20 * 81 *
    // 82 / 2 = 66420, which is past 65536.
    EXPECT_EQ(mesh.streamSet->vertexCount, 20 * 80 * 81 / 2);
    mesh.ReleaseBuffers();
}

TEST(MeshCounting, PatchVertices) {
    // Each row is {first argument, second argument, expected count}. A first argument of zero or
    // below gives zero vertices, whatever the second is.
    const int cases[][3] = {{0, 5, 0}, {-2, 5, 0}, {1, 0, 2}, {1, 4, 6}, {2, 3, 9}, {3, 3, 12}, {4, 2, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(CountPatchVertices(c[0], c[1]), c[2]) << c[0] << ", " << c[1];
}

// ---- ".m3d" files through the mesh ------------------------------------------------------------

// A rectangle from (8, 16) to (24, 40) in world units, and an orthographic
// camera of one unit per pixel over the 64 x 48 back buffer.
const float kRectPositions[12] = {8, 16, 0, 24, 16, 0, 24, 40, 0, 8, 40, 0};
const float kRectTexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
const std::vector<uint16_t> kRectIndices = {0, 1, 2, 0, 2, 3};

NMatrix PixelCamera() {
    // An orthographic view 48 units tall at aspect 64 / 48 is 64 units wide. Centred on (32, 24),
    // it maps world x 0..64 and y 0..48 onto the back buffer one unit per pixel. The z = 0 plane
    // sits 10 units in front, between the near and far planes.
    NCamera camera(90.0f, 64.0f / 48.0f, 0.1f, 100.0f);
    camera.usesGlobalUp = false;
    camera.SetUp(NVec3(0, 1, 0));
    camera.SetLookDirection(NVec3(0, 0, -1));
    camera.SetOrthographic(true, 48.0f);
    camera.SetPosition(NVec3(32, 24, 10));
    return camera.GetViewProjectionMatrix();
}

TEST_F(MeshTest, AMeshLoadedFromAFileDrawsWhereItsVerticesAre) {
    WriteModel("rect.m3d",
               {{kRectPositions, 12, STREAM_USAGE_POSITION, false}, {kRectTexCoords, 8, STREAM_USAGE_TEXCOORD0, false}},
               4, kRectIndices);
    NMesh mesh;
    ASSERT_TRUE(LoadM3D("rect.m3d", &mesh));
    EXPECT_EQ(StreamUsages(mesh), Usages({STREAM_USAGE_POSITION, STREAM_USAGE_TEXCOORD0}));
    EXPECT_EQ(Indices(mesh), kRectIndices);

    Draw(mesh, PixelCamera());
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    // The rectangle covers pixels x 8..23 and y 16..39. The black probes lie just past the left,
    // right, bottom and top edges, plus one well outside.
    const Probe probes[] = {
        {8, 16, kGreen}, {23, 39, kGreen}, {16, 28, kGreen},   // inside, corners included
        {7, 16, kBlack}, {24, 20, kBlack}, {10, 15, kBlack}, {10, 40, kBlack}, {40, 30, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(BackBufferPixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    mesh.ReleaseBuffers();
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshTest, PrimitiveTypesDrawTrianglesLinesOrNothing) {
    // Halving the x and y scale puts the -1..1 quad over pixels 16..47 by 12..35 of the 64 x 48
    // buffer. (32, 24) is inside that area and (4, 4) is outside.
    NMatrix half;  // the -1..1 shapes over the middle half of the screen
    half[0] = 0.5f;
    half[5] = 0.5f;

    NMesh quad;
    ASSERT_TRUE(BuildQuadMesh(&quad, 0, 0, false));
    Draw(quad, half);
    EXPECT_EQ(BackBufferPixel(32, 24), kGreen);
    EXPECT_EQ(BackBufferPixel(4, 4), kBlack);

    // Type 3 is unknown: nothing drawn.
    quad.primitiveType = 3;
    Draw(quad, half);
    // The pass still clears the buffer, so the centre reads black.
    EXPECT_EQ(BackBufferPixel(32, 24), kBlack);

    // A 1 x 1 grid drawn as lines outlines the square and leaves it empty.
    NMesh grid;
    ASSERT_TRUE(BuildGridMesh(&grid, 1, 1));
    grid.primitiveType = MESH_PRIMITIVE_LINES;
    Draw(grid, half);
    EXPECT_EQ(BackBufferPixel(32, 24), kBlack);
    // Row 24 crosses only the two vertical sides of the outline. The horizontal sides lie on other
    // rows and the middle is empty, so exactly 2 pixels on the row are green.
    int lit = 0;
    for (int x = 0; x < 64; ++x)
        lit += BackBufferPixel(x, 24) == kGreen ? 1 : 0;
    EXPECT_EQ(lit, 2);  // the left and right sides

    // Points: one pixel per vertex, never the inside.
    quad.primitiveType = MESH_PRIMITIVE_POINTS;
    Draw(quad, half);
    EXPECT_EQ(BackBufferPixel(32, 24), kBlack);

    // Copies share the buffers and the type.
    NMesh copy(quad);
    // The copy shares the quad's buffer pointers. Its material is null because Draw reset the
    // quad's material before the copy was made.
    EXPECT_EQ(copy.streamSet, quad.streamSet);
    EXPECT_EQ(copy.indexBuffer, quad.indexBuffer);
    EXPECT_EQ(copy.primitiveType, uint32_t(MESH_PRIMITIVE_POINTS));
    EXPECT_EQ(copy.material, nullptr);

    // The copy shares these buffers and is not released separately.
    quad.ReleaseBuffers();
    grid.ReleaseBuffers();
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshTest, AMeshWithoutIndicesNeverDrawsAnotherMeshsIndices) {
    // An empty index list is written, so the loaded mesh has streams but no index buffer.
    WriteModel("no_indices.m3d", {{kRectPositions, 12, STREAM_USAGE_POSITION, false}}, 4, {});
    NMesh bare;
    ASSERT_TRUE(LoadM3D("no_indices.m3d", &bare));
    ASSERT_NE(bare.streamSet, nullptr);
    EXPECT_EQ(bare.indexBuffer, nullptr);

    // Another mesh's indices are bound first; the bare mesh must not use them.
    NMesh quad;
    ASSERT_TRUE(BuildQuadMesh(&quad, 0, 0, false));
    // Binding the quad's indices, 0, 1, 2, 0, 2, 3, first matters: if the bare mesh drew with
    // them, it would fill the rectangle, and pixel (16, 28) inside it would turn green.
    renderer()->SetIndexBuffer(quad.indexBuffer);
    Draw(bare, PixelCamera());
    EXPECT_EQ(BackBufferPixel(16, 28), kBlack);

    // Without a stream set nothing is bound or drawn at all.
    NMesh empty;
    renderer()->SetIndexBuffer(quad.indexBuffer);
    // A mesh with no stream set must return without changing the index buffer bound before the
    // call.
    empty.RenderWith(renderer(), nullptr);
    EXPECT_EQ(renderer()->boundIndexBuffer, quad.indexBuffer);

    bare.ReleaseBuffers();
    quad.ReleaseBuffers();
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshTest, SkippedStreamsAreLeftOutAndTangentsComeLast) {
    // A blend-weight stream the reader does not take sits between the others.
    const float normals[12] = {0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2};
    const float weights[4] = {1, 1, 1, 1};
    WriteModel("tangents.m3d",
               {{kRectPositions, 12, STREAM_USAGE_POSITION, false},
                {normals, 12, STREAM_USAGE_NORMAL, false},
                {kRectTexCoords, 8, STREAM_USAGE_TEXCOORD0, false},
                {weights, 4, STREAM_USAGE_BLENDWEIGHT, false}},
               4, kRectIndices, true);
    NMesh mesh;
    ASSERT_TRUE(LoadM3D("tangents.m3d", &mesh));
    // The blend-weight stream is dropped, the remaining streams keep their file order, and the
    // tangent stream is appended last.
    EXPECT_EQ(StreamUsages(mesh), Usages({STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TEXCOORD0,
                                          STREAM_USAGE_TANGENT}));
    EXPECT_EQ(StreamByUsage(mesh, STREAM_USAGE_NORMAL), std::vector<float>({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    // The tangent is +x at every vertex, because u runs from 0 to 1 as x runs from 8 to 24.
    EXPECT_EQ(StreamByUsage(mesh, STREAM_USAGE_TANGENT), std::vector<float>({1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
    mesh.ReleaseBuffers();
}

// Tangent frames take the position, normal and texture streams by their
// usage, wherever the file puts them.
TEST_F(MeshTest, TangentsFindTheirStreamsByUsage) {
    const float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Sixteen zero bytes, 4 per vertex for the colour stream.
    const uint8_t colours[16] = {};
    WriteModel("tangents_by_usage.m3d",
               {{colours, 4, STREAM_USAGE_COLOR, false},
                {kRectTexCoords, 8, STREAM_USAGE_TEXCOORD0, false},
                {normals, 12, STREAM_USAGE_NORMAL, false},
                {kRectPositions, 12, STREAM_USAGE_POSITION, false}},
               4, kRectIndices, true);
    NMesh mesh;
    ASSERT_TRUE(LoadM3D("tangents_by_usage.m3d", &mesh));
    // The file order is kept, even with position last, and the tangent still comes after every
    // stream read from the file.
    EXPECT_EQ(StreamUsages(mesh), Usages({STREAM_USAGE_COLOR, STREAM_USAGE_TEXCOORD0, STREAM_USAGE_NORMAL,
                                          STREAM_USAGE_POSITION, STREAM_USAGE_TANGENT}));
    EXPECT_EQ(StreamByUsage(mesh, STREAM_USAGE_TANGENT), std::vector<float>({1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
    mesh.ReleaseBuffers();
}

TEST_F(MeshTest, BuffersOfABuiltMeshSaveAndLoadBack) {
    NMesh quad;
    ASSERT_TRUE(BuildQuadMesh(&quad, 0, 0, true));
    NM3DHeader record;
    // The header is filled from the built GL buffers rather than from arrays, so this checks the
    // buffer-to-file path.
    ASSERT_TRUE(FillM3DHeader(quad.streamSet, quad.indexBuffer, record));
    const std::string path = Folder() + "saved_quad.m3d";
    ASSERT_TRUE(SaveM3D(path.c_str(), record));
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    fseek(file, 0, SEEK_END);
    // The size is measured by seeking to the end, so it counts every byte written.
    EXPECT_EQ(ftell(file), 133);  // 20 + 1 + 4 + 12, then 8 + 48 and 8 + 32
    fclose(file);

    NMesh loaded;
    ASSERT_TRUE(LoadM3D("saved_quad.m3d", &loaded));
    // The loaded mesh must match the built flipped quad in stream order, values and indices.
    EXPECT_EQ(StreamUsages(loaded), StreamUsages(quad));
    EXPECT_EQ(StreamByUsage(loaded, STREAM_USAGE_POSITION), StreamByUsage(quad, STREAM_USAGE_POSITION));
    EXPECT_EQ(StreamByUsage(loaded, STREAM_USAGE_TEXCOORD0), StreamByUsage(quad, STREAM_USAGE_TEXCOORD0));
    EXPECT_EQ(Indices(loaded), Indices(quad));
    loaded.ReleaseBuffers();
    quad.ReleaseBuffers();
}

TEST_F(MeshTest, MissingAndMalformedFilesFailCleanly) {
    WriteModel("good.m3d",
               {{kRectPositions, 12, STREAM_USAGE_POSITION, false}, {kRectTexCoords, 8, STREAM_USAGE_TEXCOORD0, false}},
               4, kRectIndices);
    std::vector<uint8_t> good;
    {
        // The file written just before is read into a 256-byte buffer. It must be 133 bytes long,
        // so every offset below refers to known data.
        FILE* file = fopen((Folder() + "good.m3d").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        uint8_t buffer[256];
        const size_t got = fread(buffer, 1, sizeof(buffer), file);
        fclose(file);
        good.assign(buffer, buffer + got);
    }
    ASSERT_EQ(good.size(), 133u);
    // Each call copies the good bytes and applies one change, so every case differs from a valid
    // file in only one way.
    auto damaged = [&](std::function<void(std::vector<uint8_t>&)> damage) {
        std::vector<uint8_t> bytes = good;
        damage(bytes);
        return bytes;
    };
    // Writes the value low byte first, at bytes at..at+3.
    auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    // Offsets: counts at 8, 12, 16; flag at 20; index size at 21; indices at
    // 25; the first stream at 37.
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
    };
    // index_past_vertices sets the low byte of the third index (offset 25 + 2 * 2) to 9, which
    // addresses a vertex past the 4 that exist. negative_index_count stores all ones in the index
    // count. tangents_without_normals sets the tangent flag on a file that has no normal stream.
    const Case cases[] = {
        {"empty.m3d", {}},
        {"header_only.m3d", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"truncated.m3d", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"bad_magic.m3d", damaged([](std::vector<uint8_t>& b) { b[0] = 'x'; })},
        {"index_past_vertices.m3d", damaged([](std::vector<uint8_t>& b) { b[25 + 4] = 9; })},
        {"huge_vertex_count.m3d", damaged([&](std::vector<uint8_t>& b) { put32(b, 12, 0x7FFFFFFF); })},
        {"negative_index_count.m3d", damaged([&](std::vector<uint8_t>& b) { put32(b, 16, 0xFFFFFFFF); })},
        {"tangents_without_normals.m3d", damaged([](std::vector<uint8_t>& b) { b[20] = 1; })},
        // Well formed, but with only a stream the reader does not take.
        {"nothing_readable.m3d",
         {'.', 'm', '3', 'd', 2, 1, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 14, 0, 0, 0, 4, 0, 0, 0}},
        // Well formed, without vertices.
        {"no_vertices.m3d",
         {'.', 'm', '3', 'd', 2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0}},
    };
    NMesh mesh;
    // The mesh starts as a quad, so each failing load must leave the quad's buffers unchanged.
    ASSERT_TRUE(BuildQuadMesh(&mesh, 0, 0, false));
    NVertexStreamSet* streams = mesh.streamSet;
    NIndexBuffer16* indices = mesh.indexBuffer;
    for (const Case& c : cases) {
        WriteBytes(c.file, c.bytes);
        EXPECT_FALSE(LoadM3D(c.file, &mesh)) << c.file;
        EXPECT_EQ(mesh.streamSet, streams) << c.file;
        EXPECT_EQ(mesh.indexBuffer, indices) << c.file;
    }
    // A missing file, a null name and a null mesh must all return false and leave the quad's
    // streams in place.
    EXPECT_FALSE(LoadM3D("absent.m3d", &mesh));
    EXPECT_FALSE(LoadM3D(nullptr, &mesh));
    EXPECT_FALSE(LoadM3D("good.m3d", nullptr));
    EXPECT_EQ(mesh.streamSet, streams);
    mesh.ReleaseBuffers();
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// ---- The engine's own model ------------------------------------------------------------

// The studio splash's logo, as packed into "Engine.ypk": it loads with its
// tangents and fits the view the splash camera ends on (5 degrees from 54
// units in front of (-0.425, -0.0875, 0), its own up along +x, 4:3).
TEST_F(MeshTest, TheSplashLogoFitsTheSplashCamerasLastView) {
    // The pack is removed right after the load, before the assertion, so a failed load still
    // leaves it unmounted.
    const std::string pack = std::string(QV_BINARY_DIR) + "/bin/Engine.ypk";
    NStreamMgr::GetInstance()->AddPackFile(pack.c_str());
    NMesh logo;
    const bool loaded = LoadM3D("zlt.m3d", &logo);
    NStreamMgr::GetInstance()->RemovePackFile(pack.c_str());
    ASSERT_TRUE(loaded) << "no zlt.m3d in " << pack;
    EXPECT_EQ(StreamUsages(logo), Usages({STREAM_USAGE_POSITION, STREAM_USAGE_NORMAL, STREAM_USAGE_TEXCOORD0,
                                          STREAM_USAGE_TANGENT}));

    // The 4:3 view matches the 64 x 48 back buffer that Draw renders into.
    NCamera camera(90.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    camera.SetFixedAspectRatio(4.0f / 3.0f);
    camera.usesGlobalUp = false;
    camera.SetUp(NVec3(1, 0, 0));
    const NVec3 target(-0.425f, -0.0875f, 0.0f);
    camera.SetFOV(5.0f);
    camera.SetPosition(NVec3(target.x, target.y, 54.0f));
    camera.LookAt(target);
    const std::vector<float> positions = StreamByUsage(logo, STREAM_USAGE_POSITION);
    float widest = 0.0f;
    float tallest = 0.0f;
    // Every vertex is projected, and the largest absolute x and y are kept. The checks below
    // require the extents to stay below 0.98 and 0.9 and to exceed 0.6 and 0.4.
    for (int v = 0; v < logo.streamSet->vertexCount; ++v) {
        const V3 p = Vertex(positions, v);
        const NVec3 projected = camera.Project(NVec3(p.x, p.y, p.z));
        widest = std::fmax(widest, std::fabs(projected.x));
        tallest = std::fmax(tallest, std::fabs(projected.y));
    }
    EXPECT_LT(widest, 0.98f);
    EXPECT_LT(tallest, 0.9f);
    EXPECT_GT(widest, 0.6f);  // and fills it
    EXPECT_GT(tallest, 0.4f);

    // Drawn through that camera, the emblem covers part of the middle and
    // none of the edges.
    Draw(logo, camera.GetViewProjectionMatrix());
    int drawn = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            drawn += BackBufferPixel(x, y) == kGreen ? 1 : 0;
    // Green must cover between 307 and 1536 of the 3072 pixels, that is, more than a tenth and
    // less than half.
    EXPECT_GT(drawn, 64 * 48 / 10);
    EXPECT_LT(drawn, 64 * 48 / 2);
    // The top and bottom rows must stay black, so the drawn logo never reaches those edges.
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(BackBufferPixel(x, 0), kBlack) << x;
        EXPECT_EQ(BackBufferPixel(x, 47), kBlack) << x;
    }
    logo.ReleaseBuffers();
}

}  // namespace
