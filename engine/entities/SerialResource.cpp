// The save store, and the ".ysd" reader and writer.

#include "engine/entities/SerialResource.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/ImageBytes.h"

namespace {

NSerialResource* gSerialResource = nullptr;

// The smallest node encoding: an empty name and two counts.
constexpr uint64_t kMinimumNodeBytes = 12;
// Two empty texts.
constexpr uint64_t kMinimumPairBytes = 8;

// ============================================================================
// Reading
// ============================================================================

// A read position in the file's bytes. Every read checks the bytes left.
struct SaveBytes {
    const uint8_t* bytes;
    size_t size;
    size_t at;

    uint64_t Left() const { return size - at; }

    bool ReadU16(uint16_t& out)
    {
        if (Left() < 2)
            return false;
        out = LoadLE16(bytes + at);
        at += 2;
        return true;
    }

    bool ReadU32(uint32_t& out)
    {
        if (Left() < 4)
            return false;
        out = LoadLE32(bytes + at);
        at += 4;
        return true;
    }

    // A u32 length and that many bytes, the length no more than maxLength.
    bool SkipText(uint64_t maxLength)
    {
        uint32_t length = 0;
        if (!ReadU32(length) || length > maxLength || length > Left())
            return false;
        at += length;
        return true;
    }
};

// Walks one node of the ".ydd" encoding without building it, within the
// limits the node reader enforces, so that a node that passes reads whole.
bool SkipNode(SaveBytes& in, int depth)
{
    if (depth > kMaxDefNodeDepth || !in.SkipText(kMaxDefStringLength))
        return false;
    uint32_t valueCount = 0;
    uint32_t childCount = 0;
    if (!in.ReadU32(valueCount) || !in.ReadU32(childCount))
        return false;
    if (uint64_t(valueCount) * kMinimumPairBytes + uint64_t(childCount) * kMinimumNodeBytes > in.Left())
        return false;
    for (uint32_t i = 0; i < valueCount; ++i) {
        if (!in.SkipText(kMaxDefStringLength) || !in.SkipText(kMaxDefStringLength))
            return false;
    }
    for (uint32_t i = 0; i < childCount; ++i) {
        if (!SkipNode(in, depth + 1))
            return false;
    }
    return true;
}

// Builds the node whose bytes SkipNode has just passed, with the node reader.
bool BuildNode(const uint8_t* bytes, size_t size, NDefFileNode& node)
{
    FILE* span = fmemopen(const_cast<uint8_t*>(bytes), size, "rb");
    if (span == nullptr)
        return false;
    const bool read = ReadDefFileNode(span, node);
    fclose(span);
    return read;
}

// What a path named like the save is when it is not a plain file (said in
// place of "shorter than its header", which is what reading it finds); null
// for a plain file.
const char* NotAPlainFile(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0 || S_ISREG(info.st_mode))
        return nullptr;
    if (S_ISDIR(info.st_mode))
        return "is a folder, not a file";
    if (S_ISFIFO(info.st_mode))
        return "is a FIFO, not a file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "is a device, not a file";
    if (S_ISSOCK(info.st_mode))
        return "is a socket, not a file";
    return "is not a plain file";
}

// Reads a whole save file into loaded. Null on success, else what is wrong
// with the file, for the log (written into fault).
const char* ParseSaveFile(const uint8_t* bytes, size_t size, NUtilMap<NDefFileNode, uint32_t>& loaded,
                          char* fault, size_t faultSize)
{
    SaveBytes in{bytes, size, 0};
    uint32_t magic = 0;
    uint16_t version = 0;
    uint16_t subVersion = 0;
    uint32_t count = 0;
    if (bytes == nullptr || !in.ReadU32(magic) || !in.ReadU16(version) || !in.ReadU16(subVersion) ||
        !in.ReadU32(count)) {
        snprintf(fault, faultSize, "is shorter than its %u-byte header", kSaveFileHeaderSize);
        return fault;
    }
    if (magic != kSaveFileMagic) {
        snprintf(fault, faultSize, "does not start with \".ysd\"");
        return fault;
    }
    // Versions compare as signed numbers: 1.0 held text pairs, 1.1 and every
    // later one hold nodes.
    const int16_t major = int16_t(version);
    const int16_t minor = int16_t(subVersion);
    const bool pairs = major == 1 && minor == 0;
    const bool nodes = major > 1 || (major == 1 && minor > 0);
    if (!pairs && !nodes) {
        snprintf(fault, faultSize, "has the unknown version %d.%d", major, minor);
        return fault;
    }
    const uint64_t minimumEntry = 4 + (pairs ? 4 : kMinimumNodeBytes);
    if (uint64_t(count) * minimumEntry > in.Left()) {
        snprintf(fault, faultSize, "claims %u entries, more than its %llu bytes can hold", count,
                 (unsigned long long)in.Left());
        return fault;
    }

    for (uint32_t entry = 0; entry < count; ++entry) {
        uint32_t guid = 0;
        bool whole = in.ReadU32(guid);
        if (whole && pairs) {
            uint32_t pairCount = 0;
            whole = in.ReadU32(pairCount) && uint64_t(pairCount) * kMinimumPairBytes <= in.Left();
            for (uint32_t i = 0; whole && i < pairCount; ++i)
                whole = in.SkipText(in.Left()) && in.SkipText(in.Left());
        } else if (whole) {
            const size_t nodeStart = in.at;
            NDefFileNode node;
            whole = SkipNode(in, 0) && BuildNode(bytes + nodeStart, in.at - nodeStart, node);
            if (whole)
                loaded[guid] = std::move(node);
        }
        if (!whole) {
            snprintf(fault, faultSize, "is cut short or corrupt in entry %u of %u", entry + 1, count);
            return fault;
        }
    }
    if (in.Left() > 0) {
        snprintf(fault, faultSize, "has %llu stray bytes after its last entry", (unsigned long long)in.Left());
        return fault;
    }
    return nullptr;
}

// ============================================================================
// Writing
// ============================================================================

// Appends the GUID and the node, only when the node writer accepts the whole
// tree (the node is encoded aside first).
bool AppendEntry(NUtilVector<uint8_t>& out, uint32_t guid, const NDefFileNode& node)
{
    char* encoded = nullptr;
    size_t encodedSize = 0;
    FILE* aside = open_memstream(&encoded, &encodedSize);
    if (aside == nullptr)
        return false;
    const bool accepted = WriteDefFileNode(aside, node);
    fclose(aside);
    if (accepted) {
        AppendLE32(out, guid);
        AppendBytes(out, encoded, encodedSize);
    }
    free(encoded);
    return accepted;
}

bool IsEmptyNode(const NDefFileNode& node)
{
    return node.values.count == 0 && node.children.count == 0;
}

}  // namespace

// ============================================================================
// NSerialResource
// ============================================================================

NSerialResource* NSerialResource::GetInstance()
{
    if (gSerialResource == nullptr)
        gSerialResource = new NSerialResource();
    return gSerialResource;
}

void NSerialResource::DestroyInstance()
{
    NSerialResource* store = gSerialResource;
    gSerialResource = nullptr;
    delete store;
}

NSerialResource::~NSerialResource()
{
    nodes.clear();
}

void NSerialResource::Load(const char* path)
{
    Clear();
    if (!FileExists(path))
        return;

    char* buffer = nullptr;
    const uint32_t size = ReadWholePlainFile(path, &buffer);
    NUtilMap<NDefFileNode, uint32_t> loaded;
    char fault[160];
    const char* problem = NotAPlainFile(path);
    if (problem == nullptr)
        problem = ParseSaveFile(reinterpret_cast<const uint8_t*>(buffer), size, loaded, fault, sizeof(fault));
    delete[] buffer;
    if (problem == nullptr) {
        std::swap(nodes.root, loaded.root);
        std::swap(nodes.count, loaded.count);
        return;
    }

    // Kept aside: the next save would otherwise replace the only copy. The
    // player loses progress here, so it is said even with logging off.
    const NString keptPath = KeepDamagedFile(path);
    if (!keptPath.IsEmpty())
        NLogger::Report(FormatTempString("The save file %s %s: nothing of it was loaded, and it is kept as %s", path,
                                         problem, keptPath.c_str()));
    else
        NLogger::Report(FormatTempString("The save file %s %s: nothing of it was loaded, and it could not be kept "
                                         "aside", path, problem));
}

bool NSerialResource::Save(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        NLogger::Log("NSerialResource::Save: no file named");
        return false;
    }

    // The entries first: one the node writer refuses is left out of the count.
    NUtilVector<uint8_t> entries;
    uint32_t count = 0;
    for (NUtilMapIter<NDefFileNode, uint32_t> it(nodes); it.isValid(); it.next()) {
        if (IsEmptyNode(it.current->value))
            continue;
        if (AppendEntry(entries, it.current->key, it.current->value))
            ++count;
        else
            NLogger::Log(FormatTempString("NSerialResource::Save: the state of %08x cannot be written and is left out",
                                          it.current->key));
    }
    NUtilVector<uint8_t> bytes;
    AppendLE32(bytes, kSaveFileMagic);
    AppendLE16(bytes, kSaveFileVersion);
    AppendLE16(bytes, kSaveFileSubVersion);
    AppendLE32(bytes, count);
    AppendBytes(bytes, entries.items, entries.count);

    NString tempPath;
    FILE* file = BeginReplaceFile(path, tempPath);
    if (file == nullptr) {
        NLogger::Log(FormatTempString("NSerialResource::Save: cannot create %s; %s is unchanged", tempPath.c_str(),
                                      path));
        return false;
    }
    fwrite(bytes.items, 1, bytes.count, file);
    if (!CommitReplaceFile(file, tempPath, path)) {
        NLogger::Log(FormatTempString("NSerialResource::Save: writing %s failed; the old file is unchanged", path));
        return false;
    }
    return true;
}

void NSerialResource::Clear()
{
    nodes.clear();
}

void NSerialResource::SetSerialNode(uint32_t guid, const NDefFileNode& node)
{
    nodes[guid] = node;
}

const NDefFileNode& NSerialResource::GetSerialNode(uint32_t guid) const
{
    if (const NUtilMapNode<NDefFileNode, uint32_t>* entry = nodes.findDeleteNode(guid))
        return entry->value;
    return NDefFileNode::GetDummyNode();
}

bool NSerialResource::HasSerialNode(uint32_t guid) const
{
    return nodes.exists(guid);
}
