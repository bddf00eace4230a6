// DDS headers and level sizes (see DDS.h).

#include "engine/renderer/DDS.h"

#include "engine/renderer/Texture.h"

namespace {

// Header fields by byte offset from the start of the file.
constexpr size_t kOffsetHeaderSize = 4;
// Each offset counts the 4-byte magic, so it is the header field's own offset plus 4.
constexpr size_t kOffsetFlags = 8;
constexpr size_t kOffsetHeight = 12;
constexpr size_t kOffsetWidth = 16;
constexpr size_t kOffsetMipMapCount = 28;
constexpr size_t kOffsetPixelFormatSize = 76;
constexpr size_t kOffsetPixelFormatFlags = 80;
constexpr size_t kOffsetFourCC = 84;
constexpr size_t kOffsetRGBBitCount = 88;
constexpr size_t kOffsetCaps2 = 112;

// Little-endian, assembled byte by byte, so the result depends neither on the host's byte order
// nor on the buffer's alignment.
uint32_t ReadU32(const uint8_t* bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// Packs four characters the way ReadU32 reads them, the first character in the lowest byte, so the
// two compare directly.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

}  // namespace

const char* GetDDSResultText(NDDSResult result) {
    switch (result) {
    case DDS_OK: return "ok";
    case DDS_TRUNCATED_HEADER: return "file shorter than the 128-byte header";
    case DDS_BAD_MAGIC: return "not a DDS file (magic)";
    case DDS_BAD_HEADER_SIZE: return "header size is not 124";
    case DDS_BAD_PIXEL_FORMAT_SIZE: return "pixel format size is not 32";
    case DDS_BAD_DIMENSIONS: return "width or height is 0 or too large";
    case DDS_BAD_MIP_COUNT: return "more mip levels than the picture has";
    case DDS_UNSUPPORTED_FOURCC: return "compressed format other than DXT1, DXT3 or DXT5";
    case DDS_UNSUPPORTED_BIT_COUNT: return "uncompressed data of other than 24 or 32 bits";
    case DDS_UNSUPPORTED_PIXEL_FORMAT: return "pixel format neither compressed nor RGB";
    case DDS_TRUNCATED_DATA: return "file shorter than its levels";
    }
    return "unknown";
}

// Counts how often the larger side can be halved before it reaches 0: 256 x 64 gives 9 levels (256
// down to 1); a largest side below 1 gives 0.
int GetFullMipChainLength(int width, int height) {
    int largest = width > height ? width : height;
    int levels = 0;
    while (largest >= 1) {
        ++levels;
        largest >>= 1;
    }
    return levels;
}

uint64_t GetDDSLevelSize(int width, int height, int level, int bytesPerUnit, bool compressed) {
    // level is capped at 31 because shifting an int by 32 or more is undefined.
    if (width < 1 || height < 1 || level < 0 || level > 31 || bytesPerUnit < 0)
        return 0;
    // Halved per level by a shift and floored at 1: width 100 is 25 at level 2 and 1 at level 7.
    const uint64_t levelWidth = uint64_t(width >> level > 0 ? width >> level : 1);
    const uint64_t levelHeight = uint64_t(height >> level > 0 ? height >> level : 1);
    if (compressed)
        return ((levelWidth + 3) / 4) * ((levelHeight + 3) / 4) * uint64_t(bytesPerUnit);
    return levelWidth * levelHeight * uint64_t(bytesPerUnit);
}

NDDSResult ParseDDSHeader(const uint8_t* bytes, size_t size, NDDSInfo& out) {
    // Reset first, so fields that a returning path never reaches keep their defaults; width and
    // height are already filled when a later check fails.
    out = NDDSInfo();
    if (bytes == nullptr || size < kDDSFileHeaderBytes)
        return DDS_TRUNCATED_HEADER;
    if (ReadU32(bytes, 0) != kDDSMagic)
        return DDS_BAD_MAGIC;
    if (ReadU32(bytes, kOffsetHeaderSize) != kDDSHeaderSize)
        return DDS_BAD_HEADER_SIZE;
    if (ReadU32(bytes, kOffsetPixelFormatSize) != kDDSPixelFormatSize)
        return DDS_BAD_PIXEL_FORMAT_SIZE;

    const uint32_t width = ReadU32(bytes, kOffsetWidth);
    const uint32_t height = ReadU32(bytes, kOffsetHeight);
    if (width == 0 || height == 0 || width > uint32_t(kDDSMaxDimension) || height > uint32_t(kDDSMaxDimension))
        return DDS_BAD_DIMENSIONS;
    out.width = int(width);
    out.height = int(height);

    const uint32_t flags = ReadU32(bytes, kOffsetFlags);
    const uint32_t mipMapCount = ReadU32(bytes, kOffsetMipMapCount);
    if (flags & kDDSFlagMipMapCount) {
        // A 256 x 256 picture allows at most 9 levels, so a count of 10 is refused.
        if (mipMapCount > uint32_t(GetFullMipChainLength(out.width, out.height)))
            return DDS_BAD_MIP_COUNT;
        out.levelCount = int(mipMapCount);
    } else {
        out.levelCount = 1;
    }
    // A count of 0 under the flag still uploads one level.
    out.uploadLevels = out.levelCount > 1 ? out.levelCount : 1;

    const uint32_t formatFlags = ReadU32(bytes, kOffsetPixelFormatFlags);
    if (formatFlags & kDDSPixelFormatFourCC) {
        const uint32_t fourCC = ReadU32(bytes, kOffsetFourCC);
        out.compressed = true;
        // DXT1 blocks are 8 bytes; DXT3 and DXT5 blocks are 16.
        if (fourCC == FourCC('D', 'X', 'T', '1')) {
            out.format = TEXTURE_FORMAT_DXT1;
            out.bytesPerUnit = 8;
        } else if (fourCC == FourCC('D', 'X', 'T', '3')) {
            out.format = TEXTURE_FORMAT_DXT3;
            out.bytesPerUnit = 16;
        } else if (fourCC == FourCC('D', 'X', 'T', '5')) {
            out.format = TEXTURE_FORMAT_DXT5;
            out.bytesPerUnit = 16;
        } else {
            return DDS_UNSUPPORTED_FOURCC;
        }
    } else if (formatFlags & kDDSPixelFormatRGB) {
        const uint32_t bitCount = ReadU32(bytes, kOffsetRGBBitCount);
        if (bitCount != 24 && bitCount != 32)
            return DDS_UNSUPPORTED_BIT_COUNT;
        out.compressed = false;
        out.bytesPerUnit = int(bitCount / 8);
        // 24 bits gives 3 bytes per pixel and the RGB format; 32 bits gives 4 bytes and RGBA.
        out.format = bitCount == 32 ? TEXTURE_FORMAT_RGBA : TEXTURE_FORMAT_RGB;
    } else {
        return DDS_UNSUPPORTED_PIXEL_FORMAT;
    }

    out.cube = (ReadU32(bytes, kOffsetCaps2) & kDDSCaps2CubeMap) != 0;
    out.dataOffset = kDDSFileHeaderBytes;
    // Only the first face's levels are read, so only they must be there.
    uint64_t dataSize = 0;
    // Example: 64 x 64 DXT5 with 7 levels needs 4096 + 1024 + 256 + 64 + 16 + 16 + 16 = 5488 bytes
    // after the header.
    for (int level = 0; level < out.uploadLevels; ++level)
        dataSize += GetDDSLevelSize(out.width, out.height, level, out.bytesPerUnit, out.compressed);
    // size is at least the header length here, so the subtraction cannot wrap; the sum is kept in
    // 64 bits, so a large declared picture cannot overflow before the comparison.
    if (dataSize > uint64_t(size - kDDSFileHeaderBytes))
        return DDS_TRUNCATED_DATA;
    out.dataSize = size_t(dataSize);
    return DDS_OK;
}
