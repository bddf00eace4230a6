// The painted signs: a sign list is measured and drawn in the sign letters,
// a bad list is refused with its line, and every sprite of the game's sign
// sheet shows exactly one whole sign.

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "engine/foundation/tests/TempFolderSupport.h"
#include "tools/gamecontent/SignSheet.h"

namespace {

using namespace gamecontent;

const std::string kLettersPath = std::string(QV_SOURCE_DIR) + "/content/game/fonts/signletters.pxa";
const std::string kSheetPath = std::string(QV_SOURCE_DIR) + "/content/game/textures/keepsigns.signs";
constexpr uint32_t kFrame = 0xFF102030;
constexpr uint32_t kField = 0xFF405060;
constexpr uint32_t kLetter = 0xFFA0B0C0;

class SignSheetTest : public testing::Test {
protected:
    void SetUp() override {
        folder = qvtest::MakeTempFolder("/tmp/qv-signs-XXXXXX");
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(LoadSignLetters(kLettersPath, letters, problem)) << problem.Text();
    }
    void TearDown() override { qvtest::RemoveTree(folder); }

    bool Read(const std::string& signLines, SignSheet& sheet) {
        const std::string path = folder + "/test.signs";
        qvtest::WriteBytes(path, "size 64 40\nframe 102030\nfield 405060\nletter A0B0C0\n" + signLines);
        return ReadSignSheet(path, letters, sheet, problem);
    }

    std::string folder;
    SignLetters letters;
    SourceProblem problem;
};

TEST_F(SignSheetTest, ASignIsItsLinesCentredInAFieldWithARim) {
    ASSERT_EQ(letters.widths['I' - 'A'], 3);
    ASSERT_EQ(letters.widths['W' - 'A'], 5);
    SignSheet sheet;
    // "I I" is 3 + 1 + 2 + 1 + 3 = 10 wide; "W" is 5, centred under it.
    ASSERT_TRUE(Read("sign 2 3 I I/W\n", sheet)) << problem.Text();
    ASSERT_EQ(sheet.signs.size(), 1u);
    const PaintedSign& sign = sheet.signs[0];
    EXPECT_EQ(sign.width, 14);
    EXPECT_EQ(sign.height, 20) << "two lines of 8, the rims and margins, and a spare row";

    const contentgen::Picture picture = DrawSignSheet(sheet, letters);
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 40);
    EXPECT_EQ(picture.Get(1, 3) >> 24, 0u) << "the sheet around a sign is clear";
    EXPECT_EQ(picture.Get(2, 3), kFrame);
    EXPECT_EQ(picture.Get(15, 22), kFrame);
    EXPECT_EQ(picture.Get(16, 22) >> 24, 0u);
    EXPECT_EQ(picture.Get(14, 21), kField) << "the spare row is field";
    EXPECT_EQ(picture.Get(3, 4), kField);
    // The first I's top bar from x 4, the second from x 11; the blank and the
    // gaps between.
    for (int x : {4, 5, 6, 11, 12, 13})
        EXPECT_EQ(picture.Get(x, 5), kLetter) << x;
    for (int x : {7, 8, 9, 10})
        EXPECT_EQ(picture.Get(x, 5), kField) << x;
    // Its stem in the middle column, row 2 of the letter.
    EXPECT_EQ(picture.Get(5, 7), kLetter);
    EXPECT_EQ(picture.Get(4, 7), kField);
    // W's first column at 4 + (10 - 5) / 2 = 6, on the second line (y 13).
    EXPECT_EQ(picture.Get(6, 13), kLetter);
    EXPECT_EQ(picture.Get(5, 13), kField);
    EXPECT_EQ(picture.Get(10, 13), kLetter);
    EXPECT_EQ(picture.Get(11, 13), kField);
}

TEST_F(SignSheetTest, ABadSignListIsRefusedAtItsLine) {
    const struct {
        const char* what;
        const char* lines;
        int line;
        const char* message;
    } cases[] = {
        {"off the sheet's right edge", "sign 40 0 GREAT HALL\n", 5, "runs off the sheet"},
        {"below the sheet", "sign 0 30 KEY\n", 5, "runs off the sheet"},
        {"over another sign", "sign 0 0 KEY\n# spare\nsign 20 10 KEY\n", 7, "touches the sign of line 5"},
        {"no clear pixel between two", "sign 0 0 KEY\nsign 22 0 KEY\n", 6, "touches the sign of line 5"},
        {"small letters", "sign 0 0 Key\n", 5, "the letters A to Z"},
        {"an empty line", "sign 0 0 KEY/\n", 5, "the letters A to Z"},
        {"no corner", "sign KEY\n", 5, "its corner"},
        {"unknown word", "signs 0 0 KEY\n", 5, "unknown word"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        SignSheet sheet;
        problem = SourceProblem();
        EXPECT_FALSE(Read(test.lines, sheet));
        EXPECT_EQ(problem.line, test.line) << problem.Text();
        EXPECT_NE(problem.message.find(test.message), std::string::npos) << problem.Text();
    }
}

// Every sprite frame cut from keepsigns.bmp is one sign, whole: a frame left
// as it was when a sign moved or grew shows half of it, or two.
TEST_F(SignSheetTest, EverySignSpriteOfTheGameShowsOneWholeSign) {
    SignSheet sheet;
    ASSERT_TRUE(ReadSignSheet(kSheetPath, letters, sheet, problem)) << problem.Text();
    const std::string definitions = QV_SOURCE_DIR "/content/game/definitions";
    DIR* dir = opendir(definitions.c_str());
    ASSERT_NE(dir, nullptr);
    int frames = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0)
            continue;
        const std::string text = qvtest::ReadBytes(definitions + "/" + name);
        if (text.find("Sheet=\"keepsigns.bmp\"") == std::string::npos)
            continue;
        for (size_t at = text.find("<Frame "); at != std::string::npos; at = text.find("<Frame ", at + 1)) {
            int x = -1;
            int y = -1;
            int width = -1;
            int height = -1;
            ASSERT_EQ(sscanf(text.c_str() + at, "<Frame X=\"%d\" Y=\"%d\" W=\"%d\" H=\"%d\"", &x, &y, &width, &height),
                      4)
                << name;
            bool whole = false;
            for (const PaintedSign& sign : sheet.signs)
                whole = whole || (sign.x == x && sign.y == y && sign.width == width && sign.height == height);
            EXPECT_TRUE(whole) << name << ": frame " << x << ", " << y << ", " << width << " x " << height;
            ++frames;
        }
    }
    closedir(dir);
    EXPECT_GT(frames, 40);
}

}  // namespace
