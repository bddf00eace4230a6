// Pack files: the reader against hand-made fixtures (fixtures/packs, laid out
// by make_fixtures.py, not by the writer), the writer's sizes and compaction
// checked byte by byte, finalising through a temporary file, and the content
// dump. Real files in a temporary folder; HOME and XDG_DATA_HOME point into it.

#include "engine/foundation/PackFile.h"

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/tests/PackFixtureSupport.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace {

using qvtest::ReadBytes;
using qvtest::WriteBytes;

using qvtest::PackFixture;

// Reads four bytes starting at offset as a little-endian value, walking from the highest byte down
// so each step shifts the earlier bytes up; the record bytes 10 00 00 00 give 16. The caller must
// keep offset + 4 within the string.
uint32_t U32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | uint8_t(bytes[offset + i]);
    }
    return value;
}

// Two-byte little-endian read: the byte at offset is the low half, so 02 00 gives 2.
uint16_t U16At(const std::string& bytes, size_t offset) {
    return uint16_t(uint8_t(bytes[offset]) | uint8_t(bytes[offset + 1]) << 8);
}

// An entry's bytes as the reader gives them; "<absent>" when it has none.
std::string Entry(NPackFile& pack, const char* name) {
    char* bytes = nullptr;
    int64_t size = 0;
    // On a miss the reader must null the buffer and set size to -1; both are checked, so a failure
    // that leaves one output stale is caught as well as a wrong return value.
    if (!pack.ReadEntry(name, &bytes, &size)) {
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(size, -1);
        return "<absent>";
    }
    // The reader's buffer carries a NUL one past the content, so bytes[size] is readable even for
    // an empty entry, where size is 0 and the terminator is all the buffer holds.
    EXPECT_EQ(bytes[size], '\0') << "entries come with a terminator";
    // The string is built by length, so NUL and 0xFF bytes in binary entries survive; the buffer
    // is then freed with delete[], the form used for every buffer the reader hands out here.
    std::string result(bytes, size_t(size));
    delete[] bytes;
    return result;
}

// Copies each listed name by its length into a std::string, in list order, so listings compare
// with EXPECT_EQ against plain vectors.
std::vector<std::string> PackNames(const NUtilVector<NString>& names) {
    std::vector<std::string> result;
    for (uint32_t i = 0; i < names.count; ++i) {
        result.push_back(std::string(names[i].c_str(), size_t(names[i].Length())));
    }
    return result;
}

// The directory as stored: (name, offset, size) per record.
struct StoredRecord {
    std::string name;
    uint32_t offset;
    uint32_t size;
    bool operator==(const StoredRecord& other) const {
        return name == other.name && offset == other.offset && size == other.size;
    }
};

// Parses the directory straight from the file bytes, without the reader: offset at byte 8, size at
// byte 12, then 256-byte records of a 248-byte name field, a 32-bit offset at +248 and a size at
// +252.
std::vector<StoredRecord> StoredDirectory(const std::string& bytes) {
    std::vector<StoredRecord> records;
    const uint32_t offset = U32At(bytes, 8);
    const uint32_t size = U32At(bytes, 12);
    // The loop stops at whichever ends first, the declared directory or the file, so a short or
    // inconsistent file yields fewer records instead of reading past the string; for two.ypk,
    // offset 46 and size 512 give records at 46 and 302.
    for (uint32_t at = offset; at + 256 <= offset + size && at + 256 <= bytes.size(); at += 256) {
        const std::string field = bytes.substr(at, 248);
        // A name with no NUL fills the whole field; find then returns npos and substr keeps all
        // 248 bytes.
        records.push_back({field.substr(0, field.find('\0')), U32At(bytes, at + 248), U32At(bytes, at + 252)});
    }
    return records;
}

class PackFileTest : public ::testing::Test {
protected:
    // Every test gets its own temporary root. HOME and XDG_DATA_HOME are saved before being
    // pointed at root/home and root/data, so user-folder paths resolve inside the root and
    // TearDown can put the real values back.
    void SetUp() override {
        root = qvtest::MakeTempFolder("/tmp/qv-pack-XXXXXX");
        ASSERT_FALSE(root.empty());
        savedVariables.Save("HOME");
        savedVariables.Save("XDG_DATA_HOME");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        mkdir((root + "/home").c_str(), 0755);
        mkdir((root + "/data").c_str(), 0755);
        // Packs written by the tests go in root/work, which WorkFolderFiles lists to show that no
        // working file is left beside them.
        mkdir((root + "/work").c_str(), 0755);
    }

    void TearDown() override {
        // Restores the saved variables, then deletes the whole root with everything the test
        // wrote.
        savedVariables.Restore();
        qvtest::RemoveTree(root);
    }

    std::string Work(const std::string& name) const { return root + "/work/" + name; }

    // A fixture copied into the work folder, for the tests that change it.
    std::string CopyOfFixture(const char* name) {
        // Tests that change a pack use a copy, so the shared fixture read by other tests stays as
        // it is.
        const std::string copy = Work(name);
        WriteBytes(copy, ReadBytes(PackFixture(name)));
        return copy;
    }

    // Lists the work folder by name, skipping every entry that starts with a dot (including . and
    // ..), and sorts the result so comparisons do not depend on readdir's order.
    std::vector<std::string> WorkFolderFiles() const {
        std::vector<std::string> names;
        DIR* folder = opendir((root + "/work").c_str());
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] != '.') {
                names.push_back(entry->d_name);
            }
        }
        closedir(folder);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root;
    qvtest::SavedVariables savedVariables;
};

// ---------------------------------------------------------------------------
// Reading the format

TEST_F(PackFileTest, ReadsHandMadeFixturesOfEveryLayout) {
    // One fixture and its expected entries; the count check needs the list to hold every record
    // the pack reports, and the first entry is reused after Close.
    struct Case {
        const char* fixture;
        std::vector<std::pair<const char*, std::string>> entries;  // in directory order
    };
    const std::vector<Case> cases = {
        {"current.ypk",
         {{"readme.txt", "hello pack\n"},
          {"Data/Level1.bin", std::string("\x00\x01\x02\xFF\x7F", 5)},
          {"empty.dat", ""}}},
        {"old.ypk", {{"old.txt", "old layout"}, {"Second.TXT", "2nd"}}},
        {"othermagic.ypk", {{"x.txt", "xyz"}}},
        {"oddsize.ypk", {{"one.txt", "1"}}},
        {"casenames.ypk", {{"Sound.WAV", "first"}, {"sound.wav", "first"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        NPackFile pack;
        ASSERT_TRUE(pack.Open(PackFixture(c.fixture).c_str()));
        EXPECT_TRUE(pack.IsOpen());
        // Open is read-only: IsWritable stays false, unlike after Create or OpenForUpdate.
        EXPECT_FALSE(pack.IsWritable());
        EXPECT_EQ(pack.GetEntryCount(), int(c.entries.size()));
        for (const auto& [name, content] : c.entries) {
            EXPECT_TRUE(pack.HasEntry(name)) << name;
            EXPECT_EQ(Entry(pack, name), content) << name;
            EXPECT_EQ(pack.GetEntrySize(name), int64_t(content.size())) << name;
        }
        // A name absent from the fixture must fail every lookup the same way: false, -1 and the
        // "<absent>" marker from Entry.
        EXPECT_FALSE(pack.HasEntry("missing.txt"));
        EXPECT_EQ(pack.GetEntrySize("missing.txt"), -1);
        EXPECT_EQ(Entry(pack, "missing.txt"), "<absent>");
        EXPECT_TRUE(pack.Close());
        // After Close, lookups find nothing, so a name that was present a moment ago is no longer
        // there.
        EXPECT_FALSE(pack.HasEntry(c.entries[0].first)) << "a closed pack holds no entries";
        EXPECT_EQ(pack.GetEntrySize(c.entries[0].first), -1);
    }
}

TEST_F(PackFileTest, LookupsIgnoreCaseAndTheFirstRecordWins) {
    NPackFile pack;
    ASSERT_TRUE(pack.Open(PackFixture("casenames.ypk").c_str()));
    // Every spelling matches record 0, so FindEntry compares names without regard to case and
    // returns the first match.
    for (const char* name : {"Sound.WAV", "sound.wav", "SOUND.WAV", "sOuNd.WaV"}) {
        EXPECT_EQ(pack.FindEntry(name), 0) << name;
        EXPECT_EQ(Entry(pack, name), "first") << name;
    }
    // The second record is still in the directory, reachable by index only.
    char* bytes = nullptr;
    int64_t size = 0;
    // ReadEntryByIndex returns the next index to read; index 1 is the last of the two records, so
    // the answer wraps to 0.
    EXPECT_EQ(pack.ReadEntryByIndex(1, &bytes, &size), 0);
    ASSERT_NE(bytes, nullptr);
    // The fixture test lists "first" for both names because name lookups never reach this record.
    EXPECT_EQ(std::string(bytes, size_t(size)), "second");
    delete[] bytes;
}

TEST_F(PackFileTest, AFullLengthNameIsComparedAndCopiedWithinItsField) {
    // 5 + 239 + 4 = 248 characters, exactly the name field's width, so the field holds no
    // terminating NUL.
    const std::string longName = "long/" + std::string(239, 'a') + ".txt";
    ASSERT_EQ(longName.size(), 248u);
    NPackFile pack;
    ASSERT_TRUE(pack.Open(PackFixture("longname.ypk").c_str()));

    EXPECT_EQ(Entry(pack, longName.c_str()), "248");
    // Upper-casing all 248 bytes still finds record 0, so the case-blind compare covers the full
    // field.
    EXPECT_EQ(pack.FindEntry(("LONG/" + std::string(239, 'A') + ".TXT").c_str()), 0);
    // The record's offset (10 00 00 00) follows the name field directly; a
    // compare that ran past the field would take it for a 249th name byte.
    EXPECT_EQ(pack.FindEntry((longName + "\x10").c_str()), -1);
    // One byte short of the field must not match either: the compare needs all 248 bytes, not a
    // prefix.
    EXPECT_EQ(pack.FindEntry(longName.substr(0, 247).c_str()), -1);

    char* name = nullptr;
    int64_t size = 0;
    // The returned name is terminated after 248 bytes although the file has no terminator; size
    // gets the entry's length, 3 for the content "248", not the name's.
    EXPECT_EQ(pack.GetEntryNameByIndex(0, &name, &size), 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), longName) << "the copy is terminated after 248 bytes";
    EXPECT_EQ(size, 3);
    delete[] name;

    NUtilVector<NString> names;
    // Listing goes through the same field-bounded name, so the suffix ".txt" in bytes 244 to 247
    // matches.
    pack.ListEntries(names, "*.txt");
    EXPECT_EQ(PackNames(names), std::vector<std::string>{longName});
}

TEST_F(PackFileTest, EntriesOutsideTheFileAreAbsent) {
    NPackFile pack;
    ASSERT_TRUE(pack.Open(PackFixture("badentries.ypk").c_str()));
    // past_end.bin runs past the end; wraps.bin only fits in 32-bit arithmetic.
    for (const char* name : {"past_end.bin", "wraps.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(pack.HasEntry(name));
        EXPECT_EQ(pack.GetEntrySize(name), -1);
        EXPECT_EQ(Entry(pack, name), "<absent>");
        FILE* file = nullptr;
        // OpenEntry answers 2 for an entry it cannot hand out, the same code as for a name that is
        // not there, and leaves the handle null.
        EXPECT_EQ(pack.OpenEntry(&file, name), 2);
        EXPECT_EQ(file, nullptr);
    }
    EXPECT_EQ(Entry(pack, "good.txt"), "good");
    // Only good.txt counts, so records pointing outside the file are dropped from the entry count
    // as well as from lookups.
    EXPECT_EQ(pack.GetEntryCount(), 1);
}

TEST_F(PackFileTest, MalformedPacksDoNotOpen) {
    // A 12-byte old header whose directory offset points past the end.
    const std::string oldPastEnd = std::string("ypk.", 4) + std::string("\xF0\xFF\xFF\x7F\x00\x01\x00\x00", 8);
    WriteBytes(Work("oldpastend.ypk"), oldPastEnd);
    // A current header, cut short after the directory offset.
    WriteBytes(Work("cut.ypk"), std::string(".ypk\x02\x00\x00\x00\x10\x00\x00\x00", 12));

    // Each path must fail to open: two bad fixtures, the two files written above, and one that
    // does not exist.
    for (const std::string& path : {PackFixture("baddir.ypk"), PackFixture("short.ypk"), Work("oldpastend.ypk"),
                                    Work("cut.ypk"), Work("missing.ypk")}) {
        SCOPED_TRACE(path);
        NPackFile pack;
        EXPECT_FALSE(pack.Open(path.c_str()));
        EXPECT_FALSE(pack.IsOpen());
        EXPECT_EQ(pack.GetEntryCount(), 0);
        // Close reports false when nothing is open, so a failed Open leaves the pack fully closed.
        EXPECT_FALSE(pack.Close());
    }
}

TEST_F(PackFileTest, IndexSpanAndHandleAccess) {
    NPackFile pack;
    ASSERT_TRUE(pack.Open(PackFixture("current.ypk").c_str()));

    // Walking by index: each call answers the next index, 0 after the last.
    std::vector<std::string> contents;
    // Starts at 0 and follows each returned index; the loop ends when the walk wraps back to 0,
    // after three reads for current.ypk.
    int index = 0;
    do {
        char* bytes = nullptr;
        int64_t size = 0;
        const int next = pack.ReadEntryByIndex(index, &bytes, &size);
        ASSERT_NE(bytes, nullptr);
        contents.push_back(std::string(bytes, size_t(size)));
        delete[] bytes;
        // With three entries the answers are 1, 2, then 0.
        EXPECT_EQ(next, index + 1 < 3 ? index + 1 : 0);
        index = next;
    } while (index != 0);
    EXPECT_EQ(contents, (std::vector<std::string>{"hello pack\n", std::string("\x00\x01\x02\xFF\x7F", 5), ""}));

    for (int outside : {-1, 3, 1000}) {
        // The outputs start as a non-null sentinel so the test sees that an out-of-range index
        // actively resets them to null and -1 rather than leaving them untouched.
        char* bytes = reinterpret_cast<char*>(1);
        int64_t size = 0;
        // Out-of-range reads answer 0, the same as the wrap after the last entry, so a caller
        // walking by index stops on either.
        EXPECT_EQ(pack.ReadEntryByIndex(outside, &bytes, &size), 0);
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(size, -1);
        char* name = reinterpret_cast<char*>(1);
        EXPECT_EQ(pack.GetEntryNameByIndex(outside, &name, &size), 0);
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(size, -1);
    }

    int64_t size = 0;
    int64_t offset = 0;
    const char* packPath = nullptr;
    EXPECT_TRUE(pack.GetEntrySpan("DATA/level1.BIN", &size, &offset, &packPath));
    EXPECT_EQ(size, 5);
    // readme.txt's 11 bytes sit at 16, right after the header, so Data/Level1.bin starts at 16 +
    // 11 = 27.
    EXPECT_EQ(offset, 27);
    // The span names the pack file itself, so a caller can read the entry's bytes from it at the
    // given offset.
    EXPECT_STREQ(packPath, PackFixture("current.ypk").c_str());
    EXPECT_FALSE(pack.GetEntrySpan("nothing", &size, &offset, &packPath));
    EXPECT_EQ(size, -1);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(packPath, nullptr);

    // A handle of its own, at the entry's first byte; past the entry come the
    // pack's following bytes.
    FILE* file = nullptr;
    ASSERT_EQ(pack.OpenEntry(&file, "readme.txt"), 0);
    char head[14] = {};
    // Fourteen bytes run 3 past readme.txt's 11, into the first bytes of Data/Level1.bin, showing
    // the handle reads the pack file positioned at offset 16 rather than a copy bounded to the
    // entry.
    ASSERT_EQ(fread(head, 1, sizeof(head), file), sizeof(head));
    EXPECT_EQ(std::string(head, sizeof(head)), std::string("hello pack\n\x00\x01\x02", 14));
    fclose(file);
    file = nullptr;
    EXPECT_EQ(pack.OpenEntry(&file, "nothing"), 2);
    EXPECT_EQ(file, nullptr);
}

TEST_F(PackFileTest, ListEntriesKeepsSuffixMatchesIgnoringCase) {
    NPackFile pack;
    ASSERT_TRUE(pack.Create(Work("list.ypk").c_str()));
    for (const char* name : {"readme.TXT", "txt", "notes.txt", "a.dat", ".txt"}) {
        ASSERT_TRUE(pack.AddData(name, "x", 1));
    }
    const std::vector<std::string> all = {"readme.TXT", "txt", "notes.txt", "a.dat", ".txt"};
    // A pattern beginning with "*" keeps names ending in the rest, compared without case, in
    // directory order, so "*xt" also takes the bare "txt". A pattern without a leading "*", even
    // the empty one, keeps every name.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"*.txt", {"readme.TXT", "notes.txt", ".txt"}},
        {"*.TXT", {"readme.TXT", "notes.txt", ".txt"}},
        {"*xt", {"readme.TXT", "txt", "notes.txt", ".txt"}},
        {"*", all},
        {"*.none", {}},
        {"readme.TXT", all},
        {"", all},
    };
    for (const auto& [pattern, expected] : cases) {
        NUtilVector<NString> names;
        // ListEntries appends to the vector it is given; the pre-existing "kept" must stay first.
        names.push(NString("kept"));
        pack.ListEntries(names, pattern);
        std::vector<std::string> withKept = {"kept"};
        withKept.insert(withKept.end(), expected.begin(), expected.end());
        EXPECT_EQ(PackNames(names), withKept) << pattern;
    }
    EXPECT_TRUE(pack.Close());
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(PackFileTest, AnEmptyPackIsAHeaderAlone) {
    NPackFile pack;
    ASSERT_TRUE(pack.Create(Work("empty.ypk").c_str()));
    EXPECT_TRUE(pack.IsWritable());
    // Close on a created pack writes the file; with no entries it is the 16-byte header alone.
    ASSERT_TRUE(pack.Close());
    EXPECT_FALSE(pack.IsOpen());
    const std::string bytes = ReadBytes(Work("empty.ypk"));
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 4), ".ypk");
    EXPECT_EQ(U16At(bytes, 4), 2);
    EXPECT_EQ(U16At(bytes, 6), 0);
    // The directory begins right after the header, at 16, with size 0.
    EXPECT_EQ(U32At(bytes, 8), 16u);
    EXPECT_EQ(U32At(bytes, 12), 0u);
    // Close finishes through a working file (see the finalising tests below); only the pack itself
    // may remain afterwards.
    EXPECT_EQ(WorkFolderFiles(), std::vector<std::string>{"empty.ypk"}) << "no working file is left behind";
}

TEST_F(PackFileTest, EntriesLieBackToBackWithTheDirectoryBehind) {
    NPackFile pack;
    ASSERT_TRUE(pack.Create(Work("two.ypk").c_str()));
    ASSERT_TRUE(pack.AddData("ten.bin", "0123456789", 10));
    ASSERT_TRUE(pack.AddData("twenty.bin", "abcdefghijklmnopqrst", 20));
    // Readable while still writable.
    EXPECT_EQ(Entry(pack, "TWENTY.bin"), "abcdefghijklmnopqrst");
    ASSERT_TRUE(pack.Close());

    const std::string bytes = ReadBytes(Work("two.ypk"));
    // 16-byte header, 10 + 20 bytes of data, then two 256-byte records: 16 + 30 + 512 = 558.
    ASSERT_EQ(bytes.size(), 558u);
    // The directory follows the data directly: 16 + 10 + 20 = 46.
    EXPECT_EQ(U32At(bytes, 8), 46u);
    EXPECT_EQ(U32At(bytes, 12), 512u);
    EXPECT_EQ(bytes.substr(16, 30), "0123456789abcdefghijklmnopqrst");
    // Each entry starts where the previous one ended: ten.bin at 16, twenty.bin at 16 + 10 = 26.
    EXPECT_EQ(StoredDirectory(bytes),
              (std::vector<StoredRecord>{{"ten.bin", 16, 10}, {"twenty.bin", 26, 20}}));
    // Name fields are NUL-padded to 248 bytes.
    EXPECT_EQ(bytes.substr(46 + 7, 241), std::string(241, '\0'));

    NPackFile reader;
    ASSERT_TRUE(reader.Open(Work("two.ypk").c_str()));
    EXPECT_EQ(Entry(reader, "ten.bin"), "0123456789");
    EXPECT_EQ(Entry(reader, "twenty.bin"), "abcdefghijklmnopqrst");
}

TEST_F(PackFileTest, CompactionClosesEveryGap) {
    // Each case adds entries, removes some, and gives the directory expected after Close: kept
    // records in their added order, with data moved up to close the gaps.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> added;
        std::vector<const char*> removed;
        std::vector<StoredRecord> expected;
    };
    // In "middle removed", b's 7 bytes go, so c moves from 28 to 16 + 5 = 21. In the empty-entries
    // case, e1 at 18 takes no space, and once b's 3 bytes are gone e2 and c start at 18 as well.
    const std::vector<Case> cases = {
        {"first of three removed",
         {{"a", "AAAAA"}, {"b", "BBBBBBB"}, {"c", "CCC"}},
         {"a"},
         {{"b", 16, 7}, {"c", 23, 3}}},
        {"middle removed",
         {{"a", "AAAAA"}, {"b", "BBBBBBB"}, {"c", "CCC"}},
         {"B"},
         {{"a", 16, 5}, {"c", 21, 3}}},
        {"last removed",
         {{"a", "AAAAA"}, {"b", "BBBBBBB"}, {"c", "CCC"}},
         {"c"},
         {{"a", 16, 5}, {"b", 21, 7}}},
        {"empty entries are stepped over",
         {{"a", "AA"}, {"e1", ""}, {"b", "BBB"}, {"e2", ""}, {"c", "C"}},
         {"b"},
         {{"a", 16, 2}, {"e1", 18, 0}, {"e2", 18, 0}, {"c", 18, 1}}},
        {"everything removed", {{"a", "AA"}, {"b", "BB"}}, {"a", "b"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path serves every case; Create replaces the previous case's file.
        const std::string path = Work("compact.ypk");
        NPackFile pack;
        ASSERT_TRUE(pack.Create(path.c_str()));
        size_t addedBytes = 0;
        for (const auto& [name, content] : c.added) {
            ASSERT_TRUE(pack.AddData(name, content.data(), uint32_t(content.size())));
            addedBytes += content.size();
        }
        size_t removedBytes = 0;
        for (const char* name : c.removed) {
            // The size is taken before removal, while the entry still answers GetEntrySize.
            removedBytes += size_t(pack.GetEntrySize(name));
            ASSERT_TRUE(pack.RemoveEntry(name));
        }
        // Removing an unknown name fails and must leave the pack closable as before.
        EXPECT_FALSE(pack.RemoveEntry("never added"));
        ASSERT_TRUE(pack.Close());

        const std::string bytes = ReadBytes(path);
        EXPECT_EQ(StoredDirectory(bytes), c.expected);
        const size_t kept = c.added.size() - c.removed.size();
        // Header, the remaining data and one 256-byte record per kept entry; for "first of three
        // removed" that is 16 + 15 - 5 + 512 = 538.
        EXPECT_EQ(bytes.size(), 16 + addedBytes - removedBytes + 256 * kept);
        EXPECT_EQ(U32At(bytes, 8), 16 + addedBytes - removedBytes);
        EXPECT_EQ(U32At(bytes, 12), 256 * kept);

        NPackFile reader;
        ASSERT_TRUE(reader.Open(path.c_str()));
        for (const auto& [name, content] : c.added) {
            bool wasRemoved = false;
            for (const char* removed : c.removed) {
                // Removal names compare without case ("B" removed b), so this check uses
                // strcasecmp too.
                wasRemoved = wasRemoved || strcasecmp(removed, name) == 0;
            }
            EXPECT_EQ(Entry(reader, name), wasRemoved ? "<absent>" : content) << name;
        }
    }
}

TEST_F(PackFileTest, UpdatingAFixtureKeepsItsEntries) {
    const std::string path = CopyOfFixture("current.ypk");
    NPackFile pack;
    // OpenForUpdate loads the existing directory and allows adding and removing entries.
    ASSERT_TRUE(pack.OpenForUpdate(path.c_str()));
    ASSERT_TRUE(pack.AddData("added.txt", "new!", 4));
    // Removed by an upper-case name; the pack stores it as readme.txt.
    ASSERT_TRUE(pack.RemoveEntry("README.TXT"));
    ASSERT_TRUE(pack.Close());

    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(StoredDirectory(bytes), (std::vector<StoredRecord>{
                                          {"Data/Level1.bin", 16, 5}, {"empty.dat", 21, 0}, {"added.txt", 21, 4}}));
    // Without readme.txt's 11 bytes, Data/Level1.bin moves to 16, empty.dat and added.txt both sit
    // at 21, and the data ends at 21 + 4 = 25, followed by three records.
    EXPECT_EQ(bytes.size(), 25u + 3 * 256);
    NPackFile reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(Entry(reader, "Data/Level1.bin"), std::string("\x00\x01\x02\xFF\x7F", 5));
    EXPECT_EQ(Entry(reader, "added.txt"), "new!");
    EXPECT_EQ(Entry(reader, "readme.txt"), "<absent>");
}

TEST_F(PackFileTest, UpdatingAnOldLayoutPackWritesTheCurrentLayout) {
    // The old layout's first entry starts at byte 12, inside the 16 bytes the
    // current header needs: its bytes must survive the header.
    for (const char* fixture : {"old.ypk", "othermagic.ypk"}) {
        SCOPED_TRACE(fixture);
        const std::string path = CopyOfFixture(fixture);
        NPackFile pack;
        ASSERT_TRUE(pack.OpenForUpdate(path.c_str()));
        // Opening for update and closing with no change still rewrites the file, in the current
        // layout.
        ASSERT_TRUE(pack.Close());
        const std::string bytes = ReadBytes(path);
        EXPECT_EQ(bytes.substr(0, 4), ".ypk");
        EXPECT_EQ(U16At(bytes, 4), 2);
        EXPECT_EQ(U16At(bytes, 6), 0);

        NPackFile reader;
        ASSERT_TRUE(reader.Open(path.c_str()));
        if (std::string(fixture) == "old.ypk") {
            EXPECT_EQ(Entry(reader, "old.txt"), "old layout");
            EXPECT_EQ(Entry(reader, "second.txt"), "2nd");
            // 16-byte current header, 10 + 3 bytes of data, and two records: 16 + 13 + 512 = 541.
            EXPECT_EQ(bytes.size(), 16u + 13 + 512);
        } else {
            EXPECT_EQ(Entry(reader, "x.txt"), "xyz");
        }
    }
}

TEST_F(PackFileTest, NamesAreStoredCutTo248Bytes) {
    // 260 characters, 12 more than the name field holds.
    const std::string longName = std::string(260, 'n');
    NPackFile pack;
    ASSERT_TRUE(pack.Create(Work("cut.ypk").c_str()));
    ASSERT_TRUE(pack.AddData(longName.c_str(), "cut", 3));
    ASSERT_TRUE(pack.Close());
    const std::string bytes = ReadBytes(Work("cut.ypk"));
    // The entry "cut" takes bytes 16 to 18, so the directory and its first name field start at 19.
    EXPECT_EQ(bytes.substr(19, 248), std::string(248, 'n')) << "no terminator in a full field";
    // The offset follows the full name field, at 19 + 248, and points back to the data at 16.
    EXPECT_EQ(U32At(bytes, 19 + 248), 16u);

    NPackFile reader;
    ASSERT_TRUE(reader.Open(Work("cut.ypk").c_str()));
    EXPECT_EQ(Entry(reader, std::string(248, 'n').c_str()), "cut");
    // The full 260-character name no longer matches, since only its first 248 bytes were kept.
    EXPECT_EQ(Entry(reader, longName.c_str()), "<absent>");
}

TEST_F(PackFileTest, AddFileTakesTheWholeSourceFile) {
    std::string content;
    // 70000 bytes of a varying pattern, above 65535, so a copy cut at any fixed chunk or a 16-bit
    // size would differ from the source.
    for (int i = 0; i < 70000; ++i) {
        content += char(i * 7);
    }
    WriteBytes(Work("source.bin"), content);
    NPackFile pack;
    ASSERT_TRUE(pack.Create(Work("files.ypk").c_str()));
    EXPECT_TRUE(pack.AddFile(Work("source.bin").c_str(), "big.bin"));
    // A source that cannot be opened fails and adds no record.
    EXPECT_FALSE(pack.AddFile(Work("no-such-file").c_str(), "missing.bin"));
    EXPECT_EQ(pack.GetEntryCount(), 1) << "a failed add leaves no record";
    ASSERT_TRUE(pack.Close());

    NPackFile reader;
    ASSERT_TRUE(reader.Open(Work("files.ypk").c_str()));
    EXPECT_EQ(Entry(reader, "big.bin"), content);
}

TEST_F(PackFileTest, OperationsNeedTheRightState) {
    NPackFile pack;
    // A pack that was never opened refuses writing, removal and Close.
    EXPECT_FALSE(pack.AddData("a", "x", 1)) << "closed";
    EXPECT_FALSE(pack.RemoveEntry("a"));
    EXPECT_FALSE(pack.Close());

    ASSERT_TRUE(pack.Open(PackFixture("current.ypk").c_str()));
    // A read-only pack refuses each change and keeps its entries.
    EXPECT_FALSE(pack.AddData("a", "x", 1)) << "read-only";
    EXPECT_FALSE(pack.AddFile(PackFixture("current.ypk").c_str(), "a"));
    EXPECT_FALSE(pack.RemoveEntry("readme.txt"));
    EXPECT_TRUE(pack.HasEntry("readme.txt"));

    // Opening an open pack fails and changes nothing but the stored path; the
    // entries are still read from the file the pack was opened on.
    EXPECT_FALSE(pack.Open(PackFixture("old.ypk").c_str()));
    EXPECT_FALSE(pack.Create(Work("x.ypk").c_str()));
    EXPECT_FALSE(pack.OpenForUpdate(PackFixture("old.ypk").c_str()));
    // The failed Open still replaced the stored path, while the entries below are read from
    // current.ypk.
    EXPECT_STREQ(pack.GetPath(), PackFixture("old.ypk").c_str());
    EXPECT_EQ(Entry(pack, "readme.txt"), "hello pack\n");
    EXPECT_TRUE(pack.Close());
    // The failed Create left no file behind.
    EXPECT_FALSE(FileExists(Work("x.ypk").c_str()));

    EXPECT_FALSE(pack.OpenForUpdate(Work("missing.ypk").c_str()));
    // Create fails when the target's folder does not exist, and the pack stays closed.
    EXPECT_FALSE(pack.Create((root + "/no-such-folder/x.ypk").c_str()));
    EXPECT_FALSE(pack.IsOpen());
}

// ---------------------------------------------------------------------------
// Finalising safely

TEST_F(PackFileTest, TheOldPackStaysWholeUntilTheNewOneIsComplete) {
    const std::string path = CopyOfFixture("current.ypk");
    const std::string original = ReadBytes(path);

    // Until Close the pack on disk is untouched, and an unfinished pack
    // leaves nothing behind.
    {
        NPackFile pack;
        ASSERT_TRUE(pack.OpenForUpdate(path.c_str()));
        ASSERT_TRUE(pack.AddData("more.txt", "more", 4));
        ASSERT_TRUE(pack.RemoveEntry("readme.txt"));
        // Changes live only in the pack object until Close; the file on disk still matches byte
        // for byte.
        EXPECT_EQ(ReadBytes(path), original);
    }
    // The pack was destroyed without Close, which discards its changes and leaves no working file.
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(WorkFolderFiles(), std::vector<std::string>{"current.ypk"});

    // Creating over an existing pack replaces it only at Close.
    {
        NPackFile pack;
        ASSERT_TRUE(pack.Create(path.c_str()));
        ASSERT_TRUE(pack.AddData("only.txt", "only", 4));
        // Create over an existing path does not truncate it; the old bytes stay until Close.
        EXPECT_EQ(ReadBytes(path), original);
    }
    EXPECT_EQ(ReadBytes(path), original);

    // A write that fails while finalising (the file-size limit stands in for
    // a full disk) leaves the old pack as it was.
    {
        NPackFile pack;
        ASSERT_TRUE(pack.OpenForUpdate(path.c_str()));
        ASSERT_TRUE(pack.AddData("more.txt", std::string(100, 'm').data(), 100));
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process with the signal.
        void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved;
        // 132 is 16 + 11 + 5 + 0 + 100, the data after the header; four records add 1024, ending
        // at 1156, past the 1000-byte limit.
        limited.rlim_cur = 1000;  // the new directory would end at 132 + 4 * 256
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool closed = pack.Close();
        // The limit and handler are restored straight after Close, before any assertion can return
        // early and leave them in force.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedHandler);
        EXPECT_FALSE(closed);
        // A failed Close still leaves the pack closed.
        EXPECT_FALSE(pack.IsOpen());
    }
    EXPECT_EQ(ReadBytes(path), original);
    // The original is intact and the working file was removed after the failed write.
    EXPECT_EQ(WorkFolderFiles(), std::vector<std::string>{"current.ypk"});
}

TEST_F(PackFileTest, SaveAsWritesTheFinishedPackElsewhere) {
    const std::string path = CopyOfFixture("current.ypk");
    const std::string original = ReadBytes(path);
    mkdir(Work("out").c_str(), 0755);
    const std::string target = Work("out/saved.qpk");

    NPackFile pack;
    ASSERT_TRUE(pack.OpenForUpdate(path.c_str()));
    ASSERT_TRUE(pack.AddData("extra.txt", "extra", 5));
    // SaveAs writes the changed pack to the target and makes it the pack's path; the source file
    // stays as it was.
    ASSERT_TRUE(pack.SaveAs(target.c_str()));
    EXPECT_STREQ(pack.GetPath(), target.c_str());
    EXPECT_EQ(ReadBytes(path), original);

    NPackFile reader;
    ASSERT_TRUE(reader.Open(target.c_str()));
    EXPECT_EQ(Entry(reader, "extra.txt"), "extra");
    EXPECT_EQ(Entry(reader, "readme.txt"), "hello pack\n");

    // A target folder that does not exist: nothing is written, and no working
    // file stays behind.
    NPackFile failing;
    ASSERT_TRUE(failing.OpenForUpdate(path.c_str()));
    EXPECT_FALSE(failing.SaveAs(Work("no-such-folder/x.ypk").c_str()));
    EXPECT_EQ(ReadBytes(path), original);
    // "out" is the folder made above; no working file remains beside the pack after the failed
    // save.
    EXPECT_EQ(WorkFolderFiles(), (std::vector<std::string>{"current.ypk", "out"}));
}

// ---------------------------------------------------------------------------
// Content dump

TEST_F(PackFileTest, ExtractAllWritesOnlyBelowTheContentDumpFolder) {
    NCore* savedCore = NCore::PeekInstance();
    // With no instance set, the dump folder comes from whatever NCore::GetInstance supplies then;
    // the saved instance is put back at the end.
    NCore::SetInstance(nullptr);

    NPackFile pack;
    ASSERT_TRUE(pack.Open(PackFixture("unsafe.ypk").c_str()));
    // unsafe.ypk holds names that would lead out of the dump folder; ExtractAll must write none of
    // them while still writing the safe ones.
    pack.ExtractAll();
    NPackFile current;
    ASSERT_TRUE(current.Open(PackFixture("current.ypk").c_str()));
    current.ExtractAll();

    char folder[kMaxPathBufferSize];
    // Builds the same dump path the extraction used, below the user folders that SetUp pointed
    // into root.
    ASSERT_TRUE(GetUserFolderPath(folder, sizeof(folder), NCore::GetInstance()->GetLocalAppDataPathName(),
                                  NCore::GetInstance()->GetContentDumpFolderName(), false));
    const std::string dump = folder;
    // The path ends in a slash, so entry names are appended directly; "/Content Dump/" is 14
    // characters.
    EXPECT_EQ(dump.substr(dump.size() - 14), "/Content Dump/");
    EXPECT_EQ(ReadBytes(dump + "ok.txt"), "fine");
    EXPECT_EQ(ReadBytes(dump + "readme.txt"), "hello pack\n");
    EXPECT_TRUE(FileExists((dump + "empty.dat").c_str()));
    EXPECT_EQ(ReadBytes(dump + "empty.dat"), "");
    // A sub-folder that does not exist in the dump is not made: skipped.
    EXPECT_FALSE(FileExists((dump + "Data/Level1.bin").c_str()));

    // The unsafe names wrote nothing anywhere.
    nftw(
        root.c_str(),
        [](const char* path, const struct stat*, int type, struct FTW*) {
            // nftw visits every path below root, not following symbolic links and with at most 16
            // folders open; any regular file whose path carries a fragment of one of the unsafe
            // names fails the test.
            if (type == FTW_F) {
                const std::string name = path;
                if (name.find("escape") != std::string::npos || name.find("abs.txt") != std::string::npos ||
                    name.find("back") != std::string::npos || name.find("up.txt") != std::string::npos) {
                    ADD_FAILURE() << "written: " << name;
                }
            }
            // Returning 0 keeps the walk going through the whole tree.
            return 0;
        },
        16, FTW_PHYS);

    // Deletes whatever instance is installed now, then restores the one saved at the start.
    delete NCore::PeekInstance();
    NCore::SetInstance(savedCore);
}

}  // namespace
