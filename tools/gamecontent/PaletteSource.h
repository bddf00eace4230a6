#pragma once
// Palettes as text (".palette"), and 8-bit pictures indexed into them.
//
//   # a comment
//   entries 256                the entry count: 256, the palette of an 8-bit
//                              picture (the engine replaces a picture's
//                              palette only when the counts match)
//   00 7C7C7C  light grey      index (hex) and colour RRGGBB; words after it
//   01 0A24A8  blue            are a comment
//
// Entries that no line names are black. The converter writes the RIFF
// palette with the engine's writer (NBitmapImage::SavePalette).
//
// Indexed pictures: text pixel art (".pxa", tools/contentgen/PixelArt.h) whose
// every opaque colour is an entry of the palette becomes an 8-bit BMP with
// that palette; a fully transparent pixel takes the mask entry (magenta,
// FF00FF), the colour that the sprite and world shaders leave out.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamecontent/SourceText.h"

class NBitmapImage;

namespace contentgen {
struct Picture;
}

namespace gamecontent {

constexpr uint32_t kMaskColour = 0xFF00FF;
constexpr int kPaletteEntries = 256;

struct PaletteSource {
    std::vector<uint32_t> entries;  // 0xRRGGBB

    // The lowest entry of that colour, or -1.
    int Find(uint32_t rgb) const;
};

bool LoadPaletteSource(const std::string& path, PaletteSource& out, SourceProblem& problem);

// An image of width x height, one byte a pixel, carrying the palette.
bool MakeIndexedImage(const PaletteSource& palette, int width, int height, NBitmapImage& image);

// The picture as an 8-bit image with the palette; false with the reason in
// error, and refused set to the colour outside the palette when that is it.
bool IndexPicture(const contentgen::Picture& picture, const PaletteSource& palette, NBitmapImage& image,
                  std::string& error, uint32_t& refused);

// The pixel art as an 8-bit image with the palette; a colour outside the
// palette is refused with the line that declares it.
bool IndexPixelArt(const std::string& pxaPath, const PaletteSource& palette, NBitmapImage& image,
                   SourceProblem& problem);

}  // namespace gamecontent
