// NBitmapImage: the PNG reader.
//
// Read: 8-bit true-colour pictures with or without alpha (colour types 2
// and 6), not interlaced. The IDAT chunks together hold one zlib stream,
// inflated here by a small decoder of our own (stored, fixed and dynamic
// Huffman blocks) into exactly the bytes the picture needs, then the row
// filters are undone. Pixels are stored in the BMP byte order (blue, green,
// red, alpha), top row of the file at the top of the picture. Chunk CRCs and
// the stream's Adler-32 are not tested.
//
// The decoder never reads past its input nor writes past its output; every
// symbol consumes input, so a hostile stream ends when its bytes do. The
// picture's size is checked against what its compressed bytes could hold
// (deflate expands at most 1032 times) before any buffer is allocated.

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

// ---- Inflate --------------------------------------------------------------------

constexpr int kMaxCodeBits = 15;
constexpr int kMaxLiteralCodes = 288;
constexpr int kMaxDistanceCodes = 30;

enum InflateResult {
    INFLATE_OK,
    INFLATE_TRUNCATED,
    INFLATE_BAD_DATA,
};

struct Huffman {
    int16_t counts[kMaxCodeBits + 1];  // codes of each length
    int16_t symbols[kMaxLiteralCodes];  // symbols in canonical code order
};

struct Inflater {
    const uint8_t* input;
    size_t inputSize;
    size_t inputPosition;
    uint32_t bitBuffer;
    int bitCount;
    uint8_t* output;
    size_t outputSize;
    size_t outputPosition;
    bool outOfInput;

    bool OutputFull() const { return outputPosition == outputSize; }

    // need is at most 16; a read past the input gives 0 and marks the state.
    uint32_t Bits(int need)
    {
        while (bitCount < need)
        {
            if (inputPosition == inputSize)
            {
                outOfInput = true;
                return 0;
            }
            bitBuffer |= uint32_t(input[inputPosition++]) << bitCount;
            bitCount += 8;
        }
        const uint32_t value = bitBuffer & ((1u << need) - 1);
        bitBuffer >>= need;
        bitCount -= need;
        return value;
    }

    // The next symbol of a canonical code, -1 when none matches.
    int Decode(const Huffman& code)
    {
        int value = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length <= kMaxCodeBits; ++length)
        {
            value |= int(Bits(1));
            if (outOfInput)
                return -1;
            const int count = code.counts[length];
            if (value - count < first)
                return code.symbols[index + (value - first)];
            index += count;
            first += count;
            first <<= 1;
            value <<= 1;
        }
        return -1;
    }
};

// Builds a canonical code from code lengths (0 to 15). False for an
// over-subscribed set; incomplete sets are accepted, their unused codes
// failing in Decode.
bool BuildHuffman(Huffman& code, const uint8_t* lengths, int symbolCount)
{
    memset(code.counts, 0, sizeof(code.counts));
    for (int symbol = 0; symbol < symbolCount; ++symbol)
        ++code.counts[lengths[symbol]];
    if (code.counts[0] == symbolCount)
        return true;
    int left = 1;
    for (int length = 1; length <= kMaxCodeBits; ++length)
    {
        left <<= 1;
        left -= code.counts[length];
        if (left < 0)
            return false;
    }
    int offsets[kMaxCodeBits + 1];
    offsets[1] = 0;
    for (int length = 1; length < kMaxCodeBits; ++length)
        offsets[length + 1] = offsets[length] + code.counts[length];
    for (int symbol = 0; symbol < symbolCount; ++symbol)
    {
        if (lengths[symbol] != 0)
            code.symbols[offsets[lengths[symbol]]++] = int16_t(symbol);
    }
    return true;
}

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                        33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

InflateResult InflateCodes(Inflater& state, const Huffman& literals, const Huffman& distances)
{
    for (;;)
    {
        int symbol = state.Decode(literals);
        if (state.outOfInput)
            return INFLATE_TRUNCATED;
        if (symbol < 0)
            return INFLATE_BAD_DATA;
        if (symbol < 256)
        {
            if (state.OutputFull())
                return INFLATE_OK;
            state.output[state.outputPosition++] = uint8_t(symbol);
            continue;
        }
        if (symbol == 256)
            return INFLATE_OK;
        symbol -= 257;
        if (symbol >= 29)
            return INFLATE_BAD_DATA;
        const size_t length = kLengthBase[symbol] + state.Bits(kLengthExtra[symbol]);
        const int distanceSymbol = state.Decode(distances);
        if (state.outOfInput)
            return INFLATE_TRUNCATED;
        if (distanceSymbol < 0 || distanceSymbol >= kMaxDistanceCodes)
            return INFLATE_BAD_DATA;
        const size_t distance = kDistanceBase[distanceSymbol] + state.Bits(kDistanceExtra[distanceSymbol]);
        if (state.outOfInput)
            return INFLATE_TRUNCATED;
        if (distance > state.outputPosition)
            return INFLATE_BAD_DATA;
        for (size_t i = 0; i < length; ++i)
        {
            if (state.OutputFull())
                return INFLATE_OK;
            state.output[state.outputPosition] = state.output[state.outputPosition - distance];
            ++state.outputPosition;
        }
    }
}

InflateResult InflateStored(Inflater& state)
{
    // Stored data starts on a byte boundary.
    state.bitBuffer = 0;
    state.bitCount = 0;
    if (state.inputSize - state.inputPosition < 4)
        return INFLATE_TRUNCATED;
    const uint8_t* header = state.input + state.inputPosition;
    const size_t length = LoadLE16(header);
    if (LoadLE16(header + 2) != uint16_t(~length & 0xFFFF))
        return INFLATE_BAD_DATA;
    state.inputPosition += 4;
    if (length > state.inputSize - state.inputPosition)
        return INFLATE_TRUNCATED;
    const size_t room = state.outputSize - state.outputPosition;
    const size_t copied = length < room ? length : room;
    memcpy(state.output + state.outputPosition, state.input + state.inputPosition, copied);
    state.outputPosition += copied;
    state.inputPosition += length;
    return INFLATE_OK;
}

struct FixedCodes {
    Huffman literals;
    Huffman distances;

    FixedCodes()
    {
        uint8_t lengths[kMaxLiteralCodes];
        int symbol = 0;
        for (; symbol < 144; ++symbol)
            lengths[symbol] = 8;
        for (; symbol < 256; ++symbol)
            lengths[symbol] = 9;
        for (; symbol < 280; ++symbol)
            lengths[symbol] = 7;
        for (; symbol < kMaxLiteralCodes; ++symbol)
            lengths[symbol] = 8;
        BuildHuffman(literals, lengths, kMaxLiteralCodes);
        for (symbol = 0; symbol < kMaxDistanceCodes; ++symbol)
            lengths[symbol] = 5;
        BuildHuffman(distances, lengths, kMaxDistanceCodes);
    }
};

InflateResult InflateFixed(Inflater& state)
{
    static const FixedCodes codes;
    return InflateCodes(state, codes.literals, codes.distances);
}

InflateResult InflateDynamic(Inflater& state)
{
    static constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literalCount = int(state.Bits(5)) + 257;
    const int distanceCount = int(state.Bits(5)) + 1;
    const int codeLengthCount = int(state.Bits(4)) + 4;
    if (state.outOfInput)
        return INFLATE_TRUNCATED;
    if (literalCount > 286 || distanceCount > kMaxDistanceCodes)
        return INFLATE_BAD_DATA;

    uint8_t lengths[kMaxLiteralCodes + kMaxDistanceCodes];
    memset(lengths, 0, sizeof(lengths));
    for (int i = 0; i < codeLengthCount; ++i)
        lengths[kCodeLengthOrder[i]] = uint8_t(state.Bits(3));
    if (state.outOfInput)
        return INFLATE_TRUNCATED;
    Huffman lengthCode;
    if (!BuildHuffman(lengthCode, lengths, 19))
        return INFLATE_BAD_DATA;

    const int total = literalCount + distanceCount;
    int index = 0;
    while (index < total)
    {
        const int symbol = state.Decode(lengthCode);
        if (state.outOfInput)
            return INFLATE_TRUNCATED;
        if (symbol < 0)
            return INFLATE_BAD_DATA;
        if (symbol < 16)
        {
            lengths[index++] = uint8_t(symbol);
            continue;
        }
        uint8_t repeated = 0;
        int repeat = 0;
        if (symbol == 16)
        {
            if (index == 0)
                return INFLATE_BAD_DATA;
            repeated = lengths[index - 1];
            repeat = 3 + int(state.Bits(2));
        }
        else if (symbol == 17)
        {
            repeat = 3 + int(state.Bits(3));
        }
        else
        {
            repeat = 11 + int(state.Bits(7));
        }
        if (state.outOfInput)
            return INFLATE_TRUNCATED;
        if (index + repeat > total)
            return INFLATE_BAD_DATA;
        while (repeat-- > 0)
            lengths[index++] = repeated;
    }
    // A block without an end-of-block code could never finish.
    if (lengths[256] == 0)
        return INFLATE_BAD_DATA;

    Huffman literals;
    Huffman distances;
    if (!BuildHuffman(literals, lengths, literalCount)
        || !BuildHuffman(distances, lengths + literalCount, distanceCount))
        return INFLATE_BAD_DATA;
    return InflateCodes(state, literals, distances);
}

// Inflates a zlib stream until outputSize bytes are out; the stream may go
// on after that point. Fails when it ends, or is malformed, before.
InflateResult InflateZlib(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize)
{
    if (inputSize < 2)
        return INFLATE_TRUNCATED;
    const uint8_t method = input[0];
    const uint8_t flags = input[1];
    if ((method & 0x0F) != 8 || (method >> 4) > 7 || (uint32_t(method) * 256 + flags) % 31 != 0 || (flags & 0x20))
        return INFLATE_BAD_DATA;

    Inflater state = {input, inputSize, 2, 0, 0, output, outputSize, 0, false};
    bool last = false;
    while (!last && !state.OutputFull())
    {
        last = state.Bits(1) != 0;
        const uint32_t type = state.Bits(2);
        if (state.outOfInput)
            return INFLATE_TRUNCATED;
        InflateResult result = INFLATE_BAD_DATA;
        if (type == 0)
            result = InflateStored(state);
        else if (type == 1)
            result = InflateFixed(state);
        else if (type == 2)
            result = InflateDynamic(state);
        if (result != INFLATE_OK)
            return result;
    }
    return state.OutputFull() ? INFLATE_OK : INFLATE_TRUNCATED;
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
