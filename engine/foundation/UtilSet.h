#pragma once
// NUtilSet<K>: an ordered set, the keys of an NUtilMap with nothing stored
// beside them. Keys are ordered and told apart by the key type's own < and
// == (NHashedString by its id taken as a signed 32-bit integer), so a key
// equal to one present is not added twice.
//
// NHashedStringSet is the set of interned names.
//
// Iteration, in key order:
//     for (NUtilSetIter<K> it(set); it.isValid(); it.next())
//         use(it.key());

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"

template <typename K>
class NUtilSet
{
public:
    // False when the key was already present.
    bool insert(const K& key)
    {
        if (items.exists(key))
            return false;
        items.insert(true, key);
        return true;
    }
    bool exists(const K& key) const { return items.exists(key); }
    void erase(const K& key) { items.remove(key); }
    void clear() { items.clear(); }
    uint32_t count() const { return items.count; }
    bool isEmpty() const { return items.count == 0; }

    NUtilMap<bool, K> items;
};

template <typename K>
class NUtilSetIter
{
public:
    explicit NUtilSetIter(const NUtilSet<K>& set) : iter(set.items) {}

    bool isValid() const { return iter.isValid(); }
    void next() { iter.next(); }
    const K& key() const { return iter.current->key; }

private:
    NUtilMapIter<bool, K> iter;
};

typedef NUtilSet<NHashedString> NHashedStringSet;
