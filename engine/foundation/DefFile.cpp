// Definition nodes, the ".ydd" reader and writer, and the INI and XML
// builders.

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/DefFile.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "engine/foundation/IniFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/XmlFile.h"

//-----------------------------------------------------------------------------
// NDefFileNode
//-----------------------------------------------------------------------------

namespace {

// GetKeyValue returns this for a missing key, so callers always get a reference that outlives the
// call.
const NString& DummyString()
{
    static const NString DummyString;
    return DummyString;
}

// Hands the contents of two nodes' containers to each other without copying
// the subtrees.
void SwapContents(NDefFileNode& a, NDefFileNode& b)
{
    // Every field of both nodes is exchanged, so after a move the source holds the target's former
    // contents and frees them in its own destructor.
    std::swap(a.dummy, b.dummy);
    std::swap(a.name, b.name);
    std::swap(a.values.count, b.values.count);
    std::swap(a.values.root, b.values.root);
    std::swap(a.children.count, b.children.count);
    std::swap(a.children.capacity, b.children.capacity);
    std::swap(a.children.minAllocLength, b.children.minAllocLength);
    std::swap(a.children.noShrink, b.children.noShrink);
    std::swap(a.children.items, b.children.items);
}

// Only the contents go: the name and the dummy flag are kept.
void EmptyNode(NDefFileNode& node)
{
    node.values.clear();
    node.children.free();
}

} // namespace

NDefFileNode::NDefFileNode() : dummy(false)
{
}

NDefFileNode::NDefFileNode(const NDefFileNode& other) : dummy(false)
{
    *this = other;
}

NDefFileNode::NDefFileNode(NDefFileNode&& other) noexcept : dummy(false)
{
    // The new node starts empty, so the swap leaves the source empty too.
    SwapContents(*this, other);
}

NDefFileNode& NDefFileNode::operator=(const NDefFileNode& other)
{
    // Self-assignment would otherwise clear the values before copying from them.
    if (&other == this)
        return *this;
    // The flag is copied, so a copy of the dummy node has the flag set. It is still not the dummy
    // by address, which is what NDefFileChildIter::IsValid tests.
    dummy = other.dummy;
    name = other.name;
    values.clear();
    values.CopyDataFrom(other.values);
    children.copyFrom(other.children);
    return *this;
}

NDefFileNode& NDefFileNode::operator=(NDefFileNode&& other) noexcept
{
    if (&other != this)
        SwapContents(*this, other);
    return *this;
}

NDefFileNode::~NDefFileNode()
{
    children.free();
    values.clear();
}

const NDefFileNode& NDefFileNode::GetChildByName(NHashedString childName, int startIndex) const
{
    // A negative start counts as 0. With no match the shared dummy node comes back, and callers
    // detect it by its address.
    for (uint32_t i = startIndex > 0 ? uint32_t(startIndex) : 0; i < children.count; ++i)
    {
        if (children[i].name == childName)
            return children[i];
    }
    return GetDummyNode();
}

NUtilVector<NDefFileNode> NDefFileNode::GetAllChildrenByName(NHashedString childName) const
{
    // Each matching child is copied, with its whole subtree.
    NUtilVector<NDefFileNode> found;
    for (uint32_t i = 0; i < children.count; ++i)
    {
        if (children[i].name == childName)
            found.push(children[i]);
    }
    return found;
}

const NString& NDefFileNode::GetKeyValue(NHashedString key) const
{
    if (values.root != nullptr)
    {
        // A node with no values has a null root.
        if (const NUtilMap<NString, NHashedString>::Node* found = values.root->find(key))
            return found->value;
    }
    return DummyString();
}

bool NDefFileNode::GetKeyValueBool(NHashedString key) const
{
    // The test ignores case, so "TRUE" and "True" both count. A missing key gives the empty string
    // and so false, and "1" is also false.
    return strcasecmp(GetKeyValue(key).c_str(), "true") == 0;
}

const NDefFileNode& NDefFileNode::GetDummyNode()
{
    // Built once with the flag set; every failed lookup returns this same object.
    static const NDefFileNode DummyNode = [] {
        NDefFileNode node;
        node.dummy = true;
        return node;
    }();
    return DummyNode;
}

//-----------------------------------------------------------------------------
// NDefFileChildIter
//-----------------------------------------------------------------------------

NDefFileChildIter::NDefFileChildIter(const NDefFileNode& parent, NHashedString childName)
    : name(childName), index(0), node(&parent)
{
}

bool NDefFileChildIter::IsValid() const
{
    return &Get() != &NDefFileNode::GetDummyNode();
}

const NDefFileNode& NDefFileChildIter::Get() const
{
    // index is where the search starts, so Get finds the first match at or after it.
    return node->GetChildByName(name, index);
}

void NDefFileChildIter::Next()
{
    // Finds the current match and moves index one past it. With matches at children 1 and 4: index
    // 0 gives 1, Next sets 2 and Get gives 4, Next sets 5 and Get gives the dummy.
    for (uint32_t i = index > 0 ? uint32_t(index) : 0; i < node->children.count; ++i)
    {
        if (node->children[i].name == name)
        {
            index = int32_t(i + 1);
            return;
        }
    }
    // With no match left, index goes past the end, so Get and IsValid report the end.
    index = int32_t(node->children.count + 1);
}

//-----------------------------------------------------------------------------
// ".ydd" reading
//-----------------------------------------------------------------------------

namespace {

// Reads with a byte budget: the bytes the file (or pack entry) still holds.
// Once a read comes up short every later read gives zeros, so a file that
// ends early stops adding anything.
struct DefReader {
    FILE* file;
    // This is UINT64_MAX when the size could not be found.
    uint64_t remaining;
    // Sticky: once a read came up short, no later read touches the file.
    bool ended;
    char text[kDefStringBufferSize];
    int textLength;

    DefReader(FILE* source, uint64_t budget) : file(source), remaining(budget), ended(false), textLength(0)
    {
        text[0] = 0;
    }

    bool ReadBytes(void* out, size_t size)
    {
        size_t got = 0;
        if (!ended)
        {
            // A read never goes past the budget, so a pack entry does not read into the next
            // entry. A request over the budget comes up short and ends the reader.
            const size_t allowed = size < remaining ? size : size_t(remaining);
            got = fread(out, 1, allowed, file);
            remaining -= got;
        }
        if (got < size)
        {
            // The unread tail is zero-filled, so callers always get size defined bytes.
            memset(static_cast<char*>(out) + got, 0, size - got);
            ended = true;
            return false;
        }
        return true;
    }

    // A value that cannot be read whole is 0, so a cut-off count adds nothing.
    uint32_t ReadU32()
    {
        uint8_t bytes[4];
        if (!ReadBytes(bytes, sizeof(bytes)))
            return 0;
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }

    uint16_t ReadU16()
    {
        uint8_t bytes[2];
        ReadBytes(bytes, sizeof(bytes));
        // A short read is not special-cased here: the zero fill already gives 0 for the missing
        // bytes.
        return uint16_t(bytes[0] | bytes[1] << 8);
    }

    // Into text, NUL-terminated. A string cut off by the end of the file
    // holds the bytes that were there.
    bool ReadString()
    {
        const uint32_t length = ReadU32();
        // An over-long length fails the whole read rather than being cut off, since its bytes
        // would otherwise be taken for the fields that follow.
        if (length > uint32_t(kMaxDefStringLength))
        {
            NLogger::Log(FormatTempString("ReadDefFileNode: string of %u bytes is over the limit of %d", length,
                                          kMaxDefStringLength));
            return false;
        }
        ReadBytes(text, length);
        // Set even when fewer bytes arrived; the zero fill already ends shorter content.
        text[length] = 0;
        textLength = int(length);
        return true;
    }
};

// Each string is at least its 4-byte length, so a pair needs 8 bytes and a node needs 4 for its
// name plus 8 for its counts.
constexpr uint64_t kPairMinimumBytes = 8;   // two empty strings
constexpr uint64_t kNodeMinimumBytes = 12;  // an empty name and two counts

bool ReadNode(DefReader& reader, NDefFileNode& node, int depth)
{
    if (depth > kMaxDefNodeDepth)
    {
        NLogger::Log(FormatTempString("ReadDefFileNode: nodes nested deeper than %d", kMaxDefNodeDepth));
        return false;
    }
    if (!reader.ReadString())
        return false;
    node.name = NHashedString(reader.text, false);

    // Counts are signed: 0 or less reads nothing.
    const int32_t valueCount = int32_t(reader.ReadU32());
    const int32_t childCount = int32_t(reader.ReadU32());
    // A lower bound in 64 bits: 1000 values and 10 children need at least 8000 + 120 = 8120 bytes.
    // A smaller budget rejects the node before anything is allocated; an unknown budget never
    // rejects it.
    const uint64_t neededBytes = (valueCount > 0 ? uint64_t(valueCount) * kPairMinimumBytes : 0) +
                                 (childCount > 0 ? uint64_t(childCount) * kNodeMinimumBytes : 0);
    if (neededBytes > reader.remaining)
    {
        NLogger::Log(FormatTempString("ReadDefFileNode: %d values and %d children cannot fit in %llu bytes",
                                      valueCount, childCount, (unsigned long long)reader.remaining));
        return false;
    }

    // Stopping at the end of the file is not a failure; the node keeps what was read.
    for (int32_t i = 0; i < valueCount && !reader.ended; ++i)
    {
        if (!reader.ReadString())
            return false;
        const NHashedString key(reader.text, false);
        if (!reader.ReadString())
            return false;
        // Assigned through the map's index, so a repeated key keeps its last value.
        node.values[key] = NString(reader.text, reader.textLength);
    }

    for (int32_t i = 0; i < childCount && !reader.ended; ++i)
    {
        // Filled in place: the parent's vector does not move while the
        // child's own subtree is read.
        node.children.push(NDefFileNode());
        // A failed child fails the whole read and leaves the tree partly filled; LoadBinaryDefFile
        // then empties it.
        if (!ReadNode(reader, node.children[node.children.count - 1], depth + 1))
            return false;
    }
    return true;
}

// Bytes from the current position to the end of the file; unknown (no
// limit but the end of the file) when the stream cannot seek.
uint64_t BytesLeftInFile(FILE* file)
{
    const long position = ftell(file);
    if (position < 0 || fseek(file, 0, SEEK_END) != 0)
        return UINT64_MAX;
    const long end = ftell(file);
    // The position is restored so reading resumes where it was; an end before the position gives
    // 0.
    fseek(file, position, SEEK_SET);
    return end >= position ? uint64_t(end - position) : 0;
}

} // namespace

bool ReadDefFileNode(FILE* file, NDefFileNode& node)
{
    if (file == nullptr)
        return false;
    // No header is read here: the node starts at the stream's current position.
    DefReader reader(file, BytesLeftInFile(file));
    return ReadNode(reader, node, 0);
}

bool LoadBinaryDefFile(NDefFileNode& node, const char* path)
{
    // Emptied first, so a missing or unopenable file leaves an empty node that keeps its name.
    EmptyNode(node);
    NStreamMgr* streams = NStreamMgr::GetInstance();
    if (path == nullptr || !streams->Exists(path, NStreamMgr::LOOKUP_SOURCES))
        return false;
    FILE* file = nullptr;
    if (streams->OpenFile(&file, path, NStreamMgr::LOOKUP_SOURCES) != 0 || file == nullptr)
        return false;

    // A pack entry's stream runs on into the rest of the pack: the entry's
    // size is the budget.
    const uint32_t size = streams->GetFileSize(path, NStreamMgr::LOOKUP_SOURCES);
    // A size of 0xFFFFFFFF is taken as unknown, and the budget is then the rest of the file.
    DefReader reader(file, size == 0xFFFFFFFFu ? BytesLeftInFile(file) : uint64_t(size));

    // The header's contents are not relied on; a foreign magic is only noted.
    const uint32_t magic = reader.ReadU32();
    // The version and sub-version are read only to skip them.
    reader.ReadU16();
    reader.ReadU16();
    if (magic != kDefFileMagic)
        NLogger::Log(FormatTempString("LoadBinaryDefFile: %s does not start with \".ydd\"", path));

    // ReadNode overwrites the name with the file's root name, so the caller's name is saved for a
    // failed read.
    const NHashedString formerName = node.name;
    const bool read = ReadNode(reader, node, 0);
    fclose(file);
    if (!read)
    {
        NLogger::Log(FormatTempString("LoadBinaryDefFile: %s is malformed and was not loaded", path));
        EmptyNode(node);
        // After a failure the caller sees an empty node with its earlier name, not a partial tree.
        node.name = formerName;
    }
    return read;
}

//-----------------------------------------------------------------------------
// ".ydd" writing
//-----------------------------------------------------------------------------

namespace {

// Checked before anything is written, so a tree nested too deep or holding an over-long value
// leaves the file untouched. Only value lengths are checked here.
bool IsWritable(const NDefFileNode& node, int depth)
{
    if (depth > kMaxDefNodeDepth)
    {
        NLogger::Log(FormatTempString("WriteDefFileNode: nodes nested deeper than %d", kMaxDefNodeDepth));
        return false;
    }
    for (NUtilMapIter<NString, NHashedString> pair(node.values); pair.isValid(); pair.next())
    {
        if (pair.current->value.Length() > kMaxDefStringLength)
        {
            const char* key = pair.current->key.GetString();
            NLogger::Log(FormatTempString("WriteDefFileNode: value of %s is over %d bytes", key ? key : "",
                                          kMaxDefStringLength));
            return false;
        }
    }
    for (uint32_t i = 0; i < node.children.count; ++i)
    {
        if (!IsWritable(node.children[i], depth + 1))
            return false;
    }
    return true;
}

void WriteU32(FILE* file, uint32_t value)
{
    // Written little-endian whatever the host, the order DefReader::ReadU32 expects.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    fwrite(bytes, 1, sizeof(bytes), file);
}

void WriteU16(FILE* file, uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    fwrite(bytes, 1, sizeof(bytes), file);
}

void WriteBytes(FILE* file, const char* bytes, uint32_t length)
{
    WriteU32(file, length);
    // An empty string writes only its 4-byte length.
    if (length > 0)
        fwrite(bytes, 1, length, file);
}

void WriteName(FILE* file, NHashedString name)
{
    const char* text = name.GetString();
    // A null name is written as an empty string.
    WriteBytes(file, text != nullptr ? text : "", text != nullptr ? uint32_t(strlen(text)) : 0);
}

void WriteNode(FILE* file, const NDefFileNode& node)
{
    WriteName(file, node.name);
    // The order is name, value count, child count, then the pairs, then each child depth-first,
    // the same order ReadNode reads.
    WriteU32(file, node.values.count);
    WriteU32(file, node.children.count);
    for (NUtilMapIter<NString, NHashedString> pair(node.values); pair.isValid(); pair.next())
    {
        WriteName(file, pair.current->key);
        WriteBytes(file, pair.current->value.c_str(), uint32_t(pair.current->value.Length()));
    }
    for (uint32_t i = 0; i < node.children.count; ++i)
        WriteNode(file, node.children[i]);
}

} // namespace

bool WriteDefFileNode(FILE* file, const NDefFileNode& node)
{
    if (file == nullptr || !IsWritable(node, 0))
        return false;
    WriteNode(file, node);
    // The stream's error indicator is sticky, so any failed fwrite in the tree shows here.
    return ferror(file) == 0;
}

bool SaveBinaryDefFile(const NDefFileNode& node, const char* path)
{
    if (path == nullptr || path[0] == 0 || !IsWritable(node, 0))
        return false;
    NString tempPath;
    // BeginReplaceFile fills tempPath, which is the path the failure message names.
    FILE* file = BeginReplaceFile(path, tempPath);
    if (file == nullptr)
    {
        NLogger::Log(FormatTempString("SaveBinaryDefFile: cannot create %s", tempPath.c_str()));
        return false;
    }
    // Magic, version and sub-version make the 8-byte header that LoadBinaryDefFile skips.
    WriteU32(file, kDefFileMagic);
    WriteU16(file, kDefFileVersion);
    WriteU16(file, kDefFileSubVersion);
    WriteNode(file, node);
    if (!CommitReplaceFile(file, tempPath, path))
    {
        NLogger::Log(FormatTempString("SaveBinaryDefFile: could not write %s", path));
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// Builders
//-----------------------------------------------------------------------------

void BuildDefFileNodeFromINI(NDefFileNode& node, const char* path)
{
    EmptyNode(node);
    NINIFile ini;
    // The result is not checked: a file that fails to load leaves the node with no children.
    LoadINIFile(ini, path, false, false, false);
    for (NUtilMapIter<NINIKeyMap, NHashedString> section(ini.base); section.isValid(); section.next())
    {
        // Each section becomes one child named after it, with the section's pairs as its values;
        // there are no grandchildren.
        node.children.push(NDefFileNode());
        NDefFileNode& child = node.children[node.children.count - 1];
        child.name = section.current->key;
        child.values.CopyDataFrom(section.current->value);
    }
}

void BuildDefFileNodeFromXML(NDefFileNode& node, const char* path)
{
    EmptyNode(node);
    NXMLFile xml;
    // The result is not checked; a failed load adds only whatever roots xml holds.
    LoadXMLFile(xml, path, false);
    AddXMLChildrenToDefFileNode(node, xml.roots);
}

void AddXMLChildrenToDefFileNode(NDefFileNode& node, const NUtilVector<NXMLTree*>& elements)
{
    for (uint32_t i = 0; i < elements.count; ++i)
    {
        const NXMLTree* element = elements[i];
        node.children.push(NDefFileNode());
        // The reference is taken after the push, so that push cannot invalidate it. The recursion
        // below pushes into the child's own vector, not into node's.
        NDefFileNode& child = node.children[node.children.count - 1];
        child.name = NHashedString(element->name.c_str(), false);
        for (uint32_t a = 0; a < element->attributes.count; ++a)
        {
            const NXMLAttribute* attribute = element->attributes[a];
            // A repeated attribute name keeps the last value.
            child.values[NHashedString(attribute->name.c_str(), false)] = attribute->value;
        }
        AddXMLChildrenToDefFileNode(child, element->children);
    }
}
