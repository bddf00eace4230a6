#pragma once
// Helpers shared by the configuration and console tests: a temporary per-user
// folder (HOME and XDG_DATA_HOME point into it while a test runs) and whole-
// file reads and writes.

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class TempUserFolder {
public:
    TempUserFolder()
    {
        char pattern[] = "/tmp/qv-console-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        root = pattern;
        Save("HOME");
        Save("XDG_DATA_HOME");
        mkdir((root + "/home").c_str(), 0700);
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }

    ~TempUserFolder()
    {
        for (const auto& [name, value] : saved) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        if (!root.empty())
            nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    std::string Path(const std::string& name) const { return root + "/" + name; }

    std::string root;

private:
    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

    void Save(const char* name)
    {
        const char* value = getenv(name);
        saved.push_back({name, {value != nullptr, value != nullptr ? value : ""}});
    }

    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Whether anything stands at path, a link (even a dangling one) included.
inline bool EntryExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}
