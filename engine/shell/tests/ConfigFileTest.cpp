// The configuration registry on its own: registration and callbacks, text
// conversion and reset, the console's descriptions, and "Config.ini" written
// and read on real files in a temporary folder, including a write that fails
// part-way.

#include "engine/shell/ConfigFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Vector.h"
#include "engine/shell/tests/ConsoleTestSupport.h"
#include "engine/shell/tests/HashedNameSupport.h"

namespace {

using qvtest::Name;

// A core with logging on, so the registry's log lines reach standard output.
class LoggingCore : public NCore {
public:
    const char* GetLocalAppDataPathName() const override { return "Config Test"; }
    const char* GetPublisherName() const override { return "Test Publisher"; }
    bool DoLogging() const override { return true; }
};

// Storage owned by the test, as a game object's members would be.
struct Settings {
    int32_t count = -1;
    float speed = -1.0f;
    bool enabled = false;
    NHashedString title;
    NVec4 tint;
    int32_t level = -1;
};

int gCountCalls = 0;
int gSpeedCalls = 0;
void OnCountChanged() { ++gCountCalls; }
void OnSpeedChanged() { ++gSpeedCalls; }

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is emptied before anything else, so no variable or pointer from an earlier
        // test survives into this one.
        NConfigFile::Clear();
        // The core in place before the test is kept so that TearDown can put it back.
        savedCore = NCore::PeekInstance();
        NCore::SetInstance(&core);
        // Dropping the logger lets logging start afresh under this test's core rather than one
        // built earlier.
        NLogger::DestroyInstance();
        // The callback counters start at zero, so each test counts calls from its own
        // registrations.
        gCountCalls = 0;
        gSpeedCalls = 0;
    }

    void TearDown() override
    {
        // The registry is cleared while settings still exists, since it holds pointers into
        // settings; only then is the old core restored.
        NConfigFile::Clear();
        NLogger::DestroyInstance();
        NCore::SetInstance(savedCore);
    }

    // Unsectioned "CfgCount" and "CfgSpeed", then [CfgSection] with one of
    // each other type.
    void RegisterAll()
    {
        // An empty NHashedString names the unsectioned part, which descriptions, listings and log
        // lines show as NULL.
        NConfigFile::RegisterInt(NHashedString(), Name("CfgCount"), &settings.count, 3, OnCountChanged);
        NConfigFile::RegisterFloat(NHashedString(), Name("CfgSpeed"), &settings.speed, 0.05f, OnSpeedChanged);
        NConfigFile::RegisterBool(Name("CfgSection"), Name("CfgEnabled"), &settings.enabled, true, nullptr);
        NConfigFile::RegisterString(Name("CfgSection"), Name("CfgTitle"), &settings.title, Name("Plain"), nullptr);
        NConfigFile::RegisterVec4(Name("CfgSection"), Name("CfgTint"), &settings.tint, 0.0f, 0.0f, 0.0f, 1.0f,
                                  nullptr);
    }

    TempUserFolder folder;
    LoggingCore core;
    // The core that was installed before this test, restored in TearDown.
    NCore* savedCore = nullptr;
    Settings settings;
};

TEST_F(ConfigFileTest, RegistrationWritesDefaultsAndRunsCallbacksOnEveryChange)
{
    // Each Settings field starts at a value that no default uses, so the checks below prove that
    // registration wrote every default through its pointer.
    RegisterAll();
    EXPECT_EQ(settings.count, 3);
    EXPECT_FLOAT_EQ(settings.speed, 0.05f);
    EXPECT_TRUE(settings.enabled);
    EXPECT_STREQ(settings.title.GetString(), "Plain");
    EXPECT_EQ(settings.tint.w, 1.0f);
    EXPECT_EQ(gCountCalls, 1) << "the callback runs once at registration";

    // Variable names match in any case: "cfgcount" and "CFGCOUNT" both reach "CfgCount". Each set
    // and each reset runs the callback once more, taking the count from 1 to 2 to 3.
    EXPECT_TRUE(NConfigFile::SetConfigFromText(NHashedString(), Name("cfgcount"), "9"));
    EXPECT_EQ(settings.count, 9);
    EXPECT_EQ(gCountCalls, 2);
    EXPECT_TRUE(NConfigFile::ResetVariable(NHashedString(), Name("CFGCOUNT")));
    EXPECT_EQ(settings.count, 3);
    EXPECT_EQ(gCountCalls, 3);

    // A name no variable has changes nothing and creates nothing.
    EXPECT_FALSE(NConfigFile::SetConfigFromText(NHashedString(), Name("CfgMissing"), "1"));
    EXPECT_FALSE(NConfigFile::HasVariable(NHashedString(), Name("CfgMissing")));
    // CfgCount exists only in the unsectioned part, so a lookup under CfgSection finds nothing to
    // reset.
    EXPECT_FALSE(NConfigFile::ResetVariable(Name("CfgSection"), Name("CfgCount")));

    const std::string path = folder.Path("Config.ini");
    // Keys that come before any header belong to the unsectioned part. Lines take the form "key:
    // value" and end in CRLF.
    WriteBytes(path, "CfgCount: 12\r\nCfgSpeed: 2.5\r\n");
    NConfigFile::Load(path.c_str());
    EXPECT_EQ(settings.count, 12);
    EXPECT_FLOAT_EQ(settings.speed, 2.5f);
    EXPECT_EQ(gCountCalls, 4) << "a loaded value runs the callback";
    // The speed callback has run twice: once at registration and once for the loaded value.
    EXPECT_EQ(gSpeedCalls, 2);
}

TEST_F(ConfigFileTest, TextConversionByTypeKeepsTheOldValueWhenNothingParses)
{
    RegisterAll();
    // One text set on one variable, with its resulting description.
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // the variable's description after the set
    };
    // Each set starts from the registered defaults.
    const Case cases[] = {
        {"CfgCount", "42", "    CfgCount: 42* (default: 3)"},
        {"CfgCount", "-7 apples", "    CfgCount: -7* (default: 3)"},
        {"CfgCount", "99999999999", "    CfgCount: 3"},
        {"CfgCount", "-99999999999", "    CfgCount: 3"},
        {"CfgCount", "2147483647", "    CfgCount: 2147483647* (default: 3)"},
        {"CfgCount", "apples", "    CfgCount: 3"},
        {"CfgCount", "", "    CfgCount: 3"},
        {"CfgSpeed", "1e3", "    CfgSpeed: 1000.000000* (default: 0.050000)"},
        {"CfgSpeed", "0.0500001", "    CfgSpeed: 0.050000"},
        {"CfgSpeed", "nan", "    CfgSpeed: 0.050000"},
        {"CfgSpeed", "1e99", "    CfgSpeed: 0.050000"},
        {"CfgSpeed", "fast", "    CfgSpeed: 0.050000"},
        {"CfgEnabled", "off", "    CfgEnabled: false* (default: true)"},
        {"CfgEnabled", "N", "    CfgEnabled: false* (default: true)"},
        {"CfgEnabled", "0", "    CfgEnabled: false* (default: true)"},
        {"CfgEnabled", "12", "    CfgEnabled: true"},
        {"CfgEnabled", "maybe", "    CfgEnabled: true"},
        {"CfgTitle", "Other words", "    CfgTitle: Other words* (default: Plain)"},
        {"CfgTitle", "", "    CfgTitle: * (default: Plain)"},
        {"CfgTint", "1,2", "    CfgTint: 1.000000,2.000000,0.000000,0.000000* (default: 0.000000,0.000000,0.000000,1.000000)"},
        {"CfgTint", "0.5, 0.25, 1, 1", "    CfgTint: 0.500000,0.250000,1.000000,1.000000* (default: 0.000000,0.000000,0.000000,1.000000)"},
        {"CfgTint", "red", "    CfgTint: 0.000000,0.000000,0.000000,1.000000"},
    };
    // Both ResetSection calls return every variable to its default, so each case starts from the
    // registered values and not from the previous case.
    for (const Case& c : cases) {
        NConfigFile::ResetSection(NHashedString());
        NConfigFile::ResetSection(Name("CfgSection"));
        // Only CfgCount and CfgSpeed live in the unsectioned part; RegisterAll put the rest under
        // CfgSection.
        const NHashedString section = (std::string(c.name) == "CfgCount" || std::string(c.name) == "CfgSpeed")
                                          ? NHashedString()
                                          : Name("CfgSection");
        // The set returns true for every case, even when the text is not understood, because the
        // variable exists. The unchanged description is what shows that the old value was kept.
        EXPECT_TRUE(NConfigFile::SetConfigFromText(section, Name(c.name), c.text)) << c.name << " " << c.text;
        NString description;
        // With false, the description is the bare name indented by four spaces. A "*" and the
        // default are added only when the value differs from the default.
        NConfigFile::DescribeVariable(section, Name(c.name), description, false);
        // Some traced cases: "-7 apples" takes its leading number. "99999999999" is beyond
        // 2147483647 and is rejected. "12" is not a boolean, so true stays. "1,2" gives 1,2,0,0,
        // with missing parts set to zero and not taken from the default's w of 1. "0.0500001" is
        // stored but still counts as unchanged.
        EXPECT_STREQ(description.c_str(), c.expected) << c.name << " = \"" << c.text << "\"";
    }
}

TEST_F(ConfigFileTest, UnparsedValueIsLoggedAndRunsNoCallback)
{
    RegisterAll();
    // A value of 8 differs from the default of 3, so the kept value can be told apart from a
    // reset.
    NConfigFile::SetConfigFromText(NHashedString(), Name("CfgCount"), "8");
    const int callsBefore = gCountCalls;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(NConfigFile::SetConfigFromText(NHashedString(), Name("CfgCount"), "lots"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.count, 8);
    // No callback runs, because the variable did not change.
    EXPECT_EQ(gCountCalls, callsBefore);
    // The log line names the unsectioned part as [NULL].
    EXPECT_NE(output.find("Config value \"lots\" for [NULL].CfgCount not understood; kept the old value"),
              std::string::npos)
        << output;
}

TEST_F(ConfigFileTest, DefaultInAnyCaseResetsEveryTypeAndIsNotTakenAsText)
{
    RegisterAll();
    NConfigFile::SetConfigFromText(Name("CfgSection"), Name("CfgTitle"), "Changed");
    NConfigFile::SetConfigFromText(Name("CfgSection"), Name("CfgTint"), "1,1,1,1");
    NConfigFile::SetConfigFromText(NHashedString(), Name("CfgSpeed"), "3");
    // "DeFault" resets the title to "Plain" and is not stored as the new title text.
    EXPECT_TRUE(NConfigFile::SetConfigFromText(Name("CfgSection"), Name("CfgTitle"), "DeFault"));
    // Section names also match in any case: "cfgsection" finds CfgSection. "DEF" resets the vector
    // as "default" does.
    EXPECT_TRUE(NConfigFile::SetConfigFromText(Name("cfgsection"), Name("CfgTint"), "DEF"));
    EXPECT_TRUE(NConfigFile::SetConfigFromText(NHashedString(), Name("CfgSpeed"), "default"));
    EXPECT_STREQ(settings.title.GetString(), "Plain");
    EXPECT_EQ(settings.tint.x, 0.0f);
    EXPECT_EQ(settings.tint.w, 1.0f);
    EXPECT_FLOAT_EQ(settings.speed, 0.05f);
    EXPECT_EQ(gSpeedCalls, 3) << "registration, set, reset";
}

TEST_F(ConfigFileTest, ChangedComparesFloatsRelativeToTheSmallerMagnitude)
{
    float value = 0.0f;
    // Registration writes the default 1000 into value. Later assignments to value are what Changed
    // compares against that default.
    NConfigFile::RegisterFloat(NHashedString(), Name("CfgRatio"), &value, 1000.0f, nullptr);
    float zeroDefault = 0.0f;
    NConfigFile::RegisterFloat(NHashedString(), Name("CfgZero"), &zeroDefault, 0.0f, nullptr);
    NVec4 vector;
    NConfigFile::RegisterVec4(NHashedString(), Name("CfgVector"), &vector, 0.0f, 0.0f, 0.0f, 1.0f, nullptr);
    // FindVariable returns a reference into the registry. Changed reads the current value through
    // the registered pointer, so assigning the local variable between calls is enough.
    NConfigFile::ConfigVariable& ratio = NConfigFile::FindVariable(NHashedString(), Name("CfgRatio"));

    struct Case {
        float current;
        bool changed;
    };
    // Against the default 1000, a difference of 0.005 (0.000005 of the magnitude) is unchanged,
    // while 0.02 (0.00002) and 1 are changed. At 0 the smaller magnitude is zero, so any
    // difference counts.
    const Case cases[] = {{1000.0f, false}, {1000.005f, false}, {1000.02f, true}, {999.0f, true}, {0.0f, true}};
    for (const Case& c : cases) {
        value = c.current;
        EXPECT_EQ(ratio.Changed(), c.changed) << c.current;
    }
    NConfigFile::ConfigVariable& zero = NConfigFile::FindVariable(NHashedString(), Name("CfgZero"));
    EXPECT_FALSE(zero.Changed());
    // This writes the variable's current value through its registered address; the default stays
    // 0.
    zeroDefault = 1e-20f;
    EXPECT_TRUE(zero.Changed()) << "any non-zero value differs from a zero default";

    NConfigFile::ConfigVariable& vec = NConfigFile::FindVariable(NHashedString(), Name("CfgVector"));
    // The vector does not follow the lone float's rule. An x of 0.001 against a default x of 0
    // still reads as unchanged, while 0.01 reads as changed.
    vector = NVec4(0.001f, 0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(vec.Changed());
    vector = NVec4(0.01f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(vec.Changed());
}

TEST_F(ConfigFileTest, SaveWritesRegistryOrderWithHeadersAndReadsBackTheSameValues)
{
    RegisterAll();
    // A name registered twice in one section is written twice and set together.
    NConfigFile::RegisterInt(Name("CfgSection"), Name("CfgLevel"), &settings.level, 1, nullptr);
    // A second storage under the same name gets its own default of 2. A later set by name reaches
    // both, as the check that secondLevel becomes 7 shows.
    int32_t secondLevel = -1;
    NConfigFile::RegisterInt(Name("CfgSection"), Name("CfgLevel"), &secondLevel, 2, nullptr);
    // A lookup of an unknown name makes a variable of type none: never written.
    NConfigFile::GetInt(Name("CfgSection"), Name("CfgUnknown"));
    // An empty title is saved as "CfgTitle: " with nothing after the colon, and it loads back as
    // empty.
    NConfigFile::SetConfigFromText(Name("CfgSection"), Name("CfgTitle"), "");

    const std::string path = folder.Path("Config.ini");
    ASSERT_TRUE(NConfigFile::Save(path.c_str()));
    // Unsectioned keys come first with no header, then a blank line, then each section's header
    // and its keys in registration order. The file separates vector parts with a comma and a
    // space, unlike the bare commas of descriptions.
    const std::string expected =
        "CfgCount: 3\r\n"
        "CfgSpeed: 0.050000\r\n"
        "\r\n"
        "[CfgSection]\r\n"
        "CfgEnabled: true\r\n"
        "CfgTitle: \r\n"
        "CfgTint: 0.000000, 0.000000, 0.000000, 1.000000\r\n"
        "CfgLevel: 1\r\n"
        "CfgLevel: 2\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    // Save goes through a ".tmp" file beside the target, and none is left after it succeeds.
    EXPECT_FALSE(EntryExists(path + ".tmp"));

    // Changed values come back from the file exactly.
    NConfigFile::SetConfigFromText(NHashedString(), Name("CfgSpeed"), "0.125");
    NConfigFile::SetConfigFromText(Name("CfgSection"), Name("CfgTint"), "0.1,0.2,0.3,0.4");
    NConfigFile::SetConfigFromText(Name("CfgSection"), Name("CfgLevel"), "7");
    EXPECT_EQ(secondLevel, 7);
    ASSERT_TRUE(NConfigFile::Save(path.c_str()));
    // The tint is compared exactly after the round trip, so the six-decimal text must read back as
    // the same floats.
    const NVec4 savedTint = settings.tint;
    // Resetting both sections before the load makes sure the checked values come from the file and
    // not from memory.
    NConfigFile::ResetSection(NHashedString());
    NConfigFile::ResetSection(Name("CfgSection"));
    NConfigFile::Load(path.c_str());
    EXPECT_FLOAT_EQ(settings.speed, 0.125f);
    EXPECT_EQ(settings.tint.x, savedTint.x);
    EXPECT_EQ(settings.tint.w, savedTint.w);
    EXPECT_EQ(settings.level, 7);
    EXPECT_EQ(secondLevel, 7);
    EXPECT_STREQ(settings.title.GetString(), "");
}

TEST_F(ConfigFileTest, LoadAppliesLinesInFileOrderAndKeepsUnknownSectionsAsBareHeaders)
{
    RegisterAll();
    const std::string path = folder.Path("Config.ini");
    // A few raw bytes come before the first key, and "cfgcount" still matches. The file also
    // contains a comment line, a key that uses "=", an explicit [NULL] header, a repeated section,
    // and a section that no setting uses.
    WriteBytes(path,
               "\xEF\xBB\xBF"
               "cfgcount: 5\r\n"
               "; a comment\r\n"
               "[NULL]\r\n"
               "CfgSpeed = 4.5\r\n"
               "[CfgSection]\r\n"
               "CfgEnabled: no\r\n"
               "CfgNobody: 1\r\n"
               "CfgTint: 1,2\r\n"
               "[CfgSection]\r\n"
               "CfgEnabled: yes\r\n"
               "[CfgEmpty]\r\n"
               "CfgCount: 77\r\n");
    testing::internal::CaptureStdout();
    NConfigFile::Load(path.c_str());
    const std::string output = testing::internal::GetCapturedStdout();
    // What the file holds that no setting takes is said, once each.
    for (const char* line : {"Config key [CfgSection].CfgNobody is not a setting; ignored\r\n",
                             "Config key [CfgEmpty].CfgCount is not a setting; ignored\r\n"}) {
        const size_t at = output.find(line);
        EXPECT_NE(at, std::string::npos) << line << output;
        // A second search, started after the first hit, must fail, so each unknown key is logged
        // exactly once.
        EXPECT_EQ(output.find(line, at + 1), std::string::npos) << line << output;
    }
    // CfgEnabled appears twice but is a real setting, so no "not a setting" line names it.
    EXPECT_EQ(output.find("CfgEnabled is not"), std::string::npos) << output;
    EXPECT_EQ(settings.count, 5) << "a key before any header sets the unsectioned variable";
    EXPECT_FLOAT_EQ(settings.speed, 4.5f) << "so does a key under [NULL]";
    EXPECT_TRUE(settings.enabled) << "the later line wins";
    EXPECT_EQ(settings.tint.x, 1.0f);
    EXPECT_EQ(settings.tint.y, 2.0f);
    EXPECT_EQ(settings.tint.z, 0.0f);
    // "1,2" leaves z and w at zero, not at the default's w of 1.
    EXPECT_EQ(settings.tint.w, 0.0f);

    ASSERT_TRUE(NConfigFile::Save(path.c_str()));
    const std::string written = ReadBytes(path);
    // Saving keeps the unknown section as a header with no keys after a blank line, and drops the
    // unknown key CfgNobody.
    EXPECT_NE(written.find("CfgTint: 1.000000, 2.000000, 0.000000, 0.000000\r\n\r\n[CfgEmpty]\r\n"),
              std::string::npos)
        << written;
    // 14 is the length of "\r\n[CfgEmpty]\r\n", so the bare header is the file's last line.
    EXPECT_EQ(written.substr(written.size() - 14), "\r\n[CfgEmpty]\r\n");
    EXPECT_EQ(written.find("CfgNobody"), std::string::npos);
}

TEST_F(ConfigFileTest, AFileOfKeysThatAreNotSettingsIsSaidInAFewLogLines)
{
    RegisterAll();
    const std::string path = folder.Path("Config.ini");
    std::string text = "CfgCount: 6\r\n";
    for (int i = 0; i < 5000; ++i)
        text += "Junk" + std::to_string(i) + ": 1\r\n";
    // 5000 unknown keys sit between two real settings, and both settings must still take effect.
    WriteBytes(path, text + "[CfgSection]\r\nCfgEnabled: no\r\n");
    testing::internal::CaptureStdout();
    NConfigFile::Load(path.c_str());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.count, 6);
    EXPECT_FALSE(settings.enabled) << "the settings after the junk still load";
    size_t named = 0;
    for (size_t at = output.find("is not a setting; ignored"); at != std::string::npos;
         at = output.find("is not a setting; ignored", at + 1))
        ++named;
    // Only the first 20 unknown keys, Junk0 to Junk19, are named one by one. The other 5000 - 20 =
    // 4980 are counted in a single line that carries the file's path.
    EXPECT_EQ(named, 20u);
    EXPECT_NE(output.find("[NULL].Junk19 is not a setting"), std::string::npos);
    EXPECT_NE(output.find("Config file " + path + ": 4980 more keys that are not settings; ignored\r\n"),
              std::string::npos)
        << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
}

TEST_F(ConfigFileTest, AFileLargerThanSixteenMegabytesKeepsTheSettingsAtItsStart)
{
    RegisterAll();
    const std::string path = folder.Path("Config.ini");
    // The player's settings, then lines of a megabyte each past the limit;
    // the last setting stands on the line the limit cuts.
    std::string text = "CfgCount: 9\r\n[CfgSection]\r\nCfgTitle: Kept\r\n[CfgJunk]\r\n";
    // Each junk line is "Junk: " plus 1048576 bytes of 'x' plus CRLF, 1048584 bytes in all.
    const std::string junk = "Junk: " + std::string(1024 * 1024, 'x') + "\r\n";
    // Lines are added only while the next one still fits, so the text stays below 16777216 bytes
    // here.
    while (text.size() + junk.size() < 16u * 1024u * 1024u)
        text += junk;
    text += "[CfgSection]\r\nCfgEnabled: no ";
    // The 'y' run brings the text to 16777216 + 1024 bytes before its CRLF. The limit therefore
    // falls inside the CfgEnabled line, and enabled keeps its default of true.
    text += std::string(16u * 1024u * 1024u - text.size() + 1024u, 'y') + "\r\n";
    WriteBytes(path, text);
    ASSERT_GT(text.size(), 16u * 1024u * 1024u);
    testing::internal::CaptureStdout();
    NConfigFile::Load(path.c_str());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.count, 9);
    EXPECT_EQ(settings.title, Name("Kept"));
    EXPECT_TRUE(settings.enabled) << "a line cut by the limit is not read";
    EXPECT_NE(output.find("Config file " + path + " is larger than 16777216 bytes; only the lines within them are "
                          "read\r\n"),
              std::string::npos)
        << output.substr(0, 2000);
    // Written at exit, the file keeps them.
    ASSERT_TRUE(NConfigFile::Save(path.c_str()));
    // The save writes from the registry, so settings read before the limit survive the truncated
    // load.
    EXPECT_NE(ReadBytes(path).find("CfgCount: 9\r\n"), std::string::npos);
}

TEST_F(ConfigFileTest, MissingFileIsCreatedFromTheCurrentValues)
{
    RegisterAll();
    NConfigFile::SetConfigFromText(NHashedString(), Name("CfgCount"), "21");
    const std::string path = folder.Path("Config.ini");
    ASSERT_FALSE(EntryExists(path));
    // The path does not exist yet, so Load writes a new file from the current values; the earlier
    // set of 21 is its first line.
    NConfigFile::Load(path.c_str());
    // 14 is the length of "CfgCount: 21\r\n".
    EXPECT_EQ(ReadBytes(path).substr(0, 14), "CfgCount: 21\r\n");
    EXPECT_EQ(gCountCalls, 2) << "creating the file changes nothing";
}

TEST_F(ConfigFileTest, FailedWriteLeavesTheOldFile)
{
    RegisterAll();
    const std::string path = folder.Path("Config.ini");
    const std::string old = "CfgCount: 4\r\n";
    WriteBytes(path, old);
    NConfigFile::SetConfigFromText(NHashedString(), Name("CfgCount"), "6");

    // The temporary file cannot be created (a full disk or a read-only
    // folder fail the same way; the file helpers' tests make those): the
    // user hears of it.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    testing::internal::CaptureStderr();
    // The failed save returns false, and its message on standard error names the target path. The
    // target's bytes stay as the old "CfgCount: 4".
    EXPECT_FALSE(NConfigFile::Save(path.c_str()));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Cannot save \"" + path + "\""), std::string::npos) << errors;
    EXPECT_EQ(ReadBytes(path), old);
    // The directory is removed so that the next save can create its temporary file.
    rmdir((path + ".tmp").c_str());

    // A killed save's temporary file is no obstacle.
    WriteBytes(path + ".tmp", "CfgCount: 9\r\n");
    ASSERT_TRUE(NConfigFile::Save(path.c_str()));
    // 13 is the length of "CfgCount: 6\r\n". The registry's 6 reaches the target, not the stale
    // temporary file's 9.
    EXPECT_EQ(ReadBytes(path).substr(0, 13), "CfgCount: 6\r\n");
    EXPECT_FALSE(EntryExists(path + ".tmp"));
}

TEST_F(ConfigFileTest, DescriptionsAndListings)
{
    RegisterAll();
    NConfigFile::RegisterInt(Name("CfgSection"), Name("CfgLevel"), &settings.level, 1, nullptr);
    // The same name and pointer registered twice still make two entries, and the listing shows
    // both.
    NConfigFile::RegisterInt(Name("CfgSection"), Name("CfgLevel"), &settings.level, 1, nullptr);
    NConfigFile::SetConfigFromText(Name("CfgSection"), Name("CfgEnabled"), "false");
    NConfigFile::SetConfigFromText(NHashedString(), Name("CfgSpeed"), "2");

    NString text;
    NConfigFile::DescribeVariable(NHashedString(), Name("CfgSpeed"), text, true);
    // With true, the description carries a "Section." prefix and no indent.
    EXPECT_STREQ(text.c_str(), "NULL.CfgSpeed: 2.000000* (default: 0.050000)");

    NUtilVector<NString> lines;
    NConfigFile::ListSection(Name("CfgSection"), lines);
    std::vector<std::string> listed;
    for (uint32_t i = 0; i < lines.count; ++i)
        listed.push_back(lines[i].c_str());
    EXPECT_EQ(listed, (std::vector<std::string>{"    CfgEnabled: false* (default: true)", "    CfgTitle: Plain",
                                                "    CfgTint: 0.000000,0.000000,0.000000,1.000000",
                                                "    CfgLevel: 1", "    CfgLevel: 1"}));

    NUtilVector<NString> sections;
    NConfigFile::ListSections(sections);
    // There are two sections, the unsectioned part shown as "    NULL" followed by CfgSection, in
    // the order they were first registered.
    ASSERT_EQ(sections.count, 2u);
    EXPECT_STREQ(sections[0].c_str(), "    NULL");
    EXPECT_STREQ(sections[1].c_str(), "    CfgSection");

    NUtilVector<NString> deltas;
    // Only values that differ from their defaults are listed, in the prefixed form that
    // DescribeVariable gives with true.
    NConfigFile::ListDeltas(deltas);
    ASSERT_EQ(deltas.count, 2u);
    EXPECT_STREQ(deltas[0].c_str(), "NULL.CfgSpeed: 2.000000* (default: 0.050000)");
    EXPECT_STREQ(deltas[1].c_str(), "CfgSection.CfgEnabled: false* (default: true)");
}

TEST_F(ConfigFileTest, RangesAndTypedAccessors)
{
    RegisterAll();
    // SetRange takes step, minimum and maximum in the same order that GetRange hands them back,
    // and GetRange adds the default and the current value.
    NConfigFile::SetRange(NHashedString(), Name("CfgSpeed"), 0.25f, -5.0f, 5.0f);
    NConfigFile::SetConfigFromText(NHashedString(), Name("CfgSpeed"), "1.5");
    float step = 0, minimum = 0, maximum = 0, defaultValue = 0, current = 0;
    NConfigFile::GetRange(NHashedString(), Name("CfgSpeed"), step, minimum, maximum, defaultValue, current);
    EXPECT_EQ(step, 0.25f);
    EXPECT_EQ(minimum, -5.0f);
    EXPECT_EQ(maximum, 5.0f);
    EXPECT_FLOAT_EQ(defaultValue, 0.05f);
    EXPECT_EQ(current, 1.5f);

    EXPECT_EQ(NConfigFile::GetNumSections(), 2u);
    EXPECT_EQ(NConfigFile::GetSectionName(1), Name("CfgSection"));
    // An index past the two sections yields the empty name.
    EXPECT_EQ(NConfigFile::GetSectionName(9), NHashedString());
    // Variables are counted from 0 in registration order (CfgEnabled, CfgTitle, CfgTint), so index
    // 2 is CfgTint.
    EXPECT_EQ(NConfigFile::GetVariableName(Name("CfgSection"), 2), Name("CfgTint"));
    EXPECT_EQ(NConfigFile::GetVariableType(Name("CfgSection"), Name("CfgTitle")), ConfigType_String);
    EXPECT_EQ(NConfigFile::GetInt(NHashedString(), Name("CfgCount")), 3);
    EXPECT_EQ(NConfigFile::GetFloat(NHashedString(), Name("CfgSpeed")), 1.5f);
    EXPECT_TRUE(NConfigFile::GetBool(Name("CfgSection"), Name("CfgEnabled")));
    EXPECT_EQ(NConfigFile::GetString(Name("CfgSection"), Name("CfgTitle")), Name("Plain"));
    EXPECT_EQ(NConfigFile::GetVec4(Name("CfgSection"), Name("CfgTint")).w, 1.0f);
    // Asking a string variable for an int gives 0 and not an error.
    EXPECT_EQ(NConfigFile::GetInt(Name("CfgSection"), Name("CfgTitle")), 0) << "wrong type reads as zero";
}

// What the range callback saw, value by value.
float gRangedValue = 0.0f;
// Each entry is the value as it stood when the callback ran, so the test can check that no value
// outside the range ever reached it.
std::vector<float> gRangedSeen;
void OnRangedChanged() { gRangedSeen.push_back(gRangedValue); }

TEST_F(ConfigFileTest, LoadBringsNumbersIntoTheirRangeWithOneLogLineEach)
{
    RegisterAll();
    NConfigFile::RegisterFloat(Name("CfgSection"), Name("CfgRanged"), &gRangedValue, 0.5f, OnRangedChanged);
    // Step 0.1, minimum 0, maximum 1, with the default 0.5 inside.
    NConfigFile::SetRange(Name("CfgSection"), Name("CfgRanged"), 0.1f, 0.0f, 1.0f);
    // An integer range between whole numbers holds the whole numbers inside it.
    NConfigFile::SetRange(NHashedString(), Name("CfgCount"), 1.0f, 1.5f, 10.0f);

    struct Case {
        const char* text;  // the "Config.ini" lines
        float ranged;
        int32_t count;
        const char* logged;  // null: no line
    };
    // Traced cases: 1e30 is above 1, so 1 is used. -5 is below 0, so 0 is used. -2147483648 is
    // below 1.5, and the nearest whole number inside the range is 2. 11 becomes 10. Values on a
    // bound, 1 and 10, pass with no log line.
    const Case cases[] = {
        {"[CfgSection]\r\nCfgRanged: 1e30\r\n", 1.0f, 3,
         "Config value \"1e30\" for [CfgSection].CfgRanged is outside 0 to 1; 1.000000 is used"},
        {"[CfgSection]\r\nCfgRanged: -5\r\n", 0.0f, 3,
         "Config value \"-5\" for [CfgSection].CfgRanged is outside 0 to 1; 0.000000 is used"},
        {"[CfgSection]\r\nCfgRanged: 1\r\n", 1.0f, 3, nullptr},
        {"CfgCount: -2147483648\r\n", 0.5f, 2,
         "Config value \"-2147483648\" for [NULL].CfgCount is outside 1.5 to 10; 2 is used"},
        {"CfgCount: 11\r\n", 0.5f, 10, "Config value \"11\" for [NULL].CfgCount is outside 1.5 to 10; 10 is used"},
        {"CfgCount: 10\r\n", 0.5f, 10, nullptr},
    };
    const std::string path = folder.Path("Config.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both variables go back to their defaults, 0.5 and 3, before each file, so a case that
        // touches only one finds the other at its default.
        NConfigFile::ResetVariable(Name("CfgSection"), Name("CfgRanged"));
        NConfigFile::ResetVariable(NHashedString(), Name("CfgCount"));
        gRangedSeen.clear();
        WriteBytes(path, c.text);
        testing::internal::CaptureStdout();
        NConfigFile::Load(path.c_str());
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(gRangedValue, c.ranged);
        EXPECT_EQ(settings.count, c.count);
        for (float seen : gRangedSeen)
            EXPECT_TRUE(seen >= 0.0f && seen <= 1.0f) << "the callback saw " << seen;
        size_t lines = 0;
        for (size_t at = output.find("Config value"); at != std::string::npos; at = output.find("Config value", at + 1))
            ++lines;
        // Each out-of-range value gives exactly one "Config value" line, and an in-range value
        // gives none.
        EXPECT_EQ(lines, c.logged != nullptr ? 1u : 0u) << output;
        if (c.logged != nullptr) {
            EXPECT_NE(output.find(c.logged), std::string::npos) << output;
        }

        // What is saved is the value in effect.
        ASSERT_TRUE(NConfigFile::Save(path.c_str()));
        // The saved count is the clamped value, so the file no longer holds the rejected text.
        EXPECT_NE(ReadBytes(path).find("CfgCount: " + std::to_string(c.count) + "\r\n"), std::string::npos);
    }

    // The console may still set any value: the range bounds the file alone.
    EXPECT_TRUE(NConfigFile::SetConfigFromText(Name("CfgSection"), Name("CfgRanged"), "7"));
    // The console's 7 stands even though it lies outside 0 to 1.
    EXPECT_EQ(gRangedValue, 7.0f);
}

}  // namespace
