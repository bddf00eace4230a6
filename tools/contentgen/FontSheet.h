#pragma once
// The engine font's sheet and ".uv" glyph file, cut from a bitmap font.
//
// Every glyph takes a cell of its advance x the line height, with one
// transparent pixel between cells so that filtered sampling at a scale never
// picks up a neighbour. The glyphs are white; alpha carries their shape, so
// the vertex colour tints the text.
//
// The ".uv" file (read by NFont::LoadGlyphFile) is written in the layout with
// the "font" magic, version 1 and 16-bit codes. Metrics words: 0 line height,
// 1 ascent, 2 descent, 3 widest advance, 4 sheet width, 5 sheet height,
// 6 glyph count; the rest 0. The engine reads only word 0.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/contentgen/BitmapFont.h"
#include "tools/contentgen/Picture.h"

namespace contentgen {

// One glyph as the ".uv" file stores it.
struct GlyphRecord {
    uint16_t code = 0;
    uint32_t width = 0;
    float leftU = 0.0f;
    float topV = 0.0f;
    float rightU = 0.0f;
    float bottomV = 0.0f;
    int32_t preAdvance = 0;
    int32_t postAdvance = 0;
};

constexpr uint32_t kGlyphFileVersion = 1;
constexpr int kGlyphFileMetricsWordCount = 14;

// The characters of the engine font: ASCII, Latin-1, Latin Extended-A, basic
// Cyrillic and common typographic punctuation; the font's missing ones are
// left out.
std::vector<uint32_t> DefaultFontCodes();

// Lays the glyphs of codes out on a sheet of the given size. False (with the
// reason in error) when they do not fit.
bool BuildFontSheet(const BitmapFont& font, const std::vector<uint32_t>& codes, int sheetWidth, int sheetHeight,
                    Picture& sheet, std::vector<GlyphRecord>& records, std::string& error);

// The ".uv" bytes of the records.
std::vector<uint8_t> EncodeGlyphFile(const std::vector<GlyphRecord>& records, const uint32_t (&metrics)[14]);

// Cuts the font's glyphs of codes onto a sheet of the given size and writes
// the sheet as DDS and the glyph file, both into outFolder under the given
// names. False (with a line on standard error) on a failure.
bool WriteFontFiles(const BitmapFont& font, const std::vector<uint32_t>& codes, int sheetWidth, int sheetHeight,
                    const std::string& outFolder, const char* sheetName, const char* glyphFileName);

}  // namespace contentgen
