// NStreamMgr: the first source in mount order that holds a path supplies it,
// pack look-ups ignore case, the lookup flags, reads, opens, sizes and spans,
// listing, the safe form of data paths, the 256-byte lookup limit and the
// content dump. Each test works in its own temporary folder, which is also the
// working folder (the root source's empty prefix resolves against it), with
// HOME and XDG_DATA_HOME pointed into it.

#include "engine/foundation/StreamMgr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/PackFile.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/tests/PackFixtureSupport.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace {

using qvtest::ReadBytes;

using qvtest::PackFixture;

std::vector<std::string> Names(const NUtilVector<NString>& names) {
    std::vector<std::string> result;
    for (uint32_t i = 0; i < names.count; ++i) {
        result.push_back(names[i].c_str());
    }
    return result;
}

class StreamMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = qvtest::MakeTempFolder("/tmp/qv-streammgr-XXXXXX");
        ASSERT_FALSE(root.empty());
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        savedFolder = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        savedVariables.Save("HOME");
        savedVariables.Save("XDG_DATA_HOME");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        savedCore = NCore::PeekInstance();
        NCore::SetInstance(nullptr);
        NStreamMgr::DestroyInstance();
        mgr = NStreamMgr::GetInstance();
    }

    void TearDown() override {
        NStreamMgr::DestroyInstance();
        if (NCore::PeekInstance() != savedCore) {
            delete NCore::PeekInstance();
        }
        NCore::SetInstance(savedCore);
        savedVariables.Restore();
        EXPECT_EQ(chdir(savedFolder.c_str()), 0);
        qvtest::RemoveTree(root);
    }

    // A file below the working folder, its folders made as needed.
    void WriteFile(const std::string& relativePath, const std::string& bytes) {
        for (size_t slash = relativePath.find('/'); slash != std::string::npos;
             slash = relativePath.find('/', slash + 1)) {
            mkdir(relativePath.substr(0, slash).c_str(), 0755);
        }
        FILE* file = fopen(relativePath.c_str(), "wb");
        ASSERT_NE(file, nullptr) << relativePath;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    void MakePack(const char* packPath, const std::vector<std::pair<const char*, std::string>>& entries) {
        NPackFile pack;
        ASSERT_TRUE(pack.Create(packPath));
        for (const auto& [name, content] : entries) {
            ASSERT_TRUE(pack.AddData(name, content.data(), uint32_t(content.size())));
        }
        ASSERT_TRUE(pack.Close());
    }

    // The bytes a data path reads as; "<none>" when no source holds it.
    std::string Read(const char* path, int flags = NStreamMgr::LOOKUP_SOURCES) {
        char* buffer = nullptr;
        int size = 0;
        if (!mgr->ReadFile(path, &buffer, &size, flags, true)) {
            EXPECT_EQ(buffer, nullptr);
            EXPECT_EQ(size, -1);
            EXPECT_FALSE(mgr->Exists(path, flags)) << path;
            return "<none>";
        }
        EXPECT_TRUE(mgr->Exists(path, flags)) << path;
        EXPECT_EQ(buffer[size], '\0');
        std::string bytes(buffer, size_t(size));
        delete[] buffer;
        return bytes;
    }

    std::string root;
    std::string savedFolder;
    NCore* savedCore = nullptr;
    NStreamMgr* mgr = nullptr;
    qvtest::SavedVariables savedVariables;
};

TEST_F(StreamMgrTest, WithNoSourcesNothingIsFound) {
    WriteFile("plain.txt", "plain");
    EXPECT_EQ(mgr->GetSourceCount(), 0);
    EXPECT_EQ(Read("plain.txt"), "<none>");
    EXPECT_EQ(mgr->GetFileSize("plain.txt", NStreamMgr::LOOKUP_ALL), 0xFFFFFFFFu);

    FILE* file = reinterpret_cast<FILE*>(0x1);
    EXPECT_EQ(mgr->OpenFile(&file, "plain.txt", NStreamMgr::LOOKUP_SOURCES), 2);
    EXPECT_EQ(file, reinterpret_cast<FILE*>(0x1)) << "the out stream is left alone";

    // Bit 2 falls back to the path itself, as a plain file path.
    file = nullptr;
    ASSERT_EQ(mgr->OpenFile(&file, "plain.txt", NStreamMgr::LOOKUP_PLAIN), 0);
    char bytes[6] = {};
    EXPECT_EQ(fread(bytes, 1, 5, file), 5u);
    EXPECT_STREQ(bytes, "plain");
    fclose(file);
    EXPECT_NE(mgr->OpenFile(&file, "missing.txt", NStreamMgr::LOOKUP_ALL), 0);
}

TEST_F(StreamMgrTest, TheFirstSourceInMountOrderSuppliesAPath) {
    // Mount order of the game: root, Mods/, a pack, Saves/, another pack.
    WriteFile("e.txt", "e from root");
    WriteFile("Mods/b.txt", "b from Mods");
    WriteFile("Mods/e.txt", "e from Mods");
    WriteFile("Saves/d.txt", "d from Saves");
    WriteFile("Saves/f.txt", "f from Saves");
    MakePack("First.ypk", {{"b.txt", "b from First"}, {"c.txt", "c from First"}, {"f.txt", "f from First"}});
    MakePack("Second.ypk", {{"a.txt", "a from Second"},
                            {"c.txt", "c from Second"},
                            {"d.txt", "d from Second"},
                            {"g.txt", "g from Second"}});
    mgr->AddFolder("");
    mgr->AddFolder("Mods");
    mgr->AddPackFile("First.ypk");
    mgr->AddFolder("Saves/");
    mgr->AddPackFile("Second.ypk");
    ASSERT_EQ(mgr->GetSourceCount(), 5);

    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a.txt", "a from Second"},  // only in the last source
        {"b.txt", "b from Mods"},    // a folder before a pack
        {"c.txt", "c from First"},   // the earlier of two packs
        {"d.txt", "d from Saves"},   // a folder before a later pack
        {"e.txt", "e from root"},    // the root folder before everything
        {"f.txt", "f from First"},   // a pack before a later folder
        {"G.TXT", "g from Second"},  // pack look-ups ignore case
        {"h.txt", "<none>"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(Read(path), expected) << path;
    }

    // Folder look-ups leave case to the file system.
    EXPECT_EQ(Read("MODS/B.TXT"), "<none>");
    EXPECT_EQ(Read("Mods/b.txt"), "b from Mods") << "through the root source";

    // Flags choose the kind of source: packs only, folders only.
    EXPECT_EQ(Read("b.txt", NStreamMgr::LOOKUP_PACKS), "b from First");
    EXPECT_EQ(Read("c.txt", NStreamMgr::LOOKUP_FOLDERS), "<none>");
    EXPECT_EQ(Read("f.txt", NStreamMgr::LOOKUP_FOLDERS), "f from Saves");
    EXPECT_EQ(Read("a.txt", 0), "<none>");
}

TEST_F(StreamMgrTest, ReadsOpensSizesAndSpans) {
    WriteFile("loose.bin", "0123456789");
    mgr->AddFolder("");
    mgr->AddPackFile(PackFixture("current.ypk").c_str());
    MakePack("ten.ypk", {{"ten.bin", "abcdefghij"}});
    mgr->AddPackFile("ten.ypk");

    // A pack entry always comes with a terminator; a folder file only when asked.
    for (bool terminate : {false, true}) {
        char* buffer = nullptr;
        int size = 0;
        ASSERT_TRUE(mgr->ReadFile("ten.bin", &buffer, &size, 3, terminate));
        EXPECT_EQ(size, 10);
        EXPECT_EQ(std::string(buffer, 11), std::string("abcdefghij\0", 11));
        delete[] buffer;

        ASSERT_TRUE(mgr->ReadFile("loose.bin", &buffer, &size, 3, terminate));
        EXPECT_EQ(size, 10);
        EXPECT_EQ(std::string(buffer, 10), "0123456789");
        if (terminate) {
            EXPECT_EQ(buffer[10], '\0');
        }
        delete[] buffer;
    }

    EXPECT_EQ(mgr->GetFileSize("ten.bin", 3), 10u);
    EXPECT_EQ(mgr->GetFileSize("loose.bin", 3), 10u);
    EXPECT_EQ(mgr->GetFileSize("empty.dat", 3), 0u);
    EXPECT_EQ(mgr->GetFileSize("nothing", 3), 0xFFFFFFFFu);

    int64_t size = 0;
    int64_t offset = 0;
    const char* packPath = "as set";
    mgr->GetFileSpan("data/LEVEL1.bin", &size, &offset, &packPath, 3);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(offset, 27);
    EXPECT_STREQ(packPath, PackFixture("current.ypk").c_str());
    packPath = "as set";
    mgr->GetFileSpan("loose.bin", &size, &offset, &packPath, 3);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(offset, 0);
    EXPECT_STREQ(packPath, "as set");
    mgr->GetFileSpan("nothing", &size, &offset, &packPath, 3);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(offset, -1);
    EXPECT_STREQ(packPath, "as set");

    // Opened streams start at the file's first byte.
    FILE* file = nullptr;
    ASSERT_EQ(mgr->OpenFile(&file, "Data/Level1.bin", 3), 0);
    unsigned char bytes[5] = {};
    EXPECT_EQ(fread(bytes, 1, 5, file), 5u);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(bytes[4], 0x7F);
    fclose(file);
    file = nullptr;
    ASSERT_EQ(mgr->OpenFile(&file, "loose.bin", 3), 0);
    EXPECT_EQ(fgetc(file), '0');
    fclose(file);
}

TEST_F(StreamMgrTest, AddingAndRemovingSources) {
    WriteFile("Mods/m.txt", "m");
    mgr->AddFolder(nullptr);
    mgr->AddPackFile(nullptr);
    mgr->AddPackFile("");
    mgr->AddPackFile("missing.ypk");
    mgr->AddPackFile(PackFixture("baddir.ypk").c_str());
    mgr->AddPackFile(PackFixture("short.ypk").c_str());
    EXPECT_EQ(mgr->GetSourceCount(), 0) << "nothing usable was added";

    // "Mods" is stored as "Mods/": only that text removes it.
    mgr->AddFolder("Mods");
    EXPECT_EQ(Read("m.txt"), "m");
    mgr->RemoveFolder("Mods");
    EXPECT_EQ(mgr->GetSourceCount(), 1);
    mgr->RemoveFolder("Mods/");
    EXPECT_EQ(mgr->GetSourceCount(), 0);
    EXPECT_EQ(Read("m.txt"), "<none>");

    // Removal keeps the order of the rest.
    const std::string casePack = PackFixture("casenames.ypk");
    mgr->AddPackFile(PackFixture("current.ypk").c_str());
    mgr->AddFolder("Mods/");
    mgr->AddPackFile(casePack.c_str());
    mgr->AddPackFile(PackFixture("current.ypk").c_str());
    EXPECT_EQ(mgr->GetSourceCount(), 4);
    mgr->RemovePackFile(PackFixture("current.ypk").c_str());
    EXPECT_EQ(mgr->GetSourceCount(), 2);
    EXPECT_EQ(Read("readme.txt"), "<none>");
    EXPECT_EQ(Read("m.txt"), "m");
    EXPECT_EQ(Read("sound.wav"), "first");

    mgr->Clear();
    EXPECT_EQ(mgr->GetSourceCount(), 0);
    EXPECT_EQ(Read("sound.wav"), "<none>");
}

TEST_F(StreamMgrTest, APackThatCannotBeUsedSaysWhy) {
    // Cut in half: the directory at its end is gone.
    const std::string whole = ReadBytes(PackFixture("current.ypk"));
    WriteFile("truncated.ypk", whole.substr(0, whole.size() / 2));
    WriteFile("garbage.ypk", std::string(64, '\x5A'));
    struct Case {
        const char* what;
        std::string path;
        bool mounted;
        const char* problem;  // a part of the reason
    };
    const std::vector<Case> cases = {
        {"missing", "missing.ypk", false, "No such file or directory"},
        {"truncated", "truncated.ypk", false, "runs past its end"},
        {"garbage", "garbage.ypk", false, "runs past its end"},
        {"shorter than a header", PackFixture("short.ypk"), false, "too short for a pack header"},
        {"entries outside the file", PackFixture("badentries.ypk"), true, "left out"},
        {"whole", PackFixture("current.ypk"), true, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        NString problem("unchanged");
        EXPECT_EQ(mgr->AddPackFile(test.path.c_str(), &problem), test.mounted);
        if (test.problem[0] == '\0') {
            EXPECT_STREQ(problem.c_str(), "");
        } else {
            EXPECT_NE(std::string(problem.c_str()).find(test.problem), std::string::npos) << problem.c_str();
        }
    }
    EXPECT_EQ(mgr->GetSourceCount(), 2);
}

TEST_F(StreamMgrTest, DataPathsStayInsideTheirSource) {
    // A file just outside the mounted folder, and one reached by an absolute path.
    WriteFile("outside.txt", "outside");
    WriteFile("Mods/inside.txt", "inside");
    WriteFile("Mods/sub/deep.txt", "deep");
    WriteFile("Mods/dir\\back.txt", "backslash name");
    mgr->AddFolder("Mods/");
    mgr->AddPackFile(PackFixture("unsafe.ypk").c_str());
    const std::string absolute = root + "/Mods/inside.txt";

    const std::vector<std::pair<std::string, const char*>> cases = {
        {"inside.txt", "inside"},
        {"sub/deep.txt", "deep"},
        {"./inside.txt", "inside"},
        {"ok.txt", "fine"},
        {"../outside.txt", "<none>"},
        {"sub/../inside.txt", "<none>"},
        {"sub/..", "<none>"},
        {absolute, "<none>"},
        {"/abs.txt", "<none>"},
        {"../escape.txt", "<none>"},
        {"dir\\back.txt", "<none>"},
        {"sub/../up.txt", "<none>"},
        {"", "<none>"},
        {"sub", "<none>"},  // a folder is not a file
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(Read(path.c_str()), expected) << path;
        FILE* file = nullptr;
        EXPECT_EQ(mgr->OpenFile(&file, path.c_str(), 3) == 0, std::string(expected) != "<none>") << path;
        if (file != nullptr) {
            fclose(file);
        }
    }

    // Even the root source, whose empty prefix leaves a path unchanged, holds
    // no absolute path.
    mgr->AddFolder("");
    EXPECT_EQ(Read(absolute.c_str()), "<none>");
    EXPECT_EQ(Read("Mods/inside.txt"), "inside");

    EXPECT_TRUE(IsSafeDataPath("a/b..c/..d/e.."));
    EXPECT_FALSE(IsSafeDataPath(nullptr));
    EXPECT_FALSE(IsSafeDataPath(".."));
    EXPECT_FALSE(IsSafeDataPath("a/../../b"));
}

TEST_F(StreamMgrTest, APathLongerThanTheLookupBufferIsNotFound) {
    // Prefix and path together: 255 bytes fit, 256 do not.
    const std::string prefix = "Mods/";
    const std::string folders = std::string(100, 'x') + "/" + std::string(100, 'y') + "/";
    const std::string fits = folders + std::string(255 - prefix.size() - folders.size(), 'f');
    const std::string tooLong = folders + std::string(256 - prefix.size() - folders.size(), 'g');
    ASSERT_EQ(prefix.size() + fits.size(), 255u);
    ASSERT_EQ(prefix.size() + tooLong.size(), 256u);
    WriteFile(prefix + fits, "fits");
    WriteFile(prefix + tooLong, "too long");
    mgr->AddFolder(prefix.c_str());

    EXPECT_EQ(Read(fits.c_str()), "fits");
    EXPECT_EQ(Read(tooLong.c_str()), "<none>");
    const std::string huge(5000, 'h');
    EXPECT_EQ(Read(huge.c_str()), "<none>");
    int64_t size = 0;
    int64_t offset = 0;
    const char* packPath = nullptr;
    mgr->GetFileSpan(huge.c_str(), &size, &offset, &packPath, 3);
    EXPECT_EQ(size, -1);
}

TEST_F(StreamMgrTest, ListFilesWalksEverySourceInOrder) {
    WriteFile("Mods/extra.qpk", "x");
    WriteFile("Mods/other.txt", "x");
    WriteFile("Mods/b.QPK", "x");
    MakePack("list.ypk", {{"one.qpk", "1"}, {"TWO.QPK", "2"}, {"notes.txt", "n"}, {"qpk", "q"}});
    mgr->AddPackFile("list.ypk");
    mgr->AddFolder("Mods/");
    mgr->AddPackFile(PackFixture("unsafe.ypk").c_str());

    NUtilVector<NString> names;
    names.push(NString("already here"));
    mgr->ListFiles(names, "*.qpk", false);
    // Packs match ignoring case; the folder match is the file system's own.
    EXPECT_EQ(Names(names), (std::vector<std::string>{"already here", "one.qpk", "TWO.QPK", "extra.qpk"}));

    NUtilVector<NString> everything;
    mgr->ListFiles(everything, "all", false);
    // Any pattern not starting with '*' keeps every pack entry; names that no
    // look-up would accept are left out.
    EXPECT_EQ(Names(everything), (std::vector<std::string>{"one.qpk", "TWO.QPK", "notes.txt", "qpk", "ok.txt"}));
}

TEST_F(StreamMgrTest, DumpPacksWritesEveryPackIntoTheContentDump) {
    MakePack("dump.ypk", {{"a.txt", "A"}, {"b.bin", "BB"}});
    mgr->AddFolder("");
    mgr->AddPackFile("dump.ypk");
    mgr->AddPackFile(PackFixture("unsafe.ypk").c_str());
    mgr->DumpPacks();

    char folder[kMaxPathBufferSize];
    ASSERT_TRUE(GetUserFolderPath(folder, sizeof(folder), NCore::GetInstance()->GetLocalAppDataPathName(),
                                  "Content Dump/", false));
    const std::string dump = folder;
    EXPECT_EQ(ReadBytes(dump + "a.txt"), "A");
    EXPECT_EQ(ReadBytes(dump + "b.bin"), "BB");
    EXPECT_EQ(ReadBytes(dump + "ok.txt"), "fine");
    EXPECT_FALSE(FileExists((dump + "../escape.txt").c_str()));
    EXPECT_FALSE(FileExists("/abs.txt"));
}

}  // namespace
