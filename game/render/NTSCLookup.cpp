// The NTSC palette lookup (see NTSCLookup.h) and its upload.

#include "game/render/NTSCLookup.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture.h"
#include "game/render/GameRenderObjects.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"

const char* const kLUTPaletteFileName = "nes_palette_w_trans.pal";

namespace {

// Brightness of each model row, low and high.
const float kRowLevels[4][2] = {
    {-0.117f, 0.397f},
    {0.0f, 0.681f},
    {0.308f, 1.0f},
    {0.715f, 1.0f},
};

constexpr float kTwoPi = 6.2831855f;
// Slightly above 1, so a channel that is 1 up to rounding does not start the gamut fit.
constexpr float kGamutLimit = 1.00001f;
// One pass of the gamut fit brings every channel to 1 or below; the cap only
// guards against rounding that would keep a channel a hair above the limit.
constexpr int kMaxGamutPasses = 16;

// RIFF palette layout: the entry count sits after "RIFF", the size, "PAL ",
// "data", the data size and the version.
constexpr size_t kPaletteCountOffset = 22;
// The count's offset 22 plus its two bytes.
constexpr size_t kPaletteEntriesOffset = 24;
constexpr size_t kPaletteEntrySize = 4;

const NColor32 kOpaqueBlack(0, 0, 0, 255);

uint8_t ChannelByte(float value)
{
    // Scales by 256, not 255: 0.5 gives 128, 0.99 gives 253, 1.0 gives 256 and is held at 255; NaN
    // fails scaled > 0 and gives 0.
    const float scaled = value * 256.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint8_t(scaled);
}

// trunc(level / 31 x 255), in single precision.
float LevelValue(int level)
{
    // Level 31 gives 255, level 16 gives trunc(131.6) = 131, level 1 gives 8.
    return float(int(float(level) / 31.0f * 255.0f));
}

}  // namespace

// ============================================================================
// The model colours
// ============================================================================

NColor32 YIQToRGBA(float y, float i, float q)
{
    // Chroma is dropped too, so every channel and the luminance are 0 and the result is opaque
    // black.
    if (y < 0.0f) {
        y = 0.0f;
        i = 0.0f;
        q = 0.0f;
    }
    // chroma[c] is the offset channel c takes from Y.
    const float chroma[3] = {0.9563f * i + 0.621f * q, -0.2721f * i - 0.6474f * q, -1.107f * i + 1.7046f * q};
    float channels[3] = {y + chroma[0], y + chroma[1], y + chroma[2]};

    if (channels[0] > kGamutLimit || channels[1] > kGamutLimit || channels[2] > kGamutLimit) {
        float shrink[3];
        for (int c = 0; c < 3; ++c)
            shrink[c] = (1.0f - y) / chroma[c];
        for (int pass = 0; pass < kMaxGamutPasses; ++pass) {
            float factor = 1.0f;
            for (int c = 0; c < 3; ++c) {
                // The factor is the product of the shrinks of every channel above 1; with one
                // channel over, that channel lands on 1 and the others scale by the same amount.
                if (channels[c] > 1.0f)
                    factor *= shrink[c];
            }
            // Each pass scales the original chroma, not the last pass's result.
            for (int c = 0; c < 3; ++c)
                channels[c] = chroma[c] * factor + y;
            if (!(channels[0] > kGamutLimit || channels[1] > kGamutLimit || channels[2] > kGamutLimit))
                break;
        }
    }

    // The fit only handles channels above 1; negative channels are clamped to 0 here.
    for (float& channel : channels)
        channel = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
    // The luminance uses the 0.299, 0.587, 0.114 weights of the clamped channels.
    const float luminance = 0.299f * channels[0] + 0.587f * channels[1] + 0.114f * channels[2];
    if (!(luminance > 0.0f))
        return kOpaqueBlack;
    // A colour whose clamped luminance is 0.4 at Y 0.5 is scaled by 1.25; ChannelByte caps any
    // channel this pushes past 1.
    const float brighten = y / luminance;
    return NColor32(ChannelByte(channels[0] * brighten), ChannelByte(channels[1] * brighten),
                    ChannelByte(channels[2] * brighten), 255);
}

void GenerateNTSCPalette(NColor32 (&table)[kNTSCTableSize], float tint, float iScalar, float qScalar)
{
    // Columns 14 and 15 of every row keep this black.
    for (NColor32& entry : table)
        entry = kOpaqueBlack;
    for (int row = 0; row < 4; ++row) {
        const float low = kRowLevels[row][0];
        const float high = kRowLevels[row][1];
        const float span = high - low;
        // Hues sit at the middle of the row's range with a chroma length equal to the whole range;
        // for row 1, mid is 0.3405 and span is 0.681.
        const float mid = (low + high) * 0.5f;
        NColor32* entries = table + 16 * row;
        // In row 0 the low level is -0.117, so YIQToRGBA makes column 13 black.
        entries[0] = YIQToRGBA(high, 0.0f, 0.0f);
        for (int hue = 0; hue < 12; ++hue) {
            // Hue k sits k/12 of a turn round the circle, offset by tint in radians.
            const float angle = float(hue) / 12.0f * kTwoPi + tint;
            const float s = float(sin(double(angle)) * double(iScalar));
            const float c = float(cos(double(angle)) * double(qScalar));
            // The direction is normalised, so only the signs and ratio of the scalars count; with
            // tint 0, hue 0 has s = 0, and any positive qScalar gives i = 0, q = span.
            const float length = sqrtf(s * s + c * c);
            // Both scalars 0 leave no direction to turn to: a grey, not NaN.
            if (!(length > 0.0f) || !std::isfinite(length))
                entries[1 + hue] = YIQToRGBA(mid, 0.0f, 0.0f);
            else
                entries[1 + hue] = YIQToRGBA(mid, s / length * span, c / length * span);
        }
        entries[13] = YIQToRGBA(low, 0.0f, 0.0f);
    }
}

// ============================================================================
// The palette file and the lookup image
// ============================================================================

int ReadLUTPalette(const uint8_t* bytes, size_t size, NColor32 (&entries)[kLUTPaletteMaxEntries])
{
    for (NColor32& entry : entries)
        entry = kOpaqueBlack;
    // Without the two count bytes nothing is read.
    if (bytes == nullptr || size < kPaletteCountOffset + 2)
        return 0;
    // The count is little-endian and read as signed, so bytes FF FF give -1 and no entries.
    const int16_t claimed = int16_t(uint16_t(bytes[kPaletteCountOffset] | bytes[kPaletteCountOffset + 1] << 8));
    if (claimed <= 0)
        return 0;
    // Entries the bytes after the count hold; 1048 bytes hold (1048 - 24) / 4 = 256.
    const size_t held = (size - kPaletteCountOffset - 2) / kPaletteEntrySize;
    size_t count = size_t(claimed);
    if (count > held)
        count = held;
    // Clamped to the array's size.
    if (count > size_t(kLUTPaletteMaxEntries))
        count = kLUTPaletteMaxEntries;
    for (size_t index = 0; index < count; ++index) {
        const uint8_t* entry = bytes + kPaletteEntriesOffset + index * kPaletteEntrySize;
        // The fourth byte of each entry is not used; alpha is always 255.
        entries[index] = NColor32(entry[0], entry[1], entry[2], 255);
    }
    return int(count);
}

void BuildPaletteLUTFromEntries(NBitmapImage& image, const NColor32 (&table)[kNTSCTableSize],
                                const NColor32 (&entries)[kLUTPaletteMaxEntries])
{
    // 14 columns x 4 rows = 56 candidates.
    constexpr int kCandidateCount = kNTSCModelColumns * 4;
    float candidates[kCandidateCount][3];
    int candidateIndex[kCandidateCount];
    int count = 0;
    for (int column = 0; column < kNTSCModelColumns; ++column) {
        for (int row = 0; row < 4; ++row) {
            // The candidates are matched on the palette file's RGB, but each texel takes the model
            // colour from the table at the same index.
            const NColor32& entry = entries[column + 16 * row];
            candidates[count][0] = float(entry.r);
            candidates[count][1] = float(entry.g);
            candidates[count][2] = float(entry.b);
            candidateIndex[count] = column + 16 * row;
            ++count;
        }
    }

    image.Create(kNTSCLUTWidth, kNTSCLUTHeight, 3, -1);
    for (int x = 0; x < kNTSCLUTWidth; ++x) {
        // x packs red + 32 x blue, so x = 33 is red level 1, blue level 1.
        const float red = LevelValue(x % kNTSCLUTLevels);
        const float blue = LevelValue(x / kNTSCLUTLevels);
        for (int y = 0; y < kNTSCLUTHeight; ++y) {
            const float green = LevelValue(y);
            int best = 0;
            float bestDistance = 0.0f;
            for (int candidate = 0; candidate < kCandidateCount; ++candidate) {
                const float dr = red - candidates[candidate][0];
                const float dg = green - candidates[candidate][1];
                const float db = blue - candidates[candidate][2];
                // Squared distance in 0..255 units per channel.
                const float distance = dr * dr + dg * dg + db * db;
                // Strictly nearer only: a tie keeps the earlier column, then row.
                if (candidate == 0 || distance < bestDistance) {
                    best = candidate;
                    bestDistance = distance;
                }
            }
            const NColor32& colour = table[candidateIndex[best]];
            // Packed as red << 16 | green << 8 | blue; GetLUTTexel unpacks the same order.
            image.SetPixel(x, y, uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b);
        }
    }
}

void BuildPaletteLUT(NBitmapImage& image, const NColor32 (&table)[kNTSCTableSize])
{
    NColor32 entries[kLUTPaletteMaxEntries];
    char* bytes = nullptr;
    int size = 0;
    if (NStreamMgr::GetInstance()->ReadFile(kLUTPaletteFileName, &bytes, &size, NStreamMgr::LOOKUP_SOURCES, false)) {
        ReadLUTPalette(reinterpret_cast<const uint8_t*>(bytes), size_t(size), entries);
        // ReadFile's buffer is freed with delete[] once the entries are copied out.
        delete[] bytes;
    } else {
        // With every candidate black every distance ties, so candidate 0 wins everywhere and each
        // texel gets table[0], the bright grey of row 0.
        ReadLUTPalette(nullptr, 0, entries);
        NLogger::Log("NTSC lookup: \"nes_palette_w_trans.pal\" cannot be read; every palette colour counts as black");
    }
    BuildPaletteLUTFromEntries(image, table, entries);
}

NColor32 GetLUTTexel(const NBitmapImage& image, int x, int y)
{
    const uint32_t pixel = image.GetPixel(x, y);
    // The image holds three channels, so alpha is always 255.
    return NColor32(uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), 255);
}

// ============================================================================
// The texture
// ============================================================================

void RebuildNTSCLUT()
{
    // Loading "Config.ini" runs this before the pipeline made the texture.
    GameRenderHost& host = GameRenderHost::Get();
    // The texture is null until the pipeline has made it.
    NTexture* texture = host.GetRenderObjects().ntscLUT;
    if (texture == nullptr)
        return;
    const QuorvaneSettings& settings = host.GetSettings();
    NColor32 table[kNTSCTableSize];
    // The model table is rebuilt from the current tint and scalars on each call.
    GenerateNTSCPalette(table, settings.tint, settings.iScalar, settings.qScalar);
    NBitmapImage image;
    BuildPaletteLUT(image, table);

    uint8_t* texels = static_cast<uint8_t*>(texture->Lock(0));
    // A failed lock leaves the texture as it was.
    if (texels == nullptr)
        return;
    // Only the overlap of the texture and the 1024 x 32 image is written.
    const int width = texture->width < kNTSCLUTWidth ? texture->width : kNTSCLUTWidth;
    const int height = texture->height < kNTSCLUTHeight ? texture->height : kNTSCLUTHeight;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const NColor32 colour = GetLUTTexel(image, x, y);
            // Rows step by the texture's own width, 4 bytes a texel.
            uint8_t* texel = texels + (size_t(y) * size_t(texture->width) + size_t(x)) * 4;
            texel[0] = colour.r;
            texel[1] = colour.g;
            texel[2] = colour.b;
            texel[3] = 255;
        }
    }
    texture->Unlock(0);
}
