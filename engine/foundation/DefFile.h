#pragma once
// Definition nodes and the ".ydd" file format.
//
// A definition node (NDefFileNode) is a hashed tag, a map of key names to
// value texts and a list of child nodes held by value. Entity definitions,
// campaign files, per-room overrides and the save file's per-entity records
// are trees of them. Lookups never fail loudly: a missing child answers the
// shared dummy node, a missing key the shared empty text.
//
// ".ydd" layout, integers little-endian:
//   ".ydd" magic, u16 version 1, u16 sub-version 2, then the root node.
//   node:   string name, u32 value count, u32 child count,
//           (string key, string value) per value in ascending key-id order,
//           the child nodes in order.
//   string: u32 byte length, then the bytes (no NUL).
// Names and keys are stored as the texts of their hashed names.
//
// The reader takes its input as untrusted: a string longer than
// kMaxDefStringLength, counts that the remaining bytes cannot hold and
// nesting deeper than kMaxDefNodeDepth reject the whole node. A file that
// simply ends early keeps what was read before the end. The writer refuses
// trees its reader would reject, so a saved file always loads.

#include <cstdint>
#include <cstdio>

#include "engine/foundation/Core.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"

class NXMLTree;

constexpr uint32_t kDefFileMagic = NFileVersionTag::MakeMagic(".ydd");
constexpr uint16_t kDefFileVersion = 1;
constexpr uint16_t kDefFileSubVersion = 2;
// Strings are read into a 1024-byte buffer with room for a NUL.
constexpr int kDefStringBufferSize = 1024;
constexpr int kMaxDefStringLength = kDefStringBufferSize - 1;
// The root node is at depth 0.
constexpr int kMaxDefNodeDepth = 256;

class NDefFileNode {
public:
    NDefFileNode();
    NDefFileNode(const NDefFileNode& other);
    NDefFileNode(NDefFileNode&& other) noexcept;
    NDefFileNode& operator=(const NDefFileNode& other);
    NDefFileNode& operator=(NDefFileNode&& other) noexcept;
    ~NDefFileNode();

    // The first child named childName at or after startIndex, else the dummy node.
    const NDefFileNode& GetChildByName(NHashedString childName, int startIndex = 0) const;
    // Copies of every child named childName, in order.
    NUtilVector<NDefFileNode> GetAllChildrenByName(NHashedString childName) const;
    // The value text of key, or the shared empty text.
    const NString& GetKeyValue(NHashedString key) const;
    // A value is true when its text is "true" in any letter case; anything
    // else, and a missing key, is false.
    bool GetKeyValueBool(NHashedString key) const;

    // The one shared node that every missing-child lookup answers.
    static const NDefFileNode& GetDummyNode();

    bool dummy;
    NHashedString name;
    NUtilMap<NString, NHashedString> values;
    NUtilVector<NDefFileNode> children;
};

// The root node of a file held by the definition cache.
class NDefFile : public NDefFileNode {
public:
    NDefFile() {}
    NDefFile(const NDefFileNode& node) : NDefFileNode(node) {}
    NDefFile& operator=(const NDefFileNode& node)
    {
        NDefFileNode::operator=(node);
        return *this;
    }
};

// Walks the children of one node that bear one name:
//     for (NDefFileChildIter it(node, name); it.IsValid(); it.Next()) use(it.Get());
class NDefFileChildIter {
public:
    NDefFileChildIter(const NDefFileNode& parent, NHashedString childName);

    bool IsValid() const;
    const NDefFileNode& Get() const;
    void Next();

    NHashedString name;
    int32_t index;
    const NDefFileNode* node;
};

// Empties node's values and children, then reads the ".ydd" file at path
// through the data sources (packs and folders). A missing file leaves the
// node empty with its name unchanged; so does a rejected one. True when the
// file was found and read.
bool LoadBinaryDefFile(NDefFileNode& node, const char* path);
// Writes node as a ".ydd" file through a temporary file beside path that
// replaces the old file only once complete. False when nothing was replaced.
bool SaveBinaryDefFile(const NDefFileNode& node, const char* path);

// The node encoding alone, from the file's current position. The reader is
// bounded by the bytes left in the file; on false the node holds what was
// read before the fault. The writer writes nothing and answers false for a
// tree its reader would reject.
bool WriteDefFileNode(FILE* file, const NDefFileNode& node);
bool ReadDefFileNode(FILE* file, NDefFileNode& node);

// Empties node's values and children, loads the INI file at path through the
// data sources (names without case) and adds one child per section, in the
// INI's section order, holding that section's keys and values.
void BuildDefFileNodeFromINI(NDefFileNode& node, const char* path);
// Empties node's values and children, loads the XML file at path through the
// data sources and adds its root elements as children.
void BuildDefFileNodeFromXML(NDefFileNode& node, const char* path);
// Appends one child per element: named by the element's name, valued by its
// attributes (names without case; a repeated name keeps the last value),
// with the element's children converted the same way. Text runs are ignored.
void AddXMLChildrenToDefFileNode(NDefFileNode& node, const NUtilVector<NXMLTree*>& elements);
