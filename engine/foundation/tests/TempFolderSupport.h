#pragma once
// What the file tests share: a fresh folder under /tmp removed with all it
// holds, whole files read and written as bytes, and environment variables
// (HOME, XDG_DATA_HOME) pointed elsewhere for a test and put back after it.

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

inline int RemoveTreeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Makes a new folder from a mkdtemp pattern ("/tmp/qv-name-XXXXXX"); gives its
// path, or "" when it could not be made.
inline std::string MakeTempFolder(const char* pattern) {
    std::string path = pattern;
    return mkdtemp(path.data()) != nullptr ? path : std::string();
}

// Removes a folder and everything below it, links not followed.
inline void RemoveTree(const std::string& root) {
    if (!root.empty())
        nftw(root.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// A whole file, empty when it cannot be read. Bytes is std::string or
// std::vector<uint8_t>.
template <typename Bytes = std::string>
Bytes ReadBytes(const std::string& path) {
    Bytes bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Environment variables saved before a test changes them, put back (or unset
// again) by Restore.
class SavedVariables {
public:
    void Save(const char* name) {
        const char* value = getenv(name);
        saved.push_back({name, {value != nullptr, value != nullptr ? value : ""}});
    }

    void Restore() {
        for (const auto& [name, value] : saved) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        saved.clear();
    }

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

}  // namespace qvtest
