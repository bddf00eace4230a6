// NStreamMgr: ordered data sources, first holder wins (see StreamMgr.h).

#include "engine/foundation/StreamMgr.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/PackFile.h"
#include "engine/foundation/String.h"

namespace {

// Created by the first GetInstance. DestroyInstance deletes it, and its destructor's Clear frees
// every source.
NStreamMgr* gStreamMgr = nullptr;

// A folder source holds a path only when it names a regular file: a folder
// or a device opens for reading but has no bytes to give.
bool IsRegularFile(const char* filePath)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return stat(filePath, &info) == 0 && S_ISREG(info.st_mode);
}

// Opens a folder source's file; null (errno set) unless it is a regular file.
FILE* OpenFolderFile(const char* filePath, uint64_t* outSize)
{
    FILE* file = OpenRegularFile(filePath);
    if (file == nullptr)
        return nullptr;
    struct stat info;
    // fstat on the open handle reports the size of what was actually opened.
    if (fstat(fileno(file), &info) != 0)
    {
        fclose(file);
        // Set so callers that turn errno into a return value always get a non-zero error.
        errno = EIO;
        return nullptr;
    }
    if (outSize != nullptr)
        *outSize = uint64_t(info.st_size);
    return file;
}

}  // namespace

// Paths are refused when they are null, empty, or start with '/', when they contain any backslash,
// or when any '/'-separated segment is exactly "..". Example: "a/../b" fails at its second '/'.
// "a/..b", "./a" and "a//b" pass.
bool IsSafeDataPath(const char* path)
{
    if (path == nullptr || path[0] == '\0' || path[0] == '/')
        return false;
    const char* segment = path;
    for (const char* c = path;; ++c)
    {
        if (*c == '\\')
            return false;
        if (*c == '/' || *c == '\0')
        {
            // Only a segment of exactly two characters, both '.', is refused. "..." passes.
            if (c - segment == 2 && segment[0] == '.' && segment[1] == '.')
                return false;
            if (*c == '\0')
                return true;
            segment = c + 1;
        }
    }
}

NStreamMgr* NStreamMgr::GetInstance()
{
    if (gStreamMgr == nullptr)
        gStreamMgr = new NStreamMgr();
    return gStreamMgr;
}

void NStreamMgr::DestroyInstance()
{
    delete gStreamMgr;
    gStreamMgr = nullptr;
}

NStreamMgr::NStreamMgr() {}

NStreamMgr::~NStreamMgr()
{
    Clear();
}

// ---------------------------------------------------------------------------
// Sources

bool NStreamMgr::AddPackFile(const char* packPath, NString* outProblem)
{
    // Cleared first, so a null or empty path leaves no stale problem behind.
    if (outProblem != nullptr)
        *outProblem = "";
    if (packPath == nullptr || packPath[0] == '\0')
        return false;
    NPackFile* pack = new NPackFile();
    // The problem is taken whether or not the open succeeds, so a failed pack still explains
    // itself.
    const bool opened = pack->Open(packPath);
    if (outProblem != nullptr)
        *outProblem = pack->GetProblem();
    if (!opened)
    {
        delete pack;
        return false;
    }
    StreamSource source;
    source.pack = pack;
    // Sources are searched in the order they were added, so a source added earlier wins over a
    // later one for the same path.
    sources.push(source);
    return true;
}

void NStreamMgr::AddFolder(const char* prefix)
{
    if (prefix == nullptr)
        return;
    size_t length = strlen(prefix);
    // A '/' is added so that prefix and path join into one path. Example: "data" with "a.txt"
    // becomes "data/a.txt". An empty prefix stays empty, so its paths are relative to the working
    // directory.
    const bool addSlash = length > 0 && prefix[length - 1] != '/';
    char* stored = new char[length + (addSlash ? 2 : 1)];
    memcpy(stored, prefix, length);
    if (addSlash)
        stored[length++] = '/';
    stored[length] = '\0';
    StreamSource source;
    source.prefix = stored;
    sources.push(source);
}

void NStreamMgr::RemovePackFile(const char* packPath)
{
    if (packPath == nullptr)
        return;
    // Walking from the end lets erase shift only entries already checked. Every pack with this
    // path is removed, duplicates included.
    for (uint32_t i = sources.count; i-- > 0;)
    {
        NPackFile* pack = sources[i].pack;
        if (pack != nullptr && pack->GetPath() != nullptr && strcmp(pack->GetPath(), packPath) == 0)
        {
            pack->Close();
            delete pack;
            sources.erase(i, 1);
        }
    }
}

void NStreamMgr::RemoveFolder(const char* prefix)
{
    if (prefix == nullptr)
        return;
    // Same backward walk as RemovePackFile. The prefix must match as stored, so it needs the
    // trailing '/' that AddFolder may have added.
    for (uint32_t i = sources.count; i-- > 0;)
    {
        char* stored = sources[i].prefix;
        if (stored != nullptr && strcmp(stored, prefix) == 0)
        {
            delete[] stored;
            sources.erase(i, 1);
        }
    }
}

void NStreamMgr::Clear()
{
    for (uint32_t i = 0; i < sources.count; ++i)
    {
        if (sources[i].pack != nullptr)
        {
            sources[i].pack->Close();
            delete sources[i].pack;
        }
        delete[] sources[i].prefix;
        sources[i] = StreamSource();
    }
    sources.setSize(0);
}

// ---------------------------------------------------------------------------
// Look-ups

const NStreamMgr::StreamSource* NStreamMgr::FindSource(const char* path, int flags,
                                                       char (&lookupPath)[kLookupPathSize]) const
{
    // A pack hit returns with lookupPath empty. Only a folder hit fills it, and ReadFile,
    // OpenFile, GetFileSize and GetFileSpan use it only for folder sources.
    lookupPath[0] = '\0';
    // Paths come from data that users can write: a path that could leave its
    // source is held by none.
    if (!IsSafeDataPath(path))
        return nullptr;
    for (uint32_t i = 0; i < sources.count; ++i)
    {
        const StreamSource& source = sources[i];
        if (source.pack != nullptr)
        {
            if ((flags & LOOKUP_PACKS) != 0 && source.pack->HasEntry(path))
                return &source;
        }
        else if (source.prefix != nullptr && (flags & LOOKUP_FOLDERS) != 0)
        {
            // A prefix and path that do not fit the buffer are not in this folder.
            const int length = snprintf(lookupPath, kLookupPathSize, "%s%s", source.prefix, path);
            // A path whose joined form would be truncated is skipped, not looked up under a wrong
            // name.
            if (length < 0 || length >= kLookupPathSize)
                continue;
            // FileExists alone is not enough: a directory with the joined name must not count as a
            // held file.
            if (FileExists(lookupPath) && IsRegularFile(lookupPath))
                return &source;
        }
    }
    // Cleared again because a folder that failed may have left its joined path in the buffer.
    lookupPath[0] = '\0';
    return nullptr;
}

bool NStreamMgr::Exists(const char* path, int flags)
{
    char lookupPath[kLookupPathSize];
    return FindSource(path, flags, lookupPath) != nullptr;
}

bool NStreamMgr::ReadFile(const char* path, char** outBuffer, int* outSize, int flags, bool addTerminator)
{
    *outBuffer = nullptr;
    *outSize = -1;
    char lookupPath[kLookupPathSize];
    const StreamSource* source = FindSource(path, flags, lookupPath);
    if (source == nullptr)
        return false;

    if (source->pack != nullptr)
    {
        char* bytes = nullptr;
        int64_t size = 0;
        if (!source->pack->ReadEntry(path, &bytes, &size))
            return false;
        // outSize is an int, so a larger entry is freed and reported as not read.
        if (size > INT_MAX)
        {
            delete[] bytes;
            return false;
        }
        *outBuffer = bytes;
        *outSize = int(size);
        return true;
    }

    uint64_t size = 0;
    FILE* file = OpenFolderFile(lookupPath, &size);
    if (file == nullptr)
        return false;
    // Sizes from INT_MAX up are refused, so int(size) below always fits.
    if (size >= uint64_t(INT_MAX))
    {
        fclose(file);
        return false;
    }
    char* bytes = new char[size_t(size) + (addTerminator ? 1 : 0)];
    // A zero size skips fread; the buffer then holds only the terminator, if one was asked for. If
    // the file shrank since fstat, fread comes up short and the read fails.
    const bool read = size == 0 || fread(bytes, 1, size_t(size), file) == size;
    fclose(file);
    if (!read)
    {
        delete[] bytes;
        return false;
    }
    // The terminator is not counted in outSize.
    if (addTerminator)
        bytes[size] = '\0';
    *outBuffer = bytes;
    *outSize = int(size);
    return true;
}

int NStreamMgr::OpenFile(FILE** outFile, const char* path, int flags)
{
    char lookupPath[kLookupPathSize];
    const StreamSource* source = FindSource(path, flags, lookupPath);
    if (source == nullptr)
    {
        // The plain fallback is the caller's own file path, not a data path.
        if ((flags & LOOKUP_PLAIN) == 0 || path == nullptr || path[0] == '\0')
            return ENOENT;
        FILE* file = OpenRegularFile(path);
        if (file == nullptr)
            return errno != 0 ? errno : EIO;
        *outFile = file;
        return 0;
    }
    if (source->pack != nullptr)
        return source->pack->OpenEntry(outFile, path);

    FILE* file = OpenFolderFile(lookupPath, nullptr);
    if (file == nullptr)
        return errno != 0 ? errno : EIO;
    *outFile = file;
    return 0;
}

uint32_t NStreamMgr::GetFileSize(const char* path, int flags)
{
    char lookupPath[kLookupPathSize];
    const StreamSource* source = FindSource(path, flags, lookupPath);
    // This same value also stands for a size at or above UINT32_MAX, so callers cannot tell such a
    // file from a missing one.
    if (source == nullptr)
        return 0xFFFFFFFFu;
    if (source->pack != nullptr)
        return uint32_t(source->pack->GetEntrySize(path));

    uint64_t size = 0;
    FILE* file = OpenFolderFile(lookupPath, &size);
    if (file == nullptr)
        return 0xFFFFFFFFu;
    fclose(file);
    // Held, not cut to 32 bits: 4 GiB and 20 bytes must not pass for 20.
    return size < uint64_t(UINT32_MAX) ? uint32_t(size) : UINT32_MAX;
}

void NStreamMgr::GetFileSpan(const char* path, int64_t* outSize, int64_t* outOffset, const char** outPackPath,
                             int flags)
{
    *outSize = -1;
    *outOffset = -1;
    char lookupPath[kLookupPathSize];
    const StreamSource* source = FindSource(path, flags, lookupPath);
    if (source == nullptr)
        return;
    if (source->pack != nullptr)
    {
        const char* packPath = nullptr;
        // outPackPath is set only for pack entries whose span is found. A folder file leaves it
        // untouched and reports offset 0, the whole file.
        if (source->pack->GetEntrySpan(path, outSize, outOffset, &packPath))
            *outPackPath = packPath;
        return;
    }
    uint64_t size = 0;
    FILE* file = OpenFolderFile(lookupPath, &size);
    if (file == nullptr)
        return;
    fclose(file);
    *outSize = int64_t(size);
    *outOffset = 0;
}

void NStreamMgr::ListFiles(NUtilVector<NString>& out, const char* pattern, bool recursive)
{
    // Every source is listed in search order, so a name held by several sources appears once for
    // each of them.
    for (uint32_t i = 0; i < sources.count; ++i)
    {
        const StreamSource& source = sources[i];
        if (source.pack != nullptr)
        {
            // Names no look-up would accept are not offered either: callers
            // mount or open what is listed.
            NUtilVector<NString> names;
            source.pack->ListEntries(names, pattern);
            for (uint32_t n = 0; n < names.count; ++n)
            {
                if (IsSafeDataPath(names[n].c_str()))
                    out.push(names[n]);
            }
        }
        else if (source.prefix != nullptr)
        {
            ListFilesRecursive(source.prefix, pattern, out, recursive, nullptr);
        }
    }
}

void NStreamMgr::DumpPacks()
{
    // Each pack's ExtractAll runs in source order. Folders are skipped.
    for (uint32_t i = 0; i < sources.count; ++i)
    {
        if (sources[i].pack != nullptr)
            sources[i].pack->ExtractAll();
    }
}
