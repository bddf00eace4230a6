// The built engine pack "Engine.ypk": every texture the engine names loads
// with its size, the font sheet matches its ".uv" glyph file, and the glyph
// atlases hold a picture in every cell the glyph tables name.

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/PackFile.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/HUDTestSupport.h"

namespace {

// Shares one mount of the engine pack across all of its tests; SetUp turns a failed mount into a
// failure of each test rather than of the suite.
class EnginePackTest : public GLTest {
protected:
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        // The mount result is kept so that each test's SetUp can report it.
        packMounted = hudtest::MountEnginePack();
    }
    static void TearDownTestSuite() {
        hudtest::UnmountEnginePack();
        GLTest::TearDownTestSuite();
    }
    void SetUp() override {
        GLTest::SetUp();
        // An assertion in SetUp stops the test before its body runs, so no test reads textures
        // from a pack that is not there.
        ASSERT_TRUE(packMounted) << "no engine pack at " << hudtest::kEnginePack;
    }

    // The texture through the engine's loader, or null; released by the test.
    static NTexture* Load(const std::string& file) {
        // The key is "Pack Test " plus the file name, and Release hashes the same string, so a
        // Load and its Release always meet on one entry.
        return NRenderer::GetInstance()->LoadTexture(file.c_str(), NHashedString(("Pack Test " + file).c_str()));
    }
    static void Release(const std::string& file) {
        NRenderer::GetInstance()->ReleaseTexture(NHashedString(("Pack Test " + file).c_str()));
    }

    // Pixels of a cell (texture units) whose alpha is above 0.
    static int DrawnPixels(NTexture* texture, float u, float v, float width, float height) {
        // Level 0 is read as 4 bytes per texel with alpha at byte 3. A failed lock returns -1,
        // which fails every caller's "greater than" check.
        const uint8_t* texels = static_cast<const uint8_t*>(texture->Lock(0));
        if (texels == nullptr)
            return -1;
        // Cell edges go from texture units to pixels by truncation, with no clamp, so the cell
        // must lie inside the texture. For example, u 0.25 and width 0.125 on a 128-wide atlas
        // give columns 32 up to, but not including, 48.
        const int left = int(u * float(texture->width));
        const int top = int(v * float(texture->height));
        const int right = int((u + width) * float(texture->width));
        const int bottom = int((v + height) * float(texture->height));
        int drawn = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                drawn += texels[(size_t(y) * size_t(texture->width) + size_t(x)) * 4 + 3] > 0 ? 1 : 0;
        }
        texture->Unlock(0);
        return drawn;
    }

    // An inline static, so the suite setup and every per-test SetUp read the same flag without a
    // separate definition.
    static inline bool packMounted = false;
};

TEST_F(EnginePackTest, EveryNamedTextureLoadsWithItsSize) {
    struct Case {
        const char* file;
        int width, height;
    };
    // Each file is listed with its expected pixel size; the levelCount check below also requires a
    // single level, with no mip chain.
    const std::vector<Case> named = {
        {"Font_Tahoma_8_256.dds", 256, 256}, {"mod_white.dds", 4, 4},           {"xbox_dxt5.dds", 128, 256},
        {"gen_dxt5.dds", 128, 256},          {"uiglyphs.dds", 128, 128},        {"menu_underlay.dds", 64, 64},
        {"default_title.dds", 256, 128},     {"default_calibration.dds", 256, 128}, {"zlt.dds", 256, 128},
        {"zlt_grid.dds", 64, 64},
    };
    for (const Case& test : named) {
        SCOPED_TRACE(test.file);
        NTexture* texture = Load(test.file);
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->glTexture, nullptr);
        EXPECT_EQ(texture->width, test.width);
        EXPECT_EQ(texture->height, test.height);
        EXPECT_EQ(texture->levelCount, 1);
        Release(test.file);
    }

    // Every texture of the pack, named above or not, loads.
    NPackFile pack;
    // The pack file is opened on its own to list its entries, apart from the stream manager's
    // mount that the loader reads from.
    ASSERT_TRUE(pack.Open(hudtest::kEnginePack));
    NUtilVector<NString> textures;
    pack.ListEntries(textures, "*.dds");
    // The listing must hold at least as many textures as the table above names.
    EXPECT_GE(textures.count, named.size());
    for (uint32_t index = 0; index < textures.count; ++index) {
        const std::string file = textures[index].c_str();
        SCOPED_TRACE(file);
        NTexture* texture = Load(file);
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->glTexture, nullptr);
        EXPECT_GT(texture->width, 0);
        EXPECT_GT(texture->height, 0);
        Release(file);
    }

    // The modulation texture leaves colours as they are.
    NTexture* white = Load("mod_white.dds");
    // 4 by 4 texels at 4 bytes each is 64 bytes. All of them are 0xFF, so modulating by this
    // texture keeps a colour unchanged.
    const uint8_t* texels = static_cast<const uint8_t*>(white->Lock(0));
    ASSERT_NE(texels, nullptr);
    for (int byte = 0; byte < 4 * 4 * 4; ++byte)
        EXPECT_EQ(texels[byte], 0xFF);
    white->Unlock(0);
    Release("mod_white.dds");
}

TEST_F(EnginePackTest, TheFontSheetHoldsEveryGlyphOfItsGlyphFile) {
    NDefaultFont font;
    const int lineHeight = font.GetLineHeight();
    EXPECT_EQ(lineHeight, 16);
    for (int code = 0x20; code <= 0x7E; ++code)
        EXPECT_NE(font.FindMapping(uint16_t(code)), nullptr) << "code " << code;
    EXPECT_NE(font.FindMapping(0xE9), nullptr);   // é
    EXPECT_NE(font.FindMapping(0x416), nullptr);  // Ж

    NTexture* sheet = Load("Font_Tahoma_8_256.dds");
    ASSERT_NE(sheet, nullptr);
    const uint8_t* texels = static_cast<const uint8_t*>(sheet->Lock(0));
    ASSERT_NE(texels, nullptr);
    // Each record is a whole-pixel cell of the line height inside the sheet;
    // no two overlap, and nothing is drawn outside the cells.
    std::vector<int> owner(size_t(sheet->width) * size_t(sheet->height), -1);
    // Each sheet pixel is marked in owner with the code of the glyph whose cell covers it, or -1
    // for none. A pixel that is already marked means two cells overlap.
    for (NUtilMapIter<NFontMapping, unsigned short> it(font.glyphs); it.isValid(); it.next()) {
        const NFontMapping& glyph = it.current->value;
        const float left = glyph.topLeft.x * float(sheet->width);
        const float top = glyph.topLeft.y * float(sheet->height);
        const float right = glyph.bottomRight.x * float(sheet->width);
        const float bottom = glyph.bottomRight.y * float(sheet->height);
        SCOPED_TRACE(it.current->key);
        // Corners must fall on whole pixels; for example, x 0.25 on the 256-wide sheet gives
        // exactly 64.0. These are assertions because the loop below indexes owner with the
        // truncated values.
        ASSERT_EQ(left, float(int(left)));
        ASSERT_EQ(top, float(int(top)));
        EXPECT_EQ(right - left, glyph.width);
        EXPECT_EQ(bottom - top, float(lineHeight));
        ASSERT_GE(left, 0.0f);
        ASSERT_GE(top, 0.0f);
        ASSERT_LE(right, float(sheet->width));
        ASSERT_LE(bottom, float(sheet->height));
        for (int y = int(top); y < int(bottom); ++y) {
            for (int x = int(left); x < int(right); ++x) {
                int& cell = owner[size_t(y) * size_t(sheet->width) + size_t(x)];
                EXPECT_EQ(cell, -1) << "cells overlap at " << x << ", " << y;
                cell = it.current->key;
            }
        }
    }
    // Every pixel outside all cells must have alpha 0, so the sheet holds nothing that no glyph
    // can reach.
    for (int y = 0; y < sheet->height; ++y) {
        for (int x = 0; x < sheet->width; ++x) {
            if (owner[size_t(y) * size_t(sheet->width) + size_t(x)] < 0) {
                ASSERT_EQ(texels[(size_t(y) * size_t(sheet->width) + size_t(x)) * 4 + 3], 0) << x << ", " << y;
            }
        }
    }
    // The sheet is unlocked before DrawnPixels, which locks it again on its own.
    sheet->Unlock(0);
    const NFontMapping* a = font.FindMapping('A');
    // More than 10 drawn pixels in the cell of 'A' shows that the sheet holds real glyph shapes,
    // not just empty cells.
    EXPECT_GT(DrawnPixels(sheet, a->topLeft.x, a->topLeft.y, a->bottomRight.x - a->topLeft.x,
                          a->bottomRight.y - a->topLeft.y),
              10);
    Release("Font_Tahoma_8_256.dds");

    // The font's licence travels with it.
    char* licence = nullptr;
    int size = 0;
    // The licence is looked up in the mounted packs. ReadFile allocates the buffer, which is
    // copied into a string by its size and then freed with delete[].
    ASSERT_TRUE(NStreamMgr::GetInstance()->ReadFile("Font_Tahoma_8_256_LICENSE.txt", &licence, &size,
                                                    NStreamMgr::LOOKUP_PACKS, true));
    const std::string text(licence, size_t(size));
    delete[] licence;
    EXPECT_NE(text.find("fonts-terminus-otb"), std::string::npos);
    EXPECT_NE(text.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
}

TEST_F(EnginePackTest, EveryStockGlyphHasAPictureInItsAtlas) {
    NXboxGlyphs xbox;
    NGenGlyphs generic;
    NUIGlyphs ui;
    struct Case {
        const char* atlas;
        NGlyphSet* set;
    };
    // Each atlas is paired with the glyph set that indexes it. Every glyph's cell, given in
    // texture units, must have more than 20 pixels with nonzero alpha.
    for (const Case& test : {Case{"xbox_dxt5.dds", &xbox}, Case{"gen_dxt5.dds", &generic}, Case{"uiglyphs.dds", &ui}}) {
        NTexture* atlas = Load(test.atlas);
        ASSERT_NE(atlas, nullptr);
        for (NUtilMapIter<NGlyph, NHashedString> it(test.set->glyphs); it.isValid(); it.next()) {
            const NGlyph& glyph = it.current->value;
            EXPECT_GT(DrawnPixels(atlas, glyph.u, glyph.v, glyph.width, glyph.height), 20)
                << test.atlas << ": " << it.current->key.GetString();
        }
        Release(test.atlas);
    }
}

}  // namespace
