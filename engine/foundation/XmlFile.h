#pragma once
// A small, forgiving XML reader and writer. Text becomes a tree of elements
// (NXMLTree) with attributes (NXMLAttribute) and trimmed text runs, kept under
// a document (NXMLFile). It knows elements, attribute values in double,
// single or no quotes, and text between tags; declarations, processing
// instructions and comments are skipped to their first '>'. Nothing is ever
// rejected: malformed text gives whatever elements could be made of it.
//
// The entities &amp; &lt; &gt; &quot; and &apos; in attribute values and
// text runs are decoded on reading and written on writing, so a tree written
// with WriteXMLTrees reads back the same (texts then follow the children).
// Other '&' sequences are kept as written.
//
// Ownership: a document owns its root elements, an element its attributes,
// children and texts.

#include <cstdio>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

class NXMLAttribute {
public:
    NXMLAttribute() {}

    NString name;
    NString value;
};

class NXMLTree {
public:
    NXMLTree() {}
    ~NXMLTree();
    NXMLTree(const NXMLTree&) = delete;
    NXMLTree& operator=(const NXMLTree&) = delete;

    // Case-sensitive name lookups. The search starts at *position (0 without
    // one) and leaves it one past the element found, or at the count.
    NXMLTree* FindChild(const char* childName, int* position = nullptr) const;
    NXMLAttribute* FindAttribute(const char* attributeName, int* position = nullptr) const;

    // Each writes its output only when the attribute exists (first match in
    // document order) and answers whether it does.
    bool GetAttribute(const char* attributeName, NString& outValue) const;
    // Hashed without case.
    bool GetAttributeHashedString(const char* attributeName, NHashedString& outValue) const;
    bool GetAttributeInt(const char* attributeName, int& outValue) const;
    bool GetAttributeFloat(const char* attributeName, float& outValue) const;
    // "true", "t", "yes", "y", "on" / "false", "f", "no", "n", "off", else a non-zero number.
    bool GetAttributeBool(const char* attributeName, bool& outValue) const;

    NString name;
    NUtilVector<NXMLAttribute*> attributes;
    NUtilVector<NXMLTree*> children;
    // One run per stretch of text between tags; where a run stood between
    // two children is not kept.
    NUtilVector<NString> texts;
};

class NXMLFile {
public:
    NXMLFile() {}
    ~NXMLFile();
    NXMLFile(const NXMLFile&) = delete;
    NXMLFile& operator=(const NXMLFile&) = delete;

    // Clears the document, then parses length bytes of text.
    void ParseXMLText(const char* text, int length);
    void Clear();
    NXMLTree* FindTree(const char* treeName, int* position = nullptr) const;

    NUtilVector<NXMLTree*> roots;
};

// Clears the document, then reads path: a plain file when plainFile is set,
// else through the data sources (packs and folders). A missing file leaves it
// empty.
void LoadXMLFile(NXMLFile& xmlFile, const char* path, bool plainFile);

// Parses length bytes of content, appending elements to elements and text
// runs to parent (text at the top level, without a parent, is skipped).
// Scans stop at length bytes and at a NUL byte.
void ParseXMLContent(NUtilVector<NXMLTree*>& elements, const char* text, int length, NXMLTree* parent);

// Writes elements indented by depth tabs, CR LF line ends, a blank line
// between top-level elements. Attributes with an empty name or value are not
// written. An element's text runs follow its children, each on a line of its
// own, with an empty comment between two runs so they read back apart.
void WriteXMLTrees(const NUtilVector<NXMLTree*>& elements, FILE* file, int depth);
