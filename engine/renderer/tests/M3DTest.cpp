// The ".m3d" model file: the reader on fixtures written from the layout by
// an outside script (fixtures/m3d/), the writer's bytes against the same
// fixture, the round trip through a real GL vertex stream set and index
// buffer, tangent frames, and one table of malformed files. Malformed files
// are handed over in buffers of exactly their size, so that
// AddressSanitizer reports any read past the end.

#include "engine/renderer/M3D.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/TempFolderSupport.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/tests/DataFolderTestSupport.h"
#include "engine/renderer/tests/GLTestContext.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvtest::PutLE32;

// Folder of the fixtures; M3DFileTest mounts it for ReadM3DFile, and the other tests load its raw
// bytes through FixtureBytes.
const std::string kM3DFixtures = QV_TEST_FIXTURES "/m3d/";

// The quad every fixture holds.
const float kPositions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
// Two floats per vertex, matching the stride of 8 that ExpectQuad checks.
const float kTexCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
// Two triangles, (0, 1, 2) and (0, 2, 3), over the four corners, so every index stays below the
// vertex count of 4.
const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};

// Copies stride / 4 floats for each vertex, so the stream must hold 4-byte floats. For example, a
// position stream with stride 12 over 4 vertices gives 12 floats. Every call here passes a float
// stream and never the byte colour stream.
std::vector<float> Floats(const NVertStr& stream, int vertexCount)
{
    const float* data = static_cast<const float*>(stream.data);
    return std::vector<float>(data, data + size_t(stream.stride) / 4 * size_t(vertexCount));
}

// Each check is tagged with what, so a failure names the file. The ASSERTs return only from this
// helper, not from the calling test.
void ExpectQuad(const NM3DModel& model, const char* what)
{
    ASSERT_GE(model.streams.count, 2u) << what;
    EXPECT_EQ(model.vertexCount, 4) << what;
    ASSERT_EQ(model.indexCount, 6) << what;
    EXPECT_EQ(std::vector<uint16_t>(model.indices, model.indices + 6), std::vector<uint16_t>(kIndices, kIndices + 6)) << what;
    EXPECT_EQ(model.streams[0].usage, STREAM_USAGE_POSITION) << what;
    EXPECT_EQ(model.streams[0].stride, 12) << what;
    EXPECT_EQ(Floats(model.streams[0], 4), std::vector<float>(kPositions, kPositions + 12)) << what;
    // With exactly two streams the texture coordinates sit at index 1. With more, as in
    // quad_tangent.m3d where the normals take index 1, they sit at index 2.
    const NVertStr& texCoords = model.streams[model.streams.count == 2 ? 1 : 2];
    EXPECT_EQ(texCoords.usage, STREAM_USAGE_TEXCOORD0) << what;
    EXPECT_EQ(texCoords.stride, 8) << what;
    EXPECT_EQ(Floats(texCoords, 4), std::vector<float>(kTexCoords, kTexCoords + 8)) << what;
}

// Builds a version 2.1 record from the in-memory quad with 2-byte indices. A failed ASSERT here
// stops only this helper, so the caller goes on with whatever the record holds.
void FillQuadRecord(NM3DHeader& record)
{
    const NVertStr streams[2] = {{kPositions, 12, STREAM_USAGE_POSITION, false},
                                 {kTexCoords, 8, STREAM_USAGE_TEXCOORD0, false}};
    ASSERT_TRUE(FillM3DHeaderFromData(streams, 2, 4, kIndices, 6, record));
}

class M3DFileTest : public DataFolderTest {
protected:
    // The temporary folder pattern and the fixture folder go to DataFolderTest. Files written
    // under root are then found by bare name, as old.m3d and written.m3d are.
    M3DFileTest() : DataFolderTest("/tmp/qv-m3d-XXXXXX", kM3DFixtures) {}

    void SetUp() override
    {
        // Set before the base SetUp, so the version message raised by an old file goes to the log
        // instead of a box.
        NSetHeadless(true);
        DataFolderTest::SetUp();
    }
};

// ---- Reading --------------------------------------------------------------------------

TEST_F(M3DFileTest, FixturesReadToTheQuad)
{
    struct Case {
        const char* file;
        uint8_t minor;
        uint32_t streams;
        bool tangents;
    };
    // The tangent fixture reports 6 streams because the reader appends the tangent stream to the
    // file's five; quad_v20.m3d reports minor version 0.
    const Case cases[] = {
        {"quad.m3d", 1, 2, false},
        {"quad_v20.m3d", 0, 2, false},       // no flag byte
        {"quad_index32.m3d", 1, 2, false},   // indices narrowed from 4 bytes
        {"quad_tangent.m3d", 1, 6, true},    // 5 file streams + TANGENT
    };
    for (const Case& c : cases)
    {
        NM3DModel model;
        ASSERT_EQ(ReadM3DFile(c.file, model), M3D_OK) << c.file;
        EXPECT_EQ(model.majorVersion, 2) << c.file;
        EXPECT_EQ(model.minorVersion, c.minor) << c.file;
        EXPECT_EQ(model.tangentFrames, c.tangents) << c.file;
        EXPECT_EQ(model.streams.count, c.streams) << c.file;
        ExpectQuad(model, c.file);
    }

    NM3DModel model;
    ASSERT_EQ(ReadM3DFile("quad_tangent.m3d", model), M3D_OK);
    // Normals (0, 0, 2) come back normalised; the colours as bytes; the
    // skipped stream as an empty descriptor; the tangents last.
    EXPECT_EQ(model.streams[1].usage, STREAM_USAGE_NORMAL);
    EXPECT_EQ(Floats(model.streams[1], 4), std::vector<float>({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(model.streams[3].usage, STREAM_USAGE_COLOR);
    EXPECT_EQ(model.streams[3].stride, 4);
    // 4 vertices times stride 4 give 16 colour bytes, so index 15 is the last byte of the fourth
    // vertex.
    EXPECT_EQ(static_cast<const uint8_t*>(model.streams[3].data)[15], 160);
    EXPECT_EQ(model.streams[4].data, nullptr);
    EXPECT_EQ(model.streams[4].stride, 0);
    EXPECT_EQ(model.streams[4].usage, STREAM_USAGE_NONE);
    EXPECT_EQ(model.streams[5].usage, STREAM_USAGE_TANGENT);
    EXPECT_EQ(model.streams[5].stride, 12);
    // Every tangent points along +x, the direction in which u grows across the quad.
    EXPECT_EQ(Floats(model.streams[5], 4), std::vector<float>({1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));

    // Both a missing name and a null name give M3D_NOT_FOUND. The model, full from the previous
    // read, comes back empty, so a failed read drops earlier contents.
    EXPECT_EQ(ReadM3DFile("absent.m3d", model), M3D_NOT_FOUND);
    EXPECT_EQ(ReadM3DFile(nullptr, model), M3D_NOT_FOUND);
    EXPECT_EQ(model.streams.count, 0u);
}

TEST_F(M3DFileTest, OldVersionsAreReportedAndReadInTheTwoZeroLayout)
{
    Bytes old = qvtest::FixtureBytes(kM3DFixtures, "quad_v20.m3d");
    // Bytes 4 and 5 hold the major and minor version, as in the headers built below; this makes
    // the file version 1.5. The 2.0 fixture is the base because older files are parsed without a
    // flag byte.
    old[4] = 1;
    old[5] = 5;
    FILE* file = fopen((root + "old.m3d").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(old.data(), 1, old.size(), file);
    fclose(file);
    NM3DModel model;
    ASSERT_EQ(ReadM3DFile("old.m3d", model), M3D_OK);  // the box goes to the log when headless
    EXPECT_EQ(model.majorVersion, 1);
    ExpectQuad(model, "old.m3d");
}

// ---- Writing --------------------------------------------------------------------------

TEST_F(M3DFileTest, WriterMatchesTheFixtureByteForByteAndReadsBack)
{
    NM3DHeader record;
    FillQuadRecord(record);
    // The record written from memory is version 2.1 with the flag off and 2-byte indices, because
    // the input indices are uint16_t.
    EXPECT_EQ(memcmp(record.magic, ".m3d", 4), 0);
    EXPECT_EQ(record.majorVersion, 2);
    EXPECT_EQ(record.minorVersion, 1);
    EXPECT_EQ(record.tangentFrameFlag, 0);
    EXPECT_EQ(record.streamCount, 2);
    EXPECT_EQ(record.vertexCount, 4);
    EXPECT_EQ(record.indexCount, 6);
    EXPECT_EQ(record.indexElementSize, 2u);
    ASSERT_EQ(record.streams.count, 2u);
    EXPECT_EQ(record.streams[0].usage, uint32_t(STREAM_USAGE_POSITION));
    EXPECT_EQ(record.streams[0].elementSize, 12u);
    EXPECT_EQ(record.streams[1].usage, uint32_t(STREAM_USAGE_TEXCOORD0));
    EXPECT_EQ(record.streams[1].elementSize, 8u);

    const std::string path = root + "written.m3d";
    ASSERT_TRUE(SaveM3D(path.c_str(), record));
    const Bytes written = qvtest::ReadBytes<Bytes>(path);
    // The header ends at 25 and six 2-byte indices bring the first stream header to 37. The stream
    // data makes up the rest of the 133 bytes, one byte more than the 2.0 layout checked with 132
    // below.
    EXPECT_EQ(written.size(), 133u);
    EXPECT_EQ(written, qvtest::FixtureBytes(kM3DFixtures, "quad.m3d"));

    NM3DModel model;
    ASSERT_EQ(ReadM3DFile("written.m3d", model), M3D_OK);
    ExpectQuad(model, "written.m3d");

    // A record that held streams keeps exactly the new ones.
    const NVertStr one[1] = {{kPositions, 12, STREAM_USAGE_POSITION, false}};
    // The record is reused. Filling it replaces its two streams with one instead of appending, and
    // takes the new index count of 3, the first triangle only.
    ASSERT_TRUE(FillM3DHeaderFromData(one, 1, 4, kIndices, 3, record));
    EXPECT_EQ(record.streams.count, 1u);
    EXPECT_EQ(record.streamCount, 1);
    EXPECT_EQ(record.indexCount, 3);

    // A tangent stream read from a file is written back as a plain stream.
    ASSERT_EQ(ReadM3DFile("quad_tangent.m3d", model), M3D_OK);
    // Only the first four streams are passed, which leaves out the empty descriptor at 4 and the
    // appended tangents at 5. Re-encoding therefore gives four plain streams with the flag off.
    ASSERT_TRUE(FillM3DHeaderFromData(model.streams.items, 4, model.vertexCount, model.indices, model.indexCount, record));
    NUtilVector<uint8_t> bytes;
    // EncodeM3D and ParseM3D work on memory buffers in the same layout as the files, so this round
    // trip needs no file.
    ASSERT_TRUE(EncodeM3D(record, bytes));
    NM3DModel again;
    ASSERT_EQ(ParseM3D(bytes.items, bytes.count, again), M3D_OK);
    EXPECT_FALSE(again.tangentFrames);
    EXPECT_EQ(again.streams.count, 4u);
    EXPECT_EQ(Floats(again.streams[1], 4), Floats(model.streams[1], 4));

    // SaveM3D reports failure for a null path and for a folder that does not exist.
    EXPECT_FALSE(SaveM3D(nullptr, record));
    EXPECT_FALSE(SaveM3D((root + "no/such/folder.m3d").c_str(), record));
}

TEST(M3DWriter, FlagByteOnlyWhereTheReaderLooksAndInconsistentRecordsRefused)
{
    NM3DHeader record;
    FillQuadRecord(record);
    // With minor version 0 the encoder leaves out the flag byte. The result is 132 bytes, equal to
    // the 2.0 fixture.
    record.minorVersion = 0;
    NUtilVector<uint8_t> bytes;
    ASSERT_TRUE(EncodeM3D(record, bytes));
    EXPECT_EQ(bytes.count, 132u);
    EXPECT_EQ(Bytes(bytes.items, bytes.items + bytes.count), qvtest::FixtureBytes(kM3DFixtures, "quad_v20.m3d"));

    struct Case {
        const char* name;
        std::function<void(NM3DHeader&)> damage;
    };
    const Case cases[] = {
        {"stream count above the list", [](NM3DHeader& r) { r.streamCount = 3; }},
        {"negative vertex count", [](NM3DHeader& r) { r.vertexCount = -1; }},
        {"negative index count", [](NM3DHeader& r) { r.indexCount = -6; }},
        {"no index data", [](NM3DHeader& r) { r.indexData = nullptr; }},
        {"no stream data", [](NM3DHeader& r) { r.streams[1].data = nullptr; }},
    };
    for (const Case& c : cases)
    {
        // Each case damages a freshly filled record, so only one field is ever wrong at a time.
        FillQuadRecord(record);
        c.damage(record);
        EXPECT_FALSE(EncodeM3D(record, bytes)) << c.name;
        // bytes still held 132 bytes from the successful encode above, so a refused encode must
        // empty its output.
        EXPECT_EQ(bytes.count, 0u) << c.name;
    }

    const NVertStr missing[1] = {{nullptr, 12, STREAM_USAGE_POSITION, false}};
    // Null stream data is refused, and the record's stream list is left empty rather than half
    // filled.
    EXPECT_FALSE(FillM3DHeaderFromData(missing, 1, 4, kIndices, 6, record));
    EXPECT_EQ(record.streams.count, 0u);
    EXPECT_FALSE(FillM3DHeaderFromData(nullptr, 0, 4, nullptr, 6, record));
    // A null stream array is refused even with a nonzero count of 17.
    EXPECT_FALSE(FillM3DHeaderFromData(nullptr, 17, 4, kIndices, 6, record));
}

// ---- Tangent frames ---------------------------------------------------------------------

TEST(M3DTangentFrames, FirstTriangleOrthonormalFrames)
{
    // Vertex 0..3: the quad; 4: in no triangle; 5..7: a triangle whose
    // texture coordinates are all equal; 8..10: u runs along y, v along -x,
    // with a normal tilted towards the tangent.
    const float positions[33] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 5, 5, 5,
                                 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                 0, 0, 0, 0, 1, 0, -1, 0, 0};
    // Not const: ComputeTangentFrames writes the normals back normalised, so (0, 0, 3) becomes (0,
    // 0, 1), while vertex 4, in no triangle, keeps (7, 8, 9).
    float normals[33] = {0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 7, 8, 9,
                         0, 0, 1, 0, 0, 1, 0, 0, 1,
                         0, 1, 1, 0, 0, 1, 0, 0, 1};
    const float texCoords[22] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0,
                                 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                                 0, 0, 1, 0, 0, 1};
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 5, 6, 7, 8, 9, 10};
    float tangents[33];
    float binormals[33];
    // 11 vertices and 12 indices; every array holds 11 entries of 3 floats, except the texture
    // coordinates with 2.
    ComputeTangentFrames(11, 12, indices, positions, normals, texCoords, tangents, binormals);

    struct Expect {
        int vertex;
        float tangent[3];
        float binormal[3];
        float normal[3];
    };
    // The tilted normal (0, 1, 1) normalises to (0, r, r).
    const float r = 1.0f / sqrtf(2.0f);
    // For vertex 8, u grows along edge 8 to 9, so T = (0, 1, 0). Then T·N = r, and T - rN = (0,
    // 0.5, -0.5), which normalises to (0, r, -r). v grows along edge 8 to 10, so B = (-1, 0, 0),
    // already orthogonal to N.
    const Expect expected[] = {
        {0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {3, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // first used by triangle (0, 2, 3)
        {4, {0, 0, 0}, {0, 0, 0}, {7, 8, 9}},  // in no triangle: normal untouched
        {6, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        // T = (0, 1, 0) made orthogonal to N = (0, r, r): (0, r, -r).
        {8, {0, r, -r}, {-1, 0, 0}, {0, r, r}},
    };
    for (const Expect& e : expected)
    {
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(tangents[e.vertex * 3 + k], e.tangent[k], 1e-6f) << e.vertex << " tangent " << k;
            EXPECT_NEAR(binormals[e.vertex * 3 + k], e.binormal[k], 1e-6f) << e.vertex << " binormal " << k;
            EXPECT_NEAR(normals[e.vertex * 3 + k], e.normal[k], 1e-6f) << e.vertex << " normal " << k;
        }
    }
}

// ---- Malformed files ------------------------------------------------------------------

TEST(M3DMalformed, RefusedCleanly)
{
    const Bytes quad = qvtest::FixtureBytes(kM3DFixtures, "quad.m3d");
    // Every proper prefix is tried, from 0 to 132 bytes. None may parse, and none may leave
    // streams or indices behind.
    for (size_t length = 0; length < quad.size(); ++length)
    {
        Bytes prefix(quad.begin(), quad.begin() + length);
        NM3DModel model;
        // Each prefix is its own vector of exactly that length, so any read past the end lands
        // outside the allocation. The empty one is passed as null with size 0.
        EXPECT_NE(ParseM3D(prefix.empty() ? nullptr : prefix.data(), prefix.size(), model), M3D_OK) << length;
        EXPECT_EQ(model.streams.count, 0u);
        EXPECT_EQ(model.indices, nullptr);
    }

    // Header offsets: counts at 8, 12, 16; flag at 20; index size at 21;
    // indices at 25; first stream header at 37.
    auto indicesOnly = [](uint32_t vertexCount, uint32_t index) {
        // A file with 4-byte indices and no stream data, where only the vertex count and the first
        // index are patched in.
        Bytes bytes = {'.', 'm', '3', 'd', 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
        PutLE32(bytes, 12, vertexCount);
        PutLE32(bytes, 25, index);
        return bytes;
    };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        NM3DResult expected;
    };
    // The tangent flag counts as one more stream, so 16 streams with tangents break the same limit
    // as 17. Read as 4-byte values, the quad's first two indices 0 and 1 make 65536, past the 4
    // vertices. Setting the sixth index to 4 equals the vertex count, and a vertex count of 3 is
    // exceeded by index 3.
    const Case cases[] = {
        {"magic", [](Bytes& b) { b[1] = 'M'; }, M3D_BAD_MAGIC},
        {"negative stream count", [](Bytes& b) { PutLE32(b, 8, uint32_t(-1)); }, M3D_BAD_COUNTS},
        {"17 streams", [](Bytes& b) { PutLE32(b, 8, 17); }, M3D_BAD_COUNTS},
        {"16 streams and tangents",
         [](Bytes& b) {
             PutLE32(b, 8, 16);
             b[20] = 1;
         },
         M3D_BAD_COUNTS},
        {"negative vertex count", [](Bytes& b) { PutLE32(b, 12, 0x80000000u); }, M3D_BAD_COUNTS},
        {"negative index count", [](Bytes& b) { PutLE32(b, 16, uint32_t(-6)); }, M3D_BAD_COUNTS},
        {"index size 1", [](Bytes& b) { PutLE32(b, 21, 1); }, M3D_BAD_INDEX_SIZE},
        {"index size 8", [](Bytes& b) { PutLE32(b, 21, 8); }, M3D_BAD_INDEX_SIZE},
        {"index size 4 over 2-byte indices", [](Bytes& b) { PutLE32(b, 21, 4); }, M3D_BAD_INDEX},
        {"huge index count", [](Bytes& b) { PutLE32(b, 16, 0x7FFFFFFF); }, M3D_TRUNCATED_DATA},
        {"huge vertex count", [](Bytes& b) { PutLE32(b, 12, 0x7FFFFFFF); }, M3D_TRUNCATED_DATA},
        {"one vertex too many", [](Bytes& b) { PutLE32(b, 12, 5); }, M3D_TRUNCATED_DATA},
        {"one stream too many", [](Bytes& b) { PutLE32(b, 8, 3); }, M3D_TRUNCATED_DATA},
        {"index past the vertices", [](Bytes& b) { b[25 + 2 * 5] = 4; }, M3D_BAD_INDEX},
        {"fewer vertices than indexed", [](Bytes& b) { PutLE32(b, 12, 3); }, M3D_BAD_INDEX},
        {"4-byte index past 16 bits", [&](Bytes& b) { b = indicesOnly(70000, 65536); }, M3D_BAD_INDEX},
        {"4-byte index past the vertices", [&](Bytes& b) { b = indicesOnly(4, 4); }, M3D_BAD_INDEX},
        {"tangents without normals", [](Bytes& b) { b[20] = 1; }, M3D_BAD_TANGENT_STREAMS},
        {"texture stream of 4 bytes",
         [](Bytes& b) {
             // Tangents over position, position, 1-float texture coordinates.
             Bytes file = {'.', 'm', '3', 'd', 2, 1, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0};
             const uint8_t streams[] = {0, 0, 0, 0, 12, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                        1, 0, 0, 0, 12, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                        5, 0, 0, 0, 4, 0, 0, 0, 1, 1, 1, 1};
             file.insert(file.end(), streams, streams + sizeof(streams));
             b = file;
         },
         M3D_BAD_TANGENT_STREAMS},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = quad;
        c.damage(bytes);
        // Asks the vector to drop spare capacity, so that the buffer ends at its last byte and
        // AddressSanitizer sees any overread.
        bytes.shrink_to_fit();
        NM3DModel model;
        EXPECT_EQ(ParseM3D(bytes.data(), bytes.size(), model), c.expected) << c.name;
        // Whatever the error, a refused parse leaves the model with no streams.
        EXPECT_EQ(model.streams.count, 0u) << c.name;
    }

    // The same file with a sound 4-byte index reads.
    NM3DModel model;
    // 65535 is the largest value a 16-bit index holds, so with 70000 vertices it reads, where
    // 65536 was refused.
    const Bytes sound = indicesOnly(70000, 65535);
    ASSERT_EQ(ParseM3D(sound.data(), sound.size(), model), M3D_OK);
    EXPECT_EQ(model.indices[0], 65535);
}

// ---- Through the GL buffers -----------------------------------------------------------

class M3DGLTest : public GLTest {};

TEST_F(M3DGLTest, BuffersFilledFromAFileWriteTheSameFile)
{
    const Bytes quad = qvtest::FixtureBytes(kM3DFixtures, "quad.m3d");
    NM3DModel model;
    ASSERT_EQ(ParseM3D(quad.data(), quad.size(), model), M3D_OK);

    NVertexStreamSet streamSet;
    NIndexBuffer16 indexHolder;
    // The GL vertex stream set and the 16-bit index buffer are built from the parsed model, so the
    // test below reads the quad back out of the GL buffers.
    ASSERT_TRUE(streamSet.Create(model.streams.items, int(model.streams.count), model.vertexCount));
    ASSERT_TRUE(CreateIndexBuffer16(indexHolder, model.indices, model.indexCount, false));

    NM3DHeader record;
    // Filled beforehand so that FillM3DHeader is also shown to replace streams already in the
    // record.
    FillQuadRecord(record);  // a record that already held streams
    ASSERT_TRUE(FillM3DHeader(&streamSet, &indexHolder, record));
    NUtilVector<uint8_t> bytes;
    ASSERT_TRUE(EncodeM3D(record, bytes));
    // Encoding what came back from the GL buffers reproduces the fixture byte for byte, so nothing
    // is lost on the way through GL.
    EXPECT_EQ(Bytes(bytes.items, bytes.items + bytes.count), quad);
    // The locks were released: the buffers map again.
    EXPECT_EQ(indexHolder.locked, nullptr);
    // Locking again succeeds only because FillM3DHeader unlocked the stream it read.
    ASSERT_NE(streamSet.LockStream(0, false), nullptr);
    streamSet.UnlockStream(0);

    // A null stream set is refused, and the record's streams are cleared. An index buffer that was
    // never created is refused as well.
    EXPECT_FALSE(FillM3DHeader(nullptr, &indexHolder, record));
    EXPECT_EQ(record.streams.count, 0u);
    NIndexBuffer16 empty;
    EXPECT_FALSE(FillM3DHeader(&streamSet, &empty, record));

    streamSet.Release();
    ReleaseIndexBuffer16(indexHolder);
    // TakeGLError confirms no GL error built up through creating, locking, reading and releasing
    // the buffers.
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

}  // namespace
