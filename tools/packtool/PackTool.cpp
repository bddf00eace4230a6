// packtool commands over NPackFile (see PackTool.h).

#include "tools/packtool/PackTool.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/foundation/PackFile.h"
#include "engine/foundation/StreamMgr.h"

namespace {

// Printed by RunPackTool for every result of 2: too few words, an unknown command, or a
// subcommand's own usage check.
constexpr const char* kUsage =
    "usage: packtool create  PACK [-C DIR] PATH...\n"
    "       packtool add     PACK [-C DIR] PATH...\n"
    "       packtool remove  PACK ENTRY...\n"
    "       packtool list    PACK\n"
    "       packtool extract PACK DIR [ENTRY...]\n";

// diskPath is where the bytes are read from (base joined to the relative path), and entryName is
// the normalised relative path stored in the pack.
struct FileToAdd {
    std::string diskPath;
    std::string entryName;
};

// A path that stat cannot reach counts as not a folder, so a missing PATH is treated as a file and
// fails later in AddFile with "cannot add".
bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "./a//b/" -> "a/b"; "." -> "".
std::string NormaliseRelative(const std::string& path)
{
    std::string result;
    size_t start = 0;
    // The test is `<=` so that a last segment with no slash after it is still read. An empty path
    // runs the loop once with an empty segment and yields "".
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(start, end - start);
        // Tracing "./a//b/": the segments are ".", "a", "", "b", "", and only "a" and "b" are
        // kept. ".." is kept as it is and left for IsSafeDataPath to judge.
        if (!segment.empty() && segment != ".")
            result += (result.empty() ? "" : "/") + segment;
        // When end is path.size(), start becomes size + 1, and that ends the loop.
        start = end + 1;
    }
    return result;
}

bool CheckEntryName(const std::string& name, FILE* err)
{
    if (!IsSafeDataPath(name.c_str()))
    {
        fprintf(err, "packtool: \"%s\" is not a relative path inside its folder\n", name.c_str());
        return false;
    }
    // The test is strict, so a name of exactly kNameSize bytes is accepted.
    if (name.size() > size_t(NPackFileContent::kNameSize))
    {
        fprintf(err, "packtool: \"%s\" is longer than %d bytes\n", name.c_str(), NPackFileContent::kNameSize);
        return false;
    }
    return true;
}

// Every file below folder (relative name prefix), in name order, depth first.
bool CollectFolder(const std::string& base, const std::string& relative, std::vector<FileToAdd>& files, FILE* err)
{
    const std::string folder = relative.empty() ? base : base + "/" + relative;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
    {
        fprintf(err, "packtool: cannot read the folder \"%s\"\n", folder.c_str());
        return false;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing))
    {
        // The '.' test also drops the "." and ".." listings, and it skips hidden folders together
        // with everything below them.
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    }
    closedir(listing);
    // Byte order puts capitals first, so "Startup.txt" is added before "a.ini", and the pack keeps
    // this order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const std::string child = relative.empty() ? name : relative + "/" + name;
        if (IsFolder(base + "/" + child))
        {
            if (!CollectFolder(base, child, files, err))
                return false;
        }
        else
        {
            // The first name that fails its check ends the whole collection, and nothing is added.
            if (!CheckEntryName(child, err))
                return false;
            files.push_back({base + "/" + child, child});
        }
    }
    return true;
}

// Parses [-C DIR] PATH... into the files to add: 0, 1 (a bad path) or 2 (usage).
int CollectFiles(int argc, const char* const* argv, int first, std::vector<FileToAdd>& files, FILE* err)
{
    std::string base = ".";
    int index = first;
    // "-C" is only taken as an option right after PACK and only with a value after it. A lone
    // trailing "-C" is read as a PATH.
    if (index + 1 < argc && strcmp(argv[index], "-C") == 0)
    {
        base = argv[index + 1];
        index += 2;
    }
    // Having an option but no PATH is a usage error, for example "create p -C dir".
    if (index >= argc)
        return 2;
    for (; index < argc; ++index)
    {
        const std::string relative = NormaliseRelative(argv[index]);
        // The raw '/' check is needed because normalising drops the leading empty segment, which
        // would turn "/etc/hostname" into "etc/hostname". An empty result (".", "./") means base
        // itself and skips the safety check.
        if (argv[index][0] == '/' || (!relative.empty() && !IsSafeDataPath(relative.c_str())))
        {
            fprintf(err, "packtool: \"%s\" is not a relative path inside \"%s\"\n", argv[index], base.c_str());
            return 1;
        }
        const std::string diskPath = relative.empty() ? base : base + "/" + relative;
        if (IsFolder(diskPath))
        {
            // The relative prefix is passed on, so the names below stay relative to base and not
            // to the folder.
            if (!CollectFolder(base, relative, files, err))
                return 1;
            continue;
        }
        // A missing file gets past this point and only fails when AddFile tries to read it.
        if (!CheckEntryName(relative, err))
            return 1;
        files.push_back({diskPath, relative});
    }
    return 0;
}

// The name of the entry at index; its size in size.
std::string EntryName(NPackFile& pack, int index, int64_t& size)
{
    char* name = nullptr;
    // The name buffer comes back allocated with new[] and is freed here. A null name yields "".
    pack.GetEntryNameByIndex(index, &name, &size);
    const std::string entryName = name != nullptr ? name : "";
    delete[] name;
    return entryName;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
    {
        // Only A–Z are folded, so names compare case-insensitively for ASCII alone.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// Adds the files to a writable pack; an earlier entry of the same name goes.
bool AddFiles(NPackFile& pack, const std::vector<FileToAdd>& files, FILE* err)
{
    // The names held so far, as the pack compares them: a look-up in the pack
    // for every file would make large packs slow to build.
    std::unordered_set<std::string> held;
    // This seeds held with every entry already in the pack, so "add" replaces names that were
    // there before it ran.
    for (int index = 0; index < pack.GetEntryCount(); ++index)
    {
        int64_t size = 0;
        held.insert(LowerAscii(EntryName(pack, index, size)));
    }
    for (const FileToAdd& file : files)
    {
        // The insert fails for a name already in the pack or given earlier in this same command.
        // Every matching entry is then removed, and the new file is appended after the remaining
        // entries. In the test, keep.txt, DATA.TXT, new.txt shows that the name's new case is
        // kept.
        if (!held.insert(LowerAscii(file.entryName)).second)
        {
            while (pack.FindEntry(file.entryName.c_str()) >= 0)
                pack.RemoveEntry(file.entryName.c_str());
        }
        // On failure this returns before Close, so the pack on disk is not finalised.
        if (!pack.AddFile(file.diskPath.c_str(), file.entryName.c_str()))
        {
            fprintf(err, "packtool: cannot add \"%s\"\n", file.diskPath.c_str());
            return false;
        }
    }
    return true;
}

// Finalises a pack opened for writing: 0, or 1 when it could not be written.
int ClosePack(NPackFile& pack, const char* packPath, FILE* err)
{
    // Close is where the pack is written. Every command that changes a pack reaches it only after
    // all of its other steps have succeeded.
    if (!pack.Close())
    {
        fprintf(err, "packtool: cannot write \"%s\"\n", packPath);
        return 1;
    }
    return 0;
}

// "create" (a new pack, replacing any old one once it is written) and "add"
// (into the existing pack).
int WriteFiles(const char* packPath, bool createNew, int argc, const char* const* argv, FILE* err)
{
    std::vector<FileToAdd> files;
    // A result of 1 or 2 from collecting is passed through unchanged. The pack is only opened once
    // every file has been found and its name checked.
    if (const int collected = CollectFiles(argc, argv, 3, files, err); collected != 0)
        return collected;
    NPackFile pack;
    if (createNew && !pack.Create(packPath))
    {
        fprintf(err, "packtool: cannot create \"%s\"\n", packPath);
        return 1;
    }
    if (!createNew && !pack.OpenForUpdate(packPath))
    {
        fprintf(err, "packtool: cannot open \"%s\" as a pack\n", packPath);
        return 1;
    }
    // On failure the pack is not finalised: the old file stays as it was.
    if (!AddFiles(pack, files, err))
        return 1;
    return ClosePack(pack, packPath, err);
}

int Remove(const char* packPath, int argc, const char* const* argv, FILE* err)
{
    // Fewer than four words means no ENTRY was named.
    if (argc < 4)
        return 2;
    NPackFile pack;
    if (!pack.OpenForUpdate(packPath))
    {
        fprintf(err, "packtool: cannot open \"%s\" as a pack\n", packPath);
        return 1;
    }
    for (int index = 3; index < argc; ++index)
    {
        // The first missing entry returns before ClosePack, so entries removed earlier in the loop
        // are never written. The test checks that the file's bytes are identical afterwards.
        if (!pack.RemoveEntry(argv[index]))
        {
            fprintf(err, "packtool: \"%s\" has no entry \"%s\"\n", packPath, argv[index]);
            return 1;
        }
    }
    return ClosePack(pack, packPath, err);
}

int List(const char* packPath, FILE* out, FILE* err)
{
    NPackFile pack;
    // The pack is opened read-only and never closed for writing, so listing cannot change it.
    if (!pack.Open(packPath))
    {
        fprintf(err, "packtool: cannot open \"%s\" as a pack\n", packPath);
        return 1;
    }
    for (int index = 0; index < pack.GetEntryCount(); ++index)
    {
        int64_t size = 0;
        const std::string name = EntryName(pack, index, size);
        // The size is right-aligned in ten columns, then two spaces and the name, for example "
        // 6  fonts/hud.uv".
        fprintf(out, "%10lld  %s\n", (long long)size, name.c_str());
    }
    return 0;
}

// Writes bytes to base/name, making the folders of name below base.
bool WriteBelow(const std::string& base, const std::string& name, const char* bytes, int64_t size, FILE* err)
{
    // Each prefix ending at a '/' is made in turn from shallow to deep, so "sub/inner/deep.txt"
    // makes base/sub and then base/sub/inner. Folders that already exist are left alone.
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
    {
        const std::string folder = base + "/" + name.substr(0, slash);
        if (!IsFolder(folder) && mkdir(folder.c_str(), 0777) != 0)
        {
            fprintf(err, "packtool: cannot make the folder \"%s\"\n", folder.c_str());
            return false;
        }
    }
    const std::string path = base + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        fprintf(err, "packtool: cannot write \"%s\"\n", path.c_str());
        return false;
    }
    // fclose runs even after a short write, so the handle is always released. A partly written
    // file stays on disk.
    const bool written = fwrite(bytes, 1, size_t(size), file) == size_t(size);
    const bool closed = fclose(file) == 0;
    if (!written || !closed)
        fprintf(err, "packtool: cannot write \"%s\"\n", path.c_str());
    return written && closed;
}

int Extract(const char* packPath, int argc, const char* const* argv, FILE* err)
{
    if (argc < 4)
        return 2;
    const std::string base = argv[3];
    // DIR must already exist, because it is never created here.
    if (!IsFolder(base))
    {
        fprintf(err, "packtool: \"%s\" is not a folder\n", base.c_str());
        return 1;
    }
    NPackFile pack;
    if (!pack.Open(packPath))
    {
        fprintf(err, "packtool: cannot open \"%s\" as a pack\n", packPath);
        return 1;
    }

    std::vector<int> indices;
    // With no ENTRY named, every entry is taken in directory order. Named entries are looked up
    // first, and the first miss ends the command before anything is written.
    if (argc == 4)
    {
        for (int index = 0; index < pack.GetEntryCount(); ++index)
            indices.push_back(index);
    }
    for (int arg = 4; arg < argc; ++arg)
    {
        const int index = pack.FindEntry(argv[arg]);
        if (index < 0)
        {
            fprintf(err, "packtool: \"%s\" has no entry \"%s\"\n", packPath, argv[arg]);
            return 1;
        }
        indices.push_back(index);
    }

    int failures = 0;
    for (int index : indices)
    {
        int64_t size = 0;
        const std::string entryName = EntryName(pack, index, size);
        // Names come from the pack: nothing is written outside base.
        if (!CheckEntryName(entryName, err))
        {
            ++failures;
            continue;
        }
        char* bytes = nullptr;
        // The read overwrites size with the entry's content length, and a null buffer marks a
        // failed read.
        pack.ReadEntryByIndex(index, &bytes, &size);
        if (bytes == nullptr)
        {
            fprintf(err, "packtool: cannot read the entry \"%s\"\n", entryName.c_str());
            ++failures;
            continue;
        }
        // A failed entry is counted and the loop goes on, so the other entries are still written.
        // Any failure makes the result 1.
        if (!WriteBelow(base, entryName, bytes, size, err))
            ++failures;
        delete[] bytes;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int RunPackTool(int argc, const char* const* argv, FILE* out, FILE* err)
{
    // Fewer than three words means there is no PACK.
    if (argc < 3)
    {
        fputs(kUsage, err);
        return 2;
    }
    const char* command = argv[1];
    const char* packPath = argv[2];
    // The result stays 2 for an unknown command and for "list" with extra words, and both fall
    // through to the usage text.
    int result = 2;
    if (strcmp(command, "create") == 0)
        result = WriteFiles(packPath, true, argc, argv, err);
    else if (strcmp(command, "add") == 0)
        result = WriteFiles(packPath, false, argc, argv, err);
    else if (strcmp(command, "remove") == 0)
        result = Remove(packPath, argc, argv, err);
    else if (strcmp(command, "list") == 0 && argc == 3)
        result = List(packPath, out, err);
    else if (strcmp(command, "extract") == 0)
        result = Extract(packPath, argc, argv, err);
    if (result == 2)
        fputs(kUsage, err);
    return result;
}
