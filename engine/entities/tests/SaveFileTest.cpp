// The save file against hand-written bytes: its layout, the version 1.0
// files, all-or-nothing loading of damaged files (kept aside as ".bad") and
// saves that fail without touching the old file.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/tests/TempFolderSupport.h"
#include "engine/shell/tests/StartupTestSupport.h"
#include "engine/shell/tests/WindowTestSupport.h"

namespace {

// Two bytes, low byte first: 0x0102 gives "\x02\x01".
std::string U16(uint16_t value)
{
    return std::string{char(value & 0xFF), char(value >> 8)};
}

std::string U32(uint32_t value)
{
    // Low half first: 0x80000001 gives bytes 01 00 00 80.
    return U16(uint16_t(value)) + U16(uint16_t(value >> 16));
}

// A counted text of the save file and the node encoding.
std::string Text(const std::string& text)
{
    // A 4-byte length, then the bytes without a terminator: "NULL" takes 8 bytes.
    return U32(uint32_t(text.size())) + text;
}

std::string Header(uint16_t version, uint16_t subVersion, uint32_t count)
{
    // 12 bytes: the magic ".ysd", version, sub-version, entry count.
    return ".ysd" + U16(version) + U16(subVersion) + U32(count);
}

// A name as the writer puts it: in the letter case of the first spelling
// the process interned, which may be another test's.
std::string SavedName(const char* name)
{
    return Text(NHashedString(name).GetString());
}

// An entity node holding only "Delete" {"Dead" "true"}, as the writer puts it.
std::string DeadEntityBytes()
{
    // 50 bytes: "NULL" with 0 values and 1 child; the child "Delete" has 1 value and 0 children,
    // then its key "Dead" and value "true".
    return SavedName("NULL") + U32(0) + U32(1) + SavedName("Delete") + U32(1) + U32(0) + SavedName("Dead") +
           Text("true");
}

NDefFileNode DeadEntity()
{
    // The node whose written form is DeadEntityBytes.
    return MakeNode("NULL", {}, {MakeNode("Delete", {{"Dead", "true"}})});
}

std::string Nested(int levels)
{
    // A chain of nodes named "n", each with no values and one child except the last; levels gives
    // the depth.
    std::string bytes;
    for (int i = 0; i < levels; ++i)
        bytes += Text("n") + U32(0) + U32(i + 1 < levels ? 1 : 0);
    return bytes;
}

class SaveFileTest : public StartupFolderTest {
protected:
    void SetUp() override
    {
        StartupFolderTest::SetUp();
        NLogger::DestroyInstance();
        // Logging is on, so the store's lines can be read back from the log.
        game = new LogicTestGame();
        game->SetDoLogging(true);
        saves = userFolder + "Saves/";
        // The result is not checked; the folder may already exist.
        mkdir(saves.c_str(), 0700);
        path = saves + "autosave.ysd";
    }

    void TearDown() override
    {
        NSerialResource::DestroyInstance();
        StartupFolderTest::TearDown();
    }

    static NSerialResource* Store() { return NSerialResource::GetInstance(); }

    // The store's lines of the log written since `from`.
    std::vector<std::string> StoreLogLines(size_t from) const
    {
        // Store-prefixed lines first, then "The save file " lines, not merged in log order.
        std::vector<std::string> lines = KeepLinesStartingWith(ReadLogLines(from), "NSerialResource::");
        for (const std::string& line : KeepLinesStartingWith(ReadLogLines(from), "The save file "))
            lines.push_back(line);
        return lines;
    }

    static bool Exists(const std::string& file) { return access(file.c_str(), F_OK) == 0; }

    LogicTestGame* game = nullptr;
    std::string saves;
    std::string path;
};

TEST_F(SaveFileTest, TheLayoutMatchesTheHandWrittenBytes)
{
    // An empty node is left out: 12 bytes, count 0.
    Store()->SetSerialNode(7, NDefFileNode());
    ASSERT_TRUE(Store()->Save(path.c_str()));
    EXPECT_EQ(qvtest::ReadBytes(path), Header(1, 1, 0));

    Store()->Clear();
    Store()->SetSerialNode(0x80000001u, DeadEntity());
    ASSERT_TRUE(Store()->Save(path.c_str()));
    const std::string one = Header(1, 1, 1) + U32(0x80000001u) + DeadEntityBytes();
    // 66 = 12 header + 4 GUID + 50 entity bytes.
    EXPECT_EQ(one.size(), 66u);
    EXPECT_EQ(qvtest::ReadBytes(path), one);

    // Unsigned GUID order, whatever the order of storing.
    Store()->SetSerialNode(0x00000002u, DeadEntity());
    ASSERT_TRUE(Store()->Save(path.c_str()));
    EXPECT_EQ(qvtest::ReadBytes(path),
              Header(1, 1, 2) + U32(0x00000002u) + DeadEntityBytes() + U32(0x80000001u) + DeadEntityBytes());
    // The temporary file is gone after a good save.
    EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST_F(SaveFileTest, LoadingGivesBackEveryNonEmptyNodeAndOnlyWhatTheFileHolds)
{
    NDefFileNode player = MakeNode("NULL", {}, {
        MakeNode("Data", {}, {MakeNode("Datum", {{"Name", "Coins"}, {"Type", "Int"}, {"Value", "12"}})}),
        MakeNode("Delete", {{"HalfDead", "true"}}, {MakeNode("SessionGUID", {{"SessionGUID", "0000002a"}})}),
    });
    Store()->SetSerialNode(0x80000001u, player);
    // The empty node under GUID 5 is not written; node 9 is stored only after the save.
    Store()->SetSerialNode(5, NDefFileNode());
    ASSERT_TRUE(Store()->Save(path.c_str()));
    Store()->SetSerialNode(9, DeadEntity());  // never written

    const size_t logStart = ReadLogLines().size();
    Store()->Load(path.c_str());
    EXPECT_EQ(Store()->GetCount(), 1u);
    // Node 9 was in the store before loading and is gone after it.
    EXPECT_FALSE(Store()->HasSerialNode(9)) << "loading starts from an empty store";
    EXPECT_FALSE(Store()->HasSerialNode(5)) << "an empty node is not in the file";
    const NDefFileNode& loaded = Store()->GetSerialNode(0x80000001u);
    EXPECT_EQ(loaded.name, NHashedString("NULL"));
    ASSERT_EQ(loaded.children.count, 2u);
    EXPECT_EQ(KeyText(loaded.children[0].children[0], "Value"), "12");
    EXPECT_EQ(KeyText(loaded.children[1], "HalfDead"), "true");
    EXPECT_EQ(KeyText(loaded.children[1].children[0], "SessionGUID"), "0000002a");
    // A good load adds no store lines to the log.
    EXPECT_TRUE(StoreLogLines(logStart).empty());

    // A missing file is silent and leaves the store empty.
    Store()->Load((saves + "missing.ysd").c_str());
    EXPECT_EQ(Store()->GetCount(), 0u);
    EXPECT_FALSE(Exists(saves + "missing.ysd.bad"));
    EXPECT_TRUE(StoreLogLines(logStart).empty());
}

TEST_F(SaveFileTest, AVersionOneZeroFileIsReadThroughAndStoresNothing)
{
    // Sub-version 1.0 with two entries: GUID 0x80000001 with 2 key/value pairs, then GUID 3 with
    // none.
    const std::string bytes = Header(1, 0, 2) + U32(0x80000001u) + U32(2) + Text("Coins") + Text("12") +
                              Text("Dead") + Text("") + U32(3) + U32(0);
    qvtest::WriteBytes(path, bytes);
    // Node 4 is stored first; a count of 0 after the load shows the store was emptied even here.
    Store()->SetSerialNode(4, DeadEntity());
    const size_t logStart = ReadLogLines().size();
    Store()->Load(path.c_str());
    EXPECT_EQ(Store()->GetCount(), 0u);
    EXPECT_TRUE(StoreLogLines(logStart).empty());
    // The file still holds its bytes and no ".bad" copy is made.
    EXPECT_EQ(qvtest::ReadBytes(path), bytes) << "a good old file stays where it is";
    EXPECT_FALSE(Exists(path + ".bad"));
}

TEST_F(SaveFileTest, ADamagedFileLoadsNothingAndIsKeptAside)
{
    const std::string good = U32(0x00000002u) + DeadEntityBytes();
    // One byte past the limit on a def string.
    const std::string longName(kMaxDefStringLength + 1, 'x');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"header cut short", ".ysd" + U16(1)},
        {"foreign magic", "YSD." + U16(1) + U16(1) + U32(1) + good},
        {"unknown version", Header(0, 9, 1) + good},
        {"negative sub-version", Header(1, 0x8000, 1) + good},
        {"more entries than bytes", Header(1, 1, 1000) + good},
        {"second entry cut off in its name", Header(1, 1, 2) + good + U32(0x80000001u) + U32(6) + "Del"},
        {"last value cut short", Header(1, 1, 1) + good.substr(0, good.size() - 2)},
        {"name over the node reader's limit", Header(1, 1, 1) + U32(1) + Text(longName) + U32(0) + U32(0)},
        {"children that cannot fit", Header(1, 1, 1) + U32(1) + Text("NULL") + U32(0) + U32(50) + good},
        {"nesting over the node reader's limit", Header(1, 1, 1) + U32(1) + Nested(kMaxDefNodeDepth + 2)},
        {"stray bytes after the last entry", Header(1, 1, 1) + good + "\x01"},
        {"old pair longer than the file", Header(1, 0, 1) + U32(1) + U32(1) + U32(500) + "abcdefgh"},
    };
    // Said even with logging off: the player's progress is at stake.
    game->SetDoLogging(false);
    // Numbers the kept copies: the first is ".bad", the second ".bad.2", and so on.
    int copy = 1;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        qvtest::WriteBytes(path, row.bytes);
        Store()->SetSerialNode(4, DeadEntity());
        const size_t logStart = ReadLogLines().size();
        testing::internal::CaptureStderr();
        // Each row must load nothing, add one store line and nothing else to the log, and move the
        // file away from its path.
        Store()->Load(path.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Store()->GetCount(), 0u);
        EXPECT_EQ(StoreLogLines(logStart).size(), 1u);
        EXPECT_EQ(ReadLogLines(logStart).size(), 1u) << "nothing else was logged";
        EXPECT_FALSE(Exists(path));
        // Each damaged file keeps the copies before it: the first is ".bad",
        // the next ones are numbered.
        const std::string kept = path + (copy == 1 ? ".bad" : ".bad." + std::to_string(copy));
        // The kept copy holds exactly the damaged bytes.
        EXPECT_EQ(qvtest::ReadBytes(kept), row.bytes);
        EXPECT_NE(said.find("The save file " + path + " "), std::string::npos) << said;
        EXPECT_NE(said.find("it is kept as " + kept + "\n"), std::string::npos) << said;
        ++copy;
    }
    // No copy beyond those the rows made.
    EXPECT_FALSE(Exists(path + ".bad." + std::to_string(copy)));
    game->SetDoLogging(true);

    // The nesting limit itself loads.
    qvtest::WriteBytes(path, Header(1, 1, 1) + U32(1) + Nested(kMaxDefNodeDepth + 1));
    Store()->Load(path.c_str());
    EXPECT_EQ(Store()->GetCount(), 1u);
    EXPECT_TRUE(Exists(path));
}

// Something else named like the save is moved aside too, and the line says
// what it is rather than what reading it finds.
TEST_F(SaveFileTest, AFolderFifoOrDeviceNamedLikeTheSaveIsSaidForWhatItIs)
{
    // Each row makes something at the save path that is not a regular file.
    const struct {
        const char* kind;
        bool (*make)(const std::string& at);
        const char* said;
    } cases[] = {
        {"folder", [](const std::string& at) { return mkdir(at.c_str(), 0700) == 0; }, "is a folder, not a file"},
        {"FIFO", [](const std::string& at) { return mkfifo(at.c_str(), 0600) == 0; }, "is a FIFO, not a file"},
        {"device", [](const std::string& at) { return symlink("/dev/null", at.c_str()) == 0; },
         "is a device, not a file"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.kind);
        ASSERT_TRUE(row.make(path));
        testing::internal::CaptureStderr();
        Store()->Load(path.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Store()->GetCount(), 0u);
        EXPECT_FALSE(Exists(path)) << "moved aside";
        EXPECT_NE(said.find("The save file " + path + " " + row.said + ": nothing of it was loaded"),
                  std::string::npos)
            << said;
        // No "header" in the message: the kind is reported, not an error from reading.
        EXPECT_EQ(said.find("header"), std::string::npos) << said;
        // The kept path is the text between "kept as " and the first newline; it is moved out
        // under the kind's name.
        const std::string kept = said.substr(said.find("kept as ") + 8, said.find('\n') - said.find("kept as ") - 8);
        ASSERT_EQ(rename(kept.c_str(), (saves + row.kind).c_str()), 0) << kept;
    }
}

TEST_F(SaveFileTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    const std::string old = Header(1, 1, 1) + U32(0x80000001u) + DeadEntityBytes();
    qvtest::WriteBytes(path, old);

    // A full disk: the file-size limit stops the save's write part-way, while
    // the log, which is shorter than the limit, still takes its line. The
    // entity is made larger than the limit out of values of 1000 bytes.
    char logFolder[kMaxPathBufferSize];
    ASSERT_TRUE(GetUserFolderPath(logFolder, sizeof(logFolder), NCore::GetInstance()->GetLocalAppDataPathName(),
                                  NCore::GetInstance()->GetLogsFolderName(), false));
    // The log file is made by its first line, which may not have come yet.
    struct stat logStat = {};
    stat((std::string(logFolder) + "Log.txt").c_str(), &logStat);
    // The log is already about logStat.st_size bytes, so 16 KiB beyond it leaves the log room for
    // its line while the larger save stops part-way.
    const rlim_t sizeLimit = rlim_t(logStat.st_size) + 16384;
    NDefFileNode data = MakeNode("Data");
    const std::string value(1000, 'v');
    // Values are added while i * 1000 < sizeLimit + 1000, so the data holds over sizeLimit + 1000
    // bytes of values: e.g. a limit of 20000 gives 21 values.
    for (rlim_t i = 0; i * 1000 < sizeLimit + 1000; ++i)
        data.values.insert(NString(value.c_str()), NHashedString(("Key" + std::to_string(i)).c_str()));
    Store()->SetSerialNode(3, MakeNode("NULL", {}, {data}));

    size_t logStart = ReadLogLines().size();
    struct rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, passing the limit makes the write fail instead of killing the process.
    void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = sizeLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool savedOnFullDisk = Store()->Save(path.c_str());
    // The limit and handler are restored before any check, so a failed expectation leaves neither
    // in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);
    EXPECT_FALSE(savedOnFullDisk);
    EXPECT_EQ(qvtest::ReadBytes(path), old);
    EXPECT_FALSE(Exists(path + ".tmp"));
    EXPECT_EQ(StoreLogLines(logStart).size(), 1u);

    // The temporary file cannot be made at all.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    logStart = ReadLogLines().size();
    EXPECT_FALSE(Store()->Save(path.c_str()));
    EXPECT_EQ(qvtest::ReadBytes(path), old);
    EXPECT_EQ(StoreLogLines(logStart).size(), 1u);
    ASSERT_EQ(rmdir((path + ".tmp").c_str()), 0);

    // With the folder gone the save succeeds and replaces the old bytes.
    EXPECT_TRUE(Store()->Save(path.c_str()));
    EXPECT_NE(qvtest::ReadBytes(path), old);
}

TEST_F(SaveFileTest, AnEntityTheNodeWriterRefusesIsLeftOutOfAGoodSave)
{
    NDefFileNode tooLong = MakeNode("NULL", {}, {MakeNode("Data")});
    // One byte past the limit, so the node writer refuses this entity.
    tooLong.children[0].values.insert(NString(std::string(kMaxDefStringLength + 1, 'x').c_str()), NHashedString("Big"));
    Store()->SetSerialNode(0x10, tooLong);
    Store()->SetSerialNode(0x80000001u, DeadEntity());
    const size_t logStart = ReadLogLines().size();
    EXPECT_TRUE(Store()->Save(path.c_str()));
    // The refused entity is left out: the count is 1 and only the dead entity is written.
    EXPECT_EQ(qvtest::ReadBytes(path), Header(1, 1, 1) + U32(0x80000001u) + DeadEntityBytes());
    const std::vector<std::string> lines = StoreLogLines(logStart);
    ASSERT_EQ(lines.size(), 1u);
    // The log line names the refused GUID as eight hex digits.
    EXPECT_NE(lines[0].find("00000010"), std::string::npos) << lines[0];
}

}  // namespace
