// Vertex stream sets and the StreamUsage format table.

#include "engine/renderer/VertexStream.h"

#include <GL/glew.h>

#include <climits>
#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Renderer.h"

namespace {

// One row of the format table: components per attribute, the GL component type, whether integer
// components are normalised, and bytes per component. A row's place in kStreamUsageFormats is the
// StreamUsage value it answers.
struct NStreamUsageFormat {
    int componentCount;
    uint32_t glType;
    bool normalized;
    int componentBytes;
};

// Rows 0-14 by semantic; the last row answers every other value.
const NStreamUsageFormat kStreamUsageFormats[] = {
    {3, GL_FLOAT, false, 4},         // POSITION
    {3, GL_FLOAT, false, 4},         // NORMAL
    {3, GL_FLOAT, false, 4},         // TANGENT
    {3, GL_FLOAT, false, 4},         // BINORMAL
    {4, GL_UNSIGNED_BYTE, true, 1},  // COLOR
    {2, GL_FLOAT, false, 4},         // TEXCOORD0
    {2, GL_FLOAT, false, 4},         // TEXCOORD1
    {2, GL_FLOAT, false, 4},         // TEXCOORD2
    {2, GL_FLOAT, false, 4},         // TEXCOORD3
    {2, GL_FLOAT, false, 4},         // TEXCOORD4
    {2, GL_FLOAT, false, 4},         // TEXCOORD5
    {2, GL_FLOAT, false, 4},         // TEXCOORD6
    {2, GL_FLOAT, false, 4},         // TEXCOORD7
    {4, GL_UNSIGNED_BYTE, false, 1}, // BLENDINDICES
    {4, GL_FLOAT, false, 4},         // BLENDWEIGHT
    {-1, GL_FLOAT, false, 0},        // none
};
// Rows 0 to 14 are the semantics and index 15 is the fallback row. STREAM_USAGE_NONE is 16, so it
// also lands on the fallback rather than on a row of its own.
constexpr int kKnownUsages = 15;

// Any index outside 0..14 is sent to row 15, so negative or unknown values never read past the
// table. Usage 16 gives index 16, which fails index < 15, so row 15 answers with -1 components and
// 0 bytes.
const NStreamUsageFormat& FormatOf(StreamUsage usage) {
    const int index = int(usage);
    return kStreamUsageFormats[index >= 0 && index < kKnownUsages ? index : kKnownUsages];
}

}  // namespace

int GetStreamUsageComponentCount(StreamUsage usage) { return FormatOf(usage).componentCount; }
uint32_t GetStreamUsageGLType(StreamUsage usage) { return FormatOf(usage).glType; }
bool IsStreamUsageNormalized(StreamUsage usage) { return FormatOf(usage).normalized; }
int GetStreamUsageComponentBytes(StreamUsage usage) { return FormatOf(usage).componentBytes; }

// Every slot starts null, with stride 0 and no usage, so Release and FindStream can run on a set
// that was never created.
NVertexStreamSet::NVertexStreamSet()
    : vertexCount(0), streamCount(0), declaration(nullptr), dynamic(false) {
    for (int i = 0; i < kMaxStreams; ++i) {
        buffers[i] = nullptr;
        strides[i] = 0;
        usages[i] = STREAM_USAGE_NONE;
    }
}

// The owner releases the set (meshes do so in ReleaseDynamic); the GL calls
// need the context, which may be gone by the time a set is destroyed.
NVertexStreamSet::~NVertexStreamSet() {}

// All descriptors are checked before any field changes, so a refused call leaves the set
// untouched. The last flag is passed on to CreateVertexBuffer and to no other call.
bool NVertexStreamSet::Create(const NVertStr* descriptors, int newStreamCount, int newVertexCount, bool unusedFlag) {
    if (descriptors == nullptr || newStreamCount < 1 || newStreamCount > kMaxStreams || newVertexCount < 1) {
        NLogger::Log(FormatTempString("NVertexStreamSet::Create: %d streams of %d vertices refused", newStreamCount,
                                      newVertexCount));
        return false;
    }
    for (int i = 0; i < newStreamCount; ++i) {
        const NVertStr& stream = descriptors[i];
        // The size is multiplied in 64 bits so the check itself cannot overflow. Stride 64 with
        // 40,000,000 vertices gives 2,560,000,000, which is above INT_MAX and is refused; this
        // keeps the int size computed below from wrapping.
        if (stream.data == nullptr || stream.stride < 1 || int64_t(stream.stride) * newVertexCount > INT_MAX) {
            NLogger::Log(FormatTempString("NVertexStreamSet::Create: stream %d (stride %d) refused", i, stream.stride));
            return false;
        }
    }

    NRenderer* renderer = NRenderer::GetInstance();
    // The counts are stored before any buffer exists, so a failure part-way can call Release,
    // which walks every slot and resets the counts.
    vertexCount = newVertexCount;
    streamCount = newStreamCount;
    dynamic = false;
    for (int i = 0; i < streamCount; ++i) {
        const NVertStr& stream = descriptors[i];
        const int size = stream.stride * vertexCount;
        strides[i] = stream.stride;
        usages[i] = stream.usage;
        // One dynamic stream makes the whole set dynamic, and LockStream reads that single flag
        // for every stream.
        if (stream.dynamic)
            dynamic = true;
        void* data = nullptr;
        // A buffer that was made but could not be mapped is already in buffers[i], so the Release
        // below frees it together with the streams made before it.
        if (renderer->CreateVertexBuffer(size, stream.dynamic, unusedFlag, &buffers[i]))
            data = renderer->LockVertexBuffer(buffers[i], 0, size, false, false);
        if (data == nullptr) {
            NLogger::Log(FormatTempString("NVertexStreamSet::Create: stream %d could not be filled", i));
            Release();
            return false;
        }
        // Copies stride x vertex count bytes from the descriptor, e.g. 12 x 4 = 48 for a quad's
        // positions; the data must be at least that long.
        memcpy(data, stream.data, size_t(size));
        renderer->UnlockVertexBuffer(buffers[i]);
    }
    // The declaration is built from the caller's descriptors, not from the copied strides and
    // usages, and its result is not checked.
    renderer->CreateVertexDeclaration(descriptors, streamCount, &declaration);
    return true;
}

void NVertexStreamSet::Release() {
    // After the renderer is gone (late in shutdown) only the wrappers are left.
    NRenderer* renderer = NRenderer::PeekInstance();
    // The renderer hears of the release while the buffers still exist.
    if (renderer != nullptr)
        renderer->OnVertexStreamsReleased(this);
    // Every one of the kMaxStreams slots is visited, not just the first streamCount, so no buffer
    // is left behind whatever the count says.
    for (int i = 0; i < kMaxStreams; ++i) {
        if (renderer != nullptr)
            renderer->ReleaseVertexBuffer(buffers[i]);
        else if (buffers[i] != nullptr)
            NGLObjMgr::DestroyObject(buffers[i]);
        buffers[i] = nullptr;
        strides[i] = 0;
        usages[i] = STREAM_USAGE_NONE;
    }
    if (declaration != nullptr)
        NGLObjMgr::DestroyObject(declaration);
    declaration = nullptr;
    // With the counts at zero, FindStream answers -1 and LockStream answers null until the next
    // Create.
    vertexCount = 0;
    streamCount = 0;
    dynamic = false;
}

void* NVertexStreamSet::LockStream(int streamIndex, bool writeOnly, bool unusedFlag) {
    if (streamIndex < 0 || streamIndex >= streamCount || buffers[streamIndex] == nullptr)
        return nullptr;
    // The map always covers the whole stream from offset 0. It is write-only only when the set is
    // dynamic and the caller asks for it.
    return NRenderer::GetInstance()->LockVertexBuffer(buffers[streamIndex], 0, strides[streamIndex] * vertexCount,
                                                      dynamic && writeOnly, unusedFlag);
}

void NVertexStreamSet::UnlockStream(int streamIndex) {
    if (streamIndex < 0 || streamIndex >= streamCount)
        return;
    NRenderer::GetInstance()->UnlockVertexBuffer(buffers[streamIndex]);
}

// Streams are searched in order, so when two streams share a usage only the first is ever found.
int NVertexStreamSet::FindStream(StreamUsage usage) const {
    for (int i = 0; i < streamCount; ++i) {
        if (usages[i] == usage)
            return i;
    }
    return -1;
}
