// NBitmapImage: creation, pixel access, the rectangle copies, the file
// entry points, RIFF palettes and the two raw formats (see Image.h). The BMP,
// TGA and PNG formats live in ImageBMP.cpp, ImageTGA.cpp and ImagePNG.cpp.

#include "engine/renderer/Image.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/UtilVector.h"
#include "engine/renderer/ImageBytes.h"

namespace {

// NBitmapImage keeps a pixel store with rows padded to four bytes, an optional palette of four
// bytes per entry, and the BMP header fields that describe both; Create sets all of these and Free
// resets them. Loading reads a whole data file through the stream manager and hands the bytes to a
// parser. The raw parsers build a temporary image and Swap it in only on success, so a refused
// file leaves the image as it was. Saving encodes into a byte vector first and then writes the
// file. The rectangle copies share ClipRect, and the keyed ones skip source pixels equal to the
// source's fillColor.
constexpr size_t kPaletteHeaderSize = 24;  // five words, version, entry count
constexpr uint16_t kPaletteVersion = 0x0300;
constexpr size_t kRaw555HeaderSize = 8;    // width, height, bytes per pixel, 3 zero bytes
// One record of three 5-bit values per row.
constexpr size_t kRaw555RecordSize = 3;

// Compares exactly four bytes, so the tags need no terminator and "PAL " keeps its trailing space.
bool FourCCEquals(const uint8_t* bytes, const char* text) { return memcmp(bytes, text, 4) == 0; }

// The whole data file in a new[] buffer; false when no source holds it.
bool ReadDataFile(const char* path, char** outBuffer, int* outSize)
{
    *outBuffer = nullptr;
    *outSize = -1;
    // The outputs are reset before any check, so a failed read hands back null and -1. On success
    // the caller owns the buffer and frees it with delete[].
    if (path == nullptr || path[0] == '\0')
        return false;
    return NStreamMgr::GetInstance()->ReadFile(path, outBuffer, outSize, NStreamMgr::LOOKUP_SOURCES, false)
           && *outBuffer != nullptr && *outSize >= 0;
}

void LogRefusal(const char* kind, const char* path, NImageResult result)
{
    NLogger::Log(FormatTempString("Image: %s file \"%s\" refused: %s.", kind, path, GetImageResultText(result)));
}

bool WriteWholeFile(const char* path, const NUtilVector<uint8_t>& bytes)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    NString tempPath;
    FILE* file = BeginReplaceFile(path, tempPath);
    if (file == nullptr)
    {
        NLogger::Log(FormatTempString("Image: cannot create \"%s\".", path));
        return false;
    }
    // A short write leaves the stream's error flag, which the commit checks.
    if (bytes.count > 0)
        fwrite(bytes.items, 1, bytes.count, file);
    // An empty vector skips fwrite but still goes through the commit.
    if (!CommitReplaceFile(file, tempPath, path))
    {
        NLogger::Log(FormatTempString("Image: cannot write \"%s\".", path));
        return false;
    }
    return true;
}

uint8_t ClampByte(float value)
{
    // The negated test also sends NaN to 0. Values in range are truncated, so 127.9 becomes 127.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return uint8_t(value);
}

// The keyed copies: write(target, from) for every pixel of the clipped
// rectangle whose source colour is not the source's key colour.
template <typename Write>
void ForEachUnkeyedPixel(NBitmapImage& image, const NBitmapImage& source, int x, int y, int sourceX, int sourceY,
                         int rectWidth, int rectHeight, Write write)
{
    for (int row = 0; row < rectHeight; ++row)
    {
        for (int column = 0; column < rectWidth; ++column)
        {
            // The key is compared in GetPixel's 32-bit form, so for a three-byte source the fill
            // colour only matches when its top byte is 0xFF.
            if (source.GetPixel(sourceX + column, sourceY + row) == source.fillColor)
                continue;
            // write receives raw byte addresses, and each caller decides how many bytes to touch.
            write(image.GetPixelAddress(x + column, y + row), source.GetPixelAddress(sourceX + column, sourceY + row));
        }
    }
}

}  // namespace

const char* GetImageResultText(NImageResult result)
{
    switch (result)
    {
    case IMAGE_OK: return "no error";
    case IMAGE_NOT_FOUND: return "file not found";
    case IMAGE_TRUNCATED_HEADER: return "file shorter than its header";
    case IMAGE_BAD_MAGIC: return "wrong file signature";
    case IMAGE_UNSUPPORTED_HEADER: return "unsupported header";
    case IMAGE_UNSUPPORTED_FORMAT: return "unsupported pixel format";
    case IMAGE_BAD_DIMENSIONS: return "bad dimensions";
    case IMAGE_TOO_LARGE: return "picture too large";
    case IMAGE_TRUNCATED_DATA: return "file shorter than its data";
    case IMAGE_BAD_DATA: return "malformed data";
    case IMAGE_PALETTE_MISMATCH: return "palette entry count differs from the image's";
    }
    // Values outside the enumeration fall out of the switch and land here.
    return "unknown error";
}

// ---- Life cycle -----------------------------------------------------------------

NBitmapImage::NBitmapImage() : palette(nullptr), pixels(nullptr)
{
    // The pointers are nulled first so that Free's delete[] has nothing to release; Free then
    // zeroes every field.
    Free();
}

NBitmapImage::NBitmapImage(const NBitmapImage& other) : palette(nullptr), pixels(nullptr)
{
    Free();
    // An empty source leaves this copy empty.
    CopyFrom(other);
}

NBitmapImage::~NBitmapImage()
{
    Free();
}

void NBitmapImage::Free()
{
    // Every field goes back to zero, fillColor included, so a freed image keys on colour 0.
    delete[] pixels;
    delete[] palette;
    pixels = nullptr;
    palette = nullptr;
    fillColor = 0;
    magic = 0;
    fileSize = 0;
    reserved1 = 0;
    reserved2 = 0;
    dataOffset = 0;
    infoSize = 0;
    infoWidth = 0;
    infoHeight = 0;
    planes = 0;
    bitCount = 0;
    compression = 0;
    imageSize = 0;
    xPixelsPerMeter = 0;
    yPixelsPerMeter = 0;
    colorsUsed = 0;
    colorsImportant = 0;
    width = 0;
    height = 0;
    bytesPerPixel = 0;
    stride = 0;
    paletteEntryCount = 0;
}

bool NBitmapImage::Create(int newWidth, int newHeight, int newBytesPerPixel, int bits)
{
    // The image is freed first, so every failed return below leaves it empty.
    Free();
    if (newWidth < 1 || newHeight < 1)
        return false;

    int depth = newBytesPerPixel;
    int entries = 0;
    uint64_t rowBytes = 0;
    // Example: width 10 at 4 bits gives a packed row of (40 + 31) / 32 x 4 = 8 bytes, which holds
    // 8 x 8 / 4 = 16 pixels. The stride is therefore 16 bytes, and the palette gets 16 entries.
    if (bits >= 1 && bits <= 7)
    {
        // One byte per pixel, rows as wide (in pixels) as the packed file row.
        depth = 1;
        entries = 1 << bits;
        const uint64_t packedRow = (uint64_t(newWidth) * uint64_t(bits) + 31) / 32 * 4;
        rowBytes = (packedRow * 8 / uint64_t(bits) + 3) / 4 * 4;
    }
    else
    {
        // Any other bits value, -1 included, takes the depth as given; one byte per pixel then
        // gets a 256-entry palette.
        if (depth < 1 || depth > 4)
            return false;
        if (depth == 1)
            entries = 256;
        // Example: width 10 at three bytes gives (30 + 3) / 4 x 4 = 32 bytes a row.
        rowBytes = (uint64_t(newWidth) * uint64_t(depth) + 3) / 4 * 4;
    }

    // The BMP header fields are 32 bits wide.
    const uint64_t storeBytes = rowBytes * uint64_t(newHeight);
    const uint64_t headerBytes = kBMPFileHeaderSize + kBMPInfoHeaderSize + 4u * uint64_t(entries);
    // rowBytes must fit the int stride, and the whole file size must fit fileSize.
    if (rowBytes > uint64_t(INT32_MAX) || storeBytes + headerBytes > uint64_t(UINT32_MAX))
        return false;

    // The trailing () zero-fills the store, so a new image starts all zero.
    pixels = new (std::nothrow) uint8_t[size_t(storeBytes)]();
    if (pixels == nullptr)
        return false;
    if (entries > 0)
    {
        palette = new (std::nothrow) uint8_t[size_t(entries) * 4]();
        if (palette == nullptr)
        {
            // Free also drops the pixel store allocated just above.
            Free();
            return false;
        }
    }

    width = newWidth;
    height = newHeight;
    bytesPerPixel = depth;
    stride = int32_t(rowBytes);
    paletteEntryCount = entries;

    magic = kBMPMagic;
    // The pixel data follows both headers and the palette.
    dataOffset = uint32_t(headerBytes);
    imageSize = uint32_t(storeBytes);
    fileSize = dataOffset + imageSize;
    infoSize = kBMPInfoHeaderSize;
    infoWidth = newWidth;
    infoHeight = newHeight;
    planes = 1;
    // bitCount records the stored depth, so an image made at 1 to 7 bits reports 8.
    bitCount = uint16_t(8 * depth);
    return true;
}

bool NBitmapImage::CopyFrom(const NBitmapImage& other)
{
    if (&other == this)
        return true;
    if (other.IsEmpty())
    {
        Free();
        return false;
    }
    int bits = -1;
    // An indexed source with fewer than 256 entries is rebuilt at the smallest bit count whose
    // 2^bits covers its entries, so that Create yields the same row width; for example, 16 entries
    // give 4 bits.
    if (other.bytesPerPixel == 1 && other.paletteEntryCount > 0 && other.paletteEntryCount < 256)
    {
        bits = 1;
        while ((1 << bits) < other.paletteEntryCount)
            ++bits;
    }
    // A different stride would make the single memcpy below copy the wrong rows, so the copy is
    // refused.
    if (!Create(other.width, other.height, other.bytesPerPixel, bits) || stride != other.stride)
    {
        Free();
        return false;
    }
    memcpy(pixels, other.pixels, size_t(stride) * size_t(height));
    // The palette travels with the pixels: an indexed copy without it would
    // read back as black.
    if (palette != nullptr && other.palette != nullptr && paletteEntryCount == other.paletteEntryCount)
        memcpy(palette, other.palette, size_t(paletteEntryCount) * 4);
    return true;
}

void NBitmapImage::Swap(NBitmapImage& other)
{
    NBitmapImage* a = this;
    NBitmapImage* b = &other;
    // Every field is plain data or an owned pointer, so a member-wise swap
    // moves ownership with it.
#define QV_SWAP_FIELD(field)      \
    {                             \
        auto held = a->field;     \
        a->field = b->field;      \
        b->field = held;          \
    }
    QV_SWAP_FIELD(fillColor)
    QV_SWAP_FIELD(magic)
    QV_SWAP_FIELD(fileSize)
    QV_SWAP_FIELD(reserved1)
    QV_SWAP_FIELD(reserved2)
    QV_SWAP_FIELD(dataOffset)
    QV_SWAP_FIELD(infoSize)
    QV_SWAP_FIELD(infoWidth)
    QV_SWAP_FIELD(infoHeight)
    QV_SWAP_FIELD(planes)
    QV_SWAP_FIELD(bitCount)
    QV_SWAP_FIELD(compression)
    QV_SWAP_FIELD(imageSize)
    QV_SWAP_FIELD(xPixelsPerMeter)
    QV_SWAP_FIELD(yPixelsPerMeter)
    QV_SWAP_FIELD(colorsUsed)
    QV_SWAP_FIELD(colorsImportant)
    QV_SWAP_FIELD(width)
    QV_SWAP_FIELD(height)
    QV_SWAP_FIELD(bytesPerPixel)
    QV_SWAP_FIELD(stride)
    QV_SWAP_FIELD(paletteEntryCount)
    QV_SWAP_FIELD(palette)
    QV_SWAP_FIELD(pixels)
#undef QV_SWAP_FIELD
}

// ---- Pixels ---------------------------------------------------------------------

uint32_t NBitmapImage::GetPixel(int x, int y) const
{
    // Off-image coordinates or a missing store give 0, alpha byte included.
    if (pixels == nullptr || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint8_t* pixel = GetPixelAddress(x, y);
    switch (bytesPerPixel)
    {
    case 1:
        if (palette != nullptr && paletteEntryCount > 0)
        {
            // The index wraps by the entry count, so index 20 in a 16-entry palette reads entry 4.
            const uint8_t* entry = palette + size_t(pixel[0] % paletteEntryCount) * 4;
            return 0xFF000000u | (uint32_t(entry[0]) << 16) | (uint32_t(entry[1]) << 8) | entry[2];
        }
        // Without a palette the byte is repeated into all three colour bytes, which gives grey.
        return 0xFF000000u | (uint32_t(pixel[0]) << 16) | (uint32_t(pixel[0]) << 8) | pixel[0];
    case 3:
        return 0xFF000000u | (uint32_t(pixel[0]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[2];
    case 4:
        return (uint32_t(pixel[3]) << 24) | (uint32_t(pixel[0]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[2];
    default:
        // Depths 2 and 0 always read as 0.
        return 0;
    }
}

void NBitmapImage::CopyToRGBA(uint8_t* out) const
{
    // Each colour is one little-endian word, so red lands in the first byte.
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // out must hold width x height x 4 bytes; rows are written packed, without the store's
            // padding.
            const uint32_t colour = GetPixel(x, y);
            out[0] = uint8_t(colour);
            out[1] = uint8_t(colour >> 8);
            out[2] = uint8_t(colour >> 16);
            out[3] = uint8_t(colour >> 24);
            out += 4;
        }
    }
}

void NBitmapImage::SetPixel(int x, int y, uint32_t color)
{
    if (pixels == nullptr || x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint8_t* pixel = GetPixelAddress(x, y);
    switch (bytesPerPixel)
    {
    case 1:
        // A one-byte pixel takes the colour's low byte as it is; no palette entry is looked up.
        pixel[0] = uint8_t(color);
        break;
    case 4:
        // A four-byte pixel writes its top byte, then shares the three-byte path.
        pixel[3] = uint8_t(color >> 24);
        [[fallthrough]];
    case 3:
        pixel[0] = uint8_t(color >> 16);
        pixel[1] = uint8_t(color >> 8);
        pixel[2] = uint8_t(color);
        break;
    default:
        break;
    }
}

// There is no bounds or store check: the caller must pass coordinates inside an existing image,
// and the byte lands in the pixel's first byte.
void NBitmapImage::SetPixel8(int x, int y, uint8_t value)
{
    *GetPixelAddress(x, y) = value;
}

void NBitmapImage::Clear()
{
    // Goes through SetPixel, so the fill colour is converted for each depth as SetPixel does.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(x, y, fillColor);
}

// ---- Rectangle copies -----------------------------------------------------------

bool NBitmapImage::ClipRect(const NBitmapImage& source, int& x, int& y, int& sourceX, int& sourceY, int& rectWidth,
                            int& rectHeight) const
{
    if (rectWidth < 1 || rectHeight < 1 || IsEmpty() || source.IsEmpty())
        return false;
    if (bytesPerPixel != source.bytesPerPixel)
        return false;
    // The source rectangle must lie wholly inside the source; only the target side is clipped. The
    // 64-bit sums keep position plus size from overflowing.
    if (sourceX < 0 || sourceY < 0 || int64_t(sourceX) + rectWidth > source.width
        || int64_t(sourceY) + rectHeight > source.height)
        return false;
    if (x >= width || y >= height || int64_t(x) + rectWidth <= 0 || int64_t(y) + rectHeight <= 0)
        return false;
    // Example: x -3, width 10 and source x 2 become x 0, width 7 and source x 5.
    if (x < 0)
    {
        sourceX -= x;
        rectWidth += x;
        x = 0;
    }
    if (y < 0)
    {
        sourceY -= y;
        rectHeight += y;
        y = 0;
    }
    // After the left and top trims, the right and bottom edges are cut to fit the image.
    if (x + rectWidth > width)
        rectWidth = width - x;
    if (y + rectHeight > height)
        rectHeight = height - y;
    return true;
}

bool NBitmapImage::Blit(const NBitmapImage& source, int x, int y, int sourceX, int sourceY, int rectWidth,
                        int rectHeight, bool)
{
    if (!ClipRect(source, x, y, sourceX, sourceY, rectWidth, rectHeight))
        return false;
    const size_t rowBytes = size_t(rectWidth) * size_t(bytesPerPixel);
    for (int row = 0; row < rectHeight; ++row)
        memmove(GetPixelAddress(x, y + row), source.GetPixelAddress(sourceX, sourceY + row), rowBytes);
    return true;
}

bool NBitmapImage::BlitKeyed(const NBitmapImage& source, int x, int y, int sourceX, int sourceY, int rectWidth,
                             int rectHeight, bool)
{
    if (!ClipRect(source, x, y, sourceX, sourceY, rectWidth, rectHeight))
        return false;
    const size_t pixelBytes = size_t(bytesPerPixel);
    ForEachUnkeyedPixel(*this, source, x, y, sourceX, sourceY, rectWidth, rectHeight,
                        [pixelBytes](uint8_t* target, const uint8_t* from) { memmove(target, from, pixelBytes); });
    return true;
}

bool NBitmapImage::BlitBlend(const NBitmapImage& source, int x, int y, int sourceX, int sourceY, int rectWidth,
                             int rectHeight, float factor, bool)
{
    // The test also refuses NaN, for which both comparisons fail.
    if (!(factor >= 0.0f && factor <= 1.0f))
        return false;
    if (!ClipRect(source, x, y, sourceX, sourceY, rectWidth, rectHeight))
        return false;
    // A factor of a half takes the exact mean, which the weighted sum misses
    // by truncation.
    const float offHalf = fabsf(factor - 0.5f);
    // Below a half the tolerance is relative, 0.001 x factor; above it, a flat 0.0005. So 0.4996
    // and 0.5004 both count as a half.
    const bool half = factor < 0.5f ? offHalf <= 0.001f * factor : offHalf <= 0.0005f;
    // At most three bytes are blended, so a four-byte target keeps its own alpha byte; a one-byte
    // image blends its index bytes directly.
    const int blendedBytes = bytesPerPixel < 3 ? bytesPerPixel : 3;
    ForEachUnkeyedPixel(*this, source, x, y, sourceX, sourceY, rectWidth, rectHeight,
                        [&](uint8_t* target, const uint8_t* from) {
                            for (int i = 0; i < blendedBytes; ++i)
                            {
                                // Example: 200 and 101 blend to 301 / 2 = 150.
                                if (half)
                                    target[i] = uint8_t((target[i] + from[i]) / 2);
                                else
                                    target[i] = ClampByte(float(target[i]) * (1.0f - factor) + float(from[i]) * factor);
                            }
                        });
    return true;
}

bool NBitmapImage::BlitAlpha(const NBitmapImage& source, int x, int y, int sourceX, int sourceY, int rectWidth,
                             int rectHeight, bool)
{
    // ClipRect also demands equal depths, so both images are four-byte.
    if (source.bytesPerPixel != 4)
        return false;
    if (!ClipRect(source, x, y, sourceX, sourceY, rectWidth, rectHeight))
        return false;
    ForEachUnkeyedPixel(*this, source, x, y, sourceX, sourceY, rectWidth, rectHeight,
                        [](uint8_t* target, const uint8_t* from) {
                            // The sum equals alpha x from + (256 - alpha) x target and is never
                            // negative. Alpha 0 keeps the target, and alpha 255 with source 200
                            // over target 0 gives 51000 / 256 = 199. The target's alpha byte is
                            // not written.
                            const int alpha = from[3];
                            for (int i = 0; i < 3; ++i)
                                target[i] = uint8_t((alpha * (from[i] - target[i]) + 256 * target[i]) / 256);
                        });
    return true;
}

bool NBitmapImage::BlitScaled(const NBitmapImage& source, int x, int y, int targetWidth, int targetHeight,
                              int sourceX, int sourceY, int sourceWidth, int sourceHeight, bool filter, bool)
{
    if (targetWidth < 1 || targetHeight < 1 || sourceWidth < 1 || sourceHeight < 1)
        return false;
    if (IsEmpty() || source.IsEmpty() || bytesPerPixel != source.bytesPerPixel)
        return false;
    if (sourceX < 0 || sourceY < 0 || int64_t(sourceX) + sourceWidth > source.width
        || int64_t(sourceY) + sourceHeight > source.height)
        return false;
    // Unlike ClipRect, the target is not clipped up front; rows and columns that fall off the
    // image are skipped pixel by pixel below.
    if (x >= width || y >= height || int64_t(x) + targetWidth <= 0 || int64_t(y) + targetHeight <= 0)
        return false;

    const int pixelBytes = bytesPerPixel;
    for (int v = 0; v < targetHeight; ++v)
    {
        const int64_t targetY = int64_t(y) + v;
        if (targetY < 0 || targetY >= height)
            continue;
        for (int u = 0; u < targetWidth; ++u)
        {
            const int64_t targetX = int64_t(x) + u;
            if (targetX < 0 || targetX >= width)
                continue;
            uint8_t* target = GetPixelAddress(int(targetX), int(targetY));
            if (!filter)
            {
                // Nearest sample: a source width of 4 drawn into a target width of 8 maps u 5 to 5
                // x 4 / 8 = 2.
                const int sampleX = sourceX + int(int64_t(u) * sourceWidth / targetWidth);
                const int sampleY = sourceY + int(int64_t(v) * sourceHeight / targetHeight);
                memmove(target, source.GetPixelAddress(sampleX, sampleY), size_t(pixelBytes));
                continue;
            }
            // Bilinear around the sample's centre; neighbours stay inside the
            // source rectangle (the left and top ones clamp at its edge).
            const float fx = float(u) * float(sourceWidth) / float(targetWidth) - 0.5f;
            const float fy = float(v) * float(sourceHeight) / float(targetHeight) - 0.5f;
            int x0 = int(floorf(fx));
            int y0 = int(floorf(fy));
            const float tx = fx - float(x0);
            const float ty = fy - float(y0);
            int x1 = x0 + 1;
            int y1 = y0 + 1;
            // Example: u 0 gives fx -0.5, x0 -1, x1 0 and tx 0.5. The clamp moves x0 to 0, so both
            // horizontal neighbours are column 0.
            x0 = x0 < 0 ? 0 : x0;
            y0 = y0 < 0 ? 0 : y0;
            x1 = x1 > sourceWidth - 1 ? sourceWidth - 1 : x1;
            y1 = y1 > sourceHeight - 1 ? sourceHeight - 1 : y1;
            const uint8_t* p00 = source.GetPixelAddress(sourceX + x0, sourceY + y0);
            const uint8_t* p10 = source.GetPixelAddress(sourceX + x1, sourceY + y0);
            const uint8_t* p01 = source.GetPixelAddress(sourceX + x0, sourceY + y1);
            const uint8_t* p11 = source.GetPixelAddress(sourceX + x1, sourceY + y1);
            for (int i = 0; i < pixelBytes; ++i)
            {
                const float top = float(p00[i]) * (1.0f - tx) + float(p10[i]) * tx;
                const float bottom = float(p01[i]) * (1.0f - tx) + float(p11[i]) * tx;
                // Adding 0.5 rounds to nearest before ClampByte truncates. Every byte is
                // interpolated, alpha bytes and palette indices included.
                target[i] = ClampByte(top * (1.0f - ty) + bottom * ty + 0.5f);
            }
        }
    }
    return true;
}

void NBitmapImage::ResampleBox(const NBitmapImage& source, int x, int y, int targetWidth, int targetHeight,
                               int sourceX, int sourceY, int sourceWidth, int sourceHeight, bool average)
{
    // Source bounds are not checked: GetPixel returns 0 outside the source, and SetPixel drops
    // pixels outside this image.
    if (targetWidth < 1 || targetHeight < 1)
        return;
    const double scaleX = double(sourceWidth) / double(targetWidth);
    const double scaleY = double(sourceHeight) / double(targetHeight);
    for (int j = 0; j < targetHeight; ++j)
    {
        // Example: source height 10 drawn into 4 gives a scale of 2.5. Row 1 then covers from
        // floor(2.5) = 2 up to floor(5) = 5, that is, source rows 2 to 4.
        const int startY = int(floor(sourceY + j * scaleY));
        int endY = int(floor(sourceY + (j + 1) * scaleY));
        // When enlarging, a span can round to empty. It is widened to one row so that the mean
        // never divides by zero.
        if (endY <= startY)
            endY = startY + 1;
        for (int i = 0; i < targetWidth; ++i)
        {
            const int startX = int(floor(sourceX + i * scaleX));
            if (!average)
            {
                // Without averaging, each target pixel takes the top-left source pixel of its
                // span.
                SetPixel(x + i, y + j, source.GetPixel(startX, startY));
                continue;
            }
            int endX = int(floor(sourceX + (i + 1) * scaleX));
            if (endX <= startX)
                endX = startX + 1;
            uint64_t sums[4] = {0, 0, 0, 0};
            for (int sy = startY; sy < endY; ++sy)
            {
                for (int sx = startX; sx < endX; ++sx)
                {
                    const uint32_t color = source.GetPixel(sx, sy);
                    // Each of the four bytes of the 32-bit colour is summed separately.
                    for (int k = 0; k < 4; ++k)
                        sums[k] += (color >> (8 * k)) & 0xFF;
                }
            }
            const uint64_t count = uint64_t(endX - startX) * uint64_t(endY - startY);
            uint32_t color = 0;
            for (int k = 0; k < 4; ++k)
                color |= uint32_t(sums[k] / count) << (8 * k);
            SetPixel(x + i, y + j, color);
        }
    }
}

// ---- File entry points ----------------------------------------------------------

// Reads a whole data file and hands its bytes to one of the parsers; a
// refusal is logged with the format's name.
template <typename Parser>
static bool LoadParsed(const char* path, const char* kind, Parser parse)
{
    char* buffer = nullptr;
    int size = 0;
    if (!ReadDataFile(path, &buffer, &size))
        return false;
    const NImageResult result = parse(reinterpret_cast<const uint8_t*>(buffer), size_t(size));
    // The buffer is freed before any log line, whichever way the parse went.
    delete[] buffer;
    if (result != IMAGE_OK)
        LogRefusal(kind, path, result);
    return result == IMAGE_OK;
}

bool NBitmapImage::Load(const char* path)
{
    return LoadParsed(path, "BMP", [this](const uint8_t* bytes, size_t count) { return ParseBMP(bytes, count); });
}

bool NBitmapImage::LoadTGA(const char* path)
{
    return LoadParsed(path, "TGA", [this](const uint8_t* bytes, size_t count) { return ParseTGA(bytes, count); });
}

bool NBitmapImage::LoadPNG(const char* path)
{
    return LoadParsed(path, "PNG", [this](const uint8_t* bytes, size_t count) { return ParsePNG(bytes, count); });
}

bool NBitmapImage::LoadRaw8(const char* path, int rawWidth, int rawHeight)
{
    return LoadParsed(path, "raw 8-bit", [this, rawWidth, rawHeight](const uint8_t* bytes, size_t count) { return ParseRaw8(bytes, count, rawWidth, rawHeight); });
}

bool NBitmapImage::LoadRaw555(const char* path)
{
    return LoadParsed(path, "raw 5-bit", [this](const uint8_t* bytes, size_t count) { return ParseRaw555(bytes, count); });
}

int NBitmapImage::LoadPalette(const char* path)
{
    char* buffer = nullptr;
    int size = 0;
    // Returns ENOENT when the file cannot be read, and EINVAL for most refusals. It returns 0 on
    // success and also on an entry-count mismatch, which is logged and leaves the palette as it
    // was.
    if (!ReadDataFile(path, &buffer, &size))
        return ENOENT;
    const NImageResult result = ParsePalette(reinterpret_cast<const uint8_t*>(buffer), size_t(size));
    delete[] buffer;
    if (result == IMAGE_OK)
        return 0;
    LogRefusal("palette", path, result);
    return result == IMAGE_PALETTE_MISMATCH ? 0 : EINVAL;
}

bool NBitmapImage::Save(const char* path) const
{
    NUtilVector<uint8_t> bytes;
    if (path == nullptr || !EncodeBMP(bytes))
        return false;
    return WriteWholeFile(path, bytes);
}

bool NBitmapImage::SavePalette(const char* path) const
{
    NUtilVector<uint8_t> bytes;
    if (path == nullptr || !EncodePalette(bytes))
        return false;
    return WriteWholeFile(path, bytes);
}

bool NBitmapImage::SaveRaw555(const char* path) const
{
    NUtilVector<uint8_t> bytes;
    if (path == nullptr || !EncodeRaw555(bytes))
        return false;
    return WriteWholeFile(path, bytes);
}

// ---- RIFF palettes --------------------------------------------------------------

NImageResult NBitmapImage::ParsePalette(const uint8_t* bytes, size_t size)
{
    // The header is RIFF, its size, "PAL ", "data" and its size, then a version and an entry count
    // of two bytes each: 5 x 4 + 2 + 2 = 24.
    if (bytes == nullptr || size < kPaletteHeaderSize)
        return IMAGE_TRUNCATED_HEADER;
    if (!FourCCEquals(bytes, "RIFF") || !FourCCEquals(bytes + 8, "PAL ") || !FourCCEquals(bytes + 12, "data"))
        return IMAGE_BAD_MAGIC;
    // The entry count is the word at offset 22, after the version word at offset 20.
    const size_t entryCount = LoadLE16(bytes + 22);
    // The subtraction cannot underflow after the header check. Example: 16 entries need 64 bytes
    // after the header; any bytes past the entries are ignored.
    if (entryCount * 4 > size - kPaletteHeaderSize)
        return IMAGE_TRUNCATED_DATA;
    // The palette is filled in place and never allocated, so the image must already hold one with
    // the same count. The size check runs first, so a truncated file is reported as truncated.
    if (palette == nullptr || entryCount != size_t(paletteEntryCount))
        return IMAGE_PALETTE_MISMATCH;
    // The file holds R, G, B, flags; the image keeps B, G, R, 0.
    const uint8_t* entry = bytes + kPaletteHeaderSize;
    for (size_t i = 0; i < entryCount; ++i, entry += 4)
    {
        palette[i * 4 + 0] = entry[2];
        palette[i * 4 + 1] = entry[1];
        palette[i * 4 + 2] = entry[0];
        palette[i * 4 + 3] = 0;
    }
    return IMAGE_OK;
}

bool NBitmapImage::EncodePalette(NUtilVector<uint8_t>& out) const
{
    out.setSize(0);
    // The file's entry count is 16 bits wide, hence the 0xFFFF limit.
    if (palette == nullptr || paletteEntryCount < 1 || paletteEntryCount > 0xFFFF)
        return false;
    const uint32_t entryCount = uint32_t(paletteEntryCount);
    const uint32_t dataSize = 4 + entryCount * 4;  // version, count, entries
    AppendBytes(out, "RIFF", 4);
    // The RIFF size counts everything after the first 8 bytes: 16 entries give 24 - 8 + 64 = 80,
    // and a data chunk size of 4 + 64 = 68.
    AppendLE32(out, uint32_t(kPaletteHeaderSize) - 8 + entryCount * 4);
    AppendBytes(out, "PAL ", 4);
    AppendBytes(out, "data", 4);
    AppendLE32(out, dataSize);
    AppendLE16(out, kPaletteVersion);
    AppendLE16(out, uint16_t(entryCount));
    // The image keeps B, G, R, 0; the file holds R, G, B, flags.
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        AppendU8(out, palette[i * 4 + 2]);
        AppendU8(out, palette[i * 4 + 1]);
        AppendU8(out, palette[i * 4 + 0]);
        AppendU8(out, 0);
    }
    return true;
}

// ---- Raw formats ----------------------------------------------------------------

NImageResult NBitmapImage::ParseRaw8(const uint8_t* bytes, size_t size, int rawWidth, int rawHeight)
{
    if (rawWidth < 1 || rawHeight < 1 || rawWidth > kMaxImageDimension || rawHeight > kMaxImageDimension)
        return IMAGE_BAD_DIMENSIONS;
    const uint64_t needed = uint64_t(rawWidth) * uint64_t(rawHeight);
    // The file holds packed rows of one byte a pixel; bytes past width x height are ignored.
    if (bytes == nullptr || needed > size)
        return IMAGE_TRUNCATED_DATA;
    NBitmapImage image;
    // One byte per pixel at -1 bits comes with a zeroed 256-entry palette, so every pixel reads
    // back as opaque black until a 256-entry palette is loaded.
    if (!image.Create(rawWidth, rawHeight, 1, -1))
        return IMAGE_TOO_LARGE;
    // Top row first in the file.
    for (int row = 0; row < rawHeight; ++row)
        memcpy(image.GetPixelAddress(0, row), bytes + size_t(row) * size_t(rawWidth), size_t(rawWidth));
    // The previous contents end up in the temporary and are freed with it.
    Swap(image);
    return IMAGE_OK;
}

NImageResult NBitmapImage::ParseRaw555(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < kRaw555HeaderSize)
        return IMAGE_TRUNCATED_HEADER;
    // The header holds width and height as little-endian 16-bit words and the depth in the byte at
    // offset 4; bytes 5 to 7 are not read.
    const int rawWidth = LoadLE16(bytes);
    const int rawHeight = LoadLE16(bytes + 2);
    const int depth = bytes[4];
    if (rawWidth < 1 || rawHeight < 1 || rawWidth > kMaxImageDimension || rawHeight > kMaxImageDimension)
        return IMAGE_BAD_DIMENSIONS;
    if (depth < 1 || depth > 4)
        return IMAGE_UNSUPPORTED_FORMAT;
    // One record is needed per row: height 100 needs 300 bytes after the 8-byte header.
    if (uint64_t(rawHeight) * kRaw555RecordSize > size - kRaw555HeaderSize)
        return IMAGE_TRUNCATED_DATA;
    // Only the left column is stored, so the file does not bound the store.
    if ((uint64_t(rawWidth) * uint64_t(depth) + 3) / 4 * 4 * uint64_t(rawHeight) > kMaxImageBytes)
        return IMAGE_TOO_LARGE;
    const uint8_t* records = bytes + kRaw555HeaderSize;
    for (size_t i = 0; i < size_t(rawHeight) * kRaw555RecordSize; ++i)
    {
        // Each value must fit in five bits. This is checked before anything is built, so a bad
        // file leaves the image as it was.
        if (records[i] > 31)
            return IMAGE_BAD_DATA;
    }
    NBitmapImage image;
    if (!image.Create(rawWidth, rawHeight, depth, -1))
        return IMAGE_TOO_LARGE;
    for (int row = 0; row < rawHeight; ++row)
    {
        const uint8_t* record = records + size_t(row) * kRaw555RecordSize;
        // Each 5-bit value is scaled by 8, so 31 becomes 248. Record bytes 0, 1 and 2 go to the
        // low, middle and high bytes, with 0xF8 as the top byte.
        const uint32_t color = uint32_t(record[0] * 8) | (uint32_t(record[1] * 8) << 8)
                               | (uint32_t(record[2] * 8) << 16) | (0xF8u << 24);
        // Only column 0 is set; every other pixel keeps the zeros Create wrote.
        image.SetPixel(0, row, color);
    }
    Swap(image);
    return IMAGE_OK;
}

bool NBitmapImage::EncodeRaw555(NUtilVector<uint8_t>& out) const
{
    out.setSize(0);
    if (IsEmpty() || width > 0xFFFF || height > 0xFFFF)
        return false;
    AppendLE16(out, uint16_t(width));
    AppendLE16(out, uint16_t(height));
    AppendU8(out, uint8_t(bytesPerPixel));
    const uint8_t zeros[3] = {0, 0, 0};
    AppendBytes(out, zeros, 3);
    for (int row = 0; row < height; ++row)
    {
        // Only column 0 is read, matching what the parser stores.
        const uint32_t color = GetPixel(0, row);
        // A dither of 1 to 6 drawn once per row.
        const int dither = 1 + int(floor((double(rand()) + 0.5) / (double(RAND_MAX) + 1.0) * 6.0));
        for (int shift = 0; shift < 24; shift += 8)
        {
            const int channel = int((color >> shift) & 0xFF);
            // Example: 248 with dither 3 gives 251 / 8 = 31, and any dither from 1 to 6 keeps 248
            // at 31, so parsed values survive a save. 250 with dither 6 gives 32, which is clamped
            // to 31.
            const int value = (channel + dither) / 8;
            AppendU8(out, uint8_t(value > 31 ? 31 : value));
        }
    }
    return true;
}
