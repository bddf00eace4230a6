// libFuzzer target for the ".ydd" node reader. The input is read as a node
// encoding; whatever it accepts must write back and read back to the same
// tree.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/foundation/DefFile.h"

namespace {

// Names and the counts of values and children must match first; then each key of a must exist in b
// with an equal value, and children are compared pairwise by index, so child order matters but key
// order does not.
bool SameTree(const NDefFileNode& a, const NDefFileNode& b)
{
    if (a.name != b.name || a.values.count != b.values.count || a.children.count != b.children.count)
        return false;
    for (NUtilMapIter<NString, NHashedString> pair(a.values); pair.isValid(); pair.next())
    {
        if (!b.values.exists(pair.current->key) || b.GetKeyValue(pair.current->key) != pair.current->value)
            return false;
    }
    for (uint32_t i = 0; i < a.children.count; ++i)
    {
        if (!SameTree(a.children[i], b.children[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input is not read at all.
    if (size == 0)
        return 0;
    FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (input == nullptr)
        return 0;
    NDefFileNode node;
    const bool read = ReadDefFileNode(input, node);
    fclose(input);
    if (!read)
        return 0;

    char* bytes = nullptr;
    size_t written = 0;
    FILE* output = open_memstream(&bytes, &written);
    if (output == nullptr)
        abort();
    // A tree the reader accepted must also write; a failed write traps.
    const bool wrote = WriteDefFileNode(output, node);
    fclose(output);
    if (!wrote)
        __builtin_trap();

    FILE* back = fmemopen(bytes, written, "rb");
    NDefFileNode reread;
    // The written bytes must read back and give a tree equal to the first by SameTree; failing to
    // reopen them also traps.
    if (back == nullptr || !ReadDefFileNode(back, reread) || !SameTree(node, reread))
        __builtin_trap();
    fclose(back);
    free(bytes);
    return 0;
}
