#pragma once
// The program's one store of saved entity state: a definition node per
// entity, keyed by the entity's GUID. Reading and writing the save file come
// with the entity system proper; the game shell only stores entities into it
// before it destroys them.

#include <cstdint>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/UtilMap.h"

class NSerialResource {
public:
    static NSerialResource* GetInstance();
    // Deletes the store through its virtual destructor, without saving.
    static void DestroyInstance();

    // Forgets everything.
    virtual ~NSerialResource();
    virtual void Clear();

    // Stores a copy of node under guid, replacing what was stored.
    void SetSerialNode(uint32_t guid, const NDefFileNode& node);
    // The stored node, or the dummy node; never creates an entry.
    const NDefFileNode& GetSerialNode(uint32_t guid) const;
    bool HasSerialNode(uint32_t guid) const;
    uint32_t GetCount() const { return nodes.count; }

private:
    NSerialResource() = default;
    NSerialResource(const NSerialResource&) = delete;
    NSerialResource& operator=(const NSerialResource&) = delete;

    NUtilMap<NDefFileNode, uint32_t> nodes;
};
