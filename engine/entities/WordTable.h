#pragma once
// Tables from a definition or command word to a function: listed once as
// (word, function) entries, filed on first use under the words' hashed names
// (letter case ignored), and looked up by name.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"

template <typename Function>
struct NWordEntry {
    const char* word;
    Function function;
};

// Files every entry, only while the table is empty.
template <typename Function, typename Entries>
void FillWordTable(NUtilMap<Function, NHashedString>& table, const Entries& entries)
{
    if (table.count > 0)
        return;
    for (const NWordEntry<Function>& entry : entries)
        table.insert(entry.function, NHashedString(entry.word));
}

// The function filed under the word, or null.
template <typename Function>
Function FindInWordTable(const NUtilMap<Function, NHashedString>& table, const NHashedString& word)
{
    const NUtilMapNode<Function, NHashedString>* entry = table.findDeleteNode(word);
    return entry != nullptr ? entry->value : nullptr;
}
