// Pack files: reader, writer and content dump (see PackFile.h for the layout).

#include "engine/foundation/PackFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"

namespace {

constexpr char kMagic[4] = {'.', 'y', 'p', 'k'};
constexpr size_t kCopyChunkSize = 64 * 1024;
constexpr size_t kDumpChunkSize = 1024;
constexpr uint64_t kMaxPackOffset = 0xFFFFFFFFull;

void LogPackProblem(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    NLogger::Log(line);
}

uint32_t LoadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t LoadU16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

void StoreU32(uint32_t value, uint8_t* bytes)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}

void StoreU16(uint16_t value, uint8_t* bytes)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
}

// Names are plain ASCII-case-insensitive: no locale may change what matches.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool EqualsNoCaseAscii(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// A stored name holds at most 248 bytes and may lack its terminator.
size_t StoredNameLength(const NPackFileContent& record)
{
    return strnlen(record.name, NPackFileContent::kNameSize);
}

bool SeekTo(FILE* file, uint64_t offset)
{
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
}

// Copies count bytes from one position to a lower one of the same file, in
// ascending chunks so that no byte is overwritten before it has been read.
bool MoveBytesDown(FILE* file, uint64_t from, uint64_t to, uint64_t count)
{
    char* buffer = new char[kCopyChunkSize];
    bool ok = true;
    for (uint64_t done = 0; done < count && ok;)
    {
        const size_t chunk = size_t(count - done < kCopyChunkSize ? count - done : kCopyChunkSize);
        ok = SeekTo(file, from + done) && fread(buffer, 1, chunk, file) == chunk && SeekTo(file, to + done) &&
             fwrite(buffer, 1, chunk, file) == chunk;
        done += chunk;
    }
    delete[] buffer;
    return ok;
}

// The mode a new file gets from fopen: 0666 less the process's creation mask.
mode_t DefaultFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A new empty file beside target ("<target>.tmpXXXXXX"), opened for reading
// and writing. Answers the handle and the file's name (delete[]).
FILE* CreateTempBeside(const char* target, char** outTempPath)
{
    *outTempPath = nullptr;
    const size_t length = strlen(target);
    char* tempPath = new char[length + 11];
    memcpy(tempPath, target, length);
    memcpy(tempPath + length, ".tmpXXXXXX", 11);
    const int descriptor = mkstemp(tempPath);
    if (descriptor < 0)
    {
        delete[] tempPath;
        return nullptr;
    }
    FILE* file = fdopen(descriptor, "w+b");
    if (file == nullptr)
    {
        close(descriptor);
        unlink(tempPath);
        delete[] tempPath;
        return nullptr;
    }
    *outTempPath = tempPath;
    return file;
}

bool CopyStream(FILE* from, FILE* to)
{
    char* buffer = new char[kCopyChunkSize];
    bool ok = true;
    for (;;)
    {
        const size_t got = fread(buffer, 1, kCopyChunkSize, from);
        if (got > 0 && fwrite(buffer, 1, got, to) != got)
        {
            ok = false;
            break;
        }
        if (got < kCopyChunkSize)
        {
            ok = ferror(from) == 0;
            break;
        }
    }
    delete[] buffer;
    return ok;
}

// Puts the finished file at finalPath. The old file there is replaced only by
// a complete, flushed new one: a rename, or, when the two lie on different
// file systems, a flushed copy beside finalPath renamed over it.
bool ReplaceWith(const char* finishedPath, const char* finalPath, mode_t mode)
{
    if (rename(finishedPath, finalPath) == 0)
        return true;
    if (errno != EXDEV)
        return false;

    FILE* from = fopen(finishedPath, "rb");
    if (from == nullptr)
        return false;
    char* tempPath = nullptr;
    FILE* to = CreateTempBeside(finalPath, &tempPath);
    if (to == nullptr)
    {
        fclose(from);
        return false;
    }
    bool ok = CopyStream(from, to) && fflush(to) == 0 && fsync(fileno(to)) == 0 && fchmod(fileno(to), mode) == 0;
    fclose(from);
    ok = fclose(to) == 0 && ok;
    ok = ok && rename(tempPath, finalPath) == 0;
    if (!ok)
        unlink(tempPath);
    else
        unlink(finishedPath);
    delete[] tempPath;
    return ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

NPackFile::NPackFile()
    : isOpen(false),
      isWritable(false),
      file(nullptr),
      path(nullptr),
      workingPath(nullptr),
      fileLength(0),
      version(kCurrentVersion),
      subVersion(kCurrentSubVersion),
      directoryOffset(0),
      directorySize(0)
{
    memcpy(magic, kMagic, sizeof(magic));
    problem[0] = '\0';
}

NPackFile::~NPackFile()
{
    // A writable pack that was never finalised leaves no trace: its working
    // copy goes, and the pack on disk is as it was.
    if (file != nullptr)
        fclose(file);
    file = nullptr;
    if (isWritable)
        DiscardWorkingCopy();
    delete[] path;
    delete[] workingPath;
}

void NPackFile::NoteProblem(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(problem, sizeof(problem), format, args);
    va_end(args);
    LogPackProblem("NPackFile: \"%.256s\": %s", path != nullptr ? path : "", problem);
}

void NPackFile::SetPath(const char* newPath)
{
    if (newPath == path)
        return;
    char* copy = DuplicateString(newPath);
    delete[] path;
    path = copy;
}

void NPackFile::DiscardWorkingCopy()
{
    if (workingPath != nullptr)
        unlink(workingPath);
}

bool NPackFile::Open(const char* packPath)
{
    SetPath(packPath);
    if (isOpen || packPath == nullptr)
        return false;
    problem[0] = '\0';
    file = fopen(packPath, "rb");
    if (file == nullptr)
    {
        // Not logged: a pack that is not there is often optional.
        snprintf(problem, sizeof(problem), "%s", strerror(errno));
        return false;
    }
    delete[] workingPath;
    workingPath = DuplicateString(packPath);
    isOpen = true;
    if (!ReadDirectory())
    {
        fclose(file);
        file = nullptr;
        isOpen = false;
        return false;
    }
    return true;
}

bool NPackFile::Create(const char* packPath)
{
    SetPath(packPath);
    if (isOpen || packPath == nullptr)
        return false;
    if (!OpenWorkingCopy(nullptr))
        return false;
    // The header stays as it is (magic and versions), but a new pack holds
    // no records: old ones would point at bytes the new file does not have.
    directory.setSize(0);
    directoryOffset = 0;
    directorySize = 0;
    return true;
}

bool NPackFile::OpenForUpdate(const char* packPath)
{
    SetPath(packPath);
    if (isOpen || packPath == nullptr)
        return false;
    problem[0] = '\0';
    if (!OpenWorkingCopy(packPath))
        return false;
    if (!ReadDirectory())
    {
        fclose(file);
        file = nullptr;
        DiscardWorkingCopy();
        isOpen = false;
        isWritable = false;
        return false;
    }
    return true;
}

// Every change goes to a copy beside the pack (empty for a new pack, the old
// bytes for an update); finalising renames the copy over the pack.
bool NPackFile::OpenWorkingCopy(const char* sourcePath)
{
    FILE* source = nullptr;
    if (sourcePath != nullptr)
    {
        source = fopen(sourcePath, "rb");
        if (source == nullptr)
            return false;
    }
    char* tempPath = nullptr;
    FILE* copy = CreateTempBeside(path, &tempPath);
    if (copy == nullptr)
    {
        LogPackProblem("NPackFile: cannot create a working file beside \"%.256s\" (%s)", path, strerror(errno));
        if (source != nullptr)
            fclose(source);
        return false;
    }
    if (source != nullptr)
    {
        // Flushed, so that the directory reader sees the copy's true length.
        const bool copied = CopyStream(source, copy) && fflush(copy) == 0;
        fclose(source);
        if (!copied)
        {
            LogPackProblem("NPackFile: cannot copy \"%.256s\" to its working file", sourcePath);
            fclose(copy);
            unlink(tempPath);
            delete[] tempPath;
            return false;
        }
    }
    delete[] workingPath;
    workingPath = tempPath;
    file = copy;
    fileLength = 0;
    isOpen = true;
    isWritable = true;
    return true;
}

bool NPackFile::Close()
{
    if (!isOpen)
        return false;
    if (isWritable)
    {
        isWritable = false;
        return Finalise();
    }
    // The handle is gone after fclose whatever it answers: the pack counts as
    // closed either way, so a second Close cannot touch a dead handle.
    const bool closed = fclose(file) == 0;
    file = nullptr;
    isOpen = false;
    return closed;
}

bool NPackFile::SaveAs(const char* packPath)
{
    SetPath(packPath);
    return Close();
}

// ---------------------------------------------------------------------------
// Reading the directory

// Every offset and size comes from the file: the directory must lie inside it,
// and a record whose bytes do not is dropped, so no read can leave the file.
bool NPackFile::ReadDirectory()
{
    struct stat info;
    if (fstat(fileno(file), &info) != 0)
    {
        NoteProblem("cannot read its size (%s)", strerror(errno));
        return false;
    }
    fileLength = uint64_t(info.st_size);

    uint8_t header[kHeaderSize];
    if (!SeekTo(file, 0) || fread(header, 1, 4, file) != 4)
    {
        NoteProblem("its %llu bytes are too short for a pack header", (unsigned long long)fileLength);
        return false;
    }
    const bool currentLayout = memcmp(header, kMagic, 4) == 0;
    const size_t rest = currentLayout ? kHeaderSize - 4 : kOldHeaderSize - 4;
    if (fread(header + 4, 1, rest, file) != rest)
    {
        NoteProblem("its %llu bytes are too short for a pack header", (unsigned long long)fileLength);
        return false;
    }
    memcpy(magic, header, 4);
    const uint8_t* words = header + 4;
    if (currentLayout)
    {
        // The sub-version is not taken over: the one in memory stays.
        version = LoadU16(words);
        words += 4;
    }
    else
    {
        version = 0;
    }
    directoryOffset = LoadU32(words);
    directorySize = LoadU32(words + 4);

    const uint32_t recordCount = directorySize / kRecordSize;
    const uint64_t directoryEnd = uint64_t(directoryOffset) + uint64_t(recordCount) * kRecordSize;
    if (directoryEnd > fileLength)
    {
        NoteProblem("its directory of %u records at byte %u runs past its end (%llu bytes): damaged or not a pack",
                    recordCount, directoryOffset, (unsigned long long)fileLength);
        return false;
    }

    directory.setSize(0);
    directory.setMinAllocLength(recordCount);
    if (!SeekTo(file, directoryOffset))
    {
        NoteProblem("cannot seek to its directory (%s)", strerror(errno));
        return false;
    }
    uint32_t dropped = 0;
    for (uint32_t i = 0; i < recordCount; ++i)
    {
        uint8_t bytes[kRecordSize];
        if (fread(bytes, 1, kRecordSize, file) != kRecordSize)
        {
            NoteProblem("cannot read directory record %u", i);
            directory.setSize(0);
            directory.setMinAllocLength(0);
            return false;
        }
        NPackFileContent record;
        memcpy(record.name, bytes, NPackFileContent::kNameSize);
        record.offset = LoadU32(bytes + NPackFileContent::kNameSize);
        record.size = LoadU32(bytes + NPackFileContent::kNameSize + 4);
        if (!EntrySpanIsValid(record))
        {
            ++dropped;
            continue;
        }
        directory.push(record);
    }
    directory.setMinAllocLength(0);
    if (dropped > 0)
        NoteProblem("%u entries lie outside the file and are left out", dropped);
    return true;
}

bool NPackFile::EntrySpanIsValid(const NPackFileContent& record) const
{
    return uint64_t(record.offset) + uint64_t(record.size) <= fileLength;
}

// ---------------------------------------------------------------------------
// Look-ups

int NPackFile::FindEntry(const char* entryName) const
{
    if (entryName == nullptr)
        return -1;
    // A stored name has at most 248 bytes, so a longer one matches nothing.
    const size_t length = strnlen(entryName, NPackFileContent::kNameSize + 1);
    if (length > size_t(NPackFileContent::kNameSize))
        return -1;
    for (uint32_t i = 0; i < directory.count; ++i)
    {
        const NPackFileContent& record = directory[i];
        if (StoredNameLength(record) == length && EqualsNoCaseAscii(record.name, entryName, length))
            return int(i);
    }
    return -1;
}

bool NPackFile::HasEntry(const char* entryName) const
{
    return isOpen && FindEntry(entryName) >= 0;
}

int64_t NPackFile::GetEntrySize(const char* entryName) const
{
    if (!isOpen)
        return -1;
    const int index = FindEntry(entryName);
    return index < 0 ? -1 : int64_t(directory[index].size);
}

bool NPackFile::ReadRecordBytes(const NPackFileContent& record, char** outBytes, int64_t* outSize)
{
    if (file == nullptr)
        return false;
    char* bytes = new char[size_t(record.size) + 1];
    if (!SeekTo(file, record.offset) || fread(bytes, 1, record.size, file) != record.size)
    {
        LogPackProblem("NPackFile: \"%.256s\": cannot read %u bytes at %u", path, record.size, record.offset);
        delete[] bytes;
        return false;
    }
    bytes[record.size] = '\0';
    *outBytes = bytes;
    *outSize = int64_t(record.size);
    return true;
}

bool NPackFile::ReadEntry(const char* entryName, char** outBytes, int64_t* outSize)
{
    *outBytes = nullptr;
    *outSize = -1;
    if (!isOpen)
        return false;
    const int index = FindEntry(entryName);
    if (index < 0)
        return false;
    return ReadRecordBytes(directory[index], outBytes, outSize);
}

bool NPackFile::GetEntrySpan(const char* entryName, int64_t* outSize, int64_t* outOffset,
                             const char** outPackPath) const
{
    *outSize = -1;
    *outOffset = -1;
    *outPackPath = nullptr;
    const int index = isOpen ? FindEntry(entryName) : -1;
    if (index < 0)
        return false;
    *outSize = int64_t(directory[index].size);
    *outOffset = int64_t(directory[index].offset);
    // The file the bytes are in (a writable pack's are in its working copy).
    *outPackPath = workingPath;
    return true;
}

int NPackFile::OpenEntry(FILE** outFile, const char* entryName) const
{
    const int index = isOpen ? FindEntry(entryName) : -1;
    if (index < 0)
        return ENOENT;
    FILE* entryFile = fopen(workingPath, "rb");
    if (entryFile == nullptr)
        return errno != 0 ? errno : EIO;
    if (!SeekTo(entryFile, directory[index].offset))
    {
        const int error = errno != 0 ? errno : EIO;
        fclose(entryFile);
        return error;
    }
    *outFile = entryFile;
    return 0;
}

int NPackFile::ReadEntryByIndex(int index, char** outBytes, int64_t* outSize)
{
    *outBytes = nullptr;
    *outSize = -1;
    if (index < 0 || uint32_t(index) >= directory.count)
        return 0;
    ReadRecordBytes(directory[index], outBytes, outSize);
    return uint32_t(index) + 1 < directory.count ? index + 1 : 0;
}

int NPackFile::GetEntryNameByIndex(int index, char** outName, int64_t* outSize) const
{
    *outName = nullptr;
    *outSize = -1;
    if (index < 0 || uint32_t(index) >= directory.count)
        return 0;
    const NPackFileContent& record = directory[index];
    // One byte more than the field, so a 248-byte name is terminated too.
    char* name = new char[NPackFileContent::kNameSize + 1];
    memcpy(name, record.name, NPackFileContent::kNameSize);
    name[NPackFileContent::kNameSize] = '\0';
    *outName = name;
    *outSize = int64_t(record.size);
    return uint32_t(index) + 1 < directory.count ? index + 1 : 0;
}

void NPackFile::ListEntries(NUtilVector<NString>& out, const char* pattern) const
{
    const size_t patternLength = pattern != nullptr ? strlen(pattern) : 0;
    const bool bySuffix = patternLength >= 2 && pattern[0] == '*';
    const char* suffix = bySuffix ? pattern + 1 : nullptr;
    const size_t suffixLength = bySuffix ? patternLength - 1 : 0;
    for (uint32_t i = 0; i < directory.count; ++i)
    {
        const NPackFileContent& record = directory[i];
        const size_t length = StoredNameLength(record);
        if (bySuffix && (length < suffixLength || !EqualsNoCaseAscii(record.name + length - suffixLength, suffix,
                                                                     suffixLength)))
            continue;
        out.push(NString(record.name, int(length)));
    }
}

// ---------------------------------------------------------------------------
// Content dump

void NPackFile::ExtractAll()
{
    NCore* core = NCore::GetInstance();
    if (!isOpen || workingPath == nullptr || core == nullptr)
        return;
    char folder[kMaxPathBufferSize];
    if (!GetUserFolderPath(folder, sizeof(folder), core->GetLocalAppDataPathName(), core->GetContentDumpFolderName(),
                           true))
    {
        LogPackProblem("NPackFile: no content dump folder");
        return;
    }

    char* buffer = new char[kDumpChunkSize];
    for (uint32_t i = 0; i < directory.count; ++i)
    {
        const NPackFileContent& record = directory[i];
        char name[NPackFileContent::kNameSize + 1];
        const size_t nameLength = StoredNameLength(record);
        memcpy(name, record.name, nameLength);
        name[nameLength] = '\0';

        // Names come from the pack: only relative names that stay below the
        // dump folder are written.
        if (!IsSafeDataPath(name))
        {
            LogPackProblem("NPackFile: \"%.256s\": entry \"%s\" is not a plain relative path; not dumped", path, name);
            continue;
        }
        char outputPath[kMaxPathBufferSize + NPackFileContent::kNameSize + 2];
        const int written = snprintf(outputPath, sizeof(outputPath), "%s/%s", folder, name);
        if (written < 0 || size_t(written) >= sizeof(outputPath))
            continue;

        FILE* output = fopen(outputPath, "wb");
        if (output == nullptr)
            continue;
        FILE* input = fopen(workingPath, "rb");
        if (input != nullptr && SeekTo(input, record.offset))
        {
            uint32_t remaining = record.size;
            while (remaining > 0)
            {
                const size_t chunk = remaining < kDumpChunkSize ? remaining : kDumpChunkSize;
                const size_t got = fread(buffer, 1, chunk, input);
                if (got > 0)
                    fwrite(buffer, 1, got, output);
                if (got < chunk)
                    break;
                remaining -= uint32_t(chunk);
            }
        }
        if (input != nullptr)
            fclose(input);
        fclose(output);
    }
    delete[] buffer;
}

// ---------------------------------------------------------------------------
// Writing

uint32_t NPackFile::EndOfEntries() const
{
    uint64_t end = kHeaderSize;
    for (uint32_t i = 0; i < directory.count; ++i)
    {
        const uint64_t entryEnd = uint64_t(directory[i].offset) + directory[i].size;
        if (entryEnd > end)
            end = entryEnd;
    }
    return uint32_t(end);
}

bool NPackFile::AppendBytes(const char* entryName, const void* bytes, uint32_t byteCount)
{
    const uint32_t offset = EndOfEntries();
    if (uint64_t(offset) + byteCount > kMaxPackOffset)
    {
        LogPackProblem("NPackFile: \"%.256s\" would grow past 4 GiB", path);
        return false;
    }
    if (byteCount > 0 && (!SeekTo(file, offset) || fwrite(bytes, 1, byteCount, file) != byteCount))
    {
        LogPackProblem("NPackFile: \"%.256s\": cannot write %u bytes", path, byteCount);
        return false;
    }

    NPackFileContent record;
    memset(&record, 0, sizeof(record));
    // A name of the field's full size has no terminator: readers stop at the field's end.
    memcpy(record.name, entryName, strnlen(entryName, NPackFileContent::kNameSize));
    record.offset = offset;
    record.size = byteCount;
    directory.push(record);
    directorySize += kRecordSize;
    directoryOffset = offset + byteCount;
    if (uint64_t(offset) + byteCount > fileLength)
        fileLength = uint64_t(offset) + byteCount;
    return true;
}

bool NPackFile::AddData(const char* entryName, const void* bytes, uint32_t byteCount)
{
    if (!isOpen || !isWritable || entryName == nullptr || (bytes == nullptr && byteCount > 0))
        return false;
    return AppendBytes(entryName, bytes, byteCount);
}

bool NPackFile::AddFile(const char* sourcePath, const char* entryName)
{
    if (!isOpen || !isWritable || entryName == nullptr || sourcePath == nullptr)
        return false;
    FILE* source = fopen(sourcePath, "rb");
    if (source == nullptr)
        return false;
    struct stat info;
    if (fstat(fileno(source), &info) != 0 || uint64_t(info.st_size) > kMaxPackOffset)
    {
        fclose(source);
        return false;
    }
    const uint32_t size = uint32_t(info.st_size);
    char* bytes = new char[size_t(size) + 1];
    const bool read = fread(bytes, 1, size, source) == size;
    fclose(source);
    const bool added = read && AppendBytes(entryName, bytes, size);
    delete[] bytes;
    return added;
}

bool NPackFile::RemoveEntry(const char* entryName)
{
    if (!isOpen || !isWritable)
        return false;
    const int index = FindEntry(entryName);
    if (index < 0)
        return false;
    directory.erase(uint32_t(index), 1);
    directorySize -= kRecordSize;
    return true;
}

// Entries of the older layout may start inside what becomes the 16-byte
// header; their bytes move to the end first, where compaction picks them up.
bool NPackFile::MoveLowEntriesUp()
{
    for (uint32_t i = 0; i < directory.count; ++i)
    {
        NPackFileContent& record = directory[i];
        if (record.offset >= kHeaderSize)
            continue;
        if (record.size == 0)
        {
            record.offset = kHeaderSize;
            continue;
        }
        char* bytes = nullptr;
        int64_t size = 0;
        if (!ReadRecordBytes(record, &bytes, &size))
            return false;
        const uint32_t offset = EndOfEntries();
        const bool moved = uint64_t(offset) + record.size <= kMaxPackOffset && SeekTo(file, offset) &&
                           fwrite(bytes, 1, record.size, file) == record.size;
        delete[] bytes;
        if (!moved)
            return false;
        record.offset = offset;
    }
    return true;
}

// Closes every gap so that the entries' bytes lie back to back from byte 16,
// in ascending offset order. From byte 16, a position inside an entry steps
// to that entry's end, and the gap up to the next entry is taken out of every
// later offset. Taking the entries in ascending offset once gives the same
// offsets as repeating that scan (a gap shifts everything after it alike, so
// the order never changes). Entries that touch or overlap travel together,
// so the bytes then move one run at a time.
bool NPackFile::Compact()
{
    const uint32_t recordCount = directory.count;
    uint32_t* oldOffsets = new uint32_t[recordCount > 0 ? recordCount : 1];
    for (uint32_t i = 0; i < recordCount; ++i)
        oldOffsets[i] = directory[i].offset;

    NUtilVector<uint32_t> order;
    order.setSize(recordCount);
    for (uint32_t i = 0; i < recordCount; ++i)
        order[i] = i;
    order.sort(
        [](const uint32_t* a, const uint32_t* b, void* context) {
            const uint32_t* offsets = static_cast<const uint32_t*>(context);
            return offsets[*a] < offsets[*b] ? -1 : (offsets[*a] > offsets[*b] ? 1 : 0);
        },
        oldOffsets);

    uint64_t position = kHeaderSize;
    uint64_t shift = 0;
    for (uint32_t n = 0; n < recordCount; ++n)
    {
        NPackFileContent& record = directory[order[n]];
        uint64_t offset = record.offset - shift;
        if (offset > position)
        {
            shift += offset - position;
            offset = position;
        }
        record.offset = uint32_t(offset);
        if (offset + record.size > position)
            position = offset + record.size;
    }

    // Move the bytes: records in ascending old offset, merged into runs of
    // touching or overlapping records that shifted by the same amount.
    bool ok = true;
    uint32_t runFirst = 0;
    while (ok && runFirst < recordCount)
    {
        const uint32_t first = order[runFirst];
        const uint64_t runShift = oldOffsets[first] - directory[first].offset;
        const uint64_t runStart = oldOffsets[first];
        uint64_t runEnd = runStart + directory[first].size;
        uint32_t runLast = runFirst + 1;
        while (runLast < recordCount)
        {
            const uint32_t candidate = order[runLast];
            if (oldOffsets[candidate] > runEnd || oldOffsets[candidate] - directory[candidate].offset != runShift)
                break;
            const uint64_t candidateEnd = uint64_t(oldOffsets[candidate]) + directory[candidate].size;
            if (candidateEnd > runEnd)
                runEnd = candidateEnd;
            ++runLast;
        }
        if (runShift > 0 && runEnd > runStart)
            ok = MoveBytesDown(file, runStart, runStart - runShift, runEnd - runStart);
        runFirst = runLast;
    }
    delete[] oldOffsets;

    directoryOffset = uint32_t(position);
    directorySize = recordCount * kRecordSize;
    return ok;
}

bool NPackFile::WriteHeaderAndDirectory()
{
    // What is written is always the current layout; a pack read in the older
    // layout (or with an unknown magic) is upgraded to it.
    if (memcmp(magic, kMagic, 4) != 0)
    {
        memcpy(magic, kMagic, 4);
        version = kCurrentVersion;
        subVersion = kCurrentSubVersion;
    }
    uint8_t header[kHeaderSize];
    memcpy(header, magic, 4);
    StoreU16(version, header + 4);
    StoreU16(subVersion, header + 6);
    StoreU32(directoryOffset, header + 8);
    StoreU32(directorySize, header + 12);
    if (!SeekTo(file, 0) || fwrite(header, 1, kHeaderSize, file) != kHeaderSize)
        return false;
    if (!SeekTo(file, directoryOffset))
        return false;
    for (uint32_t i = 0; i < directory.count; ++i)
    {
        uint8_t bytes[kRecordSize];
        memcpy(bytes, directory[i].name, NPackFileContent::kNameSize);
        StoreU32(directory[i].offset, bytes + NPackFileContent::kNameSize);
        StoreU32(directory[i].size, bytes + NPackFileContent::kNameSize + 4);
        if (fwrite(bytes, 1, kRecordSize, file) != kRecordSize)
            return false;
    }
    return true;
}

// Compacts and completes the working copy, then puts it at the stored path.
// Until the last step the old pack is untouched; on failure it stays as it was
// and the working copy is removed.
bool NPackFile::Finalise()
{
    bool ok = MoveLowEntriesUp() && Compact() && WriteHeaderAndDirectory();
    const uint64_t finalLength = uint64_t(directoryOffset) + directorySize;
    ok = ok && fflush(file) == 0 && ftruncate(fileno(file), off_t(finalLength)) == 0;

    // Keep the mode of the pack being replaced; a new pack gets fopen's.
    struct stat info;
    const mode_t mode = (path != nullptr && stat(path, &info) == 0) ? (info.st_mode & 07777) : DefaultFileMode();
    ok = ok && fchmod(fileno(file), mode) == 0 && fsync(fileno(file)) == 0;
    ok = fclose(file) == 0 && ok;
    file = nullptr;
    isOpen = false;
    fileLength = finalLength;

    ok = ok && path != nullptr && ReplaceWith(workingPath, path, mode);
    if (!ok)
    {
        LogPackProblem("NPackFile: cannot write \"%.256s\" (%s); the old file is unchanged",
                       path != nullptr ? path : "", strerror(errno));
        DiscardWorkingCopy();
    }
    delete[] workingPath;
    workingPath = DuplicateString(path);
    return ok;
}
