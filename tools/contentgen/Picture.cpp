// Pictures, drawing helpers and the DDS writer of the content generator.

#include "tools/contentgen/Picture.h"

#include <cmath>
#include <cstdio>

namespace contentgen {

namespace {

// DDS header values for an uncompressed 32-bit picture with one level.
constexpr uint32_t kDDSMagic = 0x20534444;  // "DDS "
// The header size counts the header's own fields but not the four-byte magic, so magic plus header
// make the 128 bytes that EncodeDDS writes before the pixels.
constexpr uint32_t kDDSHeaderSize = 124;
constexpr uint32_t kDDSFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;  // caps, height, width, pitch, pixel format
constexpr uint32_t kDDSPixelFormatSize = 32;
constexpr uint32_t kDDSPixelFormatFlags = 0x40 | 0x1;  // RGB with alpha
constexpr uint32_t kDDSCapsTexture = 0x1000;

// Appends the value least significant byte first by shifting, so the bytes are little-endian
// whatever the host's order: 0x11223344 goes out as 44 33 22 11.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

}  // namespace

// Pixels are stored row by row, so (x, y) lives at index y * width + x; every pixel starts as
// fill.
Picture::Picture(int width_, int height_, uint32_t fill)
    : width(width_), height(height_), pixels(size_t(width_) * size_t(height_), fill) {}

// Out-of-range coordinates read as 0, fully transparent black, so callers may sample past the
// edges without checks of their own.
uint32_t Picture::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

void Picture::Set(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    pixels[size_t(y) * size_t(width) + size_t(x)] = color;
}

// Opaque sources replace the pixel and fully transparent ones leave it alone; only partial alpha
// reaches the division, where outAlpha is at least sourceAlpha and so never zero. Example: alpha
// 128 black over opaque white gives outAlpha 128 + 255 * 127 / 255 = 255, and each channel (0 +
// 255 * 255 * 127 / 255) / 255 = 127.
void Picture::Blend(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const uint32_t sourceAlpha = color >> 24;
    if (sourceAlpha == 255) {
        Set(x, y, color);
        return;
    }
    if (sourceAlpha == 0)
        return;
    const uint32_t target = Get(x, y);
    const uint32_t targetAlpha = target >> 24;
    // Straight (not premultiplied) alpha, as the HUD effects sample it.
    const uint32_t outAlpha = sourceAlpha + targetAlpha * (255 - sourceAlpha) / 255;
    uint32_t result = outAlpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (color >> shift) & 0xFF;
        const uint32_t t = (target >> shift) & 0xFF;
        // Each channel is weighted by its alpha and divided by the combined alpha; integer
        // division truncates, and the clamp keeps the result within a byte.
        const uint32_t mixed = (s * sourceAlpha + t * targetAlpha * (255 - sourceAlpha) / 255) / outAlpha;
        result |= (mixed > 255 ? 255 : mixed) << shift;
    }
    Set(x, y, result);
}

// A zero or negative size draws nothing; each pixel is blended, so translucent colours composite
// over what is there.
void Picture::FillRect(int left, int top, int rectWidth, int rectHeight, uint32_t color) {
    for (int y = top; y < top + rectHeight; ++y) {
        for (int x = left; x < left + rectWidth; ++x)
            Blend(x, y, color);
    }
}

// The box is widened to whole pixels with floor and ceil, then each pixel is tested at its centre
// (+0.5). Example: centre (4, 4), radius 1 fills pixels 3 and 4 on both axes, since their centres
// lie 0.71 away and pixel 5's lies 1.58 away.
void Picture::FillCircle(float centreX, float centreY, float radius, uint32_t color) {
    const int left = int(std::floor(centreX - radius));
    const int right = int(std::ceil(centreX + radius));
    const int top = int(std::floor(centreY - radius));
    const int bottom = int(std::ceil(centreY + radius));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const float dx = float(x) + 0.5f - centreX;
            const float dy = float(y) + 0.5f - centreY;
            if (dx * dx + dy * dy <= radius * radius)
                Blend(x, y, color);
        }
    }
}

void Picture::FillRoundRect(int left, int top, int rectWidth, int rectHeight, int radius, uint32_t color) {
    for (int y = top; y < top + rectHeight; ++y) {
        for (int x = left; x < left + rectWidth; ++x) {
            // Distance from the nearest corner's circle centre, when the
            // pixel lies in a corner square.
            const int cornerX = x < left + radius ? left + radius : (x >= left + rectWidth - radius ? left + rectWidth - radius - 1 : x);
            const int cornerY = y < top + radius ? top + radius : (y >= top + rectHeight - radius ? top + rectHeight - radius - 1 : y);
            const float dx = float(x - cornerX);
            const float dy = float(y - cornerY);
            if (dx * dx + dy * dy <= float(radius) * float(radius) + 0.5f)
                Blend(x, y, color);
        }
    }
}

// A scale of zero or less draws nothing; every copy is blended, so transparent source pixels leave
// the destination unchanged.
void Picture::Draw(const Picture& source, int x, int y, int scale) {
    for (int sy = 0; sy < source.height; ++sy) {
        for (int sx = 0; sx < source.width; ++sx) {
            const uint32_t color = source.Get(sx, sy);
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx)
                    Blend(x + sx * scale + dx, y + sy * scale + dy, color);
            }
        }
    }
}

// Only the alpha byte changes: alpha 255 keeps it, 0 clears it, and 128 turns 0xFF into 128 after
// truncating division.
uint32_t WithAlpha(uint32_t color, int alpha) {
    const uint32_t scaled = ((color >> 24) * uint32_t(alpha)) / 255;
    return (color & 0x00FFFFFF) | (scaled << 24);
}

std::vector<uint8_t> EncodeDDS(const Picture& picture) {
    std::vector<uint8_t> out;
    out.reserve(128 + picture.pixels.size() * 4);
    PutU32(out, kDDSMagic);
    PutU32(out, kDDSHeaderSize);
    PutU32(out, kDDSFlags);
    PutU32(out, uint32_t(picture.height));
    PutU32(out, uint32_t(picture.width));
    PutU32(out, uint32_t(picture.width) * 4);  // pitch
    PutU32(out, 0);                            // depth
    PutU32(out, 0);                            // mip-map count (flag not set: one level)
    // Eleven reserved words fill the header between the mip-map count and the pixel format block.
    for (int reserved = 0; reserved < 11; ++reserved)
        PutU32(out, 0);
    PutU32(out, kDDSPixelFormatSize);
    PutU32(out, kDDSPixelFormatFlags);
    PutU32(out, 0);  // FourCC
    // Bits per pixel of the pixel format.
    PutU32(out, 32);
    PutU32(out, 0x00FF0000);  // red mask
    PutU32(out, 0x0000FF00);
    PutU32(out, 0x000000FF);
    PutU32(out, 0xFF000000);  // alpha mask
    PutU32(out, kDDSCapsTexture);
    for (int caps = 0; caps < 4; ++caps)  // caps 2 to 4 and the reserved word
        PutU32(out, 0);
    // 0xAARRGGBB little-endian is exactly B, G, R, A: the order GL_BGRA reads.
    for (const uint32_t pixel : picture.pixels)
        PutU32(out, pixel);
    return out;
}

// Pixel data starts after the 14-byte file header and the 40-byte info header; for a 32 x 32
// picture the image is 4096 bytes and the file 4150.
std::vector<uint8_t> EncodeBMP(const Picture& picture) {
    constexpr uint32_t kHeadersSize = 14 + 40;
    const uint32_t imageSize = uint32_t(picture.pixels.size()) * 4;
    std::vector<uint8_t> out;
    out.reserve(kHeadersSize + imageSize);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, kHeadersSize + imageSize);
    PutU32(out, 0);  // two reserved words
    PutU32(out, kHeadersSize);
    PutU32(out, 40);  // info header size
    PutU32(out, uint32_t(picture.width));
    PutU32(out, uint32_t(picture.height));  // positive: bottom row first
    out.push_back(1);                       // planes
    out.push_back(0);
    out.push_back(32);  // bits per pixel
    out.push_back(0);
    PutU32(out, 0);  // no compression
    PutU32(out, imageSize);
    PutU32(out, 2835);  // 72 dots per inch, both ways
    PutU32(out, 2835);
    PutU32(out, 0);  // colours used
    PutU32(out, 0);  // important colours
    // Rows of 32-bit pixels need no padding; each 0xAARRGGBB word is stored
    // as B, G, R, A.
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x)
            PutU32(out, picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]);
    }
    return out;
}

// The rename happens only after a full write and a successful close, so path is left alone unless
// the new bytes are all on disk; on any failure the temporary file is removed.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        fprintf(stderr, "contentgen: cannot write \"%s\"\n", temporary.c_str());
        return false;
    }
    // An empty vector skips fwrite and still produces an empty file.
    const bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes are flushed at close, so a failing close also means the file is incomplete.
    const bool closed = fclose(file) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "contentgen: cannot write \"%s\"\n", path.c_str());
        remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace contentgen
