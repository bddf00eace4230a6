// packtool: each command on real files in a temporary folder, checked through
// the pack reader and the bytes on disk; the built program once, end to end.

#include "tools/packtool/PackTool.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/PackFile.h"

namespace {

// FTW_DEPTH visits a folder's contents before the folder itself, so remove() finds each folder
// already empty.
int RemoveTreeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

std::string ReadBytes(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // This marker lets the tests check that a file is absent by comparing against a plain
        // string.
        return "<missing>";
    }
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.append(buffer, got);
    }
    fclose(file);
    return bytes;
}

std::string ReadAll(FILE* file) {
    // RunPackTool leaves the stream positioned at its end, so it is rewound before reading.
    rewind(file);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

class PackToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder, giving each
        // test its own root.
        char pattern[] = "/tmp/qv-packtool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }

    // FTW_PHYS keeps the removal from following symlinks out of root.
    void TearDown() override { nftw(root.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS); }

    std::string At(const std::string& relative) const { return root + "/" + relative; }

    void WriteFile(const std::string& relative, const std::string& bytes) {
        const std::string path = At(relative);
        // The search for '/' starts past root, so only the folders below root are made. mkdir on a
        // folder that already exists fails and is ignored.
        for (size_t slash = path.find('/', root.size() + 1); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            mkdir(path.substr(0, slash).c_str(), 0755);
        }
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    // Runs one command; output and errors land in out and err.
    int Run(std::vector<std::string> args) {
        // The program name is put in front so that argv[1] is the command, as it would be from
        // main.
        args.insert(args.begin(), "packtool");
        std::vector<const char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
        }
        // Temporary files give RunPackTool real FILE* streams whose text can then be read back.
        FILE* outFile = tmpfile();
        FILE* errFile = tmpfile();
        const int result = RunPackTool(int(argv.size()), argv.data(), outFile, errFile);
        out = ReadAll(outFile);
        err = ReadAll(errFile);
        fclose(outFile);
        fclose(errFile);
        return result;
    }

    // Entry names and contents of a pack, in directory order.
    std::vector<std::pair<std::string, std::string>> Contents(const std::string& packPath) {
        std::vector<std::pair<std::string, std::string>> entries;
        NPackFile pack;
        // A pack that cannot be opened yields an empty list, which never equals an expected
        // non-empty one.
        if (!pack.Open(packPath.c_str())) {
            return entries;
        }
        for (int index = 0; index < pack.GetEntryCount(); ++index) {
            char* name = nullptr;
            char* bytes = nullptr;
            int64_t size = 0;
            pack.GetEntryNameByIndex(index, &name, &size);
            pack.ReadEntryByIndex(index, &bytes, &size);
            entries.push_back({name, std::string(bytes, size_t(size))});
            delete[] name;
            delete[] bytes;
        }
        return entries;
    }

    std::string root;
    std::string out;
    std::string err;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST_F(PackToolTest, CreateTakesFilesAndFoldersRelativeToTheBase) {
    WriteFile("content/Startup.txt", "start");
    WriteFile("content/fonts/hud.uv", "glyphs");
    WriteFile("content/fonts/deeper/x.bin", "x");
    WriteFile("content/.hidden", "skip me");
    WriteFile("content/a.ini", "[A]");

    ASSERT_EQ(Run({"create", At("game.ypk"), "-C", At("content"), "."}), 0) << err;
    // The expected list shows the rules together: byte order with capitals first, depth first, and
    // ".hidden" skipped.
    EXPECT_EQ(Contents(At("game.ypk")), (Entries{{"Startup.txt", "start"},
                                                 {"a.ini", "[A]"},
                                                 {"fonts/deeper/x.bin", "x"},
                                                 {"fonts/hud.uv", "glyphs"}}));

    // "./fonts//hud.uv" is stored as "fonts/hud.uv". Paths named one by one keep their
    // command-line order and are not sorted.
    ASSERT_EQ(Run({"create", At("part.qpk"), "-C", At("content"), "./fonts//hud.uv", "a.ini"}), 0) << err;
    EXPECT_EQ(Contents(At("part.qpk")), (Entries{{"fonts/hud.uv", "glyphs"}, {"a.ini", "[A]"}}));

    ASSERT_EQ(Run({"list", At("part.qpk")}), 0);
    EXPECT_EQ(out, "         6  fonts/hud.uv\n         3  a.ini\n");
}

TEST_F(PackToolTest, AddReplacesAnEntryOfTheSameName) {
    WriteFile("v1/Data.txt", "one");
    WriteFile("v1/keep.txt", "keep");
    WriteFile("v2/DATA.TXT", "two");
    WriteFile("v2/new.txt", "new");
    ASSERT_EQ(Run({"create", At("p.ypk"), "-C", At("v1"), "Data.txt", "keep.txt"}), 0) << err;
    // DATA.TXT replaces Data.txt because names match case-insensitively. The replacement goes
    // after keep.txt, and new.txt follows it.
    ASSERT_EQ(Run({"add", At("p.ypk"), "-C", At("v2"), "DATA.TXT", "new.txt"}), 0) << err;
    EXPECT_EQ(Contents(At("p.ypk")), (Entries{{"keep.txt", "keep"}, {"DATA.TXT", "two"}, {"new.txt", "new"}}));
}

TEST_F(PackToolTest, RemoveDropsEntriesAndChangesNothingOnAMiss) {
    WriteFile("c/a.txt", "a");
    WriteFile("c/b.txt", "bb");
    WriteFile("c/c.txt", "ccc");
    ASSERT_EQ(Run({"create", At("p.ypk"), "-C", At("c"), "."}), 0) << err;
    // "A.TXT" removes a.txt, because the pack also matches names regardless of case on removal.
    ASSERT_EQ(Run({"remove", At("p.ypk"), "A.TXT", "c.txt"}), 0) << err;
    EXPECT_EQ(Contents(At("p.ypk")), (Entries{{"b.txt", "bb"}}));
    EXPECT_EQ(ReadBytes(At("p.ypk")).size(), 16u + 2 + 256);

    const std::string before = ReadBytes(At("p.ypk"));
    // b.txt exists but missing.txt does not, so the whole command fails and b.txt stays in the
    // pack.
    EXPECT_EQ(Run({"remove", At("p.ypk"), "b.txt", "missing.txt"}), 1);
    EXPECT_NE(err.find("missing.txt"), std::string::npos);
    EXPECT_EQ(ReadBytes(At("p.ypk")), before);
}

TEST_F(PackToolTest, ExtractWritesOnlyBelowItsFolder) {
    WriteFile("c/top.txt", "top");
    WriteFile("c/sub/inner/deep.txt", "deep");
    ASSERT_EQ(Run({"create", At("p.ypk"), "-C", At("c"), "."}), 0) << err;
    mkdir(At("all").c_str(), 0755);
    ASSERT_EQ(Run({"extract", At("p.ypk"), At("all")}), 0) << err;
    EXPECT_EQ(ReadBytes(At("all/top.txt")), "top");
    EXPECT_EQ(ReadBytes(At("all/sub/inner/deep.txt")), "deep");

    mkdir(At("one").c_str(), 0755);
    // The lookup ignores case, but the file is written under the name stored in the pack, not the
    // name typed.
    ASSERT_EQ(Run({"extract", At("p.ypk"), At("one"), "SUB/inner/DEEP.txt"}), 0) << err;
    EXPECT_EQ(ReadBytes(At("one/sub/inner/deep.txt")), "deep");
    EXPECT_EQ(ReadBytes(At("one/top.txt")), "<missing>");

    // Names that would leave the folder are refused; the rest is written.
    mkdir(At("out").c_str(), 0755);
    mkdir(At("out/inside").c_str(), 0755);
    const std::string unsafePack = std::string(QV_TEST_FIXTURES) + "/packs/unsafe.ypk";
    // The refused names are counted as failures, so the result is 1 even though ok.txt is still
    // written.
    EXPECT_EQ(Run({"extract", unsafePack, At("out/inside")}), 1);
    EXPECT_EQ(ReadBytes(At("out/inside/ok.txt")), "fine");
    EXPECT_EQ(ReadBytes(At("out/escape.txt")), "<missing>");
    EXPECT_EQ(ReadBytes(At("out/inside/sub/up.txt")), "<missing>");
    EXPECT_EQ(ReadBytes(At("out/up.txt")), "<missing>");
    EXPECT_EQ(ReadBytes("/abs.txt"), "<missing>");
}

TEST_F(PackToolTest, FailuresLeaveTheOldPackAlone) {
    WriteFile("c/a.txt", "a");
    ASSERT_EQ(Run({"create", At("p.ypk"), "-C", At("c"), "a.txt"}), 0) << err;
    const std::string before = ReadBytes(At("p.ypk"));

    struct Case {
        std::vector<std::string> args;
        int result;
        const char* message;
    };
    // Each case must fail with the given code and message, and p.ypk must stay byte for byte the
    // same. The first case fails only at AddFile, after Create.
    const std::vector<Case> cases = {
        {{"create", At("p.ypk"), "-C", At("c"), "a.txt", "missing.txt"}, 1, "cannot add"},
        {{"create", At("p.ypk"), "-C", At("c"), "../c/a.txt"}, 1, "not a relative path"},
        {{"create", At("p.ypk"), "-C", At("c"), "/etc/hostname"}, 1, "not a relative path"},
        {{"add", At("p.ypk"), "-C", At("c"), "nothing.txt"}, 1, "cannot add"},
        {{"create", At("p.ypk")}, 2, "usage"},
        {{"create", At("p.ypk"), "-C", At("c")}, 2, "usage"},
        {{"remove", At("p.ypk")}, 2, "usage"},
        {{"list"}, 2, "usage"},
        {{"list", At("p.ypk"), "extra"}, 2, "usage"},
        {{"shrink", At("p.ypk")}, 2, "usage"},
        {{"extract", At("p.ypk")}, 2, "usage"},
        {{"extract", At("p.ypk"), At("no-such-folder")}, 1, "is not a folder"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) {
            line += arg + " ";
        }
        EXPECT_EQ(Run(c.args), c.result) << line;
        EXPECT_NE(err.find(c.message), std::string::npos) << line << "\n" << err;
        EXPECT_EQ(ReadBytes(At("p.ypk")), before) << line;
    }

    WriteFile("notapack.ypk", "no");
    EXPECT_EQ(Run({"list", At("notapack.ypk")}), 1);
    // A file that is not a pack fails both to list and to add, and its bytes stay "no".
    EXPECT_EQ(Run({"add", At("notapack.ypk"), "-C", At("c"), "a.txt"}), 1);
    EXPECT_EQ(ReadBytes(At("notapack.ypk")), "no");

    // A name longer than the 248 bytes a record holds.
    WriteFile("long/" + std::string(249, 'n'), "x");
    // The 249-byte name fails its check while files are being collected, before the pack is
    // created, so no file appears.
    EXPECT_EQ(Run({"create", At("long.ypk"), "-C", At("long"), "."}), 1);
    EXPECT_EQ(ReadBytes(At("long.ypk")), "<missing>");
}

TEST_F(PackToolTest, TheProgramListsAHandMadePack) {
    // The paths are wrapped in single quotes so that the shell passes each one as a single word.
    const std::string command = std::string("'") + QV_PACKTOOL_PATH + "' list '" + QV_TEST_FIXTURES +
                                "/packs/old.ypk' > '" + At("listing.txt") + "' 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << ReadBytes(At("listing.txt"));
    EXPECT_EQ(ReadBytes(At("listing.txt")), "        10  old.txt\n         3  Second.TXT\n");
    const std::string usage = std::string("'") + QV_PACKTOOL_PATH + "' > /dev/null 2>&1";
    // Run with no words at all, the built program exits with the usage code 2.
    EXPECT_EQ(WEXITSTATUS(system(usage.c_str())), 2);
}

}  // namespace
