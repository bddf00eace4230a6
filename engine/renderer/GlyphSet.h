#pragma once
// Glyph sets: small named pictures (controller buttons, menu slider pieces)
// cut from one texture atlas and drawn inside text.
//
// A font that meets a glyph escape (0x7F, a device family id, a glyph name
// id) looks the set up in NGlyphSetMgr under (family, the variant the font
// uses for that family) and asks it to queue the glyph at the font's pen.
// The set draws everything queued for it, in one draw call of at most 256
// glyphs, when the render loop reaches the set's own render group; the
// atlas belongs to the set's material (a HUD glyph material).
//
// Positions are screen pixels with y negated (vertex y = -screen y), the
// convention the HUD effects map to the screen. Colours are 0xAARRGGBB
// words, written to the COLOR stream as they are.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/QuadBatch.h"

// One glyph of an atlas. Atlas values in texture units; factors are
// multiples of the line height the glyph is drawn with.
struct NGlyph {
    float u = 0.0f;  // top-left corner
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float widthFactor = 0.0f;   // size on screen
    float heightFactor = 0.0f;
    float xOffsetFactor = 0.0f;  // top-left corner from the pen
    float yOffsetFactor = 0.0f;
};

class NGlyphSet : public NMesh {
public:
    static constexpr int kMaxVertices = 1024;
    static constexpr int kMaxIndices = 1536;
    static constexpr int kMaxGlyphsPerDraw = kMaxVertices / 4;

    struct QueuedGlyph {
        NGlyph glyph;
        float penX = 0.0f;  // screen pixels, y downwards
        float penY = 0.0f;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float wrapWidth = 0.0f;  // carried, not used by the set
        float wrapHeight = 0.0f;
        uint32_t topColor = 0xFF000000;
        uint32_t bottomColor = 0xFF000000;
        float lineHeight = 0.0f;
    };

    // No glyphs, empty queue; builds the dynamic buffers (once the renderer
    // is up: a set made earlier gets them at the renderer's next reset).
    NGlyphSet();
    // Releases the buffers and leaves the renderer's resource list.
    ~NGlyphSet() override;

    // Files the glyph under the name unless the name is taken (the first
    // record stays).
    void AddGlyph(const NGlyph& glyph, const NHashedString& name);
    // The record of that name, or null.
    const NGlyph* FindGlyph(const NHashedString& name) const;

    // Queues the named glyph at the pen and advances *penX by its width
    // factor x line height x scale x. penY comes in the font's negated form.
    // Without useBottomColor the top colour colours both edges. A name
    // without a record does nothing.
    void QueueGlyph(const NHashedString& name, float* penX, float* penY, uint32_t topColor, uint32_t bottomColor,
                    float lineHeight, float scaleX, float scaleY, float wrapWidth, float wrapHeight,
                    bool useBottomColor);
    // Adds the glyph's width (as QueueGlyph advances) to *width; nothing for
    // a name without a record.
    void MeasureGlyph(const NHashedString& name, float* width, float lineHeight, float scaleX) const;

    // Draws the first 256 queued glyphs in one call; the queue is emptied
    // after the renderer's final draw of the frame.
    void RenderWith(NRenderer* renderer, NRenderableInst* instance) override;
    void ReleaseDynamic() override;
    void RenewDynamic() override;

    NUtilMap<NGlyph, NHashedString> glyphs;
    NUtilVector<QueuedGlyph> queue;

private:
    NGlyphSet(const NGlyphSet&) = delete;
    NGlyphSet& operator=(const NGlyphSet&) = delete;

    // The quads as written before upload, kept in the set so that a draw
    // allocates nothing.
    NQuadBatch<kMaxVertices> batch;
};

// Controller buttons of one pad family (atlas of NXboxGlyphsMaterial), and
// the same names for a generic pad (atlas of NGenGlyphsMaterial): 24 glyphs
// in cells 0.25 wide and 0.125 high, four to a row.
class NXboxGlyphs : public NGlyphSet {
public:
    NXboxGlyphs();
    ~NXboxGlyphs() override;
};

class NGenGlyphs : public NGlyphSet {
public:
    NGenGlyphs();
    ~NGenGlyphs() override;
};

// Menu pieces: slider track ("s_l", "s_m", "s_r"), slider knob ("s_b") and
// check box ("c_0", "c_1").
class NUIGlyphs : public NGlyphSet {
public:
    NUIGlyphs();
    ~NUIGlyphs() override;
};

// The registry of glyph sets by device family and set variant. It does not
// own the sets: an owner unregisters nothing, it destroys the registry at
// shutdown or keeps its sets alive while they are registered.
class NGlyphSetMgr {
public:
    static NGlyphSetMgr* GetInstance();
    // The registry or null; creates nothing.
    static NGlyphSetMgr* PeekInstance();
    static void DestroyInstance();

    // registry[family][variant] = set, replacing an earlier entry.
    void RegisterGlyphSet(NGlyphSet* set, const NHashedString& family, const NHashedString& variant);
    // Null when the family or the variant has no entry; inserts nothing.
    NGlyphSet* FindGlyphSet(const NHashedString& family, const NHashedString& variant) const;

    NUtilMap<NUtilMap<NGlyphSet*, NHashedString>, NHashedString> sets;

private:
    NGlyphSetMgr() = default;
    ~NGlyphSetMgr() = default;
    NGlyphSetMgr(const NGlyphSetMgr&) = delete;
    NGlyphSetMgr& operator=(const NGlyphSetMgr&) = delete;
};
