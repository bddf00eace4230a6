// Glyph sets, the stock sets and the glyph-set registry (see GlyphSet.h).

#include "engine/renderer/GlyphSet.h"

#include <cstring>

#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexStream.h"

namespace {

// Stream order of the dynamic set.
enum GlyphStream { STREAM_POSITION, STREAM_TEXCOORD0, STREAM_TEXCOORD1, STREAM_COLOR, STREAM_COUNT };

NGlyphSetMgr* glyphSetMgrInstance = nullptr;

void CopyIntoStream(NVertexStreamSet* streamSet, int streamIndex, const void* data, size_t bytes) {
    if (void* target = streamSet->LockStream(streamIndex, true)) {
        memcpy(target, data, bytes);
        streamSet->UnlockStream(streamIndex);
    }
}

}  // namespace

// ============================================================================
// NGlyphSet
// ============================================================================

NGlyphSet::NGlyphSet() {
    queue.noShrink = true;
    memset(positions, 0, sizeof(positions));
    memset(texCoords, 0, sizeof(texCoords));
    memset(modCoords, 0, sizeof(modCoords));
    for (uint32_t& color : colors)
        color = 0xFF000000;
    RenewDynamic();
}

NGlyphSet::~NGlyphSet() {
    ReleaseDynamic();
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->UnregisterResource(this);
    glyphs.clear();
}

void NGlyphSet::AddGlyph(const NGlyph& glyph, const NHashedString& name) {
    if (!glyphs.exists(name))
        glyphs.insert(glyph, name);
}

const NGlyph* NGlyphSet::FindGlyph(const NHashedString& name) const {
    if (glyphs.root == nullptr)
        return nullptr;
    const auto* node = glyphs.root->find(name);
    return node != nullptr ? &node->value : nullptr;
}

void NGlyphSet::QueueGlyph(const NHashedString& name, float* penX, float* penY, uint32_t topColor,
                           uint32_t bottomColor, float lineHeight, float scaleX, float scaleY, float wrapWidth,
                           float wrapHeight, bool useBottomColor) {
    const NGlyph* glyph = FindGlyph(name);
    if (glyph == nullptr || penX == nullptr || penY == nullptr)
        return;
    QueuedGlyph queued;
    queued.glyph = *glyph;
    queued.penX = *penX;
    queued.penY = -*penY;
    queued.scaleX = scaleX;
    queued.scaleY = scaleY;
    queued.wrapWidth = wrapWidth;
    queued.wrapHeight = wrapHeight;
    queued.topColor = topColor;
    queued.bottomColor = useBottomColor ? bottomColor : topColor;
    queued.lineHeight = lineHeight;
    queue.push(queued);
    *penX += glyph->widthFactor * lineHeight * scaleX;
}

void NGlyphSet::MeasureGlyph(const NHashedString& name, float* width, float lineHeight, float scaleX) const {
    const NGlyph* glyph = FindGlyph(name);
    if (glyph != nullptr && width != nullptr)
        *width += glyph->widthFactor * lineHeight * scaleX;
}

void NGlyphSet::RenderWith(NRenderer* renderer, NRenderableInst* instance) {
    int vertexCount = 0;
    for (uint32_t index = 0; index < queue.count && vertexCount <= kMaxVertices - 4; ++index) {
        const QueuedGlyph& queued = queue[index];
        const NGlyph& glyph = queued.glyph;
        const float size = queued.lineHeight;
        const float left = queued.penX + glyph.xOffsetFactor * queued.scaleX * size;
        const float right = left + glyph.widthFactor * queued.scaleX * size;
        const float top = -queued.penY - glyph.yOffsetFactor * queued.scaleY * size;
        const float bottom = top - glyph.heightFactor * queued.scaleY * size;
        const float cornerX[4] = {left, right, left, right};
        const float cornerY[4] = {top, top, bottom, bottom};
        const float cornerU[4] = {glyph.u, glyph.u + glyph.width, glyph.u, glyph.u + glyph.width};
        const float cornerV[4] = {glyph.v, glyph.v, glyph.v + glyph.height, glyph.v + glyph.height};
        for (int corner = 0; corner < 4; ++corner) {
            const int vertex = vertexCount + corner;
            positions[vertex * 3 + 0] = cornerX[corner];
            positions[vertex * 3 + 1] = cornerY[corner];
            positions[vertex * 3 + 2] = 0.0f;
            texCoords[vertex * 2 + 0] = cornerU[corner];
            texCoords[vertex * 2 + 1] = cornerV[corner];
            modCoords[vertex * 2 + 0] = (corner & 1) != 0 ? 1.0f : 0.0f;
            modCoords[vertex * 2 + 1] = (corner & 2) != 0 ? 1.0f : 0.0f;
            colors[vertex] = corner < 2 ? queued.topColor : queued.bottomColor;
        }
        vertexCount += 4;
    }

    if (vertexCount >= 2 && streamSet != nullptr && indexBuffer != nullptr && renderer != nullptr) {
        CopyIntoStream(streamSet, STREAM_POSITION, positions, size_t(vertexCount) * 3 * sizeof(float));
        CopyIntoStream(streamSet, STREAM_TEXCOORD0, texCoords, size_t(vertexCount) * 2 * sizeof(float));
        CopyIntoStream(streamSet, STREAM_TEXCOORD1, modCoords, size_t(vertexCount) * 2 * sizeof(float));
        CopyIntoStream(streamSet, STREAM_COLOR, colors, size_t(vertexCount) * sizeof(uint32_t));
        renderer->SetVertexStreams(streamSet);
        renderer->SetIndexBuffer(indexBuffer);
        renderer->DrawIndexedTriangles(vertexCount / 2);
    }

    if (renderer != nullptr && renderer->finalDraw)
        queue.setSize(0);
}

void NGlyphSet::ReleaseDynamic() {
    if (streamSet != nullptr) {
        streamSet->Release();
        delete streamSet;
        streamSet = nullptr;
    }
    if (indexBuffer != nullptr) {
        ReleaseIndexBuffer16(*indexBuffer);
        delete indexBuffer;
        indexBuffer = nullptr;
    }
}

void NGlyphSet::RenewDynamic() {
    ReleaseDynamic();
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->RegisterResource(this);
    // GL buffers need the renderer's context.
    if (!renderer->IsInitialised())
        return;
    NVertStr descriptors[STREAM_COUNT];
    descriptors[STREAM_POSITION] = {positions, 3 * int(sizeof(float)), STREAM_USAGE_POSITION, true};
    descriptors[STREAM_TEXCOORD0] = {texCoords, 2 * int(sizeof(float)), STREAM_USAGE_TEXCOORD0, true};
    descriptors[STREAM_TEXCOORD1] = {modCoords, 2 * int(sizeof(float)), STREAM_USAGE_TEXCOORD1, true};
    descriptors[STREAM_COLOR] = {colors, int(sizeof(uint32_t)), STREAM_USAGE_COLOR, true};
    streamSet = new NVertexStreamSet;
    if (!streamSet->Create(descriptors, STREAM_COUNT, kMaxVertices)) {
        delete streamSet;
        streamSet = nullptr;
    }

    // Quads are top-left, top-right, bottom-left, bottom-right.
    uint16_t indices[kMaxIndices];
    for (int quad = 0; quad < kMaxIndices / 6; ++quad) {
        const uint16_t base = uint16_t(quad * 4);
        const uint16_t order[6] = {base, uint16_t(base + 2), uint16_t(base + 1),
                                   uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
        memcpy(&indices[quad * 6], order, sizeof(order));
    }
    indexBuffer = new NIndexBuffer16;
    if (!CreateIndexBuffer16(*indexBuffer, indices, kMaxIndices, false)) {
        delete indexBuffer;
        indexBuffer = nullptr;
    }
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
    if (glyphSetMgrInstance == nullptr)
        glyphSetMgrInstance = new NGlyphSetMgr;
    return glyphSetMgrInstance;
}

NGlyphSetMgr* NGlyphSetMgr::PeekInstance() { return glyphSetMgrInstance; }

void NGlyphSetMgr::DestroyInstance() {
    delete glyphSetMgrInstance;
    glyphSetMgrInstance = nullptr;
}

void NGlyphSetMgr::RegisterGlyphSet(NGlyphSet* set, const NHashedString& family, const NHashedString& variant) {
    sets[family][variant] = set;
}

NGlyphSet* NGlyphSetMgr::FindGlyphSet(const NHashedString& family, const NHashedString& variant) const {
    if (sets.root == nullptr)
        return nullptr;
    const auto* familyNode = sets.root->find(family);
    if (familyNode == nullptr || familyNode->value.root == nullptr)
        return nullptr;
    const auto* variantNode = familyNode->value.root->find(variant);
    return variantNode != nullptr ? variantNode->value : nullptr;
}
