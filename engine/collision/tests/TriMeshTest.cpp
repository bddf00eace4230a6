// Triangle-mesh primitive: real ".m3d" files written with the renderer's
// writer into a temporary data folder and read back through the renderer's
// reader, their triangles swept and expanded, their bounds, and a table of
// malformed files, which under AddressSanitizer shows any read out of bounds.
// Logging is on (into the temporary folder) so that log lines can be counted.

#include "engine/collision/CollisionTriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/collision/tests/CollisionTestSupport.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/renderer/M3D.h"
#include "engine/renderer/tests/DataFolderTestSupport.h"

namespace {

using qvtest::ExpectVec3Near;
using qvtest::TestController;

using Bytes = std::vector<uint8_t>;

class LoggingCore : public NCore {
public:
    const char* GetLocalAppDataPathName() const override { return "Collision Test"; }
    const char* GetPublisherName() const override { return "Test Publisher"; }
    bool DoLogging() const override { return true; }
};

// Four vertices, two triangles; every other usage the reader skips comes
// before the positions.
const float kPositions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 2};
const float kNormals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
const uint8_t kColors[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9};
const float kTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

class TriMeshTest : public DataFolderTest {
protected:
    // Every file is written by the test; the module keeps no fixture files.
    TriMeshTest() : DataFolderTest("/tmp/qv-trimesh-XXXXXX", QV_TEST_FIXTURES) {}

    void SetUp() override
    {
        DataFolderTest::SetUp();
        // An old file is reported in a message box, which on a display would
        // wait for a click: headless whatever the caller's environment says.
        NSetHeadless(true);
        NGameOctree::DestroyInstance();
        savedVariables.Save("XDG_DATA_HOME");
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        savedCore = NCore::PeekInstance();
        NCore::SetInstance(&core);
        NLogger::DestroyInstance();
    }

    void TearDown() override
    {
        NLogger::DestroyInstance();
        NCore::SetInstance(savedCore);
        savedVariables.Restore();
        EXPECT_EQ(NGameOctree::GetInstance()->GetPrimitives().count, 0u);
        NGameOctree::DestroyInstance();
        DataFolderTest::TearDown();
    }

    // The record of the four-vertex fixture, streams in the order given.
    static void FillRecord(NM3DHeader& record, const uint16_t* indices = kIndices, int indexCount = 6)
    {
        const NVertStr streams[5] = {
            {kNormals, 12, STREAM_USAGE_NORMAL, false},
            {kColors, 4, STREAM_USAGE_COLOR, false},
            {kTexCoords, 8, STREAM_USAGE_TEXCOORD0, false},
            {nullptr, 0, STREAM_USAGE_BLENDINDICES, false},
            {kPositions, 12, STREAM_USAGE_POSITION, false},
        };
        ASSERT_TRUE(FillM3DHeaderFromData(streams, 5, 4, indices, indexCount, record));
    }

    std::string Save(const char* name, const NM3DHeader& record)
    {
        EXPECT_TRUE(SaveM3D((root + name).c_str(), record));
        return name;
    }

    std::string SaveBytes(const char* name, const Bytes& bytes)
    {
        qvtest::WriteBytes(root + name, std::string(bytes.begin(), bytes.end()));
        return name;
    }

    static Bytes Encode(const NM3DHeader& record)
    {
        NUtilVector<uint8_t> encoded;
        EXPECT_TRUE(EncodeM3D(record, encoded));
        return Bytes(encoded.items, encoded.items + encoded.count);
    }

    // Loads and counts the log lines the load wrote.
    static bool LoadCountingLogLines(NCollisionTriMesh& mesh, const std::string& name, float scale, int& lines)
    {
        testing::internal::CaptureStdout();
        const bool loaded = mesh.LoadM3DMesh(name.c_str(), scale);
        const std::string logged = testing::internal::GetCapturedStdout();
        lines = 0;
        for (char c : logged)
            lines += c == '\n' ? 1 : 0;
        return loaded;
    }

    LoggingCore core;
    NCore* savedCore = nullptr;
    qvtest::SavedVariables savedVariables;
};

// ---- Loading --------------------------------------------------------------------

TEST_F(TriMeshTest, LoadsPositionsAndIndicesTimesTheScaleSkippingOtherStreams)
{
    NM3DHeader record;
    FillRecord(record);
    const std::string twoByte = Save("mesh.m3d", record);
    // The same mesh with 4-byte indices.
    const uint32_t wideIndices[6] = {0, 1, 2, 2, 1, 3};
    record.indexElementSize = 4;
    record.indexData = reinterpret_cast<const uint8_t*>(wideIndices);
    const std::string fourByte = Save("wide.m3d", record);

    for (const std::string& name : {twoByte, fourByte})
    {
        SCOPED_TRACE(name);
        NCollisionTriMesh mesh;
        int lines = 0;
        ASSERT_TRUE(LoadCountingLogLines(mesh, name, 2.0f, lines));
        EXPECT_EQ(lines, 0);
        ASSERT_EQ(mesh.GetVertexCount(), 4);
        for (int i = 0; i < 4; ++i)
            ExpectVec3Near(mesh.GetVertices()[i],
                           NVec3(2 * kPositions[i * 3], 2 * kPositions[i * 3 + 1], 2 * kPositions[i * 3 + 2]), 0.0f,
                           "vertex");
        ASSERT_EQ(mesh.GetIndexCount(), 6);
        EXPECT_EQ(std::vector<uint16_t>(mesh.GetIndices(), mesh.GetIndices() + 6),
                  std::vector<uint16_t>(kIndices, kIndices + 6));
        // Unbaked bounds, doubled; without a controller GetBounds gives them as stored.
        EXPECT_FALSE(mesh.IsBaked());
        const CollisionBounds bounds = mesh.GetBounds();
        ExpectVec3Near(bounds.min, NVec3(0, 0, 0), 0.0f, "min");
        ExpectVec3Near(bounds.max, NVec3(2, 2, 4), 0.0f, "max");
    }
}

TEST_F(TriMeshTest, FilesBelowVersionTwoAreReportedAndReadOn)
{
    NM3DHeader record;
    FillRecord(record);
    record.majorVersion = 1;
    record.minorVersion = 5;  // no flag byte below 2.0, whatever the minor version
    const std::string name = Save("old.m3d", record);
    NCollisionTriMesh mesh;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(mesh.LoadM3DMesh(name.c_str(), 1.0f));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("M3D versions below 2.0 are no longer supported."),
              std::string::npos);
    EXPECT_EQ(mesh.GetVertexCount(), 4);
    EXPECT_EQ(mesh.GetIndexCount(), 6);
}

TEST_F(TriMeshTest, MalformedFilesLeaveTheMeshEmptyWithOneLogLine)
{
    NM3DHeader record;
    FillRecord(record);
    const Bytes valid = Encode(record);
    // Header 20 + flag 1 + index size 4 + indices 12 = 37; the streams follow.
    auto cut = [&](size_t size) { return Bytes(valid.begin(), valid.begin() + std::ptrdiff_t(size)); };
    auto withByte = [&](size_t at, uint8_t value) {
        Bytes bytes = valid;
        bytes[at] = value;
        return bytes;
    };

    // An index past 65535: the vertex count allows it, 16 bits do not.
    NM3DHeader wide;
    wide.vertexCount = 70001;
    wide.indexCount = 3;
    wide.indexElementSize = 4;
    const uint32_t farIndices[3] = {0, 1, 70000};
    wide.indexData = reinterpret_cast<const uint8_t*>(farIndices);

    // Normals only: nothing to place the indices on.
    NM3DHeader normalsOnly;
    const NVertStr normalStream = {kNormals, 12, STREAM_USAGE_NORMAL, false};
    ASSERT_TRUE(FillM3DHeaderFromData(&normalStream, 1, 4, kIndices, 6, normalsOnly));

    struct Malformed {
        const char* name;
        Bytes bytes;
    };
    const Malformed files[] = {
        {"empty", {}},
        {"half a header", cut(10)},
        {"header only", cut(20)},
        {"cut in the indices", cut(30)},
        {"cut in a stream header", cut(41)},
        {"cut in the positions", cut(valid.size() - 5)},
        {"one byte short", cut(valid.size() - 1)},
        {"bad magic", withByte(0, 'X')},
        {"index at the vertex count", withByte(21 + 4 + 2, 4)},  // first triangle's second index
        {"index element size 3", withByte(21, 3)},
        {"negative vertex count", withByte(15, 0x80)},
        {"index past 65535", Encode(wide)},
        {"no positions", Encode(normalsOnly)},
    };
    int fileNumber = 0;
    for (const Malformed& file : files)
    {
        SCOPED_TRACE(file.name);
        const std::string name = SaveBytes(("bad" + std::to_string(fileNumber++) + ".m3d").c_str(), file.bytes);
        NCollisionTriMesh mesh;
        int lines = 0;
        EXPECT_FALSE(LoadCountingLogLines(mesh, name, 1.0f, lines));
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(mesh.GetVertexCount(), 0);
        EXPECT_EQ(mesh.GetIndexCount(), 0);
        EXPECT_EQ(mesh.GetVertices(), nullptr);
        EXPECT_EQ(mesh.GetIndices(), nullptr);
    }

    // A missing file: empty too, one line; a loaded mesh is emptied.
    NCollisionTriMesh mesh;
    ASSERT_TRUE(mesh.LoadM3DMesh(Save("good.m3d", record).c_str(), 1.0f));
    int lines = 0;
    EXPECT_FALSE(LoadCountingLogLines(mesh, "missing.m3d", 1.0f, lines));
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    EXPECT_EQ(mesh.GetIndexCount(), 0);
    // The stored bounds stay those of the last load.
    ExpectVec3Near(mesh.GetBounds().max, NVec3(1, 1, 2), 0.0f, "bounds kept");
    EXPECT_FALSE(mesh.LoadM3DMesh(nullptr, 1.0f));
}

TEST_F(TriMeshTest, ATrailingPartialTriangleIsIgnored)
{
    const uint16_t indices[5] = {0, 1, 2, 3, 1};
    NM3DHeader record;
    FillRecord(record, indices, 5);
    NCollisionTriMesh mesh;
    ASSERT_TRUE(mesh.LoadM3DMesh(Save("partial.m3d", record).c_str(), 1.0f));
    EXPECT_EQ(mesh.GetIndexCount(), 5);
    auto point = qvtest::MakePoint(nullptr);
    NExpandedCollisionList pieces;
    EXPECT_TRUE(mesh.Expand(pieces, point.get(), point.get()));
    EXPECT_EQ(pieces.count, 1u);
}

// ---- Expansion and sweeps -------------------------------------------------------

class TriMeshSceneTest : public TriMeshTest {
protected:
    // The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0), facing +z.
    void LoadTriangle(NCollisionTriMesh& mesh)
    {
        const uint16_t indices[3] = {0, 1, 2};
        NM3DHeader record;
        const NVertStr positions = {kPositions, 12, STREAM_USAGE_POSITION, false};
        ASSERT_TRUE(FillM3DHeaderFromData(&positions, 1, 3, indices, 3, record));
        ASSERT_TRUE(mesh.LoadM3DMesh(Save("triangle.m3d", record).c_str(), 1.0f));
    }
};

TEST_F(TriMeshSceneTest, TheTriangleStopsAFallingPointAndPassesARisingOne)
{
    NCollisionTriMesh mesh;
    LoadTriangle(mesh);
    auto point = qvtest::MakePoint(nullptr);

    // Without a controller: one triangle piece facing +z.
    NExpandedCollisionList pieces;
    EXPECT_TRUE(mesh.Expand(pieces, point.get(), point.get()));
    ASSERT_EQ(pieces.count, 1u);
    EXPECT_EQ(pieces[0].type, uint32_t(EXPANDED_TRIANGLE));
    ExpectVec3Near(pieces[0].GetVec3(3), NVec3(1, 0, 0), 0.0f, "V1");

    // Placed at the origin, it is found by sweeps.
    TestController meshAt;
    mesh.SetController(&meshAt);
    mesh.SetBlocksCallback([](NCollisionInterface*, NCollisionInterface*) { return true; });
    NUtilVector<NCollisionResult> results;
    EXPECT_FALSE(NGameOctree::GetInstance()->SweepCollision(results, point.get(), NVec3(0.2f, 0.2f, 5),
                                                            NVec3(0.2f, 0.2f, -5), 0, 1));
    ASSERT_EQ(results.count, 2u);
    EXPECT_EQ(results[0].other, &mesh);
    ExpectVec3Near(results[0].surfaceNormal, NVec3(0, 0, 1), 1e-6f, "normal");
    ExpectVec3Near(results[1].position, NVec3(0.2f, 0.2f, 0.015f), 1e-5f, "stopped above");

    results.setSize(0);
    EXPECT_TRUE(NGameOctree::GetInstance()->SweepCollision(results, point.get(), NVec3(0.2f, 0.2f, -5),
                                                           NVec3(0.2f, 0.2f, 5), 0, 1));
    ExpectVec3Near(results[0].position, NVec3(0.2f, 0.2f, 5), 0.0f, "passed through");
}

TEST_F(TriMeshSceneTest, AgainstASphereSevenPiecesPerTriangleWithTheScaledRadius)
{
    NCollisionTriMesh mesh;
    LoadTriangle(mesh);
    TestController sphereAt;
    sphereAt.scale = NVec3(2, 3, 0.5f);
    auto sphere = qvtest::MakeSphere(&sphereAt, 1.0f);
    NExpandedCollisionList pieces;
    EXPECT_TRUE(mesh.Expand(pieces, sphere.get(), sphere.get()));
    ASSERT_EQ(pieces.count, 7u);
    const NVec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_EQ(pieces[0].type, uint32_t(EXPANDED_TRIANGLE));
    ExpectVec3Near(pieces[0].GetVec3(0), NVec3(0, 0, 0.5f), 0.0f, "lifted A");
    ExpectVec3Near(pieces[0].GetVec3(3), NVec3(1, 0, 0.5f), 0.0f, "lifted B");
    ExpectVec3Near(pieces[0].GetVec3(6), NVec3(0, 1, 0.5f), 0.0f, "lifted C");
    const NVec3 corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pieces[1 + i].type, uint32_t(EXPANDED_SPHERE));
        ExpectVec3Near(pieces[1 + i].GetVec3(0), corners[i], 0.0f, "corner sphere");
        EXPECT_EQ(pieces[1 + i].data[3], 0.5f);
        EXPECT_EQ(pieces[4 + i].type, uint32_t(EXPANDED_CYLINDER));
        ExpectVec3Near(pieces[4 + i].GetVec3(0), corners[i], 0.0f, "edge start");
        ExpectVec3Near(pieces[4 + i].GetVec3(3), corners[(i + 1) % 3], 0.0f, "edge end");
        EXPECT_EQ(pieces[4 + i].data[6], 0.5f);
    }
}

TEST_F(TriMeshSceneTest, PlacementRotatesThenScalesThenMoves)
{
    NCollisionTriMesh mesh;
    LoadTriangle(mesh);
    TestController meshAt(NVec3(10, 0, 0));
    meshAt.rotation = NQuaternion(NVec3(0, 0, 1), 1.5707964f);  // a quarter turn about z
    meshAt.scale = NVec3(2, 1, 1);
    mesh.SetController(&meshAt);
    auto point = qvtest::MakePoint(nullptr);
    NExpandedCollisionList pieces;
    mesh.Expand(pieces, point.get(), point.get());
    ASSERT_EQ(pieces.count, 1u);
    // (1, 0, 0) turns to (0, 1, 0), which the x scale leaves alone.
    ExpectVec3Near(pieces[0].GetVec3(3), NVec3(10, 1, 0), 1e-6f, "turned B");
    // (0, 1, 0) turns to (-1, 0, 0), then doubles.
    ExpectVec3Near(pieces[0].GetVec3(6), NVec3(8, 0, 0), 1e-6f, "turned C");
}

TEST_F(TriMeshSceneTest, BakedBoundsHoldTheScaleOnce)
{
    NCollisionTriMesh mesh;
    LoadTriangle(mesh);
    TestController meshAt(NVec3(100, 100, 100));
    meshAt.scale = NVec3(2, 1, 1);
    mesh.SetController(&meshAt);

    // Unbaked: the controller's scale is applied on every question.
    ExpectVec3Near(mesh.GetBounds().max, NVec3(2, 1, 0), 0.0f, "unbaked");
    mesh.ComputeBounds(true);
    EXPECT_TRUE(mesh.IsBaked());
    ExpectVec3Near(mesh.GetBounds().min, NVec3(0, 0, 0), 0.0f, "baked min");
    ExpectVec3Near(mesh.GetBounds().max, NVec3(2, 1, 0), 0.0f, "baked max, not scaled again");
    // Baked bounds no longer follow the controller.
    meshAt.scale = NVec3(5, 5, 5);
    ExpectVec3Near(mesh.GetBounds().max, NVec3(2, 1, 0), 0.0f, "baked after a scale change");

    // Unbaked and turned a quarter about z: the scaled box and its turned corners.
    mesh.ComputeBounds(false);
    meshAt.scale = NVec3(2, 1, 1);
    meshAt.rotation = NQuaternion(NVec3(0, 0, 1), 1.5707964f);
    const CollisionBounds turned = mesh.GetBounds();
    ExpectVec3Near(turned.min, NVec3(-1, 0, 0), 1e-6f, "turned min");
    ExpectVec3Near(turned.max, NVec3(2, 2, 0), 1e-6f, "turned max");
    // The swept bounds are empty: a mesh is not meant to move.
    ExpectVec3Near(mesh.GetSweptBounds(NVec3(1, 2, 3), NVec3(4, 5, 6)).max, NVec3(), 0.0f, "swept");
}

}  // namespace
