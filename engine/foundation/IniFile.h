#pragma once
// INI text: the line parser (ParseINIFileText with its reusable buffers), the
// INI object NINIFile with its base and override layers, loading, building
// from memory, and the writer.
//
// Lines: ';' as the first non-blank byte makes a comment; '[' opens a section
// named up to the first ']' (untrimmed); a line holding ':' or '=' splits at
// the first of them into a trimmed key and value. CR, LF and CR LF all end a
// line; a NUL byte ends the text. A UTF-8 byte-order mark is skipped.
//
// The writer writes the base layer only, sections and keys in ascending
// hashed-name id order, "key: value" lines, CR LF line ends.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"

// The four reusable buffers of one parse. A piece that does not fit its
// buffer (with its NUL) gets a buffer of its own for that piece.
class NINIParser {
public:
    static constexpr int kLineBufferSize = 320;
    static constexpr int kKeyBufferSize = 64;
    static constexpr int kSectionBufferSize = 64;
    static constexpr int kValueBufferSize = 256;

    NINIParser();
    ~NINIParser();
    NINIParser(const NINIParser&) = delete;
    NINIParser& operator=(const NINIParser&) = delete;

    char* line;
    char* key;
    char* section;
    char* value;
};

// section is null for pairs before the first section header; key and value
// are valid only during the call.
typedef void (*NINIParseCallback)(const char* section, const char* key, const char* value, void* userData);

// Calls callback once per key/value line, in file order.
void ParseINIFileText(NINIParser& parser, const char* text, int length, NINIParseCallback callback,
                      void* userData);

// A callback for ParseINIFileText that stores every pair, names and values as
// exact texts, in the NUtilMap<NUtilMap<NString, NString>, NString> given as
// user data (pairs before any section go under the empty name).
void ParseINIFileTextToStrings(const char* section, const char* key, const char* value, void* userData);

typedef NUtilMap<NString, NHashedString> NINIKeyMap;
typedef NUtilMap<NINIKeyMap, NHashedString> NINISectionMap;

class NINIFile {
public:
    NINIFile();

    // The override value when there is one, else the base value. The output
    // is left untouched when neither layer holds the key.
    bool GetValue(NHashedString sectionName, NHashedString keyName, NString& outValue) const;
    // Whether the base layer holds the key.
    bool HasValue(NHashedString sectionName, NHashedString keyName) const;
    void SetValue(NHashedString sectionName, NHashedString keyName, const NString& value);
    // When the base value contains search, the override becomes the base value
    // with every search replaced. Each call starts again from the base value.
    bool ReplaceInValue(NHashedString sectionName, NHashedString keyName, const NString& search,
                        const NString& replacement);
    void ClearOverrides();
    void Clear();

    // Pairs before the first section header live in the section with the
    // default ("NULL") name.
    NINISectionMap base;
    NINISectionMap overrides;
    bool sectionsCaseSensitive;
    bool keysCaseSensitive;
};

// Clears the INI, then reads path: a plain file when plainFile is set, else
// through the data sources (packs and folders). A missing or empty file
// leaves it empty.
void LoadINIFile(NINIFile& ini, const char* path, bool plainFile, bool sectionsCaseSensitive,
                 bool keysCaseSensitive);
// Clears the INI, then parses length bytes of text.
void BuildINIFile(NINIFile& ini, const char* text, int length, bool sectionsCaseSensitive,
                  bool keysCaseSensitive);
// Writes the base layer to path through a temporary file beside it that
// replaces the old file only once it is complete. False when nothing was
// replaced (the old file, if any, is left as it was).
bool SaveINIFile(const NINIFile& ini, const char* path);
