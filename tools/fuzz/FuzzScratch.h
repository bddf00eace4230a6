#pragma once
// The fuzz targets' scratch folder: one private folder per process under
// TMPDIR (the system's temporary folder when TMPDIR is not set), made on
// first use and removed with everything in it when the process exits. Jobs
// run in parallel never share a file, and a run leaves nothing behind
// (a crash keeps the folder, beside the crashing input).

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzscratch {

inline std::string& FolderPath()
{
    static std::string path;
    return path;
}

inline int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

inline void RemoveFolder()
{
    if (!FolderPath().empty())
        nftw(FolderPath().c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

// "<TMPDIR>/qv-fuzz-<target>-XXXXXX", made once; aborts when it cannot be
// made (nothing can be fuzzed without it).
inline const std::string& Folder(const char* target)
{
    std::string& path = FolderPath();
    if (path.empty()) {
        const char* temp = getenv("TMPDIR");
        std::string pattern = std::string(temp != nullptr && temp[0] != '\0' ? temp : P_tmpdir) + "/qv-fuzz-" +
                              target + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        path = pattern;
        atexit(RemoveFolder);
    }
    return path;
}

// A file of that name in the folder.
inline std::string File(const char* target, const char* name) { return Folder(target) + "/" + name; }

}  // namespace fuzzscratch
