// NStream: the exact bytes of each encoding, reading them back, texts whose
// count runs past the file, write failures, and reading a pack entry through
// the data sources. Real files in a temporary folder.

#include "engine/foundation/Stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace {

using qvtest::ReadBytes;
using qvtest::WriteBytes;

// Renders each byte as two uppercase hex digits, with single spaces between bytes and none at the
// start, so a file holding 0xFE then 0xFF gives "FE FF", the form the expected strings below use;
// the four-char buffer fits a space, two digits and the terminator.
std::string Hex(const std::string& bytes) {
    std::string text;
    char byte[4];
    for (unsigned char c : bytes) {
        snprintf(byte, sizeof(byte), "%s%02X", text.empty() ? "" : " ", c);
        text += byte;
    }
    return text;
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty root means the folder could not be made, and the assert stops the test before
        // any path is built on it.
        root = qvtest::MakeTempFolder("/tmp/qv-stream-XXXXXX");
        ASSERT_FALSE(root.empty());
        // The manager singleton is dropped in both SetUp and TearDown, so each test starts without
        // manager state, such as added packs, left by an earlier test.
        NStreamMgr::DestroyInstance();
    }

    void TearDown() override {
        NStreamMgr::DestroyInstance();
        qvtest::RemoveTree(root);
    }

    // Every file a test touches lives under the fresh folder, so tests never see each other's
    // files.
    std::string Path(const char* name) const { return root + "/" + name; }

    std::string root;
};

TEST_F(StreamTest, EachValueHasItsExactBytesAndReadsBack) {
    // Each case carries a trace label, a writer, the exact hex dump the file must hold afterwards,
    // and checks that read the same values back.
    struct Case {
        const char* what;
        std::function<void(NStream&)> write;
        const char* bytes;
        std::function<void(NStream&)> checkRead;
    };
    // All multi-byte values are little-endian: 0x01020304 is stored 04 03 02 01, and -2 as 16 bits
    // is 0xFFFE, stored FE FF, which read back unsigned is 65534. Text is an 8-byte count followed
    // by the bytes with no terminator, so "abc" is 03, seven zeros, then 61 62 63, and the
    // 14-letter name gets the count 0E.
    const std::vector<Case> cases = {
        {"s16 -2", [](NStream& s) { s.WriteS16(-2); }, "FE FF",
         [](NStream& s) { EXPECT_EQ(s.ReadS16(), -2); }},
        {"u16 of -2", [](NStream& s) { s.WriteS16(-2); }, "FE FF",
         [](NStream& s) { EXPECT_EQ(s.ReadU16(), 65534); }},
        {"u32", [](NStream& s) { s.WriteU32(0x01020304u); }, "04 03 02 01",
         [](NStream& s) { EXPECT_EQ(s.ReadU32(), 0x01020304u); }},
        {"s32", [](NStream& s) { s.WriteS32(-5); }, "FB FF FF FF", [](NStream& s) { EXPECT_EQ(s.ReadS32(), -5); }},
        {"u8", [](NStream& s) { s.WriteU8(0xAB); }, "AB", [](NStream& s) { EXPECT_EQ(s.ReadU8(), 0xAB); }},
        {"bool", [](NStream& s) { s.WriteBool(true); s.WriteBool(false); }, "01 00",
         [](NStream& s) { EXPECT_TRUE(s.ReadBool()); EXPECT_FALSE(s.ReadBool()); }},
        {"float", [](NStream& s) { s.WriteFloat(1.0f); }, "00 00 80 3F",
         [](NStream& s) { EXPECT_EQ(s.ReadFloat(), 1.0f); }},
        {"double", [](NStream& s) { s.WriteDouble(-2.5); }, "00 00 00 00 00 00 04 C0",
         [](NStream& s) { EXPECT_EQ(s.ReadDouble(), -2.5); }},
        {"vec3", [](NStream& s) { s.WriteVec3(NVec3(1.0f, 2.0f, -1.0f)); },
         "00 00 80 3F 00 00 00 40 00 00 80 BF",
         [](NStream& s) {
             const NVec3 v = s.ReadVec3();
             EXPECT_EQ(v.x, 1.0f);
             EXPECT_EQ(v.y, 2.0f);
             EXPECT_EQ(v.z, -1.0f);
         }},
        {"vec4", [](NStream& s) { s.WriteVec4(NVec4(0.5f, 0.0f, 1.0f, 2.0f)); },
         "00 00 00 3F 00 00 00 00 00 00 80 3F 00 00 00 40",
         [](NStream& s) {
             const NVec4 v = s.ReadVec4();
             EXPECT_EQ(v.x, 0.5f);
             EXPECT_EQ(v.y, 0.0f);
             EXPECT_EQ(v.z, 1.0f);
             EXPECT_EQ(v.w, 2.0f);
         }},
        {"u64", [](NStream& s) { s.WriteU64(0x0102030405060708ull); }, "08 07 06 05 04 03 02 01",
         [](NStream& s) { EXPECT_EQ(s.ReadU64(), 0x0102030405060708ull); }},
        {"string", [](NStream& s) { s.WriteString(NString("abc")); }, "03 00 00 00 00 00 00 00 61 62 63",
         [](NStream& s) {
             // The target starts as "old" to show ReadString replaces the contents instead of
             // appending to them.
             NString text("old");
             s.ReadString(text);
             EXPECT_STREQ(text.c_str(), "abc");
         }},
        {"empty string", [](NStream& s) { s.WriteString(NString()); }, "00 00 00 00 00 00 00 00",
         [](NStream& s) {
             // An empty count must still clear the earlier contents and leave the length at zero.
             NString text("old");
             s.ReadString(text);
             EXPECT_STREQ(text.c_str(), "");
             EXPECT_EQ(text.Length(), 0);
         }},
        {"hashed name", [](NStream& s) { s.WriteHashedString(NHashedString("StreamTestName")); },
         "0E 00 00 00 00 00 00 00 53 74 72 65 61 6D 54 65 73 74 4E 61 6D 65",
         [](NStream& s) {
             // The name was written with its mixed case and read back, and the test expects it to
             // equal the all-lowercase name.
             NHashedString name;
             s.ReadHashedString(name);
             EXPECT_EQ(name, NHashedString("streamtestname"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses one file; the single-byte "AB" case passing after longer cases shows
        // opening for writing replaces what was there.
        const std::string path = Path("value.bin");
        {
            // The stream lives in its own block so its destructor closes the file before the bytes
            // on disk are checked.
            NStream stream;
            ASSERT_EQ(stream.Open(path.c_str(), NStream::MODE_WRITE), 0);
            c.write(stream);
        }
        EXPECT_EQ(Hex(ReadBytes(path)), c.bytes);
        NStream reader(path.c_str(), NStream::MODE_READ);
        ASSERT_TRUE(reader.IsOpen());
        c.checkRead(reader);
        // A further read yields zero only when the reader already used up every written byte,
        // since reads past the end are zero-filled.
        EXPECT_EQ(reader.ReadU8(), 0) << "nothing is left";
    }
}

TEST_F(StreamTest, ReadsOfOddBytes) {
    // Any non-zero byte is true; a text stops at its first zero byte; reads
    // past the end give zero values.
    WriteBytes(Path("odd.bin"), std::string("\x07\x04\x00\x00\x00\x00\x00\x00\x00" "ab\0c" "\x01\x02", 15));
    // The literal needs its explicit length of 15 because it holds zero bytes: one bool byte, an
    // 8-byte count of 4, the four bytes a b 0 c, and two trailing bytes.
    NStream stream(Path("odd.bin").c_str(), NStream::MODE_READ);
    EXPECT_TRUE(stream.ReadBool());
    NString text;
    // All four counted bytes are consumed even though only "ab" is kept, which is why the next
    // read starts at the trailing 01 02.
    stream.ReadString(text);
    EXPECT_STREQ(text.c_str(), "ab");
    EXPECT_EQ(text.Length(), 2);
    EXPECT_EQ(stream.ReadU32(), 0x0201u) << "a short read is zero-filled";
    // After the short read the stream sits at its end, so further reads are zero.
    EXPECT_EQ(stream.ReadU32(), 0u);
    EXPECT_EQ(stream.ReadDouble(), 0.0);
}

TEST_F(StreamTest, TextCountsAreBoundedByTheBytesLeft) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;
    };
    // A count of 16 with 3 bytes left keeps "abc"; the largest 64-bit count keeps the 2 bytes
    // left; a count of 2^63 with nothing after it and a count cut to 3 of its 8 bytes both empty
    // the "old" contents.
    const std::vector<Case> cases = {
        {"count past the end", std::string("\x10\x00\x00\x00\x00\x00\x00\x00" "abc", 11), "abc"},
        {"largest count", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "xy", 10), "xy"},
        {"count of 2^63", std::string("\x00\x00\x00\x00\x00\x00\x00\x80", 8), ""},
        {"count cut short", std::string("\x05\x00\x00", 3), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Path("text.bin"), c.bytes);
        NStream stream(Path("text.bin").c_str(), NStream::MODE_READ);
        NString text("old");
        stream.ReadString(text);
        EXPECT_STREQ(text.c_str(), c.expected);
        // In every case the text read takes all remaining bytes, so nothing follows it.
        EXPECT_EQ(stream.ReadU32(), 0u) << "the stream is at its end";

        // A second stream starts again from the beginning, since the first one has been read to
        // the end.
        NStream again(Path("text.bin").c_str(), NStream::MODE_READ);
        NHashedString name;
        again.ReadHashedString(name);
        EXPECT_EQ(name, NHashedString(c.expected[0] != '\0' ? c.expected : "")) << c.what;
    }
}

TEST_F(StreamTest, WithoutAFileReadsAreZeroAndWritesAreDropped) {
    // Mode 3 is neither MODE_READ nor MODE_WRITE, so neither the constructor nor Open ends up
    // holding a file; the test expects Open to return 0 all the same.
    NStream stream(Path("mode3.bin").c_str(), 3);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Open(Path("mode3.bin").c_str(), 3), 0);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.ReadS32(), 0);
    EXPECT_EQ(stream.ReadU16(), 0);
    EXPECT_FALSE(stream.ReadBool());
    EXPECT_EQ(stream.ReadFloat(), 0.0f);
    EXPECT_EQ(stream.ReadU64(), 0u);
    EXPECT_EQ(stream.ReadVec4().w, 0.0f);
    // On a stream with no file the text target keeps its contents, unlike a read at the end of an
    // open file, which empties it.
    NString text("kept");
    stream.ReadString(text);
    EXPECT_STREQ(text.c_str(), "kept");
    NHashedString name;
    stream.ReadHashedString(name);
    // The name keeps its default id because nothing was read into it.
    EXPECT_EQ(name.GetId(), NHashedString::DefaultId());
    stream.WriteU32(7);
    stream.WriteString(NString("dropped"));
    // The dropped writes never create the file.
    EXPECT_FALSE(FileExists(Path("mode3.bin").c_str()));
}

TEST_F(StreamTest, OpenReportsFilesThatCannotBeOpened) {
    NStream stream;
    // Writing into a folder that does not exist fails, and says so.
    EXPECT_NE(stream.Open(Path("no-such-folder/out.bin").c_str(), NStream::MODE_WRITE), 0);
    EXPECT_FALSE(stream.IsOpen());
    // A null path is reported as a failure as well.
    EXPECT_NE(stream.Open(nullptr, NStream::MODE_WRITE), 0);
    // Reading a path that no source holds and no plain file backs.
    EXPECT_NE(stream.Open(Path("missing.bin").c_str(), NStream::MODE_READ), 0);
    EXPECT_FALSE(stream.IsOpen());

    // Opening again closes the held file first; what was written is complete.
    ASSERT_EQ(stream.Open(Path("first.bin").c_str(), NStream::MODE_WRITE), 0);
    stream.WriteU16(0x1234);
    ASSERT_EQ(stream.Open(Path("second.bin").c_str(), NStream::MODE_WRITE), 0);
    // 0x1234 appears as 34 12 before any Close, so reopening wrote out what the first file held.
    EXPECT_EQ(Hex(ReadBytes(Path("first.bin"))), "34 12");
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    // Closing with nothing written leaves the second file present but empty.
    EXPECT_EQ(ReadBytes(Path("second.bin")), "");
}

TEST_F(StreamTest, ReadsADataPathFromAPackAndRunsOnPastTheEntry) {
    // The fixture pack is registered with the manager, so a relative data path can be served from
    // it instead of from a plain file.
    NStreamMgr::GetInstance()->AddPackFile(QV_TEST_FIXTURES "/packs/current.ypk");
    NStream stream("README.TXT", NStream::MODE_READ);
    ASSERT_TRUE(stream.IsOpen());
    std::string text;
    // Eleven single-byte reads cover exactly "hello pack\n", the entry's text.
    for (int i = 0; i < 11; ++i) {
        text += char(stream.ReadU8());
    }
    EXPECT_EQ(text, "hello pack\n");
    // The next entry's bytes follow: callers read exactly what they expect.
    EXPECT_EQ(stream.ReadU32(), 0xFF020100u);
}

}  // namespace
