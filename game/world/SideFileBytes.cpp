// The string and whole-file helpers of the map and side-file writers.

#include "game/world/SideFileBytes.h"

#include <climits>
#include <cstdio>

#include "engine/foundation/FileSystem.h"
#include "engine/renderer/ImageBytes.h"

// The length goes out as a little-endian 32-bit count before the bytes; a negative length, or one
// above INT_MAX - 4, returns false with nothing appended.
bool AppendSideFileString(NUtilVector<uint8_t>& out, const NString& text) {
    const int length = text.Length();
    if (length < 0 || length > INT_MAX - 4)
        return false;
    AppendLE32(out, uint32_t(length));
    AppendBytes(out, text.c_str(), size_t(length));
    return true;
}

bool WriteSideFileBytes(const char* path, const NUtilVector<uint8_t>& bytes) {
    if (path == nullptr || path[0] == '\0')
        return false;
    NString tempPath;
    FILE* file = BeginReplaceFile(path, tempPath);
    if (file == nullptr)
        return false;
    // An empty byte vector skips fwrite and commits an empty file; on a short write the temporary
    // file is closed and removed and nothing is committed over path.
    if (bytes.count > 0 && fwrite(bytes.items, 1, bytes.count, file) != bytes.count) {
        fclose(file);
        remove(tempPath.c_str());
        return false;
    }
    return CommitReplaceFile(file, tempPath, path);
}
