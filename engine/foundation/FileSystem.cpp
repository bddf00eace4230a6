#include "engine/foundation/FileSystem.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "engine/foundation/Core.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Platform.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/UtilVector.h"

namespace {

// Copies path into a caller's buffer, or leaves the empty text there when it does not fit.
bool CopyPathToBuffer(const std::string& path, char* outPath, size_t outSize) {
    if (outPath == nullptr || outSize == 0) {
        return false;
    }
    if (path.size() + 1 > outSize) {
        outPath[0] = '\0';
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true)) {
            fprintf(stderr, "Path of %zu bytes does not fit a %zu-byte buffer; treated as not found: %s\n",
                    path.size(), outSize, path.c_str());
        }
        return false;
    }
    memcpy(outPath, path.c_str(), path.size() + 1);
    return true;
}

// The expansion would read '*', '?', '[' and '\' in a folder's own name as
// wildcards; only the caller's pattern is meant to be expanded.
std::string EscapeGlobText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char byte : text) {
        if (byte == '*' || byte == '?' || byte == '[' || byte == ']' || byte == '\\') {
            escaped.push_back('\\');
        }
        escaped.push_back(byte);
    }
    return escaped;
}

void ListMatches(const char* folder, const char* pattern, NUtilVector<NString>& outNames, bool recursive,
                 const char* subFolder, bool wantFolders) {
    const std::string base = folder != nullptr ? folder : "";
    const std::string sub = subFolder != nullptr ? subFolder : "";
    const std::string expression = EscapeGlobText(base + sub) + (pattern != nullptr ? pattern : "");

    glob_t matches;
    memset(&matches, 0, sizeof(matches));
    if (glob(expression.c_str(), 0, nullptr, &matches) == 0) {
        for (size_t index = 0; index < matches.gl_pathc; ++index) {
            const char* match = matches.gl_pathv[index];
            const size_t matchLength = strlen(match);
            const char* relative = match + (base.size() < matchLength ? base.size() : matchLength);
            struct stat info;
            if (stat(match, &info) != 0) {
                continue;
            }
            if (!S_ISDIR(info.st_mode)) {
                if (!wantFolders) {
                    outNames.push(NString(relative));
                }
                continue;
            }
            if (wantFolders) {
                outNames.push(NString(relative));
            }
            if (recursive) {
                const std::string deeper = std::string(relative) + "/";
                ListMatches(folder, pattern, outNames, recursive, deeper.c_str(), wantFolders);
            }
        }
    }
    globfree(&matches);
}

}  // namespace

uint16_t DecodeUTF8Char(const char* text, int* outLength) {
    if (outLength != nullptr) {
        *outLength = 0;
    }
    if (text == nullptr) {
        return 0;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = bytes[0];
    const NCore* core = NCore::GetInstance();
    int length = 0;
    uint32_t code = 0;
    if ((core != nullptr && !core->IsUTF8()) || lead < 0x80) {
        length = 1;
        code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // Continuation bytes are not validated, but the terminator ends the text:
    // a sequence cut short by it is no character.
    for (int index = 1; index < length; ++index) {
        if (bytes[index] == 0) {
            return 0;
        }
        code = (code << 6) | (bytes[index] & 0x3F);
    }
    if (outLength != nullptr) {
        *outLength = length;
    }
    return uint16_t(code);
}

FILE* OpenRegularFile(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    // Opened without blocking, so that a FIFO does not wait for a writer; the
    // flag goes once the file is known to be a plain one.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        errno = EISDIR;
        return nullptr;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags != -1) {
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        close(descriptor);
    }
    return file;
}

uint32_t GetFileSize(FILE* file) {
    if (file == nullptr) {
        return 0;
    }
    fseeko(file, 0, SEEK_END);
    const off_t length = ftello(file);
    fseeko(file, 0, SEEK_SET);
    if (length <= 0) {
        return 0;
    }
    return uint64_t(length) < uint64_t(UINT32_MAX) ? uint32_t(length) : UINT32_MAX;
}

uint32_t ReadWholeFile(FILE* file, char** outBuffer) {
    if (outBuffer == nullptr) {
        return 0;
    }
    *outBuffer = nullptr;
    if (file == nullptr) {
        return 0;
    }
    const uint32_t length = GetFileSize(file);
    if (length >= uint32_t(INT_MAX)) {
        return 0;
    }
    char* buffer = new char[size_t(length) + 1];
    // A stream that yields less than its length (a file shrinking under us)
    // answers what was really read.
    const size_t read = fread(buffer, 1, length, file);
    buffer[read] = '\0';
    *outBuffer = buffer;
    return uint32_t(read);
}

uint32_t ReadWholePlainFile(const char* path, char** outBuffer) {
    *outBuffer = nullptr;
    FILE* file = OpenRegularFile(path);
    if (file == nullptr) {
        return 0;
    }
    const uint32_t size = GetFileSize(file);
    uint32_t readSize = 0;
    if (size > 0 && size < uint32_t(INT_MAX)) {
        readSize = ReadWholeFile(file, outBuffer);
    }
    fclose(file);
    return readSize < size ? readSize : size;
}

bool ReadPlainFileLines(const char* path, uint32_t maxBytes, std::string& outText, bool* outCut) {
    outText.clear();
    if (outCut != nullptr) {
        *outCut = false;
    }
    FILE* file = OpenRegularFile(path);
    if (file == nullptr) {
        return false;
    }
    // Up to one byte past the limit, so a longer file is told by what was
    // read, whatever size the file claims.
    char chunk[65536];
    size_t got = 0;
    while (outText.size() <= maxBytes && (got = fread(chunk, 1, sizeof(chunk), file)) > 0) {
        outText.append(chunk, std::min(got, size_t(maxBytes) + 1 - outText.size()));
    }
    fclose(file);
    if (outText.size() > maxBytes) {
        const size_t lastLineEnd = maxBytes > 0 ? outText.rfind('\n', maxBytes - 1) : std::string::npos;
        outText.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
        if (outCut != nullptr) {
            *outCut = true;
        }
    }
    return true;
}

bool FileExists(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    // Without blocking: a FIFO answers at once instead of waiting for a writer.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    close(descriptor);
    return true;
}

bool GetFileChecksum(const char* path, uint32_t* outChecksum) {
    uint32_t checksum = 0;
    FILE* file = OpenRegularFile(path);
    if (file == nullptr) {
        if (outChecksum != nullptr) {
            *outChecksum = 0;
        }
        return false;
    }
    for (;;) {
        unsigned char bytes[4] = {0, 0, 0, 0};
        const size_t read = fread(bytes, 1, sizeof(bytes), file);
        if (read == 0) {
            break;
        }
        checksum ^= uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                    uint32_t(bytes[3]) << 24;
        if (read < sizeof(bytes)) {
            break;
        }
    }
    fclose(file);
    if (outChecksum != nullptr) {
        *outChecksum = checksum;
    }
    return true;
}

char* GetApplicationSupportPath(const char* publisherName, const char* appFolderName) {
    const std::string root = PlatformGetUserDataRoot();
    if (root.empty()) {
        return nullptr;
    }
    std::string path = root;
    path += '/';
    path += publisherName != nullptr ? publisherName : "";
    path += '/';
    path += appFolderName != nullptr ? appFolderName : "";
    path += '/';
    // Every folder on the way, the last one included (the path ends with '/').
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    char* text = new char[path.size() + 1];
    memcpy(text, path.c_str(), path.size() + 1);
    return text;
}

bool GetUserFolderPath(char* outPath, size_t outSize, const char* appFolderName, const char* subFolder,
                       bool create) {
    if (outPath != nullptr && outSize > 0) {
        outPath[0] = '\0';
    }
    const NCore* core = NCore::GetInstance();
    if (core == nullptr) {
        return false;
    }
    char* supportPath = GetApplicationSupportPath(core->GetPublisherName(), appFolderName);
    if (supportPath == nullptr) {
        return false;
    }
    std::string path = supportPath;
    delete[] supportPath;
    if (subFolder != nullptr && subFolder[0] != '\0') {
        path += subFolder;
        if (create) {
            // An existing folder is the common case: a failure here is not an error.
            mkdir(path.c_str(), 0777);
        }
    }
    return CopyPathToBuffer(path, outPath, outSize);
}

bool GetBundleResourcesPath(char* outPath, size_t outSize) {
    if (outPath != nullptr && outSize > 0) {
        outPath[0] = '\0';
    }
    const std::string path = PlatformGetResourcesFolder();
    if (path.empty()) {
        return false;
    }
    return CopyPathToBuffer(path, outPath, outSize);
}

void ListFilesRecursive(const char* folder, const char* pattern, NUtilVector<NString>& outNames, bool recursive,
                        const char* subFolder) {
    ListMatches(folder, pattern, outNames, recursive, subFolder, false);
}

void ListFoldersRecursive(const char* folder, const char* pattern, NUtilVector<NString>& outNames,
                          bool recursive, const char* subFolder) {
    ListMatches(folder, pattern, outNames, recursive, subFolder, true);
}

namespace {

// A save that fails costs the user a change: it goes to the log and, since
// the log may be off or on the same full disk, to standard error as well.
void ReportSaveFailure(const char* path, const char* step, int error)
{
    const char* reason = error != 0 ? strerror(error) : "write error";
    const char* line =
        FormatTempString("Cannot save \"%s\": %s (%s); the file on disk is unchanged", path, step, reason);
    fprintf(stderr, "%s\n", line);
    NLogger::Log(line);
}

}  // namespace

NString KeepDamagedFile(const char* path)
{
    // Copies beyond this many are not worth a longer search.
    constexpr int kMaxCopies = 999;
    if (path == nullptr || path[0] == '\0')
        return NString();
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const NString keptPath =
            copy == 1 ? NString(path) + ".bad" : NString(FormatTempString("%s.bad.%d", path, copy));
        struct stat info;
        if (lstat(keptPath.c_str(), &info) == 0)
            continue;
        return rename(path, keptPath.c_str()) == 0 ? keptPath : NString();
    }
    return NString();
}

FILE* BeginReplaceFile(const char* path, NString& tempPath)
{
    tempPath = NString(path) + ".tmp";
    // A save killed half-way leaves its temporary file behind; it is never
    // worth keeping, and whatever sits at that name (a link) is not followed.
    unlink(tempPath.c_str());
    const int descriptor = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        ReportSaveFailure(path, "cannot create its temporary file", errno);
        return nullptr;
    }
    FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        unlink(tempPath.c_str());
        ReportSaveFailure(path, "cannot open its temporary file", error);
    }
    return file;
}

bool CommitReplaceFile(FILE* file, const NString& tempPath, const char* path)
{
    // The first step that fails is the one reported, with its own reason; the
    // file is closed whatever happens. A write that already failed left the
    // stream's error flag and its errno ("No space left on device"): a flush
    // with nothing left to write would answer without one.
    const char* failedStep = nullptr;
    const int earlierError = ferror(file) != 0 ? errno : 0;
    int error = 0;
    errno = 0;
    if (fflush(file) != 0 || ferror(file) != 0) {
        failedStep = "cannot write";
        error = earlierError != 0 ? earlierError : errno;
    } else if (fsync(fileno(file)) != 0) {
        failedStep = "cannot flush it to disk";
        error = errno;
    }
    if (fclose(file) != 0 && failedStep == nullptr) {
        failedStep = "cannot close";
        error = errno;
    }
    if (failedStep == nullptr && rename(tempPath.c_str(), path) != 0) {
        failedStep = "cannot replace it";
        error = errno;
    }
    if (failedStep == nullptr)
        return true;
    unlink(tempPath.c_str());
    ReportSaveFailure(path, failedStep, error);
    return false;
}
