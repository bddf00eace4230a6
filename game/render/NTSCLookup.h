#pragma once
// The NTSC palette lookup: a model of what a composite signal shows for each
// entry of the game's 64-colour palette, baked into "NTSC_LUT_Texture", a
// 32 x 32 x 32 colour cube laid out as 1024 x 32 texels. Texel (x, y), y
// counted from the first row of texture data: red level x mod 32, blue level
// x div 32, green level y; each holds the model colour of the palette entry
// nearest to that RGB value. Everything here runs on the CPU apart from the
// upload (RebuildNTSCLUT).

#include <cstddef>
#include <cstdint>

#include "engine/foundation/Color.h"

class NBitmapImage;

constexpr int kNTSCTableSize = 64;      // 4 brightness rows x 16 columns, 16 x row + column
constexpr int kNTSCModelColumns = 14;   // columns 0..13 of each row are computed
constexpr int kNTSCLUTLevels = 32;      // levels per channel
constexpr int kNTSCLUTWidth = kNTSCLUTLevels * kNTSCLUTLevels;
constexpr int kNTSCLUTHeight = kNTSCLUTLevels;
constexpr int kLUTPaletteMaxEntries = 256;
extern const char* const kLUTPaletteFileName;  // "nes_palette_w_trans.pal"

// One model colour, opaque. Negative Y is black; chroma that would push a
// channel above 1 is scaled back toward the grey of the same Y, and the
// result is brightened back to Y's luminance.
NColor32 YIQToRGBA(float y, float i, float q);

// Fills the whole table: opaque black, then per row the bright grey (column
// 0), twelve hues turned by tint (columns 1..12) and the dark grey (13).
// IScalar and QScalar only turn the hue directions; both 0 gives grey hues.
void GenerateNTSCPalette(NColor32 (&table)[kNTSCTableSize], float tint, float iScalar, float qScalar);

// The entries of a RIFF palette file, read without judging its header: the
// entry count at byte 22 (signed 16-bit), then 4-byte entries {R, G, B,
// flags}. Entries the bytes do not hold, beyond kLUTPaletteMaxEntries or
// after a negative count, stay black. Answers the number of entries read.
int ReadLUTPalette(const uint8_t* bytes, size_t size, NColor32 (&entries)[kLUTPaletteMaxEntries]);

// Fills the image (re-created as 1024 x 32, 3 bytes a pixel; pixel (x, y) is
// texel (x, y)) from the palette entries and the model table: the 56
// candidates are entries column + 16 row for columns 0..13, rows 0..3, in
// column order; a later candidate wins only when strictly nearer.
void BuildPaletteLUTFromEntries(NBitmapImage& image, const NColor32 (&table)[kNTSCTableSize],
                                const NColor32 (&entries)[kLUTPaletteMaxEntries]);
// The same with the entries of "nes_palette_w_trans.pal" from the data
// sources; a missing file leaves every candidate black (one log line).
void BuildPaletteLUT(NBitmapImage& image, const NColor32 (&table)[kNTSCTableSize]);

// The image's pixel (x, y) as the model colour it holds.
NColor32 GetLUTTexel(const NBitmapImage& image, int x, int y);

// Refills "NTSC_LUT_Texture" of the game object's pipeline from its "NTSC"
// values (their change callback); nothing before the pipeline made it.
void RebuildNTSCLUT();
