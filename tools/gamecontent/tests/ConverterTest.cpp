// The gamecontent program on real files: a good map source converts, and bad
// sources of every converter stop it with "FILE:LINE: message", exit code 1
// and no output (nor a temporary file) left behind, so the pack step that
// depends on the output never runs on half-made content.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/tests/TempFolderSupport.h"
#include "game/world/MapFileWriter.h"
#include "tools/gamecontent/MapSource.h"

namespace {

// Each test gets its own temporary folder with a "definitions" folder holding one entity
// definition. Map sources that name entity 00000001 of campaign "HXB" find that definition; any
// other id has none.
class ConverterTest : public testing::Test {
protected:
    void SetUp() override {
        folder = qvtest::MakeTempFolder("/tmp/qv-gamecontent-XXXXXX");
        ASSERT_FALSE(folder.empty());
        ASSERT_EQ(system(("mkdir -p " + folder + "/definitions").c_str()), 0);
        // The missing-definition case depends on this being the only definition: a map naming
        // 00000002 must be refused.
        qvtest::WriteBytes(folder + "/definitions/HXB_EntInst_00000001.xml", "<Entity/>\n");
    }
    void TearDown() override { qvtest::RemoveTree(folder); }

    // Runs gamecontent with the arguments; gives its exit code and keeps what
    // it wrote to standard error.
    int Run(const std::string& arguments) {
        const std::string errors = folder + "/stderr.txt";
        // The shell sends standard error to a file in the test folder, so each test can check the
        // "FILE:LINE: message" text after the run.
        const std::string command = std::string(QV_GAMECONTENT_PATH " ") + arguments + " 2> " + errors;
        const int status = system(command.c_str());
        stderrText = qvtest::ReadBytes(errors);
        // A run that ends by a signal gives -1, so a crash never matches the expected exit codes 0
        // or 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A file that reads back empty counts as not existing, so an empty leftover output also fails
    // the "nothing written" checks.
    bool Exists(const std::string& path) { return !qvtest::ReadBytes(path).empty(); }

    // A map source of one room; rows[r] replaces back-layer row r when given.
    // lineOf[r] gets the source line of each row.
    std::string MapText(const std::vector<std::pair<int, std::string>>& rows, const std::string& entityId,
                        std::vector<int>& lineOf) {
        std::vector<std::string> lines = {
            "<?xml version=\"1.0\"?>",
            "<Map Version=\"4.0\" Campaign=\"HXB\">",
            "  <Legend><Cell Code=\".\"/><Cell Code=\"#\" Tile=\"1,0\"/></Legend>",
            "  <Room X=\"0\" Y=\"0\">",
            "    <Entity Id=\"" + entityId + "\"/>",
            "    <Back>",
        };
        // Once a row is pushed, lines.size() is that row's 1-based line number in the joined text.
        lineOf.assign(28, 0);
        for (int row = 0; row < 28; ++row) {
            std::string cells(32, row == 27 ? '#' : '.');
            // When rows names one row more than once, the last entry for it wins.
            for (const auto& [index, text] : rows) {
                if (index == row)
                    cells = text;
            }
            lines.push_back("      <Row>" + cells + "</Row>");
            lineOf[size_t(row)] = int(lines.size());
        }
        lines.insert(lines.end(), {"    </Back>", "  </Room>", "</Map>"});
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    std::string folder;
    std::string stderrText;
};

TEST_F(ConverterTest, AGoodMapConvertsToTheWritersBytes) {
    std::vector<int> lineOf;
    const std::string source = folder + "/Good.xml";
    // Row 20 gets 16 empty codes and then 16 floor codes, so the border between columns 15 and 16
    // shows up in the read room.
    qvtest::WriteBytes(source, MapText({{20, std::string(16, '.') + std::string(16, '#')}}, "00000001", lineOf));
    ASSERT_EQ(Run("map " + source + " " + folder + "/definitions " + folder + "/Good.map"), 0) << stderrText;

    gamecontent::MapSourceReader reader;
    gamecontent::SourceProblem problem;
    MapFileData map;
    ASSERT_TRUE(reader.Read(source, folder + "/definitions", map, problem)) << problem.Text();
    ASSERT_EQ(map.rooms.count, 1u);
    const MapFileRoom& room = *map.rooms[0];
    ASSERT_EQ(room.entityIds.count, 1u);
    EXPECT_EQ(room.entityIds[0], 1u);
    // Cells are indexed column * 28 + row. Column 15 of row 20 is empty; column 16 is the "#" tile
    // "1,0", so its column is 1.
    EXPECT_EQ(room.back[15 * 28 + 20].kind, MapFormat::kCellNone);
    EXPECT_EQ(room.back[16 * 28 + 20].kind, MapFormat::kCellStatic);
    EXPECT_EQ(room.back[16 * 28 + 20].column, 1);
    // Column 31 of row 27 sits in the floor row; the "#" tile's row is 0.
    EXPECT_EQ(room.back[31 * 28 + 27].row, 0);
    NUtilVector<uint8_t> bytes;
    NString error;
    ASSERT_TRUE(MapFileWriter::Encode(map, bytes, error));
    const std::vector<uint8_t> written = qvtest::ReadBytes<std::vector<uint8_t>>(folder + "/Good.map");
    // The converter's file must equal, byte for byte, what MapFileWriter encodes from the reader's
    // map of the same source.
    EXPECT_EQ(written, std::vector<uint8_t>(bytes.items, bytes.items + bytes.count));
}

TEST_F(ConverterTest, BadSourcesStopWithFileAndLineAndWriteNothing) {
    std::vector<int> lineOf;
    // The unknown code 'Z' sits at column 10 of row 5. Its expected line, lineOf[5], is 12.
    const std::string unknownCode = MapText({{5, std::string(10, '.') + "Z" + std::string(21, '.')}}, "00000001", lineOf);
    const int unknownCodeLine = lineOf[5];
    const std::string shortRow = MapText({{9, std::string(31, '.')}}, "00000001", lineOf);
    const int shortRowLine = lineOf[9];
    const std::string missingDefinition = MapText({}, "00000002", lineOf);

    struct Case {
        const char* what;
        std::string name;     // source file name
        std::string text;     // its content
        std::string command;  // converter and arguments after the source
        std::string output;   // file the converter would write
        int line;
        const char* message;
    };
    // The palette is shared by the tile-set cases, which take a palette argument.
    const std::string palette = folder + "/art.palette";
    qvtest::WriteBytes(palette, "entries 256\n00 000000\n0F FF00FF\n01 FFFFFF\n");
    // A 16 x 8 picture: two tiles side by side.
    std::string tiles = "color w FFFFFFFF\npixels\n";
    for (int row = 0; row < 8; ++row)
        tiles.append(16, 'w').push_back('\n');
    // Both tile-set sources name "tiles.pxa" as their Image, so their faults are in the XML and
    // not in a missing picture.
    qvtest::WriteBytes(folder + "/tiles.pxa", tiles);
    const std::vector<Case> cases = {
        {"unknown cell code", "Unknown.xml", unknownCode, "map", "Unknown.map", unknownCodeLine, "unknown cell code 'Z'"},
        {"short row", "Short.xml", shortRow, "map", "Short.map", shortRowLine, "a row is 32 cell codes, not 31"},
        {"missing definition", "Missing.xml", missingDefinition, "map", "Missing.map", 5,
         "missing definition HXB_EntInst_00000002.xml"},
        {"collision row of a tile set too short", "Tiles.xml",
         "<TileSet Image=\"tiles.pxa\">\n  <Collision>\n    <Row>1</Row>\n  </Collision>\n</TileSet>\n", "tileset",
         "", 3, "a collision row is 2 digits, not 1"},
        {"custom tile with one variant", "Custom.xml",
         "<TileSet Image=\"tiles.pxa\">\n  <Collision><Row>10</Row></Collision>\n  <Custom Name=\"A\">\n"
         "    <Variant Tile=\"0,0\"/>\n  </Custom>\n</TileSet>\n",
         "tileset", "", 3, "at least two variants"},
        {"song note", "Bad.song", "tempo 0.1\n0 0 C4 100\n1 0 H4 100\n2 end\n", "song", "Bad.yms", 3,
         "unknown note \"H4\""},
        {"palette entry named twice", "Bad.palette", "entries 256\n00 000000\n# comment\n00 FFFFFF\n", "palette",
         "Bad.pal", 4, "entry named twice"},
        {"sound wave", "Bad.sfx", "tone square 440 440 0.1 0.5\ntone saw 440 440 0.1 0.5\n", "sound", "Bad.wav", 2,
         "expected \"tone WAVE"},
        {"unclosed element", "Broken.xml", "<Map Version=\"4.0\" Campaign=\"HXB\">\n  <Legend>\n</Map>\n", "map",
         "Broken.map", 3, "</Map> closes <Legend>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string source = folder + "/" + test.name;
        qvtest::WriteBytes(source, test.text);
        std::string arguments = test.command + " " + source;
        // Cases with no output name (the tile sets) check for "<stem>.bmp" in the test folder,
        // e.g. "Tiles.bmp" for "Tiles.xml".
        std::string output = test.output.empty() ? folder + "/" + test.name.substr(0, test.name.find('.')) + ".bmp"
                                                 : folder + "/" + test.output;
        // Each converter gets its own argument shape: map takes the definitions folder and the
        // output, tileset takes the palette and the output folder, and the rest take just the
        // output.
        if (test.command == "map")
            arguments += " " + folder + "/definitions " + output;
        else if (test.command == "tileset")
            arguments += " " + palette + " " + folder;
        else
            arguments += " " + output;
        EXPECT_EQ(Run(arguments), 1);
        const std::string expected = source + ":" + std::to_string(test.line) + ": ";
        // rfind(expected, 0) == 0 checks that standard error begins with "SOURCE:LINE: ", with the
        // exact line of the case.
        EXPECT_EQ(stderrText.rfind(expected, 0), 0u) << stderrText;
        EXPECT_NE(stderrText.find(test.message), std::string::npos) << stderrText;
        EXPECT_FALSE(Exists(output));
        // The temporary file must be gone too, so a refused source leaves nothing the pack step
        // could pick up.
        EXPECT_FALSE(Exists(output + ".tmp"));
    }
}

TEST_F(ConverterTest, AFailedRunLeavesTheEarlierOutputAsItWas) {
    std::vector<int> lineOf;
    const std::string source = folder + "/Town.xml";
    const std::string output = folder + "/Town.map";
    qvtest::WriteBytes(source, MapText({}, "00000001", lineOf));
    ASSERT_EQ(Run("map " + source + " " + folder + "/definitions " + output), 0) << stderrText;
    // The good run's output is kept so the failed run below can be compared with it.
    const std::string before = qvtest::ReadBytes(output);
    ASSERT_FALSE(before.empty());

    // Row 3 with 33 codes is refused. The earlier Town.map must stay byte for byte as it was,
    // since only a successful run replaces it.
    qvtest::WriteBytes(source, MapText({{3, std::string(33, '.')}}, "00000001", lineOf));
    EXPECT_EQ(Run("map " + source + " " + folder + "/definitions " + output), 1);
    EXPECT_EQ(qvtest::ReadBytes(output), before);
    EXPECT_FALSE(Exists(output + ".tmp"));
}

}  // namespace
