#pragma once
// A bitmap font read with FreeType at one of its fixed sizes (an OpenType
// bitmap ".otb" or a PCF font): the glyphs of the engine's font sheet and the
// labels drawn on the generated textures come from it.

#include <cstdint>
#include <map>
#include <string>

#include "tools/contentgen/Picture.h"

namespace contentgen {

class BitmapFont {
public:
    BitmapFont() = default;
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Opens the font at the fixed size whose pixel height is pixelHeight;
    // false (with a line on standard error) when the file cannot be read or
    // has no such size.
    bool Open(const std::string& path, int pixelHeight);

    // Replaces the font's glyph for code (or adds one) with a drawn cell,
    // LineHeight() tall: where the pixel font draws a character blank. Its
    // opaque pixels take the colour a cell is rendered in.
    void SetDrawnGlyph(uint32_t code, const Picture& cell);

    bool HasGlyph(uint32_t code) const;
    // Pixels from the top of a cell to the baseline, and below it.
    int Ascent() const { return ascent; }
    int Descent() const { return descent; }
    int LineHeight() const { return ascent + descent; }
    // Horizontal advance of the glyph in pixels, 0 when it is missing.
    int Advance(uint32_t code) const;

    // A cell of Advance(code) x LineHeight() pixels, transparent but for the
    // glyph's pixels in color; false when the glyph is missing.
    bool RenderCell(uint32_t code, uint32_t color, Picture& out) const;
    // Draws ASCII text with its cells' top-left corner at (x, y), each pixel
    // scaled; returns the width drawn.
    int DrawText(Picture& target, int x, int y, const char* text, uint32_t color, int scale = 1) const;
    int TextWidth(const char* text, int scale = 1) const;

private:
    void* library = nullptr;  // FT_Library
    void* face = nullptr;     // FT_Face
    int ascent = 0;
    int descent = 0;
    std::map<uint32_t, Picture> drawnGlyphs;
};

// Text with a one-pixel (times scale) outline, so labels read on any ground.
void DrawOutlinedText(Picture& picture, const BitmapFont& font, int x, int y, const char* text, uint32_t color,
                      uint32_t outline, int scale);

}  // namespace contentgen
