// FreeType front of the content generator (see BitmapFont.h).

#include "tools/contentgen/BitmapFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace contentgen {

namespace {

FT_Face AsFace(void* face) { return static_cast<FT_Face>(face); }

}  // namespace

// Releases the face before the library, each only if it was set, so an Open that failed partway is
// still cleaned up here.
BitmapFont::~BitmapFont() {
    if (face != nullptr)
        FT_Done_Face(AsFace(face));
    if (library != nullptr)
        FT_Done_FreeType(static_cast<FT_Library>(library));
}

// Succeeds only when the font has a fixed bitmap size exactly pixelHeight tall; if several sizes
// match, the last one is chosen.
bool BitmapFont::Open(const std::string& path, int pixelHeight) {
    FT_Library ftLibrary = nullptr;
    if (FT_Init_FreeType(&ftLibrary) != 0) {
        fprintf(stderr, "contentgen: FreeType did not start\n");
        return false;
    }
    // The library is stored before the face is loaded, so the destructor frees it even when the
    // face cannot be read.
    library = ftLibrary;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(ftLibrary, path.c_str(), 0, &ftFace) != 0) {
        fprintf(stderr, "contentgen: cannot read the font \"%s\"\n", path.c_str());
        return false;
    }
    face = ftFace;
    int strike = -1;
    for (int index = 0; index < ftFace->num_fixed_sizes; ++index) {
        if (ftFace->available_sizes[index].height == pixelHeight)
            strike = index;
    }
    if (strike < 0 || FT_Select_Size(ftFace, strike) != 0) {
        fprintf(stderr, "contentgen: \"%s\" has no %d-pixel size\n", path.c_str(), pixelHeight);
        return false;
    }
    // FreeType gives the ascender in 26.6 fixed point, so the shift gives whole pixels; for
    // example 640 >> 6 = 10, which at pixelHeight 12 leaves a descent of 2.
    ascent = int(ftFace->size->metrics.ascender >> 6);
    descent = pixelHeight - ascent;
    if (ascent <= 0 || descent < 0) {
        fprintf(stderr, "contentgen: \"%s\" reports an ascent of %d at %d pixels\n", path.c_str(), ascent,
                pixelHeight);
        return false;
    }
    return true;
}

// A drawn cell replaces the font's glyph for that code in every later lookup and render.
void BitmapFont::SetDrawnGlyph(uint32_t code, const Picture& cell) { drawnGlyphs[code] = cell; }

// A char index of 0 is FreeType's missing glyph, so codes without a drawn cell are present only
// with a nonzero index.
bool BitmapFont::HasGlyph(uint32_t code) const {
    return drawnGlyphs.count(code) != 0 || (face != nullptr && FT_Get_Char_Index(AsFace(face), code) != 0);
}

// A drawn cell's width is its advance; an absent code or a failed load gives 0.
int BitmapFont::Advance(uint32_t code) const {
    const auto drawn = drawnGlyphs.find(code);
    if (drawn != drawnGlyphs.end())
        return drawn->second.width;
    if (!HasGlyph(code) || FT_Load_Char(AsFace(face), code, FT_LOAD_DEFAULT) != 0)
        return 0;
    return int(AsFace(face)->glyph->advance.x >> 6);
}

bool BitmapFont::RenderCell(uint32_t code, uint32_t color, Picture& out) const {
    const auto drawn = drawnGlyphs.find(code);
    // Drawn cells are copied onto a transparent LineHeight-tall picture, keeping only pixels whose
    // top byte is at least 0x80 and dropping rows below the line.
    if (drawn != drawnGlyphs.end()) {
        const Picture& cell = drawn->second;
        out = Picture(cell.width, LineHeight(), 0);
        for (int y = 0; y < cell.height && y < out.height; ++y) {
            for (int x = 0; x < cell.width; ++x) {
                if ((cell.Get(x, y) >> 24) >= 0x80)
                    out.Set(x, y, color);
            }
        }
        return true;
    }
    if (!HasGlyph(code))
        return false;
    FT_Face ftFace = AsFace(face);
    if (FT_Load_Char(ftFace, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return false;
    const FT_GlyphSlot slot = ftFace->glyph;
    // The cell is the glyph's advance wide, and the bitmap is placed so the baseline falls on row
    // ascent.
    out = Picture(int(slot->advance.x >> 6), LineHeight(), 0);
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* line = bitmap.buffer + int(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            bool on = false;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                on = (line[column / 8] & (0x80 >> (column % 8))) != 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                on = line[column] >= 128;
            if (on)
                out.Set(slot->bitmap_left + int(column), ascent - slot->bitmap_top + int(row), color);
        }
    }
    return true;
}

// Each byte is taken as its own character code; bytes that do not render add nothing to the
// returned pen width.
int BitmapFont::DrawText(Picture& target, int x, int y, const char* text, uint32_t color, int scale) const {
    int pen = 0;
    for (const char* c = text; *c != 0; ++c) {
        Picture cell;
        if (RenderCell(uint8_t(*c), color, cell)) {
            target.Draw(cell, x + pen, y, scale);
            pen += cell.width * scale;
        }
    }
    return pen;
}

// Sums Advance for each byte, so it sizes text without rendering it.
int BitmapFont::TextWidth(const char* text, int scale) const {
    int width = 0;
    for (const char* c = text; *c != 0; ++c)
        width += Advance(uint8_t(*c)) * scale;
    return width;
}

// Draws the text eight times in the outline colour, one scaled pixel off in each direction (2
// pixels at scale 2), then once on top in the main colour.
void DrawOutlinedText(Picture& picture, const BitmapFont& font, int x, int y, const char* text, uint32_t color,
                      uint32_t outline, int scale) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0)
                font.DrawText(picture, x + dx * scale, y + dy * scale, text, outline, scale);
        }
    }
    font.DrawText(picture, x, y, text, color, scale);
}

}  // namespace contentgen
