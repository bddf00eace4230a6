// Font sheet layout and the ".uv" writer (see FontSheet.h).

#include "tools/contentgen/FontSheet.h"

#include <cstdio>
#include <cstring>

namespace contentgen {

namespace {

constexpr int kCellGap = 1;

// Little-endian, low byte first; PutU32 writes its bytes the same way, and PutFloat writes the
// float's IEEE bits, copied with memcpy, as such a word.
void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits = 0;
    memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

}  // namespace

std::vector<uint32_t> DefaultFontCodes() {
    std::vector<uint32_t> codes;
    // The order here becomes the order of the records in the glyph file: 95 + 224 + 1 + 64 + 1 +
    // 14 = 399 codes.
    for (uint32_t code = 0x20; code <= 0x7E; ++code)
        codes.push_back(code);
    for (uint32_t code = 0xA0; code <= 0x17F; ++code)  // Latin-1 and Latin Extended-A
        codes.push_back(code);
    codes.push_back(0x401);  // Ё
    for (uint32_t code = 0x410; code <= 0x44F; ++code)
        codes.push_back(code);
    codes.push_back(0x451);  // ё
    const uint32_t punctuation[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D,
                                    0x201E, 0x2022, 0x2026, 0x2039, 0x203A, 0x20AC, 0x2122};
    for (const uint32_t code : punctuation)
        codes.push_back(code);
    return codes;
}

bool BuildFontSheet(const BitmapFont& font, const std::vector<uint32_t>& codes, int sheetWidth, int sheetHeight,
                    Picture& sheet, std::vector<GlyphRecord>& records, std::string& error) {
    sheet = Picture(sheetWidth, sheetHeight, 0);
    records.clear();
    const int cellHeight = font.LineHeight();
    int penX = 0;
    int penY = 0;
    for (const uint32_t code : codes) {
        // Codes above 0xFFFF do not fit the record's 16-bit code; these and missing or
        // unrenderable glyphs are dropped without an error, so records may be fewer than codes.
        if (code > 0xFFFF || !font.HasGlyph(code))
            continue;
        Picture cell;
        if (!font.RenderCell(code, 0xFFFFFFFF, cell))
            continue;
        // Cells fill a row left to right and wrap once the next one would cross the right edge;
        // rows lie cellHeight + kCellGap apart.
        if (penX + cell.width > sheetWidth) {
            penX = 0;
            penY += cellHeight + kCellGap;
        }
        // A cell wider than the sheet cannot fit even at a row's start. On failure, sheet and
        // records keep what was placed so far.
        if (penY + cellHeight > sheetHeight || cell.width > sheetWidth) {
            error = "the glyphs do not fit a " + std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight) +
                    " sheet";
            return false;
        }
        sheet.Draw(cell, penX, penY);
        GlyphRecord record;
        record.code = uint16_t(code);
        record.width = uint32_t(cell.width);
        // UVs cover the cell only, not the gap: on a 256-wide sheet a 6-pixel cell at penX 10 gets
        // leftU 10/256 and rightU 16/256, and the next cell starts at penX 17.
        record.leftU = float(penX) / float(sheetWidth);
        record.topV = float(penY) / float(sheetHeight);
        record.rightU = float(penX + cell.width) / float(sheetWidth);
        record.bottomV = float(penY + cellHeight) / float(sheetHeight);
        // preAdvance and postAdvance keep their zero defaults.
        records.push_back(record);
        penX += cell.width + kCellGap;
    }
    if (records.empty()) {
        error = "the font has none of the characters";
        return false;
    }
    return true;
}

std::vector<uint8_t> EncodeGlyphFile(const std::vector<GlyphRecord>& records, const uint32_t (&metrics)[14]) {
    std::vector<uint8_t> out;
    // Little-endian layout: 4 magic bytes, version, record count and 14 metric words (68 bytes),
    // then 30 bytes per record with no padding: code 2, width 4, four UV floats 16, two advances
    // 8.
    for (const char magic : {'f', 'o', 'n', 't'})
        out.push_back(uint8_t(magic));
    PutU32(out, kGlyphFileVersion);
    PutU32(out, uint32_t(records.size()));
    for (const uint32_t word : metrics)
        PutU32(out, word);
    for (const GlyphRecord& record : records) {
        PutU16(out, record.code);
        PutU32(out, record.width);
        PutFloat(out, record.leftU);
        PutFloat(out, record.topV);
        PutFloat(out, record.rightU);
        PutFloat(out, record.bottomV);
        PutU32(out, uint32_t(record.preAdvance));
        PutU32(out, uint32_t(record.postAdvance));
    }
    return out;
}

bool WriteFontFiles(const BitmapFont& font, const std::vector<uint32_t>& codes, int sheetWidth, int sheetHeight,
                    const std::string& outFolder, const char* sheetName, const char* glyphFileName) {
    Picture sheet;
    std::vector<GlyphRecord> records;
    std::string error;
    if (!BuildFontSheet(font, codes, sheetWidth, sheetHeight, sheet, records, error)) {
        fprintf(stderr, "font sheet %s: %s\n", sheetName, error.c_str());
        return false;
    }
    // The widest advance among the glyphs placed, metrics word 3.
    uint32_t widest = 0;
    for (const GlyphRecord& record : records)
        widest = record.width > widest ? record.width : widest;
    // Zero-initialised, so words 7 to 13 stay 0.
    uint32_t metrics[kGlyphFileMetricsWordCount] = {};
    metrics[0] = uint32_t(font.LineHeight());
    metrics[1] = uint32_t(font.Ascent());
    metrics[2] = uint32_t(font.Descent());
    metrics[3] = widest;
    metrics[4] = uint32_t(sheet.width);
    metrics[5] = uint32_t(sheet.height);
    metrics[6] = uint32_t(records.size());
    // && stops after a failed sheet write, so the glyph file is then not written.
    return WriteFileAtomically(outFolder + "/" + sheetName, EncodeDDS(sheet)) &&
           WriteFileAtomically(outFolder + "/" + glyphFileName, EncodeGlyphFile(records, metrics));
}

}  // namespace contentgen
