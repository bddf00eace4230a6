// Localised string tables: default tables from a fixture data folder mounted
// as a data source, a shipped language ("French", under a prefix in the same
// folder) and user languages in the per-user "Localization/" folder of a
// temporary XDG_DATA_HOME.

#include "engine/foundation/LocMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace {

// The app-data name and publisher name form the per-user folder "<XDG_DATA_HOME>/Test
// Publisher/Loc Test/" that SetUp builds as appFolder.
class LocCore : public NCore {
public:
    const char* GetLocalAppDataPathName() const override { return "Loc Test"; }
    const char* GetPublisherName() const override { return "Test Publisher"; }
    // Logging on, so tests can read what the manager says.
    bool DoLogging() const override { return true; }
};

// QV_TEST_FIXTURES comes from the build. The trailing '/' is kept because the same string is
// passed to both AddFolder and RemoveFolder.
const char kDataFolder[] = QV_TEST_FIXTURES "/loc/";

NHashedString Name(const char* text) { return NHashedString(text); }

// SetUp points HOME and XDG_DATA_HOME into the temporary folder, installs the test core, mounts
// the fixture folder, then recreates the manager. TearDown undoes these steps in reverse order.
class LocMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = qvtest::MakeTempFolder("/tmp/qv-loc-XXXXXX");
        ASSERT_FALSE(root.empty());
        savedVariables.Save("HOME");
        savedVariables.Save("XDG_DATA_HOME");
        // HOME also points inside the temporary folder, so no path can fall back to the real home
        // folder.
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        appFolder = root + "/Test Publisher/Loc Test/";
        userLocFolder = appFolder + "Localization/";

        savedCore = NCore::PeekInstance();
        NCore::SetInstance(&core);
        NStreamMgr::GetInstance()->AddFolder(kDataFolder);
        // Destroying first ensures that GetInstance builds a fresh manager under the test core and
        // environment, not one left over from another test.
        NLocMgr::DestroyInstance();
        loc = NLocMgr::GetInstance();
    }

    void TearDown() override {
        // The manager is destroyed while the test core is still installed; only then is the saved
        // core put back.
        NLocMgr::DestroyInstance();
        NStreamMgr::GetInstance()->RemoveFolder(kDataFolder);
        NCore::SetInstance(savedCore);
        savedVariables.Restore();
        qvtest::RemoveTree(root);
    }

    // Makes every folder of path up to its last '/'.
    static void MakeFolders(const std::string& path) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }

    void WriteFile(const std::string& path, const std::string& bytes) {
        MakeFolders(path);
        qvtest::WriteBytes(path, bytes);
    }

    // The engine's start-up order: the table of contents, the known languages
    // from the language list, then the default tables.
    void LoadGameTables() {
        for (const char* file : {"Startup.txt", "Menus.txt", "General.txt", "HXB_Strings.txt"})
            loc->AddStringFile(file);
        NINIFile list;
        LoadINIFile(list, "Language List.ini", false, false, false);
        const NINIKeyMap& prefixes = list.base[Name("Prefixes")];
        for (NUtilMapIter<NString, NHashedString> it(prefixes); it.isValid(); it.next())
            loc->AddKnownLanguage(it.current->key.GetString(), it.current->value.c_str());
        loc->SetDefaultPath("", true);
        loc->SetDefaultPath("", false);
    }

    // Returns the looked-up text, or the manager's bracketed "not found" message.
    std::string Text(const char* file, const char* section, const char* key) {
        return loc->GetString(Name(file), Name(section), Name(key)).c_str();
    }

    static std::vector<std::string> ToStrings(const NUtilVector<NString>& names) {
        std::vector<std::string> result;
        for (uint32_t index = 0; index < names.count; ++index)
            result.push_back(names[index].c_str());
        return result;
    }

    std::string root;
    std::string appFolder;
    std::string userLocFolder;
    qvtest::SavedVariables savedVariables;
    LocCore core;
    NCore* savedCore = nullptr;
    NLocMgr* loc = nullptr;
};

// Both spellings stay listed in the order they were added, even though they share one id.
TEST_F(LocMgrTest, StringFileIdsAndStartupFlag) {
    loc->AddStringFile("Startup.txt");
    loc->AddStringFile("startup.txt");
    loc->AddStringFile("Menus.txt");
    NUtilVector<NString> names;
    loc->GetStringFileNames(names);
    EXPECT_EQ(ToStrings(names), (std::vector<std::string>{"Startup.txt", "startup.txt", "Menus.txt"}));

    // Only the exact "Startup" is a startup file: loading startup files reads
    // it alone, and the lower-case entry (same id) is left for the rest.
    loc->SetDefaultPath("", true);
    // After a startup-only load, Menus has no table yet, so the file-level not-found text appears.
    EXPECT_EQ(Text("Startup", "NULL", "Autoglottonym"), "English");
    EXPECT_EQ(Text("Menus", "Options", "Title"), "[File Menus for string Options.Title not found]");
    loc->SetDefaultPath("", false);
    EXPECT_EQ(Text("Menus", "Options", "Title"), "Options");
    // "startup.txt" is not in the fixture folder: its id now names an empty table.
    EXPECT_EQ(Text("Startup", "NULL", "Autoglottonym"), "[String Startup.NULL.Autoglottonym not found]");
}

TEST_F(LocMgrTest, DefaultTablesAndNotFoundTexts) {
    LoadGameTables();
    EXPECT_FALSE(loc->IsLanguageChosen());
    EXPECT_EQ(Text("Menus", "Options", "Greeting"), "Hi there");
    EXPECT_EQ(Text("Startup", "NULL", "SplashText"), "Press start\\nto play");  // escapes stay as read
    EXPECT_EQ(Text("Menus", "Options", "Missing"), "[String Menus.Options.Missing not found]");
    EXPECT_EQ(Text("Nowhere", "Options", "Title"), "[File Nowhere for string Options.Title not found]");

    bool localized = true;
    // localized comes back false because "Back" exists only in the defaults.
    EXPECT_TRUE(loc->HasString(Name("Menus"), Name("Options"), Name("Back"), localized));
    EXPECT_FALSE(localized);
    EXPECT_FALSE(loc->HasString(Name("Menus"), Name("Options"), Name("Missing"), localized));
    EXPECT_FALSE(loc->HasString(Name("Nowhere"), Name("Options"), Name("Title"), localized));

    // The sentinel 7s check that the call writes zeros when no language is chosen.
    uint32_t total = 7;
    uint32_t found = 7;
    EXPECT_EQ(loc->GetLocalizationProgress(total, found), 0.0f);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(found, 0u);
}

TEST_F(LocMgrTest, ShippedLanguageFallsBackKeyByKey) {
    LoadGameTables();
    loc->SetLocalizedPath("French", false);
    EXPECT_TRUE(loc->IsLanguageChosen());
    EXPECT_STREQ(loc->GetLanguageName().c_str(), "French");

    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* text;
        bool has;
        bool localized;
    };
    const Case cases[] = {
        {"Menus", "Options", "Title", "R\xc3\xa9glages", true, true},
        {"Menus", "Options", "Back", "Back", true, false},                         // only in the defaults
        {"Menus", "Main", "Extra", "Seulement en fran\xc3\xa7" "ais", true, true},  // only in French
        {"Menus", "Main", "Nope", "[String Menus.Main.Nope not found]", false, false},
        {"General", "Counts", "One", "Hello", true, false},  // no French file at all
        {"Startup", "NULL", "Autoglottonym", "Fran\xc3\xa7" "ais", true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        EXPECT_EQ(Text(test.file, test.section, test.key), test.text);
        bool localized = false;
        EXPECT_EQ(loc->HasString(Name(test.file), Name(test.section), Name(test.key), localized), test.has);
        EXPECT_EQ(localized, test.localized);
    }

    // Defaults: Startup 2, Menus 7, General 3, HXB_Strings 2 keys; French has
    // 2, 3 (Extra is not a default key), 0 and 1 of them.
    uint32_t total = 0;
    uint32_t found = 0;
    // The progress is found divided by total over the default keys.
    EXPECT_FLOAT_EQ(loc->GetLocalizationProgress(total, found), 6.0f / 14.0f);
    EXPECT_EQ(total, 14u);
    EXPECT_EQ(found, 6u);

    // A startup-only reload keeps only the startup table and its figures.
    loc->SetLocalizedPath("French", true);
    EXPECT_EQ(Text("Menus", "Options", "Title"), "Options");
    EXPECT_EQ(Text("Startup", "NULL", "Autoglottonym"), "Fran\xc3\xa7" "ais");
    loc->GetLocalizationProgress(total, found);
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(found, 2u);

    // A known language whose files are missing reads as empty tables.
    loc->SetLocalizedPath("German", false);
    EXPECT_EQ(Text("Menus", "Options", "Title"), "Options");

    // An empty name removes the chosen language, and the defaults come back.
    loc->SetLocalizedPath("", false);
    EXPECT_FALSE(loc->IsLanguageChosen());
    EXPECT_EQ(Text("Startup", "NULL", "Autoglottonym"), "English");
}

TEST_F(LocMgrTest, UserLanguageFromPerUserFolder) {
    LoadGameTables();
    // Pirate is not in the language list; it is found only as a folder under the per-user
    // localisation folder.
    WriteFile(userLocFolder + "Pirate/Menus.txt", "[Options]\nTitle=Settin's, arr\n");
    {
        LogCapture log;
        loc->SetLocalizedPath("Pirate", false);
        EXPECT_EQ(log.CountLinesWith({"No language"}), 0);
    }
    EXPECT_EQ(Text("Menus", "Options", "Title"), "Settin's, arr");
    EXPECT_EQ(Text("Menus", "Options", "Back"), "Back");

    // The user folder is made when a language is set, even for a new user;
    // a language with no folder there is named in the log.
    qvtest::RemoveTree(userLocFolder);
    {
        LogCapture log;
        loc->SetLocalizedPath("Nobody", false);
        loc->SetLocalizedPath("Nobody", true);  // a start chooses it more than once
        // Two calls with the same missing name produce exactly one matching log line.
        EXPECT_EQ(log.CountLinesWith({"No language \"Nobody\"", "default texts"}), 1);
    }
    struct stat info;
    EXPECT_EQ(stat(userLocFolder.c_str(), &info), 0);
    EXPECT_EQ(Text("Menus", "Options", "Title"), "Options");
}

// Each name that is not plain is rejected outright. Both SetLocalizedPath and
// GetStringsForLanguage then give the default text, never the "escaped" or "nested" files set up
// below.
TEST_F(LocMgrTest, LanguageNameMustBeAPlainFolderName) {
    LoadGameTables();
    // Reachable from the localisation folder only by leaving it.
    WriteFile(appFolder + "Escaped/Menus.txt", "[Options]\nTitle=escaped\n");
    // This file sits in the parent folder reached by the bare "..".
    WriteFile(appFolder + "Menus.txt", "[Options]\nTitle=escaped\n");
    WriteFile(userLocFolder + "Pirate/Menus.txt", "[Options]\nTitle=pirate\n");
    WriteFile(userLocFolder + "Pirate/Old/Menus.txt", "[Options]\nTitle=nested\n");

    for (const char* name : {"../Escaped", "..", ".", "Pirate/../../Escaped", "Pirate/Old", "Pirate\\Old", "/tmp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(NLocMgr::IsPlainLanguageName(name));
        loc->SetLocalizedPath(name, false);
        EXPECT_EQ(Text("Menus", "Options", "Title"), "Options");
        NUtilVector<NString> texts;
        NUtilVector<NLocKey> keys;
        keys.push(NLocKey(Name("Menus"), Name("Options"), Name("Title")));
        loc->GetStringsForLanguage(texts, name, keys);
        ASSERT_EQ(texts.count, 1u);
        EXPECT_STREQ(texts[0].c_str(), "Options");
    }
    EXPECT_TRUE(NLocMgr::IsPlainLanguageName("Pirate"));
    // Spaces, parentheses and multi-byte UTF-8 are still plain names.
    EXPECT_TRUE(NLocMgr::IsPlainLanguageName("Portugu\xc3\xaas (Brasil)"));
    loc->SetLocalizedPath("Pirate", false);
    EXPECT_EQ(Text("Menus", "Options", "Title"), "pirate");
}

TEST_F(LocMgrTest, TestLanguageBlanksFoundTexts) {
    LoadGameTables();
    // "xxx" switches on test mode, not a language; found texts come back blanked while missing
    // ones keep their not-found text.
    loc->ChooseLanguage("xxx", false);
    EXPECT_TRUE(loc->testMode);
    EXPECT_FALSE(loc->IsLanguageChosen());

    struct Case {
        const char* key;
        std::string blanked;
    };
    const Case cases[] = {
        {"Greeting", "XX XXXXX"},
        {"Accent", "XX"},          // C3 A9
        {"Macron", "X\x81"},       // C4 81: 0x81 stays
        {"Title", "XXXXXXX"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        const NString text = loc->GetString(Name("Menus"), Name("Options"), Name(test.key));
        // The comparison uses Length bytes, so every byte of the blanked text is checked, not only
        // up to a NUL.
        EXPECT_EQ(std::string(text.c_str(), size_t(text.Length())), test.blanked);
        EXPECT_EQ(text.CharCount(), int(test.blanked.size()));
    }
    EXPECT_EQ(Text("Menus", "Options", "Missing"), "[String Menus.Options.Missing not found]");
    EXPECT_EQ(Text("Nowhere", "Blank Section", "Blank Key"),
              "[File Nowhere for string Blank Section.Blank Key not found]");

    // Mixed case still selects test mode, while choosing French switches it off.
    loc->ChooseLanguage("XxX", false);
    EXPECT_TRUE(loc->testMode);
    loc->ChooseLanguage("French", false);
    EXPECT_FALSE(loc->testMode);
    EXPECT_EQ(Text("Menus", "Options", "Greeting"), "Salut");
}

TEST_F(LocMgrTest, ReplacementsSpareTheProtectedStringAndClear) {
    LoadGameTables();
    loc->SetLocalizedPath("French", false);
    const NHashedString file = Name("HXB_Strings");
    const NHashedString section = Name("NPC (Jeweller)");

    // For String0011 the call returns false and leaves the text as it was, even though "10"
    // appears in it.
    EXPECT_FALSE(loc->ReplaceInString(file, section, Name("String0011"), NString("10"), NString("99")));
    EXPECT_EQ(Text("HXB_Strings", "NPC (Jeweller)", "String0011"), "Buy a gem for 10 coins");

    EXPECT_TRUE(loc->ReplaceInString(file, section, Name("String0012"), NString("10"), NString("25")));
    EXPECT_EQ(Text("HXB_Strings", "NPC (Jeweller)", "String0012"), "Vendre une gemme pour 25 pi\xc3\xa8" "ces");
    // The default changed too: it shows once the language is gone.
    loc->SetLocalizedPath("", false);
    EXPECT_EQ(Text("HXB_Strings", "NPC (Jeweller)", "String0012"), "Sell a gem for 25 coins");

    // An unknown file returns false, and so does a substring absent from the text.
    EXPECT_FALSE(loc->ReplaceInString(Name("Nowhere"), section, Name("String0012"), NString("a"), NString("b")));
    EXPECT_FALSE(loc->ReplaceInString(file, section, Name("String0012"), NString("absent"), NString("b")));

    // Clearing overrides undoes the replacement in the defaults too, bringing back "10".
    loc->ClearOverrides();
    EXPECT_EQ(Text("HXB_Strings", "NPC (Jeweller)", "String0012"), "Sell a gem for 10 coins");
}

TEST_F(LocMgrTest, LanguageListKnownThenUserFolders) {
    LoadGameTables();
    for (const char* folder : {"Pirate", "english", "French", "Klingon", "Pirate/Old"})
        MakeFolders(userLocFolder + folder + "/");

    NUtilVector<NString> names;
    names.push(NString("stale"));
    // The preset "stale" entry checks that the list is replaced rather than appended to. The
    // "english" and "French" folders add no extra entry, and the nested "Pirate/Old" is not
    // listed.
    loc->GetLanguageList(names);

    // Known languages come in hashed-name order, not alphabetically.
    std::vector<std::string> expected = {"French", "German"};
    if (Name("German") < Name("French"))
        std::swap(expected[0], expected[1]);
    expected.push_back("Klingon");
    expected.push_back("Pirate");
    EXPECT_EQ(ToStrings(names), expected);
}

TEST_F(LocMgrTest, CountsStringsAndWords) {
    loc->AddStringFile("General.txt");
    loc->SetDefaultPath("", false);
    // The 9s are sentinels that the call must overwrite.
    uint32_t strings = 9;
    uint32_t words = 9;
    loc->CountStringsAndWords(strings, words);
    // "Hello"; "two   words"; "line one\nline two" with an escaped line end.
    EXPECT_EQ(strings, 3u);
    EXPECT_EQ(words, 1u + 2u + 3u);
}

TEST_F(LocMgrTest, StringsForAnotherLanguage) {
    LoadGameTables();
    WriteFile(userLocFolder + "Pirate/Startup.txt", "Autoglottonym=Pirate speak\n");

    NUtilVector<NLocKey> keys;
    // Startup keys use a default-constructed section name for pairs that come before any header.
    keys.push(NLocKey(Name("Startup"), NHashedString(), Name("Autoglottonym")));
    keys.push(NLocKey(Name("Menus"), Name("Options"), Name("Back")));
    keys.push(NLocKey(Name("Startup"), NHashedString(), Name("SplashText")));
    keys.push(NLocKey(Name("Menus"), Name("Options"), Name("Nope")));

    NUtilVector<NString> texts;
    loc->GetStringsForLanguage(texts, "French", keys);
    // A key missing from both tables gives an empty string here, not the bracketed not-found text.
    EXPECT_EQ(ToStrings(texts), (std::vector<std::string>{"Fran\xc3\xa7" "ais", "Back", "Appuyez sur start", ""}));

    loc->GetStringsForLanguage(texts, "Pirate", keys);
    // Pirate's own file supplies only Autoglottonym; the other keys fall back to the defaults.
    EXPECT_EQ(ToStrings(texts), (std::vector<std::string>{"Pirate speak", "Back", "Press start\\nto play", ""}));

    // The manager's own tables stay as they were.
    EXPECT_FALSE(loc->IsLanguageChosen());
    EXPECT_EQ(Text("Startup", "NULL", "Autoglottonym"), "English");
}

}  // namespace
