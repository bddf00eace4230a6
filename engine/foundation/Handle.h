#pragma once
// Handles: 32-bit names of live engine objects. Every NRTTIBase registers with
// the one NHandleTable for exactly its lifetime, under an id taken from a
// counter that starts at 1 and never goes back, so a stale handle never finds a
// newer object. A handle holds no reference: it is resolved through the table
// each time, and answers null once its object is gone.
//
// Id 0 is the null handle. Main thread only; the table takes no lock.

#include <cstdint>

#include "engine/foundation/UtilMap.h"

class NRTTIBase;

class NHandle {
public:
    // The null handle (id 0).
    NHandle() : id(0) {}
    explicit NHandle(uint32_t handleId);
    NHandle(const NHandle& other) = default;
    NHandle& operator=(const NHandle& other) = default;
    ~NHandle();

    // The registered object, or null for id 0, an unknown id or a destroyed object.
    NRTTIBase* Get() const;
    uint32_t GetId() const { return id; }

    bool operator==(const NHandle& other) const { return id == other.id; }
    bool operator!=(const NHandle& other) const { return id != other.id; }
    bool operator<(const NHandle& other) const { return id < other.id; }

private:
    uint32_t id;
};

struct NHandleRecord {
    NRTTIBase* object = nullptr;
};

class NHandleTable {
public:
    // The table, created empty on first use. Once the teardown flag is set no
    // table is created again: the answer is then null until the flag is cleared.
    static NHandleTable* GetInstance();
    // Deletes the table; the shutdown sets the teardown flag first.
    static void DestroyInstance();

    // Set by the shutdown immediately before it destroys the table. Objects
    // destroyed afterwards do not unregister, and objects made afterwards stay
    // unregistered (null handle).
    static void SetTeardown(bool tearingDown);
    static bool IsTearingDown();

    virtual ~NHandleTable();

    // Files the object under the next id and answers the handle.
    NHandle Register(NRTTIBase* object);
    // Forgets the handle's id; an id the table lacks changes nothing.
    void Unregister(const NHandle& handle);
    // The object under the id, or null. Inserts nothing.
    NRTTIBase* Lookup(uint32_t handleId) const;

    uint32_t GetCount() const { return records.count; }

private:
    NHandleTable() = default;
    NHandleTable(const NHandleTable&) = delete;
    NHandleTable& operator=(const NHandleTable&) = delete;

    NUtilMap<NHandleRecord, uint32_t> records;
};
