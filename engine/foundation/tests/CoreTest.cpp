// The bare core's answers, the core slot with the quit flag, and the version
// comparisons of the binary formats.

#include "engine/foundation/Core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each test starts with an empty slot and a clear quit flag, and leaves the
// process as it found it.
class CoreTest : public ::testing::Test {
protected:
    // Saves whatever object and flag the process had, then empties the slot and clears the flag,
    // so GetInstance starts from the same state in every test.
    void SetUp() override {
        savedCore = NCore::PeekInstance();
        savedQuitting = NCore::IsQuitting();
        NCore::SetInstance(nullptr);
        NCore::SetQuitting(false);
    }

    void TearDown() override {
        // Anything in the slot other than the saved object is taken as the test's own and deleted,
        // so a test that puts a stack object there must empty the slot itself before it ends.
        if (NCore::PeekInstance() != savedCore) {
            delete NCore::PeekInstance();
        }
        NCore::SetInstance(savedCore);
        NCore::SetQuitting(savedQuitting);
    }

    NCore* savedCore = nullptr;
    bool savedQuitting = false;
};

// Overrides only the logs folder, so an answer of "Journal/" shows the call reached this object
// and not the base class.
class GameCore : public NCore {
public:
    const char* GetLogsFolderName() const override { return "Journal/"; }
};

TEST_F(CoreTest, BareCoreAnswersTheDefaults) {
    NCore core;
    const std::pair<const char*, const char*> names[] = {
        {core.GetConfigFolderName(), "Config/"},
        {core.GetLocalizationFolderName(), "Localization/"},
        {core.GetContentDumpFolderName(), "Content Dump/"},
        {core.GetLogsFolderName(), "Logs/"},
        {core.GetModsFolderName(), "Mods/"},
        {core.GetScreenshotFolderName(), "Screenshots/"},
        {core.GetLocalAppDataPathName(), "YOTL Core"},
        {core.GetAppDataBaseFolderName(), "My Games"},
    };
    for (const auto& [answer, expected] : names) {
        EXPECT_STREQ(answer, expected);
    }
    // The publisher name is only required to be non-empty.
    EXPECT_GT(strlen(core.GetPublisherName()), 0u);
    EXPECT_FALSE(core.SupportsRift());
    EXPECT_TRUE(core.IsUTF8());
    EXPECT_TRUE(core.IsCommandLineTool());

    EXPECT_FALSE(core.DoLogging());
    // On the bare core the setter has no visible effect: DoLogging still answers false afterwards.
    core.SetDoLogging(true);
    EXPECT_FALSE(core.DoLogging());

    // Eight bytes holding "unset"; the bare core reports no exception text and leaves the buffer
    // as it was.
    char buffer[8] = "unset";
    EXPECT_FALSE(core.PopulateUnhandledExceptionString(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "unset");
}

TEST_F(CoreTest, GetInstanceFillsAnEmptySlotOnlyBeforeQuitting) {
    // On an empty slot without the quit flag, GetInstance makes a bare core and stores it, so
    // PeekInstance and a second GetInstance return the same pointer; the test then deletes it and
    // empties the slot itself.
    NCore* bare = NCore::GetInstance();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(NCore::PeekInstance(), bare);
    EXPECT_EQ(NCore::GetInstance(), bare);
    delete bare;
    NCore::SetInstance(nullptr);

    // Once quitting, an empty slot stays empty: GetInstance returns null instead of making a new
    // core.
    NCore::SetQuitting(true);
    EXPECT_EQ(NCore::GetInstance(), nullptr);
    EXPECT_EQ(NCore::PeekInstance(), nullptr);
}

TEST_F(CoreTest, TheGameObjectInTheSlotAnswersEveryQuestion) {
    GameCore game;
    NCore::SetInstance(&game);
    EXPECT_EQ(NCore::GetInstance(), &game);
    EXPECT_STREQ(NCore::GetInstance()->GetLogsFolderName(), "Journal/");

    // Shutdown still reaches the game object while the quit flag is set.
    NCore::SetQuitting(true);
    EXPECT_EQ(NCore::GetInstance(), &game);
    // The slot is emptied before the stack object goes out of scope, since TearDown deletes
    // whatever differs from the saved object.
    NCore::SetInstance(nullptr);
    EXPECT_EQ(NCore::GetInstance(), nullptr);
}

TEST_F(CoreTest, VersionAtLeastComparesMajorThenMinor) {
    struct Case {
        int32_t major, minor, atLeastMajor, atLeastMinor;
        bool expected;
    };
    // The major numbers decide unless they are equal: 2.0 is at least 1.9 although 0 is below 9,
    // while 1.2 is at least 1.1 only through the minor numbers.
    const Case cases[] = {
        {1, 1, 1, 1, true}, {1, 0, 1, 1, false}, {2, 0, 1, 9, true},
        {0, 9, 1, 0, false}, {1, 2, 1, 1, true}, {-1, 5, 0, 0, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(VersionAtLeast(test.major, test.minor, test.atLeastMajor, test.atLeastMinor), test.expected)
            << test.major << "." << test.minor << " >= " << test.atLeastMajor << "." << test.atLeastMinor;
    }
}

TEST_F(CoreTest, FileVersionTagComparesSignedPairs) {
    const NFileVersionTag empty;
    EXPECT_EQ(empty.magic, 0u);
    EXPECT_TRUE(empty.Equals(0, 0));

    // The magic made from ".ydd" equals the four bytes '.', 'y', 'd', 'd' copied from memory into
    // a uint32_t, as they would come from a file header; memcpy reads them without an aliasing
    // cast.
    const NFileVersionTag tag(NFileVersionTag::MakeMagic(".ydd"), 1, 2);
    const unsigned char magicBytes[4] = {'.', 'y', 'd', 'd'};
    uint32_t magicFromFile;
    memcpy(&magicFromFile, magicBytes, sizeof(magicFromFile));
    EXPECT_TRUE(tag.MagicIs(magicFromFile));
    EXPECT_FALSE(tag.MagicIs(NFileVersionTag::MakeMagic("ypk.")));

    // Tag 1.2 lies in the range 1.0 to 1.2, whose upper end is included; 1.3 is above it and 0.9
    // below it.
    EXPECT_TRUE(tag.IsWithin(1, 0, 1, 2));
    EXPECT_FALSE(NFileVersionTag(0, 1, 3).IsWithin(1, 0, 1, 2));
    EXPECT_FALSE(NFileVersionTag(0, 0, 9).IsWithin(1, 0, 1, 2));

    struct Case {
        int16_t version, subVersion;
        bool atLeast, atMost, equals;
    };
    // Each case compares the tag 1.2 with the given pair: against 0.99 the tag is at least but not
    // at most, and against 2.-5 the major number 2 alone makes the tag at most.
    const Case cases[] = {
        {1, 2, true, true, true},   {1, 1, true, false, false}, {1, 3, false, true, false},
        {0, 99, true, false, false}, {2, -5, false, true, false}, {1, -1, true, false, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(tag.IsAtLeast(test.version, test.subVersion), test.atLeast) << test.version << "." << test.subVersion;
        EXPECT_EQ(tag.IsAtMost(test.version, test.subVersion), test.atMost) << test.version << "." << test.subVersion;
        EXPECT_EQ(tag.Equals(test.version, test.subVersion), test.equals) << test.version << "." << test.subVersion;
    }
    // Signed: a negative sub-version sorts below 0.
    EXPECT_TRUE(NFileVersionTag(0, 1, 0).IsAtLeast(1, -1));
    EXPECT_FALSE(NFileVersionTag(0, 1, -1).IsAtLeast(1, 0));
}

}  // namespace
