// The ".m3d" model file: reader, writer and tangent frames (see M3D.h).

#include "engine/renderer/M3D.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/ImageBytes.h"
#include "engine/renderer/IndexBuffer.h"

namespace {

// Bytes read per vertex for position, normal, tangent and binormal streams, whatever element size
// the file declares; also the stride of the computed tangent stream.
constexpr int kPositionBytes = 12;  // three floats
constexpr int kColorBytes = 4;
// Tangent frames require TEXCOORD0 at exactly this size.
constexpr int kTexCoordBytes = 8;   // two floats, as the tangent frames read them

// Versions 2.1 and later carry a tangent-frame flag byte right after the header: 2.0 gives false,
// 2.1 and 3.0 give true. The reader and the writer both decide with this one test, so the byte's
// presence always agrees between them.
bool HasFlagByte(uint8_t major, uint8_t minor)
{
    return major > 2 || (major == 2 && minor >= 1);
}

}  // namespace

// Texts used in the reader's log message; a value outside the listed results gives "unknown
// error".
const char* GetM3DResultText(NM3DResult result)
{
    switch (result)
    {
    case M3D_OK: return "no error";
    case M3D_NOT_FOUND: return "file not found";
    case M3D_TRUNCATED_HEADER: return "file shorter than its header";
    case M3D_BAD_MAGIC: return "wrong file signature";
    case M3D_BAD_COUNTS: return "bad stream, vertex or index count";
    case M3D_BAD_INDEX_SIZE: return "unsupported index element size";
    case M3D_TRUNCATED_DATA: return "file shorter than its data";
    case M3D_BAD_INDEX: return "index past the vertices";
    case M3D_BAD_TANGENT_STREAMS: return "tangent frames without position, normal and texture streams";
    }
    return "unknown error";
}

// The reader takes its per-vertex size from the usage. Positions, normals, tangents and binormals
// read 12 bytes, colours read 4, and texture coordinates read 4 or 8 only when the declared size
// matches. Anything else reads 0, so the reader consumes no data bytes for that stream. For
// example, TEXCOORD1 declared with 12 bytes gives 0.
int GetM3DStreamReadSize(uint32_t usage, uint32_t elementSize)
{
    switch (usage)
    {
    case STREAM_USAGE_POSITION:
    case STREAM_USAGE_NORMAL:
    case STREAM_USAGE_TANGENT:
    case STREAM_USAGE_BINORMAL:
        return kPositionBytes;
    case STREAM_USAGE_COLOR:
        return kColorBytes;
    default:
        break;
    }
    if (usage >= STREAM_USAGE_TEXCOORD0 && usage <= STREAM_USAGE_TEXCOORD7 && (elementSize == 4 || elementSize == 8))
        return int(elementSize);
    return 0;
}

// ---- Records --------------------------------------------------------------------

NM3DHeader::NM3DHeader() : ownedData(nullptr)
{
    // Reset deletes ownedData, so the initialiser must null it first.
    Reset();
}

NM3DHeader::~NM3DHeader()
{
    delete[] ownedData;
}

// Restores the current magic and version, so a record filled afterwards is written as the current
// version. It then frees ownedData, which indexData and the stream infos may point into; those
// pointers are cleared along with it.
void NM3DHeader::Reset()
{
    memcpy(magic, kM3DMagic, 4);
    majorVersion = kM3DMajorVersion;
    minorVersion = kM3DMinorVersion;
    reserved[0] = 0;
    reserved[1] = 0;
    streamCount = 0;
    vertexCount = 0;
    indexCount = 0;
    tangentFrameFlag = 0;
    indexElementSize = 0;
    indexData = nullptr;
    streams.setSize(0);
    delete[] ownedData;
    ownedData = nullptr;
}

NM3DModel::NM3DModel() : indices(nullptr), streamData(nullptr)
{
    // Free deletes the two arrays, so they are nulled in the initialiser before the first call.
    Free();
}

NM3DModel::~NM3DModel()
{
    Free();
}

// Both reading paths call this first. Every refusal in ParseM3D either happens before any
// allocation or calls Free again, so a failed read always leaves the model empty.
void NM3DModel::Free()
{
    delete[] indices;
    delete[] streamData;
    indices = nullptr;
    streamData = nullptr;
    streams.setSize(0);
    majorVersion = 0;
    minorVersion = 0;
    tangentFrames = false;
    vertexCount = 0;
    indexCount = 0;
}

// ---- Reading --------------------------------------------------------------------

NM3DResult ParseM3D(const uint8_t* bytes, size_t size, NM3DModel& out)
{
    out.Free();
    if (bytes == nullptr || size < kM3DHeaderSize)
        return M3D_TRUNCATED_HEADER;
    if (memcmp(bytes, kM3DMagic, 4) != 0)
        return M3D_BAD_MAGIC;
    // Bytes 6 and 7 are reserved and not read.
    const uint8_t major = bytes[4];
    const uint8_t minor = bytes[5];
    // Counts are read as signed, so stored values above INT32_MAX turn negative and are refused
    // below.
    const int32_t streamCount = int32_t(LoadLE32(bytes + 8));
    const int32_t vertexCount = int32_t(LoadLE32(bytes + 12));
    const int32_t indexCount = int32_t(LoadLE32(bytes + 16));

    size_t position = kM3DHeaderSize;
    bool tangentFrames = false;
    if (HasFlagByte(major, minor))
    {
        // Cannot underflow: position equals the header size, which size was already checked
        // against.
        if (size - position < 1)
            return M3D_TRUNCATED_DATA;
        tangentFrames = bytes[position++] != 0;
    }
    // The tangent stream is one more than the file holds.
    const int maxFileStreams = NVertexStreamSet::kMaxStreams - (tangentFrames ? 1 : 0);
    // When tangent frames are on, the file may hold at most kMaxStreams - 1 streams, which leaves
    // room for the appended tangent stream.
    if (streamCount < 0 || streamCount > maxFileStreams || vertexCount < 0 || indexCount < 0)
        return M3D_BAD_COUNTS;

    if (size - position < 4)
        return M3D_TRUNCATED_DATA;
    // The index element size is always present. With no indices any value is accepted, and the
    // multiplication by 0 below reads no index bytes.
    const uint32_t indexSize = LoadLE32(bytes + position);
    position += 4;
    if (indexCount > 0 && indexSize != 2 && indexSize != 4)
        return M3D_BAD_INDEX_SIZE;
    // The product is 64-bit so it cannot overflow; for example, 3 indices of size 2 take 6 bytes.
    const uint64_t indexBytes = uint64_t(indexCount) * (indexCount > 0 ? indexSize : 0);
    // Comparing against the remaining bytes, instead of adding to position, keeps the check free
    // of overflow.
    if (indexBytes > size - position)
        return M3D_TRUNCATED_DATA;
    const uint8_t* fileIndices = bytes + position;
    position += size_t(indexBytes);

    // Walk the streams once to check every length before copying.
    struct StreamSpan {
        // Usage as stored, read size from GetM3DStreamReadSize, and the file offset of the
        // stream's data.
        uint32_t usage;
        int readSize;
        size_t offset;
    };
    // streamCount is at most maxFileStreams, which is at most kMaxStreams, so each span fits.
    StreamSpan spans[NVertexStreamSet::kMaxStreams];
    uint64_t streamBytes = 0;
    for (int i = 0; i < streamCount; ++i)
    {
        if (size - position < kM3DStreamHeaderSize)
            return M3D_TRUNCATED_DATA;
        const uint32_t usage = LoadLE32(bytes + position);
        const uint32_t elementSize = LoadLE32(bytes + position + 4);
        position += kM3DStreamHeaderSize;
        // A POSITION stream declared with 16 bytes still reads 12 per vertex.
        const int readSize = GetM3DStreamReadSize(usage, elementSize);
        // For example, 100 colour vertices take 400 bytes.
        const uint64_t dataBytes = uint64_t(vertexCount) * uint64_t(readSize);
        if (dataBytes > size - position)
            return M3D_TRUNCATED_DATA;
        spans[i] = {usage, readSize, position};
        position += size_t(dataBytes);
        // Each span lies inside the file, so this sum is bounded by the file size.
        streamBytes += dataBytes;
    }

    // Tangent frames take the first POSITION, NORMAL and TEXCOORD0 streams,
    // wherever the file puts them; they must be there at those sizes.
    auto findSpan = [&](uint32_t usage) {
        // Returns the first stream with that usage, or -1 when there is none.
        for (int i = 0; i < streamCount; ++i)
            if (spans[i].usage == usage)
                return i;
        return -1;
    };
    const int positionStream = findSpan(STREAM_USAGE_POSITION);
    const int normalStream = findSpan(STREAM_USAGE_NORMAL);
    const int texCoordStream = findSpan(STREAM_USAGE_TEXCOORD0);
    // These size checks ensure ComputeTangentFrames reads 3 floats per vertex of positions and
    // normals and 2 of texture coordinates, all within the copied data.
    if (tangentFrames
        && (positionStream < 0 || normalStream < 0 || texCoordStream < 0
            || spans[positionStream].readSize != kPositionBytes || spans[normalStream].readSize != kPositionBytes
            || spans[texCoordStream].readSize != kTexCoordBytes))
        return M3D_BAD_TANGENT_STREAMS;
    // One vector of 3 floats per vertex, the same size as the positions, placed after the file
    // streams in the same allocation.
    const uint64_t tangentBytes = tangentFrames ? uint64_t(vertexCount) * kPositionBytes : 0;

    // A 4-byte index must still address a vertex through 16 bits.
    for (int32_t i = 0; i < indexCount; ++i)
    {
        const uint32_t index =
            indexSize == 2 ? LoadLE16(fileIndices + size_t(i) * 2) : LoadLE32(fileIndices + size_t(i) * 4);
        // For example, with 10 vertices an index of 10 is refused. A 4-byte index of 70000 is
        // refused however many vertices there are, so the uint16_t narrowing below is exact.
        if (index >= uint32_t(vertexCount) || index > 0xFFFF)
            return M3D_BAD_INDEX;
    }

    // Every size is now bounded by the file's (the tangents by the positions').
    if (indexCount > 0)
    {
        // An allocation failure is reported as truncated data. Nothing else has been allocated
        // yet, so out stays empty.
        out.indices = new (std::nothrow) uint16_t[size_t(indexCount)];
        if (out.indices == nullptr)
            return M3D_TRUNCATED_DATA;
        for (int32_t i = 0; i < indexCount; ++i)
            out.indices[i] = indexSize == 2 ? LoadLE16(fileIndices + size_t(i) * 2)
                                            : uint16_t(LoadLE32(fileIndices + size_t(i) * 4));
    }
    // The file streams plus the tangents. For example, 100 vertices with position, normal and an
    // 8-byte TEXCOORD0 take 1200 + 1200 + 800 = 3200 bytes, plus 1200 for tangents, which is 4400
    // bytes or 1100 floats.
    const uint64_t totalBytes = streamBytes + tangentBytes;
    if (totalBytes > 0)
    {
        // Stream sizes are multiples of 4, so every stream starts float-aligned.
        out.streamData = new (std::nothrow) float[size_t(totalBytes / 4)];
        if (out.streamData == nullptr)
        {
            out.Free();
            return M3D_TRUNCATED_DATA;
        }
    }
    // Copies each stream's data back to back in file order. When nothing is allocated the cursor
    // is null, and no copy happens.
    uint8_t* cursor = reinterpret_cast<uint8_t*>(out.streamData);
    for (int i = 0; i < streamCount; ++i)
    {
        NVertStr descriptor;
        // A stream that reads 0 bytes is still pushed as a default descriptor, so positions in
        // out.streams match the file's order and the indices found by findSpan.
        if (spans[i].readSize > 0)
        {
            const size_t dataBytes = size_t(vertexCount) * size_t(spans[i].readSize);
            if (dataBytes > 0)
                memcpy(cursor, bytes + spans[i].offset, dataBytes);
            // The stride is the read size, not the element size the file declared.
            descriptor.data = cursor;
            descriptor.stride = spans[i].readSize;
            descriptor.usage = StreamUsage(spans[i].usage);
            cursor += dataBytes;
        }
        out.streams.push(descriptor);
    }
    if (tangentFrames)
    {
        // The tangents fill the last vertexCount × 3 floats of the allocation.
        float* tangents = reinterpret_cast<float*>(cursor);
        // Binormals are computed into this temporary buffer and deleted after the call; only the
        // tangents are kept.
        float* binormals = new (std::nothrow) float[size_t(vertexCount) * 3 + 1];
        if (binormals == nullptr)
        {
            out.Free();
            return M3D_TRUNCATED_DATA;
        }
        // The normal stream is passed writable because ComputeTangentFrames stores back the
        // normalised normal of each vertex it frames.
        ComputeTangentFrames(vertexCount, indexCount, out.indices,
                             static_cast<const float*>(out.streams[uint32_t(positionStream)].data),
                             const_cast<float*>(static_cast<const float*>(out.streams[uint32_t(normalStream)].data)),
                             static_cast<const float*>(out.streams[uint32_t(texCoordStream)].data), tangents,
                             binormals);
        delete[] binormals;
        NVertStr descriptor;
        descriptor.data = tangents;
        descriptor.stride = kPositionBytes;
        descriptor.usage = STREAM_USAGE_TANGENT;
        // The tangent stream always comes last, after every file stream.
        out.streams.push(descriptor);
    }
    // Filled only on success; every earlier return leaves these at Free's values.
    out.majorVersion = major;
    out.minorVersion = minor;
    out.tangentFrames = tangentFrames;
    out.vertexCount = vertexCount;
    out.indexCount = indexCount;
    return M3D_OK;
}

NM3DResult ReadM3DFile(const char* path, NM3DModel& out)
{
    out.Free();
    // A null or empty path is reported as not found, like an absent file.
    if (path == nullptr || path[0] == '\0')
        return M3D_NOT_FOUND;
    NStreamMgr* streams = NStreamMgr::GetInstance();
    if (!streams->Exists(path, NStreamMgr::LOOKUP_SOURCES))
        return M3D_NOT_FOUND;
    char* buffer = nullptr;
    int size = -1;
    // A failed read also counts as not found; the buffer is deleted either way.
    if (!streams->ReadFile(path, &buffer, &size, NStreamMgr::LOOKUP_SOURCES, false) || buffer == nullptr || size < 0)
    {
        delete[] buffer;
        return M3D_NOT_FOUND;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer);
    // The warning does not stop the read. ParseM3D refuses no version itself; it only uses the
    // version to decide whether the flag byte is present.
    if (size_t(size) >= kM3DHeaderSize && memcmp(bytes, kM3DMagic, 4) == 0 && bytes[4] < 2)
        ShowMessageBox("M3D versions below 2.0 are no longer supported.", "Error", MESSAGEBOX_ERROR);
    const NM3DResult result = ParseM3D(bytes, size_t(size), out);
    // ParseM3D copies everything it keeps, so the model holds no pointer into this buffer once it
    // is deleted.
    delete[] buffer;
    if (result != M3D_OK)
        NLogger::Log(FormatTempString("M3D: \"%s\" refused: %s.", path, GetM3DResultText(result)));
    return result;
}

// ---- Writing --------------------------------------------------------------------

bool FillM3DHeaderFromData(const NVertStr* descriptors, int streamCount, int vertexCount, const uint16_t* indices,
                           int indexCount, NM3DHeader& record)
{
    // The record is reset first, and every refusal comes before anything is written into it, so a
    // failure leaves it empty.
    record.Reset();
    if (streamCount < 0 || streamCount > NVertexStreamSet::kMaxStreams || vertexCount < 0 || indexCount < 0
        || (streamCount > 0 && descriptors == nullptr) || (indexCount > 0 && indices == nullptr))
        return false;
    // Indices are stored as 2 bytes each. For example, 36 indices and 24 vertices with strides 12
    // and 8 give 72 + 288 + 192 = 552 bytes.
    uint64_t totalBytes = uint64_t(indexCount) * 2;
    for (int i = 0; i < streamCount; ++i)
    {
        const bool hasBytes = descriptors[i].stride > 0 && vertexCount > 0;
        // A stream with stride 0, or a set with no vertices, may carry null data.
        if (descriptors[i].stride < 0 || (hasBytes && descriptors[i].data == nullptr))
            return false;
        totalBytes += uint64_t(descriptors[i].stride) * uint64_t(vertexCount);
    }
    // The bytes must fit in INT32_MAX, the same limit that EncodeM3D enforces.
    if (totalBytes > uint64_t(INT32_MAX))
        return false;
    if (totalBytes > 0)
    {
        record.ownedData = new (std::nothrow) uint8_t[size_t(totalBytes)];
        if (record.ownedData == nullptr)
            return false;
    }

    record.streamCount = streamCount;
    record.vertexCount = vertexCount;
    record.indexCount = indexCount;
    // Always 2, because the input indices are uint16_t.
    record.indexElementSize = 2;
    // One owned buffer holds the indices first and then each stream in order. indexData and every
    // info.data point into it, so they are valid only until the next Reset or the destructor.
    uint8_t* cursor = record.ownedData;
    if (indexCount > 0)
    {
        memcpy(cursor, indices, size_t(indexCount) * 2);
        record.indexData = cursor;
        cursor += size_t(indexCount) * 2;
    }
    record.streams.setSize(uint32_t(streamCount));
    for (int i = 0; i < streamCount; ++i)
    {
        NM3DVertexStreamInfo& info = record.streams[uint32_t(i)];
        const size_t dataBytes = size_t(descriptors[i].stride) * size_t(vertexCount);
        info.usage = uint32_t(descriptors[i].usage);
        // The declared element size is the descriptor's stride; on reading, the usage decides how
        // many of those bytes are taken.
        info.elementSize = uint32_t(descriptors[i].stride);
        info.data = nullptr;
        if (dataBytes > 0)
        {
            memcpy(cursor, descriptors[i].data, dataBytes);
            info.data = cursor;
            cursor += dataBytes;
        }
    }
    return true;
}

// Maps the index buffer and every stream, copies them through FillM3DHeaderFromData, then unmaps
// exactly what it mapped.
bool FillM3DHeader(NVertexStreamSet* streamSet, NIndexBuffer16* indexHolder, NM3DHeader& record)
{
    record.Reset();
    if (streamSet == nullptr || indexHolder == nullptr || indexHolder->buffer == nullptr)
        return false;
    const int streamCount = streamSet->streamCount;
    if (streamCount < 0 || streamCount > NVertexStreamSet::kMaxStreams)
        return false;

    // A mapping is valid only while locked: copy everything, then unlock.
    NVertStr descriptors[NVertexStreamSet::kMaxStreams];
    // Counts the streams actually mapped, so only those are unlocked after a partial failure.
    int locked = 0;
    bool complete = true;
    // Null also when the holder is already locked; in that case nothing else has been mapped yet.
    const uint16_t* indices = LockIndexBuffer16(*indexHolder);
    if (indices == nullptr)
        return false;
    for (; locked < streamCount; ++locked)
    {
        void* data = streamSet->LockStream(locked, false);
        if (data == nullptr)
        {
            complete = false;
            break;
        }
        descriptors[locked].data = data;
        descriptors[locked].stride = streamSet->strides[locked];
        descriptors[locked].usage = streamSet->usages[locked];
    }
    if (complete)
        complete = FillM3DHeaderFromData(descriptors, streamCount, streamSet->vertexCount, indices,
                                         indexHolder->indexCount, record);
    for (int i = 0; i < locked; ++i)
        streamSet->UnlockStream(i);
    // UnlockIndexBuffer16 also rescans the mapped indices for maxIndex.
    UnlockIndexBuffer16(*indexHolder);
    if (!complete)
        record.Reset();
    return complete;
}

bool EncodeM3D(const NM3DHeader& record, NUtilVector<uint8_t>& out)
{
    out.setSize(0);
    // The stored count must match the stream list, or the header would announce a different number
    // of streams than follows.
    if (record.streamCount < 0 || record.vertexCount < 0 || record.indexCount < 0
        || uint32_t(record.streamCount) != record.streams.count)
        return false;
    const uint64_t indexBytes = uint64_t(record.indexCount) * record.indexElementSize;
    if (indexBytes > 0 && record.indexData == nullptr)
        return false;
    // Header, the flag byte, the 4-byte index element size and the indices. The flag byte is
    // counted even for versions that omit it, since this sum serves only as the reservation and
    // the size limit.
    uint64_t totalBytes = kM3DHeaderSize + 1 + 4 + indexBytes;
    for (uint32_t i = 0; i < record.streams.count; ++i)
    {
        const uint64_t dataBytes = uint64_t(record.vertexCount) * record.streams[i].elementSize;
        if (dataBytes > 0 && record.streams[i].data == nullptr)
            return false;
        totalBytes += kM3DStreamHeaderSize + dataBytes;
    }
    if (totalBytes > uint64_t(INT32_MAX))
        return false;

    out.setMinAllocLength(uint32_t(totalBytes));
    AppendBytes(out, record.magic, 4);
    AppendU8(out, record.majorVersion);
    AppendU8(out, record.minorVersion);
    AppendBytes(out, record.reserved, 2);
    AppendLE32(out, uint32_t(record.streamCount));
    AppendLE32(out, uint32_t(record.vertexCount));
    AppendLE32(out, uint32_t(record.indexCount));
    // The flag byte goes where the reader looks for it, and only there.
    if (HasFlagByte(record.majorVersion, record.minorVersion))
        AppendU8(out, record.tangentFrameFlag);
    AppendLE32(out, record.indexElementSize);
    AppendBytes(out, record.indexData, size_t(indexBytes));
    for (uint32_t i = 0; i < record.streams.count; ++i)
    {
        const NM3DVertexStreamInfo& info = record.streams[i];
        AppendLE32(out, info.usage);
        AppendLE32(out, info.elementSize);
        AppendBytes(out, info.data, size_t(uint64_t(record.vertexCount) * info.elementSize));
    }
    out.minAllocLength = 0;
    return true;
}

// The whole file is encoded in memory first, so an inconsistent record fails before any file is
// opened.
bool SaveM3D(const char* path, const NM3DHeader& record)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    NUtilVector<uint8_t> bytes;
    if (!EncodeM3D(record, bytes))
    {
        NLogger::Log(FormatTempString("M3D: \"%s\" not written: inconsistent model record.", path));
        return false;
    }
    NString tempPath;
    FILE* file = BeginReplaceFile(path, tempPath);
    if (file == nullptr)
    {
        NLogger::Log(FormatTempString("M3D: cannot create \"%s\".", path));
        return false;
    }
    // A short write leaves the stream's error flag, which the commit checks.
    fwrite(bytes.items, 1, bytes.count, file);
    if (!CommitReplaceFile(file, tempPath, path))
    {
        NLogger::Log(FormatTempString("M3D: cannot write \"%s\".", path));
        return false;
    }
    return true;
}

// ---- Tangent frames -------------------------------------------------------------

namespace {

struct Vec {
    float x, y, z;
};

// Vector i is the floats at 3i, 3i+1 and 3i+2.
Vec Load3(const float* values, int index) { return {values[index * 3], values[index * 3 + 1], values[index * 3 + 2]}; }

void Store3(float* values, int index, const Vec& v)
{
    values[index * 3] = v.x;
    values[index * 3 + 1] = v.y;
    values[index * 3 + 2] = v.z;
}

Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Scale(const Vec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero or invalid vector (reciprocal length not finite) normalises to zero.
Vec Normalize(const Vec& v)
{
    const float length = sqrtf(Dot(v, v));
    if (!(length > 0.0f) || !std::isfinite(length))
        return {0.0f, 0.0f, 0.0f};
    const float reciprocal = 1.0f / length;
    // A tiny positive length can still overflow the reciprocal to infinity.
    if (!std::isfinite(reciprocal))
        return {0.0f, 0.0f, 0.0f};
    return Scale(v, reciprocal);
}

}  // namespace

// Each vertex takes its frame from the first whole triangle, in index order, that uses it. A
// vertex in no triangle keeps zero tangent and binormal, and its normal is left untouched.
// positions, normals, outTangents and outBinormals must hold 3 floats per vertex, and texCoords 2.
void ComputeTangentFrames(int vertexCount, int indexCount, const uint16_t* indices, const float* positions,
                          float* normals, const float* texCoords, float* outTangents, float* outBinormals)
{
    if (vertexCount < 1)
        return;
    // Zeroed so that vertices skipped below read as zero.
    for (int i = 0; i < vertexCount * 3; ++i)
    {
        outTangents[i] = 0.0f;
        outBinormals[i] = 0.0f;
    }
    // The first corner (in index order) at which each vertex appears.
    int* firstCorner = new (std::nothrow) int[size_t(vertexCount)];
    if (firstCorner == nullptr)
        return;
    for (int i = 0; i < vertexCount; ++i)
        firstCorner[i] = -1;
    // Only whole triangles count: 8 indices give 6 corners, and the last 2 indices are ignored.
    const int cornerCount = indices != nullptr ? indexCount / 3 * 3 : 0;
    for (int corner = 0; corner < cornerCount; ++corner)
    {
        const int vertex = indices[corner];
        // An index past the vertices is ignored here.
        if (vertex < vertexCount && firstCorner[vertex] < 0)
            firstCorner[vertex] = corner;
    }

    for (int vertex = 0; vertex < vertexCount; ++vertex)
    {
        const int corner = firstCorner[vertex];
        if (corner < 0)
            continue;
        // The other two corners are taken in winding order. For corner 7, triangle is 6, next is
        // indices[8] and after is indices[6].
        const int triangle = corner / 3 * 3;
        const int next = indices[triangle + (corner % 3 + 1) % 3];
        const int after = indices[triangle + (corner % 3 + 2) % 3];
        if (next >= vertexCount || after >= vertexCount)
            continue;
        const Vec p0 = Load3(positions, vertex);
        const Vec edge1 = Sub(Load3(positions, next), p0);
        const Vec edge2 = Sub(Load3(positions, after), p0);
        const float du1 = texCoords[next * 2] - texCoords[vertex * 2];
        const float dv1 = texCoords[next * 2 + 1] - texCoords[vertex * 2 + 1];
        const float du2 = texCoords[after * 2] - texCoords[vertex * 2];
        const float dv2 = texCoords[after * 2 + 1] - texCoords[vertex * 2 + 1];

        // A degenerate mapping has no tangent; its frame normalises to zero.
        Vec tangent = {0.0f, 0.0f, 0.0f};
        Vec binormal = {0.0f, 0.0f, 0.0f};
        // Solves the two edges for the texture-space directions: tangent = (edge1·dv2 − edge2·dv1)
        // / det, binormal = (edge2·du1 − edge1·du2) / det.
        const float determinant = du1 * dv2 - du2 * dv1;
        if (determinant != 0.0f)
        {
            const float r = 1.0f / determinant;
            tangent = Scale(Sub(Scale(edge1, dv2), Scale(edge2, dv1)), r);
            binormal = Scale(Sub(Scale(edge2, du1), Scale(edge1, du2)), r);
        }
        const Vec normal = Normalize(Load3(normals, vertex));
        tangent = Normalize(tangent);
        binormal = Normalize(binormal);
        // The tangent is made perpendicular to the normal, then the binormal perpendicular to
        // both; each result is normalised, and a collapsed one becomes zero.
        const Vec orthoTangent = Normalize(Sub(tangent, Scale(normal, Dot(normal, tangent))));
        const Vec orthoBinormal = Normalize(
            Sub(Sub(binormal, Scale(normal, Dot(normal, binormal))), Scale(orthoTangent, Dot(orthoTangent, binormal))));
        Store3(outTangents, vertex, orthoTangent);
        Store3(outBinormals, vertex, orthoBinormal);
        // The normal is written back normalised, but only for vertices that were framed.
        Store3(normals, vertex, normal);
    }
    delete[] firstCorner;
}
