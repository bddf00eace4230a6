// The layer check on a small tree of modules written into a temporary folder:
// each case adds one source and expects the check's report.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/layercheck/LayerCheck.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first. The stream is a temporary, so the file is closed and complete
// once the statement ends.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

struct CheckResult {
    int faults = 0;
    std::string report;
};

// Layers: engine base | engine left right | engine top | game play.
CheckResult Check(const fs::path& root, const std::string& exceptions)
{
    // The blank line is skipped without taking a rank, so base is 0, left and right are 1, top is
    // 2 and play is 3.
    Write(root / "layers.txt", "engine base\nengine left right\n\nengine top\ngame play\n");
    Write(root / "exceptions.txt", exceptions);
    Write(root / "engine/base/Base.h", "#pragma once\n");
    Write(root / "engine/left/Left.h", "#include \"engine/base/Base.h\"\n");
    Write(root / "engine/top/Top.h", "#pragma once\n");
    // Every listed module needs a folder, even an empty one, or the check reports that it cannot
    // list it and counts a fault.
    for (const char* module : {"engine/right", "engine/top", "game/play"})
        fs::create_directories(root / module);
    // The report goes to a temporary file, which is rewound and read back line by line after the
    // check.
    FILE* report = std::tmpfile();
    CheckResult result;
    result.faults = CheckLayers(root, root / "layers.txt", root / "exceptions.txt", report);
    std::rewind(report);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, report))
        result.report += buffer;
    std::fclose(report);
    return result;
}

// Left and right share a rank, so a reach across one layer is a fault too. Names that reach no
// file, such as "Play.h" here or <vector>, name no listed module and pass.
TEST(LayerCheckTool, NamesEachIncludeOfAModuleNotBelow)
{
    struct Case {
        const char* file;
        const char* text;
        int faults;
        const char* report;
    } const cases[] = {
        {"engine/top/Top.cpp", "#include \"engine/left/Left.h\"\n#include <engine/base/Base.h>\n", 0, ""},
        {"game/play/Play.cpp", "#include \"engine/top/Top.h\"\n#include \"Play.h\"\n#include <vector>\n", 0, ""},
        {"engine/left/Own.cpp", "#include \"engine/left/Left.h\"\n", 0, ""},
        {"engine/base/Up.cpp", "// one\n  #  include \"engine/top/Top.h\"\n", 1,
         "engine/base/Up.cpp:2: includes engine/top/Top.h, but engine/top is not below engine/base\n"},
        {"engine/left/Side.h", "#pragma once\n#include \"engine/right/Right.h\"\n", 1,
         "engine/left/Side.h:2: includes engine/right/Right.h, but engine/right is not below engine/left\n"},
        {"engine/top/Game.cpp", "#include <game/play/Play.h>\n", 1,
         "engine/top/Game.cpp:1: includes game/play/Play.h, but game/play is not below engine/top\n"},
        // One file, one spelling: a relative path out of the module, or any
        // path with dots or doubled slashes, names a module the check would
        // otherwise read wrongly; a bare name is a file of the own folder.
        {"engine/base/Rel.cpp", "#include \"../top/Top.h\"\n", 1,
         "engine/base/Rel.cpp:1: includes ../top/Top.h, which is engine/top/Top.h: name a header of another "
         "module from the source root\n"},
        {"engine/top/Down.cpp", "#include \"../base/Base.h\"\n", 1,
         "engine/top/Down.cpp:1: includes ../base/Base.h, which is engine/base/Base.h: name a header of another "
         "module from the source root\n"},
        {"engine/base/Via.cpp", "#include \"engine/base/../top/Top.h\"\n#include <engine//top/Top.h>\n", 2,
         "engine/base/Via.cpp:1: includes engine/base/../top/Top.h, which is engine/top/Top.h: name a header of "
         "another module from the source root\n"
         "engine/base/Via.cpp:2: includes engine//top/Top.h, which is engine/top/Top.h: name a header of another "
         "module from the source root\n"},
        {"engine/left/Dot.cpp", "#include \"./Left.h\"\n#include \"Left.h\"\n", 1,
         "engine/left/Dot.cpp:1: includes ./Left.h: spell it as a bare name of the module's own folder or from "
         "the source root\n"},
        {"engine/base/Macro.cpp", "#define TOP \"engine/top/Top.h\"\n#include TOP\n", 1,
         "engine/base/Macro.cpp:2: an include the layer check cannot read; name the header\n"},
        // Tests and other folders inside a module are not read.
        {"engine/base/tests/BaseTest.cpp", "#include \"game/play/Play.h\"\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets its own tree, named by its file's stem and emptied first, so that no
        // case's files reach another case's check.
        const fs::path root = fs::path(testing::TempDir()) / "layercheck" / fs::path(c.file).stem();
        fs::remove_all(root);
        Write(root / c.file, c.text);
        const CheckResult result = Check(root, "");
        EXPECT_EQ(result.faults, c.faults);
        EXPECT_EQ(result.report, c.report);
    }
}

TEST(LayerCheckTool, ALinkToAnotherModulesHeaderIsReadAsThatHeader)
{
    const fs::path root = fs::path(testing::TempDir()) / "layercheck" / "link";
    fs::remove_all(root);
    Write(root / "engine/top/Top.h", "#pragma once\n");
    fs::create_directories(root / "engine/base");
    // A link inside engine/base to engine/top's header. The check follows links, so the bare name
    // "Top.h" reaches engine/top/Top.h.
    fs::create_symlink("../top/Top.h", root / "engine/base/Top.h");
    Write(root / "engine/base/Up.cpp", "#include \"Top.h\"\n");
    const CheckResult result = Check(root, "");
    // One fault only: once the include is reported as another module's header, it is not judged
    // again by rank.
    EXPECT_EQ(result.faults, 1);
    EXPECT_NE(result.report.find("engine/base/Up.cpp:1: includes Top.h, which is engine/top/Top.h"),
              std::string::npos)
        << result.report;
}

TEST(LayerCheckTool, ExceptionsPassTheirIncludeAndMustStillMatchOne)
{
    const fs::path root = fs::path(testing::TempDir()) / "layercheck" / "exceptions";
    fs::remove_all(root);
    // The first include reaches top and is excepted; the second reaches left, which is above base
    // and is not excepted.
    Write(root / "engine/base/Up.cpp", "#include \"engine/top/Top.h\"\n#include \"engine/left/Left.h\"\n");
    // The text after "#" in the second exception is dropped. The third names a header Up.cpp never
    // includes, so it is stale.
    const CheckResult result = Check(root,
                                     "# reaches not yet cut\n"
                                     "engine/base/Up.cpp engine/top/Top.h  # the host's clock\n"
                                     "engine/base/Up.cpp engine/top/Gone.h\n");
    EXPECT_EQ(result.faults, 2);
    EXPECT_NE(result.report.find("engine/base/Up.cpp:2: includes engine/left/Left.h"), std::string::npos)
        << result.report;
    // The report gives the exceptions file by its full path, so only the end of that path is
    // matched.
    EXPECT_NE(result.report.find("exceptions.txt:3: stale exception, engine/base/Up.cpp no longer includes "
                                 "engine/top/Gone.h"),
              std::string::npos)
        << result.report;
    // No report line names Top.h followed by a comma, so the excepted include was passed silently.
    EXPECT_EQ(result.report.find("Top.h,"), std::string::npos) << result.report;
}

TEST(LayerCheckTool, MissingLayersOrExceptionsFileIsAFault)
{
    const fs::path root = fs::path(testing::TempDir()) / "layercheck" / "missing";
    fs::remove_all(root);
    fs::create_directories(root);
    FILE* report = std::tmpfile();
    // Neither file exists. The check stops at the layers file and returns 1 without reading the
    // exceptions.
    EXPECT_EQ(CheckLayers(root, root / "layers.txt", root / "exceptions.txt", report), 1);
    std::fclose(report);
}

}  // namespace
