#pragma once
// NLocMgr: the localised string tables. Every text the player reads is
// addressed by three hashed names (file, section, key) and looked up here.
//
// String files are INI text (one table per file, its id the file name
// without its four-byte extension). The default tables come through the data
// sources; the tables of the chosen language replace them key by key. A
// language from the language list reads its files through the data sources
// under its prefix; any other language reads "<language>/<file>" from the
// per-user localisation folder, and must then be a plain folder name.
//
// Lookups never fail: a missing key or file gives a bracketed not-found text.
// The test mode blanks every found text to 'X' so that texts that bypass the
// tables stand out.
//
// The manager does not announce language changes: whoever switches the
// language tells the language listeners afterwards.
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"

class NINIFile;

// The address of a localised text. The default key holds three "NULL" names.
struct NLocKey {
    NHashedString file;
    NHashedString section;
    NHashedString key;

    NLocKey() = default;
    NLocKey(NHashedString fileName, NHashedString sectionName, NHashedString keyName)
        : file(fileName), section(sectionName), key(keyName) {}
};

class NLocMgr {
public:
    struct TOCEntry {
        NString fileName;    // "Menus.txt"
        NHashedString fileId;  // "Menus"
        bool startup = false;  // the file is "Startup.txt" (case-sensitive)
    };

    struct KnownLanguageEntry {
        NString name;
        NString prefix;  // data-path prefix of the language's string files
    };

    struct LocalizationPercentEntry {
        uint32_t total = 0;  // keys of the default file
        uint32_t found = 0;  // of those, keys the language's file has too
    };

    static NLocMgr* GetInstance();
    static void DestroyInstance();

    // The test language: choosing it blanks every found text.
    static constexpr const char* kTestLanguageName = "xxx";

    void AddStringFile(const char* fileName);
    // A later entry of the same name replaces the earlier one.
    void AddKnownLanguage(const char* languageName, const char* prefix);

    // Loads the default tables of the startup files (startup true) or of all
    // other files (startup false). The path is not used.
    void SetDefaultPath(const char* path, bool startup);
    // Replaces the localised tables; the empty (or null) language leaves none.
    // With startup set only the startup files are loaded.
    void SetLocalizedPath(const char* languageName, bool startup);
    // The language choice of the configuration, the console and the language
    // menu: the test language ("xxx", any case) means no localised tables and
    // the test mode on; any other name loads that language with it off.
    void ChooseLanguage(const char* languageName, bool startup);

    NString GetString(NHashedString fileId, NHashedString sectionId, NHashedString keyId) const;
    NString GetString(const NLocKey& key) const { return GetString(key.file, key.section, key.key); }
    bool HasString(NHashedString fileId, NHashedString sectionId, NHashedString keyId, bool& outLocalized) const;

    // Replaces text in that string's override layer of both tables; true when
    // the default table's text changed.
    bool ReplaceInString(NHashedString fileId, NHashedString sectionId, NHashedString keyId, const NString& search,
                         const NString& replacement);
    void ClearOverrides();

    void GetStringFileNames(NUtilVector<NString>& outNames) const;
    // Known languages in hashed-name order, then the folders of the per-user
    // localisation folder that can be chosen (plain names, neither a known
    // language nor "English").
    void GetLanguageList(NUtilVector<NString>& outNames) const;
    // found / total over every file, 0 when the total is 0.
    float GetLocalizationProgress(uint32_t& outTotal, uint32_t& outFound) const;
    void CountStringsAndWords(uint32_t& outStrings, uint32_t& outWords) const;
    // One text per key in another language, falling back to the default
    // table and then to the empty text. The manager's own tables stay.
    void GetStringsForLanguage(NUtilVector<NString>& outStrings, const char* languageName,
                               const NUtilVector<NLocKey>& keys);

    bool IsLanguageChosen() const { return languageChosen; }
    const NString& GetLanguageName() const { return language; }

    // A language name usable as a folder name: not empty, no '/' or '\\',
    // not "." and no "..".
    static bool IsPlainLanguageName(const char* languageName);

    // Set and cleared directly by the callers that choose the language.
    bool testMode = false;

private:
    NLocMgr() = default;
    ~NLocMgr();
    NLocMgr(const NLocMgr&) = delete;
    NLocMgr& operator=(const NLocMgr&) = delete;

    // A new table of the language's file (empty when missing or refused);
    // sets that file's completeness entry.
    NINIFile* LoadLanguageFile(const char* languageName, const NString& fileName, NHashedString fileId);
    // The per-user localisation folder, made when missing; false without one.
    static bool GetLocalizationFolder(char* outPath, size_t outSize);
    static void DeleteTables(NUtilMap<NINIFile*, NHashedString>& tables);

    bool languageChosen = false;
    NString language;
    NUtilVector<TOCEntry> toc;
    NUtilMap<NINIFile*, NHashedString> defaultTables;
    NUtilMap<NINIFile*, NHashedString> localizedTables;
    NUtilMap<LocalizationPercentEntry, NHashedString> percentEntries;
    NUtilMap<KnownLanguageEntry, NHashedString> knownLanguages;
};
