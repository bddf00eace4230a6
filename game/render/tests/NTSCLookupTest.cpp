// The NTSC palette lookup on the CPU: the model colour table, the palette
// file's reader with its lenient header and its mends, and the lookup image
// (its corners, ties and the pull of missing entries), from palette files in
// a temporary folder mounted as a data source.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Image.h"
#include "engine/shell/tests/StartupTestSupport.h"
#include "game/render/NTSCLookup.h"

namespace {

const NColor32 kBlack(0, 0, 0, 255);
const NColor32 kGrey(128, 128, 128, 255);

// A RIFF palette: the header, then the count the file claims and the
// entries it holds (which may differ).
std::string PaletteBytes(int claimedCount, const std::vector<NColor32>& entries)
{
    std::string bytes;
    auto u32 = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(value >> (8 * i)));
    };
    auto u16 = [&bytes](uint16_t value) {
        bytes.push_back(char(value));
        bytes.push_back(char(value >> 8));
    };
    bytes += "RIFF";
    u32(uint32_t(16 + entries.size() * 4));
    bytes += "PAL data";
    u32(uint32_t(4 + entries.size() * 4));
    u16(0x0300);
    u16(uint16_t(int16_t(claimedCount)));
    for (const NColor32& entry : entries) {
        bytes.push_back(char(entry.r));
        bytes.push_back(char(entry.g));
        bytes.push_back(char(entry.b));
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<NColor32> GreyPalette(int count)
{
    return std::vector<NColor32>(size_t(count), kGrey);
}

struct ModelTable {
    NColor32 entries[kNTSCTableSize];
};

ModelTable Generate(float tint, float iScalar, float qScalar)
{
    ModelTable table;
    GenerateNTSCPalette(table.entries, tint, iScalar, qScalar);
    return table;
}

bool SameColour(const NColor32& a, const NColor32& b) { return a == b; }

class LookupFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = temp.path + "/";
        NStreamMgr::GetInstance()->AddFolder(folder.c_str());
    }
    void TearDown() override { NStreamMgr::DestroyInstance(); }

    void WritePalette(const std::string& bytes)
    {
        ASSERT_TRUE(WriteFile(folder + kLUTPaletteFileName, bytes));
    }

    NColor32 Texel(int x, int y) const { return GetLUTTexel(image, x, y); }

    programtest::TempFolder temp;
    std::string folder;
    NBitmapImage image;
    ModelTable model = Generate(5.1831856f, 1.75f, 1.0f);
};

TEST(NTSCModelTest, TheGreysAreFixedAndTheDarkColumnOfTheLowRowsIsBlackInEverySetting)
{
    struct Setting {
        float tint;
        float iScalar;
        float qScalar;
    };
    const Setting settings[] = {{5.1831856f, 1.75f, 1.0f}, {0.0f, 0.25f, 4.0f}, {3.0f, 4.0f, 0.25f}, {6.28f, 1.0f, 1.0f}};
    for (const Setting& setting : settings) {
        const ModelTable table = Generate(setting.tint, setting.iScalar, setting.qScalar);
        SCOPED_TRACE(setting.tint);
        EXPECT_TRUE(SameColour(table.entries[13], kBlack));
        EXPECT_TRUE(SameColour(table.entries[16 + 13], kBlack));
        EXPECT_TRUE(SameColour(table.entries[48], NColor32(255, 255, 255, 255))) << "the brightest grey is white";
        for (int row = 0; row < 4; ++row) {
            EXPECT_TRUE(SameColour(table.entries[16 * row + 14], kBlack));
            EXPECT_TRUE(SameColour(table.entries[16 * row + 15], kBlack));
        }
    }
    // A hue at all: row 1's hues are not grey.
    const ModelTable table = Generate(5.1831856f, 1.75f, 1.0f);
    const NColor32& hue = table.entries[16 + 4];
    EXPECT_FALSE(hue.r == hue.g && hue.g == hue.b);
}

TEST(NTSCModelTest, ScalingIAndQTogetherChangesNothingAndBothZeroGiveGreys)
{
    const ModelTable plain = Generate(1.3f, 1.75f, 1.0f);
    for (float factor : {2.0f, 0.5f, 0.25f}) {
        const ModelTable scaled = Generate(1.3f, 1.75f * factor, 1.0f * factor);
        for (int index = 0; index < kNTSCTableSize; ++index)
            EXPECT_TRUE(SameColour(plain.entries[index], scaled.entries[index])) << index << " x" << factor;
    }
    const ModelTable flat = Generate(1.3f, 0.0f, 0.0f);
    for (int row = 0; row < 4; ++row) {
        for (int column = 1; column <= 12; ++column) {
            const NColor32& entry = flat.entries[16 * row + column];
            EXPECT_TRUE(entry.r == entry.g && entry.g == entry.b) << row << ", " << column;
            EXPECT_EQ(entry.a, 255);
        }
    }
    // Mid-grey of row 2: Y 0.654 -> 167.
    EXPECT_EQ(flat.entries[32 + 5].r, 167);
}

TEST(NTSCModelTest, ModelColoursAreOpaqueAndNegativeLuminanceIsBlack)
{
    EXPECT_TRUE(SameColour(YIQToRGBA(-0.117f, 0.5f, 0.5f), kBlack));
    EXPECT_TRUE(SameColour(YIQToRGBA(0.0f, 0.0f, 0.0f), kBlack));
    EXPECT_TRUE(SameColour(YIQToRGBA(0.5f, 0.0f, 0.0f), NColor32(128, 128, 128, 255)));
    EXPECT_TRUE(SameColour(YIQToRGBA(1.0f, 0.0f, 0.0f), NColor32(255, 255, 255, 255)));
    // Chroma far out of gamut is pulled in: a strong orange keeps its hue.
    const NColor32 orange = YIQToRGBA(0.654f, 0.9f, 0.3f);
    EXPECT_EQ(orange.a, 255);
    EXPECT_GT(orange.r, orange.g);
    EXPECT_GT(orange.g, orange.b);
}

// ---- The palette file -----------------------------------------------------------------

TEST(LUTPaletteReaderTest, TheCountIsTrustedOnlyAsFarAsTheBytesGo)
{
    struct Case {
        const char* name;
        int claimed;
        int held;
        int expected;
    };
    const Case cases[] = {
        {"as claimed", 64, 64, 64},
        {"negative count", -3, 64, 0},
        {"zero count", 0, 64, 0},
        {"count beyond the bytes", 64, 10, 10},
        {"more than 256", 300, 300, 256},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::vector<NColor32> colours = GreyPalette(entry.held);
        const std::string bytes = PaletteBytes(entry.claimed, colours);
        NColor32 entries[kLUTPaletteMaxEntries];
        EXPECT_EQ(ReadLUTPalette(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), entries),
                  entry.expected);
        for (int index = 0; index < kLUTPaletteMaxEntries; ++index)
            EXPECT_TRUE(SameColour(entries[index], index < entry.expected ? kGrey : kBlack)) << index;
    }
    // Shorter than the count's place: nothing at all.
    NColor32 entries[kLUTPaletteMaxEntries];
    EXPECT_EQ(ReadLUTPalette(reinterpret_cast<const uint8_t*>("RIFF"), 4, entries), 0);
    EXPECT_EQ(ReadLUTPalette(nullptr, 100, entries), 0);
}

// ---- The lookup image -------------------------------------------------------------------

TEST_F(LookupFileTest, TheCornersHoldTheModelColourOfTheNearestEntry)
{
    std::vector<NColor32> palette = GreyPalette(64);
    palette[16 + 13] = NColor32(0, 0, 0, 255);       // column 13, row 1
    palette[48] = NColor32(255, 255, 255, 255);      // column 0, row 3
    palette[16 + 5] = NColor32(250, 10, 10, 255);    // column 5, row 1
    palette[32 + 1] = NColor32(12, 8, 240, 255);     // column 1, row 2
    WritePalette(PaletteBytes(64, palette));
    BuildPaletteLUT(image, model.entries);
    ASSERT_EQ(image.width, kNTSCLUTWidth);
    ASSERT_EQ(image.height, kNTSCLUTHeight);

    struct Corner {
        int x;
        int y;
        int entry;
        const char* stands;
    };
    const Corner corners[] = {
        {0, 0, 16 + 13, "black"}, {1023, 31, 48, "white"}, {31, 0, 16 + 5, "red"}, {992, 0, 32 + 1, "blue"},
    };
    for (const Corner& corner : corners)
        EXPECT_TRUE(SameColour(Texel(corner.x, corner.y), model.entries[corner.entry])) << corner.stands;
}

TEST_F(LookupFileTest, TiesGoToTheLowerColumnThenTheLowerRow)
{
    std::vector<NColor32> palette = GreyPalette(64);
    // Pure red three times: columns 2 and 1 in row 0, column 1 in row 1.
    palette[2] = NColor32(255, 0, 0, 255);
    palette[16 + 1] = NColor32(255, 0, 0, 255);
    palette[1] = NColor32(255, 0, 0, 255);
    // Pure blue twice in column 3: rows 1 and 0.
    palette[16 + 3] = NColor32(0, 0, 255, 255);
    palette[3] = NColor32(0, 0, 255, 255);
    WritePalette(PaletteBytes(64, palette));
    BuildPaletteLUT(image, model.entries);
    EXPECT_TRUE(SameColour(Texel(31, 0), model.entries[1]));
    EXPECT_TRUE(SameColour(Texel(992, 0), model.entries[3]));
    // The model table's entries differ, or the check would prove nothing.
    EXPECT_FALSE(SameColour(model.entries[1], model.entries[2]));
    EXPECT_FALSE(SameColour(model.entries[3], model.entries[16 + 3]));
}

TEST_F(LookupFileTest, MissingEntriesCountAsBlackAndPullTheDarkTexels)
{
    // All grey: the first candidate (column 0, row 0) answers everything.
    WritePalette(PaletteBytes(64, GreyPalette(64)));
    BuildPaletteLUT(image, model.entries);
    EXPECT_TRUE(SameColour(Texel(0, 0), model.entries[0]));

    // Only 20 entries: entry 32 (column 0, row 2) is missing, so black, and
    // it is the first black candidate.
    WritePalette(PaletteBytes(20, GreyPalette(20)));
    BuildPaletteLUT(image, model.entries);
    EXPECT_TRUE(SameColour(Texel(0, 0), model.entries[32]));
    EXPECT_TRUE(SameColour(Texel(1, 1), model.entries[32]));
    EXPECT_TRUE(SameColour(Texel(1023, 31), model.entries[0])) << "light texels still find the grey";
}

TEST_F(LookupFileTest, WithoutThePaletteFileEveryCandidateIsBlack)
{
    BuildPaletteLUT(image, model.entries);
    ASSERT_EQ(image.width, kNTSCLUTWidth);
    for (int x : {0, 31, 500, 1023})
        EXPECT_TRUE(SameColour(Texel(x, 31), model.entries[0])) << x;
}

}  // namespace

// ---- The game's own palette ------------------------------------------------------------

// Degrees around the colour wheel; -1 for a grey.
float HueOf(const NColor32& c)
{
    const float r = c.r / 255.0f;
    const float g = c.g / 255.0f;
    const float b = c.b / 255.0f;
    const float top = std::max(r, std::max(g, b));
    const float span = top - std::min(r, std::min(g, b));
    if (span <= 0.0f)
        return -1.0f;
    float sixths = 0.0f;
    if (top == r)
        sixths = std::fmod((g - b) / span + 6.0f, 6.0f);
    else if (top == g)
        sixths = (b - r) / span + 2.0f;
    else
        sixths = (r - g) / span + 4.0f;
    return sixths * 60.0f;
}

TEST(GamePaletteTest, EveryHueOfTheArtPaletteShowsOnTheTelevisionAsAboutTheSameHue)
{
    // The built game pack's palette, at the default "Tint", "IScalar" and
    // "QScalar": a column whose colours the signal model turns another way
    // changes the picture's colours when the CRT is switched on.
    NStreamMgr* streams = NStreamMgr::GetInstance();
    ASSERT_TRUE(streams->AddPackFile(QV_BINARY_DIR "/bin/Quorvane.ypk"));
    char* bytes = nullptr;
    int size = 0;
    ASSERT_TRUE(streams->ReadFile(kLUTPaletteFileName, &bytes, &size, NStreamMgr::LOOKUP_SOURCES, false));
    NColor32 palette[kLUTPaletteMaxEntries];
    const int count = ReadLUTPalette(reinterpret_cast<const uint8_t*>(bytes), size_t(size), palette);
    delete[] bytes;
    NStreamMgr::DestroyInstance();
    ASSERT_GE(count, 64);
    const ModelTable model = Generate(5.1831856f, 1.75f, 1.0f);
    for (int row = 0; row < 4; ++row) {
        for (int column = 1; column <= 12; ++column) {
            const int entry = 16 * row + column;
            const float art = HueOf(palette[entry]);
            const float shown = HueOf(model.entries[entry]);
            ASSERT_GE(art, 0.0f) << "entry " << entry << " is a grey";
            const float apart = std::min(std::fabs(art - shown), 360.0f - std::fabs(art - shown));
            EXPECT_LE(apart, 16.0f) << "entry " << std::hex << entry << std::dec << ": hue " << art << " drawn, "
                                    << shown << " on the television";
        }
    }
}
