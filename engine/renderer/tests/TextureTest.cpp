// Textures: the DDS header checks and level sizes (pure logic), DDS files of
// every loaded format uploaded to a real GL context and read back, the
// malformed DDS fixtures, bitmap textures with palettes, the texture cache's
// reference counting and holds, and locking.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/DDS.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"

namespace {

// ---- DDS files built in memory -------------------------------------------------------

struct NDDSSpec {
    // The defaults describe a 4 x 4 DXT1 file holding one 8-byte block, which ParseDDSHeader
    // accepts as a single level; each test row changes only the fields its case is about and keeps
    // the rest.
    uint32_t magic = kDDSMagic;
    uint32_t headerSize = kDDSHeaderSize;
    uint32_t flags = 0x1007;
    uint32_t height = 4;
    uint32_t width = 4;
    uint32_t mipMapCount = 0;
    uint32_t pixelFormatSize = kDDSPixelFormatSize;
    uint32_t pixelFormatFlags = kDDSPixelFormatFourCC;
    const char* fourCC = "DXT1";
    uint32_t bitCount = 0;
    uint32_t caps2 = 0;
    // Bytes placed after the header, all left zero by MakeDDS; for compressed data a multiple of 8
    // or 16 covers whole blocks.
    size_t dataBytes = 8;
};

// Writes the value least significant byte first, so 0x1007 becomes 07 10 00 00; operator[] does no
// bounds check, so offset + 4 must not pass the vector's end.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Builds a zero-filled buffer of the header length plus dataBytes and writes only the spec's
// fields at their fixed offsets; every other header byte and all the data stay zero.
std::vector<uint8_t> MakeDDS(const NDDSSpec& spec) {
    // The highest write below ends at byte 115, so kDDSFileHeaderBytes must cover at least that
    // much.
    std::vector<uint8_t> bytes(kDDSFileHeaderBytes + spec.dataBytes, 0);
    PutU32(bytes, 0, spec.magic);
    PutU32(bytes, 4, spec.headerSize);
    PutU32(bytes, 8, spec.flags);
    PutU32(bytes, 12, spec.height);
    PutU32(bytes, 16, spec.width);
    PutU32(bytes, 28, spec.mipMapCount);
    PutU32(bytes, 76, spec.pixelFormatSize);
    PutU32(bytes, 80, spec.pixelFormatFlags);
    // Copies exactly four characters with no terminator, so fourCC must point at four or more
    // readable characters.
    memcpy(&bytes[84], spec.fourCC, 4);
    PutU32(bytes, 88, spec.bitCount);
    PutU32(bytes, 112, spec.caps2);
    return bytes;
}

// Compressed sizes count 4 x 4 blocks rounded up; for example 5 x 3 with 16-byte blocks is 2 x 1
// blocks, 32 bytes, and 12 x 4 at level 1 is 6 x 2, still 2 x 1 blocks.
TEST(DDSLevelSizeTest, BlocksRoundUpAndLevelsHalve) {
    struct Row {
        int width, height, level, bytesPerUnit;
        bool compressed;
        uint64_t size;
    };
    const Row rows[] = {
        // A 64 x 64 DXT1 chain: 2048, 512, 128, 32, 8, 8, 8.
        {64, 64, 0, 8, true, 2048}, {64, 64, 1, 8, true, 512}, {64, 64, 2, 8, true, 128},
        {64, 64, 3, 8, true, 32},   {64, 64, 4, 8, true, 8},   {64, 64, 5, 8, true, 8},
        {64, 64, 6, 8, true, 8},
        // Sizes that are not multiples of 4 take whole blocks: 6 x 6 is 2 x 2 blocks.
        {6, 6, 0, 8, true, 32},     {5, 3, 0, 16, true, 32},   {6, 6, 1, 16, true, 16},
        {12, 4, 0, 16, true, 48},   {12, 4, 1, 16, true, 32},  {1, 1, 0, 16, true, 16},
        // Uncompressed: pixels, each level halved and at least 1.
        {3, 2, 0, 3, false, 18},    {3, 2, 1, 3, false, 3},    {8, 2, 2, 4, false, 8},
        {16384, 16384, 0, 4, false, 1073741824ull},
        // Nothing for sizes below 1 or a negative level.
        {0, 4, 0, 8, true, 0},      {4, 4, -1, 8, true, 0},
    };
    // Each level halves width and height with a floor of 1, so 64 x 64 DXT1 at level 5 is 2 x 2
    // pixels, which still needs one whole 8-byte block.
    for (const Row& row : rows) {
        EXPECT_EQ(GetDDSLevelSize(row.width, row.height, row.level, row.bytesPerUnit, row.compressed), row.size)
            << row.width << " x " << row.height << " level " << row.level;
    }
    // The longer side sets the chain length: 64, 32, 16, 8, 4, 2, 1 is seven levels, and 8 x 2
    // runs 8, 4, 2, 1, four levels, because the short side stops halving at 1.
    EXPECT_EQ(GetFullMipChainLength(64, 64), 7);
    EXPECT_EQ(GetFullMipChainLength(8, 2), 4);
    EXPECT_EQ(GetFullMipChainLength(1, 1), 1);
}

// Each row builds a file in memory and checks every field ParseDDSHeader fills, so a change to one
// format's mapping shows up with that row's name.
TEST(DDSHeaderTest, ValidHeadersGiveFormatLevelsAndDataSize) {
    struct Row {
        const char* what;
        NDDSSpec spec;
        int format, bytesPerUnit, levelCount, uploadLevels;
        bool compressed, cube;
        size_t dataSize;
    };
    std::vector<Row> rows;
    {
        NDDSSpec s;
        s.width = s.height = 64;
        s.flags |= kDDSFlagMipMapCount;
        s.mipMapCount = 7;
        // Sum of the seven levels from the level-size table, 2744 bytes, matching the expected
        // dataSize exactly.
        s.dataBytes = 2048 + 512 + 128 + 32 + 8 + 8 + 8;
        rows.push_back({"DXT1 chain", s, TEXTURE_FORMAT_DXT1, 8, 7, 7, true, false, 2744});
    }
    {
        NDDSSpec s;
        s.fourCC = "DXT3";
        s.dataBytes = 16;
        rows.push_back({"DXT3 without mip flag", s, TEXTURE_FORMAT_DXT3, 16, 1, 1, true, false, 16});
    }
    {
        NDDSSpec s;
        s.fourCC = "DXT5";
        s.mipMapCount = 9;  // ignored without the flag
        s.dataBytes = 16;
        rows.push_back({"DXT5, count without flag", s, TEXTURE_FORMAT_DXT5, 16, 1, 1, true, false, 16});
    }
    {
        NDDSSpec s;
        s.flags |= kDDSFlagMipMapCount;
        // The header's count of 0 is kept as levelCount while one level is still uploaded, so
        // levelCount and uploadLevels can differ.
        s.mipMapCount = 0;
        rows.push_back({"flag with count 0", s, TEXTURE_FORMAT_DXT1, 8, 0, 1, true, false, 8});
    }
    {
        NDDSSpec s;
        s.pixelFormatFlags = kDDSPixelFormatRGB;
        s.bitCount = 24;
        s.width = 3;
        s.height = 2;
        s.dataBytes = 18;
        rows.push_back({"24-bit", s, TEXTURE_FORMAT_RGB, 3, 1, 1, false, false, 18});
    }
    {
        NDDSSpec s;
        s.pixelFormatFlags = kDDSPixelFormatRGB;
        s.bitCount = 32;
        s.width = s.height = 2;
        s.dataBytes = 16;
        rows.push_back({"32-bit", s, TEXTURE_FORMAT_RGBA, 4, 1, 1, false, false, 16});
    }
    {
        // Six faces are in the file, only the first face's level is read.
        NDDSSpec s;
        // The file carries only the 8 bytes of one face's single level, yet parsing succeeds and
        // dataSize is 8, so the other five faces are neither required nor counted.
        s.caps2 = kDDSCaps2CubeMap | 0xFC00;
        s.dataBytes = 8;
        rows.push_back({"cube, first face only", s, TEXTURE_FORMAT_DXT1, 8, 1, 1, true, true, 8});
    }
    for (const Row& row : rows) {
        const std::vector<uint8_t> file = MakeDDS(row.spec);
        NDDSInfo info;
        // ASSERT ends the whole test on the first row that fails to parse, so later rows are not
        // checked until that row passes.
        ASSERT_EQ(ParseDDSHeader(file.data(), file.size(), info), DDS_OK) << row.what;
        EXPECT_EQ(info.width, int(row.spec.width)) << row.what;
        EXPECT_EQ(info.format, row.format) << row.what;
        EXPECT_EQ(info.bytesPerUnit, row.bytesPerUnit) << row.what;
        EXPECT_EQ(info.levelCount, row.levelCount) << row.what;
        EXPECT_EQ(info.uploadLevels, row.uploadLevels) << row.what;
        EXPECT_EQ(info.compressed, row.compressed) << row.what;
        EXPECT_EQ(info.cube, row.cube) << row.what;
        // No row uses an extended header, so the data always starts straight after the fixed
        // header bytes.
        EXPECT_EQ(info.dataOffset, kDDSFileHeaderBytes) << row.what;
        EXPECT_EQ(info.dataSize, row.dataSize) << row.what;
    }
}

// Each row starts from the valid default spec, changes one thing and expects a single named
// result, so the order of checks in the parser decides which reason is reported.
TEST(DDSHeaderTest, MalformedHeadersAreRefusedWithTheirReason) {
    struct Row {
        const char* what;
        NDDSSpec spec;
        long keep;  // bytes of the file kept; -1 keeps them all
        NDDSResult result;
    };
    std::vector<Row> rows;
    // The generic lambda applies the row's change to a fresh default spec; keep defaults to -1,
    // which passes the whole built file.
    auto add = [&](const char* what, auto change, NDDSResult result, long keep = -1) {
        NDDSSpec s;
        change(s);
        rows.push_back({what, s, keep, result});
    };
    add("empty file", [](NDDSSpec&) {}, DDS_TRUNCATED_HEADER, 0);
    add("127 bytes", [](NDDSSpec&) {}, DDS_TRUNCATED_HEADER, 127);
    add("magic", [](NDDSSpec& s) { s.magic = 0x20534444 ^ 0xFF; }, DDS_BAD_MAGIC);
    add("header size", [](NDDSSpec& s) { s.headerSize = 0x7FFFFFFF; }, DDS_BAD_HEADER_SIZE);
    add("pixel format size", [](NDDSSpec& s) { s.pixelFormatSize = 0; }, DDS_BAD_PIXEL_FORMAT_SIZE);
    add("width 0", [](NDDSSpec& s) { s.width = 0; }, DDS_BAD_DIMENSIONS);
    add("height 0", [](NDDSSpec& s) { s.height = 0; }, DDS_BAD_DIMENSIONS);
    add("width 16385", [](NDDSSpec& s) { s.width = 16385; }, DDS_BAD_DIMENSIONS);
    // Read as a signed 32-bit value this field is -16, which is why the row is named negative
    // height.
    add("negative height", [](NDDSSpec& s) { s.height = 0xFFFFFFF0; }, DDS_BAD_DIMENSIONS);
    // A 4 x 4 chain has only three levels, 4, 2 and 1, so a count of 4 reaches past it.
    add("mip count past the chain", [](NDDSSpec& s) { s.flags |= kDDSFlagMipMapCount; s.mipMapCount = 4; },
        DDS_BAD_MIP_COUNT);
    // The largest 32-bit count must be refused as a bad count rather than wrap or be taken as a
    // chain length.
    add("huge mip count", [](NDDSSpec& s) { s.flags |= kDDSFlagMipMapCount; s.mipMapCount = 0xFFFFFFFF; },
        DDS_BAD_MIP_COUNT);
    add("DXT2", [](NDDSSpec& s) { s.fourCC = "DXT2"; }, DDS_UNSUPPORTED_FOURCC);
    add("DXT4", [](NDDSSpec& s) { s.fourCC = "DXT4"; }, DDS_UNSUPPORTED_FOURCC);
    add("16-bit RGB", [](NDDSSpec& s) { s.pixelFormatFlags = kDDSPixelFormatRGB; s.bitCount = 16; },
        DDS_UNSUPPORTED_BIT_COUNT);
    add("neither flag", [](NDDSSpec& s) { s.pixelFormatFlags = 0x2; }, DDS_UNSUPPORTED_PIXEL_FORMAT);
    // One DXT1 block is 8 bytes, so 7 bytes cannot hold level 0.
    add("level 0 one byte short", [](NDDSSpec& s) { s.dataBytes = 7; }, DDS_TRUNCATED_DATA);
    add("last mip missing",
        [](NDDSSpec& s) {
            s.width = s.height = 8;
            s.flags |= kDDSFlagMipMapCount;
            s.mipMapCount = 4;
            // The four levels of 8 x 8 DXT1 need 32 + 8 + 8 + 8 = 56 bytes, so 48 stops exactly
            // one block short.
            s.dataBytes = 32 + 8 + 8;
        },
        DDS_TRUNCATED_DATA);
    add("16384 square 32-bit, header only",
        [](NDDSSpec& s) {
            s.width = s.height = 16384;
            s.pixelFormatFlags = kDDSPixelFormatRGB;
            s.bitCount = 32;
            // Level 0 alone needs 1073741824 bytes, as in the level-size table, against no data at
            // all.
            s.dataBytes = 0;
        },
        DDS_TRUNCATED_DATA);
    for (const Row& row : rows) {
        const std::vector<uint8_t> file = MakeDDS(row.spec);
        // The file is cut into a buffer of exactly its length, so that the
        // sanitizer sees any read past it.
        const size_t size = row.keep >= 0 ? size_t(row.keep) : file.size();
        // The iterator arithmetic needs a signed difference; keep is 0 or 127 in these rows, which
        // the built file always reaches.
        std::vector<uint8_t> exact(file.begin(), file.begin() + std::ptrdiff_t(size));
        NDDSInfo info;
        // An empty buffer is passed as a null pointer with size 0, so the parser must handle that
        // pair and report a truncated header.
        EXPECT_EQ(ParseDDSHeader(exact.empty() ? nullptr : exact.data(), exact.size(), info), row.result) << row.what;
    }
}

// ---- DDS on the GL context ------------------------------------------------------------

class TextureTest : public GLTest {
protected:
    // Both folders are registered with the stream manager so LoadTexture finds fixture files and
    // files written by the test by bare name; the GL object count taken here is compared in
    // TearDown.
    void SetUp() override {
        GLTest::SetUp();
        NStreamMgr::GetInstance()->AddFolder(kFixtureFolder);
        NStreamMgr::GetInstance()->AddFolder(NGLTestContext::TemporaryFolder().c_str());
        objectsBefore = NGLObjMgr::GetObjectCount();
    }
    void TearDown() override {
        NStreamMgr::GetInstance()->RemoveFolder(QV_TEST_FIXTURES "/dds/");
        NStreamMgr::GetInstance()->RemoveFolder((NGLTestContext::TemporaryFolder() + "/").c_str());
        // Every test must release each key as many times as it loaded or created it, and free
        // every GL object it made, or these checks fail.
        EXPECT_EQ(NTexMgr::GetInstance()->GetTextureCount(), 0);
        EXPECT_EQ(NGLObjMgr::GetObjectCount(), objectsBefore);
    }

    // Writes bytes to a file of the temporary folder, found through the data sources.
    static void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
        // ASSERT in a helper returns only from this helper, so the calling test goes on after a
        // failed open.
        FILE* file = fopen((NGLTestContext::TemporaryFolder() + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    // A level as red, green, blue, alpha bytes.
    static std::vector<uint8_t> ReadLevel(const NTexture* texture, int level) {
        // Queries the level's real size from GL so the buffer matches what was uploaded, whatever
        // the test expected.
        GLint width = 0;
        GLint height = 0;
        // Binds on whatever texture unit is active and leaves 0 bound there afterwards; the
        // texture must have a GL texture or this dereferences null.
        glBindTexture(GL_TEXTURE_2D, texture->glTexture->id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        // Packing with alignment 1 makes rows tightly packed, so the buffer of width x height x 4
        // bytes is exactly what GL writes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL converts compressed and three-byte levels to four bytes per pixel here, so every
        // format compares against plain red, green, blue, alpha bytes.
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    static GLint TextureParameter(const NTexture* texture, GLenum name) {
        // Stays -1 if the query writes nothing.
        GLint value = -1;
        glBindTexture(GL_TEXTURE_2D, texture->glTexture->id);
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }

    // Concatenates count copies of one pixel, so a 4-byte pixel repeated 36 times gives the 144
    // bytes of a 6 x 6 level.
    static std::vector<uint8_t> Repeat(std::vector<uint8_t> pixel, int count) {
        std::vector<uint8_t> out;
        for (int i = 0; i < count; ++i)
            out.insert(out.end(), pixel.begin(), pixel.end());
        return out;
    }

    static constexpr const char* kFixtureFolder = QV_TEST_FIXTURES "/dds";
    int objectsBefore = 0;
};

TEST_F(TextureTest, CompressedFilesUploadEveryLevelAsStored) {
    struct Row {
        const char* file;
        int width, height, levels;
        // Each fixture level is one colour throughout, so one pixel per level describes the whole
        // level.
        std::vector<std::vector<uint8_t>> levelPixels;  // one pixel per level, repeated over it
        GLint internalFormat;
    };
    const Row rows[] = {
        {"dxt1_8x8_mips.dds", 8, 8, 4,
         {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}},
         GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
        {"dxt3_4x4.dds", 4, 4, 1, {{255, 255, 0, 0x88}}, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
        {"dxt5_4x4.dds", 4, 4, 1, {{0, 255, 255, 200}}, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
    };
    for (const Row& row : rows) {
        const NHashedString key(row.file);
        // The file name doubles as the key, so each row has its own cache entry.
        NTexture* texture = renderer()->LoadTexture(row.file, key);
        ASSERT_NE(texture, nullptr) << row.file;
        ASSERT_NE(texture->glTexture, nullptr) << row.file;
        EXPECT_EQ(texture->width, row.width) << row.file;
        EXPECT_EQ(texture->height, row.height) << row.file;
        EXPECT_EQ(texture->levelCount, row.levels) << row.file;
        EXPECT_FALSE(texture->cube) << row.file;
        EXPECT_EQ(texture->key, key) << row.file;
        EXPECT_EQ(texture->renderTarget, nullptr) << row.file;
        EXPECT_EQ(GLint(texture->glTexture->internalFormat), row.internalFormat) << row.file;
        for (int level = 0; level < row.levels; ++level) {
            // Pixel count per level with the floor of 1, so the 8 x 8 file's level 3 is 1 x 1, one
            // pixel.
            const int pixels = std::max(1, row.width >> level) * std::max(1, row.height >> level);
            EXPECT_EQ(ReadLevel(texture, level), Repeat(row.levelPixels[size_t(level)], pixels))
                << row.file << " level " << level;
        }
        // A single level is the whole texture: base and maximum level 0.
        if (row.levels == 1) {
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_BASE_LEVEL), 0) << row.file;
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MAX_LEVEL), 0) << row.file;
        } else {
            // With several levels MAX_LEVEL keeps the GL default of 1000, unlike the single-level
            // case above.
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MAX_LEVEL), 1000) << row.file;
        }
        renderer()->ReleaseTexture(key);
    }
    // Checked once after the loop, so an error from any row fails here without naming that row.
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, UncompressedFilesUploadThreeAndFourBytePixels) {
    NTexture* rgb = renderer()->LoadTexture("rgb24_3x2.dds", NHashedString("rgb"));
    ASSERT_NE(rgb->glTexture, nullptr);
    // Three-byte pixels keep a three-component internal format rather than being widened to four.
    EXPECT_EQ(rgb->glTexture->internalFormat, uint32_t(GL_RGB));
    // Rows of 9 bytes each, blue-green-red in the file.
    const std::vector<uint8_t> expectedRGB = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                              255, 255, 255, 255, 0, 0, 0, 255, 32, 64, 128, 255};
    EXPECT_EQ(ReadLevel(rgb, 0), expectedRGB);

    NTexture* rgba = renderer()->LoadTexture("rgba32_2x2.dds", NHashedString("rgba"));
    ASSERT_NE(rgba->glTexture, nullptr);
    const std::vector<uint8_t> expectedRGBA = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 3, 2, 1, 4};
    EXPECT_EQ(ReadLevel(rgba, 0), expectedRGBA);
    renderer()->ReleaseTexture(NHashedString("rgb"));
    renderer()->ReleaseTexture(NHashedString("rgba"));
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// With every other byte zero, each DXT1 block's second colour is 0 and all its indices are 0, so
// every pixel of the block takes the first colour written below.
TEST_F(TextureTest, AFileWrittenWithOddSizesLoadsWholeBlocks) {
    // 6 x 6 DXT1 holds 2 x 2 blocks per level 0; its 3 x 3 level one block;
    // 1 x 1 one block. Sizes read as max(1, w / 4) blocks would cut the file.
    NDDSSpec spec;
    spec.width = spec.height = 6;
    spec.flags |= kDDSFlagMipMapCount;
    spec.mipMapCount = 3;
    // Four blocks for level 0, one for the 3 x 3 level and one for the 1 x 1 level, six blocks in
    // all, which the loop fills.
    spec.dataBytes = 32 + 8 + 8;
    std::vector<uint8_t> file = MakeDDS(spec);
    for (size_t block = 0; block < 6; ++block) {
        const uint16_t colour = block < 4 ? 0xF800 : 0x001F;  // red level 0, blue below
        // The 16-bit colour is stored low byte first, as DXT1 blocks keep it.
        file[kDDSFileHeaderBytes + block * 8] = uint8_t(colour);
        file[kDDSFileHeaderBytes + block * 8 + 1] = uint8_t(colour >> 8);
    }
    WriteFile("odd_6x6.dds", file);
    NTexture* texture = renderer()->LoadTexture("odd_6x6.dds", NHashedString("odd"));
    ASSERT_NE(texture->glTexture, nullptr);
    EXPECT_EQ(ReadLevel(texture, 0), Repeat({255, 0, 0, 255}, 36));
    EXPECT_EQ(ReadLevel(texture, 1), Repeat({0, 0, 255, 255}, 9));
    EXPECT_EQ(ReadLevel(texture, 2), Repeat({0, 0, 255, 255}, 1));
    renderer()->ReleaseTexture(NHashedString("odd"));
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// Every bad fixture and a file that does not exist still give a cache entry, so callers always get
// a texture to release; it just has no GL texture and reports -1 sizes.
TEST_F(TextureTest, MalformedFilesGiveATextureWithoutGLTexture) {
    const char* const files[] = {
        "bad_truncated_header.dds", "bad_magic.dds",  "bad_header_size.dds", "bad_huge_dimensions.dds",
        "bad_mip_count.dds",        "bad_truncated_levels.dds", "bad_fourcc.dds", "bad_bit_count.dds",
        "no_such_file.dds",
    };
    for (const char* file : files) {
        const NHashedString key(file);
        NTexture* texture = renderer()->LoadTexture(file, key);
        ASSERT_NE(texture, nullptr) << file;
        EXPECT_EQ(texture->glTexture, nullptr) << file;
        EXPECT_EQ(texture->width, -1) << file;
        EXPECT_EQ(texture->levelCount, -1) << file;
        // The refused file must leave no GL object behind, not even a texture name made before the
        // failure.
        EXPECT_EQ(NGLObjMgr::GetObjectCount(), objectsBefore) << file;
        // A texture without a GL texture has nothing to lock, so Lock returns null.
        EXPECT_EQ(texture->Lock(0), nullptr) << file;
        renderer()->ReleaseTexture(key);
    }
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// ---- The cache ----------------------------------------------------------------------

TEST_F(TextureTest, TheCacheCountsReferencesPerKey) {
    NTexMgr* cache = NTexMgr::GetInstance();
    const NHashedString key("Shared Texture");
    NTexture* first = renderer()->LoadTexture("dxt3_4x4.dds", key);
    // The key alone decides the cache entry; the second call returns the texture loaded from the
    // first file.
    NTexture* second = renderer()->LoadTexture("dxt5_4x4.dds", key);  // the file name is not compared
    EXPECT_EQ(first, second);
    // Each LoadTexture call adds a reference, while FindTexture only looks and leaves the count at
    // 2.
    EXPECT_EQ(cache->GetRefCount(key), 2);
    EXPECT_EQ(cache->FindTexture(key), first);
    EXPECT_EQ(cache->GetRefCount(key), 2);
    // The DXT3 format shows the texture still holds the first file's pixels.
    EXPECT_EQ(first->glTexture->internalFormat, uint32_t(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT));

    renderer()->ReleaseTexture(key);
    EXPECT_EQ(cache->FindTexture(key), first);
    renderer()->ReleaseTexture(key);
    // The second release drops the count to zero and removes the entry.
    EXPECT_EQ(cache->FindTexture(key), nullptr);
    renderer()->ReleaseTexture(key);  // unknown now: nothing
    // A null file name gives null and makes no cache entry, which the texture count of 0 confirms.
    EXPECT_EQ(renderer()->LoadTexture(nullptr, key), nullptr);
    EXPECT_EQ(cache->GetTextureCount(), 0);
}

// A hold parks a file texture whose last reference goes: the file may even be
// gone when the next holder of the key asks, which takes back the same
// pixels without a read. What no one took back goes when the outer hold ends.
TEST_F(TextureTest, AHoldKeepsAReleasedFileTextureForTheKeysNextHolder) {
    NTexMgr* cache = NTexMgr::GetInstance();
    const std::string folder = NGLTestContext::TemporaryFolder() + "/";
    NBitmapImage image;
    ASSERT_TRUE(image.Create(2, 1, 3, -1));
    // Bits 0 to 7 are red, 8 to 15 green, 16 to 23 blue, so this pixel reads back as 1, 2, 3, 255
    // and the next as 0, 0, 255, 255, the bytes in pixels below.
    image.SetPixel(0, 0, 0x00030201);
    image.SetPixel(1, 0, 0x00FF0000);
    ASSERT_TRUE(image.Save((folder + "held.bmp").c_str()));
    ASSERT_TRUE(image.Save((folder + "other.bmp").c_str()));
    image.Free();
    const std::vector<uint8_t> pixels = {1, 2, 3, 255, 0, 0, 255, 255};
    const NHashedString key("Held Sheet");
    const NHashedString unused("Unused Sheet");

    // Two nested holds: parked textures survive until the outer one ends.
    cache->BeginHold();
    cache->BeginHold();
    renderer()->LoadTexture("held.bmp", key);
    renderer()->LoadTexture("other.bmp", unused);
    // Later comparisons against this count show whether a load read a file or took a parked
    // texture back.
    const int reads = cache->GetFileReadCount();
    renderer()->ReleaseTexture(key);
    renderer()->ReleaseTexture(unused);
    // Parked, out of the cache as a deleted texture would be.
    EXPECT_EQ(cache->FindTexture(key), nullptr);
    EXPECT_EQ(cache->GetRefCount(key), 0);
    EXPECT_EQ(cache->GetTextureCount(), 0);
    EXPECT_EQ(cache->GetParkedCount(), 2);
    // Parked textures keep their GL objects, one each, until a hold ends or they are taken back.
    EXPECT_EQ(NGLObjMgr::GetObjectCount(), objectsBefore + 2);

    // Removing the file makes the next load succeed only if the parked texture is taken back.
    ASSERT_EQ(remove((folder + "held.bmp").c_str()), 0);
    NTexture* back = renderer()->LoadTexture("held.bmp", key);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->glTexture, nullptr) << "taken back, not read again from a file that is gone";
    EXPECT_EQ(ReadLevel(back, 0), pixels);
    EXPECT_EQ(cache->GetFileReadCount(), reads);
    EXPECT_EQ(cache->GetRefCount(key), 1);
    // Only the key that was asked for leaves the park; the unused sheet stays there.
    EXPECT_EQ(cache->GetParkedCount(), 1);

    // The inner hold's end deletes nothing; the outer one's deletes what is
    // still parked, and only that.
    cache->EndHold();
    EXPECT_EQ(cache->GetParkedCount(), 1);
    cache->EndHold();
    EXPECT_EQ(cache->GetParkedCount(), 0);
    // The unused sheet's GL object is deleted; the taken-back texture keeps its own.
    EXPECT_EQ(NGLObjMgr::GetObjectCount(), objectsBefore + 1);
    EXPECT_EQ(cache->FindTexture(key), back);
    cache->EndHold();  // no hold: logged, nothing else

    // Without a hold the last release deletes at once.
    renderer()->ReleaseTexture(key);
    EXPECT_EQ(cache->GetParkedCount(), 0);
    EXPECT_EQ(NGLObjMgr::GetObjectCount(), objectsBefore);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// Only what a file read would give again is parked: a key asked for with
// another file or palette reads that file; created, locked, unloaded and
// render-target textures go at once even under a hold (a target frees its
// own GL texture, which a parked wrapper would outlive).
TEST_F(TextureTest, AHoldParksOnlyWhatTheFileWouldGiveAgain) {
    NTexMgr* cache = NTexMgr::GetInstance();
    const std::string folder = NGLTestContext::TemporaryFolder() + "/";
    NBitmapImage image;
    ASSERT_TRUE(image.Create(1, 1, 3, -1));
    image.SetPixel(0, 0, 0x00000011);
    ASSERT_TRUE(image.Save((folder + "first.bmp").c_str()));
    image.SetPixel(0, 0, 0x00000022);
    ASSERT_TRUE(image.Save((folder + "second.bmp").c_str()));
    image.Free();
    // The same palette header bytes as in the recolour test below, followed here by 256 all-zero
    // four-byte entries.
    std::vector<uint8_t> palette = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'P', 'A', 'L', ' ', 'd', 'a', 't', 'a',
                                    0, 0, 0, 0, 0, 3, 0, 1};
    palette.resize(palette.size() + 256 * 4, 0);
    WriteFile("plain.pal", palette);

    cache->BeginHold();
    const NHashedString key("Sheet");
    struct Row {
        const char* what;
        const char* file;
        const char* palette;
        uint8_t red;
    };
    // Each row differs from what is parked: first.bmp is parked before row one, second.bmp without
    // a palette before row two, and second.bmp with the palette before row three.
    const Row rows[] = {
        {"another file", "second.bmp", nullptr, 0x22},
        {"the same file with a palette", "second.bmp", "plain.pal", 0x22},
        {"another file again", "first.bmp", nullptr, 0x11},
    };
    renderer()->LoadTexture("first.bmp", key);
    for (const Row& row : rows) {
        // Releasing the key under the hold parks whatever the previous load gave, so the park
        // count is 1 at the top of each row.
        renderer()->ReleaseTexture(key);
        ASSERT_EQ(cache->GetParkedCount(), 1) << row.what;
        const int reads = cache->GetFileReadCount();
        NTexture* texture = renderer()->LoadTexture(row.file, key, row.palette);
        ASSERT_NE(texture->glTexture, nullptr) << row.what;
        // Exactly one new file read proves the parked texture was not handed back for a different
        // file or palette.
        EXPECT_EQ(cache->GetFileReadCount(), reads + 1) << row.what;
        // Byte 0 is red, which differs between the two files, 0x11 and 0x22, so it shows which
        // file was read.
        EXPECT_EQ(ReadLevel(texture, 0)[0], row.red) << row.what;
        // The parked texture under the same key is dropped once the key is loaded from another
        // source.
        EXPECT_EQ(cache->GetParkedCount(), 0) << row.what;
    }
    // Parks the last row's texture, the sheet that goneAtOnce expects to find parked.
    renderer()->ReleaseTexture(key);

    // Releases one other key and checks that it left the cache without joining the park, where
    // only the sheet remains.
    const auto goneAtOnce = [&](const char* what, const NHashedString& name) {
        renderer()->ReleaseTexture(name);
        EXPECT_EQ(cache->FindTexture(name), nullptr) << what;
        EXPECT_EQ(cache->GetParkedCount(), 1) << what << ": only the sheet is parked";
    };
    renderer()->CreateTexture(2, 2, TEXTURE_FORMAT_RGBA, NHashedString("Made"), false, false, false);
    goneAtOnce("created", NHashedString("Made"));
    NTexture* locked = renderer()->LoadTexture("second.bmp", NHashedString("Locked"));
    // A lock and unlock are enough for the texture not to be parked, even though its pixels are
    // unchanged here.
    ASSERT_NE(locked->Lock(0), nullptr);
    locked->Unlock(0);
    goneAtOnce("locked", NHashedString("Locked"));
    renderer()->LoadTexture("missing.bmp", NHashedString("Missing"));
    goneAtOnce("not loaded", NHashedString("Missing"));
    {
        // The target registers its colour texture in the cache under its key for as long as the
        // target exists.
        NRenderTarget target(NHashedString("Drawn"), 4, 4, TEXTURE_FORMAT_RGBA, false, false);
        ASSERT_NE(cache->FindTexture(NHashedString("Drawn")), nullptr);
    }
    EXPECT_EQ(cache->FindTexture(NHashedString("Drawn")), nullptr);
    EXPECT_EQ(cache->GetParkedCount(), 1) << "render target";

    // A key made anew while parked drops the parked texture.
    renderer()->CreateTexture(2, 2, TEXTURE_FORMAT_RGBA, key, false, false, false);
    EXPECT_EQ(cache->GetParkedCount(), 0);
    renderer()->ReleaseTexture(key);
    // Nothing is parked now, so ending the hold only closes it.
    cache->EndHold();
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, TheEndingPicksTheLoaderExactly) {
    // Only ".bmp", ".qtb" and ".dds" load; the comparison keeps letter case.
    const char* const names[] = {"PICTURE.BMP", "picture.DDS", "picture.png", "picture.tga", "dds", ""};
    for (const char* name : names) {
        // The empty name is still passed as the file name below; only the key gets a readable
        // name.
        const NHashedString key(name[0] ? name : "empty name");
        NTexture* texture = renderer()->LoadTexture(name, key);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->glTexture, nullptr) << name;
        EXPECT_EQ(texture->width, -1) << name;
        EXPECT_FALSE(texture->cube) << name;
        renderer()->ReleaseTexture(key);
    }
}

TEST_F(TextureTest, CreatedTexturesLockAndUnlockTheirPixels) {
    const NHashedString key("Palette Lookup");
    NTexture* texture = renderer()->CreateTexture(4, 2, TEXTURE_FORMAT_RGBA, key, false, false, false);
    ASSERT_NE(texture->glTexture, nullptr);
    EXPECT_EQ(texture->width, 4);
    // Created textures report -1 levels, unlike loaded ones, which report their level count.
    EXPECT_EQ(texture->levelCount, -1);
    // A second create under the same key returns the existing 4 x 4 texture and ignores the new
    // size and format, adding a reference.
    EXPECT_EQ(renderer()->CreateTexture(8, 8, TEXTURE_FORMAT_RGB, key, false, false, false), texture);
    EXPECT_EQ(NTexMgr::GetInstance()->GetRefCount(key), 2);

    // The lock gives 4 x 2 pixels of 4 bytes, 32 bytes, the range the loops below write and check.
    uint8_t* pixels = static_cast<uint8_t*>(texture->Lock(0));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(texture->Lock(0), nullptr);  // already locked
    for (int i = 0; i < 4 * 2 * 4; ++i)
        pixels[i] = uint8_t(i * 7);
    texture->Unlock(0);
    const std::vector<uint8_t> read = ReadLevel(texture, 0);
    for (int i = 0; i < 4 * 2 * 4; ++i)
        EXPECT_EQ(read[size_t(i)], uint8_t(i * 7)) << i;
    pixels = static_cast<uint8_t*>(texture->Lock(0));
    ASSERT_NE(pixels, nullptr);
    // Byte 9 was written as 9 x 7 = 63, so a new lock returns the uploaded contents rather than
    // fresh memory.
    EXPECT_EQ(pixels[9], uint8_t(63));
    texture->Unlock(0);

    // The GL back end has no cube textures.
    NTexture* cube = renderer()->CreateTexture(4, 4, TEXTURE_FORMAT_RGBA, NHashedString("Cube"), true, false, true);
    EXPECT_EQ(cube->glTexture, nullptr);
    EXPECT_TRUE(cube->cube);
    // The cube request keeps a cache entry with 0 levels and no GL texture, so Lock has nothing to
    // give.
    EXPECT_EQ(cube->levelCount, 0);
    EXPECT_EQ(cube->Lock(0), nullptr);

    renderer()->ReleaseTexture(NHashedString("Cube"));
    renderer()->ReleaseTexture(key);
    // Created twice under the same key, so it takes two releases to remove.
    renderer()->ReleaseTexture(key);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, FormatCodesMapToInternalFormats) {
    struct Row {
        int format;
        uint32_t internalFormat;
    };
    // Codes below 0x1000 are uncompressed and 0x1001 to 0x1003 the three block formats; 0, 6 and
    // 0x1004 fall outside both ranges and map to -1.
    const Row rows[] = {
        {1, GL_RGB},
        {2, GL_RGBA},
        {3, GL_RGBA16F},
        {4, GL_RGBA32F},
        {5, GL_R16F},
        {0x1001, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
        {0x1002, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
        {0x1003, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
        {0, uint32_t(-1)},
        {6, uint32_t(-1)},
        {0x1004, uint32_t(-1)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NRenderer::GetGLInternalFormat(row.format), row.internalFormat) << row.format;
        NGLObjectTexture* texture = renderer()->CreateTexture2D(4, 4, row.format, 1, nullptr, 0, 0,
                                                                IsCompressedTextureFormat(row.format));
        // CreateTexture2D makes a GL texture exactly when the format code has a mapping.
        EXPECT_EQ(texture != nullptr, row.internalFormat != uint32_t(-1)) << row.format;
        // Every row's result goes to DeleteTexture, including the null one from an unmapped code.
        renderer()->DeleteTexture(texture);
    }
    // Data shorter than its levels is refused before GL sees it.
    const uint8_t shortData[7] = {};
    // One 4 x 4 DXT1 level needs one 8-byte block, so 7 bytes fall short of that level.
    EXPECT_EQ(renderer()->CreateTexture2D(4, 4, TEXTURE_FORMAT_DXT1, 1, shortData, sizeof(shortData), 8, true),
              nullptr);
    // A zero width is refused with no GL texture made.
    EXPECT_EQ(renderer()->CreateTexture2D(0, 4, TEXTURE_FORMAT_RGBA, 1, nullptr, 0, 4, false), nullptr);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// ---- Bitmap textures ------------------------------------------------------------------

TEST_F(TextureTest, BitmapsLoadTopRowFirstAsRGBA) {
    NBitmapImage image;
    ASSERT_TRUE(image.Create(3, 2, 3, -1));
    // Pixels not set stay black, as the expected bytes below show.
    image.SetPixel(0, 0, 0x00332211);  // bits 0-7 red, 8-15 green, 16-23 blue
    image.SetPixel(2, 0, 0x00FF0000);
    image.SetPixel(1, 1, 0x0000FF00);
    const std::string folder = NGLTestContext::TemporaryFolder() + "/";
    ASSERT_TRUE(image.Save((folder + "picture.bmp").c_str()));
    // The same bytes saved under the second accepted ending, so both names must load identically.
    ASSERT_TRUE(image.Save((folder + "picture.qtb").c_str()));
    image.Free();

    for (const char* name : {"picture.bmp", "picture.qtb"}) {
        const NHashedString key(name);
        NTexture* texture = renderer()->LoadTexture(name, key);
        ASSERT_NE(texture->glTexture, nullptr) << name;
        EXPECT_EQ(texture->width, 3);
        EXPECT_EQ(texture->height, 2);
        EXPECT_EQ(texture->levelCount, 1);
        // Rows from y = 0 down: pixel 0 gives 0x11, 0x22, 0x33, pixel 2 is pure blue, and in the
        // second row pixel 1 is pure green; alpha 255 is added to each pixel.
        const std::vector<uint8_t> expected = {0x11, 0x22, 0x33, 255, 0, 0, 0, 255, 0, 0, 255, 255,
                                               0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255};
        EXPECT_EQ(ReadLevel(texture, 0), expected) << name;
        // A bitmap gives one level, so MAX_LEVEL is limited to 0.
        EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MAX_LEVEL), 0) << name;
        renderer()->ReleaseTexture(key);
    }
}

TEST_F(TextureTest, APaletteFileRecoloursAnEightBitBitmap) {
    NBitmapImage image;
    ASSERT_TRUE(image.Create(2, 1, 1, -1));
    // An image with one byte per pixel holds palette indices, here 1 and 2.
    image.SetPixel(0, 0, 1);
    image.SetPixel(1, 0, 2);
    const std::string folder = NGLTestContext::TemporaryFolder() + "/";
    ASSERT_TRUE(image.Save((folder + "indexed.bmp").c_str()));
    image.Free();

    // RIFF palette: 256 entries of red, green, blue, flags.
    std::vector<uint8_t> palette = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'P', 'A', 'L', ' ', 'd', 'a', 't', 'a',
                                    0, 0, 0, 0, 0, 3, 0, 1};
    for (int entry = 0; entry < 256; ++entry) {
        // Only entries 1 and 2 differ; every entry has blue 10 and a zero flags byte.
        const uint8_t rgbf[4] = {uint8_t(entry == 1 ? 200 : 0), uint8_t(entry == 2 ? 150 : 0), 10, 0};
        palette.insert(palette.end(), rgbf, rgbf + 4);
    }
    WriteFile("indexed.pal", palette);

    NTexture* plain = renderer()->LoadTexture("indexed.bmp", NHashedString("plain"));
    // The same file under another key with a palette makes a second, separate texture.
    NTexture* recoloured = renderer()->LoadTexture("indexed.bmp", NHashedString("recoloured"), "indexed.pal");
    ASSERT_NE(plain->glTexture, nullptr);
    ASSERT_NE(recoloured->glTexture, nullptr);
    EXPECT_EQ(ReadLevel(plain, 0), std::vector<uint8_t>({0, 0, 0, 255, 0, 0, 0, 255}));
    // Index 1 becomes 200, 0, 10 and index 2 becomes 0, 150, 10, with alpha 255 rather than the
    // palette's flags byte.
    EXPECT_EQ(ReadLevel(recoloured, 0), std::vector<uint8_t>({200, 0, 10, 255, 0, 150, 10, 255}));
    renderer()->ReleaseTexture(NHashedString("plain"));
    renderer()->ReleaseTexture(NHashedString("recoloured"));
}

TEST_F(TextureTest, AnUnreadableBitmapMakesNoGLTexture) {
    // Two signature bytes followed by three bytes, too short to be a bitmap.
    const std::vector<uint8_t> notABitmap = {'B', 'M', 1, 2, 3};
    WriteFile("broken.bmp", notABitmap);
    for (const char* name : {"broken.bmp", "missing.bmp"}) {
        NTexture* texture = renderer()->LoadTexture(name, NHashedString(name));
        EXPECT_EQ(texture->glTexture, nullptr) << name;
        // A failed bitmap load reports sizes of 0, where a failed DDS load reports -1.
        EXPECT_EQ(texture->width, 0) << name;
        EXPECT_EQ(texture->height, 0) << name;
        renderer()->ReleaseTexture(NHashedString(name));
    }
}

// ---- Binding a texture parameter ----------------------------------------------------

TEST_F(TextureTest, ATextureParameterBindsOnItsSamplersUnit) {
    NTexture* texture = renderer()->LoadTexture("dxt1_8x8_mips.dds", NHashedString("Bound"));
    ASSERT_NE(texture->glTexture, nullptr);
    // The program has a sampler uniform assigned to unit 2, which binding must use.
    SamplerParamProgram sampling("elemTex", 2);
    ASSERT_NE(sampling.program, 0u) << NGLTestContext::Error();
    renderer()->SetShaderParamTexture(&sampling.handle, NTextureRef(NHashedString("Bound")));

    GLint unit = -1;
    // Binding sets the sampler uniform to the unit as well as binding the texture there.
    glGetUniformiv(sampling.program, sampling.handle.location, &unit);
    EXPECT_EQ(unit, 2);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE2);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture->glTexture->id);

    // A texture without a GL texture binds nothing.
    renderer()->LoadTexture("picture.png", NHashedString("Nothing To Bind"));
    // Binding a texture that has no GL texture leaves the unit's earlier binding in place.
    renderer()->SetShaderParamTexture(&sampling.handle, NTextureRef(NHashedString("Nothing To Bind")));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture->glTexture->id);

    // Resets the binding and the active unit so later tests start from GL defaults.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    renderer()->ReleaseTexture(NHashedString("Bound"));
    renderer()->ReleaseTexture(NHashedString("Nothing To Bind"));
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// A parameter resolves its key once and binds whatever is cached under the
// key at the time: nothing before the texture is loaded or after its last
// release, the new texture after a reload (the old GL name handed to another
// texture first, so a kept old texture would bind that one), the parked one
// taken back in a hold, a render target's colour texture after the target is
// made again, and a new cache's texture after the old cache went.
TEST_F(TextureTest, AResolvedTextureParameterBindsWhatIsCachedUnderItsKeyNow) {
    const NHashedString key("Followed");
    const NHashedString fillerKey("Filler");
    // The reference is made once and reused across every case below, so each case tests what it
    // finds now, not what it found when made.
    const NTextureRef followed(key);  // resolved before anything is cached under the key
    SamplerParamProgram sampling("elemTex", 2);
    ASSERT_NE(sampling.program, 0u) << NGLTestContext::Error();
    // Clears unit 2 before each bind, so a result of 0 means the parameter bound nothing.
    auto bound = [&] {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, 0);
        renderer()->SetShaderParamTexture(&sampling.handle, followed);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return GLuint(name);
    };

    EXPECT_EQ(bound(), 0u) << "nothing is cached yet";
    NTexture* first = renderer()->LoadTexture("dxt1_8x8_mips.dds", key);
    ASSERT_NE(first->glTexture, nullptr);
    const GLuint firstName = first->glTexture->id;
    EXPECT_EQ(bound(), firstName);
    EXPECT_EQ(followed.GetTexture(), first);

    renderer()->ReleaseTexture(key);
    EXPECT_EQ(bound(), 0u) << "released";
    EXPECT_EQ(followed.GetTexture(), nullptr);
    // The filler is loaded after the release so it can get the GL name just freed; the check below
    // shows the reloaded texture has a name of its own.
    NTexture* filler = renderer()->LoadTexture("dxt1_8x8_mips.dds", fillerKey);
    NTexture* second = renderer()->LoadTexture("dxt5_4x4.dds", key);
    ASSERT_NE(second->glTexture, nullptr);
    EXPECT_NE(second->glTexture->id, filler->glTexture->id);
    EXPECT_EQ(bound(), second->glTexture->id) << "loaded again";

    NTexMgr::GetInstance()->BeginHold();
    renderer()->ReleaseTexture(key);
    EXPECT_EQ(NTexMgr::GetInstance()->GetParkedCount(), 1);
    EXPECT_EQ(bound(), 0u) << "parked";
    // Under the hold the same texture object comes back from the park.
    EXPECT_EQ(renderer()->LoadTexture("dxt5_4x4.dds", key), second);
    EXPECT_EQ(bound(), second->glTexture->id) << "taken back from the park";
    NTexMgr::GetInstance()->EndHold();
    renderer()->ReleaseTexture(key);
    renderer()->ReleaseTexture(fillerKey);

    {
        NRenderTarget target(key, 8, 8, TEXTURE_FORMAT_RGBA, false, false);
        EXPECT_EQ(bound(), target.colourTexture->id) << "a render target's picture";
        // The target is released and made again under its key, so its colour texture changes.
        target.Release(true);
        target.Create(NHashedString(), true);
        ASSERT_NE(target.colourTexture, nullptr);
        EXPECT_EQ(bound(), target.colourTexture->id) << "the target made again";
    }
    // Leaving the scope destroys the target, which removes its texture from the cache.
    EXPECT_EQ(bound(), 0u) << "the target gone";

    renderer()->LoadTexture("dxt1_8x8_mips.dds", key);
    // The cache is destroyed while a texture is still cached under the key; the next use makes a
    // new cache that the reference must find.
    NTexMgr::DestroyInstance();
    EXPECT_EQ(bound(), 0u) << "the cache gone";
    NTexture* inNewCache = renderer()->LoadTexture("dxt1_8x8_mips.dds", key);
    EXPECT_EQ(bound(), inNewCache->glTexture->id) << "a new cache";
    renderer()->ReleaseTexture(key);

    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

}  // namespace
