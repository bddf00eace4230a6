#pragma once
// Pictures the content generator draws, and the files it writes them to.
//
// A picture is width x height 0xAARRGGBB pixels, row 0 at the top. The
// drawing helpers clip to the picture, so shapes may run over its edges.
//
// Textures are written as uncompressed 32-bit DDS files with one level: the
// engine loads them on every GL it runs on (S3TC may be missing), and pixel
// art keeps its exact colours. A texture the engine names as a ".bmp" is
// written as a 32-bit BMP with the same colours.

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

struct Picture {
    Picture() = default;
    Picture(int width, int height, uint32_t fill = 0);

    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t color);
    // Source-over blend of color onto the pixel.
    void Blend(int x, int y, uint32_t color);

    void FillRect(int left, int top, int width, int height, uint32_t color);
    // Every pixel whose centre lies inside the circle.
    void FillCircle(float centreX, float centreY, float radius, uint32_t color);
    // A rectangle with quarter-circle corners of the radius.
    void FillRoundRect(int left, int top, int width, int height, int radius, uint32_t color);
    // Draws source at (x, y) with source-over blending; scale repeats each
    // source pixel scale x scale times.
    void Draw(const Picture& source, int x, int y, int scale = 1);

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Multiplies the colour's alpha by alpha / 255.
uint32_t WithAlpha(uint32_t color, int alpha);

// The 128-byte header and the pixels of a 32-bit DDS file (bytes B, G, R, A).
std::vector<uint8_t> EncodeDDS(const Picture& picture);

// A 32-bit BMP file (rows bottom first, bytes B, G, R, A), alpha kept.
std::vector<uint8_t> EncodeBMP(const Picture& picture);

// Writes bytes to "<path>.tmp" and renames it over path; false (with a line on
// standard error) when the file cannot be written.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace contentgen
