// File-system helpers: UTF-8 decoding, checksums, whole-file reads, listings
// (with wildcards in folder names), the per-user and resources folders, and
// replacing a user's file when the save fails, all on real files in a temporary folder with HOME and XDG_DATA_HOME pointed
// into it.

#include "engine/foundation/FileSystem.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace {

using qvtest::WriteBytes;

// Keeps the user's real folders out of reach: every test works below its own
// temporary folder, with the environment restored afterwards.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = qvtest::MakeTempFolder("/tmp/qv-fs-XXXXXX");
        ASSERT_FALSE(root.empty());
        savedVariables.Save("HOME");
        savedVariables.Save("XDG_DATA_HOME");
        savedVariables.Save("QV_RESOURCE_DIR");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        unsetenv("QV_RESOURCE_DIR");
        savedCore = NCore::PeekInstance();
        NCore::SetInstance(nullptr);
    }

    void TearDown() override {
        // Only a core that a test installed and left in place is deleted here. A test that
        // installs a core on its stack must set the instance back to null before it returns, or
        // this would delete a stack object.
        if (NCore::PeekInstance() != savedCore) {
            delete NCore::PeekInstance();
        }
        NCore::SetInstance(savedCore);
        savedVariables.Restore();
        qvtest::RemoveTree(root);
    }

    // An ASSERT inside a helper returns only from the helper, so after a failed mkdir the calling
    // test carries on with the failure recorded.
    void MakeFolder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

    static bool IsFolder(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // Only the nine permission bits are kept. A path that stat cannot reach gives -1, which
    // matches no mode such as 0700.
    static int Permissions(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }

    // Copies the names into a std::vector so EXPECT_EQ can compare whole ordered lists and print
    // both sides on a mismatch.
    static std::vector<std::string> Names(const NUtilVector<NString>& names) {
        std::vector<std::string> result;
        for (uint32_t index = 0; index < names.count; ++index) {
            result.push_back(names[index].c_str());
        }
        return result;
    }

    // A folder path of exactly length bytes below root, made on disk.
    std::string MakeDeepFolder(size_t length) {
        // Adds levels of at most 200 'd' bytes each, keeping every name under the usual 255-byte
        // limit; mkdir results are not checked. For a 17-byte root and a length of 172, one level
        // of 172 - 17 - 1 = 154 bytes plus its slash gives exactly 172.
        std::string path = root;
        while (path.size() < length) {
            const size_t levelLength = std::min<size_t>(200, length - path.size() - 1);
            path += '/';
            path.append(std::max<size_t>(levelLength, 1), 'd');
            mkdir(path.c_str(), 0755);
        }
        return path;
    }

    std::string root;
    NCore* savedCore = nullptr;
    qvtest::SavedVariables savedVariables;
};

// With IsUTF8 false, DecodeUTF8Char takes one byte per character, as the test that installs this
// core expects.
class NonUTF8Core : public NCore {
public:
    bool IsUTF8() const override { return false; }
};

TEST_F(FileSystemTest, DecodeUTF8CharFollowsTheLeadByte) {
    struct Case {
        const char* bytes;
        uint16_t code;
        int length;
    };
    // Each case gives the 16-bit code and the number of bytes consumed. An invalid lead yields
    // code 0 with length 0, while the empty text yields code 0 with length 1, its terminator
    // counted as one character.
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0xF600, 4},  // U+1F600 cut to 16 bits
        {"\x80", 0, 0},                   // continuation byte as a lead
        {"\xF8\x80\x80\x80\x80", 0, 0},
        {"\xC3\x41", 0xC1, 2},  // continuation bytes are not validated
        {"", 0, 1},
    };
    for (const Case& test : cases) {
        // Preset to -1 so a call that never writes the length fails the check.
        int length = -1;
        EXPECT_EQ(DecodeUTF8Char(test.bytes, &length), test.code) << test.bytes;
        EXPECT_EQ(length, test.length) << test.bytes;
    }
    int length = -1;
    // A null text yields 0 with length 0, and a null length pointer is accepted.
    EXPECT_EQ(DecodeUTF8Char(nullptr, &length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(DecodeUTF8Char("\xE2\x82\xAC", nullptr), 0x20AC);
}

TEST_F(FileSystemTest, DecodeUTF8CharStopsAtTheEndOfATruncatedSequence) {
    // Each text sits in a heap block of exactly its size, so a read past the
    // terminator is caught by the address sanitizer.
    const std::vector<std::string> truncated = {"\xC3", "\xE2\x82", "\xE2", "\xF0\x9F\x98", "\xF0"};
    for (const std::string& bytes : truncated) {
        char* text = new char[bytes.size() + 1];
        memcpy(text, bytes.c_str(), bytes.size() + 1);
        int length = -1;
        EXPECT_EQ(DecodeUTF8Char(text, &length), 0);
        EXPECT_EQ(length, 0);
        delete[] text;
    }
}

TEST_F(FileSystemTest, DecodeUTF8CharTakesBytesAsTheyAreWithoutUTF8) {
    NonUTF8Core core;
    // The local core must be cleared before the test ends, since TearDown deletes any instance
    // other than the saved one.
    NCore::SetInstance(&core);
    int length = -1;
    EXPECT_EQ(DecodeUTF8Char("\xC3\xA9", &length), 0xC3);
    EXPECT_EQ(length, 1);
    NCore::SetInstance(nullptr);
}

TEST_F(FileSystemTest, ChecksumXorsLittleEndianWords) {
    struct Case {
        std::string bytes;
        uint32_t checksum;
    };
    // Bytes are read as little-endian 32-bit words and XORed, with a short last word padded with
    // zeros. For example, 01 02 03 04 05 06 gives 0x04030201 ^ 0x00000605 = 0x04030404, and two
    // equal words cancel to 0.
    const Case cases[] = {
        {std::string("\x01\x02\x03\x04\x05\x06", 6), 0x04030404},
        {std::string("\x01\x02\x03\x04", 4), 0x04030201},
        {std::string("\x01\x02\x03\x04\x01\x02\x03\x04", 8), 0},
        {std::string("\xFF", 1), 0xFF},
        {std::string(), 0},
    };
    for (const Case& test : cases) {
        const std::string path = root + "/sum.bin";
        WriteBytes(path, test.bytes);
        // No case expects this value, so a success that skips writing the checksum shows up.
        uint32_t checksum = 0xDEADBEEF;
        EXPECT_TRUE(GetFileChecksum(path.c_str(), &checksum));
        EXPECT_EQ(checksum, test.checksum) << test.bytes.size() << " bytes";
    }
    uint32_t checksum = 0xDEADBEEF;
    EXPECT_FALSE(GetFileChecksum((root + "/missing.bin").c_str(), &checksum));
    // A missing file still clears the output to 0.
    EXPECT_EQ(checksum, 0u);
    EXPECT_FALSE(GetFileChecksum(nullptr, &checksum));
}

TEST_F(FileSystemTest, FileExistsAndWholeFileReads) {
    const std::string path = root + "/data.bin";
    WriteBytes(path, std::string("abc\0def", 7));
    EXPECT_TRUE(FileExists(path.c_str()));
    EXPECT_FALSE(FileExists((root + "/missing.bin").c_str()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(nullptr));

    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Moving off the start shows that the size counts the whole file, and the ftell check shows
    // the call leaves the position at 0 rather than where it was.
    fseek(file, 3, SEEK_SET);
    EXPECT_EQ(GetFileSize(file), 7u);
    EXPECT_EQ(ftell(file), 0);
    char* buffer = nullptr;
    EXPECT_EQ(ReadWholeFile(file, &buffer), 7u);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(buffer, 7), std::string("abc\0def", 7));
    // The buffer holds one extra byte set to zero, and it is released with delete[].
    EXPECT_EQ(buffer[7], '\0');
    delete[] buffer;
    fclose(file);

    EXPECT_EQ(ReadWholeFile(nullptr, &buffer), 0u);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(FileSystemTest, WholeFileReadsTakeOnlyPlainFilesOfAWholeLengthTheyHold) {
    // A sparse file of 4 GiB and 20 bytes: cut to 32 bits it is 20 bytes.
    const std::string sparse = root + "/sparse.bin";
    WriteBytes(sparse, std::string(20, 'x'));
    // The length becomes 4294967316. Cut to 32 bits that would read as 20, so the size must stay
    // clamped at 0xFFFFFFFF and both whole-file reads must refuse the file.
    ASSERT_EQ(truncate(sparse.c_str(), (off_t(1) << 32) + 20), 0);
    FILE* file = OpenRegularFile(sparse.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetFileSize(file), 0xFFFFFFFFu) << "held, not cut";
    // A non-null value, so the expectation proves that the failed read sets the buffer to null.
    char* buffer = reinterpret_cast<char*>(1);
    EXPECT_EQ(ReadWholeFile(file, &buffer), 0u);
    EXPECT_EQ(buffer, nullptr);
    fclose(file);
    EXPECT_EQ(ReadWholePlainFile(sparse.c_str(), &buffer), 0u);
    EXPECT_EQ(buffer, nullptr);

    // A FIFO nobody writes to would hold an ordinary open for ever; a folder
    // has no bytes.
    const std::string fifo = root + "/fifo.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = root + "/folder.bin";
    MakeFolder(folder);
    // OpenRegularFile returns null for both without blocking on the FIFO, and the readers and the
    // checksum fail too. FileExists still reports both as present.
    for (const std::string& path : {fifo, folder}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(OpenRegularFile(path.c_str()), nullptr);
        EXPECT_EQ(ReadWholePlainFile(path.c_str(), &buffer), 0u);
        EXPECT_EQ(buffer, nullptr);
        uint32_t checksum = 1;
        EXPECT_FALSE(GetFileChecksum(path.c_str(), &checksum));
        EXPECT_TRUE(FileExists(path.c_str())) << "it is there, and asking does not wait";
    }
    EXPECT_EQ(OpenRegularFile((root + "/missing.bin").c_str()), nullptr);
    EXPECT_EQ(OpenRegularFile(nullptr), nullptr);
}

TEST_F(FileSystemTest, ListingsMatchThePatternAndEnterMatchingFolders) {
    // With the trailing slash, listings give names relative to this folder.
    const std::string folder = root + "/list/";
    MakeFolder(folder);
    WriteBytes(folder + "x.txt", "x");
    WriteBytes(folder + "y.dat", "y");
    // Dot-files appear in none of the expectations below, even for "*".
    WriteBytes(folder + ".hidden", "h");
    MakeFolder(folder + "sub");
    WriteBytes(folder + "sub/z.txt", "z");
    MakeFolder(folder + "sub/deeper");
    WriteBytes(folder + "sub/deeper/w.txt", "w");

    struct Case {
        const char* pattern;
        bool folders;
        bool recursive;
        std::vector<std::string> expected;
    };
    // Expectations are whole ordered lists, and folder listings hold folders only.
    const Case cases[] = {
        {"*.txt", false, true, {"x.txt"}},  // "sub" does not match, so it is not entered
        {"*", false, true, {"sub/deeper/w.txt", "sub/z.txt", "x.txt", "y.dat"}},
        {"*", false, false, {"x.txt", "y.dat"}},
        {"*", true, true, {"sub", "sub/deeper"}},
        {"*", true, false, {"sub"}},
        {"s*", true, true, {"sub"}},
        {"*.none", false, true, {}},
    };
    for (const Case& test : cases) {
        NUtilVector<NString> names;
        // A name already in the vector stays first, which shows that listings append rather than
        // clear.
        names.push(NString("kept"));
        if (test.folders) {
            ListFoldersRecursive(folder.c_str(), test.pattern, names, test.recursive, nullptr);
        } else {
            ListFilesRecursive(folder.c_str(), test.pattern, names, test.recursive, nullptr);
        }
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), test.expected.begin(), test.expected.end());
        EXPECT_EQ(Names(names), expected) << test.pattern << (test.folders ? " folders" : " files");
    }

    NUtilVector<NString> names;
    // Given a sub-folder as the last argument, only that folder is listed and each name carries it
    // as a prefix.
    ListFilesRecursive(folder.c_str(), "*", names, false, "sub/");
    EXPECT_EQ(Names(names), (std::vector<std::string>{"sub/z.txt"}));
}

TEST_F(FileSystemTest, WildcardsInFolderNamesAreTakenLiterally) {
    // Read as a pattern, "a[1]*?" would match the folder "a1zz" instead of itself.
    const std::string folder = root + "/a[1]*?/";
    MakeFolder(folder);
    WriteBytes(folder + "right.txt", "r");
    MakeFolder(root + "/a1zz");
    WriteBytes(root + "/a1zz/wrong.txt", "w");
    // A folder name holding a backslash and brackets, which the recursive listing enters and
    // reports byte for byte.
    MakeFolder(folder + "s\\[x]");
    WriteBytes(folder + "s\\[x]/inner.txt", "i");

    NUtilVector<NString> names;
    ListFilesRecursive(folder.c_str(), "*.txt", names, false, nullptr);
    EXPECT_EQ(Names(names), (std::vector<std::string>{"right.txt"}));

    // Listings append, so the vector is emptied before the second run.
    names.setSize(0);
    ListFilesRecursive(folder.c_str(), "*", names, true, nullptr);
    EXPECT_EQ(Names(names), (std::vector<std::string>{"right.txt", "s\\[x]/inner.txt"}));
}

TEST_F(FileSystemTest, UserFolderLiesBelowTheDataHomeWithPrivateFolders) {
    char path[kMaxPathBufferSize];
    const std::string expected = root + "/data/YOTL/Test App/";

    // The path is the data home, then YOTL, then the application folder, then the sub-folder. With
    // the last argument true the sub-folder is made, and each level made on the way gets mode
    // 0700.
    ASSERT_TRUE(GetUserFolderPath(path, sizeof(path), "Test App", "Logs/", true));
    EXPECT_EQ(std::string(path), expected + "Logs/");
    EXPECT_TRUE(IsFolder(expected + "Logs"));
    EXPECT_EQ(Permissions(root + "/data"), 0700);
    EXPECT_EQ(Permissions(root + "/data/YOTL"), 0700);
    EXPECT_EQ(Permissions(expected), 0700);

    ASSERT_TRUE(GetUserFolderPath(path, sizeof(path), "Test App", "", true));
    EXPECT_EQ(std::string(path), expected);
    // An empty or null sub-folder gives the application folder itself, whether or not making is
    // asked for.
    ASSERT_TRUE(GetUserFolderPath(path, sizeof(path), "Test App", nullptr, false));
    EXPECT_EQ(std::string(path), expected);

    ASSERT_TRUE(GetUserFolderPath(path, sizeof(path), "Test App", "Saves/", false));
    EXPECT_EQ(std::string(path), expected + "Saves/");
    // With false the path is built but the sub-folder is not made.
    EXPECT_FALSE(IsFolder(expected + "Saves"));

    // Only the last level of a sub-folder is made.
    ASSERT_TRUE(GetUserFolderPath(path, sizeof(path), "Test App", "Localization/English/", true));
    // The call still succeeded, though the level above the last does not exist.
    EXPECT_FALSE(IsFolder(expected + "Localization"));
}

TEST_F(FileSystemTest, UserFolderFallsBackToTheHomeFolder) {
    // An unset, empty or relative data home each fall back to HOME/.local/share.
    const char* dataHomes[] = {nullptr, "", "relative/data"};
    for (const char* dataHome : dataHomes) {
        if (dataHome == nullptr) {
            unsetenv("XDG_DATA_HOME");
        } else {
            setenv("XDG_DATA_HOME", dataHome, 1);
        }
        // The returned buffer is released with delete[], and the folder it names has been made.
        char* supportPath = GetApplicationSupportPath("Publisher", "App");
        ASSERT_NE(supportPath, nullptr);
        EXPECT_EQ(std::string(supportPath), root + "/home/.local/share/Publisher/App/");
        EXPECT_TRUE(IsFolder(supportPath));
        delete[] supportPath;
    }
    EXPECT_EQ(Permissions(root + "/home/.local"), 0700);
}

TEST_F(FileSystemTest, NoHomeFolderFailsWithAMessage) {
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetApplicationSupportPath("Publisher", "App"), nullptr);
    char path[kMaxPathBufferSize];
    // Preset so the check proves that a failure empties the buffer.
    strcpy(path, "stale");
    EXPECT_FALSE(GetUserFolderPath(path, sizeof(path), "App", "Logs/", true));
    EXPECT_STREQ(path, "");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("No home folder"), std::string::npos) << message;
}

TEST_F(FileSystemTest, OverLongUserFolderCountsAsNotFound) {
    // A buffer of the classic 272 bytes and the engine's own size, each handed
    // a path one byte too long and one that just fits.
    for (const size_t bufferSize : {size_t(272), kMaxPathBufferSize}) {
        // For 272, the deep folder is 172 bytes and the user folder 178. A 271-byte path then uses
        // a 92-byte application name and fits with its terminator; a 272-byte path needs 273 bytes
        // and fails, leaving an empty buffer.
        const std::string deep = MakeDeepFolder(bufferSize - 100);
        setenv("XDG_DATA_HOME", deep.c_str(), 1);
        const std::string userFolder = deep + "/YOTL/";

        // Application folder names sized so the whole path takes bufferSize - 1
        // or bufferSize bytes.
        for (const size_t pathLength : {bufferSize - 1, bufferSize}) {
            const std::string appFolder(pathLength - userFolder.size() - 1, 'a');
            char* path = new char[bufferSize];  // exact size: an overflow trips the sanitizer
            // With the last argument false, only the path is built and nothing is made on disk.
            const bool found = GetUserFolderPath(path, bufferSize, appFolder.c_str(), nullptr, false);
            if (pathLength < bufferSize) {
                EXPECT_TRUE(found);
                EXPECT_EQ(std::string(path), userFolder + appFolder + "/");
            } else {
                EXPECT_FALSE(found);
                EXPECT_STREQ(path, "");
            }
            delete[] path;
        }
    }
}

TEST_F(FileSystemTest, ResourcesFolderIsTheExecutablesFolderUnlessOverridden) {
    char path[kMaxPathBufferSize];
    ASSERT_TRUE(GetBundleResourcesPath(path, sizeof(path)));
    // Without the override, the path is the folder holding the test program.
    EXPECT_TRUE(FileExists((std::string(path) + "/engine_foundation_tests").c_str())) << path;

    setenv("QV_RESOURCE_DIR", (root + "/resources/").c_str(), 1);
    ASSERT_TRUE(GetBundleResourcesPath(path, sizeof(path)));
    // The override's trailing slash is dropped.
    EXPECT_EQ(std::string(path), root + "/resources");

    const std::string deep = MakeDeepFolder(300);
    setenv("QV_RESOURCE_DIR", deep.c_str(), 1);
    char small[260];
    // A 300-byte override cannot fit in 260 bytes, so the call fails and leaves an empty buffer.
    EXPECT_FALSE(GetBundleResourcesPath(small, sizeof(small)));
    EXPECT_STREQ(small, "");
}

// ---- Replacing a user's file ----------------------------------------------------

// Saves text to path with the replace-file helpers, as every user file is saved.
bool SaveText(const std::string& path, const std::string& text) {
    // BeginReplaceFile fills tempPath with the temporary file's name, which CommitReplaceFile
    // takes back to put the file in place. The write's own result is not checked here; a failed
    // write surfaces at commit, as the /dev/full test shows.
    NString tempPath;
    FILE* file = BeginReplaceFile(path.c_str(), tempPath);
    if (file == nullptr)
        return false;
    fwrite(text.data(), 1, text.size(), file);
    return CommitReplaceFile(file, tempPath, path.c_str());
}

// Runs the save in a child process, so that a file-size limit or a dropped
// user stays there, with its standard error in errorPath. Answers whether
// the child's save succeeded.
bool SaveInChild(const std::string& path, const std::string& text, const std::string& errorPath,
                 const std::function<void()>& restrict) {
    // The child exits with 0 or 1 for the save, 3 if standard error cannot be redirected, or 4 if
    // the user cannot be dropped. _exit skips atexit handlers and stdio flushing, hence the
    // explicit fflush. The parent accepts only a normal exit below 2, so a death by signal or a
    // failed setup fails the test.
    const pid_t child = fork();
    if (child == 0) {
        if (freopen(errorPath.c_str(), "w", stderr) == nullptr)
            _exit(3);
        restrict();
        const bool saved = SaveText(path, text);
        fflush(stderr);
        _exit(saved ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "child status " << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Root writes through any permission: the read-only case runs as nobody.
void DropRootUser() {
    // A process that is not root is already bound by permissions, so nothing changes.
    if (geteuid() != 0)
        return;
    constexpr uid_t kNobody = 65534;
    // Groups are cleared first and the user changed last, since after setuid to an unprivileged
    // user the process can no longer change its groups or group id.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
        _exit(4);
}

TEST_F(FileSystemTest, AFailedSaveKeepsTheOldFileAndSaysSoOnStandardError) {
    // The folder of the saved file, reachable by the user the read-only case
    // runs as.
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    const std::string folder = root + "/Config";
    MakeFolder(folder);
    const std::string path = folder + "/Config.ini";
    const std::string errorPath = root + "/stderr.txt";
    // Past the file-size limit below, which the error line stays under.
    const std::string text(16384, 'n');

    struct Case {
        const char* what;
        std::function<void()> prepare;   // in the test, before the save
        std::function<void()> restrict;  // in the child, before the save
    };
    // The three cases are a folder made read-only for a dropped user, a 2048-byte file-size limit
    // below the 16384-byte text, and a non-empty folder already standing at the temporary name.
    const std::vector<Case> cases = {
        {"a read-only folder", [&] { chmod(folder.c_str(), 0555); }, DropRootUser},
        {"a full disk (the file-size limit stops the write)", [] {},
         [] {
             // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of killing
             // the child.
             signal(SIGXFSZ, SIG_IGN);
             const rlimit limit = {2048, 2048};
             setrlimit(RLIMIT_FSIZE, &limit);
         }},
        {"a folder where the temporary file goes", [&] { MakeFolder(path + ".tmp"); WriteBytes(path + ".tmp/x", "x"); },
         [] {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        WriteBytes(path, "old");
        test.prepare();
        EXPECT_FALSE(SaveInChild(path, text, errorPath, test.restrict));
        // Restores write access so the old file can be checked, and so the next case and TearDown
        // can work in the folder.
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(qvtest::ReadBytes(path), "old") << "the old file is untouched";
        const std::string error = qvtest::ReadBytes(errorPath);
        EXPECT_NE(error.find("Cannot save \"" + path + "\""), std::string::npos) << error;
        // Removes the folder the third case made, so no case leaves it behind for the next.
        qvtest::RemoveTree(path + ".tmp");
        EXPECT_EQ(access((path + ".tmp").c_str(), F_OK), -1) << "no temporary file is left";
    }
}

TEST_F(FileSystemTest, AFailedWriteIsReportedWithItsOwnReason) {
    // /dev/full fails every write with "No space left on device"; a flush
    // that finds nothing left to write sets no reason of its own.
    FILE* file = fopen("/dev/full", "wb");
    if (file == nullptr)
        GTEST_SKIP() << "no /dev/full";
    const std::string text(65536, 'n');
    fwrite(text.data(), 1, text.size(), file);
    ASSERT_NE(ferror(file), 0);
    const std::string path = root + "/Config.ini";
    testing::internal::CaptureStderr();
    // The temporary name was never created; the check is only on the reason printed.
    EXPECT_FALSE(CommitReplaceFile(file, NString((path + ".tmp").c_str()), path.c_str()));
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("cannot write (" + std::string(strerror(ENOSPC)) + ")"), std::string::npos) << error;
}

TEST_F(FileSystemTest, ASaveRemovesWhatAKilledSaveLeftAndFollowsNoLinkThere) {
    const std::string path = root + "/Config.ini";
    const std::string outside = root + "/outside.txt";
    WriteBytes(path, "old");
    WriteBytes(outside, "outside");

    // A leftover temporary file from an interrupted save must be removed by the next save rather
    // than block it.
    WriteBytes(path + ".tmp", "half a file from a killed save");
    EXPECT_TRUE(SaveText(path, "new"));
    EXPECT_EQ(qvtest::ReadBytes(path), "new");
    EXPECT_EQ(access((path + ".tmp").c_str(), F_OK), -1);

    // A link standing at the temporary name must be replaced, never written through.
    ASSERT_EQ(symlink(outside.c_str(), (path + ".tmp").c_str()), 0);
    EXPECT_TRUE(SaveText(path, "newer"));
    EXPECT_EQ(qvtest::ReadBytes(path), "newer");
    EXPECT_EQ(qvtest::ReadBytes(outside), "outside") << "the link was replaced, not written through";
}

TEST_F(FileSystemTest, DamagedFilesAreKeptUnderNamesNoEarlierCopyHolds) {
    const std::string path = root + "/autosave.ysd";
    // Whatever stands at a name holds it, a dangling link too.
    ASSERT_EQ(symlink((root + "/nowhere").c_str(), (path + ".bad.3").c_str()), 0);
    const char* const expected[] = {".bad", ".bad.2", ".bad.4"};
    for (int copy = 0; copy < 3; ++copy) {
        SCOPED_TRACE(copy);
        const std::string bytes = "damaged " + std::to_string(copy);
        WriteBytes(path, bytes);
        // Returns the name the damaged file was moved to, and the original name is left free.
        const NString kept = KeepDamagedFile(path.c_str());
        EXPECT_EQ(std::string(kept.c_str()), path + expected[copy]);
        EXPECT_EQ(access(path.c_str(), F_OK), -1);
        EXPECT_EQ(qvtest::ReadBytes(path + expected[copy]), bytes);
    }
    EXPECT_EQ(qvtest::ReadBytes(path + ".bad"), "damaged 0") << "an earlier copy is never replaced";
    // Nothing to move: nothing kept.
    EXPECT_TRUE(KeepDamagedFile(path.c_str()).IsEmpty());
    EXPECT_TRUE(KeepDamagedFile(nullptr).IsEmpty());
}

}  // namespace
