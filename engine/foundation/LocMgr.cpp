// The localised string tables: loading default and per-language tables,
// lookups with their fallback chain, run-time patches, the language list and
// the completeness figures.

#include "engine/foundation/LocMgr.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"

namespace {

// Created on the first GetInstance call and freed by DestroyInstance together with every table it
// owns.
NLocMgr* gLocMgr = nullptr;

// The id of a string file: its name without the last four bytes (".txt").
NString StripExtension(const NString& fileName) {
    // "Startup.txt" (11 bytes) keeps 7 bytes and becomes "Startup". A name of 4 bytes or fewer
    // gives an empty id.
    const int length = fileName.Length();
    return fileName.Left(length > 4 ? length - 4 : 0);
}

// String tables are looked up by names hashed without case, like every other
// caller of GetString makes them.
void LoadStringTable(NINIFile& table, const char* path, bool plainFile) {
    LoadINIFile(table, path, plainFile, false, false);
}

// Only the base layer is counted, summed over all sections. Overrides do not add keys.
uint32_t CountBaseKeys(const NINIFile& table) {
    uint32_t keys = 0;
    for (NUtilMapIter<NINIKeyMap, NHashedString> section(table.base); section.isValid(); section.next())
        keys += section.current->value.count;
    return keys;
}

// Bytes a blanked text keeps: controls and space, and the bytes that stay
// invisible in the game's fonts.
bool KeepsByteInTestMode(unsigned char byte) {
    return byte <= 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
           byte == 0x9D;
}

NString BlankForTestMode(const NString& text) {
    // Each byte is either kept or replaced by 'X', so the length never changes: "Hi 5!" becomes
    // "XX XX".
    std::string bytes(text.c_str(), size_t(text.Length()));
    for (char& byte : bytes) {
        if (!KeepsByteInTestMode((unsigned char)byte))
            byte = 'X';
    }
    return NString(bytes.c_str(), int(bytes.size()));
}

}  // namespace

//-----------------------------------------------------------------------------
// Life cycle and registration

NLocMgr* NLocMgr::GetInstance() {
    if (gLocMgr == nullptr)
        gLocMgr = new NLocMgr();
    return gLocMgr;
}

void NLocMgr::DestroyInstance() {
    delete gLocMgr;
    gLocMgr = nullptr;
}

NLocMgr::~NLocMgr() {
    // Both maps own their tables, and each table is deleted here.
    DeleteTables(defaultTables);
    DeleteTables(localizedTables);
}

void NLocMgr::DeleteTables(NUtilMap<NINIFile*, NHashedString>& tables) {
    // Deletes every table the map holds and then empties the map. The temporary map in
    // GetStringsForLanguage is released the same way.
    for (NUtilMapIter<NINIFile*, NHashedString> it(tables); it.isValid(); it.next())
        delete it.current->value;
    tables.clear();
}

void NLocMgr::AddStringFile(const char* fileName) {
    TOCEntry entry;
    entry.fileName = NString(fileName);
    const NString stem = StripExtension(entry.fileName);
    entry.fileId = NHashedString(stem.c_str());
    // This entry alone belongs to the startup set, which SetDefaultPath and SetLocalizedPath load
    // separately.
    entry.startup = stem == "Startup";
    toc.push(entry);
}

void NLocMgr::AddKnownLanguage(const char* languageName, const char* prefix) {
    KnownLanguageEntry entry;
    entry.name = NString(languageName);
    entry.prefix = NString(prefix);
    knownLanguages.insert(entry, NHashedString(languageName));
}

bool NLocMgr::IsPlainLanguageName(const char* languageName) {
    // Refuses empty names, ".", any name containing "..", and any name with a slash or backslash.
    // "French" passes, while "../x" and "a/b" fail, so the name can only be a single folder
    // component.
    if (languageName == nullptr || languageName[0] == '\0')
        return false;
    if (strcmp(languageName, ".") == 0 || strstr(languageName, "..") != nullptr)
        return false;
    return strchr(languageName, '/') == nullptr && strchr(languageName, '\\') == nullptr;
}

bool NLocMgr::GetLocalizationFolder(char* outPath, size_t outSize) {
    const NCore* core = NCore::GetInstance();
    // Without a core there is no folder. Callers then skip the folder warning, folder languages
    // and the folder listing.
    if (core == nullptr)
        return false;
    return GetUserFolderPath(outPath, outSize, core->GetLocalAppDataPathName(), core->GetLocalizationFolderName(),
                             true);
}

//-----------------------------------------------------------------------------
// Loading

void NLocMgr::SetDefaultPath(const char*, bool startup) {
    NLogger::Log("SetDefaultPath");
    // Only the entries whose startup flag matches the argument are loaded, through the data
    // sources. A startup call loads the startup set, and a later call loads the rest.
    for (uint32_t index = 0; index < toc.count; ++index) {
        const TOCEntry& entry = toc[index];
        if (entry.startup != startup)
            continue;
        NLogger::Log("    Default INI Load");
        NINIFile* table = new NINIFile();
        LoadStringTable(*table, entry.fileName.c_str(), false);
        NLogger::Log("    Default string insert");
        // An existing table for the same id is deleted before the new one is inserted.
        if (defaultTables.exists(entry.fileId))
            delete defaultTables[entry.fileId];
        defaultTables.insert(table, entry.fileId);
    }
}

void NLocMgr::SetLocalizedPath(const char* languageName, bool startup) {
    NLogger::Log("SetLocalizedPath");
    // All localized tables and figures are dropped before the name is checked, so an empty or null
    // name leaves only the default tables.
    DeleteTables(localizedTables);
    percentEntries.clear();
    // A start chooses its language more than once; a missing folder is said
    // the first time only.
    const bool sameLanguage = language == languageName;
    languageChosen = languageName != nullptr && languageName[0] != '\0';
    language = NString(languageName);
    if (!languageChosen)
        return;

    char folder[kMaxPathBufferSize];
    if (GetLocalizationFolder(folder, sizeof(folder)) && !sameLanguage &&
        !knownLanguages.exists(NHashedString(languageName)) && IsPlainLanguageName(languageName)) {
        // A language named in a hand-edited setting that has no folder: say
        // so, or the player only sees the default texts with no reason given.
        const std::string path = std::string(folder) + languageName;
        struct stat info;
        // The warning is logged when the path is missing or is not a folder.
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            NLogger::Log(FormatTempString("    No language \"%s\" (no folder %s): the default texts are used",
                                          languageName, path.c_str()));
    }
    for (uint32_t index = 0; index < toc.count; ++index) {
        const TOCEntry& entry = toc[index];
        // A startup call loads only the startup entries. Any other call loads every entry, the
        // startup one included, unlike SetDefaultPath.
        if (startup && !entry.startup)
            continue;
        // LoadLanguageFile always returns a table, possibly an empty one, so every loaded id has a
        // localized table and lookups fall through to the defaults per key.
        NINIFile* table = LoadLanguageFile(language.c_str(), entry.fileName, entry.fileId);
        if (localizedTables.exists(entry.fileId))
            delete localizedTables[entry.fileId];
        localizedTables.insert(table, entry.fileId);
    }
}

void NLocMgr::ChooseLanguage(const char* languageName, bool startup) {
    // The test language name is matched without case. It loads no language, so lookups return
    // default texts, and testMode is set only after the tables are rebuilt.
    const bool isTestLanguage = languageName != nullptr && NString(languageName).EqualsNoCase(kTestLanguageName);
    SetLocalizedPath(isTestLanguage ? "" : languageName, startup);
    testMode = isTestLanguage;
}

NINIFile* NLocMgr::LoadLanguageFile(const char* languageName, const NString& fileName, NHashedString fileId) {
    NINIFile* table = new NINIFile();
    const NHashedString languageId(languageName);
    if (knownLanguages.exists(languageId)) {
        // The prefix is joined directly to the file name with no separator added, and the result
        // is read through the data sources.
        const NString path = knownLanguages[languageId].prefix + fileName;
        LoadStringTable(*table, path.c_str(), false);
    } else if (IsPlainLanguageName(languageName)) {
        char folder[kMaxPathBufferSize];
        if (GetLocalizationFolder(folder, sizeof(folder))) {
            // A plain name is read as a plain file from the user's localization folder, in the
            // subfolder with that name.
            const std::string path = std::string(folder) + languageName + "/" + fileName.c_str();
            LoadStringTable(*table, path.c_str(), true);
        }
    } else if (languageName != nullptr && languageName[0] != '\0') {
        // The name becomes a folder name: nothing but a plain name may pick it.
        NLogger::Log("    Refused language name that is not a plain folder name");
    }

    if (defaultTables.exists(fileId)) {
        const NINIFile* defaults = defaultTables[fileId];
        LocalizationPercentEntry percent;
        // total counts every key of the default table, and found counts those that the localized
        // base layer also holds. With 200 default keys and 150 of them translated, the entry is
        // 150 of 200. Keys that exist only in the translation are not counted.
        percent.total = CountBaseKeys(*defaults);
        for (NUtilMapIter<NINIKeyMap, NHashedString> section(defaults->base); section.isValid(); section.next()) {
            for (NUtilMapIter<NString, NHashedString> key(section.current->value); key.isValid(); key.next()) {
                if (table->HasValue(section.current->key, key.current->key))
                    ++percent.found;
            }
        }
        percentEntries.insert(percent, fileId);
    }
    return table;
}

//-----------------------------------------------------------------------------
// Lookups

NString NLocMgr::GetString(NHashedString fileId, NHashedString sectionId, NHashedString keyId) const {
    NString text;
    bool found = false;
    // The chain is: localized override, then localized base, then default override, then default
    // base.
    if (localizedTables.exists(fileId))
        found = localizedTables[fileId]->GetValue(sectionId, keyId, text);

    if (!found) {
        if (!defaultTables.exists(fileId)) {
            // A missing file and a missing key give distinct bracketed texts. Both return before
            // the test-mode blanking below, so they stay readable in test mode.
            return NString("[File ") + NameText(fileId) + " for string " + NameText(sectionId) + "." +
                   NameText(keyId) + " not found]";
        }
        found = defaultTables[fileId]->GetValue(sectionId, keyId, text);
        if (!found) {
            return NString("[String ") + NameText(fileId) + "." + NameText(sectionId) + "." + NameText(keyId) +
                   " not found]";
        }
    }
    return testMode ? BlankForTestMode(text) : text;
}

bool NLocMgr::HasString(NHashedString fileId, NHashedString sectionId, NHashedString keyId,
                        bool& outLocalized) const {
    // outLocalized is true only when the localized base layer holds the key. Overrides do not
    // count.
    outLocalized = false;
    if (localizedTables.exists(fileId) && localizedTables[fileId]->HasValue(sectionId, keyId)) {
        outLocalized = true;
        return true;
    }
    return defaultTables.exists(fileId) && defaultTables[fileId]->HasValue(sectionId, keyId);
}

bool NLocMgr::ReplaceInString(NHashedString fileId, NHashedString sectionId, NHashedString keyId,
                              const NString& search, const NString& replacement) {
    // This one key is never patched, and the call returns false for it. The names are hashed once,
    // on the first call.
    static const NHashedString protectedFile("HXB_Strings");
    static const NHashedString protectedSection("NPC (Jeweller)");
    static const NHashedString protectedKey("String0011");
    if (fileId == protectedFile && sectionId == protectedSection && keyId == protectedKey)
        return false;

    // Only the default table's result is returned, though the localized table is patched too. Each
    // patch starts again from the base value, so repeated calls do not build on each other.
    bool changed = false;
    if (defaultTables.exists(fileId))
        changed = defaultTables[fileId]->ReplaceInValue(sectionId, keyId, search, replacement);
    if (localizedTables.exists(fileId))
        localizedTables[fileId]->ReplaceInValue(sectionId, keyId, search, replacement);
    return changed;
}

void NLocMgr::ClearOverrides() {
    for (NUtilMapIter<NINIFile*, NHashedString> it(defaultTables); it.isValid(); it.next())
        it.current->value->ClearOverrides();
    for (NUtilMapIter<NINIFile*, NHashedString> it(localizedTables); it.isValid(); it.next())
        it.current->value->ClearOverrides();
}

//-----------------------------------------------------------------------------
// Lists and figures

void NLocMgr::GetStringFileNames(NUtilVector<NString>& outNames) const {
    // The output is emptied first and then filled in table-of-contents order.
    outNames.free();
    for (uint32_t index = 0; index < toc.count; ++index)
        outNames.push(toc[index].fileName);
}

void NLocMgr::GetLanguageList(NUtilVector<NString>& outNames) const {
    outNames.free();
    // Known languages come first, in map order, followed by the folders in the localization
    // folder.
    for (NUtilMapIter<KnownLanguageEntry, NHashedString> it(knownLanguages); it.isValid(); it.next())
        outNames.push(it.current->value.name);

    char folder[kMaxPathBufferSize];
    if (!GetLocalizationFolder(folder, sizeof(folder)))
        return;
    NUtilVector<NString> folders;
    ListFoldersRecursive(folder, "*", folders, true, nullptr);
    for (uint32_t index = 0; index < folders.count; ++index) {
        const NString& name = folders[index];
        // A folder that matches a known language or is named "English" (in any case) is skipped,
        // so a language is not listed twice.
        if (knownLanguages.exists(NHashedString(name.c_str())) || name.EqualsNoCase("English"))
            continue;
        // Nested folders are listed too, but only a plain name can be chosen.
        if (!IsPlainLanguageName(name.c_str()))
            continue;
        outNames.push(name);
    }
}

float NLocMgr::GetLocalizationProgress(uint32_t& outTotal, uint32_t& outFound) const {
    outTotal = 0;
    outFound = 0;
    for (NUtilMapIter<LocalizationPercentEntry, NHashedString> it(percentEntries); it.isValid(); it.next()) {
        outTotal += it.current->value.total;
        outFound += it.current->value.found;
    }
    // Figures are summed over all files, and 0 is returned when nothing was counted, which avoids
    // a division by zero. Files at 80 of 100 and 50 of 50 give 130 of 150, about 0.87.
    return outTotal == 0 ? 0.0f : float(outFound) / float(outTotal);
}

void NLocMgr::CountStringsAndWords(uint32_t& outStrings, uint32_t& outWords) const {
    outStrings = 0;
    outWords = 0;
    NUtilVector<NString> lines;
    NUtilVector<NString> words;
    for (NUtilMapIter<NINIFile*, NHashedString> table(defaultTables); table.isValid(); table.next()) {
        const NINISectionMap& sections = table.current->value->base;
        for (NUtilMapIter<NINIKeyMap, NHashedString> section(sections); section.isValid(); section.next()) {
            for (NUtilMapIter<NString, NHashedString> key(section.current->value); key.isValid(); key.next()) {
                ++outStrings;
                // Each default base value is split at "\n" and then at " ", and empty pieces are
                // skipped. "Hi  you\nbye" yields three words, since the doubled space adds only an
                // empty piece.
                const int lineCount = key.current->value.Split("\n", lines);
                for (int line = 0; line < lineCount; ++line) {
                    const int wordCount = lines[line].Split(" ", words);
                    for (int word = 0; word < wordCount; ++word) {
                        if (!words[word].IsEmpty())
                            ++outWords;
                    }
                }
            }
        }
    }
}

void NLocMgr::GetStringsForLanguage(NUtilVector<NString>& outStrings, const char* languageName,
                                    const NUtilVector<NLocKey>& keys) {
    outStrings.free();
    NUtilMap<NINIFile*, NHashedString> loaded;
    // Each distinct file is loaded once into a temporary map, which is deleted at the end. These
    // tables never replace the current language's tables.
    for (uint32_t index = 0; index < keys.count; ++index) {
        const NHashedString fileId = keys[index].file;
        if (loaded.exists(fileId))
            continue;
        // The file name is rebuilt from the id's text with ".txt" appended.
        const NString fileName = NString(NameText(fileId)) + ".txt";
        loaded.insert(LoadLanguageFile(languageName, fileName, fileId), fileId);
    }

    for (uint32_t index = 0; index < keys.count; ++index) {
        const NLocKey& key = keys[index];
        NString text;
        // A key the language lacks falls back to the default table. When neither table holds it,
        // the text stays empty. Results are not blanked in test mode.
        if (!loaded[key.file]->GetValue(key.section, key.key, text) && defaultTables.exists(key.file))
            defaultTables[key.file]->GetValue(key.section, key.key, text);
        // Results are pushed in key order, so outStrings[i] belongs to keys[i].
        outStrings.push(text);
    }
    DeleteTables(loaded);
}
