#pragma once
// The program's one store of saved entity state, and the save file.
//
// Each entity that has a GUID saves into one node (one tagged child per serial
// component that wrote something), kept here under the GUID. The store is
// written to and read from one file, which the game names "autosave.ysd" in
// the per-user "Saves/" folder.
//
// ".ysd" layout, integers little-endian:
//   ".ysd" magic, u16 version 1, u16 sub-version 1, u32 entry count, then
//   per entry: u32 GUID and one node in the ".ydd" node encoding.
// Entries are in ascending GUID order; empty nodes are left out. Files of
// version 1.0 held a flat list of text pairs per entry instead of a node:
// they are read through and give nothing.
//
// Saving replaces the file only once every byte is written. Loading is all or
// nothing: a file that is cut short, corrupt, of a foreign kind or version, or
// followed by stray bytes leaves the store empty, is reported once (standard
// error and the log, whatever the logging switch) and is kept beside itself as
// "<name>.bad" (numbered after earlier copies), so that the next save cannot
// destroy the only copy. A missing file is not a fault.

#include <cstdint>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/UtilMap.h"

constexpr uint32_t kSaveFileMagic = NFileVersionTag::MakeMagic(".ysd");
constexpr uint16_t kSaveFileVersion = 1;
constexpr uint16_t kSaveFileSubVersion = 1;
// Magic, version, sub-version and entry count.
constexpr uint32_t kSaveFileHeaderSize = 12;

class NSerialResource {
public:
    static NSerialResource* GetInstance();
    // Deletes the store through its virtual destructor, without saving.
    static void DestroyInstance();

    // Forgets everything.
    virtual ~NSerialResource();
    // Empties the store, then reads the file at path (a plain file path).
    virtual void Load(const char* path);
    // Writes every non-empty node to path through a temporary file. False,
    // with a log line, when the file could not be written; the old file then
    // stays as it was. A node the node writer refuses is left out, logged.
    virtual bool Save(const char* path);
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
