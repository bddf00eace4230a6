// The forgiving XML reader (elements, attributes, text runs, skipped
// declarations, malformed input), the lookups, the writer's layout and
// escaping, and writing then reading back the same tree.

#include "engine/foundation/XmlFile.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/StreamMgr.h"

namespace {

// A compact picture of a tree: name[attributes](children){texts}.
std::string Describe(const NUtilVector<NXMLTree*>& elements);

// Renders one element as name[attributes](children){texts}. Attributes appear in stored order as
// name=value joined by ",", children are rendered recursively, and text runs are joined by "|".
// For example, <a x=1><b/>hi</a> gives "a[x=1](b[](){}){hi}".
std::string Describe(const NXMLTree& element) {
    std::string out = element.name.c_str();
    out += "[";
    for (uint32_t i = 0; i < element.attributes.count; ++i) {
        out += std::string(i ? "," : "") + element.attributes[i]->name.c_str() + "=" +
               element.attributes[i]->value.c_str();
    }
    out += "](" + Describe(element.children) + "){";
    for (uint32_t i = 0; i < element.texts.count; ++i)
        out += std::string(i ? "|" : "") + element.texts[i].c_str();
    return out + "}";
}

// Joins the rendered elements with single spaces. An empty list gives "", which the cases for
// empty or broken input expect.
std::string Describe(const NUtilVector<NXMLTree*>& elements) {
    std::string out;
    for (uint32_t i = 0; i < elements.count; ++i)
        out += std::string(i ? " " : "") + Describe(*elements[i]);
    return out;
}

// Parses an exactly sized copy with no NUL after it, so an over-read shows.
std::string ParseAndDescribe(const std::string& text) {
    std::vector<char> bytes(text.begin(), text.end());
    NXMLFile xml;
    xml.ParseXMLText(bytes.data(), int(bytes.size()));
    return Describe(xml.roots);
}

// Writes the trees to an anonymous temporary file. ftell at the end gives the byte count, and the
// file is rewound and read back whole, so the exact bytes can be compared, CR/LF included.
std::string WriteToString(const NUtilVector<NXMLTree*>& elements) {
    FILE* file = tmpfile();
    WriteXMLTrees(elements, file, 0);
    const long size = ftell(file);
    rewind(file);
    std::string bytes(size_t(size), '\0');
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    return bytes;
}

// Builds a heap element with the given attributes and text runs, each in the order given. The
// caller takes the pointer and pushes it into roots or a child list.
NXMLTree* MakeElement(const char* name, std::vector<std::pair<const char*, const char*>> attributes = {},
                      std::vector<const char*> texts = {}) {
    NXMLTree* element = new NXMLTree();
    element->name = name;
    for (const auto& [attributeName, value] : attributes) {
        NXMLAttribute* attribute = new NXMLAttribute();
        attribute->name = attributeName;
        attribute->value = value;
        element->attributes.push(attribute);
    }
    for (const char* text : texts)
        element->texts.push(NString(text));
    return element;
}

// nftw callback that removes each entry. FTW_DEPTH visits a directory's contents before the
// directory itself, so the directory is empty by the time remove reaches it.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

} // namespace

TEST(XmlReader, TextGivesItsTree) {
    // Among the malformed inputs: an element whose closing tag never arrives is dropped with its
    // content, so "<root><a>text" keeps only root. A closing tag that does not match discards the
    // open child, as in "<a><b></a>".
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"unquoted and bare attributes", "<a x=1 y=2 z>text</a>", "a[x=1,y=2,z=](){text}"},
        {"quoted values keep spaces, / and >", "<a v=\"x / > y\" w='it\"s' />", "a[v=x / > y,w=it\"s](){}"},
        {"children and one trimmed run", "<a><b/><b></b>  hello  <c/></a>", "a[](b[](){} b[](){} c[](){}){hello}"},
        {"declaration and comment skipped", "<?xml version=\"1.0\"?>\n<!-- note -->\n<root/>", "root[](){}"},
        {"whitespace-only text gives no run", "<a>\n\t <b/>\r\n </a>", "a[](b[](){}){}"},
        {"runs around children", "<a> one <b/> two </a>", "a[](b[](){}){one|two}"},
        {"same name nested", "<a><a>in</a>out</a>", "a[](a[](){in}){out}"},
        {"stray top-level text skipped", "junk <a/> more junk", "a[](){}"},
        {"several roots", "<a/><b/>", "a[](){} b[](){}"},
        {"names keep case", "<Tech Name=\"Main\"/>", "Tech[Name=Main](){}"},
        {"entities decoded", "<a t=\"1 &lt; 2 &amp;&amp; &quot;q&quot; &apos;\">x &gt; y &amp; &unknown;</a>",
         "a[t=1 < 2 && \"q\" '](){x > y & &unknown;}"},
        {"name-less attribute ends the list", "<a x=1 =2 y=3/>", "a[x=1](){}"},
        {"unclosed quote runs to the end", "<a v=\"abc", "a[v=abc](){}"},
        {"element without closing tag keeps no content", "<root><a>text", "root[](){}"},
        {"mismatched closing tag", "<a><b></a>", "a[](){}"},
        {"stray closing tag at the top", "</a><b/>", "b[](){}"},
        {"empty tag", "<>", ""},
        {"lone angle bracket", "<", ""},
        {"empty text", "", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ParseAndDescribe(testCase.text), testCase.expected) << testCase.name;
    }
}

TEST(XmlReader, NulEndsTheText) {
    // The string is built with an explicit length of 9 so the embedded NUL survives. Parsing must
    // stop there, and the second root is not read.
    const std::string text("<a/>\0<b/>", 9);
    EXPECT_EQ(ParseAndDescribe(text), "a[](){}");
}

// 1000 nested elements are parsed. Walking the first-child chain must find more than 100 levels
// but fewer than 1000, so the reader stops nesting at some limit instead of failing.
TEST(XmlReader, DeepNestingIsCutNotFatal) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "<n>";
    for (int i = 0; i < 1000; ++i)
        text += "</n>";
    NXMLFile xml;
    xml.ParseXMLText(text.data(), int(text.size()));
    int depth = 0;
    for (const NXMLTree* element = xml.roots.count ? xml.roots[0] : nullptr; element != nullptr;
         element = element->children.count ? element->children[0] : nullptr)
        ++depth;
    EXPECT_GT(depth, 100);
    EXPECT_LT(depth, 1000);
}

TEST(XmlReader, LookupsWalkByPosition) {
    NXMLFile xml;
    const std::string text = "<r><b n=1/><c/><b n=2 n=3/></r><r/>";
    xml.ParseXMLText(text.data(), int(text.size()));

    // Lookups with a position start searching at *position. On a match they set it to the match's
    // index plus one. On a miss it ends at the list's count: 2 for the roots, 3 for the children.
    int position = 0;
    ASSERT_EQ(xml.FindTree("r", &position), xml.roots[0]);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(xml.FindTree("r", &position), xml.roots[1]);
    EXPECT_EQ(xml.FindTree("r", &position), nullptr);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(xml.FindTree("R"), nullptr);  // names are case-sensitive

    NXMLTree* root = xml.roots[0];
    position = 0;
    EXPECT_EQ(root->FindChild("b", &position), root->children[0]);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(root->FindChild("b", &position), root->children[2]);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(root->FindChild("b", &position), nullptr);
    EXPECT_EQ(position, 3);

    // The reader keeps duplicate attributes, so this element holds n=2 and n=3 as two separate
    // entries.
    NXMLTree* last = root->children[2];
    position = 0;
    EXPECT_EQ(last->FindAttribute("n", &position), last->attributes[0]);
    EXPECT_EQ(last->FindAttribute("n", &position), last->attributes[1]);
    EXPECT_EQ(last->FindAttribute("n", &position), nullptr);
    EXPECT_EQ(position, 2);
    NString value;
    ASSERT_TRUE(last->GetAttribute("n", value));
    EXPECT_STREQ(value.c_str(), "2");  // the first match in document order
}

TEST(XmlReader, AttributeGettersConvertOrLeaveTheOutput) {
    NXMLFile xml;
    // The values cover each conversion: a number with trailing letters, a float, boolean words, a
    // digit and an unknown word.
    const std::string text =
        "<e int=\"42abc\" float=\"1.5\" yes=\"Yes\" off=\"off\" two=\"2\" word=\"maybe\" name=\"Player\"/>";
    xml.ParseXMLText(text.data(), int(text.size()));
    const NXMLTree* element = xml.roots[0];

    // The integer getter reads the leading digits of "42abc" as 42. A missing attribute returns
    // false and leaves the output as it was.
    int integer = -1;
    EXPECT_TRUE(element->GetAttributeInt("int", integer));
    EXPECT_EQ(integer, 42);
    integer = -1;
    EXPECT_FALSE(element->GetAttributeInt("missing", integer));
    EXPECT_EQ(integer, -1);

    float number = 0.0f;
    EXPECT_TRUE(element->GetAttributeFloat("float", number));
    EXPECT_FLOAT_EQ(number, 1.5f);

    const struct {
        const char* attribute;
        bool expected;
    } booleans[] = {{"yes", true}, {"off", false}, {"two", true}, {"word", false}};
    // A present attribute always returns true. "Yes" and "2" read as true, while "off" and "maybe"
    // read as false.
    for (const auto& entry : booleans) {
        bool flag = !entry.expected;
        EXPECT_TRUE(element->GetAttributeBool(entry.attribute, flag));
        EXPECT_EQ(flag, entry.expected) << entry.attribute;
    }
    bool untouched = true;
    EXPECT_FALSE(element->GetAttributeBool("missing", untouched));
    EXPECT_TRUE(untouched);

    // The value "Player" compares equal to a name built from "player". Attribute lookup is still
    // case-sensitive, so "Name" is not found.
    NHashedString name;
    EXPECT_TRUE(element->GetAttributeHashedString("name", name));
    EXPECT_EQ(name, NHashedString("player"));
    EXPECT_FALSE(element->GetAttributeHashedString("Name", name));  // attribute names keep case
}

// The expected text shows the writer's rules. Lines end in CR LF and each depth adds one tab.
// Childless, textless elements close as " />". Children come before text runs. The empty attribute
// and the empty text run are left out, and a blank line separates the roots.
TEST(XmlWriter, LayoutIsTabsCrLfAndBlankLinesBetweenRoots) {
    NXMLFile xml;
    NXMLTree* technique = MakeElement("technique", {{"name", "main"}, {"empty", ""}});
    NXMLTree* pass = MakeElement("pass", {{"vs", "a.vs"}});
    technique->children.push(pass);
    technique->texts.push(NString("note"));
    technique->texts.push(NString(""));
    xml.roots.push(technique);
    xml.roots.push(MakeElement("other"));

    EXPECT_EQ(WriteToString(xml.roots),
              "<technique name=\"main\">\r\n"
              "\t<pass vs=\"a.vs\" />\r\n"
              "\tnote\r\n"
              "</technique>\r\n"
              "\r\n"
              "<other />\r\n");
}

// The values hold markup characters: "&", "<", quotes, "/>", "-->" and a comment opener. They must
// come back unchanged after writing and reading again.
TEST(XmlWriter, WrittenTreeReadsBackTheSame) {
    NXMLFile xml;
    NXMLTree* root = MakeElement("map", {{"title", "Fish & Chips <\"Deluxe\"> 'n' more"}, {"size", "3"}},
                                 {"a < b && c > d", "quote \" and apostrophe '"});
    NXMLTree* room = MakeElement("room", {{"x", "1"}}, {"first"});
    room->children.push(MakeElement("entity", {{"class", "Door/>"}}));
    room->children.push(MakeElement("entity", {{"class", "-->"}}, {"<!-- not a comment -->"}));
    root->children.push(room);
    root->children.push(MakeElement("room", {{"x", "2"}}));
    xml.roots.push(root);
    xml.roots.push(MakeElement("map", {{"title", "second"}}));

    const std::string written = WriteToString(xml.roots);
    // A raw "<\"Deluxe" in the output would mean the attribute value was written unescaped.
    EXPECT_EQ(written.find("<\"Deluxe"), std::string::npos) << "values are escaped";
    EXPECT_EQ(ParseAndDescribe(written), Describe(xml.roots));
}

// Loads the same file by full path with plain set, and by bare name through the folder registered
// with the stream manager without it.
TEST(XmlFiles, LoadsPlainFilesAndThroughDataSources) {
    char pattern[] = "/tmp/qv-xml-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = std::string(pattern) + "/";
    std::ofstream(root + "effect.xml", std::ios::binary) << "<technique name=\"t\"><pass/></technique>";
    NStreamMgr::GetInstance()->AddFolder(root.c_str());

    for (const bool plain : {true, false}) {
        NXMLFile xml;
        LoadXMLFile(xml, plain ? (root + "effect.xml").c_str() : "effect.xml", plain);
        EXPECT_EQ(Describe(xml.roots), "technique[name=t](pass[](){}){}") << "plain " << plain;
        // Reusing the same NXMLFile, a load of a missing file must leave no roots, so the earlier
        // tree is not kept.
        LoadXMLFile(xml, plain ? (root + "missing.xml").c_str() : "missing.xml", plain);
        EXPECT_EQ(xml.roots.count, 0u) << "plain " << plain;
    }

    NStreamMgr::GetInstance()->RemoveFolder(root.c_str());
    // The folder is unregistered before the temporary directory is deleted.
    nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}
