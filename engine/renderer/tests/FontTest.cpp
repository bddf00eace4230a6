// Bitmap fonts: the ".uv" reader, queueing, measuring and drawing with the
// engine's default font from the built "Engine.ypk", read back from a render
// target.

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/tests/HUDTestSupport.h"

// ---- Draw-call counting --------------------------------------------------------
// The engine calls glDrawElements directly, so this definition in the test
// program takes the GL library's place for it: it counts each call and hands
// it on to the library, which draws as usual.

namespace {
int drawElementsCalls = 0;
}

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using DrawElements = void (*)(GLenum, GLsizei, GLenum, const void*);
    static const DrawElements next = reinterpret_cast<DrawElements>(dlsym(RTLD_NEXT, "glDrawElements"));
    ++drawElementsCalls;
    if (next != nullptr)
        next(mode, count, type, indices);
}

int hudtest::DrawElementsCallCount() { return drawElementsCalls; }

namespace {

using hudtest::HUDDrawTest;
using hudtest::HUDTestMaterial;

// ---- ".uv" files ---------------------------------------------------------------

struct UVRecord {
    uint16_t code;
    uint32_t width;
    float u0, v0, u1, v1;
    int32_t pre, post;
};

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

// A glyph file: with magic (version 3, 16-bit codes) or the old layout.
std::vector<uint8_t> GlyphFile(bool magic, int32_t count, uint32_t lineHeight, const std::vector<UVRecord>& records) {
    std::vector<uint8_t> out;
    if (magic) {
        // Byte by byte: GCC 12 at -O2 takes an insert into the empty vector
        // for an overflow.
        for (const char letter : {'f', 'o', 'n', 't'})
            out.push_back(uint8_t(letter));
        PutU32(out, 3);
    }
    PutU32(out, uint32_t(count));
    PutU32(out, lineHeight);
    for (int word = 1; word < 14; ++word)
        PutU32(out, 100 + word);
    for (const UVRecord& record : records) {
        out.push_back(uint8_t(record.code));
        if (magic)
            out.push_back(uint8_t(record.code >> 8));
        PutU32(out, record.width);
        PutFloat(out, record.u0);
        PutFloat(out, record.v0);
        PutFloat(out, record.u1);
        PutFloat(out, record.v1);
        PutU32(out, uint32_t(record.pre));
        PutU32(out, uint32_t(record.post));
    }
    return out;
}

class FontFileTest : public GLTest {};

TEST_F(FontFileTest, GlyphFilesReadInBothLayoutsAndMalformedOnesChangeNothing) {
    const UVRecord a = {0x41, 7, 0.25f, 0.5f, 0.5f, 0.75f, -1, 2};
    const UVRecord zhe = {0x416, 9, 0.0f, 0.0f, 0.125f, 0.25f, 0, 1};
    const UVRecord latin = {0xC9, 6, 0.5f, 0.5f, 0.75f, 0.75f, 1, 0};

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        NGlyphFileResult result;
        int glyphCount;  // after the parse; the font starts with one glyph 'Z'
        uint32_t lineHeight;
    };
    std::vector<uint8_t> truncatedHeader = GlyphFile(true, 0, 16, {});
    truncatedHeader.resize(8 + 40);
    std::vector<uint8_t> oneRecordShort = GlyphFile(true, 2, 16, {a, zhe});
    oneRecordShort.pop_back();
    const std::vector<Case> cases = {
        {"new layout", GlyphFile(true, 2, 16, {a, zhe}), GLYPH_FILE_OK, 3, 16},
        {"old layout, 8-bit codes", GlyphFile(false, 1, 12, {latin}), GLYPH_FILE_OK, 2, 12},
        {"no glyphs", GlyphFile(true, 0, 20, {}), GLYPH_FILE_OK, 1, 20},
        {"negative count", GlyphFile(true, -5, 21, {}), GLYPH_FILE_OK, 1, 21},
        {"a later record of a code wins", GlyphFile(true, 2, 16, {a, {0x5A, 3, 0, 0, 0, 0, 0, 0}}), GLYPH_FILE_OK,
         2, 16},
        {"header cut short", truncatedHeader, GLYPH_FILE_TRUNCATED_HEADER, 1, 99},
        {"magic only", {'f', 'o', 'n', 't', 1}, GLYPH_FILE_TRUNCATED_HEADER, 1, 99},
        {"last record cut short", oneRecordShort, GLYPH_FILE_TRUNCATED_RECORDS, 1, 99},
        {"count far beyond the file", GlyphFile(true, 0x7FFFFFFF, 16, {a}), GLYPH_FILE_TRUNCATED_RECORDS, 1, 99},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        NFont font;
        font.metrics[0] = 99;
        font.glyphs.insert(NFontMapping(), 0x5A);
        EXPECT_EQ(font.ParseGlyphFile(test.bytes.data(), test.bytes.size()), test.result);
        EXPECT_EQ(int(font.glyphs.count), test.glyphCount);
        EXPECT_EQ(font.GetLineHeight(), int32_t(test.lineHeight));
    }

    NFont font;
    const std::vector<uint8_t> bytes = GlyphFile(true, 2, 16, {a, zhe});
    ASSERT_EQ(font.ParseGlyphFile(bytes.data(), bytes.size()), GLYPH_FILE_OK);
    const NFontMapping* mapping = font.FindMapping(0x41);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->width, 7.0f);
    EXPECT_EQ(mapping->topLeft.x, 0.25f);
    EXPECT_EQ(mapping->topLeft.y, 0.5f);
    EXPECT_EQ(mapping->bottomRight.x, 0.5f);
    EXPECT_EQ(mapping->bottomRight.y, 0.75f);
    EXPECT_EQ(mapping->preAdvance, -1.0f);
    EXPECT_EQ(mapping->postAdvance, 2.0f);
    EXPECT_NE(font.FindMapping(0x416), nullptr);
    EXPECT_EQ(font.metrics[13], 113u);

    // Old layout: the code is one byte, the high byte 0.
    NFont old;
    const std::vector<uint8_t> oldBytes = GlyphFile(false, 1, 12, {latin});
    ASSERT_EQ(old.ParseGlyphFile(oldBytes.data(), oldBytes.size()), GLYPH_FILE_OK);
    ASSERT_NE(old.FindMapping(0xC9), nullptr);
    EXPECT_EQ(old.FindMapping(0xC9)->preAdvance, 1.0f);

    EXPECT_FALSE(old.LoadGlyphFile("No Such Font.uv"));
    EXPECT_FALSE(old.LoadGlyphFile(nullptr));
}

// ---- Queueing -------------------------------------------------------------------

class FontQueueTest : public GLTest {};

TEST_F(FontQueueTest, StringsAreCopiedOnceAndAChangedTextIsCopiedAgain) {
    NFont font;
    char text[] = "Hello";
    font.QueueString(nullptr, 5, 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    font.QueueString(text, 0, 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    font.QueueString(text, -3, 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(font.queue.count, 0u);

    // A shadowed string: the shadow first, both on one copy.
    font.QueueShadowedString(text, 5, 0x80FF0000, 0x800000FF, true, 10, 20, 2, 3, 0, 0, 1, 2);
    ASSERT_EQ(font.queue.count, 2u);
    const NFont::QueuedString& shadow = font.queue[0];
    const NFont::QueuedString& main = font.queue[1];
    EXPECT_EQ(shadow.text, main.text);
    EXPECT_EQ(std::string(main.text), "Hello");
    EXPECT_EQ(font.bufferFill, 6);
    EXPECT_EQ(shadow.x, 11.0f);
    EXPECT_EQ(shadow.y, 22.0f);
    EXPECT_EQ(shadow.topColor, 0x80000000u);
    EXPECT_EQ(shadow.bottomColor, 0x80000000u);
    EXPECT_EQ(main.topColor, 0x80FF0000u);
    EXPECT_EQ(main.bottomColor, 0x800000FFu);
    EXPECT_EQ(main.scaleY, 3.0f);

    // The caller rewrites its buffer: the same address now holds other bytes,
    // which must be copied again while the earlier strings keep theirs.
    text[0] = 'J';
    font.QueueString(text, 5, 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    ASSERT_EQ(font.queue.count, 3u);
    EXPECT_EQ(std::string(font.queue[2].text), "Jello");
    EXPECT_EQ(std::string(font.queue[1].text), "Hello");
    EXPECT_EQ(font.bufferFill, 12);
    // The same bytes at the same address again share the copy.
    font.QueueString(text, 5, 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(font.queue[3].text, font.queue[2].text);
    EXPECT_EQ(font.bufferFill, 12);

    font.Tick(TICKGROUP_ENGINE, 0.016f);
    EXPECT_EQ(font.queue.count, 0u);
    EXPECT_EQ(font.bufferFill, 0);
    EXPECT_EQ(font.lastSource, nullptr);
    EXPECT_EQ(font.lastLength, 0);
    // After the tick the old copy is gone: the same pointer is copied anew.
    font.QueueString(text, 5, 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(font.bufferFill, 6);
}

TEST_F(FontQueueTest, TheTextBufferHoldsExactly8192BytesAFrame) {
    NFont font;
    std::vector<char> block(4000, 'x');
    font.QueueString(block.data(), 4000, 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    std::vector<char> rest(8192 - 4001 - 1, 'y');  // ends exactly at 8192 with its zero byte
    font.QueueString(rest.data(), int32_t(rest.size()), 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(font.queue.count, 2u);
    EXPECT_EQ(font.bufferFill, 8192);

    char one = 'z';
    ::testing::internal::CaptureStderr();
    font.QueueString(&one, 1, 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("Font rendering exceeded maximum characters per frame."), std::string::npos);
    EXPECT_NE(reported.find("Dev Error"), std::string::npos);
    EXPECT_EQ(font.queue.count, 2u);
    EXPECT_EQ(font.bufferFill, 8192);
    EXPECT_EQ(font.queue[0].text[0], 'x');
    EXPECT_EQ(font.queue[1].text[0], 'y');
}

// ---- Measuring and drawing with the engine font ---------------------------------

// The escape ids, as NString::ParseImageMarkup writes them.
std::string Escape(const char* family, const char* glyph) {
    const NString markup = NString((std::string("<img>") + family + ":" + glyph + "<img>").c_str()).ParseImageMarkup();
    return std::string(markup.c_str(), size_t(markup.Length()));
}

class FontDrawTest : public HUDDrawTest {
protected:
    void SetUp() override {
        HUDDrawTest::SetUp();
        font = std::make_unique<NDefaultFont>();
        lineHeight = font->GetLineHeight();
        ASSERT_GT(lineHeight, 0);
        const NFontMapping* a = font->FindMapping('A');
        ASSERT_NE(a, nullptr);
        advanceA = a->preAdvance + a->width + a->postAdvance;
    }
    void TearDown() override {
        if (font != nullptr)
            renderer()->RemoveFromAllRenderGroups(font.get());
        font.reset();
        HUDDrawTest::TearDown();
    }

    // The font in the text group with a material over the HUD effect.
    void UseMaterial(HUDTestMaterial& material) {
        font->material = &material;
        renderer()->AddToRenderGroup(font.get(), NHashedString(kTextGroup));
    }

    // The boxes the ".uv" records give for a text without line feeds.
    std::vector<Box> GlyphBoxes(const std::string& text, float x, float y) const {
        std::vector<Box> boxes;
        float pen = x;
        for (const char c : text) {
            const NFontMapping* glyph = font->FindMapping(uint8_t(c));
            pen += glyph->preAdvance;
            boxes.push_back({int(pen), int(y), int(pen + glyph->width), int(y) + lineHeight});
            pen += glyph->width + glyph->postAdvance;
        }
        return boxes;
    }

    std::unique_ptr<NFont> font;
    int lineHeight = 0;
    float advanceA = 0.0f;
};

TEST_F(FontDrawTest, MeasuringFollowsTheGlyphRecordsLinesAndWraps) {
    const float a = advanceA;
    const float line = float(lineHeight);
    struct Case {
        const char* what;
        std::string text;
        int length;
        float wrapWidth, wrapHeight;
        float spacing;
        float width, height;
        int stoppedAt;  // bytes from the start
    };
    const std::vector<Case> cases = {
        {"two glyphs", "AB", 100, 0, 0, 1, 2 * a, line, 2},
        {"a line feed", "A\nAB", 100, 0, 0, 1, 2 * a, 2 * line, 4},
        {"line spacing", "A\nB", 100, 0, 0, 2, a, 3 * line, 3},
        {"character limit", "ABC", 2, 0, 0, 1, 2 * a, line, 2},
        {"empty text", "", 5, 0, 0, 1, 0, line, 0},
        {"no characters", "AB", 0, 0, 0, 1, 0, line, 0},
        {"a wrap width without height", "AB", 100, 100, 0, 1, 0, 0, 0},
        {"words wrap", "AA AAAA", 100, 5 * a, 1000, 1, 4 * a, 2 * line, 7},
        {"a word wider than the wrap width", "AA AAAAAAAAAAAA", 100, 5 * a, 1000, 1, 3 * a,
         std::floor(1000 / line) * line, 3},
        {"ignored bytes and a stray continuation byte", "A\x81\x80" "B", 100, 0, 0, 1, 2 * a, line, 4},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        font->lineSpacing = test.spacing;
        float width = -1.0f;
        float height = -1.0f;
        const char* stopped =
            font->MeasureString(test.text.c_str(), test.length, &width, &height, 1, 1, test.wrapWidth, test.wrapHeight);
        EXPECT_FLOAT_EQ(width, test.width);
        EXPECT_FLOAT_EQ(height, test.height);
        EXPECT_EQ(stopped - test.text.c_str(), test.stoppedAt);
    }
    font->lineSpacing = 1.0f;

    // Scale multiplies both directions.
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureString("AB", 2, &width, &height, 2, 3, 0, 0);
    EXPECT_FLOAT_EQ(width, 4 * a);
    EXPECT_FLOAT_EQ(height, 3 * line);
}

TEST_F(FontDrawTest, MeasuringNeverReadsPastTheText) {
    // Exactly sized buffers: a read past their end is a sanitizer error.
    struct Case {
        const char* what;
        std::vector<char> bytes;
        float widthInA;
    };
    const std::vector<Case> cases = {
        {"a stray escape byte at the end", {'A', 'B', '\x7F'}, 2},
        {"an escape cut short", {'A', '\x7F', '\x01', '\x02'}, 1},
        {"a UTF-8 sequence cut short", {'A', '\xE2', '\x82'}, 1},
        {"a lone lead byte", {'A', '\xC3'}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::unique_ptr<char[]> text(new char[test.bytes.size()]);
        memcpy(text.get(), test.bytes.data(), test.bytes.size());
        float width = -1.0f;
        float height = -1.0f;
        font->MeasureString(text.get(), 100, &width, &height, 1, 1, 0, 0, int32_t(test.bytes.size()));
        EXPECT_FLOAT_EQ(width, test.widthInA * advanceA);
        EXPECT_FLOAT_EQ(height, float(lineHeight));

        // Without a byte length the zero byte ends the text, whatever the
        // character count asks for.
        std::unique_ptr<char[]> terminated(new char[test.bytes.size() + 1]);
        memcpy(terminated.get(), test.bytes.data(), test.bytes.size());
        terminated[test.bytes.size()] = '\0';
        width = -1.0f;
        const char* stopped = font->MeasureString(terminated.get(), 100, &width, &height, 1, 1, 0, 0);
        EXPECT_FLOAT_EQ(width, test.widthInA * advanceA);
        EXPECT_LE(stopped - terminated.get(), ptrdiff_t(test.bytes.size()));
    }
}

TEST_F(FontDrawTest, TextAndALineFeedDrawTheGlyphBoxesOfTheGlyphFile) {
    MakePass();
    // A white element texture turns every glyph into its solid box.
    HUDTestMaterial boxes(hudtest::kFontEffect, hudtest::kWhiteFile, hudtest::kWhiteKey, kWidth, kHeight);
    UseMaterial(boxes);
    const std::string text = "AB\nX";
    font->QueueString(text.c_str(), int32_t(text.size()), 0xFFFFFFFF, 0, false, 4, 2, 1, 1, 0, 0);
    Draw();
    ReadBack();
    std::vector<Box> expected = GlyphBoxes("AB", 4, 2);
    const std::vector<Box> secondLine = GlyphBoxes("X", 4, float(2 + lineHeight));
    expected.insert(expected.end(), secondLine.begin(), secondLine.end());
    EXPECT_TRUE(LitExactly(expected));
    // The final draw retired the queue.
    EXPECT_EQ(font->queue.count, 0u);
    EXPECT_EQ(font->bufferFill, 0);

    // With the font sheet, the box shows the sheet's cell of the glyph.
    HUDTestMaterial sheet(hudtest::kFontEffect, "Font_Tahoma_8_256.dds", "Test Font Sheet", kWidth, kHeight);
    ASSERT_NE(sheet.elementTexture, nullptr);
    font->material = &sheet;
    font->QueueString("A", 1, 0xFFFFFFFF, 0, false, 4, 2, 1, 1, 0, 0);
    Draw();
    ReadBack();
    const NFontMapping* glyph = font->FindMapping('A');
    NTexture* texture = sheet.elementTexture;
    const uint8_t* texels = static_cast<const uint8_t*>(texture->Lock(0));
    ASSERT_NE(texels, nullptr);
    const int cellX = int(glyph->topLeft.x * float(texture->width) + 0.5f);
    const int cellY = int(glyph->topLeft.y * float(texture->height) + 0.5f);
    int shapePixels = 0;
    for (int dy = 0; dy < lineHeight; ++dy) {
        for (int dx = 0; dx < int(glyph->width); ++dx) {
            const size_t texel = (size_t(cellY + dy) * size_t(texture->width) + size_t(cellX + dx)) * 4;
            const bool inSheet = texels[texel + 3] > 128;
            shapePixels += inSheet ? 1 : 0;
            EXPECT_EQ(Lit(4 + int(glyph->preAdvance) + dx, 2 + dy), inSheet) << "at " << dx << ", " << dy;
        }
    }
    texture->Unlock(0);
    EXPECT_GT(shapePixels, 10);
}

TEST_F(FontDrawTest, TopAndBottomColoursAreTheTextsColours) {
    MakePass();
    HUDTestMaterial boxes(hudtest::kFontEffect, hudtest::kWhiteFile, hudtest::kWhiteKey, kWidth, kHeight);
    UseMaterial(boxes);
    // 0xAARRGGBB: red at the top, blue at the bottom.
    font->QueueString("A", 1, 0xFFFF0000, 0xFF0000FF, true, 0, 0, 1, 1, 0, 0);
    font->QueueString("A", 1, 0xFF00FF00, 0xFF0000FF, false, 20, 0, 1, 1, 0, 0);
    Draw();
    ReadBack();
    const int middle = int(advanceA / 2);
    const uint32_t top = Pixel(middle, 0);
    const uint32_t bottom = Pixel(middle, lineHeight - 1);
    EXPECT_GT(top >> 24, 0xE0u) << std::hex << top;
    EXPECT_LT((top >> 8) & 0xFF, 0x20u) << std::hex << top;
    EXPECT_GT((bottom >> 8) & 0xFF, 0xE0u) << std::hex << bottom;
    EXPECT_LT(bottom >> 24, 0x20u) << std::hex << bottom;
    // Without the second colour the top colour colours the whole glyph.
    EXPECT_EQ(Pixel(20 + middle, lineHeight - 1), 0x00FF00FFu);
}

TEST_F(FontDrawTest, MoreGlyphsThanABatchTakeFurtherDrawCalls) {
    MakePass(512, 256);
    HUDTestMaterial boxes(hudtest::kFontEffect, hudtest::kWhiteFile, hudtest::kWhiteKey, 512, 256);
    UseMaterial(boxes);
    const int perLine = 50;
    struct Case {
        int glyphs;
        int drawCalls;
    };
    for (const Case test : {Case{1, 1}, Case{512, 1}, Case{513, 2}, Case{590, 2}, Case{1024, 2}, Case{1025, 3}}) {
        SCOPED_TRACE(test.glyphs);
        std::string text;
        for (int glyph = 0; glyph < test.glyphs; ++glyph) {
            text += 'A';
            if (glyph % perLine == perLine - 1)
                text += '\n';
        }
        font->QueueString(text.c_str(), int32_t(text.size()), 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
        const int callsBefore = hudtest::DrawElementsCallCount();
        Draw();
        EXPECT_EQ(hudtest::DrawElementsCallCount() - callsBefore, test.drawCalls);
        if (test.glyphs != 590)
            continue;
        // Every glyph lands where the pen left off, across the batch boundary.
        ReadBack();
        std::vector<Box> expected;
        for (int row = 0; row * perLine < test.glyphs; ++row) {
            const int count = std::min(perLine, test.glyphs - row * perLine);
            expected.push_back({0, row * lineHeight, int(float(count) * advanceA), (row + 1) * lineHeight});
        }
        EXPECT_TRUE(LitExactly(expected));
    }
}

TEST_F(FontDrawTest, AGlyphEscapeDrawsItsGlyphFromTheFontsGlyphSet) {
    MakePass();
    HUDTestMaterial boxes(hudtest::kFontEffect, hudtest::kWhiteFile, hudtest::kWhiteKey, kWidth, kHeight);
    HUDTestMaterial glyphBoxes(hudtest::kGlyphEffect, hudtest::kWhiteFile, hudtest::kWhiteKey, kWidth, kHeight);
    UseMaterial(boxes);
    NXboxGlyphs pad;
    pad.material = &glyphBoxes;
    renderer()->AddToRenderGroup(&pad, NHashedString(kGlyphGroup));
    NGlyphSetMgr::GetInstance()->RegisterGlyphSet(&pad, NHashedString("xbox"), NHashedString("xbox_test"));
    font->familyMap[NHashedString("xbox")] = NHashedString("xbox_test");

    // The escape draws the set's glyph, one line height square, and moves
    // the pen; an escape of a family the font does not map draws nothing.
    const std::string mapped = "A" + Escape("xbox", "a") + "B";
    const std::string unmapped = "A" + Escape("pad", "a") + "B";
    font->QueueString(mapped.c_str(), int32_t(mapped.size()), 0xFFFFFFFF, 0, false, 2, 2, 1, 1, 0, 0);
    font->QueueString(unmapped.c_str(), int32_t(unmapped.size()), 0xFFFFFFFF, 0, false, 2, 40, 1, 1, 0, 0);
    // The escape's ids may hold zero bytes: measuring needs the byte length.
    float width = 0.0f;
    font->MeasureString(mapped.c_str(), 3, &width, nullptr, 1, 1, 0, 0, int32_t(mapped.size()));
    EXPECT_FLOAT_EQ(width, 2 * advanceA + float(lineHeight));
    font->MeasureString(unmapped.c_str(), 3, &width, nullptr, 1, 1, 0, 0, int32_t(unmapped.size()));
    EXPECT_FLOAT_EQ(width, 2 * advanceA);
    Draw();
    ReadBack();

    const int a = int(advanceA);
    const int lh = lineHeight;
    EXPECT_TRUE(LitExactly({{2, 2, 2 + a, 2 + lh},
                            {2 + a, 2, 2 + a + lh, 2 + lh},
                            {2 + a + lh, 2, 2 + 2 * a + lh, 2 + lh},
                            {2, 40, 2 + 2 * a, 40 + lh}}));
    EXPECT_EQ(pad.queue.count, 0u);
    renderer()->RemoveFromAllRenderGroups(&pad);
    NGlyphSetMgr::DestroyInstance();
}

TEST_F(FontDrawTest, AStrayEscapeOrCutSequenceEndsItsStringOnly) {
    MakePass();
    HUDTestMaterial boxes(hudtest::kFontEffect, hudtest::kWhiteFile, hudtest::kWhiteKey, kWidth, kHeight);
    UseMaterial(boxes);
    // Were the escape's ids read past its string, they would swallow the
    // next string's bytes in the text buffer.
    const char stray[] = {'A', 'B', '\x7F'};
    const char cut[] = {'A', '\xE2', '\x82'};
    font->QueueString(stray, 3, 0xFFFFFFFF, 0, false, 0, 0, 1, 1, 0, 0);
    font->QueueString("CD", 2, 0xFFFFFFFF, 0, false, 0, 20, 1, 1, 0, 0);
    font->QueueString(cut, 3, 0xFFFFFFFF, 0, false, 0, 40, 1, 1, 0, 0);
    font->QueueString("E", 1, 0xFFFFFFFF, 0, false, 0, 60, 1, 1, 0, 0);
    Draw();
    ReadBack();
    std::vector<Box> expected = GlyphBoxes("AB", 0, 0);
    for (const auto& [text, y] : {std::pair<const char*, float>{"CD", 20}, {"A", 40}, {"E", 60}}) {
        const std::vector<Box> more = GlyphBoxes(text, 0, y);
        expected.insert(expected.end(), more.begin(), more.end());
    }
    EXPECT_TRUE(LitExactly(expected));
}

TEST_F(FontDrawTest, JustifySpreadsAWrappedLineAndLeavesASingleGlyph) {
    MakePass();
    HUDTestMaterial boxes(hudtest::kFontEffect, hudtest::kWhiteFile, hudtest::kWhiteKey, kWidth, kHeight);
    UseMaterial(boxes);
    font->justify = true;
    const float wrap = 5.5f * advanceA;
    const int a = int(advanceA);
    const int lh = lineHeight;
    // 0x01 breaks words and draws nothing. "AB" is spread: its last glyph
    // moves right by the whole free width. "A" alone has no gap to spread
    // into and stays; its too-wide word never fits, so the rest is dropped.
    const std::string spread = "AB\x01" "CCCC";
    const std::string single = "A\x01" "CCCCCC";
    font->QueueString(spread.c_str(), int32_t(spread.size()), 0xFFFFFFFF, 0, false, 0, 0, 1, 1, wrap, 1000);
    font->QueueString(single.c_str(), int32_t(single.size()), 0xFFFFFFFF, 0, false, 0, 60, 1, 1, wrap, 1000);
    Draw();
    ReadBack();
    const int free = int(wrap) - 2 * a;
    EXPECT_TRUE(LitExactly({{0, 0, a, lh},
                            {a + free, 0, 2 * a + free, lh},
                            {0, lh, 4 * a, 2 * lh},
                            {0, 60, a, 60 + lh}}));
}

}  // namespace
