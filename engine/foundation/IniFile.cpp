// INI text: parser, layered INI object, loading and writing.

#include "engine/foundation/IniFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"

//-----------------------------------------------------------------------------
// Parser
//-----------------------------------------------------------------------------

NINIParser::NINIParser()
    : line(new char[kLineBufferSize]),
      key(new char[kKeyBufferSize]),
      section(new char[kSectionBufferSize]),
      value(new char[kValueBufferSize])
{
    // All four buffers start as empty NUL-terminated texts, so they hold valid strings even before
    // any parse has run.
    line[0] = key[0] = section[0] = value[0] = 0;
}

// Only the four fixed buffers are freed here. ParseINIFileText frees every buffer it allocates for
// an oversized piece before it returns, so none of them outlive a parse.
NINIParser::~NINIParser()
{
    delete[] line;
    delete[] key;
    delete[] section;
    delete[] value;
}

namespace {

// The set is space plus tab, LF, VT, FF and CR (the range '\t' to '\r', bytes 9 to 13). These are
// the C-locale whitespace bytes, tested here without any locale lookup.
bool IsTrimmedByte(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A NUL-terminated copy of length bytes: in buffer when it fits, otherwise in
// a buffer of its own, handed back through owned for the caller to free.
char* StagePiece(char* buffer, int bufferSize, const char* bytes, int length, char*& owned)
{
    // A piece fits only when its length plus the NUL fits the buffer. With kKeyBufferSize 64, a
    // 63-byte key goes into the buffer, while a 64-byte key gets a new 65-byte array. owned is
    // written only when an array is allocated, so the caller must pass it as null and can always
    // delete[] it afterwards.
    char* target = buffer;
    if (length + 1 > bufferSize)
    {
        owned = new char[length + 1];
        target = owned;
    }
    memcpy(target, bytes, size_t(length));
    target[length] = 0;
    return target;
}

// Both ends move inward past trimmed bytes. An all-blank range ends with begin equal to end, which
// gives an empty piece rather than no piece.
void TrimRange(const char*& begin, const char*& end)
{
    while (begin < end && IsTrimmedByte(*begin))
        ++begin;
    while (end > begin && IsTrimmedByte(end[-1]))
        --end;
}

} // namespace

void ParseINIFileText(NINIParser& parser, const char* text, int length, NINIParseCallback callback,
                      void* userData)
{
    NLogger::Log("ParseINIFileText");
    // A null text, a null callback or a non-positive length produces no callbacks at all.
    if (text == nullptr || length <= 0 || callback == nullptr)
        return;

    int position = 0;
    // The UTF-8 byte-order mark EF BB BF is skipped only when all three bytes are present at the
    // very start.
    if (length >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
        (unsigned char)text[2] == 0xBF)
        position = 3;

    // currentSection points either into parser.section or into ownedSection. It stays valid until
    // the next header restages it, and it is null until the first header appears.
    const char* currentSection = nullptr;
    char* ownedSection = nullptr;

    while (position < length)
    {
        // A NUL byte at the start of a line ends the whole text. A NUL in the middle of a line
        // ends that line, and the next pass of the loop stops here.
        if (text[position] == 0)
            break;

        const int lineStart = position;
        while (position < length && text[position] != 0 && text[position] != '\n' && text[position] != '\r')
            ++position;
        const int lineLength = position - lineStart;

        char* ownedLine = nullptr;
        // The line is copied so that it has a NUL terminator. Lines of 320 bytes or more get their
        // own array, which is freed once the line has been handled.
        const char* line = StagePiece(parser.line, NINIParser::kLineBufferSize, text + lineStart, lineLength,
                                      ownedLine);
        const char* lineEnd = line + lineLength;

        // Only space and tab are skipped before the ';' and '[' tests. The key itself is cut from
        // the line start and trimmed with the wider byte set.
        const char* first = line;
        while (first < lineEnd && (*first == ' ' || *first == '\t'))
            ++first;

        // A line whose first non-blank byte is ';' is dropped whole, even when it holds ':' or
        // '='.
        if (first >= lineEnd || *first != ';')
        {
            if (first < lineEnd && *first == '[')
            {
                // The name runs from after '[' to the first ']', or to the line end when there is
                // none. It is not trimmed, so "[ Audio ]" names the section " Audio " and "[Audio"
                // names it "Audio".
                const char* nameBegin = first + 1;
                const char* nameEnd = nameBegin;
                while (nameEnd < lineEnd && *nameEnd != ']')
                    ++nameEnd;
                // The previous header's own buffer is freed before the new name is staged. When
                // the new name fits parser.section, ownedSection stays null.
                delete[] ownedSection;
                ownedSection = nullptr;
                currentSection = StagePiece(parser.section, NINIParser::kSectionBufferSize, nameBegin,
                                            int(nameEnd - nameBegin), ownedSection);
            }

            // A section line may also be a key/value line ("[a=b]").
            const char* split = line;
            // The first ':' or '=' wins. For "time: 12=3" the key is "time" and the value is
            // "12=3". For "[a=b]" the section becomes "a=b" and a pair with key "[a" and value
            // "b]" is also reported.
            while (split < lineEnd && *split != ':' && *split != '=')
                ++split;
            // A line with no separator produces no callback. A separator at either end still
            // produces one: "=x" gives an empty key, and "k:" gives an empty value.
            if (lineLength > 0 && split < lineEnd)
            {
                const char* keyBegin = line;
                const char* keyEnd = split;
                const char* valueBegin = split + 1;
                const char* valueEnd = lineEnd;
                TrimRange(keyBegin, keyEnd);
                TrimRange(valueBegin, valueEnd);

                char* ownedKey = nullptr;
                char* ownedValue = nullptr;
                const char* key = StagePiece(parser.key, NINIParser::kKeyBufferSize, keyBegin,
                                             int(keyEnd - keyBegin), ownedKey);
                const char* value = StagePiece(parser.value, NINIParser::kValueBufferSize, valueBegin,
                                               int(valueEnd - valueBegin), ownedValue);
                callback(currentSection, key, value, userData);
                delete[] ownedKey;
                delete[] ownedValue;
            }
        }
        delete[] ownedLine;

        // Any run of CR and LF bytes is skipped here, so blank lines never reach the line handling
        // above.
        while (position < length && (text[position] == '\r' || text[position] == '\n'))
            ++position;
    }

    // Frees the buffer of the last header, if that header needed one of its own.
    delete[] ownedSection;
}

void ParseINIFileTextToStrings(const char* section, const char* key, const char* value, void* userData)
{
    // operator[] creates any missing section and key entries. A key repeated in a section
    // overwrites the earlier value, so the last one in the file wins.
    auto* sections = static_cast<NUtilMap<NUtilMap<NString, NString>, NString>*>(userData);
    if (sections == nullptr)
        return;
    (*sections)[NString(section)][NString(key)] = NString(value);
}

//-----------------------------------------------------------------------------
// NINIFile
//-----------------------------------------------------------------------------

namespace {

const NString* FindLayerValue(const NINISectionMap& layer, NHashedString sectionName, NHashedString keyName)
{
    // An empty map has a null root. Otherwise two tree lookups by hashed name are made. The
    // returned pointer refers into the map and holds only while the map is not changed.
    if (layer.root == nullptr)
        return nullptr;
    const NINISectionMap::Node* sectionNode = layer.root->find(sectionName);
    if (sectionNode == nullptr || sectionNode->value.root == nullptr)
        return nullptr;
    const NINIKeyMap::Node* keyNode = sectionNode->value.root->find(keyName);
    return keyNode != nullptr ? &keyNode->value : nullptr;
}

void StoreINIPair(const char* section, const char* key, const char* value, void* userData)
{
    NINIFile* ini = static_cast<NINIFile*>(userData);
    // Names are hashed with the INI's case flags, so the flags must be set before parsing.
    // LoadINIFile and BuildINIFile set them right after Clear. A duplicate key overwrites the
    // earlier value.
    const NHashedString sectionName(section, ini->sectionsCaseSensitive);
    const NHashedString keyName(key, ini->keysCaseSensitive);
    ini->base[sectionName][keyName] = NString(value);
}

} // namespace

NINIFile::NINIFile() : sectionsCaseSensitive(false), keysCaseSensitive(false)
{
}

bool NINIFile::GetValue(NHashedString sectionName, NHashedString keyName, NString& outValue) const
{
    // An override hides the base value of the same key, and only when neither layer holds the key
    // is false returned.
    const NString* found = FindLayerValue(overrides, sectionName, keyName);
    if (found == nullptr)
        found = FindLayerValue(base, sectionName, keyName);
    if (found == nullptr)
        return false;
    outValue = *found;
    return true;
}

bool NINIFile::HasValue(NHashedString sectionName, NHashedString keyName) const
{
    // Overrides are ignored here, so a key that exists only as an override answers false.
    return FindLayerValue(base, sectionName, keyName) != nullptr;
}

void NINIFile::SetValue(NHashedString sectionName, NHashedString keyName, const NString& value)
{
    // Only the base layer is written. An existing override for the key stays, and GetValue keeps
    // answering with it until ClearOverrides.
    base[sectionName][keyName] = value;
}

bool NINIFile::ReplaceInValue(NHashedString sectionName, NHashedString keyName, const NString& search,
                              const NString& replacement)
{
    const NString* baseValue = FindLayerValue(base, sectionName, keyName);
    // A negative Find result means that search does not occur in the base value. In that case no
    // override is written.
    if (baseValue == nullptr || baseValue->Find(search.c_str(), 0) < 0)
        return false;
    // With base "Hello NAME", search "NAME" and replacement "Ann", the override becomes "Hello
    // Ann". A later call searching "Ann" fails, because the base value is unchanged.
    overrides[sectionName][keyName] = baseValue->Replace(search.c_str(), replacement.c_str());
    return true;
}

void NINIFile::ClearOverrides()
{
    overrides.clear();
}

void NINIFile::Clear()
{
    base.clear();
    overrides.clear();
}

//-----------------------------------------------------------------------------
// Loading and writing
//-----------------------------------------------------------------------------

static void ParseIntoINI(NINIFile& ini, const char* text, int length)
{
    // Each parse uses a fresh parser, whose buffers are freed when this function returns.
    NINIParser parser;
    ParseINIFileText(parser, text, length, StoreINIPair, &ini);
}

void LoadINIFile(NINIFile& ini, const char* path, bool plainFile, bool sectionsCaseSensitive,
                 bool keysCaseSensitive)
{
    NLogger::Log("LoadINIFile");
    // The clear and the case flags come before the path test, so a null path leaves an empty INI
    // that still has the requested flags.
    ini.Clear();
    ini.sectionsCaseSensitive = sectionsCaseSensitive;
    ini.keysCaseSensitive = keysCaseSensitive;
    if (path == nullptr)
        return;

    if (plainFile)
    {
        char* buffer = nullptr;
        const uint32_t size = ReadWholePlainFile(path, &buffer);
        // Parsing depends on the buffer, not the size. The size is converted to int for the
        // parser, which ignores non-positive lengths.
        if (buffer != nullptr)
            ParseIntoINI(ini, buffer, int(size));
        delete[] buffer;
        return;
    }

    NStreamMgr* streams = NStreamMgr::GetInstance();
    // A path that no data source holds leaves the INI empty without attempting a read.
    if (!streams->Exists(path, NStreamMgr::LOOKUP_SOURCES))
        return;
    NLogger::Log("        Allocate buffer....");
    char* buffer = nullptr;
    int size = -1;
    streams->ReadFile(path, &buffer, &size, NStreamMgr::LOOKUP_SOURCES, true);
    NLogger::Log("        Parse INI file text....");
    // The size starts at -1, so a read that reports nothing produces no parse.
    if (buffer != nullptr && size > 0)
        ParseIntoINI(ini, buffer, size);
    NLogger::Log("        Delete buffer....");
    delete[] buffer;
}

void BuildINIFile(NINIFile& ini, const char* text, int length, bool sectionsCaseSensitive,
                  bool keysCaseSensitive)
{
    NLogger::Log("BuildINIFile");
    ini.Clear();
    ini.sectionsCaseSensitive = sectionsCaseSensitive;
    ini.keysCaseSensitive = keysCaseSensitive;
    NLogger::Log("        Build INI file text....");
    ParseIntoINI(ini, text, length);
}

bool SaveINIFile(const NINIFile& ini, const char* path)
{
    // A null or empty path returns false before any file is created.
    if (path == nullptr || path[0] == 0)
        return false;
    NString tempPath;
    FILE* file = BeginReplaceFile(path, tempPath);
    if (file == nullptr)
    {
        NLogger::Log(FormatTempString("SaveINIFile: cannot create %s", tempPath.c_str()));
        return false;
    }

    // The default-constructed name is the "NULL" section of pairs found before any header. Its
    // pairs are written without a header line.
    const NHashedString nullSection;
    bool firstSection = true;
    for (NUtilMapIter<NINIKeyMap, NHashedString> section(ini.base); section.isValid(); section.next())
    {
        // The blank line before a header follows every section but the first,
        // even when the first was the headerless "NULL" one.
        const char* prefix = firstSection ? "" : "\r\n";
        firstSection = false;
        if (section.current->key != nullSection)
            fprintf(file, "%s[%s]\r\n", prefix, NameText(section.current->key));
        for (NUtilMapIter<NString, NHashedString> pair(section.current->value); pair.isValid(); pair.next())
            fprintf(file, "%s: %s\r\n", NameText(pair.current->key), pair.current->value.c_str());
    }

    // Only a successful commit replaces the file at path. On failure the message is logged and
    // false is returned.
    if (!CommitReplaceFile(file, tempPath, path))
    {
        NLogger::Log(FormatTempString("SaveINIFile: could not write %s", path));
        return false;
    }
    return true;
}
