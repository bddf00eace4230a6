// INI text: the line parser's rules, the base and override layers, loading
// from plain files and through the data sources, and the writer's order and
// line ends, on real files in a temporary folder.

#include "engine/foundation/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace {

// One callback result from the line parser. Equality compares all three fields so whole vectors of
// pairs can be checked with EXPECT_EQ.
struct Pair {
    std::string section;  // "<none>" for pairs before any header
    std::string key;
    std::string value;

    bool operator==(const Pair& other) const {
        return section == other.section && key == other.key && value == other.value;
    }
};

// Lets gtest print mismatched pairs as "[section] 'key' = 'value'" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Pair& pair) {
    return out << "[" << pair.section << "] '" << pair.key << "' = '" << pair.value << "'";
}

void CollectPair(const char* section, const char* key, const char* value, void* userData) {
    static_cast<std::vector<Pair>*>(userData)->push_back(
        {section != nullptr ? section : "<none>", key, value});
}

// Parses an exactly sized copy (no NUL after it), so an over-read shows.
std::vector<Pair> Parse(const std::string& text) {
    std::vector<Pair> pairs;
    std::vector<char> bytes(text.begin(), text.end());
    NINIParser parser;
    // The length is passed as int, so the parser has only the count to stop on; there is no
    // terminating NUL in the buffer.
    ParseINIFileText(parser, bytes.data(), int(bytes.size()), CollectPair, &pairs);
    return pairs;
}

using qvtest::ReadBytes;
using qvtest::WriteBytes;

// GetValue leaves its output as it was on a miss, so the "<missing>" preset marks an absent
// section or key.
std::string Value(const NINIFile& ini, const char* section, const char* key) {
    NString value("<missing>");
    ini.GetValue(NHashedString(section), NHashedString(key), value);
    return value.c_str();
}

}  // namespace

// Each test gets a fresh temporary folder, added as a data-source folder so bare names like
// "game.ini" resolve inside it. TearDown removes the folder from the stream manager before
// deleting the files.
class IniFileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = qvtest::MakeTempFolder("/tmp/qv-ini-XXXXXX");
        ASSERT_FALSE(root.empty());
        // A trailing '/' is added before AddFolder and is also used to build file paths by plain
        // concatenation, as in root + "game.ini".
        root += "/";
        NStreamMgr::GetInstance()->AddFolder(root.c_str());
    }
    void TearDown() override {
        NStreamMgr::GetInstance()->RemoveFolder(root.c_str());
        qvtest::RemoveTree(root);
    }
    std::string root;
};

// Each case parses its text through Parse, which hands the parser an exactly sized buffer. So "two
// bytes of a mark" and "empty text" check that the parser stops at the given length. The "section
// line is also a pair" case shows that a header line containing '=' both opens section "a=b" and
// yields the pair "[a" = "b]" inside it.
TEST(IniParser, LinesGiveTheirPairs) {
    const std::string longKey(100, 'k');
    const std::string longValue(400, 'v');
    const std::string longSection(100, 's');
    const struct {
        const char* name;
        std::string text;
        std::vector<Pair> expected;
    } cases[] = {
        {"equals", "a=1", {{"<none>", "a", "1"}}},
        {"colon", "a:1", {{"<none>", "a", "1"}}},
        {"blanks trimmed", "  a  =  1  ", {{"<none>", "a", "1"}}},
        {"all whitespace kinds trimmed", "\t\v\fk \t=\f v\v\t", {{"<none>", "k", "v"}}},
        {"first separator wins", "a:b=c", {{"<none>", "a", "b=c"}}},
        {"colon in the value", "time=12:30", {{"<none>", "time", "12:30"}}},
        {"empty value", "k=", {{"<none>", "k", ""}}},
        {"comment", "; a=1", {}},
        {"indented comment", "   ;a=1", {}},
        {"semicolon inside a key", "x ; y=1", {{"<none>", "x ; y", "1"}}},
        {"hash is no comment", "#a=1", {{"<none>", "#a", "1"}}},
        {"line without separator", "just text\nk=v", {{"<none>", "k", "v"}}},
        {"section name untrimmed", "[ Video ]\nk=v", {{" Video ", "k", "v"}}},
        {"text after ] ignored", "[Audio] trailing\nk=v", {{"Audio", "k", "v"}}},
        {"section without ]", "[Audio\nk=v", {{"Audio", "k", "v"}}},
        {"section line is also a pair", "[a=b]", {{"a=b", "[a", "b]"}}},
        {"sections follow each other",
         "k=0\n[A]\nk=1\n[B]\nk=2\n[A]\nk=3",
         {{"<none>", "k", "0"}, {"A", "k", "1"}, {"B", "k", "2"}, {"A", "k", "3"}}},
        {"byte-order mark skipped", "\xEF\xBB\xBF[S]\nk=v", {{"S", "k", "v"}}},
        {"byte-order mark only at the start", "k=v\n\xEF\xBB\xBF[S]\nj=w",
         {{"<none>", "k", "v"}, {"<none>", "j", "w"}}},
        {"NUL ends the text", std::string("a=1\nb=2\0c=3", 11), {{"<none>", "a", "1"}, {"<none>", "b", "2"}}},
        {"CR only", "a=1\rb=2\r\r", {{"<none>", "a", "1"}, {"<none>", "b", "2"}}},
        {"LF only", "a=1\nb=2\n\n", {{"<none>", "a", "1"}, {"<none>", "b", "2"}}},
        {"CR LF", "a=1\r\nb=2\r\n\r\n", {{"<none>", "a", "1"}, {"<none>", "b", "2"}}},
        {"pieces longer than the buffers",
         "[" + longSection + "]\n" + longKey + "=" + longValue,
         {{longSection, longKey, longValue}}},
        {"two bytes of a mark, no over-read", "\xEF\xBB", {}},
        {"empty text", "", {}},
    };
    // Vector equality compares order as well as content, so pairs must come out in text order; the
    // case name is printed on failure.
    for (const auto& testCase : cases) {
        EXPECT_EQ(Parse(testCase.text), testCase.expected) << testCase.name;
    }
}

// This variant stores names exactly as spelled, so "Video" and "video" stay two sections. Pairs
// before any header go under the empty string, which makes three sections in all.
TEST(IniParser, StringsVariantKeepsExactNames) {
    NUtilMap<NUtilMap<NString, NString>, NString> sections;
    NINIParser parser;
    const std::string text = "top=1\n[Video]\nWidth=640\n[video]\nwidth=320";
    ParseINIFileText(parser, text.data(), int(text.size()), ParseINIFileTextToStrings, &sections);
    EXPECT_EQ(sections.count, 3u);
    EXPECT_STREQ(sections[NString("")][NString("top")].c_str(), "1");
    EXPECT_STREQ(sections[NString("Video")][NString("Width")].c_str(), "640");
    EXPECT_STREQ(sections[NString("video")][NString("width")].c_str(), "320");
}

TEST(IniFile, LayersAndLookups) {
    NINIFile ini;
    const std::string text = "loose=1\n[Paths]\nRoot=C:/Game/Data\nLevel=World 1\n[Paths]\nLevel=World 2";
    // With both flags false, repeated [Paths] headers merge into one section, and names match
    // without case.
    BuildINIFile(ini, text.data(), int(text.size()), false, false);

    EXPECT_EQ(Value(ini, "NULL", "loose"), "1");  // before any header: the "NULL" section
    EXPECT_EQ(Value(ini, "paths", "LEVEL"), "World 2");  // merged, later line wins, names without case
    EXPECT_EQ(Value(ini, "Paths", "Missing"), "<missing>");  // output untouched
    EXPECT_EQ(Value(ini, "Nowhere", "Root"), "<missing>");

    // Each replacement starts again from the base value.
    EXPECT_TRUE(ini.ReplaceInValue(NHashedString("Paths"), NHashedString("Root"), NString("C:"), NString("D:")));
    // "C:/Game/Data" with "C:" replaced by "D:" gives "D:/Game/Data".
    EXPECT_EQ(Value(ini, "Paths", "Root"), "D:/Game/Data");
    // This replacement works on the base "C:/Game/Data", not on "D:/Game/Data", so the result has
    // "C:" again and the earlier override is gone.
    EXPECT_TRUE(ini.ReplaceInValue(NHashedString("Paths"), NHashedString("Root"), NString("/"), NString("\\")));
    EXPECT_EQ(Value(ini, "Paths", "Root"), "C:\\Game\\Data");
    // "E:" is absent from the base value, so this returns false and the previous override stays in
    // place.
    EXPECT_FALSE(ini.ReplaceInValue(NHashedString("Paths"), NHashedString("Root"), NString("E:"), NString("F:")));
    EXPECT_EQ(Value(ini, "Paths", "Root"), "C:\\Game\\Data");  // a failed replacement changes nothing
    // A missing key gives false, and the next check shows the call did not create the key.
    EXPECT_FALSE(ini.ReplaceInValue(NHashedString("Paths"), NHashedString("Nope"), NString("a"), NString("b")));
    EXPECT_FALSE(ini.HasValue(NHashedString("Paths"), NHashedString("Nope")));

    // With overrides dropped, the base value read from the text shows again.
    ini.ClearOverrides();
    EXPECT_EQ(Value(ini, "Paths", "Root"), "C:/Game/Data");

    ini.SetValue(NHashedString("New"), NHashedString("Key"), NString("v"));
    EXPECT_TRUE(ini.HasValue(NHashedString("New"), NHashedString("Key")));
    EXPECT_EQ(Value(ini, "New", "Key"), "v");

    // Clear empties the base table too, so lookups fall back to the "<missing>" preset.
    ini.Clear();
    EXPECT_EQ(ini.base.count, 0u);
    EXPECT_EQ(Value(ini, "Paths", "Level"), "<missing>");
}

TEST(IniFile, CaseFlagsChooseHowNamesMatch) {
    const std::string text = "[Audio]\nVolume=3\nvolume=5";
    NINIFile ini;
    // Without case, "Volume" and "volume" collapse into one key in one section, and the later line
    // wins, giving "5".
    BuildINIFile(ini, text.data(), int(text.size()), false, false);
    ASSERT_EQ(ini.base.count, 1u);
    EXPECT_EQ(ini.base[NHashedString("audio")].count, 1u);
    EXPECT_EQ(Value(ini, "Audio", "VOLUME"), "5");

    // With both flags true, the two spellings stay separate keys. Lookups pass true to
    // NHashedString so that names are hashed the way they were stored.
    BuildINIFile(ini, text.data(), int(text.size()), true, true);
    const NINIKeyMap& keys = ini.base[NHashedString("Audio", true)];
    EXPECT_EQ(keys.count, 2u);
    NString value;
    ASSERT_TRUE(ini.GetValue(NHashedString("Audio", true), NHashedString("Volume", true), value));
    EXPECT_STREQ(value.c_str(), "3");
    ASSERT_TRUE(ini.GetValue(NHashedString("Audio", true), NHashedString("volume", true), value));
    EXPECT_STREQ(value.c_str(), "5");
}

TEST_F(IniFileFiles, LoadsPlainFilesAndThroughDataSources) {
    WriteBytes(root + "game.ini", "\xEF\xBB\xBF[Video]\r\nWidth = 640\r\n");
    WriteBytes(root + "empty.ini", "");

    // The same file is loaded once by full path as a plain file and once by bare name through the
    // data-source folder. The file has a byte-order mark, CR LF line ends and blanks around '='.
    for (const bool plain : {true, false}) {
        const std::string path = plain ? root + "game.ini" : "game.ini";
        NINIFile ini;
        ini.SetValue(NHashedString("Stale"), NHashedString("Key"), NString("x"));
        LoadINIFile(ini, path.c_str(), plain, false, false);
        // A base count of 1 shows that only the file's one section ended up in the base.
        EXPECT_EQ(ini.base.count, 1u) << "plain " << plain;
        EXPECT_EQ(Value(ini, "Video", "Width"), "640") << "plain " << plain;

        // Loading a missing file leaves the base empty rather than keeping the previous load.
        LoadINIFile(ini, plain ? (root + "missing.ini").c_str() : "missing.ini", plain, false, false);
        EXPECT_EQ(ini.base.count, 0u) << "plain " << plain;
        // An empty file also leaves the base empty.
        LoadINIFile(ini, plain ? (root + "empty.ini").c_str() : "empty.ini", plain, false, false);
        EXPECT_EQ(ini.base.count, 0u) << "plain " << plain;
    }
}

TEST_F(IniFileFiles, WriterOrdersByIdWithColonsAndCrLf) {
    // The comment line is dropped and "x:y" uses the colon separator; the writer always emits ":
    // ".
    const std::string text = "early=0\n[Zeta]\nb = 2\na = 1\n[Alpha]\nk=v\n; gone\n[Mid]\nx:y\n";
    NINIFile ini;
    BuildINIFile(ini, text.data(), int(text.size()), false, false);
    ASSERT_TRUE(SaveINIFile(ini, (root + "out.ini").c_str()));

    // The expected text, from the order rule: sections and keys by ascending
    // id taken as a signed number, a blank line before every header but the
    // first section's, no header for the "NULL" section.
    auto byId = [](const char* a, const char* b) {
        // Ids are compared as int32_t, so an id with its top bit set sorts before small ones.
        return int32_t(NHashedString(a).GetId()) < int32_t(NHashedString(b).GetId());
    };
    // Names are written as the table spells them: in the case of the first
    // spelling the process interned, which may be another test's.
    auto spelled = [](const char* name) { return std::string(NHashedString(name).GetString()); };
    std::vector<const char*> sections = {"NULL", "Zeta", "Alpha", "Mid"};
    std::sort(sections.begin(), sections.end(), byId);
    std::string expected;
    // Rebuilds the writer's output. If "NULL" sorts first it gets no header, and the next section
    // still gets a leading CR LF because its index is not 0.
    for (size_t i = 0; i < sections.size(); ++i) {
        const std::string section = sections[i];
        if (section != "NULL")
            expected += std::string(i == 0 ? "" : "\r\n") + "[" + spelled(sections[i]) + "]\r\n";
        if (section == "NULL") {
            expected += spelled("early") + ": 0\r\n";
        } else if (section == "Zeta") {
            const std::string a = spelled("a") + ": 1\r\n";
            const std::string b = spelled("b") + ": 2\r\n";
            // Keys inside a section follow the same signed-id order as sections do.
            expected += byId("a", "b") ? a + b : b + a;
        } else if (section == "Alpha") {
            expected += spelled("k") + ": v\r\n";
        } else {
            expected += spelled("x") + ": y\r\n";
        }
    }
    EXPECT_EQ(ReadBytes(root + "out.ini"), expected);

    // Reading the written file back with ": " separators must give the same values.
    NINIFile loaded;
    LoadINIFile(loaded, (root + "out.ini").c_str(), true, false, false);
    EXPECT_EQ(Value(loaded, "Zeta", "a"), "1");
    EXPECT_EQ(Value(loaded, "Zeta", "b"), "2");
    EXPECT_EQ(Value(loaded, "Alpha", "k"), "v");
    EXPECT_EQ(Value(loaded, "Mid", "x"), "y");
}

// The writer builds path + ".tmp" and swaps it in only after a complete write.
TEST_F(IniFileFiles, WriterReplacesTheOldFileOnlyWhenComplete) {
    const std::string path = root + "settings.ini";
    WriteBytes(path, "old contents");
    NINIFile ini;
    ini.SetValue(NHashedString("S"), NHashedString("k"), NString("v"));

    ASSERT_TRUE(SaveINIFile(ini, path.c_str()));
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk: v\r\n");
    // access returns nonzero when the temporary file no longer exists.
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0) << "no temporary file is left behind";

    // The temporary file cannot be made: the old file stays as it was.
    WriteBytes(path, "old contents");
    // A folder at the temporary file's path stops the writer from creating that file, so the save
    // must fail before touching the real file.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    EXPECT_FALSE(SaveINIFile(ini, path.c_str()));
    EXPECT_EQ(ReadBytes(path), "old contents");

    // A path whose parent folders do not exist makes the save return false.
    EXPECT_FALSE(SaveINIFile(ini, (root + "no/such/folder/x.ini").c_str()));
}
