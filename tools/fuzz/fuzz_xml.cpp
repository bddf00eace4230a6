// libFuzzer target for the XML reader and writer. The input is parsed from
// an exactly sized buffer (no NUL after it). Then the tree is written, read
// and written again: once names are plain (they cannot be escaped), the two
// writings must be equal, since writing then reading gives the same tree.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/XmlFile.h"

namespace {

bool IsPlainName(const NString& name)
{
    for (const char* c = name.c_str(); *c != 0; ++c)
    {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '.' || *c == ':';
        if (!plain)
            return false;
    }
    return true;
}

bool HasPlainNames(const NUtilVector<NXMLTree*>& elements)
{
    for (uint32_t i = 0; i < elements.count; ++i)
    {
        if (!IsPlainName(elements[i]->name))
            return false;
        for (uint32_t a = 0; a < elements[i]->attributes.count; ++a)
        {
            if (!IsPlainName(elements[i]->attributes[a]->name))
                return false;
        }
        if (!HasPlainNames(elements[i]->children))
            return false;
    }
    return true;
}

struct Written {
    char* bytes = nullptr;
    size_t size = 0;
    ~Written() { free(bytes); }
};

void Write(const NUtilVector<NXMLTree*>& elements, Written& out)
{
    FILE* file = open_memstream(&out.bytes, &out.size);
    if (file == nullptr)
        abort();
    WriteXMLTrees(elements, file, 0);
    fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(INT_MAX))
        return 0;
    NXMLFile xml;
    xml.ParseXMLText(reinterpret_cast<const char*>(data), int(size));

    NDefFileNode node;
    AddXMLChildrenToDefFileNode(node, xml.roots);

    Written first;
    Write(xml.roots, first);
    if (!HasPlainNames(xml.roots))
        return 0;

    NXMLFile again;
    again.ParseXMLText(first.bytes, int(first.size));
    Written second;
    Write(again.roots, second);
    if (first.size != second.size || memcmp(first.bytes, second.bytes, first.size) != 0)
        __builtin_trap();
    return 0;
}
