// Definition nodes: lookups and the child iterator, the ".ydd" writer against
// a hand-made fixture, the reader on that fixture and on malformed bytes
// (over-long strings, counts the file cannot hold, deep nesting, pack entries
// followed by other bytes), the INI and XML builders, and the definition
// cache with its post-load hook. Files are real files in a temporary folder
// mounted as a data source.

#include "engine/foundation/DefFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/DefMgr.h"
#include "engine/foundation/PackFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/XmlFile.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace {

// The fixture's pair order assumes these keys head their hash buckets;
// interning them before any test runs makes that so (checked below).
const NHashedString kKeyA("a");
const NHashedString kKeyB("b");

using qvtest::ReadBytes;
using qvtest::WriteBytes;

// Little-endian pieces of hand-made ".ydd" bytes.
std::string U32(uint32_t value) {
    // Lowest byte first: U32(2) is the bytes 02 00 00 00.
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}
// A length word followed by the raw text with no terminator; Str("") is four zero bytes.
std::string Str(const std::string& text) { return U32(uint32_t(text.size())) + text; }
// Eight bytes, the four-letter magic and four more, after which the node bytes start at offset 8.
const std::string kHeader = std::string(".ydd") + '\x01' + '\0' + '\x02' + '\0';

// Values are keyed by hashed name, so a repeated key keeps only its last value.
NDefFileNode MakeNode(const char* name, std::vector<std::pair<const char*, const char*>> values = {}) {
    NDefFileNode node;
    node.name = NHashedString(name);
    for (const auto& [key, value] : values)
        node.values[NHashedString(key)] = NString(value);
    return node;
}

// The tree of the fixture "small.ydd".
NDefFileNode SmallTree() {
    // Two children share the name "Child", the second one empty, and the key "b" holds an empty
    // value, so the tree covers repeated names and the zero-length string.
    NDefFileNode root = MakeNode("Foo", {{"a", "1"}, {"b", ""}});
    NDefFileNode child = MakeNode("Child", {{"k", "v"}});
    child.children.push(MakeNode("Leaf"));
    root.children.push(child);
    root.children.push(MakeNode("Child"));
    return root;
}

// A name's text in lower case: names match without case, and the case the
// table keeps is that of the first spelling interned in the process, which
// may be another test's.
std::string Spelling(const NHashedString& name) {
    // A null name text is shown as "?".
    std::string text = name.GetString() ? name.GetString() : "?";
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A compact picture of a tree: name{key=value,...}(children), names in lower case.
std::string Describe(const NDefFileNode& node) {
    std::string out = Spelling(node.name);
    out += "{";
    bool first = true;
    for (NUtilMapIter<NString, NHashedString> pair(node.values); pair.isValid(); pair.next()) {
        out += std::string(first ? "" : ",") + Spelling(pair.current->key) + "=" + pair.current->value.c_str();
        first = false;
    }
    out += "}(";
    // Children are described recursively, comma-separated, in vector order.
    for (uint32_t i = 0; i < node.children.count; ++i)
        out += std::string(i ? "," : "") + Describe(node.children[i]);
    return out + ")";
}

// A chain of nodes, each the only child of the one before.
std::string NestedNodes(int nodeCount) {
    std::string bytes;
    // Every node is the name "n", zero values and one child, except the last, which has none;
    // NestedNodes(3) thus reads as n{}(n{}(n{}())).
    for (int i = 0; i < nodeCount; ++i)
        bytes += Str("n") + U32(0) + U32(i + 1 < nodeCount ? 1 : 0);
    return bytes;
}

}  // namespace

class DefFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty result means no folder was made; the trailing slash lets file paths be formed
        // by appending, and the same string unmounts the folder.
        root = qvtest::MakeTempFolder("/tmp/qv-ydd-XXXXXX");
        ASSERT_FALSE(root.empty());
        root += "/";
        NStreamMgr::GetInstance()->AddFolder(root.c_str());
    }
    void TearDown() override {
        // The definition cache is destroyed first so entries loaded from this folder do not reach
        // the next test; then the folder and packs are unmounted and the files removed.
        NDefMgr::DestroyInstance();
        NStreamMgr::GetInstance()->RemoveFolder(root.c_str());
        for (const std::string& pack : packs)
            NStreamMgr::GetInstance()->RemovePackFile(pack.c_str());
        qvtest::RemoveTree(root);
    }

    // Loads bytes written to a file of the mounted folder.
    bool LoadBytes(const std::string& bytes, NDefFileNode& node) {
        // Every call writes to the same name, replacing the bytes of the call before.
        WriteBytes(root + "test.ydd", bytes);
        return LoadBinaryDefFile(node, "test.ydd");
    }

    std::string root;
    std::vector<std::string> packs;
};

TEST(DefFileNode, LookupsAndTheChildIterator) {
    NDefFileNode node = MakeNode("Entity", {{"Solid", "TRUE"}, {"Visible", "true"}, {"One", "1"}, {"Yes", "yes"}});
    node.children.push(MakeNode("a", {{"index", "0"}}));
    node.children.push(MakeNode("b"));
    node.children.push(MakeNode("a", {{"index", "2"}}));

    // Name lookup ignores case, so "A" finds the first "a".
    EXPECT_STREQ(node.GetChildByName(NHashedString("A")).GetKeyValue(NHashedString("index")).c_str(), "0");
    // The second argument counts matching children only: 1 is the second "a", with "b" skipped.
    EXPECT_STREQ(node.GetChildByName(NHashedString("a"), 1).GetKeyValue(NHashedString("index")).c_str(), "2");

    // A miss yields a reference to the one shared dummy node, flagged dummy, never a null; so does
    // an occurrence past the last match.
    const NDefFileNode& missing = node.GetChildByName(NHashedString("x"));
    EXPECT_TRUE(missing.dummy);
    EXPECT_EQ(&missing, &NDefFileNode::GetDummyNode());
    EXPECT_EQ(&node.GetChildByName(NHashedString("a"), 3), &NDefFileNode::GetDummyNode());
    EXPECT_FALSE(node.children[0].dummy);

    std::vector<std::string> visited;
    // The iterator visits only children with the given name, in order.
    for (NDefFileChildIter it(node, NHashedString("a")); it.IsValid(); it.Next())
        visited.push_back(it.Get().GetKeyValue(NHashedString("index")).c_str());
    EXPECT_EQ(visited, (std::vector<std::string>{"0", "2"}));
    EXPECT_FALSE(NDefFileChildIter(node, NHashedString("x")).IsValid());

    NUtilVector<NDefFileNode> all = node.GetAllChildrenByName(NHashedString("a"));
    ASSERT_EQ(all.count, 2u);
    all[0].values[NHashedString("index")] = NString("changed");  // copies, not the children
    EXPECT_STREQ(node.children[0].GetKeyValue(NHashedString("index")).c_str(), "0");

    EXPECT_TRUE(node.GetKeyValue(NHashedString("missing")).IsEmpty());
    // Only the text "true", in any case, reads as true; "1", "yes" and a missing key all give
    // false.
    const struct {
        const char* key;
        bool expected;
    } booleans[] = {{"Solid", true}, {"Visible", true}, {"One", false}, {"Yes", false}, {"missing", false}};
    for (const auto& entry : booleans)
        EXPECT_EQ(node.GetKeyValueBool(NHashedString(entry.key)), entry.expected) << entry.key;

    // Copies are deep.
    NDefFileNode copy = node;
    // Renaming a child of the copy leaves the original's child alone.
    copy.children[1].name = NHashedString("renamed");
    EXPECT_EQ(Describe(node.children[1]), "b{}()");
    EXPECT_EQ(Describe(copy.children[1]), "renamed{}()");
}

TEST_F(DefFiles, WriterMatchesTheHandMadeFixture) {
    // Stops with a message when the condition set at the top of the file no longer holds, rather
    // than failing later on the byte comparison.
    ASSERT_LT(kKeyA.GetId(), 1024u) << "another text took the head of a's bucket first";
    ASSERT_LT(kKeyB.GetId(), 1024u) << "another text took the head of b's bucket first";
    const std::string fixture = ReadBytes(QV_TEST_FIXTURES "/data/small.ydd");
    ASSERT_FALSE(fixture.empty());

    // The saved file must equal the fixture byte for byte.
    ASSERT_TRUE(SaveBinaryDefFile(SmallTree(), (root + "small.ydd").c_str()));
    EXPECT_EQ(ReadBytes(root + "small.ydd"), fixture);

    // The node encoding alone: the fixture without its 8-byte header. The
    // empty value is its length word alone.
    FILE* file = tmpfile();
    // WriteDefFileNode writes from the file's position, here the start, so ftell afterwards gives
    // the length of the encoding.
    ASSERT_TRUE(WriteDefFileNode(file, SmallTree()));
    std::string encoded(size_t(ftell(file)), '\0');
    rewind(file);
    ASSERT_EQ(fread(encoded.data(), 1, encoded.size(), file), encoded.size());
    fclose(file);
    EXPECT_EQ(encoded, fixture.substr(8));

    file = tmpfile();
    // Values given as b then a are written as a then b, and both counts come before the pairs:
    // name, 2 values, 0 children, then "a"="1" and "b" with an empty value.
    ASSERT_TRUE(WriteDefFileNode(file, MakeNode("Foo", {{"b", ""}, {"a", "1"}})));
    encoded.assign(size_t(ftell(file)), '\0');
    rewind(file);
    ASSERT_EQ(fread(encoded.data(), 1, encoded.size(), file), encoded.size());
    fclose(file);
    EXPECT_EQ(encoded, Str("Foo") + U32(2) + U32(0) + Str("a") + Str("1") + Str("b") + U32(0));
}

TEST_F(DefFiles, ReaderLoadsTheFixtureAndWhatTheWriterWrote) {
    NDefFileNode node;
    // The fixture folder is mounted only for this load and removed again.
    NStreamMgr::GetInstance()->AddFolder(QV_TEST_FIXTURES "/data");
    EXPECT_TRUE(LoadBinaryDefFile(node, "small.ydd"));
    NStreamMgr::GetInstance()->RemoveFolder(QV_TEST_FIXTURES "/data/");
    EXPECT_EQ(Describe(node), Describe(SmallTree()));
    // Hashed names compare without case: "foo" equals the loaded "Foo".
    EXPECT_EQ(node.name, NHashedString("foo"));

    // Forty children, each with a grandchild and an empty value, make a file much larger than the
    // fixture.
    NDefFileNode big = MakeNode("Campaign", {{"Title", "The Long Way"}, {"Maps", "3"}});
    for (int i = 0; i < 40; ++i) {
        NDefFileNode map = MakeNode("Map", {{"File", ("map" + std::to_string(i) + ".qdd").c_str()}});
        map.children.push(MakeNode("Room", {{"Music", "cave.yms"}, {"Dark", ""}}));
        big.children.push(map);
    }
    ASSERT_TRUE(SaveBinaryDefFile(big, (root + "big.ydd").c_str()));
    // Loading into the same node replaces its earlier contents.
    EXPECT_TRUE(LoadBinaryDefFile(node, "big.ydd"));
    EXPECT_EQ(Describe(node), Describe(big));

    // The header is not relied on.
    const std::string fixture = ReadBytes(QV_TEST_FIXTURES "/data/small.ydd");
    // The magic and the four bytes after it are replaced, and the same tree still loads.
    EXPECT_TRUE(LoadBytes(std::string("XXXX\x07\0\x09\0", 8) + fixture.substr(8), node));
    EXPECT_EQ(Describe(node), Describe(SmallTree()));

    // A missing file leaves the node empty, its name as it was.
    node.name = NHashedString("Kept");
    EXPECT_FALSE(LoadBinaryDefFile(node, "missing.ydd"));
    EXPECT_EQ(Describe(node), "kept{}()");
}

TEST_F(DefFiles, MalformedBytesAreRejectedOrCutCleanly) {
    // 1023 characters is the longest string the reader accepts; one more is rejected.
    const std::string longest(1023, 'x');
    // A rejected load leaves the node with its old name but neither values nor children, shown as
    // "kept{}()"; input cut short keeps what was read before the end, so a name word of 10 with
    // three bytes left gives "Abc", and counts read as negative read nothing.
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
        std::string expected;  // the node afterwards; "kept{}()" when rejected
    } cases[] = {
        {"string at the buffer's limit", kHeader + Str("R") + U32(1) + U32(0) + Str("k") + Str(longest), true,
         "r{k=" + longest + "}()"},
        {"string over the buffer's limit", kHeader + Str("R") + U32(1) + U32(0) + Str("k") + Str(longest + "y"),
         false, "kept{}()"},
        {"name length far over the limit", kHeader + U32(0xFFFFFFF0u) + "abc", false, "kept{}()"},
        {"value count larger than the bytes left", kHeader + Str("R") + U32(0x7FFFFFFF) + U32(0), false,
         "kept{}()"},
        {"child count larger than the bytes left", kHeader + Str("R") + U32(0) + U32(3) + Str("c") + U32(0) + U32(0),
         false, "kept{}()"},
        {"negative counts read nothing", kHeader + Str("R") + U32(0xFFFFFFFFu) + U32(0x80000000u), true, "r{}()"},
        {"nesting at the limit", kHeader + NestedNodes(kMaxDefNodeDepth + 1), true, ""},
        {"nesting over the limit", kHeader + NestedNodes(kMaxDefNodeDepth + 2), false, "kept{}()"},
        {"file ends before the counts", kHeader + Str("R") + "\x01\x00", true, "r{}()"},
        {"name cut off by the end", kHeader + U32(10) + "Abc", true, "abc{}()"},
        {"header cut off", ".yd", true, "{}()"},
    };
    for (const auto& testCase : cases) {
        // Each case starts from a node with an old value and child, so the description shows
        // whether a load cleared them.
        NDefFileNode node = MakeNode("Kept", {{"old", "1"}});
        node.children.push(MakeNode("old"));
        EXPECT_EQ(LoadBytes(testCase.bytes, node), testCase.loads) << testCase.name;
        // The deep case has no expected text and is checked only for its result.
        if (!testCase.expected.empty()) {
            EXPECT_EQ(Describe(node), testCase.expected) << testCase.name;
        }
    }
}

TEST_F(DefFiles, PackEntryIsReadNoFurtherThanItsSize) {
    // The entry's counts claim a value whose bytes would come from the next
    // entry; bounded by the entry's size, the file is rejected.
    const std::string packPath = root + "defs.ypk";
    // The counts promise one value, but the entry ends right after them.
    const std::string entry = kHeader + Str("R") + U32(1) + U32(0);
    const std::string next = Str("stolen") + Str("value");
    NPackFile pack;
    ASSERT_TRUE(pack.Create(packPath.c_str()));
    ASSERT_TRUE(pack.AddData("cut.ydd", entry.data(), uint32_t(entry.size())));
    ASSERT_TRUE(pack.AddData("next.bin", next.data(), uint32_t(next.size())));
    const std::string whole = kHeader + Str("W") + U32(1) + U32(0) + Str("k") + Str("v");
    ASSERT_TRUE(pack.AddData("whole.ydd", whole.data(), uint32_t(whole.size())));
    ASSERT_TRUE(pack.Close());
    NStreamMgr::GetInstance()->AddPackFile(packPath.c_str());
    packs.push_back(packPath);
    int64_t cutSize = 0, cutOffset = 0, nextSize = 0, nextOffset = 0;
    const char* spanPack = nullptr;
    // GetFileSpan reports each entry's size and offset inside the pack.
    NStreamMgr::GetInstance()->GetFileSpan("cut.ydd", &cutSize, &cutOffset, &spanPack, NStreamMgr::LOOKUP_PACKS);
    NStreamMgr::GetInstance()->GetFileSpan("next.bin", &nextSize, &nextOffset, &spanPack, NStreamMgr::LOOKUP_PACKS);
    ASSERT_EQ(cutSize, int64_t(entry.size()));
    ASSERT_EQ(nextOffset, cutOffset + cutSize) << "the other entry's bytes follow the cut one";

    NDefFileNode node;
    // Reading is bounded by the entry's size, so the promised value is never found and the load
    // fails with no values.
    EXPECT_FALSE(LoadBinaryDefFile(node, "cut.ydd"));
    EXPECT_EQ(node.values.count, 0u);
    // Entry names in the pack are found without regard to letter case.
    EXPECT_TRUE(LoadBinaryDefFile(node, "WHOLE.YDD"));
    EXPECT_EQ(Describe(node), "w{k=v}()");
}

TEST_F(DefFiles, WriterRefusesWhatTheReaderWouldReject) {
    const std::string path = root + "save.ydd";
    // Known contents show whether a failed save touched the file.
    WriteBytes(path, "old contents");

    NDefFileNode tooLong = MakeNode("R");
    // 1024 characters, one over the longest string the reader accepts.
    tooLong.values[NHashedString("k")] = NString(std::string(1024, 'x').c_str());
    EXPECT_FALSE(SaveBinaryDefFile(tooLong, path.c_str()));
    FILE* file = tmpfile();
    // The check comes before any byte is written, so the position stays at 0.
    EXPECT_FALSE(WriteDefFileNode(file, tooLong));
    EXPECT_EQ(ftell(file), 0L) << "nothing written";
    fclose(file);

    NDefFileNode deep = MakeNode("n");
    // Starting from one node, each pass adds a parent, making kMaxDefNodeDepth + 2 nodes, the
    // depth the reader rejects in the malformed-bytes test.
    for (int i = 0; i < kMaxDefNodeDepth + 1; ++i) {
        NDefFileNode parent = MakeNode("n");
        parent.children.push(deep);
        deep = parent;
    }
    EXPECT_FALSE(SaveBinaryDefFile(deep, path.c_str()));
    EXPECT_EQ(ReadBytes(path), "old contents");

    // The temporary file cannot be made: the old file stays as it was.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    EXPECT_FALSE(SaveBinaryDefFile(SmallTree(), path.c_str()));
    EXPECT_EQ(ReadBytes(path), "old contents");
    ASSERT_EQ(rmdir((path + ".tmp").c_str()), 0);

    EXPECT_TRUE(SaveBinaryDefFile(SmallTree(), path.c_str()));
    EXPECT_EQ(ReadBytes(path), ReadBytes(QV_TEST_FIXTURES "/data/small.ydd"));
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0) << "no temporary file is left behind";
}

TEST_F(DefFiles, BuildersFromIniAndXml) {
    // CRLF lines, spaces around the equals sign, and two spellings of one key with the later
    // "Gate" winning; the node's old value goes while its name stays.
    WriteBytes(root + "entity.ini", "[Bravo7]\r\nspeed = 3\r\n[Alpha7]\r\nDoorName=Door\r\ndoorname=Gate\r\n");
    NDefFileNode node = MakeNode("Kept", {{"old", "1"}});
    BuildDefFileNodeFromINI(node, "entity.ini");
    // Sections end up ordered by their hashed ids compared as signed numbers, not by their order
    // in the file.
    const bool alphaFirst = int32_t(NHashedString("Alpha7").GetId()) < int32_t(NHashedString("Bravo7").GetId());
    EXPECT_EQ(Describe(node), alphaFirst ? "kept{}(alpha7{doorname=Gate}(),bravo7{speed=3}())"
                                         : "kept{}(bravo7{speed=3}(),alpha7{doorname=Gate}())");

    // Unquoted and quoted attribute values both load, "K" overwrites "k", the text between tags is
    // dropped, and two top-level elements become two children that replace the INI ones.
    WriteBytes(root + "entity.xml", "<e k=v K=w>text<c x='1'/></e><f/>");
    BuildDefFileNodeFromXML(node, "entity.xml");
    ASSERT_EQ(node.children.count, 2u);
    EXPECT_EQ(Describe(node.children[0]), "e{k=w}(c{x=1}())");
    EXPECT_EQ(Describe(node.children[1]), "f{}()");

    // A missing file leaves no children.
    BuildDefFileNodeFromXML(node, "missing.xml");
    EXPECT_EQ(node.children.count, 0u);
}

namespace {

struct HookRecord {
    int calls = 0;
    std::string lastPath;
    std::string lastName;
};
HookRecord gHook;

// Counts calls, records the path and node name, and adds a value, so the test can see whether the
// hook's edit is kept in the cache.
void RecordingHook(NDefFileNode& node, NHashedString path) {
    ++gHook.calls;
    gHook.lastPath = path.GetString();
    // The name text can be null, as for the node of a missed file.
    gHook.lastName = node.name.GetString() ? node.name.GetString() : "";
    node.values[NHashedString("Rewritten")] = NString("yes");
}

} // namespace

TEST_F(DefFiles, CacheReadsEachPathOnceAndHooksEveryLoad) {
    NDefMgr* defs = NDefMgr::GetInstance();
    // The record is global and outlives each test, so it is reset before the hook is set.
    gHook = HookRecord();
    // The hook is set on the cache instance, which TearDown destroys.
    defs->postLoadCallback = RecordingHook;
    ASSERT_TRUE(SaveBinaryDefFile(MakeNode("First", {{"v", "1"}}), (root + "thing.ydd").c_str()));

    // The first request loads the file from the mounted folder and runs the hook once.
    NDefFile& first = defs->GetDefFile(NHashedString("thing.ydd"));
    EXPECT_EQ(first.name, NHashedString("First"));
    EXPECT_STREQ(first.GetKeyValue(NHashedString("v")).c_str(), "1");
    EXPECT_STREQ(first.GetKeyValue(NHashedString("Rewritten")).c_str(), "yes");  // the hook's change is cached
    EXPECT_EQ(gHook.calls, 1);
    EXPECT_EQ(gHook.lastPath, "thing.ydd");
    EXPECT_EQ(gHook.lastName, "First");

    // Read once: a changed file is not seen, and the same entry comes back,
    // also for the path in other letter case.
    ASSERT_TRUE(SaveBinaryDefFile(MakeNode("Second"), (root + "thing.ydd").c_str()));
    EXPECT_EQ(&defs->GetDefFile(NHashedString("thing.ydd")), &first);
    EXPECT_EQ(&defs->GetDefFile(NHashedString("THING.YDD")), &first);
    EXPECT_EQ(gHook.calls, 1);

    // Misses are cached too, and the hook sees them.
    NDefFile& missing = defs->GetDefFile(NHashedString("later.ydd"));
    // A missed path gives an empty node with the default name.
    EXPECT_EQ(missing.children.count, 0u);
    EXPECT_EQ(missing.name, NHashedString());
    EXPECT_EQ(gHook.calls, 2);
    ASSERT_TRUE(SaveBinaryDefFile(MakeNode("Later"), (root + "later.ydd").c_str()));
    // The file now exists, but the cached miss still answers.
    EXPECT_EQ(defs->GetDefFile(NHashedString("later.ydd")).name, NHashedString());
    EXPECT_EQ(gHook.calls, 2);

    // Clear drops every entry; both paths are read again and hooked, bringing the calls from 2 to
    // 4.
    defs->Clear();
    EXPECT_EQ(defs->GetDefFile(NHashedString("thing.ydd")).name, NHashedString("Second"));
    EXPECT_EQ(defs->GetDefFile(NHashedString("later.ydd")).name, NHashedString("Later"));
    EXPECT_EQ(gHook.calls, 4);
}
