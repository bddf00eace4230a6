// The object model's root and its handle table.

#include "engine/foundation/RTTI.h"

namespace {

// Ids are handed out once per run: a stale handle can never find a newer object.
uint32_t gNextHandleId = 1;

// The table is created lazily on first use. The teardown flag stops GetInstance from building a
// new one.
NHandleTable* gHandleTable = nullptr;
bool gHandleTableTeardown = false;

}  // namespace

// ---------------------------------------------------------------------------
// NHandle
// ---------------------------------------------------------------------------

NHandle::NHandle(uint32_t handleId) : id(handleId)
{
    // The call creates the table if it is absent and teardown is not set; its result is not used.
    NHandleTable::GetInstance();
}

NHandle::~NHandle()
{
    // During teardown the table is not touched, so destroying a handle cannot recreate it.
    if (!gHandleTableTeardown)
        NHandleTable::GetInstance();
}

NRTTIBase* NHandle::Get() const
{
    const NHandleTable* table = NHandleTable::GetInstance();
    return table != nullptr ? table->Lookup(id) : nullptr;
}

// ---------------------------------------------------------------------------
// NHandleTable
// ---------------------------------------------------------------------------

NHandleTable* NHandleTable::GetInstance()
{
    // Once teardown is set, the existing table is still returned if it survives, but a destroyed
    // one is never rebuilt.
    if (gHandleTable == nullptr && !gHandleTableTeardown)
        gHandleTable = new NHandleTable();
    return gHandleTable;
}

void NHandleTable::DestroyInstance()
{
    if (gHandleTable == nullptr)
        return;
    // The teardown flag is left as it is. A later GetInstance outside teardown builds a fresh,
    // empty table, while ids keep counting, so old ids still miss.
    delete gHandleTable;
    gHandleTable = nullptr;
}

void NHandleTable::SetTeardown(bool tearingDown)
{
    gHandleTableTeardown = tearingDown;
}

bool NHandleTable::IsTearingDown()
{
    return gHandleTableTeardown;
}

NHandleTable::~NHandleTable()
{
    records.clear();
}

NHandle NHandleTable::Register(NRTTIBase* object)
{
    // Ids start at 1 and only increase, so Register never issues id 0.
    const uint32_t handleId = gNextHandleId++;
    NHandleRecord record;
    record.object = object;
    records.insert(record, handleId);
    return NHandle(handleId);
}

void NHandleTable::Unregister(const NHandle& handle)
{
    records.remove(handle.GetId());
}

NRTTIBase* NHandleTable::Lookup(uint32_t handleId) const
{
    // An id that was never registered, or was already removed, yields null.
    const NUtilMapNode<NHandleRecord, uint32_t>* node = records.findDeleteNode(handleId);
    return node != nullptr ? node->value.object : nullptr;
}

// ---------------------------------------------------------------------------
// NRTTIBase
// ---------------------------------------------------------------------------

NRTTIBase::NRTTIBase()
{
    // Without a table, the object keeps its default-constructed handle and is never registered.
    if (NHandleTable* table = NHandleTable::GetInstance())
        handle = table->Register(this);
}

NRTTIBase::~NRTTIBase()
{
    // After this, looking up the object's id yields null.
    if (NHandleTable* table = NHandleTable::GetInstance())
        table->Unregister(handle);
}
