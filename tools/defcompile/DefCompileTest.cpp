// defcompile: sources read back through the engine's ".ydd" reader as the
// trees they describe, a table of refused sources with the line they name,
// and the built program once, end to end.

#include "tools/defcompile/DefCompile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/DefFile.h"
#include "engine/renderer/tests/DataFolderTestSupport.h"

namespace {

// "name{key=value,...}(child child ...)", keys in map order.
std::string Describe(const NDefFileNode& node)
{
    // A null name or key is written as empty text, so Describe never builds a std::string from
    // null.
    const char* name = node.name.GetString();
    std::string text = name != nullptr ? name : "";
    text += "{";
    // Each pair is written as key=value followed by ';'. A node with one key looks like
    // GUID{GUID=80000040;}().
    for (NUtilMapIter<NString, NHashedString> pair(node.values); pair.isValid(); pair.next()) {
        const char* key = pair.current->key.GetString();
        text += std::string(key != nullptr ? key : "") + "=" + pair.current->value.c_str() + ";";
    }
    text += "}(";
    // Children are separated by single spaces and described recursively. One string then holds the
    // whole tree, and a failure shows both trees side by side.
    for (uint32_t i = 0; i < node.children.count; ++i) {
        if (i > 0)
            text += ' ';
        text += Describe(node.children[i]);
    }
    return text + ")";
}

class DefCompileTest : public DataFolderTest {
protected:
    DefCompileTest() : DataFolderTest("/tmp/qv-defcompile-XXXXXX", "/nonexistent/") {}

    std::string Write(const char* name, const std::string& text)
    {
        // Files go under the test's root folder. The full path is returned so it can be passed to
        // the compiler.
        const std::string path = root + name;
        qvtest::WriteBytes(path, text);
        return path;
    }

    // Runs the built program; its exit code, with its error output in errors.
    int Run(const std::string& arguments, std::string& errors)
    {
        const std::string errorFile = root + "errors.txt";
        // QV_DEFCOMPILE_PATH must be a string literal, since it is joined to the quote by
        // adjacent-literal concatenation. The program's error output is redirected to a file under
        // root.
        const std::string command = std::string("'" QV_DEFCOMPILE_PATH "' ") + arguments + " 2> '" + errorFile + "'";
        const int status = system(command.c_str());
        errors = qvtest::ReadBytes(errorFile);
        // A program ended by a signal gives -1, which matches none of the exit codes the tests
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(DefCompileTest, ACompiledSourceReadsBackAsTheTreeItDescribes)
{
    // Covers what the checker accepts: a byte-order mark, a declaration, CRLF line ends, comments
    // outside and inside elements, single-quoted values holding '"', every entity, an empty value
    // and a repeated empty element.
    const std::string source =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!-- A door that opens for three coins. -->\r\n"
        "<Door>\r\n"
        "  <GUID GUID=\"80000040\"/>\r\n"
        "  <Data>\r\n"
        "    <Datum Name='Label' Type=\"String\" Value='\"Back &amp; forth\" &apos;x&apos;'/>\r\n"
        "  </Data>\r\n"
        "  <Script Note=\"\">\r\n"
        "    <!-- Scripts keep their order. -->\r\n"
        "    <OnLoad><Query Text=\"Coins &gt;= 3\"><True><Action Text=\"open Self\" Defer=\"true\"/></True></Query></OnLoad>\r\n"
        "    <OnLoad/>\r\n"
        "  </Script>\r\n"
        "</Door>\r\n";
    ASSERT_TRUE(CompileDefinitionFile(Write("Door.xml", source).c_str(), (root + "Door.ydd").c_str(), stderr));

    const NDefFileNode expected = MakeNode("Door", {}, {
        MakeNode("GUID", {{"GUID", "80000040"}}),
        MakeNode("Data", {}, {MakeNode("Datum", {{"Name", "Label"}, {"Type", "String"}, {"Value", "\"Back & forth\" 'x'"}})}),
        MakeNode("Script", {{"Note", ""}}, {
            MakeNode("OnLoad", {}, {MakeNode("Query", {{"Text", "Coins >= 3"}}, {
                MakeNode("True", {}, {MakeNode("Action", {{"Text", "open Self"}, {"Defer", "true"}})}),
            })}),
            MakeNode("OnLoad", {}),
        }),
    });
    NDefFileNode loaded;
    // The tree is read back through the engine's own .ydd reader, not taken from the compiler's
    // result in memory.
    ASSERT_TRUE(LoadBinaryDefFile(loaded, "Door.ydd"));
    // Comparing descriptions rather than nodes gives a readable difference on failure.
    EXPECT_EQ(Describe(loaded), Describe(expected));
}

TEST_F(DefCompileTest, ARefusedSourceNamesTheLineAndWhatIsWrong)
{
    // Each is one byte over its limit. The expected messages state the limits as 1023 and 255.
    const std::string longValue(kMaxDefStringLength + 1, 'v');
    const std::string longName(NHashedString::kMaxTextLength + 1, 'n');
    // Each row holds a source, the line the error must name and text the message must contain. The
    // NUL row passes its length, 23, explicitly, because the embedded \0 would otherwise end the
    // literal.
    const struct {
        const char* name;
        std::string source;
        int line;
        const char* says;
    } cases[] = {
        {"empty", "", 1, "no root element"},
        {"only a comment", "<!-- nothing -->\n", 2, "no root element"},
        {"never closed", "<Door>\n  <GUID GUID=\"1\"/>\n", 1, "<Door> is never closed"},
        {"tag never ended", "<Door>\n  <GUID GUID=\"1\"\n", 2, "never closed"},
        {"wrong closing tag", "<Door>\n  <Data>\n  </Date>\n</Door>\n", 3, "</Date> closes <Data>"},
        {"unquoted value", "<Door>\n<GUID GUID=1/>\n</Door>", 2, "must be quoted"},
        {"value without a key", "<Door>\n<GUID GUID/>\n</Door>", 2, "has no value"},
        {"'>' in a value", "<Door>\n<Query Text=\"a > b\"/>\n</Door>", 2, "write &gt;"},
        {"'<' in a value", "<Door>\n\n<Query Text=\"a < b\"/>\n</Door>", 3, "write &lt;"},
        {"unknown entity", "<Door>\n<Datum Value=\"&nbsp;\"/>\n</Door>", 2, "&amp;"},
        {"text in an element", "<Door>\n  <GUID>80000040</GUID>\n</Door>", 2, "text inside <GUID>"},
        {"two roots", "<Door/>\n<Key/>\n", 2, "second root"},
        {"text outside", "<Door/>\nleft over\n", 2, "text outside"},
        {"a key twice", "<Door>\n<GUID GUID=\"1\" guid=\"2\"/>\n</Door>", 2, "given twice"},
        {"'>' in a comment", "<Door>\n<!-- a > b -->\n</Door>", 2, "inside a comment"},
        {"comment never closed", "<Door>\n<!-- open\n\n", 2, "comment that is never closed"},
        {"CDATA", "<Door>\n<![CDATA[x]]>\n</Door>", 2, "CDATA"},
        {"declaration inside", "<Door>\n<?pi?>\n</Door>", 2, "declaration inside"},
        {"no space between keys", "<Door>\n<GUID A=\"1\"B=\"2\"/>\n</Door>", 2, "separated"},
        {"value over the limit", "<Door>\n<Datum Value=\"" + longValue + "\"/>\n</Door>", 2, "at most 1023"},
        {"name over the limit", "<Door>\n<" + longName + "/>\n</Door>", 2, "longer than 255"},
        {"NUL byte", std::string("<Door>\n\n<GUID/>\0</Door>", 23), 3, "NUL"},
        // The engine's reader takes "->" for the end of a comment, so it never
        // finds where <Door> ends and drops <Open->.
        {"read differently", "<Door>\n  <Open->\n  </Open->\n</Door>", 2, "reads <Open-> differently"},
    };
    // SCOPED_TRACE labels any failure with the row's name. Each row must be refused, name its line
    // and contain its text.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        NDefFileNode root;
        int line = 0;
        std::string message;
        EXPECT_FALSE(ParseDefinitionSource(row.source.data(), row.source.size(), root, line, message));
        EXPECT_EQ(line, row.line) << message;
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
    }
}

TEST_F(DefCompileTest, TheProgramStopsOnABadSourceAndKeepsTheOldOutput)
{
    // A valid source is compiled first, so the later refused run has an existing output it must
    // leave alone.
    const std::string good = Write("Key.xml", "<Key>\n  <GUID GUID=\"80000041\"/>\n</Key>\n");
    const std::string output = root + "out/Key.ydd";
    std::string errors;
    ASSERT_EQ(system(("mkdir -p '" + root + "out'").c_str()), 0);
    EXPECT_EQ(Run("'" + good + "' '" + output + "'", errors), 0) << errors;
    EXPECT_EQ(errors, "");
    const std::string compiled = qvtest::ReadBytes(output);
    // A compiled file begins with the bytes ".ydd".
    EXPECT_EQ(compiled.substr(0, 4), ".ydd");

    const std::string bad = Write("Broken.xml", "<Key>\n  <GUID GUID=\"80000041\">\n</Key>\n");
    EXPECT_EQ(Run("'" + bad + "' '" + output + "'", errors), 1);
    EXPECT_EQ(errors, bad + ":3: </Key> closes <GUID> (opened on line 2)\n");
    // The bytes from the first run must survive the refused second run.
    EXPECT_EQ(qvtest::ReadBytes(output), compiled) << "nothing is written for a refused source";

    EXPECT_EQ(Run("'" + root + "missing.xml' '" + output + "'", errors), 1);
    EXPECT_EQ(errors, root + "missing.xml: cannot be read\n");
    // One argument instead of two is a usage error.
    EXPECT_EQ(Run("'" + good + "'", errors), 2);
}

}  // namespace
