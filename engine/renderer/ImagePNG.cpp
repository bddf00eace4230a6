// NBitmapImage: the PNG reader.
//
// Read: 8-bit true-colour pictures with or without alpha (colour types 2
// and 6), not interlaced. The IDAT chunks together hold one zlib stream,
// inflated by zlib into exactly the bytes the picture needs, then the row
// filters are undone. Pixels are stored in the BMP byte order (blue, green,
// red, alpha), top row of the file at the top of the picture. Chunk CRCs and
// the stream's Adler-32 are not tested.
//
// The picture's size is checked against what its compressed bytes could hold
// (deflate expands at most 1032 times) before any buffer is allocated, and
// zlib writes no further than the picture's bytes.

#include <zlib.h>

#include <cstring>
#include <new>

#include "engine/renderer/Image.h"
#include "engine/renderer/ImageBytes.h"

namespace {

constexpr uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kPNGChunkOverhead = 12;  // length, type, CRC
constexpr uint32_t kPNGHeaderLength = 13;
constexpr uint8_t kPNGColorTypeAlphaBit = 4;
constexpr uint64_t kDeflateMaxExpansion = 1032;

// ---- Inflate ----------------------------------------------------------------

// zlib takes its input in pieces of at most this many bytes (its counts are
// 32-bit).
constexpr size_t kInflatePiece = size_t(1) << 30;

enum InflateResult {
    INFLATE_OK,
    INFLATE_TRUNCATED,
    INFLATE_BAD_DATA,
    INFLATE_NO_MEMORY,
};

// Inflates a zlib stream until outputSize bytes are out; the stream may go
// on after that point. Fails when it ends, or is malformed, before. The
// header is checked here (deflate, a window of at most 32 KiB, the check
// bits, no preset dictionary) and zlib inflates the raw deflate data after
// it, so the stream's Adler-32 is not tested. outputSize is below 4 GiB.
InflateResult InflateZlib(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize)
{
    if (inputSize < 2)
        return INFLATE_TRUNCATED;
    const uint8_t method = input[0];
    const uint8_t flags = input[1];
    if ((method & 0x0F) != 8 || (method >> 4) > 7 || (uint32_t(method) * 256 + flags) % 31 != 0 || (flags & 0x20))
        return INFLATE_BAD_DATA;

    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return INFLATE_NO_MEMORY;
    stream.next_out = output;
    stream.avail_out = uInt(outputSize);
    const uint8_t* next = input + 2;
    size_t left = inputSize - 2;
    int status = Z_OK;
    while (stream.avail_out > 0 && status == Z_OK)
    {
        if (stream.avail_in == 0)
        {
            if (left == 0)
                break;
            const size_t piece = left < kInflatePiece ? left : kInflatePiece;
            stream.next_in = const_cast<Bytef*>(next);
            stream.avail_in = uInt(piece);
            next += piece;
            left -= piece;
        }
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const bool full = stream.avail_out == 0;
    inflateEnd(&stream);
    if (full)
        return INFLATE_OK;
    if (status == Z_DATA_ERROR)
        return INFLATE_BAD_DATA;
    if (status == Z_MEM_ERROR)
        return INFLATE_NO_MEMORY;
    // The input ran out, or the stream ended, before the picture did.
    return INFLATE_TRUNCATED;
}

// ---- Row filters ----------------------------------------------------------------

int Paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = estimate > left ? estimate - left : left - estimate;
    const int toUp = estimate > up ? estimate - up : up - estimate;
    const int toUpLeft = estimate > upLeft ? estimate - upLeft : upLeft - estimate;
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Undoes one row's filter in place; prior is the previous row after its own
// filter was undone, or null for the first row.
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t rowBytes, size_t pixelBytes)
{
    for (size_t i = 0; i < rowBytes; ++i)
    {
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int up = prior != nullptr ? prior[i] : 0;
        const int upLeft = prior != nullptr && i >= pixelBytes ? prior[i - pixelBytes] : 0;
        int predicted = 0;
        switch (filter)
        {
        case 0: predicted = 0; break;
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) / 2; break;
        case 4: predicted = Paeth(left, up, upLeft); break;
        default: return false;
        }
        row[i] = uint8_t(row[i] + predicted);
    }
    return true;
}

}  // namespace

NImageResult NBitmapImage::ParsePNG(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < sizeof(kPNGSignature))
        return IMAGE_TRUNCATED_HEADER;
    if (memcmp(bytes, kPNGSignature, sizeof(kPNGSignature)) != 0)
        return IMAGE_BAD_MAGIC;

    // First pass: walk the chunks, read the header and measure the data.
    int fileWidth = 0;
    int fileHeight = 0;
    size_t pixelBytes = 0;
    bool haveHeader = false;
    bool haveEnd = false;
    uint64_t compressedBytes = 0;
    size_t position = sizeof(kPNGSignature);
    while (!haveEnd)
    {
        if (size - position < kPNGChunkOverhead)
            return haveHeader ? IMAGE_TRUNCATED_DATA : IMAGE_TRUNCATED_HEADER;
        const uint32_t length = LoadBE32(bytes + position);
        const uint8_t* type = bytes + position + 4;
        const uint8_t* data = bytes + position + 8;
        if (length > size - position - kPNGChunkOverhead)
            return haveHeader ? IMAGE_TRUNCATED_DATA : IMAGE_TRUNCATED_HEADER;
        position += kPNGChunkOverhead + length;

        if (!haveHeader)
        {
            // The header chunk comes first.
            if (memcmp(type, "IHDR", 4) != 0 || length != kPNGHeaderLength)
                return IMAGE_UNSUPPORTED_HEADER;
            const uint32_t headerWidth = LoadBE32(data);
            const uint32_t headerHeight = LoadBE32(data + 4);
            const uint8_t bitDepth = data[8];
            const uint8_t colorType = data[9];
            if (headerWidth < 1 || headerHeight < 1 || headerWidth > uint32_t(kMaxImageDimension)
                || headerHeight > uint32_t(kMaxImageDimension))
                return IMAGE_BAD_DIMENSIONS;
            // compression, filter method and interlace must all be 0.
            if (bitDepth != 8 || (colorType != 2 && colorType != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return IMAGE_UNSUPPORTED_FORMAT;
            fileWidth = int(headerWidth);
            fileHeight = int(headerHeight);
            pixelBytes = (colorType & kPNGColorTypeAlphaBit) ? 4 : 3;
            haveHeader = true;
        }
        else if (memcmp(type, "IHDR", 4) == 0)
        {
            return IMAGE_BAD_DATA;
        }
        else if (memcmp(type, "IDAT", 4) == 0)
        {
            compressedBytes += length;
        }
        else if (memcmp(type, "IEND", 4) == 0)
        {
            haveEnd = true;
        }
    }

    const size_t rowBytes = size_t(fileWidth) * pixelBytes;
    const uint64_t rawBytes = uint64_t(rowBytes + 1) * uint64_t(fileHeight);
    if (rawBytes > compressedBytes * kDeflateMaxExpansion)
        return IMAGE_TRUNCATED_DATA;
    if ((uint64_t(rowBytes) + 3) / 4 * 4 * uint64_t(fileHeight) > kMaxImageBytes)
        return IMAGE_TOO_LARGE;

    // Second pass: the stream's pieces in one buffer (never larger than the file).
    uint8_t* stream = new (std::nothrow) uint8_t[size_t(compressedBytes)];
    uint8_t* raw = new (std::nothrow) uint8_t[size_t(rawBytes)];
    NBitmapImage image;
    if (stream == nullptr || raw == nullptr || !image.Create(fileWidth, fileHeight, int(pixelBytes), -1))
    {
        delete[] stream;
        delete[] raw;
        return IMAGE_TOO_LARGE;
    }
    size_t streamBytes = 0;
    for (position = sizeof(kPNGSignature);;)
    {
        const uint32_t length = LoadBE32(bytes + position);
        const uint8_t* type = bytes + position + 4;
        if (memcmp(type, "IDAT", 4) == 0)
        {
            memcpy(stream + streamBytes, bytes + position + 8, length);
            streamBytes += length;
        }
        position += kPNGChunkOverhead + length;
        if (memcmp(type, "IEND", 4) == 0)
            break;
    }

    NImageResult result = IMAGE_OK;
    const InflateResult inflated = InflateZlib(stream, streamBytes, raw, size_t(rawBytes));
    if (inflated == INFLATE_TRUNCATED)
        result = IMAGE_TRUNCATED_DATA;
    else if (inflated == INFLATE_BAD_DATA)
        result = IMAGE_BAD_DATA;
    else if (inflated == INFLATE_NO_MEMORY)
        result = IMAGE_TOO_LARGE;

    for (int y = 0; result == IMAGE_OK && y < fileHeight; ++y)
    {
        uint8_t* row = raw + size_t(y) * (rowBytes + 1);
        const uint8_t* prior = y > 0 ? row - rowBytes : nullptr;
        if (!Unfilter(row[0], row + 1, prior, rowBytes, pixelBytes))
        {
            result = IMAGE_BAD_DATA;
            break;
        }
        const uint8_t* sample = row + 1;
        uint8_t* stored = image.GetPixelAddress(0, y);
        for (int x = 0; x < fileWidth; ++x, sample += pixelBytes, stored += pixelBytes)
        {
            stored[0] = sample[2];
            stored[1] = sample[1];
            stored[2] = sample[0];
            if (pixelBytes == 4)
                stored[3] = sample[3];
        }
    }
    delete[] stream;
    delete[] raw;
    if (result == IMAGE_OK)
        Swap(image);
    return result;
}
