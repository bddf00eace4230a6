#pragma once
// Vertex streams: one GL array buffer per vertex attribute stream (position,
// colour, texture coordinates ...), grouped in a stream set with a copy of
// the stream descriptors. Meshes, fonts, glyph sets and quads own one set
// each and draw it with an index buffer (IndexBuffer.h) through NRenderer.
//
// StreamUsage is the semantic of a stream; the same numbers name vertex
// attributes in effect files and streams in mesh files. The format of an
// attribute follows from its semantic (the StreamUsage table below), its
// component count from the stream's stride.

#include <cstdint>

class NGLObjectVertexBuffer;
class NGLObjectVertexDeclaration;

enum StreamUsage : int32_t {
    STREAM_USAGE_POSITION = 0,
    STREAM_USAGE_NORMAL = 1,
    STREAM_USAGE_TANGENT = 2,
    STREAM_USAGE_BINORMAL = 3,
    STREAM_USAGE_COLOR = 4,
    STREAM_USAGE_TEXCOORD0 = 5,
    STREAM_USAGE_TEXCOORD1 = 6,
    STREAM_USAGE_TEXCOORD2 = 7,
    STREAM_USAGE_TEXCOORD3 = 8,
    STREAM_USAGE_TEXCOORD4 = 9,
    STREAM_USAGE_TEXCOORD5 = 10,
    STREAM_USAGE_TEXCOORD6 = 11,
    STREAM_USAGE_TEXCOORD7 = 12,
    STREAM_USAGE_BLENDINDICES = 13,
    STREAM_USAGE_BLENDWEIGHT = 14,
    STREAM_USAGE_NONE = 16,
};

// Attribute format of a semantic. Any value outside 0..14 answers as
// STREAM_USAGE_NONE: -1 components, GL_FLOAT, not normalised, 0 bytes.
int GetStreamUsageComponentCount(StreamUsage usage);
uint32_t GetStreamUsageGLType(StreamUsage usage);
bool IsStreamUsageNormalized(StreamUsage usage);
int GetStreamUsageComponentBytes(StreamUsage usage);

// One stream as the mesh code hands it over.
struct NVertStr {
    const void* data = nullptr;  // stride x vertex count bytes, copied at creation
    int stride = 0;              // bytes per vertex of this stream
    StreamUsage usage = STREAM_USAGE_NONE;
    bool dynamic = false;        // rewritten while in use
};

class NVertexStreamSet {
public:
    static constexpr int kMaxStreams = 16;

    NVertexStreamSet();
    ~NVertexStreamSet();

    // Makes one buffer per descriptor and fills it with the descriptor's
    // data. False (nothing made) for a stream count outside 1..16, a vertex
    // count below 1, a stride below 1, a null data pointer, or a buffer size
    // that does not fit an int. The last flag is kept for callers and unused.
    bool Create(const NVertStr* descriptors, int streamCount, int vertexCount, bool unusedFlag = false);
    // Frees every buffer and the declaration; the set is empty afterwards.
    void Release();

    // Maps the whole stream (stride x vertex count bytes): write-only when the
    // set is dynamic and writeOnly is set, else read-write. Null for a stream
    // index that is not in use or when GL refuses the map.
    void* LockStream(int streamIndex, bool writeOnly, bool unusedFlag = false);
    void UnlockStream(int streamIndex);

    // Index of the first stream with that usage, or -1.
    int FindStream(StreamUsage usage) const;

    NGLObjectVertexBuffer* buffers[kMaxStreams];
    int strides[kMaxStreams];
    StreamUsage usages[kMaxStreams];
    int vertexCount;
    int streamCount;
    NGLObjectVertexDeclaration* declaration;
    bool dynamic;

private:
    NVertexStreamSet(const NVertexStreamSet&) = delete;
    NVertexStreamSet& operator=(const NVertexStreamSet&) = delete;
};
