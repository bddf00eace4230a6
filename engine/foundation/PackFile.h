#pragma once
// Pack files (".ypk", and ".qpk" for additional content, same format): many
// data files in one file on disk. Layout, little-endian:
//
//   0   4  magic ".ypk"
//   4   2  version (2 here), 6 2 sub-version (0 here)
//   8   4  directory offset, 12 4 directory size (256 bytes per entry)
//   16     the entries' bytes, each in one piece
//   ...    the directory: 256-byte records (248 name bytes, offset, size)
//
// The older layout opens with "ypk." and has no version words: the directory
// offset and size follow the magic directly. Any other magic reads that way too.
// Names compare ignoring ASCII case; the first matching record wins.
//
// A pack is read by the stream manager, and written by the pack tool. Reading
// trusts nothing: a directory or an entry that does not lie inside the file is
// a clean failure (the pack does not open) or an absent entry. Writing works on
// a temporary copy beside the pack; finalising renames it over the pack, so the
// old file stays whole until the new one is complete.

#include <cstdint>
#include <cstdio>

#include "engine/foundation/UtilVector.h"

class NString;

// One directory record, exactly as stored.
struct NPackFileContent {
    static constexpr int kNameSize = 248;

    char name[kNameSize];  // NUL-padded; a 248-byte name has no terminator
    uint32_t offset;
    uint32_t size;
};

class NPackFile {
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kOldHeaderSize = 12;
    static constexpr uint32_t kRecordSize = 256;
    static constexpr uint16_t kCurrentVersion = 2;
    static constexpr uint16_t kCurrentSubVersion = 0;

    NPackFile();
    ~NPackFile();

    // Each stores the path first. An open pack answers false and changes
    // nothing else.
    bool Open(const char* path);
    // A new, empty writable pack; the file at path is replaced when the pack
    // is finalised.
    bool Create(const char* path);
    // An existing pack, writable.
    bool OpenForUpdate(const char* path);
    // Finalises a writable pack (compacts, writes header and directory, puts
    // the result at the stored path), then closes. False when not open or
    // when the result could not be written (the old file is then untouched).
    bool Close();
    // Replaces the stored path, then Close: a writable pack is finalised there.
    bool SaveAs(const char* path);

    // Writable packs only. The name is stored cut to 248 bytes.
    bool AddFile(const char* sourcePath, const char* entryName);
    bool AddData(const char* entryName, const void* bytes, uint32_t byteCount);
    // Drops the first record of that name; its bytes go at finalising.
    bool RemoveEntry(const char* entryName);

    // Index of the first record of that name ignoring case, or -1.
    int FindEntry(const char* entryName) const;
    bool HasEntry(const char* entryName) const;
    // The entry's size, -1 when closed or not found.
    int64_t GetEntrySize(const char* entryName) const;
    // A new array (delete[]) of size + 1 bytes, the last one 0.
    bool ReadEntry(const char* entryName, char** outBytes, int64_t* outSize);
    // Where the entry's bytes lie: size, offset in the pack file and the path
    // of that file (owned by the pack).
    bool GetEntrySpan(const char* entryName, int64_t* outSize, int64_t* outOffset,
                      const char** outPackPath) const;
    // A new handle on the pack file at the entry's first byte: 0; not found: 2
    // (ENOENT); otherwise the system's error number.
    int OpenEntry(FILE** outFile, const char* entryName) const;
    // Entry at index as ReadEntry. Returns the next index, 0 after the last
    // entry or when out of range (then bytes null, size -1).
    int ReadEntryByIndex(int index, char** outBytes, int64_t* outSize);
    // A new zero-terminated copy of the name (delete[]), the entry's size, and
    // the next index as ReadEntryByIndex.
    int GetEntryNameByIndex(int index, char** outName, int64_t* outSize) const;
    // Appends the names the pattern keeps: "*rest" keeps names ending in rest
    // ignoring case; any other pattern keeps every name.
    void ListEntries(NUtilVector<NString>& out, const char* pattern) const;
    // Writes every entry below the per-user "Content Dump/" folder.
    void ExtractAll();

    // Why the last Open or OpenForUpdate failed, or what it found damaged
    // in a pack it did open (entries left out); "" when nothing was wrong.
    const char* GetProblem() const { return problem; }

    bool IsOpen() const { return isOpen; }
    bool IsWritable() const { return isWritable; }
    const char* GetPath() const { return path; }
    int GetEntryCount() const { return int(directory.count); }

private:
    NPackFile(const NPackFile&) = delete;
    NPackFile& operator=(const NPackFile&) = delete;

    void SetPath(const char* newPath);
    // Keeps the reason for GetProblem and logs it with the pack's path.
    void NoteProblem(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReadDirectory();
    bool EntrySpanIsValid(const NPackFileContent& record) const;
    bool ReadRecordBytes(const NPackFileContent& record, char** outBytes, int64_t* outSize);
    uint32_t EndOfEntries() const;
    bool AppendBytes(const char* entryName, const void* bytes, uint32_t byteCount);
    bool OpenWorkingCopy(const char* sourcePath);
    bool MoveLowEntriesUp();
    bool Compact();
    bool WriteHeaderAndDirectory();
    bool Finalise();
    void DiscardWorkingCopy();

    bool isOpen;
    bool isWritable;
    FILE* file;
    char* path;         // where the pack lives (and where finalising puts it)
    char* workingPath;  // the file the handle is on: path, or its writable copy
    uint64_t fileLength;

    char magic[4];
    uint16_t version;
    uint16_t subVersion;
    uint32_t directoryOffset;
    uint32_t directorySize;

    NUtilVector<NPackFileContent> directory;
    char problem[256];
};
