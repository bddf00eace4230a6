// NBitmapImage: creation and layout, pixel access, the rectangle copies, the
// BMP, TGA, PNG, palette and raw readers on fixtures written by independent
// encoders (fixtures/images/README.txt), the BMP writer's byte-for-byte round
// trip, and one table of malformed inputs per reader. Malformed inputs are
// handed over in buffers of exactly their size, so that AddressSanitizer
// reports any read past the end.

#include "engine/renderer/Image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/TempFolderSupport.h"
#include "engine/foundation/UtilVector.h"
#include "engine/renderer/tests/DataFolderTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvtest::PutLE32;

// The trailing slash lets a bare file name be appended directly, as FixtureBytes and the ImageTest
// fixture do with names such as rgb24.bmp.
const std::string kImageFixtures = QV_TEST_FIXTURES "/images/";

// Writes the whole buffer to path. A file that cannot be opened, or a short write, fails the
// current test through ASSERT; that returns only from this helper, so callers keep running.
void WriteBytes(const std::string& path, const Bytes& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // fwrite is skipped for an empty buffer, whose data() may be null. written then stays 0 and
    // matches the size, so an empty file is still created.
    const size_t written = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), file);
    // The file is closed before the size check, because a failing ASSERT_EQ returns at once and
    // would otherwise leave the handle open.
    fclose(file);
    ASSERT_EQ(written, bytes.size());
}

// Little-endian store with no bounds check; the caller must have sized bytes to at least at + 2.
// For example, 0x0300 becomes the bytes 00 03.
void PutLE16(Bytes& bytes, size_t at, uint16_t value)
{
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

// Big-endian store, the order PNG uses for chunk lengths and IHDR fields. For example, 12 becomes
// 00 00 00 0C, which is how "short header chunk" rewrites the IHDR length.
void PutBE32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// The colour GetPixel gives for an RGB(A) pixel read from a BMP, TGA or PNG
// file: the files' blue, green, red order read back as 0xAABBGGRR.
uint32_t FileColor(int r, int g, int b, int a = 255) { return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | uint32_t(r); }

// One pixel of the fixtures' picture with 0..255 channels, turned into an expected GetPixel value
// through FileColor.
struct Rgb {
    int r, g, b;
};

// The fixtures' picture, top row first (fixtures/images/README.txt).
const Rgb kPicture[3][6] = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {5, 6, 7}},
    {{18, 52, 86}, {120, 154, 188}, {91, 2, 3}, {250, 128, 7}, {64, 32, 16}, {200, 100, 50}},
    {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150}, {33, 66, 99}},
};

// A 2 x 2 picture that a refused read must leave in place.
void MakeSentinel(NBitmapImage& image)
{
    // The pixel is 3 bytes wide, so GetPixel reads it back opaque. Pixel (1, 0) differs from the
    // zero fill, so a reader that resizes, reallocates or overwrites before refusing changes
    // something ExpectSentinel checks.
    ASSERT_TRUE(image.Create(2, 2, 3, -1));
    image.SetPixel(1, 0, 0x123456);
}

void ExpectSentinel(const NBitmapImage& image, const std::string& what)
{
    EXPECT_EQ(image.width, 2) << what;
    EXPECT_EQ(image.height, 2) << what;
    EXPECT_EQ(image.bytesPerPixel, 3) << what;
    // The 0xFF alpha appears because 3-byte pixels always read back opaque, while 0x123456 was
    // stored without alpha.
    EXPECT_EQ(image.GetPixel(1, 0), 0xFF123456u) << what;
}

using Parser = std::function<NImageResult(NBitmapImage&, const uint8_t*, size_t)>;

// Every strict prefix of a sound file is refused, the image unchanged.
void ExpectEveryPrefixRefused(const Bytes& file, const Parser& parse, const char* name)
{
    // Lengths run from 0 up to size - 1, so every strict prefix is tried, including the empty one.
    // The full length is left out because the whole file is sound and would be accepted.
    for (size_t length = 0; length < file.size(); ++length)
    {
        // A fresh vector holding just length bytes, so nothing of the rest of the file follows the
        // data the reader is given.
        Bytes prefix(file.begin(), file.begin() + length);
        NBitmapImage image;
        MakeSentinel(image);
        // An empty prefix is passed as a null pointer with size 0, so each reader's zero-size path
        // also faces null.
        const NImageResult result = parse(image, prefix.empty() ? nullptr : prefix.data(), prefix.size());
        EXPECT_NE(result, IMAGE_OK) << name << " cut to " << length;
        ExpectSentinel(image, std::string(name) + " cut to " + std::to_string(length));
    }
}

// Each fixture costs one parse per prefix length, so the work grows with the square of the file
// size; the fixtures are kept small.
void ExpectEveryFixturePrefixRefused(std::initializer_list<const char*> fixtureNames, const Parser& parse)
{
    for (const char* name : fixtureNames)
        ExpectEveryPrefixRefused(qvtest::FixtureBytes(kImageFixtures, name), parse, name);
}

// damage edits a copy of the sound file in place, including by resizing or replacing it whole.
// expected is the exact NImageResult the reader must give, not merely any failure.
struct MalformedCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    NImageResult expected;
};

// Each case gets its own copy of the sound bytes and a fresh sentinel image, so one case's damage
// or partial read never reaches the next.
void RunMalformedTable(const Bytes& sound, const std::vector<MalformedCase>& cases, const Parser& parse)
{
    for (const MalformedCase& entry : cases)
    {
        Bytes bytes = sound;
        entry.damage(bytes);
        // resize and pop_back keep the old capacity. This asks to drop the spare bytes so the
        // buffer ends where the damaged data ends, though the request is not binding.
        bytes.shrink_to_fit();
        NBitmapImage image;
        MakeSentinel(image);
        // The empty-buffer case again goes in as nullptr with size 0.
        EXPECT_EQ(parse(image, bytes.empty() ? nullptr : bytes.data(), bytes.size()), entry.expected) << entry.name;
        ExpectSentinel(image, entry.name);
    }
}

// Readers that are member functions are wrapped as Parser objects, so the prefix and table helpers
// serve any reader with the same signature.
const Parser kParseBMP = [](NBitmapImage& image, const uint8_t* bytes, size_t size) { return image.ParseBMP(bytes, size); };
const Parser kParseTGA = [](NBitmapImage& image, const uint8_t* bytes, size_t size) { return image.ParseTGA(bytes, size); };
const Parser kParsePNG = [](NBitmapImage& image, const uint8_t* bytes, size_t size) { return image.ParsePNG(bytes, size); };
const Parser kParseRaw555 = [](NBitmapImage& image, const uint8_t* bytes, size_t size) { return image.ParseRaw555(bytes, size); };

// ---- Small file builders ----------------------------------------------------------

// An uncompressed TGA header for type, size and depth.
Bytes TGAHeader(uint8_t type, int width, int height, int bits, uint8_t descriptor = 0)
{
    // 18-byte header with the id length and colour-map fields left zero. Byte 2 is the image type;
    // width and height are little-endian at 12 and 14; byte 16 is the bits per pixel and byte 17
    // is the descriptor.
    Bytes bytes(18, 0);
    bytes[2] = type;
    PutLE16(bytes, 12, uint16_t(width));
    PutLE16(bytes, 14, uint16_t(height));
    bytes[16] = uint8_t(bits);
    bytes[17] = descriptor;
    return bytes;
}

// PNG chunks with zero CRCs (the reader does not test them).
void AppendChunk(Bytes& png, const char* type, const Bytes& data)
{
    // Each chunk grows the file by 12 + data.size() bytes: a 4-byte big-endian length, the 4-byte
    // type, the data, and 4 zero CRC bytes. After the 8-byte signature, a 13-byte IHDR spans 25
    // bytes, so the IDAT length field sits at offset 33. The malformed PNG table patches offset
    // 33.
    const size_t at = png.size();
    png.resize(at + 8);
    PutBE32(png, at, uint32_t(data.size()));
    memcpy(png.data() + at + 4, type, 4);
    png.insert(png.end(), data.begin(), data.end());
    png.insert(png.end(), 4, 0);
}

Bytes PNGHeaderData(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace = 0)
{
    // 13 bytes of IHDR data: big-endian width and height, then depth, colour type, compression,
    // filter and interlace. Compression and filter (bytes 10 and 11) stay 0.
    Bytes data(13, 0);
    PutBE32(data, 0, width);
    PutBE32(data, 4, height);
    data[8] = depth;
    data[9] = colorType;
    data[12] = interlace;
    return data;
}

// A zlib stream of one final stored block.
Bytes StoredZlib(const Bytes& raw)
{
    // Sized once and copied into: GCC 12 reports a false out-of-bounds copy
    // when a range is inserted after a short initializer list.
    Bytes stream(7 + raw.size(), 0);
    // 0x78 0x01 form a zlib header whose 16-bit value, 30721 = 31 x 991, passes the multiple-of-31
    // check. 0x01 then opens a final block of stored type.
    stream[0] = 0x78;
    stream[1] = 0x01;
    stream[2] = 0x01;
    // LEN and NLEN are 16-bit, so raw must hold at most 65535 bytes. For the 7-byte test row they
    // come out as 07 00 and F8 FF.
    PutLE16(stream, 3, uint16_t(raw.size()));
    // The one's complement of the length, truncated to 16 bits; 7 gives 0xFFF8.
    PutLE16(stream, 5, uint16_t(~raw.size()));
    std::copy(raw.begin(), raw.end(), stream.begin() + 7);
    return stream;
}

Bytes PNGFile(const Bytes& header, const Bytes& stream)
{
    // The 8-byte PNG signature, followed by exactly one IHDR, one IDAT and an empty IEND, in that
    // order.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", stream);
    AppendChunk(png, "IEND", {});
    return png;
}

// Deflate bit strings: fields least significant bit first, Huffman codes
// most significant bit first.
struct BitWriter {
    // Finished bytes. The last one may be partly filled; its unused high bits stay zero.
    Bytes bytes;
    // 8 means the last byte is full, so the first Put pushes a new byte before back() is ever used
    // on the empty vector.
    int used = 8;
    // Appends the count low bits of value, least significant first, each into the next free bit of
    // the current byte counting up from bit 0, as deflate packs header fields.
    void Put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (used == 8)
            {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() |= uint8_t(((value >> i) & 1) << used);
            ++used;
        }
    }
    // Sends the code's bits one at a time from the most significant down, the order deflate uses
    // for Huffman codes. For example, PutCode(1, 7) emits six 0 bits and then a 1.
    void PutCode(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            Put((code >> i) & 1, 1);
    }
};

// Prefixes the same valid 0x78 0x01 zlib header used by StoredZlib and appends the bit-built
// blocks unchanged.
Bytes ZlibOf(const BitWriter& bits)
{
    Bytes stream(2 + bits.bytes.size(), 0);
    stream[0] = 0x78;
    stream[1] = 0x01;
    std::copy(bits.bytes.begin(), bits.bytes.end(), stream.begin() + 2);
    return stream;
}

// entryCount is the count written into the header and entriesPresent the entries actually stored,
// so a header can claim more entries than the file holds. PaletteFile(256, 16), for instance, is
// 24 + 64 = 88 bytes long but announces 256 entries.
Bytes PaletteFile(int entryCount, int entriesPresent)
{
    Bytes bytes(24 + 4 * size_t(entriesPresent), 0);
    memcpy(bytes.data(), "RIFF", 4);
    PutLE32(bytes, 4, uint32_t(bytes.size() - 8));
    // One 8-byte copy fills both the form type at offset 8 and the chunk id at offset 12. The
    // palette cases later overwrite each of those four-byte fields separately.
    memcpy(bytes.data() + 8, "PAL data", 8);
    PutLE32(bytes, 16, uint32_t(4 + 4 * entriesPresent));
    // The 16-bit value before the entry count, written as 0x300. The reader's success case shows
    // it is accepted.
    PutLE16(bytes, 20, 0x300);
    PutLE16(bytes, 22, uint16_t(entryCount));
    for (int i = 0; i < entriesPresent; ++i)
    {
        // Entry i gets R = i, G = 2i, B = 3i with flags 0xEE, so a read can be checked for both
        // channel order and flag handling. Indices above 85 wrap when multiplied by 3 and cast to
        // a byte.
        bytes[24 + 4 * i] = uint8_t(i);          // R
        bytes[24 + 4 * i + 1] = uint8_t(i * 2);  // G
        bytes[24 + 4 * i + 2] = uint8_t(i * 3);  // B
        bytes[24 + 4 * i + 3] = 0xEE;            // flags
    }
    return bytes;
}

class ImageTest : public DataFolderTest {
protected:
    // The tests write files to root + name and then open them, like the fixtures, by bare name.
    // They rely on this fixture to make bare names reach both the temporary folder and the image
    // fixtures.
    ImageTest() : DataFolderTest("/tmp/qv-image-XXXXXX", kImageFixtures) {}
};

// ---- Creation and pixels ----------------------------------------------------------

TEST(ImageLayout, CreateFillsTheBMPFieldsForEveryDepth)
{
    // bits is -1 for whole-byte pixels. For packed pictures bytesPerPixel is 0 and bits is 1, 2 or
    // 4, while bitCount is still 8. Packed pixels are held one byte each, and stride then counts
    // pixels.
    struct Case {
        int width, height, bytesPerPixel, bits;
        int stride, entries, bitCount;
        uint32_t dataOffset;
    };
    // dataOffset is 54 plus four bytes per palette entry: 54 + 1024 = 1078, 54 + 64 = 118, 54 + 8
    // = 62 and 54 + 16 = 70. Strides round each row up to a multiple of 4 bytes, for example 5
    // pixels x 2 bytes = 10 bytes padded to 12.
    const Case cases[] = {
        {3, 2, 3, -1, 12, 0, 24, 54},    // 9 bytes padded to 12
        {4, 2, 3, -1, 12, 0, 24, 54},
        {3, 5, 4, -1, 12, 0, 32, 54},
        {5, 1, 2, -1, 12, 0, 16, 54},
        {3, 2, 1, -1, 4, 256, 8, 1078},  // 1-byte images always get 256 entries
        {3, 2, 0, 4, 8, 16, 8, 118},     // a 4-byte packed row is 8 pixels
        {3, 2, 0, 1, 32, 2, 8, 62},      // a 4-byte packed row is 32 pixels
        {40, 1, 0, 2, 48, 4, 8, 70},     // 80 bits -> 12 bytes -> 48 pixels
    };
    for (const Case& c : cases)
    {
        NBitmapImage image;
        ASSERT_TRUE(image.Create(c.width, c.height, c.bytesPerPixel, c.bits)) << c.width << "x" << c.bits;
        EXPECT_EQ(image.stride, c.stride) << c.width << " " << c.bits;
        EXPECT_EQ(image.paletteEntryCount, c.entries);
        EXPECT_EQ(image.palette != nullptr, c.entries > 0);
        EXPECT_EQ(image.bitCount, c.bitCount);
        EXPECT_EQ(image.dataOffset, c.dataOffset);
        EXPECT_EQ(image.imageSize, uint32_t(c.stride * c.height));
        EXPECT_EQ(image.fileSize, c.dataOffset + uint32_t(c.stride * c.height));
        EXPECT_EQ(image.magic, kBMPMagic);
        EXPECT_EQ(image.infoSize, 40u);
        EXPECT_EQ(image.planes, 1);
        EXPECT_EQ(image.fillColor, 0u);
        // The whole buffer, padding included, starts zeroed.
        for (int i = 0; i < image.stride * image.height; ++i)
            ASSERT_EQ(image.pixels[i], 0);
    }

    NBitmapImage image;
    // One image is reused, so every refusal must leave it empty. 70000 x 70000 x 4 is about 19.6
    // billion bytes, which does not fit in 32 bits. bytesPerPixel 0 is refused here because bits
    // is -1.
    for (auto [w, h, bpp] : {std::tuple{0, 1, 3}, {1, 0, 3}, {-4, 2, 3}, {2, 2, 0}, {2, 2, 5}, {70000, 70000, 4}})
    {
        EXPECT_FALSE(image.Create(w, h, bpp, -1)) << w << "x" << h << "x" << bpp;
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.width, 0);
    }
}

TEST(ImageLayout, PixelsKeepTheirByteOrderAndRowZeroIsTheTop)
{
    NBitmapImage image;
    ASSERT_TRUE(image.Create(2, 3, 4, -1));
    // SetPixel stores bits 16-23 in the first byte, then bits 8-15, then bits 0-7, with the alpha
    // byte last; GetPixel reassembles them the same way.
    image.SetPixel(1, 0, 0x80112233);
    // (1, 0) is the top of the picture: the last stored row.
    const uint8_t* stored = image.pixels + 2 * image.stride + 4;
    EXPECT_EQ(stored[0], 0x11);
    EXPECT_EQ(stored[1], 0x22);
    EXPECT_EQ(stored[2], 0x33);
    EXPECT_EQ(stored[3], 0x80);
    EXPECT_EQ(image.GetPixel(1, 0), 0x80112233u);
    EXPECT_EQ(image.GetPixelAddress(1, 0), stored);

    ASSERT_TRUE(image.Create(2, 3, 3, -1));
    // Row 2 is the bottom of a 3-row picture, so it is stored first and pixel (0, 2) starts at
    // pixels[0]. The alpha byte 0x80 has no place in a 3-byte pixel.
    image.SetPixel(0, 2, 0x80445566);
    EXPECT_EQ(image.pixels[0], 0x44);
    EXPECT_EQ(image.pixels[2], 0x66);
    EXPECT_EQ(image.GetPixel(0, 2), 0xFF445566u);  // 3-byte pixels read opaque

    // Outside: reads 0, writes ignored.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 3}})
    {
        image.SetPixel(x, y, 0xFFFFFFFF);
        EXPECT_EQ(image.GetPixel(x, y), 0u);
    }
    // The check starts at 3 because bytes 0..2 hold the pixel set just above; every other byte
    // must still be zero after the out-of-range writes.
    for (int i = 3; i < image.stride * image.height; ++i)
        EXPECT_EQ(image.pixels[i], 0) << i;

    // 1-byte pixels go through the palette, index modulo its entries.
    ASSERT_TRUE(image.Create(2, 1, 0, 4));
    // Palette entries are 4 bytes each; entry 1 begins at byte 4, and its first byte reads back in
    // bits 16-23.
    image.palette[1 * 4 + 0] = 0xB1;
    image.palette[1 * 4 + 1] = 0x61;
    image.palette[1 * 4 + 2] = 0xA1;
    image.SetPixel(0, 0, 0x12345611);  // low byte 0x11 = 17 = entry 1 of 16
    // The stored byte keeps the full value 0x11; the reduction modulo the 16 entries shows only
    // when the pixel is read.
    EXPECT_EQ(image.pixels[0], 0x11);
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFB161A1u);
    // SetPixel8 stores an index directly, giving the same colour as the value whose low byte
    // wrapped to entry 1.
    image.SetPixel8(1, 0, 1);
    EXPECT_EQ(image.GetPixel(1, 0), 0xFFB161A1u);

    // 2-byte pixels have no colour reading.
    ASSERT_TRUE(image.Create(2, 1, 2, -1));
    image.SetPixel(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(image.GetPixel(0, 0), 0u);

    ASSERT_TRUE(image.Create(3, 2, 3, -1));
    // Clear fills every pixel with fillColor; the 3-byte pixels then read back with 0xFF alpha.
    image.fillColor = 0x00ABCDEF;
    image.Clear();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.GetPixel(x, y), 0xFFABCDEFu);
}

TEST(ImageLayout, CopiesTakePixelsAndPalette)
{
    NBitmapImage source;
    ASSERT_TRUE(source.Create(3, 2, 1, -1));
    source.palette[7 * 4 + 0] = 10;
    source.palette[7 * 4 + 1] = 20;
    source.palette[7 * 4 + 2] = 30;
    source.SetPixel8(2, 1, 7);

    // The copy must own its pixel buffer, so the pointers differ while the palette colour, 10, 20,
    // 30 read as 0xFF0A141E, still comes through.
    NBitmapImage copy(source);
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(copy.height, 2);
    EXPECT_EQ(copy.GetPixel(2, 1), 0xFF0A141Eu);
    EXPECT_NE(copy.pixels, source.pixels);

    NBitmapImage other;
    ASSERT_TRUE(other.Create(9, 9, 4, -1));
    // CopyFrom replaces a larger 4-byte picture wholesale; the depth, palette and size all come
    // from the source.
    ASSERT_TRUE(other.CopyFrom(source));
    EXPECT_EQ(other.bytesPerPixel, 1);
    EXPECT_EQ(other.GetPixel(2, 1), 0xFF0A141Eu);

    NBitmapImage packed;
    ASSERT_TRUE(packed.Create(3, 1, 0, 4));
    packed.palette[4] = 99;
    // Copying a packed source brings its 16-entry palette and its stride of 8 pixels, replacing
    // the 256-entry palette taken from source just before.
    ASSERT_TRUE(other.CopyFrom(packed));
    EXPECT_EQ(other.paletteEntryCount, 16);
    EXPECT_EQ(other.stride, 8);
    EXPECT_EQ(other.palette[4], 99);
}

// ---- Rectangle copies ---------------------------------------------------------------

// A w x h 3-byte picture whose pixel (x, y) is 0x00 x y (x and y in one byte each).
void MakeGrid(NBitmapImage& image, int width, int height, int bytesPerPixel = 3)
{
    // The constant 0x01 in bits 16-23 keeps every pixel, (0, 0) included, distinct from the zero
    // fill, so pixels a blit never touched stand out.
    ASSERT_TRUE(image.Create(width, height, bytesPerPixel, -1));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, 0x010000u | uint32_t(x) << 8 | uint32_t(y));
}

TEST(ImageBlit, ClipsAndRefusesAsTheRulesSay)
{
    NBitmapImage source;
    MakeGrid(source, 4, 4);

    NBitmapImage target;
    ASSERT_TRUE(target.Create(4, 4, 3, -1));
    // Placing the source at (-2, -2) clips away its first two rows and columns. Target (0, 0) then
    // receives source (2, 2), that is 0xFF010202, and everything outside the top-left 2 x 2 stays
    // black.
    ASSERT_TRUE(target.Blit(source, -2, -2, 0, 0, 4, 4, true));
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const uint32_t expected = x < 2 && y < 2 ? (0xFF010000u | uint32_t(x + 2) << 8 | uint32_t(y + 2)) : 0xFF000000u;
            EXPECT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
        }
    }

    ASSERT_TRUE(target.Create(3, 3, 3, -1));
    // A 2 x 2 block from source (1, 2) lands at target (1, 1). Target (1, 1) is source (1, 2) =
    // 0x010102, and target (2, 2) is source (2, 3) = 0x010203.
    ASSERT_TRUE(target.Blit(source, 1, 1, 1, 2, 2, 2, false));
    EXPECT_EQ(target.GetPixel(1, 1), 0xFF010102u);
    EXPECT_EQ(target.GetPixel(2, 2), 0xFF010203u);
    EXPECT_EQ(target.GetPixel(0, 0), 0xFF000000u);

    NBitmapImage indexed;
    ASSERT_TRUE(indexed.Create(4, 4, 1, -1));
    struct Refused {
        const char* name;
        NBitmapImage* target;
        int x, y, sourceX, sourceY, width, height;
    };
    const Refused refused[] = {
        {"depths differ", &indexed, 0, 0, 0, 0, 2, 2},
        {"zero width", &target, 0, 0, 0, 0, 0, 2},
        {"source rectangle past the source", &target, 0, 0, 3, 0, 2, 2},
        {"negative source corner", &target, 0, 0, -1, 0, 2, 2},
        {"target wholly right", &target, 3, 0, 0, 0, 2, 2},
        {"target wholly above", &target, 0, -2, 0, 0, 2, 2},
    };
    for (const Refused& r : refused)
    {
        // The pixels are captured before the calls, so a refused blit that wrote any byte, padding
        // included, is caught. Both values of the last argument must be refused.
        const Bytes before(r.target->pixels, r.target->pixels + r.target->stride * r.target->height);
        EXPECT_FALSE(r.target->Blit(source, r.x, r.y, r.sourceX, r.sourceY, r.width, r.height, true)) << r.name;
        EXPECT_FALSE(r.target->Blit(source, r.x, r.y, r.sourceX, r.sourceY, r.width, r.height, false)) << r.name;
        EXPECT_EQ(Bytes(r.target->pixels, r.target->pixels + r.target->stride * r.target->height), before) << r.name;
    }
}

TEST(ImageBlit, KeyedBlendAndAlphaCopies)
{
    NBitmapImage source;
    ASSERT_TRUE(source.Create(2, 1, 4, -1));
    source.SetPixel(0, 0, 0x40102030);
    // The source's fillColor acts as the key: a source pixel equal to it is skipped, and the
    // others are copied with their alpha byte.
    source.SetPixel(1, 0, 0xC0FF00FF);  // the key colour
    source.fillColor = 0xC0FF00FF;

    NBitmapImage target;
    ASSERT_TRUE(target.Create(2, 1, 4, -1));
    target.SetPixel(0, 0, 0x11905070);
    target.SetPixel(1, 0, 0x22334455);
    ASSERT_TRUE(target.BlitKeyed(source, 0, 0, 0, 0, 2, 1, true));
    EXPECT_EQ(target.GetPixel(0, 0), 0x40102030u);
    EXPECT_EQ(target.GetPixel(1, 0), 0x22334455u);

    struct BlendCase {
        float factor;
        uint32_t expected;
    };
    // Bytes d = 0x90 0x50 0x70, s = 0x10 0x20 0x30; alpha left as it was.
    const BlendCase blends[] = {
        {0.0f, 0x11905070u},
        {1.0f, 0x11102030u},
        {0.25f, 0x11704460u},   // 144*.75+16*.25 = 112; 80*.75+32*.25 = 68; 112*.75+48*.25 = 96
        {0.5f, 0x11503850u},    // the plain mean
        {0.5004f, 0x11503850u}, // within the tolerance above a half
    };
    for (const BlendCase& blend : blends)
    {
        // The target pixel is reset before each factor, so the cases do not build on each other.
        target.SetPixel(0, 0, 0x11905070);
        ASSERT_TRUE(target.BlitBlend(source, 0, 0, 0, 0, 2, 1, blend.factor, true)) << blend.factor;
        EXPECT_EQ(target.GetPixel(0, 0), blend.expected) << blend.factor;
        EXPECT_EQ(target.GetPixel(1, 0), 0x22334455u) << "key colour skipped";
    }
    // Factors outside 0..1 are refused.
    EXPECT_FALSE(target.BlitBlend(source, 0, 0, 0, 0, 2, 1, 1.5f, true));
    EXPECT_FALSE(target.BlitBlend(source, 0, 0, 0, 0, 2, 1, -0.1f, true));

    // d = (a (s - d) + 256 d) / 256 with a = 0x40.
    target.SetPixel(0, 0, 0x11905070);
    ASSERT_TRUE(target.BlitAlpha(source, 0, 0, 0, 0, 2, 1, true));
    // With a = 64 this gives 28672 / 256 = 112, 17408 / 256 = 68 and 24576 / 256 = 96, that is
    // 0x11704460. That equals the 0.25 blend, since 64 / 256 = 0.25. The target's alpha 0x11 is
    // kept.
    EXPECT_EQ(target.GetPixel(0, 0), (0x11u << 24) | uint32_t((64 * (16 - 144) + 256 * 144) / 256) << 16
                                         | uint32_t((64 * (32 - 80) + 256 * 80) / 256) << 8
                                         | uint32_t((64 * (48 - 112) + 256 * 112) / 256));
    NBitmapImage rgb;
    ASSERT_TRUE(rgb.Create(2, 1, 3, -1));
    EXPECT_FALSE(rgb.BlitAlpha(rgb, 0, 0, 0, 0, 1, 1, true)) << "alpha copies need 4-byte sources";
}

TEST(ImageBlit, ScaledAndBoxResampling)
{
    NBitmapImage source;
    MakeGrid(source, 2, 2);
    NBitmapImage target;
    ASSERT_TRUE(target.Create(4, 4, 3, -1));
    // Without filtering, each target pixel takes the source pixel at half its coordinates, so
    // every source pixel fills a 2 x 2 block.
    ASSERT_TRUE(target.BlitScaled(source, 0, 0, 4, 4, 0, 0, 2, 2, false, true));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.GetPixel(x, y), 0xFF010000u | uint32_t(x / 2) << 8 | uint32_t(y / 2));

    // Part of the target outside the image is skipped.
    ASSERT_TRUE(target.Create(2, 2, 3, -1));
    // The 4 x 4 scaled picture starts at x = -2, so the 2 x 2 target shows only scaled columns
    // 2..3 and rows 0..1. All four of those come from source (1, 0), that is 0x010100.
    ASSERT_TRUE(target.BlitScaled(source, -2, 0, 4, 4, 0, 0, 2, 2, false, true));
    EXPECT_EQ(target.GetPixel(0, 0), 0xFF010100u);
    EXPECT_EQ(target.GetPixel(1, 1), 0xFF010100u);

    // Bilinear: a black-to-white ramp of 2 pixels stretched to 4.
    NBitmapImage ramp;
    ASSERT_TRUE(ramp.Create(2, 1, 3, -1));
    ramp.SetPixel(1, 0, 0xC8C8C8);
    ASSERT_TRUE(target.Create(4, 1, 3, -1));
    ASSERT_TRUE(target.BlitScaled(ramp, 0, 0, 4, 1, 0, 0, 2, 1, true, true));
    // Sample points -0.5, 0, 0.5, 1: clamped left, exact, halfway, clamped right.
    EXPECT_EQ(target.GetPixel(0, 0) & 0xFF, 0u);  // both neighbours clamp to the left edge
    EXPECT_EQ(target.GetPixel(1, 0) & 0xFF, 0u);
    EXPECT_EQ(target.GetPixel(2, 0) & 0xFF, 100u);
    EXPECT_EQ(target.GetPixel(3, 0) & 0xFF, 200u);
    // A 2-pixel-wide source rectangle starting at x = 1 runs past the 2-pixel ramp.
    EXPECT_FALSE(target.BlitScaled(ramp, 0, 0, 4, 1, 1, 0, 2, 1, true, true)) << "source rectangle past the source";

    // Box: 4 x 2 averaged down to 2 x 1, each byte separately.
    NBitmapImage wide;
    ASSERT_TRUE(wide.Create(4, 2, 4, -1));
    const uint32_t colors[2][4] = {{0x10000000, 0x30000010, 0x00100000, 0x00300000},
                                   {0x10000020, 0x30000030, 0x00500000, 0x00700004}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            wide.SetPixel(x, y, colors[y][x]);
    ASSERT_TRUE(target.Create(2, 1, 4, -1));
    target.ResampleBox(wide, 0, 0, 2, 1, 0, 0, 4, 2, true);
    // Each byte is averaged over its 2 x 2 box. On the left, the top bytes 0x10, 0x30, 0x10, 0x30
    // give 0x20 and the low bytes 0x00, 0x10, 0x20, 0x30 give 0x18. On the right, 0x10..0x70 give
    // 0x40 and 0, 0, 0, 4 give 1.
    EXPECT_EQ(target.GetPixel(0, 0), 0x20000018u);
    EXPECT_EQ(target.GetPixel(1, 0), 0x00400001u);
    target.ResampleBox(wide, 0, 0, 2, 1, 0, 0, 4, 2, false);
    // With false, no averaging takes place; each target pixel is the top-left pixel of its box,
    // wide (0, 0) and wide (2, 0).
    EXPECT_EQ(target.GetPixel(0, 0), 0x10000000u);
    EXPECT_EQ(target.GetPixel(1, 0), 0x00100000u);
    // Nothing outside either image is touched.
    target.ResampleBox(wide, -1, 0, 4, 2, 2, 1, 4, 2, true);
}

// ---- Readers on fixtures --------------------------------------------------------------

TEST_F(ImageTest, FixturesFromOtherEncodersReadToTheirPicture)
{
    struct Case {
        const char* file;
        // A member-function pointer, so one table drives Load, LoadTGA and LoadPNG alike.
        bool (NBitmapImage::*load)(const char*);
        int width;
        int bytesPerPixel;
        bool alpha;
        bool bottomUp;  // file rows taken bottom first (see the fixtures' README)
    };
    const Case cases[] = {
        {"rgb24.bmp", &NBitmapImage::Load, 5, 3, false, false},
        {"rgba32.bmp", &NBitmapImage::Load, 5, 4, true, false},
        {"pal8.bmp", &NBitmapImage::Load, 6, 1, false, false},
        {"pal4.bmp", &NBitmapImage::Load, 5, 1, false, false},
        {"rgb24.tga", &NBitmapImage::LoadTGA, 5, 3, false, true},
        {"rgba32.tga", &NBitmapImage::LoadTGA, 5, 4, true, true},
        {"rle24.tga", &NBitmapImage::LoadTGA, 5, 3, false, true},
        {"rle32.tga", &NBitmapImage::LoadTGA, 5, 4, true, true},
        {"stored_rgb.png", &NBitmapImage::LoadPNG, 5, 3, false, false},
        {"fixed_rgb.png", &NBitmapImage::LoadPNG, 5, 3, false, false},
        {"fixed_rgba.png", &NBitmapImage::LoadPNG, 5, 4, true, false},
    };
    for (const Case& c : cases)
    {
        NBitmapImage image;
        // The loader is called through the member pointer with the fixture's bare name.
        ASSERT_TRUE((image.*c.load)(c.file)) << c.file;
        EXPECT_EQ(image.width, c.width) << c.file;
        EXPECT_EQ(image.height, 3) << c.file;
        EXPECT_EQ(image.bytesPerPixel, c.bytesPerPixel) << c.file;
        for (int y = 0; y < 3; ++y)
        {
            for (int x = 0; x < c.width; ++x)
            {
                // For the bottom-up TGA files, image row y is compared with picture row 2 - y.
                const int row = c.bottomUp ? 2 - y : y;
                const Rgb& rgb = kPicture[row][x];
                // Alpha rises by 17 per pixel in picture order. With 15 pixels the largest value
                // is 17 x 14 = 238, still within a byte.
                const int alpha = c.alpha ? 17 * (row * c.width + x) : 255;
                EXPECT_EQ(image.GetPixel(x, y), FileColor(rgb.r, rgb.g, rgb.b, alpha)) << c.file << " " << x << "," << y;
            }
        }
    }
}

TEST_F(ImageTest, PNGFiltersAndDynamicHuffmanBlocks)
{
    NBitmapImage image;
    ASSERT_TRUE(image.LoadPNG("filtered_rgba.png"));
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(image.GetPixel(x, y), FileColor((x * 16) & 255, (y * 20) & 255, (x * y) & 255, (255 - x * 8) & 255))
                << x << "," << y;
}

// 0x82 has the high bit set: a run packet of 3 copies of bytes 1, 2, 3. 0x01 is a raw packet of 2
// pixels, of which only 4, 5, 6 is needed for the picture's fourth pixel. The 0x20 descriptor
// makes row 0 the first row in the file.
TEST_F(ImageTest, TGATopLeftOriginAndClippedRuns)
{
    // 2 x 2, top-left origin, one run of 3 and a raw packet of 2 of which
    // only the first pixel belongs to the picture.
    Bytes tga = TGAHeader(10, 2, 2, 24, 0x20);
    const uint8_t body[] = {0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9};
    tga.insert(tga.end(), body, body + sizeof(body));
    NBitmapImage image;
    ASSERT_EQ(image.ParseTGA(tga.data(), tga.size()), IMAGE_OK);
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF010203u);
    EXPECT_EQ(image.GetPixel(1, 0), 0xFF010203u);
    EXPECT_EQ(image.GetPixel(0, 1), 0xFF010203u);
    EXPECT_EQ(image.GetPixel(1, 1), 0xFF040506u);
    // The bytes of the dropped pixel need not be in the file.
    tga.resize(tga.size() - 3);
    ASSERT_EQ(image.ParseTGA(tga.data(), tga.size()), IMAGE_OK);
    EXPECT_EQ(image.GetPixel(1, 1), 0xFF040506u);
}

TEST_F(ImageTest, MissingFilesLeaveTheImageAlone)
{
    NBitmapImage image;
    MakeSentinel(image);
    EXPECT_FALSE(image.Load("absent.bmp"));
    EXPECT_FALSE(image.LoadTGA("absent.tga"));
    EXPECT_FALSE(image.LoadPNG("absent.png"));
    EXPECT_FALSE(image.LoadRaw8("absent.raw", 2, 2));
    EXPECT_FALSE(image.LoadRaw555("absent.raw"));
    // LoadPalette reports errno-style codes rather than a bool, here ENOENT.
    EXPECT_EQ(image.LoadPalette("absent.pal"), ENOENT);
    EXPECT_FALSE(image.Load(nullptr));
    ExpectSentinel(image, "missing files");
    // A malformed file is refused through the path as well.
    WriteBytes(root + "bad.bmp", Bytes(60, 0));
    EXPECT_FALSE(image.Load("bad.bmp"));
    ExpectSentinel(image, "bad.bmp");
}

// ---- BMP writer -----------------------------------------------------------------------

TEST_F(ImageTest, BMPSaveAndLoadRoundTripByteForByte)
{
    // A file in the writer's own form comes back unchanged.
    const Bytes original = qvtest::FixtureBytes(kImageFixtures, "rgb24.bmp");
    NBitmapImage image;
    ASSERT_TRUE(image.Load("rgb24.bmp"));
    ASSERT_TRUE(image.Save((root + "copy.bmp").c_str()));
    // Only a fixture already in the writer's own layout can be expected to come back byte for
    // byte.
    EXPECT_EQ(qvtest::ReadBytes<Bytes>(root + "copy.bmp"), original);

    struct Case {
        int width, height, bytesPerPixel;
        uint32_t dataOffset;
    };
    // Each case gives width, height, bytes per pixel and the data offset the writer must produce;
    // only the 1-byte case has a palette, hence 1078.
    const Case cases[] = {{3, 2, 3, 54}, {5, 3, 4, 54}, {7, 2, 1, 1078}, {1, 1, 3, 54}, {6, 4, 2, 54}};
    for (const Case& c : cases)
    {
        NBitmapImage made;
        ASSERT_TRUE(made.Create(c.width, c.height, c.bytesPerPixel, -1));
        for (int i = 0; i < made.stride * made.height; ++i)
            made.pixels[i] = uint8_t(i * 7 + 1);  // padding bytes too
        // 1024 bytes is the 256-entry palette of a 1-byte image at four bytes per entry.
        for (int i = 0; made.palette != nullptr && i < 1024; ++i)
            made.palette[i] = uint8_t(255 - i);
        const std::string first = root + "first.bmp";
        const std::string second = root + "second.bmp";
        ASSERT_TRUE(made.Save(first.c_str()));
        const Bytes written = qvtest::ReadBytes<Bytes>(first);
        ASSERT_EQ(written.size(), c.dataOffset + size_t(made.stride * c.height)) << c.width << "x" << c.bytesPerPixel;
        // Bytes 10..11 are the low half of the data offset field, enough for offsets below 65536.
        EXPECT_EQ(written[10] | written[11] << 8, int(c.dataOffset));
        // Bytes 2..4 of the file-size field cover every size written here.
        EXPECT_EQ(uint32_t(written[2] | written[3] << 8 | written[4] << 16), uint32_t(written.size()));

        NBitmapImage loaded;
        ASSERT_TRUE(loaded.Load("first.bmp"));
        EXPECT_EQ(Bytes(loaded.pixels, loaded.pixels + loaded.stride * loaded.height),
                  Bytes(made.pixels, made.pixels + made.stride * made.height));
        ASSERT_TRUE(loaded.Save(second.c_str()));
        // Saving the loaded copy must reproduce the first file exactly, header and palette
        // included.
        EXPECT_EQ(qvtest::ReadBytes<Bytes>(second), written) << c.width << "x" << c.bytesPerPixel;
    }
    EXPECT_FALSE(NBitmapImage().Save((root + "empty.bmp").c_str())) << "an empty image has nothing to save";
    // The folder does not exist, so opening the file fails and Save returns false.
    EXPECT_FALSE(image.Save((root + "no/such/folder.bmp").c_str()));
}

TEST_F(ImageTest, PackedPicturesSaveAsReadableEightBitFiles)
{
    NBitmapImage packed;
    ASSERT_TRUE(packed.Load("pal4.bmp"));
    ASSERT_EQ(packed.paletteEntryCount, 16);
    // Five 4-bit pixels take 20 bits, rounded up to 4 bytes, which is 8 pixels at one byte each.
    ASSERT_EQ(packed.stride, 8);
    ASSERT_TRUE(packed.Save((root + "pal4-saved.bmp").c_str()));
    const Bytes written = qvtest::ReadBytes<Bytes>(root + "pal4-saved.bmp");
    // 54 + 16 entries, then 3 rows of 8 bytes (5 pixels padded to 8 bytes).
    ASSERT_EQ(written.size(), 54u + 64u + 3u * 8u);
    // Byte 28 is the header's bits-per-pixel field: the packed picture is written as 8 bits per
    // pixel.
    EXPECT_EQ(written[28], 8);
    EXPECT_EQ(written[46], 16) << "colours used names the short palette";

    NBitmapImage again;
    ASSERT_TRUE(again.Load("pal4-saved.bmp"));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(again.GetPixel(x, y), packed.GetPixel(x, y)) << x << "," << y;
}

// ---- Palettes and raw formats -----------------------------------------------------------

TEST_F(ImageTest, PaletteFilesReplaceAMatchingPalette)
{
    NBitmapImage image;
    ASSERT_TRUE(image.Load("pal4.bmp"));
    // Packed pixels are held one byte each, so the first byte at the address is the palette index.
    const uint8_t index = image.GetPixelAddress(3, 1)[0];
    // 0 means success here. The fixture's 16 entries match the image's 16.
    ASSERT_EQ(image.LoadPalette("pal16.pal"), 0);
    // Entry i is R 16i, G 255-16i, B 3i.
    EXPECT_EQ(image.GetPixel(3, 1), FileColor(16 * index, 255 - 16 * index, 3 * index));
    // The fourth byte of each entry is written as 0 whatever the file holds.
    EXPECT_EQ(image.palette[4 * index + 3], 0);

    // Entry counts that differ leave the palette as it was.
    NBitmapImage indexed;
    ASSERT_TRUE(indexed.Create(2, 2, 1, -1));
    indexed.palette[5] = 42;
    // A 256-entry palette against a 16-entry file is a mismatch, yet LoadPalette still returns 0
    // and changes nothing.
    EXPECT_EQ(indexed.LoadPalette("pal16.pal"), 0);
    EXPECT_EQ(indexed.palette[5], 42);
    NBitmapImage rgb;
    ASSERT_TRUE(rgb.Create(2, 2, 3, -1));
    EXPECT_EQ(rgb.LoadPalette("pal16.pal"), 0);
    // An image without a palette also gets 0 and still has none afterwards.
    EXPECT_EQ(rgb.palette, nullptr);

    Bytes broken = qvtest::FixtureBytes(kImageFixtures, "pal16.pal");
    // One byte short is enough for EINVAL, and the palette loaded just before must survive.
    broken.pop_back();
    WriteBytes(root + "broken.pal", broken);
    EXPECT_EQ(image.LoadPalette("broken.pal"), EINVAL);
    EXPECT_EQ(image.GetPixel(3, 1), FileColor(16 * index, 255 - 16 * index, 3 * index));
}

TEST_F(ImageTest, RawPictures)
{
    Bytes raw(6);
    for (int i = 0; i < 6; ++i)
        raw[i] = uint8_t(10 + i);
    WriteBytes(root + "pic.raw", raw);
    NBitmapImage image;
    // Six bytes make a 3 x 2 picture of 1-byte pixels.
    ASSERT_TRUE(image.LoadRaw8("pic.raw", 3, 2));
    EXPECT_EQ(image.bytesPerPixel, 1);
    // Top row first.
    EXPECT_EQ(image.GetPixelAddress(0, 0)[0], 10);
    // (2, 1) is byte 1 x 3 + 2 = 5 of the file, that is value 15.
    EXPECT_EQ(image.GetPixelAddress(2, 1)[0], 15);
    // A 4 x 2 picture needs 8 bytes but the file holds 6.
    EXPECT_FALSE(image.LoadRaw8("pic.raw", 4, 2)) << "file shorter than the picture";

    // Raw 5-bit: the left pixel of each row, quantised with a dither of 1..6.
    NBitmapImage source;
    ASSERT_TRUE(source.Create(3, 3, 3, -1));
    source.SetPixel(0, 0, 0x000810F8);  // channels whose eighths no dither changes
    source.SetPixel(0, 1, 0x00FFFFFF);  // saturates at 31
    source.SetPixel(0, 2, 0x00000000);
    // Seeds rand so the dither comes out the same on every run.
    srand(7);
    ASSERT_TRUE(source.SaveRaw555((root + "pic.r5").c_str()));
    const Bytes written = qvtest::ReadBytes<Bytes>(root + "pic.r5");
    ASSERT_EQ(written.size(), 8u + 9u);
    // The header is little-endian 16-bit width 3 and height 3, then the byte 3 and three zero
    // bytes.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), (Bytes{3, 0, 3, 0, 3, 0, 0, 0}));
    // The values come in the order bits 0-7, 8-15, 16-23: 0xF8 / 8 = 31, 0x10 / 8 = 2, 0x08 / 8 =
    // 1. White saturates at 31 in each channel.
    EXPECT_EQ(Bytes(written.begin() + 8, written.begin() + 14), (Bytes{31, 2, 1, 31, 31, 31}));
    EXPECT_EQ(written[14], 0);
    ASSERT_TRUE(image.LoadRaw555("pic.r5"));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.bytesPerPixel, 3);
    // The reader multiplies each 5-bit value by 8: 31, 2, 1 give back 0xF8, 0x10, 0x08, and 31
    // gives 0xF8 for white.
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF0810F8u);
    EXPECT_EQ(image.GetPixel(0, 1), 0xFFF8F8F8u);
    EXPECT_EQ(image.GetPixel(1, 0), 0xFF000000u) << "only the left column is stored";
}

// ---- Malformed files, one table per reader ----------------------------------------------

TEST(ImageMalformed, BMP)
{
    // rgb24.bmp is 5 x 3 at 24 bits: rows of 15 bytes padded to 16, so 48 pixel bytes after a
    // 54-byte header.
    const Bytes rgb = qvtest::FixtureBytes(kImageFixtures, "rgb24.bmp");
    const Bytes indexed = qvtest::FixtureBytes(kImageFixtures, "pal8.bmp");
    ExpectEveryFixturePrefixRefused({"rgb24.bmp", "pal8.bmp", "pal4.bmp"}, kParseBMP);
    RunMalformedTable(rgb,
                      {
                          {"magic", [](Bytes& b) { b[1] = 'X'; }, IMAGE_BAD_MAGIC},
                          {"core header", [](Bytes& b) { PutLE32(b, 14, 12); }, IMAGE_UNSUPPORTED_HEADER},
                          {"v5 header", [](Bytes& b) { PutLE32(b, 14, 124); }, IMAGE_UNSUPPORTED_HEADER},
                          {"planes", [](Bytes& b) { PutLE16(b, 26, 2); }, IMAGE_UNSUPPORTED_HEADER},
                          {"compression", [](Bytes& b) { PutLE32(b, 30, 1); }, IMAGE_UNSUPPORTED_HEADER},
                          {"zero width", [](Bytes& b) { PutLE32(b, 18, 0); }, IMAGE_BAD_DIMENSIONS},
                          {"top-down", [](Bytes& b) { PutLE32(b, 22, uint32_t(-3)); }, IMAGE_BAD_DIMENSIONS},
                          {"too wide", [](Bytes& b) { PutLE32(b, 18, 16385); }, IMAGE_BAD_DIMENSIONS},
                          {"depth 3", [](Bytes& b) { PutLE16(b, 28, 3); }, IMAGE_UNSUPPORTED_FORMAT},
                          {"depth 0", [](Bytes& b) { PutLE16(b, 28, 0); }, IMAGE_UNSUPPORTED_FORMAT},
                          {"huge picture, small file",
                           [](Bytes& b) {
                               // Width 16385 is refused as a size, while 16384 x 16384 passes the
                               // size check and fails only for want of data; together the two
                               // cases place the limit at 16384.
                               PutLE32(b, 18, 16384);
                               PutLE32(b, 22, 16384);
                           },
                           IMAGE_TRUNCATED_DATA},
                          {"one row too many", [](Bytes& b) { PutLE32(b, 22, 4); }, IMAGE_TRUNCATED_DATA},
                          {"offset past the end", [](Bytes& b) { PutLE32(b, 10, 0xFFFFFFF0); }, IMAGE_TRUNCATED_DATA},
                          {"offset leaves too little", [](Bytes& b) { PutLE32(b, 10, 55); }, IMAGE_TRUNCATED_DATA},
                          {"header only", [](Bytes& b) { b.resize(53); }, IMAGE_TRUNCATED_HEADER},
                      },
                      kParseBMP);
    RunMalformedTable(indexed,
                      {
                          {"palette cut", [](Bytes& b) { b.resize(54 + 1000); }, IMAGE_TRUNCATED_DATA},
                          {"colours used past the depth", [](Bytes& b) { PutLE32(b, 46, 100000); b.resize(1077); },
                           IMAGE_TRUNCATED_DATA},
                      },
                      kParseBMP);
}

TEST(ImageMalformed, TGA)
{
    const Bytes plain = qvtest::FixtureBytes(kImageFixtures, "rgb24.tga");
    const Bytes coded = qvtest::FixtureBytes(kImageFixtures, "rle32.tga");
    ExpectEveryFixturePrefixRefused({"rgb24.tga", "rle32.tga", "rle24.tga"}, kParseTGA);
    // rgb24.tga holds 18 header bytes and 5 x 3 x 3 = 45 pixel bytes.
    RunMalformedTable(plain,
                      {
                          {"image id", [](Bytes& b) { b[0] = 1; }, IMAGE_UNSUPPORTED_HEADER},
                          {"colour map", [](Bytes& b) { b[1] = 1; }, IMAGE_UNSUPPORTED_HEADER},
                          {"colour-mapped type", [](Bytes& b) { b[2] = 1; }, IMAGE_UNSUPPORTED_FORMAT},
                          {"grey type", [](Bytes& b) { b[2] = 3; }, IMAGE_UNSUPPORTED_FORMAT},
                          {"coded grey type", [](Bytes& b) { b[2] = 11; }, IMAGE_UNSUPPORTED_FORMAT},
                          {"zero height", [](Bytes& b) { PutLE16(b, 14, 0); }, IMAGE_BAD_DIMENSIONS},
                          {"too wide", [](Bytes& b) { PutLE16(b, 12, 40000); }, IMAGE_BAD_DIMENSIONS},
                          {"8 bits", [](Bytes& b) { b[16] = 8; }, IMAGE_UNSUPPORTED_FORMAT},
                          {"15 bits", [](Bytes& b) { b[16] = 15; }, IMAGE_UNSUPPORTED_FORMAT},
                          {"one pixel short", [](Bytes& b) { PutLE16(b, 12, 6); }, IMAGE_TRUNCATED_DATA},
                          {"header cut", [](Bytes& b) { b.resize(17); }, IMAGE_TRUNCATED_HEADER},
                      },
                      kParseTGA);
    RunMalformedTable(coded,
                      {
                          {"huge picture, small file",
                           [](Bytes& b) {
                               PutLE16(b, 12, 16384);
                               PutLE16(b, 14, 16384);
                           },
                           IMAGE_TRUNCATED_DATA},
                          {"more rows than packets", [](Bytes& b) { PutLE16(b, 14, 4); }, IMAGE_TRUNCATED_DATA},
                      },
                      kParseTGA);
}

TEST(ImageMalformed, PNG)
{
    ExpectEveryFixturePrefixRefused({"stored_rgb.png", "filtered_rgba.png", "fixed_rgba.png"}, kParsePNG);

    // One 2 x 1 RGB picture, filter 0, in a stored block.
    const Bytes row = {0, 1, 2, 3, 4, 5, 6};
    // Filter byte 0, then the 6 bytes of two RGB pixels; pixel (1, 0) has R 4, G 5, B 6.
    const Bytes sound = PNGFile(PNGHeaderData(2, 1, 8, 2), StoredZlib(row));
    {
        NBitmapImage image;
        ASSERT_EQ(image.ParsePNG(sound.data(), sound.size()), IMAGE_OK);
        EXPECT_EQ(image.GetPixel(1, 0), FileColor(4, 5, 6));
    }
    // Each helper rebuilds a whole file with one part swapped, so the case tests just that part.
    auto withHeader = [&](Bytes header) { return PNGFile(header, StoredZlib(row)); };
    auto withStream = [&](Bytes stream) { return PNGFile(PNGHeaderData(2, 1, 8, 2), stream); };

    // BFINAL 1, type 2 (dynamic), HLIT and HDIST 0, and HCLEN 15, which gives 19 code-length
    // codes. Every one has length 1, but only two one-bit codes exist.
    BitWriter overSubscribed;  // dynamic block whose code-length code has 19 one-bit codes
    overSubscribed.Put(1, 1);
    overSubscribed.Put(2, 2);
    overSubscribed.Put(0, 5);
    overSubscribed.Put(0, 5);
    overSubscribed.Put(15, 4);
    for (int i = 0; i < 19; ++i)
        overSubscribed.Put(1, 3);
    // Fixed code 0000001 is length symbol 257 (length 3) and 5-bit code 0 is distance 1, a
    // reference back before any output byte.
    BitWriter farBack;  // fixed block: a length-3 match at distance 1 before any byte
    farBack.Put(1, 1);
    farBack.Put(1, 2);
    farBack.PutCode(1, 7);
    farBack.PutCode(0, 5);
    // Block type 3 is reserved in deflate.
    BitWriter reservedType;
    reservedType.Put(1, 1);
    reservedType.Put(3, 2);
    // The 7-bit code 0 is end-of-block, so the stream ends with none of the picture's 7 bytes
    // produced.
    BitWriter earlyEnd;  // fixed block holding only its end code
    earlyEnd.Put(1, 1);
    earlyEnd.Put(1, 2);
    earlyEnd.PutCode(0, 7);

    RunMalformedTable(sound,
                      {
                          {"signature", [](Bytes& b) { b[1] = 'p'; }, IMAGE_BAD_MAGIC},
                          {"no header chunk first", [&](Bytes& b) { memcpy(b.data() + 12, "IDAT", 4); }, IMAGE_UNSUPPORTED_HEADER},
                          {"short header chunk", [&](Bytes& b) { PutBE32(b, 8, 12); }, IMAGE_UNSUPPORTED_HEADER},
                          {"zero width", [&](Bytes& b) { b = withHeader(PNGHeaderData(0, 1, 8, 2)); }, IMAGE_BAD_DIMENSIONS},
                          {"too tall", [&](Bytes& b) { b = withHeader(PNGHeaderData(2, 0x80000000u, 8, 2)); }, IMAGE_BAD_DIMENSIONS},
                          {"16-bit samples", [&](Bytes& b) { b = withHeader(PNGHeaderData(2, 1, 16, 2)); }, IMAGE_UNSUPPORTED_FORMAT},
                          {"palette colour type", [&](Bytes& b) { b = withHeader(PNGHeaderData(2, 1, 8, 3)); }, IMAGE_UNSUPPORTED_FORMAT},
                          {"grey colour type", [&](Bytes& b) { b = withHeader(PNGHeaderData(2, 1, 8, 0)); }, IMAGE_UNSUPPORTED_FORMAT},
                          {"interlaced", [&](Bytes& b) { b = withHeader(PNGHeaderData(2, 1, 8, 2, 1)); }, IMAGE_UNSUPPORTED_FORMAT},
                          {"huge picture, small stream", [&](Bytes& b) { b = withHeader(PNGHeaderData(16384, 16384, 8, 6)); },
                           IMAGE_TRUNCATED_DATA},
                          {"chunk longer than the file", [&](Bytes& b) { PutBE32(b, 33, 0x7FFFFFFF); }, IMAGE_TRUNCATED_DATA},
                          {"no end chunk", [&](Bytes& b) { b.resize(b.size() - 12); }, IMAGE_TRUNCATED_DATA},
                          {"second header chunk",
                           [&](Bytes& b) {
                               Bytes extra;
                               AppendChunk(extra, "IHDR", PNGHeaderData(2, 1, 8, 2));
                               // A second IHDR goes in at offset 33, between the first IHDR and
                               // the IDAT.
                               b.insert(b.begin() + 33, extra.begin(), extra.end());
                           },
                           IMAGE_BAD_DATA},
                          {"zlib method", [&](Bytes& b) { b = withStream({0x79, 0x01, 0x01, 7, 0, 0xF8, 0xFF}); }, IMAGE_BAD_DATA},
                          {"zlib check bits", [&](Bytes& b) { b = withStream({0x78, 0x02, 0x01, 7, 0, 0xF8, 0xFF}); }, IMAGE_BAD_DATA},
                          {"zlib preset dictionary", [&](Bytes& b) { b = withStream({0x78, 0x20, 0x01}); }, IMAGE_BAD_DATA},
                          {"stored length check",
                           [&](Bytes& b) {
                               Bytes stream = StoredZlib(row);
                               // Flipping one bit of NLEN makes it no longer the complement of
                               // LEN.
                               stream[5] ^= 1;
                               b = withStream(stream);
                           },
                           IMAGE_BAD_DATA},
                          {"stored block short",
                           [&](Bytes& b) {
                               Bytes stream = StoredZlib(row);
                               // LEN still says 7 but only 6 bytes follow.
                               stream.pop_back();
                               b = withStream(stream);
                           },
                           IMAGE_TRUNCATED_DATA},
                          {"over-subscribed code", [&](Bytes& b) { b = withStream(ZlibOf(overSubscribed)); }, IMAGE_BAD_DATA},
                          {"distance before the start", [&](Bytes& b) { b = withStream(ZlibOf(farBack)); }, IMAGE_BAD_DATA},
                          {"reserved block type", [&](Bytes& b) { b = withStream(ZlibOf(reservedType)); }, IMAGE_BAD_DATA},
                          {"stream ends before the picture", [&](Bytes& b) { b = withStream(ZlibOf(earlyEnd)); },
                           IMAGE_TRUNCATED_DATA},
                          {"filter 5",
                           [&](Bytes& b) {
                               Bytes bad = row;
                               // Filter types run from 0 to 4, so 5 is unknown.
                               bad[0] = 5;
                               b = withStream(StoredZlib(bad));
                           },
                           IMAGE_BAD_DATA},
                      },
                      kParsePNG);
}

TEST(ImageMalformed, PaletteFiles)
{
    const Bytes sound = PaletteFile(256, 256);
    {
        NBitmapImage image;
        ASSERT_TRUE(image.Create(1, 1, 1, -1));
        ASSERT_EQ(image.ParsePalette(sound.data(), sound.size()), IMAGE_OK);
        // Entries are stored blue first: entry 5 has R 5, G 10, B 15, and its 0xEE flags become 0.
        EXPECT_EQ(image.palette[4 * 5 + 0], 15);  // B
        EXPECT_EQ(image.palette[4 * 5 + 1], 10);  // G
        EXPECT_EQ(image.palette[4 * 5 + 2], 5);   // R
        EXPECT_EQ(image.palette[4 * 5 + 3], 0);
    }
    struct Case {
        const char* name;
        Bytes bytes;
        NImageResult expected;
    };
    // Four bytes written over a copy; the size checked first, as GCC 12's
    // optimised build otherwise takes the copy for an empty one.
    const auto overwritten = [&sound](size_t at, const char* four) {
        Bytes bytes = sound;
        if (bytes.size() >= at + 4)
            memcpy(bytes.data() + at, four, 4);
        return bytes;
    };
    // Bytes 0, 8 and 12 hold the RIFF id, the form type and the chunk id; each copy spoils one of
    // them.
    const Bytes riff = overwritten(0, "RIFX");
    const Bytes kind = overwritten(8, "WAVE");
    const Bytes chunk = overwritten(12, "fmt ");
    const Case cases[] = {
        {"empty", {}, IMAGE_TRUNCATED_HEADER},
        {"header cut", Bytes(sound.begin(), sound.begin() + 23), IMAGE_TRUNCATED_HEADER},
        {"RIFF", riff, IMAGE_BAD_MAGIC},
        {"PAL", kind, IMAGE_BAD_MAGIC},
        {"data", chunk, IMAGE_BAD_MAGIC},
        {"entries cut", Bytes(sound.begin(), sound.end() - 1), IMAGE_TRUNCATED_DATA},
        {"count past the entries", PaletteFile(256, 16), IMAGE_TRUNCATED_DATA},
        {"count differs", PaletteFile(16, 16), IMAGE_PALETTE_MISMATCH},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = c.bytes;
        bytes.shrink_to_fit();
        NBitmapImage image;
        ASSERT_TRUE(image.Create(1, 1, 1, -1));
        // Byte 7 is the fourth byte of entry 1. Any reader that writes the palette before it
        // refuses changes this marker.
        image.palette[7] = 0x5A;
        EXPECT_EQ(image.ParsePalette(bytes.empty() ? nullptr : bytes.data(), bytes.size()), c.expected) << c.name;
        EXPECT_EQ(image.palette[7], 0x5A) << c.name;
    }
}

TEST(ImageMalformed, RawFormats)
{
    // Width 2 and height 2 as 16-bit values, then byte 3 and three zero bytes, followed by 6 bytes
    // of 5-bit values.
    const Bytes sound = {2, 0, 2, 0, 3, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    RunMalformedTable(sound,
                      {
                          {"header cut", [](Bytes& b) { b.resize(7); }, IMAGE_TRUNCATED_HEADER},
                          {"zero width", [](Bytes& b) { b[0] = 0; }, IMAGE_BAD_DIMENSIONS},
                          {"too tall", [](Bytes& b) { PutLE16(b, 2, 20000); }, IMAGE_BAD_DIMENSIONS},
                          {"depth 0", [](Bytes& b) { b[4] = 0; }, IMAGE_UNSUPPORTED_FORMAT},
                          {"depth 5", [](Bytes& b) { b[4] = 5; }, IMAGE_UNSUPPORTED_FORMAT},
                          {"record cut", [](Bytes& b) { b.pop_back(); }, IMAGE_TRUNCATED_DATA},
                          {"value above 31", [](Bytes& b) { b[10] = 32; }, IMAGE_BAD_DATA},
                          {"store past the cap, records present",
                           [](Bytes& b) {
                               // 16384 x 16384 with byte 4 set to 4, and every record present, so
                               // only the size of the picture to be held is left to refuse.
                               PutLE16(b, 0, 16384);
                               PutLE16(b, 2, 16384);
                               b[4] = 4;
                               b.resize(8 + 3 * 16384, 0);
                           },
                           IMAGE_TOO_LARGE},
                      },
                      kParseRaw555);
    // Each prefix of the 14-byte sound file must be refused too, without touching the sentinel.
    ExpectEveryPrefixRefused(sound, kParseRaw555, "raw555");

    // Six bytes, each 9.
    const Bytes raw(6, 9);
    NBitmapImage image;
    MakeSentinel(image);
    // A 4 x 2 picture needs 8 bytes but only 6 are given.
    EXPECT_EQ(image.ParseRaw8(raw.data(), raw.size(), 4, 2), IMAGE_TRUNCATED_DATA);
    EXPECT_EQ(image.ParseRaw8(raw.data(), raw.size(), 0, 2), IMAGE_BAD_DIMENSIONS);
    EXPECT_EQ(image.ParseRaw8(raw.data(), raw.size(), 3, -2), IMAGE_BAD_DIMENSIONS);
    // A null buffer of size 0 counts as truncated data, not as a size fault.
    EXPECT_EQ(image.ParseRaw8(nullptr, 0, 3, 2), IMAGE_TRUNCATED_DATA);
    ExpectSentinel(image, "raw 8-bit");
}

}  // namespace
