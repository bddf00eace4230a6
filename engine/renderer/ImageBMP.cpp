// NBitmapImage: the BMP reader and writer.
//
// Files: a 14-byte file header, the 40-byte info header, a palette of
// 4-byte entries for depths up to 8 bits, then the rows bottom first, each
// padded to 4 bytes. Uncompressed files of 1, 2, 4, 8, 16, 24 and 32 bits
// are read; rows of fewer than 8 bits are expanded to one byte per pixel.
// The writer produces the canonical form of the image, so a file in that
// form reads and saves back byte for byte.

#include <cstring>

#include "engine/foundation/UtilVector.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/ImageBytes.h"

namespace {

constexpr uint32_t kBMPHeadersSize = kBMPFileHeaderSize + kBMPInfoHeaderSize;

}  // namespace

NImageResult NBitmapImage::ParseBMP(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < kBMPHeadersSize)
        return IMAGE_TRUNCATED_HEADER;
    if (LoadLE16(bytes) != kBMPMagic)
        return IMAGE_BAD_MAGIC;

    const uint32_t fileDataOffset = LoadLE32(bytes + 10);
    const uint32_t fileInfoSize = LoadLE32(bytes + 14);
    const int32_t fileWidth = int32_t(LoadLE32(bytes + 18));
    const int32_t fileHeight = int32_t(LoadLE32(bytes + 22));
    const uint16_t filePlanes = LoadLE16(bytes + 26);
    const uint16_t fileBitCount = LoadLE16(bytes + 28);
    const uint32_t fileCompression = LoadLE32(bytes + 30);
    const uint32_t fileColorsUsed = LoadLE32(bytes + 46);

    if (fileInfoSize != kBMPInfoHeaderSize || filePlanes != 1 || fileCompression != 0)
        return IMAGE_UNSUPPORTED_HEADER;
    // Top-down files (negative heights) are not read.
    if (fileWidth < 1 || fileHeight < 1 || fileWidth > kMaxImageDimension || fileHeight > kMaxImageDimension)
        return IMAGE_BAD_DIMENSIONS;
    switch (fileBitCount)
    {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return IMAGE_UNSUPPORTED_FORMAT;
    }

    // A palette shorter than the depth allows says so in colours used.
    uint32_t fullEntries = fileBitCount <= 8 ? (1u << fileBitCount) : 0;
    uint32_t paletteEntries = fullEntries;
    if (fileColorsUsed >= 1 && fileColorsUsed < fullEntries)
        paletteEntries = fileColorsUsed;
    const uint64_t paletteEnd = kBMPHeadersSize + 4ull * paletteEntries;
    if (paletteEnd > size)
        return IMAGE_TRUNCATED_DATA;

    // The pixels start at the data offset when it lies past the palette; an
    // offset inside the headers or palette is taken to mean "right after it".
    const uint64_t dataStart = fileDataOffset > paletteEnd ? fileDataOffset : paletteEnd;
    const uint64_t fileStride = (uint64_t(fileWidth) * fileBitCount + 31) / 32 * 4;
    const uint64_t dataBytes = fileStride * uint64_t(fileHeight);
    if (dataStart > size || dataBytes > size - dataStart)
        return IMAGE_TRUNCATED_DATA;
    const uint64_t storeStride = fileBitCount < 8 ? fileStride * 8 / fileBitCount : fileStride;
    if (storeStride * uint64_t(fileHeight) > kMaxImageBytes)
        return IMAGE_TOO_LARGE;

    NBitmapImage image;
    if (!image.Create(fileWidth, fileHeight, fileBitCount / 8, fileBitCount))
        return IMAGE_TOO_LARGE;
    if (image.palette != nullptr)
        memcpy(image.palette, bytes + kBMPHeadersSize, size_t(paletteEntries) * 4);

    const uint8_t* data = bytes + dataStart;
    if (fileBitCount >= 8)
    {
        // Same row layout in the file and in memory.
        memcpy(image.pixels, data, size_t(dataBytes));
    }
    else
    {
        // Each packed row fills one stored row, most significant bits first.
        const int bits = fileBitCount;
        const uint8_t mask = uint8_t((1 << bits) - 1);
        const int pixelsPerByte = 8 / bits;
        for (int row = 0; row < fileHeight; ++row)
        {
            const uint8_t* packed = data + size_t(row) * size_t(fileStride);
            uint8_t* stored = image.pixels + size_t(row) * size_t(image.stride);
            for (int i = 0; i < image.stride; ++i)
            {
                const int shift = 8 - bits * (i % pixelsPerByte + 1);
                stored[i] = uint8_t((packed[i / pixelsPerByte] >> shift) & mask);
            }
        }
    }
    Swap(image);
    return IMAGE_OK;
}

bool NBitmapImage::EncodeBMP(NUtilVector<uint8_t>& out) const
{
    out.setSize(0);
    if (IsEmpty())
        return false;

    const uint32_t paletteEntries = bytesPerPixel == 1 && palette != nullptr ? uint32_t(paletteEntryCount) : 0;
    // Images of 1 to 7 bits are written as 8-bit images with their short
    // palette; their stored rows are wider than an 8-bit file row, so only
    // the 8-bit row's bytes are written, and colours used names the palette
    // length so that readers find the pixels.
    const bool shortPalette = paletteEntries > 0 && paletteEntries < 256;
    const uint32_t fileStride = shortPalette ? (uint32_t(width) + 3) / 4 * 4 : uint32_t(stride);
    const uint32_t fileImageSize = fileStride * uint32_t(height);
    const uint32_t fileDataOffset = kBMPHeadersSize + 4 * paletteEntries;

    out.setMinAllocLength(fileDataOffset + fileImageSize);
    AppendLE16(out, kBMPMagic);
    AppendLE32(out, fileDataOffset + fileImageSize);
    AppendLE16(out, reserved1);
    AppendLE16(out, reserved2);
    AppendLE32(out, fileDataOffset);
    AppendLE32(out, kBMPInfoHeaderSize);
    AppendLE32(out, uint32_t(width));
    AppendLE32(out, uint32_t(height));
    AppendLE16(out, 1);
    AppendLE16(out, uint16_t(8 * bytesPerPixel));
    AppendLE32(out, 0);
    AppendLE32(out, fileImageSize);
    AppendLE32(out, uint32_t(xPixelsPerMeter));
    AppendLE32(out, uint32_t(yPixelsPerMeter));
    AppendLE32(out, shortPalette ? paletteEntries : 0);
    AppendLE32(out, 0);
    AppendBytes(out, palette, size_t(paletteEntries) * 4);
    if (fileStride == uint32_t(stride))
    {
        AppendBytes(out, pixels, size_t(fileImageSize));
    }
    else
    {
        for (int row = 0; row < height; ++row)
            AppendBytes(out, pixels + size_t(row) * size_t(stride), fileStride);
    }
    out.minAllocLength = 0;
    return true;
}
