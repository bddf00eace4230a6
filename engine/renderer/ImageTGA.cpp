// NBitmapImage: the TGA reader.
//
// Read: true-colour pictures of 16, 24 or 32 bits, uncompressed (type 2) or
// run-length coded (type 10), without image id or colour map. File rows are
// bottom row first unless the descriptor's top-left origin bit is set; each
// fills the first width x bytes-per-pixel bytes of a stored row, keeping the
// file's blue, green, red, alpha byte order.

#include <cstring>

#include "engine/renderer/Image.h"
#include "engine/renderer/ImageBytes.h"

namespace {

constexpr size_t kTGAHeaderSize = 18;
constexpr uint8_t kTGATypeTrueColor = 2;
constexpr uint8_t kTGATypeTrueColorRLE = 10;
constexpr uint8_t kTGATopOriginBit = 0x20;
constexpr int kTGAMaxRunLength = 128;

}  // namespace

NImageResult NBitmapImage::ParseTGA(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < kTGAHeaderSize)
        return IMAGE_TRUNCATED_HEADER;
    const uint8_t idLength = bytes[0];
    const uint8_t colorMapType = bytes[1];
    const uint8_t imageType = bytes[2];
    const int fileWidth = LoadLE16(bytes + 12);
    const int fileHeight = LoadLE16(bytes + 14);
    const int bits = bytes[16];
    const bool topOrigin = (bytes[17] & kTGATopOriginBit) != 0;

    if (idLength != 0 || colorMapType != 0)
        return IMAGE_UNSUPPORTED_HEADER;
    if (imageType != kTGATypeTrueColor && imageType != kTGATypeTrueColorRLE)
        return IMAGE_UNSUPPORTED_FORMAT;
    if (fileWidth < 1 || fileHeight < 1 || fileWidth > kMaxImageDimension || fileHeight > kMaxImageDimension)
        return IMAGE_BAD_DIMENSIONS;
    if (bits != 16 && bits != 24 && bits != 32)
        return IMAGE_UNSUPPORTED_FORMAT;

    const size_t pixelBytes = size_t(bits / 8);
    const uint64_t pixelCount = uint64_t(fileWidth) * uint64_t(fileHeight);
    const uint8_t* data = bytes + kTGAHeaderSize;
    const size_t available = size - kTGAHeaderSize;
    if (imageType == kTGATypeTrueColor)
    {
        if (pixelCount * pixelBytes > available)
            return IMAGE_TRUNCATED_DATA;
    }
    else
    {
        // Each packet is a header byte and at least one pixel and yields at
        // most 128 pixels; a file too short for the picture is refused before
        // anything is allocated.
        const uint64_t packets = (available + pixelBytes) / (pixelBytes + 1);
        if (pixelCount > packets * kTGAMaxRunLength)
            return IMAGE_TRUNCATED_DATA;
    }
    if ((uint64_t(fileWidth) * pixelBytes + 3) / 4 * 4 * uint64_t(fileHeight) > kMaxImageBytes)
        return IMAGE_TOO_LARGE;

    NBitmapImage image;
    if (!image.Create(fileWidth, fileHeight, int(pixelBytes), -1))
        return IMAGE_TOO_LARGE;

    auto pixelAt = [&](uint64_t index) {
        const int fileRow = int(index / uint64_t(fileWidth));
        const int column = int(index % uint64_t(fileWidth));
        const int storedRow = topOrigin ? fileHeight - 1 - fileRow : fileRow;
        return image.pixels + size_t(storedRow) * size_t(image.stride) + size_t(column) * pixelBytes;
    };

    if (imageType == kTGATypeTrueColor)
    {
        const size_t rowBytes = size_t(fileWidth) * pixelBytes;
        for (int row = 0; row < fileHeight; ++row)
            memcpy(pixelAt(uint64_t(row) * uint64_t(fileWidth)), data + size_t(row) * rowBytes, rowBytes);
    }
    else
    {
        size_t position = 0;
        uint64_t written = 0;
        while (written < pixelCount)
        {
            if (position >= available)
                return IMAGE_TRUNCATED_DATA;
            const uint8_t packet = data[position++];
            const uint64_t count = uint64_t(packet & 0x7F) + 1;
            // Pixels of a packet past the picture's last pixel are dropped.
            const uint64_t kept = count < pixelCount - written ? count : pixelCount - written;
            if (packet & 0x80)
            {
                if (pixelBytes > available - position)
                    return IMAGE_TRUNCATED_DATA;
                for (uint64_t i = 0; i < kept; ++i)
                    memcpy(pixelAt(written++), data + position, pixelBytes);
                position += pixelBytes;
            }
            else
            {
                if (kept * pixelBytes > available - position)
                    return IMAGE_TRUNCATED_DATA;
                for (uint64_t i = 0; i < kept; ++i, position += pixelBytes)
                    memcpy(pixelAt(written++), data + position, pixelBytes);
                // The dropped pixels of the last packet need not be present.
                const uint64_t dropped = (count - kept) * pixelBytes;
                position += size_t(dropped < available - position ? dropped : available - position);
            }
        }
    }
    Swap(image);
    return IMAGE_OK;
}
