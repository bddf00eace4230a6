#pragma once
// The DDS texture file: its 128-byte header, the formats the engine loads
// (DXT1, DXT3, DXT5, uncompressed 24- and 32-bit, with mip maps) and the byte
// size of each level.
//
// ParseDDSHeader checks a whole file held in memory before anything is
// uploaded: the magic, the two header sizes, the dimensions, the mip count
// and that the file holds every byte of the levels that will be read. So a
// malformed or truncated file is refused with one reason, and the upload
// reads only bytes that exist.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kDDSMagic = 0x20534444;  // "DDS "
constexpr uint32_t kDDSHeaderSize = 124;     // the size field's value (after the magic)
constexpr uint32_t kDDSPixelFormatSize = 32;
constexpr size_t kDDSFileHeaderBytes = 128;  // magic + header
constexpr uint32_t kDDSFlagMipMapCount = 0x20000;
constexpr uint32_t kDDSPixelFormatFourCC = 0x4;
constexpr uint32_t kDDSPixelFormatRGB = 0x40;
constexpr uint32_t kDDSCaps2CubeMap = 0x200;
// Larger pictures than any GL here takes; also keeps level sizes within 32 bits.
constexpr int kDDSMaxDimension = 16384;

struct NDDSInfo {
    int width = 0;
    int height = 0;
    // Level count as the texture reports it: the file's mip count when its
    // flag is set (0 is kept as 0), else 1.
    int levelCount = 0;
    // Levels uploaded: max(1, levelCount).
    int uploadLevels = 0;
    int format = 0;             // texture format code (Texture.h)
    int bytesPerUnit = 0;       // bytes per 4x4 block, or per pixel
    bool compressed = false;
    bool cube = false;
    size_t dataOffset = 0;      // first byte of level 0
    size_t dataSize = 0;        // bytes of every uploaded level (first face only)
};

enum NDDSResult {
    DDS_OK = 0,
    DDS_TRUNCATED_HEADER,
    DDS_BAD_MAGIC,
    DDS_BAD_HEADER_SIZE,
    DDS_BAD_PIXEL_FORMAT_SIZE,
    DDS_BAD_DIMENSIONS,
    DDS_BAD_MIP_COUNT,
    DDS_UNSUPPORTED_FOURCC,
    DDS_UNSUPPORTED_BIT_COUNT,
    DDS_UNSUPPORTED_PIXEL_FORMAT,
    DDS_TRUNCATED_DATA,
};

// The reason as a short text for the log.
const char* GetDDSResultText(NDDSResult result);

// Reads and checks the header of a whole file of size bytes.
NDDSResult ParseDDSHeader(const uint8_t* bytes, size_t size, NDDSInfo& out);

// Bytes of one level of a width x height level-0 picture: compressed,
// ((w + 3) / 4) x ((h + 3) / 4) blocks of bytesPerUnit; otherwise w x h
// pixels of bytesPerUnit. w and h are the level's own sizes, halved per level
// and never below 1. 0 for sizes below 1 or a negative level.
uint64_t GetDDSLevelSize(int width, int height, int level, int bytesPerUnit, bool compressed);

// Levels of a full mip chain down to 1 x 1.
int GetFullMipChainLength(int width, int height);
