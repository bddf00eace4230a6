// Ghost samples and ".qgd" files: packing a sample, the writer's bytes
// against a hand-made file, older and newer versions, the file names and
// their folder, and damaged files, read through the speedrun component from
// a real per-user folder.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/tests/LogCapture.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/modes/GhostFile.h"
#include "game/modes/SpeedrunComponent.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the value low byte first, so 0x0102 becomes the bytes 02 01; every multi-byte field of
// the hand-made files uses this order.
void Put16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

// Four bytes, low first, shifting by 0, 8, 16 and 24; 5000 becomes 88 13 00 00.
void Put32(Bytes& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(value >> shift));
}

// A ghost file header written by hand; the time and deaths only when given.
Bytes Header(int16_t version, int16_t subVersion, int32_t count, bool withTime = false, int32_t ms = 0,
             int32_t deaths = 0)
{
    // The layout the reader expects: the four magic bytes, the version at offset 4 and the
    // sub-version at 6. A timed header puts the milliseconds at 8, the deaths at 12 and the count
    // at 16, 20 bytes in all. Without a time the count sits at 8 and the header is 12 bytes.
    Bytes bytes = {'.', 'q', 'g', 'd'};
    Put16(bytes, uint16_t(version));
    Put16(bytes, uint16_t(subVersion));
    // Only versions that carry a time are built with it; version 1.0 cases leave it out so their
    // count lands at offset 8.
    if (withTime) {
        Put32(bytes, uint32_t(ms));
        Put32(bytes, uint32_t(deaths));
    }
    Put32(bytes, uint32_t(count));
    return bytes;
}

// One record: time 1.5 s (0x3FC00000), room (2, -1), at (40, 176), facing 1.
void PutRecord(Bytes& bytes, uint32_t timeBits = 0x3FC00000u)
{
    // Twelve bytes: the time's float bits, then 0x02 and 0xFF, which read back as rooms 2 and -1
    // once sign-extended. Next come x and y as two-byte values, then 01 00, which the reader takes
    // as facing 1.
    Put32(bytes, timeBits);
    bytes.push_back(0x02);
    bytes.push_back(0xFF);
    Put16(bytes, 40);
    Put16(bytes, 176);
    bytes.push_back(0x01);
    bytes.push_back(0x00);
}

class GhostFileTest : public apptest::QuorvaneGameTest {
protected:
    // Logging is switched on after the base set-up so LogCapture can count the lines that damaged
    // files produce. Each test gets a fresh component that stands alone, on no entity.
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        // Damaged files are told in the log.
        game->SetDoLogging(true);
        speedrun = std::make_unique<SpeedrunComponent>();
    }

    // The component goes before the base tear-down, so it is destroyed while the game the base set
    // up still exists.
    void TearDown() override
    {
        speedrun.reset();
        apptest::QuorvaneGameTest::TearDown();
    }

    std::string GhostsFolder() const { return userFolder + "Ghosts/"; }

    // GetGhostFilePath is asked only for its side effect of making the "Ghosts/" folder. The bytes
    // are then written raw with fopen, past the component's writer, so damaged files land exactly
    // as built. Empty bytes leave an empty file.
    void WriteGhost(const char* fileName, const Bytes& bytes)
    {
        NString folder;
        ASSERT_TRUE(SpeedrunComponent::GetGhostFilePath(NHashedString("Temp Ghost"), folder));
        FILE* file = fopen((GhostsFolder() + fileName).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        if (!bytes.empty())
            fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    Bytes ReadGhost(const char* fileName)
    {
        const std::string bytes = programtest::ReadTextFile(GhostsFolder() + fileName);
        return Bytes(bytes.begin(), bytes.end());
    }

    std::unique_ptr<SpeedrunComponent> speedrun;
};

// The cases show the packing rules. Places round as floor(x + 0.5): 100.5 gives 101, -0.5 gives 0
// and -0.51 gives -1. Places also wrap modulo 65536, so 65543 gives 7. Rooms keep their low byte
// as a signed value: 130 gives -126, 255 gives -1 and 256 gives 0.
TEST(GhostSamples, PackToTwelveBytesByTheFileRules)
{
    const struct {
        float x;
        int32_t room;
        int16_t packedX;
        int8_t packedRoom;
    } cases[] = {
        {100.5f, 0, 101, 0},  {100.49f, 1, 100, 1}, {-0.5f, -1, 0, -1},
        {-0.51f, 130, -1, -126}, {32767.4f, 255, 32767, -1}, {65536.0f + 7.0f, 256, 7, 0},
    };
    for (const auto& c : cases) {
        GhostSample sample;
        sample.time = 2.25f;
        sample.x = c.x;
        sample.y = c.x;
        sample.roomX = c.room;
        sample.roomY = c.room;
        // 0x101 has a high byte set, so the check below shows that only the low byte survives
        // packing.
        sample.facing = 0x101;
        const PackedGhostSample packed = PackGhostSample(sample);
        EXPECT_EQ(packed.x, c.packedX) << c.x;
        EXPECT_EQ(packed.y, c.packedX) << c.x;
        EXPECT_EQ(packed.roomX, c.packedRoom) << c.room;
        EXPECT_EQ(packed.facing, 1u) << "the low byte";
        // Unpacking sign-extends the room and turns the packed integer back into a float, so
        // 100.49 comes back as exactly 100. The time passes through unchanged.
        const GhostSample back = UnpackGhostSample(packed);
        EXPECT_EQ(back.roomX, c.packedRoom) << "sign-extended";
        EXPECT_EQ(back.x, float(c.packedX));
        EXPECT_EQ(back.time, 2.25f);
    }

    NUtilVector<GhostSample> one;
    one.push(GhostSample());
    NUtilVector<uint8_t> file;
    // Zero time and deaths still give the timed header, and the single sample adds 12 bytes after
    // it.
    EncodeGhostFile(one, 0.0f, 0, file);
    EXPECT_EQ(file.count, kGhostTimedHeaderSize + 12u) << "one record is 12 bytes";
}

// The places 39.7 and 176.2 round to the record's 40 and 176. The time 83.4569 s is stored as
// 83456 ms, which shows truncation rather than rounding to 83457.
TEST_F(GhostFileTest, TheWriterWritesVersionOnePointOneAsMadeByHand)
{
    GhostSample sample;
    sample.time = 1.5f;
    sample.roomX = 2;
    sample.roomY = -1;
    sample.x = 39.7f;
    sample.y = 176.2f;
    sample.facing = 1;
    speedrun->recording.push(sample);
    speedrun->recording.push(sample);
    speedrun->elapsed = 83.4569f;
    speedrun->deaths = 3;
    ASSERT_TRUE(speedrun->WriteGhostFile(NHashedString("OldArcadia")));

    Bytes expected = Header(1, 1, 2, true, 83456, 3);
    PutRecord(expected);
    PutRecord(expected);
    EXPECT_EQ(ReadGhost("OldArcadia.qgd"), expected);
    struct stat info;
    // A failed stat shows the temporary file was renamed over the target and not left behind.
    EXPECT_NE(stat((GhostsFolder() + "OldArcadia.qgd.tmp").c_str(), &info), 0) << "no temporary file stays";

    // Read back, and an empty recording: the header alone, read back empty.
    ASSERT_TRUE(speedrun->ReadGhostFile(NHashedString("OldArcadia"), false));
    ASSERT_EQ(speedrun->playback.count, 2u);
    EXPECT_EQ(speedrun->playback[1].time, 1.5f);
    EXPECT_EQ(speedrun->playback[1].roomY, -1);
    EXPECT_EQ(speedrun->playback[1].x, 40.0f);
    EXPECT_EQ(speedrun->playback[1].facing, 1);
    // With an empty recording the writer still emits the 20-byte timed header with a count of 0.
    // Reading it succeeds and leaves playback empty.
    speedrun->recording.setSize(0);
    ASSERT_TRUE(speedrun->WriteGhostFile(NHashedString("OldArcadia")));
    EXPECT_EQ(ReadGhost("OldArcadia.qgd").size(), 20u);
    EXPECT_TRUE(speedrun->ReadGhostFile(NHashedString("OldArcadia"), false));
    EXPECT_EQ(speedrun->playback.count, 0u);
}

TEST_F(GhostFileTest, OlderAndNewerVersionsAreReadByWhetherTheyCarryATime)
{
    const NHashedString course("Old Arcadia");
    EXPECT_STREQ(SpeedrunComponent::GetGhostFileName(course).c_str(), "Old_Arcadia.qgd");
    struct stat info;
    // The folder must not exist until GetGhostFilePath is first called; the stat after the call
    // shows it was made.
    ASSERT_NE(stat(GhostsFolder().c_str(), &info), 0) << "not made before it is needed";
    NString path;
    ASSERT_TRUE(SpeedrunComponent::GetGhostFilePath(course, path));
    EXPECT_EQ(std::string(path.c_str()), GhostsFolder() + "Old_Arcadia.qgd");
    EXPECT_EQ(stat(GhostsFolder().c_str(), &info), 0) << "made when missing";

    // Version 1.0: the count at offset 8; the best from the last sample.
    Bytes old = Header(1, 0, 2);
    PutRecord(old, 0x3F800000u);  // 1 s
    PutRecord(old, 0x42A6E979u);  // 83.456001 s
    WriteGhost("Old_Arcadia.qgd", old);
    ASSERT_TRUE(speedrun->ReadGhostFile(course, true));
    EXPECT_EQ(speedrun->recording.count, 2u);
    LeaderboardEntry best = speedrun->GetPersonalBestEntry(course);
    // Without a stored time, the personal best comes from the last sample. Its 83.456001 s is
    // truncated to 83456 ms, and the deaths detail is 0. ReadGhostFileBestTime reads only a stored
    // time, so it gives -1 for this same file.
    EXPECT_EQ(best.rank, 0);
    EXPECT_EQ(best.score, 83456) << "truncated";
    ASSERT_EQ(best.details.count, 1u);
    EXPECT_EQ(best.details[0], 0);
    EXPECT_EQ(speedrun->ReadGhostFileBestTime(course), -1.0f) << "no stored time";

    // Version 1.0 without samples: no best.
    WriteGhost("Old_Arcadia.qgd", Header(1, 0, 0));
    // With no samples there is no last sample to take a time from, so the rank is -1.
    EXPECT_EQ(speedrun->GetPersonalBestEntry(course).rank, -1);

    // Version 2 (any sub-version) carries the time and the deaths.
    Bytes later = Header(2, 0, 1, true, 61250, 4);
    PutRecord(later);
    WriteGhost("Old_Arcadia.qgd", later);
    // The stored 61250 ms gives the score directly and 61.25 s as the file's best time. The 4
    // deaths become the detail.
    best = speedrun->GetPersonalBestEntry(course);
    EXPECT_EQ(best.rank, 0);
    EXPECT_EQ(best.score, 61250);
    ASSERT_EQ(best.details.count, 1u);
    EXPECT_EQ(best.details[0], 4);
    EXPECT_FLOAT_EQ(speedrun->ReadGhostFileBestTime(course), 61.25f);
    ASSERT_TRUE(speedrun->ReadGhostFile(course, true));
    EXPECT_EQ(speedrun->recording.count, 1u);
    EXPECT_EQ(speedrun->recording[0].x, 40.0f);

    // No file at all.
    EXPECT_EQ(speedrun->GetPersonalBestEntry(NHashedString("Nowhere")).rank, -1);
    // A missing file makes the read fail, but the recording is still emptied rather than left as
    // it was.
    EXPECT_FALSE(speedrun->ReadGhostFile(NHashedString("Nowhere"), true));
    EXPECT_EQ(speedrun->recording.count, 0u);
}

TEST_F(GhostFileTest, DamagedFilesGiveOnlyTheWholeRecordsThere)
{
    Bytes cutHeader = Header(1, 1, 3, true, 5000, 0);
    // 14 bytes stop inside the timed header, before the count at offset 16.
    cutHeader.resize(14);
    Bytes cutRecord = Header(1, 1, 2, true, 5000, 0);
    PutRecord(cutRecord);
    PutRecord(cutRecord);
    cutRecord.resize(cutRecord.size() - 1);
    Bytes negative = Header(1, 1, -1, true, 5000, 0);
    PutRecord(negative);
    // A count of INT32_MAX over only 40 bytes: 20 for the header, one 12-byte record, and 8 filler
    // bytes that make no whole record, so only 1 sample is read.
    Bytes huge = Header(1, 1, 2147483647, true, 5000, 0);
    PutRecord(huge);
    huge.resize(40, 0xAB);
    Bytes wrongMagic = Header(1, 1, 1, true, 5000, 0);
    PutRecord(wrongMagic);
    wrongMagic[0] = 'Q';
    Bytes overCap = Header(1, 1, 1, true, 5000, 0);
    PutRecord(overCap);
    // One byte over the cap, with a valid header and record at the front.
    overCap.resize(kMaxGhostFileSize + 1, 0);

    const struct {
        const char* name;
        Bytes bytes;
        uint32_t samples;
        bool read;
        const char* logged;
    } cases[] = {
        {"wrong magic", wrongMagic, 0, false, "not a ghost file"},
        {"cut header", cutHeader, 0, false, "cut short"},
        {"cut record", cutRecord, 1, true, "2 samples stored, 1 read"},
        {"count -1", negative, 0, true, "-1 samples stored, 0 read"},
        {"count 2147483647 in 40 bytes", huge, 1, true, "2147483647 samples stored, 1 read"},
        {"over the cap", overCap, 0, false, "more than a ghost file holds"},
        {"empty", Bytes(), 0, false, "not a ghost file"},
    };
    const NHashedString course("Damaged");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGhost("Damaged.qgd", c.bytes);
        // A stale sample and cursor are set before each read to show that a read empties playback
        // and rewinds the cursor, even when it fails.
        speedrun->playback.push(GhostSample());
        speedrun->playbackCursor = 4;
        // The capacity must stay the same, which shows the read never reserves room from the
        // stored count; a count of 2147483647 would otherwise ask for a huge block.
        const uint32_t capacity = speedrun->playback.capacity;
        {
            // The capture is scoped so it counts only the lines this one read produces.
            LogCapture log;
            EXPECT_EQ(speedrun->ReadGhostFile(course, false), c.read);
            EXPECT_EQ(log.CountLinesWith({c.logged}), 1);
        }
        ASSERT_EQ(speedrun->playback.count, c.samples);
        EXPECT_EQ(speedrun->playbackCursor, 0);
        EXPECT_EQ(speedrun->playback.capacity, capacity) << "no room made for the count";
        if (c.samples > 0) {
            EXPECT_EQ(speedrun->playback[0].time, 1.5f);
            EXPECT_EQ(speedrun->playback[0].roomX, 2);
        }
        const LeaderboardEntry best = speedrun->GetPersonalBestEntry(course);
        EXPECT_EQ(best.rank, c.read ? 0 : -1);
        // Once the header is read, the best comes from its 5000 ms, which is 5 s, even when the
        // records are damaged.
        EXPECT_EQ(speedrun->ReadGhostFileBestTime(course), c.read ? 5.0f : -1.0f);
        NUtilVector<uint8_t> bytes;
        // Fetching the raw bytes ignores the contents and checks only the size. Every case up to
        // the cap succeeds, including the empty and damaged ones; over the cap it returns false
        // and no bytes.
        EXPECT_EQ(speedrun->ReadGhostFileBytes(course, bytes), c.bytes.size() <= kMaxGhostFileSize);
        EXPECT_EQ(bytes.count, c.bytes.size() <= kMaxGhostFileSize ? c.bytes.size() : 0u);
    }
}

TEST_F(GhostFileTest, SamplesTimedAtAnInfinityAreLeftOut)
{
    // 1.5 s, +inf, -inf, not a number, then 1.5 s again.
    Bytes bytes = Header(1, 1, 5, true, 5000, 0);
    for (const uint32_t timeBits : {0x3FC00000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x3FC00000u})
        PutRecord(bytes, timeBits);
    WriteGhost("Infinite.qgd", bytes);
    LogCapture log;
    ASSERT_TRUE(speedrun->ReadGhostFile(NHashedString("Infinite"), false));
    // Both infinities and the NaN are dropped and reported in one log line naming the file and the
    // count of 3. The two finite 1.5 s samples are kept.
    EXPECT_EQ(log.CountLinesWith({"Infinite", "3 samples", "left out"}), 1);
    ASSERT_EQ(speedrun->playback.count, 2u);
    for (uint32_t i = 0; i < speedrun->playback.count; ++i)
        EXPECT_EQ(speedrun->playback[i].time, 1.5f);

    // A version 1.0 file takes its best from its last sample: none here.
    Bytes untimed = Header(1, 0, 1);
    PutRecord(untimed, 0x7F800000u);
    WriteGhost("Infinite.qgd", untimed);
    EXPECT_EQ(speedrun->GetPersonalBestEntry(NHashedString("Infinite")).rank, -1);
}

TEST_F(GhostFileTest, OnlyAPlainFileUnderTheCapIsRead)
{
    // A good header of a 7 s run without samples, then a hole to 4 GiB and
    // 20 bytes: cut to 32 bits its length would be the header's.
    const Bytes header = Header(1, 1, 0, true, 7000, 0);
    ASSERT_EQ(header.size(), 20u);
    WriteGhost("Sparse.qgd", header);
    ASSERT_EQ(truncate((GhostsFolder() + "Sparse.qgd").c_str(), (off_t(1) << 32) + 20), 0);
    // Something named like a ghost file that is no file: a FIFO nobody
    // writes to would hold the open for ever, and a folder.
    ASSERT_EQ(mkfifo((GhostsFolder() + "Fifo.qgd").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((GhostsFolder() + "Folder.qgd").c_str(), 0700), 0);

    // For each of these, every reader refuses: no bytes, no samples, no best time and no personal
    // best.
    for (const char* course : {"Sparse", "Fifo", "Folder"}) {
        SCOPED_TRACE(course);
        const NHashedString id(course);
        NUtilVector<uint8_t> bytes;
        EXPECT_FALSE(speedrun->ReadGhostFileBytes(id, bytes));
        EXPECT_EQ(bytes.count, 0u);
        EXPECT_FALSE(speedrun->ReadGhostFile(id, false));
        EXPECT_EQ(speedrun->ReadGhostFileBestTime(id), -1.0f);
        EXPECT_EQ(speedrun->GetPersonalBestEntry(id).rank, -1);
    }
}

TEST_F(GhostFileTest, OnlyPlainCourseIdsNameAFile)
{
    const struct {
        const char* id;
        bool file;
        bool word;
    } cases[] = {
        {"OldArcadia", true, true},      {"Old Arcadia", true, false}, {"Legacy-Caves_2", true, true},
        {"../Saves/autosave", false, false}, {"a/b", false, false},   {"Dot.qgd", false, false},
        {"", false, false},               {"x;rm", false, false},
        {"A123456789012345678901234567890123456789012345678901234567890123", true, true},
        {"A1234567890123456789012345678901234567890123456789012345678901234", false, false},
    };
    for (const auto& c : cases) {
        const NHashedString id(c.id);
        EXPECT_EQ(SpeedrunComponent::IsFileSafeCourseId(id), c.file) << c.id;
        EXPECT_EQ(SpeedrunComponent::IsPlainCourseWord(id), c.word) << c.id;
        NString path;
        LogCapture log;
        EXPECT_EQ(SpeedrunComponent::GetGhostFilePath(id, path), c.file) << c.id;
        // Each rejected id logs exactly one line, leaves the path empty and makes WriteGhostFile
        // fail as well.
        EXPECT_EQ(log.CountLinesWith({"names no ghost file"}), c.file ? 0 : 1) << c.id;
        if (!c.file) {
            EXPECT_FALSE(speedrun->WriteGhostFile(id)) << c.id;
            EXPECT_TRUE(path.IsEmpty());
        }
    }
    EXPECT_FALSE(SpeedrunComponent::IsFileSafeCourseId(NHashedString())) << "the null name";
}

TEST_F(GhostFileTest, AFailedWriteLeavesTheOldFileWhole)
{
    speedrun->recording.push(GhostSample());
    speedrun->elapsed = 12.0f;
    ASSERT_TRUE(speedrun->WriteGhostFile(NHashedString("OldArcadia")));
    const Bytes before = ReadGhost("OldArcadia.qgd");
    // One record after the 20-byte timed header gives 32 bytes.
    ASSERT_EQ(before.size(), 32u);

    // A folder where the temporary file would go: it cannot be made.
    ASSERT_EQ(mkdir((GhostsFolder() + "OldArcadia.qgd.tmp").c_str(), 0700), 0);
    speedrun->recording.push(GhostSample());
    speedrun->elapsed = 99.0f;
    {
        LogCapture log;
        EXPECT_FALSE(speedrun->WriteGhostFile(NHashedString("OldArcadia")));
        EXPECT_EQ(log.CountLinesWith({"OldArcadia.qgd", "unchanged"}), 1);
    }
    EXPECT_EQ(ReadGhost("OldArcadia.qgd"), before);
}

}  // namespace
