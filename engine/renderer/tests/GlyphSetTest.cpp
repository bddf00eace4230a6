// Glyph sets: the registry, the stock glyph tables, queueing and drawing into
// a render target with the engine's glyph effect from "Engine.ypk".

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/HashedString.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/tests/HUDTestSupport.h"

namespace {

using hudtest::HUDDrawTest;
using hudtest::HUDTestMaterial;

// Destroying the registry after each test is what lets the next test find it empty again, as the
// first lookups below expect.
class GlyphSetTest : public GLTest {
protected:
    void TearDown() override { NGlyphSetMgr::DestroyInstance(); }
};

// A set is found by its family and its name together, so one set can be registered under several
// names and a name can be taken over by another set.
TEST_F(GlyphSetTest, TheRegistryFindsReplacesAndNeverInsertsOnLookup) {
    NGlyphSet first;
    NGlyphSet second;
    const NHashedString family("gen");
    const NHashedString hud("gen_hud");
    const NHashedString menu("gen_menu");

    NGlyphSetMgr* registry = NGlyphSetMgr::GetInstance();
    EXPECT_EQ(NGlyphSetMgr::PeekInstance(), registry);
    // A miss on an empty registry creates no family entry, so the count stays 0.
    EXPECT_EQ(registry->FindGlyphSet(family, hud), nullptr);
    EXPECT_EQ(registry->sets.count, 0u);

    registry->RegisterGlyphSet(&first, family, hud);
    EXPECT_EQ(registry->FindGlyphSet(family, hud), &first);
    EXPECT_EQ(registry->FindGlyphSet(family, menu), nullptr);
    EXPECT_EQ(registry->FindGlyphSet(NHashedString("xbox"), hud), nullptr);
    EXPECT_EQ(registry->sets.count, 1u);
    // The registry is keyed by family first, and each family holds its own table of names.
    EXPECT_EQ(registry->sets[family].count, 1u);

    // Registering the same family and name again replaces the set found there, while the new name
    // "gen_menu" sits beside it.
    registry->RegisterGlyphSet(&second, family, hud);
    registry->RegisterGlyphSet(&first, family, menu);
    EXPECT_EQ(registry->FindGlyphSet(family, hud), &second);
    EXPECT_EQ(registry->FindGlyphSet(family, menu), &first);

    // The registry owns nothing: destroying it leaves the sets alive.
    NGlyphSetMgr::DestroyInstance();
    // Destruction only clears the registry; the sets stay alive on the stack, and the first one
    // still has no glyphs.
    EXPECT_EQ(NGlyphSetMgr::PeekInstance(), nullptr);
    EXPECT_EQ(first.glyphs.count, 0u);
}

TEST_F(GlyphSetTest, TheStockSetsHoldTheirGlyphTables) {
    struct Case {
        const char* name;
        float u, v, width, height, widthFactor;
    };
    NXboxGlyphs xbox;
    NGenGlyphs generic;
    // Both pad sets must hold the same 24-entry table, laid out on cells a quarter wide and an
    // eighth high. For example, "rt" at u 0.75 and v 0.625 is column 3, row 5.
    for (NGlyphSet* pad : {static_cast<NGlyphSet*>(&xbox), static_cast<NGlyphSet*>(&generic)}) {
        EXPECT_EQ(pad->glyphs.count, 24u);
        for (const Case& test : {Case{"a", 0, 0, 0.25f, 0.125f, 1}, Case{"y", 0.75f, 0, 0.25f, 0.125f, 1},
                                 Case{"dp_left", 0.5f, 0.125f, 0.25f, 0.125f, 1},
                                 Case{"lsx-", 0.5f, 0.25f, 0.25f, 0.125f, 1},
                                 Case{"rsy+", 0, 0.375f, 0.25f, 0.125f, 1},
                                 Case{"start", 0.75f, 0.5f, 0.25f, 0.125f, 1},
                                 Case{"rt", 0.75f, 0.625f, 0.25f, 0.125f, 1}}) {
            SCOPED_TRACE(test.name);
            const NGlyph* glyph = pad->FindGlyph(NHashedString(test.name));
            ASSERT_NE(glyph, nullptr);
            EXPECT_EQ(glyph->u, test.u);
            EXPECT_EQ(glyph->v, test.v);
            EXPECT_EQ(glyph->width, test.width);
            EXPECT_EQ(glyph->height, test.height);
            EXPECT_EQ(glyph->widthFactor, test.widthFactor);
            EXPECT_EQ(glyph->heightFactor, 1.0f);
            EXPECT_EQ(glyph->xOffsetFactor, 0.0f);
            EXPECT_EQ(glyph->yOffsetFactor, 0.0f);
        }
    }

    NUIGlyphs ui;
    EXPECT_EQ(ui.glyphs.count, 6u);
    // The UI set uses quarter-by-quarter cells. "s_b" is the odd one out: half a cell wide at u
    // 0.8125, with a widthFactor of 0.5, so it also advances the pen by half.
    for (const Case& test : {Case{"s_l", 0, 0, 0.25f, 0.25f, 1}, Case{"s_m", 0.25f, 0, 0.25f, 0.25f, 1},
                             Case{"s_r", 0.5f, 0, 0.25f, 0.25f, 1}, Case{"s_b", 0.8125f, 0, 0.125f, 0.25f, 0.5f},
                             Case{"c_0", 0, 0.25f, 0.25f, 0.25f, 1}, Case{"c_1", 0.25f, 0.25f, 0.25f, 0.25f, 1}}) {
        SCOPED_TRACE(test.name);
        const NGlyph* glyph = ui.FindGlyph(NHashedString(test.name));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->u, test.u);
        EXPECT_EQ(glyph->v, test.v);
        EXPECT_EQ(glyph->width, test.width);
        EXPECT_EQ(glyph->height, test.height);
        EXPECT_EQ(glyph->widthFactor, test.widthFactor);
    }

    // A name that is taken keeps its first record.
    NGlyph other;
    other.u = 0.5f;
    // AddGlyph under a name that is already taken changes neither the record nor the count.
    ui.AddGlyph(other, NHashedString("s_l"));
    EXPECT_EQ(ui.FindGlyph(NHashedString("s_l"))->u, 0.0f);
    EXPECT_EQ(ui.glyphs.count, 6u);
}

TEST_F(GlyphSetTest, QueueingAdvancesThePenByTheGlyphWidth) {
    NUIGlyphs ui;
    float penX = 10.0f;
    float penY = -20.0f;  // the font's negated form
    // The pen advances by widthFactor times lineHeight times scaleX. For "s_b" that is 0.5 * 8 * 2
    // = 8, so penX goes from 10 to 18.
    ui.QueueGlyph(NHashedString("s_b"), &penX, &penY, 0xFF112233, 0xFF445566, 8.0f, 2.0f, 3.0f, 100, 200, true);
    EXPECT_FLOAT_EQ(penX, 10.0f + 0.5f * 8.0f * 2.0f);
    ui.QueueGlyph(NHashedString("c_0"), &penX, &penY, 0xFF112233, 0xFF445566, 8.0f, 1.0f, 1.0f, 0, 0, false);
    EXPECT_FLOAT_EQ(penX, 18.0f + 8.0f);
    // An unknown name neither moves the pen nor queues anything, which is why the queue holds only
    // two entries.
    ui.QueueGlyph(NHashedString("nothing"), &penX, &penY, 0, 0, 8.0f, 1.0f, 1.0f, 0, 0, true);
    EXPECT_FLOAT_EQ(penX, 26.0f);

    ASSERT_EQ(ui.queue.count, 2u);
    const NGlyphSet::QueuedGlyph& knob = ui.queue[0];
    EXPECT_EQ(knob.penX, 10.0f);
    // The queued record keeps the pen's y with its sign flipped, so -20 is stored as 20.
    EXPECT_EQ(knob.penY, 20.0f);
    EXPECT_EQ(knob.scaleX, 2.0f);
    EXPECT_EQ(knob.scaleY, 3.0f);
    EXPECT_EQ(knob.wrapWidth, 100.0f);
    EXPECT_EQ(knob.topColor, 0xFF112233u);
    EXPECT_EQ(knob.bottomColor, 0xFF445566u);
    EXPECT_EQ(knob.lineHeight, 8.0f);
    EXPECT_EQ(knob.glyph.u, 0.8125f);
    EXPECT_EQ(ui.queue[1].bottomColor, 0xFF112233u);  // one colour without the flag

    float width = 1.0f;
    // MeasureGlyph adds widthFactor times lineHeight times scale, here 1 * 16 * 0.5 = 8, so the
    // width goes from 1 to 9. The unknown name adds nothing.
    ui.MeasureGlyph(NHashedString("s_m"), &width, 16.0f, 0.5f);
    ui.MeasureGlyph(NHashedString("nothing"), &width, 16.0f, 0.5f);
    EXPECT_FLOAT_EQ(width, 9.0f);
}

class GlyphSetDrawTest : public HUDDrawTest {
protected:
    // A fresh pass with the set in its glyph group. The set's atlas is white,
    // so each glyph draws as its solid box.
    void DrawAsBoxes(NGlyphSet& set) {
        // Each call makes a fresh target and pass and replaces the material in boxes. The set
        // keeps a raw pointer to that material, so the fixture must outlive the draw.
        MakePass();
        boxes = std::make_unique<HUDTestMaterial>(hudtest::kGlyphEffect, hudtest::kWhiteFile, hudtest::kWhiteKey,
                                                  kWidth, kHeight);
        set.material = boxes.get();
        renderer()->AddToRenderGroup(&set, NHashedString(kGlyphGroup));
    }

    std::unique_ptr<HUDTestMaterial> boxes;
};

TEST_F(GlyphSetDrawTest, QueuedGlyphsCoverTheirLineHeightTimesScale) {
    NUIGlyphs ui;
    DrawAsBoxes(ui);

    float penX = 10.0f;
    float penY = -20.0f;
    // "c_0" covers a box of lineHeight times scale, 8 * 2 = 16, on each side, from pen (10, 20) to
    // x 26 and y 36. The pen then sits at 26, where "s_b" draws 0.5 * 16 = 8 wide, ending at x 34.
    ui.QueueGlyph(NHashedString("c_0"), &penX, &penY, 0xFFFFFFFF, 0xFFFFFFFF, 8.0f, 2.0f, 2.0f, 0, 0, true);
    ui.QueueGlyph(NHashedString("s_b"), &penX, &penY, 0xFFFFFFFF, 0xFFFFFFFF, 8.0f, 2.0f, 2.0f, 0, 0, true);
    const int callsBefore = hudtest::DrawElementsCallCount();
    Draw();
    // All the queued glyphs go out in a single glDrawElements call.
    EXPECT_EQ(hudtest::DrawElementsCallCount() - callsBefore, 1);
    ReadBack();
    EXPECT_TRUE(LitExactly({{10, 20, 26, 36}, {26, 20, 34, 36}}));
    EXPECT_EQ(ui.queue.count, 0u);

    // A draw that is not the frame's last keeps the queue for the next one.
    penX = 0.0f;
    ui.QueueGlyph(NHashedString("c_1"), &penX, &penY, 0xFFFFFFFF, 0xFFFFFFFF, 4.0f, 1.0f, 1.0f, 0, 0, true);
    // With finalDraw cleared, RenderWith draws but keeps the queue. The flag is set back right
    // after, so later draws empty the queue again.
    renderer()->finalDraw = false;
    ui.RenderWith(renderer(), nullptr);
    renderer()->finalDraw = true;
    EXPECT_EQ(ui.queue.count, 1u);
    // The render group points at this stack-allocated set, so it must be removed before the set
    // goes out of scope.
    renderer()->RemoveFromAllRenderGroups(&ui);
}

TEST_F(GlyphSetDrawTest, OneDrawTakesTheFirst256Glyphs) {
    NXboxGlyphs pad;
    DrawAsBoxes(pad);

    // 300 glyphs of 2 x 2 pixels on a grid of 20 a row, 4 pixels apart.
    std::vector<Box> expected;
    for (int index = 0; index < 300; ++index) {
        // Each glyph is placed from its index on a grid of 20 per row, 4 pixels apart. Index 25,
        // for example, has its pen at (20, -4) and expects a box from (20, 4) to (22, 6).
        float penX = float(index % 20) * 4.0f;
        float penY = -float(index / 20) * 4.0f;
        pad.QueueGlyph(NHashedString("a"), &penX, &penY, 0xFFFFFFFF, 0xFFFFFFFF, 2.0f, 1.0f, 1.0f, 0, 0, true);
        // Only indices below the per-draw limit are expected to be lit.
        if (index < NGlyphSet::kMaxGlyphsPerDraw) {
            const int left = (index % 20) * 4;
            const int top = (index / 20) * 4;
            expected.push_back({left, top, left + 2, top + 2});
        }
    }
    const int callsBefore = hudtest::DrawElementsCallCount();
    Draw();
    EXPECT_EQ(hudtest::DrawElementsCallCount() - callsBefore, 1);
    ReadBack();
    EXPECT_TRUE(LitExactly(expected));
    // The glyphs past the limit are dropped rather than kept for a later draw, since the queue
    // ends empty.
    EXPECT_EQ(pad.queue.count, 0u);
    renderer()->RemoveFromAllRenderGroups(&pad);
}

}  // namespace
