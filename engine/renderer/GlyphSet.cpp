// Glyph sets, the stock sets and the glyph-set registry (see GlyphSet.h).

#include "engine/renderer/GlyphSet.h"

#include "engine/renderer/Renderer.h"

// Glyph records are filed by name in each set. QueueGlyph copies a record, together with the pen
// position, scales and colours, into the queue and moves the pen on. RenderWith later turns the
// queued entries into quads in the batch, draws them, and empties the queue on the renderer's
// final draw. The stock sets fill their records from atlas layout tables in their constructors,
// and NGlyphSetMgr is a singleton, made on first request, that maps a family and a variant to a
// set pointer it does not own. The assertion ties the index capacity to the vertex capacity: 1024
// vertices are 256 quads, and 256 x 6 = 1536.
static_assert(NGlyphSet::kMaxIndices == NGlyphSet::kMaxVertices / 4 * 6, "six indices a quad");

namespace {

// Null until the first GetInstance, and null again after DestroyInstance.
NGlyphSetMgr* glyphSetMgrInstance = nullptr;

}  // namespace

// ============================================================================
// NGlyphSet
// ============================================================================

NGlyphSet::NGlyphSet() {
    queue.noShrink = true;
    // Releases whatever buffers exist, then builds new ones through the batch.
    RenewDynamic();
}

NGlyphSet::~NGlyphSet() {
    ReleaseDynamic();
    // With no renderer left there is no resource list to leave, so this step is skipped.
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->UnregisterResource(this);
    glyphs.clear();
}

void NGlyphSet::AddGlyph(const NGlyph& glyph, const NHashedString& name) {
    // A duplicate name is ignored, so the first record filed under a name stays.
    if (!glyphs.exists(name))
        glyphs.insert(glyph, name);
}

const NGlyph* NGlyphSet::FindGlyph(const NHashedString& name) const {
    // An empty map has no root, so find is only called on a non-null one.
    if (glyphs.root == nullptr)
        return nullptr;
    const auto* node = glyphs.root->find(name);
    return node != nullptr ? &node->value : nullptr;
}

void NGlyphSet::QueueGlyph(const NHashedString& name, float* penX, float* penY, uint32_t topColor,
                           uint32_t bottomColor, float lineHeight, float scaleX, float scaleY, float wrapWidth,
                           float wrapHeight, bool useBottomColor) {
    const NGlyph* glyph = FindGlyph(name);
    // When the name is unknown or either pen pointer is null, nothing is queued and the pen does
    // not move.
    if (glyph == nullptr || penX == nullptr || penY == nullptr)
        return;
    QueuedGlyph queued;
    // The record is copied, so the queue keeps no pointer into the map.
    queued.glyph = *glyph;
    queued.penX = *penX;
    // Turned back into downward screen form; RenderWith negates it again when it builds the quad.
    queued.penY = -*penY;
    queued.scaleX = scaleX;
    queued.scaleY = scaleY;
    queued.wrapWidth = wrapWidth;
    queued.wrapHeight = wrapHeight;
    queued.topColor = topColor;
    queued.bottomColor = useBottomColor ? bottomColor : topColor;
    queued.lineHeight = lineHeight;
    // After the push the pen advances: width factor 1, line height 20 and scale x 1.5 move *penX
    // on by 30.
    queue.push(queued);
    *penX += glyph->widthFactor * lineHeight * scaleX;
}

void NGlyphSet::MeasureGlyph(const NHashedString& name, float* width, float lineHeight, float scaleX) const {
    const NGlyph* glyph = FindGlyph(name);
    // Adds to *width rather than setting it, so a caller measures a whole string by starting from
    // zero and calling once per glyph.
    if (glyph != nullptr && width != nullptr)
        *width += glyph->widthFactor * lineHeight * scaleX;
}

void NGlyphSet::RenderWith(NRenderer* renderer, NRenderableInst*) {
    int vertexCount = 0;
    // The test vertexCount <= 1020 leaves room for exactly one more quad, so at most 256 glyphs
    // are written. Entries past that are never drawn and are dropped when the queue is emptied.
    for (uint32_t index = 0; index < queue.count && vertexCount <= kMaxVertices - 4; ++index) {
        const QueuedGlyph& queued = queue[index];
        const NGlyph& glyph = queued.glyph;
        const float size = queued.lineHeight;
        // Example: pen x 100, x offset 0, scale 1, line height 20 and width factor 0.5 give left
        // 100 and right 110. Vertex y grows upwards, so bottom lies below top by height factor x
        // scale y x line height.
        const float left = queued.penX + glyph.xOffsetFactor * queued.scaleX * size;
        const float right = left + glyph.widthFactor * queued.scaleX * size;
        const float top = -queued.penY - glyph.yOffsetFactor * queued.scaleY * size;
        const float bottom = top - glyph.heightFactor * queued.scaleY * size;
        batch.SetQuad(vertexCount, {left, top, right, bottom},
                      {glyph.u, glyph.v, glyph.u + glyph.width, glyph.v + glyph.height}, {0.0f, 0.0f, 1.0f, 1.0f},
                      queued.topColor, queued.bottomColor);
        vertexCount += 4;
    }
    batch.Draw(renderer, this, vertexCount);

    // With no renderer, or on a pass that is not the final draw, the queue stays, so the same
    // glyphs are drawn again on the next pass.
    if (renderer != nullptr && renderer->finalDraw)
        queue.setSize(0);
}

void NGlyphSet::ReleaseDynamic() { ReleaseBuffers(); }

void NGlyphSet::RenewDynamic() {
    // Releasing first leaves no earlier buffers behind when the batch builds its new ones.
    ReleaseDynamic();
    batch.RenewBuffers(this);
}

// ============================================================================
// The stock sets
// ============================================================================

namespace {

// Pad glyphs in atlas order: row by row, four to a row.
const char* const kPadGlyphNames[24] = {
    "a",     "b",     "x",    "y",         //
    "dp_up", "dp_down", "dp_left", "dp_right",  //
    "lsy+",  "lsy-",  "lsx-", "lsx+",      //
    "rsy+",  "rsy-",  "rsx-", "rsx+",      //
    "lsb",   "rsb",   "back", "start",     //
    "lb",    "rb",    "lt",   "rt",        //
};

// Cell i sits in column i % 4 and row i / 4, so index 5 ("dp_down") gets u 0.25 and v 0.125. The
// offsets stay zero, so each glyph starts at the pen and is one line height square, times the
// scales.
void AddPadGlyphs(NGlyphSet& set) {
    for (int index = 0; index < 24; ++index) {
        NGlyph glyph;
        glyph.u = float(index % 4) * 0.25f;
        glyph.v = float(index / 4) * 0.125f;
        glyph.width = 0.25f;
        glyph.height = 0.125f;
        glyph.widthFactor = 1.0f;
        glyph.heightFactor = 1.0f;
        set.AddGlyph(glyph, NHashedString(kPadGlyphNames[index]));
    }
}

struct UIGlyphEntry {
    const char* name;
    float u;
    float v;
    float atlasWidth;
    float widthFactor;
};

const UIGlyphEntry kUIGlyphs[] = {
    {"s_l", 0.0f, 0.0f, 0.25f, 1.0f},     {"s_m", 0.25f, 0.0f, 0.25f, 1.0f},
    {"s_r", 0.5f, 0.0f, 0.25f, 1.0f},     {"s_b", 0.8125f, 0.0f, 0.125f, 0.5f},
    {"c_0", 0.0f, 0.25f, 0.25f, 1.0f},    {"c_1", 0.25f, 0.25f, 0.25f, 1.0f},
};

}  // namespace

// Both pad sets fill the same 24 names and cells.
NXboxGlyphs::NXboxGlyphs() { AddPadGlyphs(*this); }
NXboxGlyphs::~NXboxGlyphs() = default;

NGenGlyphs::NGenGlyphs() { AddPadGlyphs(*this); }
NGenGlyphs::~NGenGlyphs() = default;

NUIGlyphs::NUIGlyphs() {
    for (const UIGlyphEntry& entry : kUIGlyphs) {
        NGlyph glyph;
        glyph.u = entry.u;
        glyph.v = entry.v;
        glyph.width = entry.atlasWidth;
        glyph.height = 0.25f;
        glyph.widthFactor = entry.widthFactor;
        glyph.heightFactor = 1.0f;
        AddGlyph(glyph, NHashedString(entry.name));
    }
}
NUIGlyphs::~NUIGlyphs() = default;

// ============================================================================
// NGlyphSetMgr
// ============================================================================

NGlyphSetMgr* NGlyphSetMgr::GetInstance() {
    // Created on the first call; every later call returns that same registry.
    if (glyphSetMgrInstance == nullptr)
        glyphSetMgrInstance = new NGlyphSetMgr;
    return glyphSetMgrInstance;
}

NGlyphSetMgr* NGlyphSetMgr::PeekInstance() { return glyphSetMgrInstance; }

void NGlyphSetMgr::DestroyInstance() {
    // Deletes the registry and its maps but none of the registered sets. A later GetInstance makes
    // a new, empty registry.
    delete glyphSetMgrInstance;
    glyphSetMgrInstance = nullptr;
}

void NGlyphSetMgr::RegisterGlyphSet(NGlyphSet* set, const NHashedString& family, const NHashedString& variant) {
    // operator[] creates the family entry and the variant entry when they are missing.
    sets[family][variant] = set;
}

NGlyphSet* NGlyphSetMgr::FindGlyphSet(const NHashedString& family, const NHashedString& variant) const {
    if (sets.root == nullptr)
        return nullptr;
    // Each level is checked for an empty map before find, so a lookup never adds entries.
    const auto* familyNode = sets.root->find(family);
    if (familyNode == nullptr || familyNode->value.root == nullptr)
        return nullptr;
    const auto* variantNode = familyNode->value.root->find(variant);
    return variantNode != nullptr ? variantNode->value : nullptr;
}
