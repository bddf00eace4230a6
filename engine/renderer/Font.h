#pragma once
// Bitmap fonts: screen text drawn from a ".uv" glyph file and the font sheet
// of the font's material (a HUD font material).
//
// Game code queues strings during the frame (QueueString,
// QueueShadowedString); the render loop draws them when it reaches the
// font's render group (RenderWith), rebuilding the font's dynamic vertex
// buffers in batches of at most 512 glyph quads per draw call. The engine
// tick (group 1) throws away what the previous frame queued. Text is copied
// into one fixed 8192-byte buffer per font, so queueing allocates nothing.
//
// Coordinates are screen pixels, y downwards, (x, y) the top-left corner of
// the first line; vertices carry y negated. Colours are 0xAARRGGBB words,
// written to the COLOR stream as they are (bytes B, G, R, A in memory).
//
// Text: UTF-8 (the low 16 bits of a code pick its glyph record); a line feed
// starts a new line; an inline glyph escape (0x7F, then the 32-bit ids of a
// device family and a glyph name, see NString) is drawn by the glyph set the
// font's family map names for that family (GlyphSet.h). The layout never
// reads past a text's bytes: a glyph escape or a UTF-8 sequence cut short by
// the end of the text is not taken as a character.
//
// The ".uv" glyph file (little-endian): optional magic "font" and a u32
// version; a signed 32-bit glyph count; 14 metrics words (word 0: the line
// height in pixels); then per glyph its code (u16, or u8 in the layout
// without magic), width (u32), left u, top v, right u, bottom v (floats),
// pre-advance and post-advance (i32).
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/QuadBatch.h"

// The glyph record of one character code.
struct NFontMapping {
    NVec2 topLeft;      // left u, top v
    NVec2 bottomRight;  // right u, bottom v
    float width = 0.0f;        // pixels; also the quad's width
    float preAdvance = 0.0f;   // pixels added to the pen before the quad
    float postAdvance = 0.0f;  // pixels added after the quad's width
};

// ".uv" layout constants.
constexpr uint8_t kGlyphFileMagic[4] = {'f', 'o', 'n', 't'};
constexpr int kGlyphFileMetricsWords = 14;
constexpr size_t kGlyphFileRecordSize = 30;     // with a 16-bit code
constexpr size_t kGlyphFileOldRecordSize = 29;  // with an 8-bit code

enum NGlyphFileResult {
    GLYPH_FILE_OK = 0,
    GLYPH_FILE_NOT_FOUND,
    GLYPH_FILE_TRUNCATED_HEADER,
    GLYPH_FILE_TRUNCATED_RECORDS,  // fewer records than the count says
};

// The reason as a short text for the log.
const char* GetGlyphFileResultText(NGlyphFileResult result);

// Reads a whole ".uv" file held in memory: the metrics words and every record
// into the map (a code already present takes the new record). The count is
// checked against the bytes first: on any result but GLYPH_FILE_OK nothing is
// stored.
NGlyphFileResult ParseGlyphFileBytes(const uint8_t* bytes, size_t size, uint32_t (&outMetrics)[kGlyphFileMetricsWords],
                                     NUtilMap<NFontMapping, unsigned short>& glyphs);

class NFont : public NMesh, public NTickableEngine {
public:
    static constexpr int kTextBufferSize = 8192;
    static constexpr int kMaxVertices = 2048;
    static constexpr int kMaxIndices = 3072;
    static constexpr int kMaxQuadsPerBatch = kMaxVertices / 4;

    struct QueuedString {
        const char* text = nullptr;  // into the text buffer
        float x = 0.0f;
        float y = 0.0f;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float wrapWidth = 0.0f;  // 0: none
        float wrapHeight = 0.0f;
        uint32_t topColor = 0xFF000000;
        uint32_t bottomColor = 0xFF000000;
        int32_t byteLength = 0;  // bytes of the copy, its zero byte not counted
    };

    // No glyphs, empty queue, justify off, line spacing 1; joins the engine
    // tick group and builds the dynamic buffers (once the renderer is up: a
    // font made earlier gets them at the renderer's next device reset).
    NFont();
    ~NFont() override;

    // Reads a ".uv" file through the data sources into the metrics and the
    // glyph map (a code already present takes the new record). A missing or
    // malformed file changes nothing and is logged.
    bool LoadGlyphFile(const char* path);
    // The same over a whole file held in memory.
    NGlyphFileResult ParseGlyphFile(const uint8_t* bytes, size_t size);

    // Queues byteLength bytes of text for this frame. The bottom colour is
    // colour2 only with useColour2. A text longer than the buffer has room
    // for this frame is refused with a "Dev Error" box; earlier strings stay.
    void QueueString(const char* text, int32_t byteLength, uint32_t colour, uint32_t colour2, bool useColour2,
                     float x, float y, float scaleX, float scaleY, float wrapWidth, float wrapHeight);
    // A shadow first (the same text moved by the shadow offset, colour
    // reduced to its alpha byte), then the text itself; one copy of the text.
    void QueueShadowedString(const char* text, int32_t byteLength, uint32_t colour, uint32_t colour2,
                             bool useColour2, float x, float y, float scaleX, float scaleY, float wrapWidth,
                             float wrapHeight, float shadowX, float shadowY);
    // Measures at most length characters (stopping at a zero byte) as they
    // would be drawn; returns where measuring stopped. A length of 0 or less
    // measures nothing. No byte at or past the text's end is read: the end is
    // byteLength bytes on when that is 0 or more, else the first zero byte (a
    // glyph escape holding zero bytes needs its byte length).
    const char* MeasureString(const char* text, int32_t length, float* outWidth, float* outHeight, float scaleX,
                              float scaleY, float wrapWidth, float wrapHeight, int32_t byteLength = -1) const;

    // Draws the queue, then retires it (after the renderer's final draw).
    void RenderWith(NRenderer* renderer, NRenderableInst* instance) override;
    void ReleaseDynamic() override;
    void RenewDynamic() override;
    virtual void EmptyHook() {}
    // Queue count, buffer fill and the last-copy fields back to 0.
    virtual void ClearQueue();

    void PreTick(uint8_t, float) override {}
    // Empties the queue.
    void Tick(uint8_t mask, float timeStep) override;

    // Word 0 of the metrics.
    int32_t GetLineHeight() const { return int32_t(metrics[0]); }
    // The record of a code, or null.
    const NFontMapping* FindMapping(uint16_t code) const;

    uint32_t metrics[kGlyphFileMetricsWords];
    NUtilMap<NFontMapping, unsigned short> glyphs;
    // Device family of a glyph escape -> the glyph-set variant this font uses.
    NUtilMap<NHashedString, NHashedString> familyMap;
    bool justify;
    float lineSpacing;
    NUtilVector<QueuedString> queue;
    int32_t lastLength;       // byte length + 1 of the last copy
    const char* lastSource;   // the caller's pointer of the last copy
    char textBuffer[kTextBufferSize];
    int32_t bufferFill;

private:
    NFont(const NFont&) = delete;
    NFont& operator=(const NFont&) = delete;

    struct Layout;
    // One batch's quads, written and justified here before they are drawn.
    NQuadBatch<kMaxVertices> batch;
};

// The engine's font: "Font_Tahoma_8_256.uv".
class NDefaultFont : public NFont {
public:
    NDefaultFont();
};
