#pragma once
// The ".m3d" model file: its reader, its writer and the records they fill.
//
// Layout (little-endian): ".m3d", major and minor version bytes, 2 reserved
// bytes, stream count, vertex count and index count (signed 32-bit); a
// tangent-frame flag byte in version 2.1 and later; the index element size
// (u32) and the indices; then per stream its usage (StreamUsage, u32), its
// element size (u32) and its vertex data. The reader takes 12 bytes per
// vertex for POSITION, NORMAL, TANGENT and BINORMAL, 4 for COLOR, the element
// size for TEXCOORDn when it is 4 or 8, and nothing for any other stream
// (its header is followed directly by the next stream's).
//
// Reading: ParseM3D checks a whole file held in memory before it copies
// anything: the magic, the counts, the index element size (2, or 4 with
// every index narrowed to 16 bits), every length against the bytes left, and
// every index against the vertex count, so the streams and indices it hands
// over can go straight into a vertex stream set and a 16-bit index buffer:
//
//     NM3DModel model;
//     if (ReadM3DFile(path, model) == M3D_OK)
//         set->Create(model.streams.items, int(model.streams.count), model.vertexCount);
//         CreateIndexBuffer16(holder, model.indices, model.indexCount, false);
//
// With the tangent-frame flag on, the normals (stream 1) are normalised and a
// TANGENT stream computed from the first three streams (positions, normals,
// texture coordinates) is appended.
//
// Writing: a model record (NM3DHeader) is filled from a mesh's buffers or
// from streams in memory, taking its own copy of the data, and EncodeM3D /
// SaveM3D write it.

#include <cstddef>
#include <cstdint>

#include "engine/foundation/UtilVector.h"
#include "engine/renderer/VertexStream.h"

struct NIndexBuffer16;

constexpr uint8_t kM3DMagic[4] = {'.', 'm', '3', 'd'};
constexpr uint8_t kM3DMajorVersion = 2;
constexpr uint8_t kM3DMinorVersion = 1;
constexpr size_t kM3DHeaderSize = 20;
constexpr size_t kM3DStreamHeaderSize = 8;

// One stream of a model record: vertexCount x elementSize bytes at data.
struct NM3DVertexStreamInfo {
    uint32_t usage = STREAM_USAGE_NONE;
    uint32_t elementSize = 0;
    const uint8_t* data = nullptr;
};

// The record SaveM3D writes. Data pointers point either at memory the
// caller keeps alive until the record is written, or into the record's own
// copy made by FillM3DHeader, which lives until the next fill or Reset.
struct NM3DHeader {
    NM3DHeader();
    ~NM3DHeader();
    NM3DHeader(const NM3DHeader&) = delete;
    NM3DHeader& operator=(const NM3DHeader&) = delete;

    // The values of a new record: ".m3d", version 2.1, counts 0, flag off,
    // no indices, no streams; frees the record's own copy.
    void Reset();

    // The 20-byte file header, as stored.
    uint8_t magic[4];
    uint8_t majorVersion;
    uint8_t minorVersion;
    uint8_t reserved[2];
    int32_t streamCount;
    int32_t vertexCount;
    int32_t indexCount;

    uint8_t tangentFrameFlag;
    uint32_t indexElementSize;
    const uint8_t* indexData;  // indexCount x indexElementSize bytes
    NUtilVector<NM3DVertexStreamInfo> streams;

    uint8_t* ownedData;
};

// A parsed file, laid out for NVertexStreamSet::Create and CreateIndexBuffer16.
struct NM3DModel {
    NM3DModel();
    ~NM3DModel();
    NM3DModel(const NM3DModel&) = delete;
    NM3DModel& operator=(const NM3DModel&) = delete;

    void Free();

    uint8_t majorVersion;
    uint8_t minorVersion;
    bool tangentFrames;
    int vertexCount;
    int indexCount;
    uint16_t* indices;  // indexCount entries, each below vertexCount; null for none
    // One descriptor per file stream in file order (an empty one, with no
    // data, stride 0 and usage none, for a stream whose data the reader does
    // not take), then the TANGENT stream when tangentFrames is set.
    NUtilVector<NVertStr> streams;

    float* streamData;  // owns the bytes the descriptors point at
};

enum NM3DResult {
    M3D_OK = 0,
    M3D_NOT_FOUND,
    M3D_TRUNCATED_HEADER,
    M3D_BAD_MAGIC,
    M3D_BAD_COUNTS,
    M3D_BAD_INDEX_SIZE,
    M3D_TRUNCATED_DATA,
    M3D_BAD_INDEX,
    M3D_BAD_TANGENT_STREAMS,
};

// The reason as a short text for the log.
const char* GetM3DResultText(NM3DResult result);

// Bytes per vertex the reader takes for a stream (0: none).
int GetM3DStreamReadSize(uint32_t usage, uint32_t elementSize);

// Reads a whole file held in memory into out (emptied first; left empty on
// any result but M3D_OK). Files below version 2.0 are read in the 2.0 layout.
NM3DResult ParseM3D(const uint8_t* bytes, size_t size, NM3DModel& out);
// Reads a file through the data sources: M3D_NOT_FOUND for a null path or
// one no source holds. A file below version 2.0 is reported in a message
// box and read on; a malformed one is logged.
NM3DResult ReadM3DFile(const char* path, NM3DModel& out);

// Fills a record from a mesh's two buffers, copying their contents while
// they are locked. False (record reset) when either is missing or a buffer
// cannot be locked.
bool FillM3DHeader(NVertexStreamSet* streamSet, NIndexBuffer16* indexHolder, NM3DHeader& record);
// The same from streams and indices in memory (each descriptor's stride is
// its element size). False (record reset) for counts out of range or
// missing data.
bool FillM3DHeaderFromData(const NVertStr* descriptors, int streamCount, int vertexCount, const uint16_t* indices,
                           int indexCount, NM3DHeader& record);

// The bytes SaveM3D writes; false when the record is inconsistent (negative
// counts, a stream count that differs from its stream list, missing data).
bool EncodeM3D(const NM3DHeader& record, NUtilVector<uint8_t>& out);
// Writes the record to a plain path ("<path>.tmp" renamed over it once
// complete); nothing for a null path.
bool SaveM3D(const char* path, const NM3DHeader& record);

// For every vertex, the tangent and binormal of the first triangle (in index
// order) that uses it, made orthonormal to its normalised normal, which is
// written back. Vertices in no triangle get zero vectors and keep their
// normal. Arrays: positions, normals, tangents, binormals 3 floats per
// vertex, texture coordinates 2; indices below vertexCount.
void ComputeTangentFrames(int vertexCount, int indexCount, const uint16_t* indices, const float* positions,
                          float* normals, const float* texCoords, float* outTangents, float* outBinormals);
