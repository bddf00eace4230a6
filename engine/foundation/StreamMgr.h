#pragma once
// NStreamMgr: turns a data path ("Startup.txt", "fonts/hud.uv") into bytes.
// It keeps an ordered list of data sources, each a pack file or a folder, and
// the first source in list order that holds a path supplies it: a loose file
// in an earlier folder wins over the same path in a later pack, an earlier
// pack over a later one. Pack look-ups ignore case; folder look-ups leave case
// to the file system.
//
// A data path is relative and stays inside its source: absolute paths, ".."
// segments and backslashes are held by no source (IsSafeDataPath), since
// "Mods/" and packs are places a user can write. A folder prefix and a data
// path together must fit in 255 bytes; a longer one is not found.
//
// Lookup flags: LOOKUP_PACKS, LOOKUP_FOLDERS, and LOOKUP_PLAIN (open the path
// itself as a plain file when no source holds it; OpenFile only). Engine and
// game readers pass 3.
//
// Main thread only; nothing is logged here.

#include <cstdint>
#include <cstdio>

#include "engine/foundation/UtilVector.h"

class NPackFile;
class NString;

// True for a non-empty relative path without backslashes and ".." segments.
bool IsSafeDataPath(const char* path);

class NStreamMgr {
public:
    enum LookupFlags {
        LOOKUP_PACKS = 1,
        LOOKUP_FOLDERS = 2,
        LOOKUP_PLAIN = 4,
        LOOKUP_SOURCES = LOOKUP_PACKS | LOOKUP_FOLDERS,
        LOOKUP_ALL = 255,
    };

    static constexpr int kLookupPathSize = 256;

    // Exactly one of the two is set; both are owned.
    struct StreamSource {
        NPackFile* pack = nullptr;
        char* prefix = nullptr;  // "" or ending with '/'
    };

    static NStreamMgr* GetInstance();
    static void DestroyInstance();

    // Opens the pack (resolved against the working folder, not through the
    // sources) and appends it; a missing or unreadable pack adds nothing and
    // answers false. outProblem (may be null) gets why, or what was found
    // damaged in a pack that did open; "" when nothing was wrong.
    bool AddPackFile(const char* packPath, NString* outProblem = nullptr);
    // Appends a folder source; a '/' is added to a non-empty prefix without one.
    void AddFolder(const char* prefix);
    // Removes every pack source opened from exactly this path.
    void RemovePackFile(const char* packPath);
    // Removes every folder source whose stored prefix (with its '/') is exactly this.
    void RemoveFolder(const char* prefix);
    // Closes and deletes every source.
    void Clear();

    bool Exists(const char* path, int flags);
    // The whole file in a new array (delete[]); size never counts the
    // terminator. Pack entries always get a terminator; folder files get one
    // when asked. False with buffer null and size -1 when no source holds it.
    bool ReadFile(const char* path, char** outBuffer, int* outSize, int flags, bool addTerminator);
    // 0 with an open stream at the file's first byte (the caller closes it);
    // otherwise an error number (2 when no source holds the path), the out
    // stream untouched.
    int OpenFile(FILE** outFile, const char* path, int flags);
    // Size in bytes, 0xFFFFFFFF when no source holds the path.
    uint32_t GetFileSize(const char* path, int flags);
    // Where the bytes lie: a pack entry's size, offset and pack file path; a
    // folder file's size and offset 0 (the path left as it was). Size and
    // offset -1 when no source holds it.
    void GetFileSpan(const char* path, int64_t* outSize, int64_t* outOffset, const char** outPackPath,
                     int flags);
    // Appends matching names of every source in order ("*.ext" in packs keeps
    // names ending in ".ext" ignoring case); out is not cleared first.
    void ListFiles(NUtilVector<NString>& out, const char* pattern, bool recursive);
    // Extracts every entry of every pack into the per-user "Content Dump/" folder.
    void DumpPacks();

    int GetSourceCount() const { return int(sources.count); }
    // The source at that place of the search order; null out of range.
    const StreamSource* GetSource(int index) const
    {
        return index >= 0 && uint32_t(index) < sources.count ? &sources[uint32_t(index)] : nullptr;
    }

private:
    NStreamMgr();
    ~NStreamMgr();
    NStreamMgr(const NStreamMgr&) = delete;
    NStreamMgr& operator=(const NStreamMgr&) = delete;

    // The first source holding path, or null. For a folder source the full
    // file path is written into lookupPath.
    const StreamSource* FindSource(const char* path, int flags, char (&lookupPath)[kLookupPathSize]) const;

    NUtilVector<StreamSource> sources;
};
