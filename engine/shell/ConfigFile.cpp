// The configuration registry: registration, text conversion, reset, the
// console's descriptions, and the reader and writer of "Config.ini".

#include "engine/shell/ConfigFile.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Vector.h"

namespace {

// Bytes of "Config.ini" read at most; no settings file comes near it.
constexpr uint32_t kMaxConfigFileSize = 16u * 1024u * 1024u;
// Keys that are not settings named one by one in the log; the rest counted.
constexpr uint32_t kMaxIgnoredKeysLogged = 20u;

// The format attribute lets GCC and Clang check each call's arguments against its format string.
// Parameter 2 is the format and the variadic arguments start at 3.
void AppendFormat(std::string& out, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Wraps the variadic arguments in a va_list for AppendFormatV, which appends the formatted text to
// out. va_end pairs with va_start before returning.
void AppendFormat(std::string& out, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    AppendFormatV(out, format, arguments);
    va_end(arguments);
}

const char* BoolText(bool value) { return value ? "true" : "false"; }

// The words ParseBool knows; any other text is a boolean only when it starts
// with an integer.
bool IsBoolWord(const char* text)
{
    // Matching is case-insensitive through strcasecmp, so "YES", "Off" and "t" all count as words.
    static const char* const kWords[] = {"true", "t", "yes", "y", "on", "false", "f", "no", "n", "off"};
    for (const char* word : kWords) {
        if (strcasecmp(text, word) == 0)
            return true;
    }
    return false;
}

// Text to a value of the variable's type. False when the text holds no value
// of that type at all (no digits for a number, no component for four floats,
// a non-finite float, a whole number beyond 32 bits); what can be read from
// the front of a text is taken.
bool ConvertText(int32_t type, const char* text, NConfigFile::ConfigValue& outValue)
{
    switch (type) {
        case ConfigType_Int: {
            char* end = nullptr;
            // strtol sets errno only on overflow, so it is cleared first. Otherwise an ERANGE left
            // by an earlier call would refuse a good number.
            errno = 0;
            // Base 10, with leading blanks and a sign allowed; reading stops at the first
            // non-digit. "12abc" gives 12, and only text with no leading digits sets end to text.
            // On a 64-bit long, "3000000000" fits the long but is refused by the INT32_MAX test.
            const long value = strtol(text, &end, 10);
            // A number no integer setting holds is refused, as a float past
            // the float's range is: cut to the largest one it would be
            // logged and used as a number the player never wrote.
            if (end == text || errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
                return false;
            outValue.intValue = int32_t(value);
            return true;
        }
        case ConfigType_Float: {
            char* end = nullptr;
            // Parsed as a double and then narrowed. "1e40" is finite as a double but becomes
            // infinity as a float, which isfinite refuses, as it does "inf" and "nan".
            const float value = float(strtod(text, &end));
            if (end == text || !std::isfinite(value))
                return false;
            outValue.floatValue = value;
            return true;
        }
        case ConfigType_Bool: {
            // A text is taken when it is one of the words, or when strtol finds leading digits
            // ("2", "-1"). "maybe" is refused, and ParseBool then decides the value.
            if (!IsBoolWord(text)) {
                char* end = nullptr;
                // Called only to learn whether digits lead the text; the number itself is
                // discarded.
                strtol(text, &end, 10);
                if (end == text)
                    return false;
            }
            outValue.boolValue = ParseBool(text);
            return true;
        }
        case ConfigType_String:
            // Always succeeds: any text, including an empty one, becomes a hashed name's id.
            outValue.stringId = NHashedString(text).GetId();
            return true;
        case ConfigType_Vec4: {
            float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // sscanf needs a literal comma between components and stops at the first one it cannot
            // read. "1,2" gives 2 with z and w left 0. "1 2 3" gives 1, as the blank does not
            // match the comma. "%f" skips blanks before a number, so the file's "1.000000,
            // 2.000000" reads back whole.
            const int scanned = sscanf(text, "%f,%f,%f,%f", &components[0], &components[1], &components[2],
                                       &components[3]);
            if (scanned < 1)
                return false;
            // Only the components actually read are checked; the others are still the zeros set
            // above.
            for (int i = 0; i < scanned; ++i) {
                if (!std::isfinite(components[i]))
                    return false;
            }
            // All four are copied, so components the text left out become 0, not their old values.
            memcpy(outValue.vec4Value, components, sizeof(components));
            return true;
        }
        default:
            return false;
    }
}

void StoreValue(const NConfigFile::ConfigVariable& variable, const NConfigFile::ConfigValue& value)
{
    // Entries made by a lookup have no storage and are never written. This also keeps type-none
    // entries out of every switch below.
    if (variable.storage == nullptr)
        return;
    // The type decides how the untyped storage is cast. Each Register function pairs its pointer
    // type with the matching type value, so the cast matches what the owner passed.
    switch (variable.type) {
        case ConfigType_Int:
            *static_cast<int32_t*>(variable.storage) = value.intValue;
            break;
        case ConfigType_Float:
            *static_cast<float*>(variable.storage) = value.floatValue;
            break;
        case ConfigType_Bool:
            *static_cast<bool*>(variable.storage) = value.boolValue;
            break;
        case ConfigType_String:
            *static_cast<NHashedString*>(variable.storage) = NHashedString::FromId(value.stringId);
            break;
        case ConfigType_Vec4: {
            NVec4* vector = static_cast<NVec4*>(variable.storage);
            vector->x = value.vec4Value[0];
            vector->y = value.vec4Value[1];
            vector->z = value.vec4Value[2];
            vector->w = value.vec4Value[3];
            break;
        }
        default:
            break;
    }
}

NConfigFile::ConfigValue ReadValue(const NConfigFile::ConfigVariable& variable)
{
    // Zero-initialised, so a variable without storage reads as zeros. Get*, Changed and the
    // descriptions see that.
    NConfigFile::ConfigValue value = {};
    if (variable.storage == nullptr)
        return value;
    switch (variable.type) {
        case ConfigType_Int:
            value.intValue = *static_cast<const int32_t*>(variable.storage);
            break;
        case ConfigType_Float:
            value.floatValue = *static_cast<const float*>(variable.storage);
            break;
        case ConfigType_Bool:
            value.boolValue = *static_cast<const bool*>(variable.storage);
            break;
        case ConfigType_String:
            value.stringId = static_cast<const NHashedString*>(variable.storage)->GetId();
            break;
        case ConfigType_Vec4: {
            const NVec4* vector = static_cast<const NVec4*>(variable.storage);
            value.vec4Value[0] = vector->x;
            value.vec4Value[1] = vector->y;
            value.vec4Value[2] = vector->z;
            value.vec4Value[3] = vector->w;
            break;
        }
        default:
            break;
    }
    return value;
}

// The value as the file and the descriptions write it.
void AppendValueText(std::string& out, int32_t type, const NConfigFile::ConfigValue& value, const char* vecSeparator)
{
    // Floats print with six decimals, so 0.5 becomes "0.500000". vecSeparator is "," in console
    // descriptions and ", " in the file; both read back through ConvertText.
    switch (type) {
        case ConfigType_Int:
            AppendFormat(out, "%d", value.intValue);
            break;
        case ConfigType_Float:
            AppendFormat(out, "%f", value.floatValue);
            break;
        case ConfigType_Bool:
            out += BoolText(value.boolValue);
            break;
        case ConfigType_String:
            out += NameText(NHashedString::FromId(value.stringId));
            break;
        case ConfigType_Vec4:
            AppendFormat(out, "%f%s%f%s%f%s%f", value.vec4Value[0], vecSeparator, value.vec4Value[1], vecSeparator,
                         value.vec4Value[2], vecSeparator, value.vec4Value[3]);
            break;
        default:
            break;
    }
}

// A string has no number and gives 0. A four-float value gives its x only, so a slider over it
// shows the first component.
float FirstFloat(int32_t type, const NConfigFile::ConfigValue& value)
{
    switch (type) {
        case ConfigType_Int:
            return float(value.intValue);
        case ConfigType_Float:
            return value.floatValue;
        case ConfigType_Bool:
            return value.boolValue ? 1.0f : 0.0f;
        case ConfigType_Vec4:
            return value.vec4Value[0];
        default:
            return 0.0f;
    }
}

// "name: value", and "* (default: ...)" when the value differs from the default.
void AppendDescription(std::string& out, const NConfigFile::ConfigVariable& variable)
{
    // A type-none entry describes as nothing at all, not even its name.
    if (variable.type == ConfigType_None)
        return;
    AppendFormat(out, "%s: ", NameText(variable.name));
    AppendValueText(out, variable.type, ReadValue(variable), ",");
    // Uses Changed's tolerance, so a float that differs only by rounding gets no default shown.
    if (variable.Changed()) {
        out += "* (default: ";
        AppendValueText(out, variable.type, variable.defaultValue, ",");
        out += ")";
    }
}

// Brings a number into the variable's range; false when it was inside
// already, or the variable has no range or holds no number.
bool KeepInRange(const NConfigFile::ConfigVariable& variable, NConfigFile::ConfigValue& value)
{
    // Only variables given a range by SetRange are touched; bools, strings and four-float values
    // are never changed here.
    if (!variable.hasRange)
        return false;
    if (variable.type == ConfigType_Float) {
        // Clamps up to the minimum, then down to the maximum. With a range of 0 to 1, 1.5 becomes
        // 1.0 and true is returned.
        const float inRange = fminf(fmaxf(value.floatValue, variable.minimum), variable.maximum);
        if (inRange == value.floatValue)
            return false;
        value.floatValue = inRange;
        return true;
    }
    if (variable.type == ConfigType_Int) {
        // In double, which holds every int32_t and every float bound exactly.
        const double low = fmax(ceil(double(variable.minimum)), double(INT32_MIN));
        const double high = fmin(floor(double(variable.maximum)), double(INT32_MAX));
        const double inRange = fmin(fmax(double(value.intValue), low), high);
        // A value already inside returns false, so the caller logs nothing for it.
        if (inRange == double(value.intValue))
            return false;
        value.intValue = int32_t(inRange);
        return true;
    }
    return false;
}

}  // namespace

// ============================================================================
// Registry
// ============================================================================

NUtilVector<NConfigFile::ConfigVariableSet>& NConfigFile::Sections()
{
    // A function-local static is built on first use, so registrations made during static
    // initialisation in other files find it ready whatever the file order.
    static NUtilVector<ConfigVariableSet> sections;
    return sections;
}

void NConfigFile::Clear()
{
    Sections().free();
}

NConfigFile::ConfigVariableSet& NConfigFile::FindSection(NHashedString section)
{
    // Linear search by hashed-name equality; the first match wins. Only this function appends
    // sections, so each name has one section.
    NUtilVector<ConfigVariableSet>& sections = Sections();
    for (uint32_t i = 0; i < sections.count; ++i) {
        if (sections[i].name == section)
            return sections[i];
    }
    // An unknown name appends an empty section. Save then writes its header with no lines under
    // it, and ListSections shows it.
    ConfigVariableSet added;
    added.name = section;
    sections.push(added);
    // push may move the vector's storage, so references taken before this call must not be used
    // after it.
    return sections[sections.count - 1];
}

NConfigFile::ConfigVariable& NConfigFile::FindVariable(NHashedString section, NHashedString name)
{
    // Also creates the section when it is missing.
    ConfigVariableSet& set = FindSection(section);
    for (uint32_t i = 0; i < set.variables.count; ++i) {
        if (set.variables[i].name == name)
            return set.variables[i];
    }
    // Type none, no storage and no callback: it is never written, never saved and never described.
    ConfigVariable added;
    added.name = name;
    set.variables.push(added);
    return set.variables[set.variables.count - 1];
}

bool NConfigFile::HasVariable(NHashedString section, NHashedString name)
{
    const NUtilVector<ConfigVariableSet>& sections = Sections();
    for (uint32_t i = 0; i < sections.count; ++i) {
        // FindSection keeps one section per name, so the first section of that name is the only
        // one to search.
        if (sections[i].name != section)
            continue;
        for (uint32_t j = 0; j < sections[i].variables.count; ++j) {
            if (sections[i].variables[j].name == name)
                return true;
        }
        return false;
    }
    return false;
}

void NConfigFile::Append(NHashedString section, NHashedString name, int32_t type, void* storage,
                         const ConfigValue& defaultValue, NConfigCallback callback)
{
    ConfigVariable variable;
    variable.name = name;
    variable.type = type;
    variable.storage = storage;
    variable.defaultValue = defaultValue;
    variable.callback = callback;
    // The entry is pushed before the default is stored and the callback runs, so a callback that
    // looks the variable up finds it. The local copy is used afterwards because its storage and
    // callback stay valid even if the callback moves the vector.
    FindSection(section).variables.push(variable);
    StoreValue(variable, variable.defaultValue);
    if (variable.callback != nullptr)
        variable.callback();
}

void NConfigFile::RegisterInt(NHashedString section, NHashedString name, int32_t* storage, int32_t defaultValue,
                              NConfigCallback callback)
{
    ConfigValue value = {};
    value.intValue = defaultValue;
    Append(section, name, ConfigType_Int, storage, value, callback);
}

void NConfigFile::RegisterFloat(NHashedString section, NHashedString name, float* storage, float defaultValue,
                                NConfigCallback callback)
{
    ConfigValue value = {};
    value.floatValue = defaultValue;
    Append(section, name, ConfigType_Float, storage, value, callback);
}

void NConfigFile::RegisterBool(NHashedString section, NHashedString name, bool* storage, bool defaultValue,
                               NConfigCallback callback)
{
    ConfigValue value = {};
    value.boolValue = defaultValue;
    Append(section, name, ConfigType_Bool, storage, value, callback);
}

void NConfigFile::RegisterString(NHashedString section, NHashedString name, NHashedString* storage,
                                 NHashedString defaultValue, NConfigCallback callback)
{
    ConfigValue value = {};
    value.stringId = defaultValue.GetId();
    Append(section, name, ConfigType_String, storage, value, callback);
}

void NConfigFile::RegisterVec4(NHashedString section, NHashedString name, NVec4* storage, float defaultX,
                               float defaultY, float defaultZ, float defaultW, NConfigCallback callback)
{
    // The designated initialiser picks the four-float member of the union.
    const ConfigValue value = {.vec4Value = {defaultX, defaultY, defaultZ, defaultW}};
    Append(section, name, ConfigType_Vec4, storage, value, callback);
}

// ============================================================================
// Ranges
// ============================================================================

void NConfigFile::SetRange(NHashedString section, NHashedString name, float step, float minimum, float maximum)
{
    // A name never registered gets a type-none entry that holds the range. With a name registered
    // twice, only the first entry gets the range.
    ConfigVariable& variable = FindVariable(section, name);
    variable.step = step;
    variable.minimum = minimum;
    variable.maximum = maximum;
    variable.hasRange = true;
}

void NConfigFile::GetRange(NHashedString section, NHashedString name, float& outStep, float& outMinimum,
                           float& outMaximum, float& outDefault, float& outCurrent)
{
    const ConfigVariable& variable = FindVariable(section, name);
    outStep = variable.step;
    outMinimum = variable.minimum;
    outMaximum = variable.maximum;
    // An integer default of 5 gives 5.0f, and a boolean true gives 1.0f.
    outDefault = FirstFloat(variable.type, variable.defaultValue);
    outCurrent = FirstFloat(variable.type, ReadValue(variable));
}

// ============================================================================
// Changes
// ============================================================================

namespace {

// Runs change on every variable of that name in the section, in order; false
// when there is none. By position: a change's callback may register or look
// up variables, which can move the vectors.
template <typename Change>
bool ChangeEachNamed(NHashedString section, NHashedString name, Change change)
{
    // The section is resolved once, then fetched again by name on every pass, because a callback
    // may push entries and move the vectors. The count is read again on every pass, so entries of
    // that name appended by a callback are visited too.
    const NHashedString sectionName = NConfigFile::FindSection(section).name;
    bool found = false;
    for (uint32_t index = 0; index < NConfigFile::FindSection(sectionName).variables.count; ++index) {
        NConfigFile::ConfigVariable& variable = NConfigFile::FindSection(sectionName).variables[index];
        if (variable.name != name)
            continue;
        found = true;
        change(variable);
    }
    return found;
}

}  // namespace

bool NConfigFile::SetConfigFromText(NHashedString section, NHashedString name, const char* text)
{
    // The plain setter: no range clamping and no notes.
    return SetFromText(section, name, text, false, nullptr);
}

bool NConfigFile::SetConfigFromConsole(NHashedString section, NHashedString name, const char* text,
                                       NString& outNotes)
{
    std::string notes;
    const bool found = SetFromText(section, name, text, false, &notes);
    // The notes are copied with their length, so the result does not depend on a terminating zero.
    outNotes = NString(notes.c_str(), int(notes.size()));
    return found;
}

bool NConfigFile::SetFromText(NHashedString section, NHashedString name, const char* text, bool keepInRange,
                              std::string* outNotes)
{
    // A null text is treated as empty. Only a string variable accepts it; every other type logs it
    // as not understood.
    if (text == nullptr)
        text = "";
    // Checked before any conversion, so this path can never set a string variable to the text
    // "def" or "default".
    if (strcasecmp(text, "def") == 0 || strcasecmp(text, "default") == 0)
        return ResetVariable(section, name);

    // Every note is logged. When notes are collected, lines after the first are joined by
    // newlines.
    const auto note = [outNotes](const char* line) {
        NLogger::Log(line);
        if (outNotes == nullptr)
            return;
        if (!outNotes->empty())
            *outNotes += '\n';
        *outNotes += line;
    };
    const NHashedString sectionName = FindSection(section).name;
    return ChangeEachNamed(sectionName, name, [&](ConfigVariable& variable) {
        // Type-none entries skip conversion. The name still counts as found, so the call returns
        // true for them.
        if (variable.type != ConfigType_None) {
            ConfigValue value = {};
            // A failed conversion leaves only this entry: its value stays and its callback does
            // not run, while other entries of the same name are still tried.
            if (!ConvertText(variable.type, text, value)) {
                note(FormatTempString("Config value \"%s\" for [%s].%s not understood; kept the old value", text,
                                      NameText(sectionName), NameText(name)));
                return;
            }
            // Used only by Load. With a float range of 0 to 1, "1.5" stores 1.0 and notes "outside
            // 0 to 1; 1.000000 is used".
            if (keepInRange && KeepInRange(variable, value)) {
                std::string used;
                AppendValueText(used, variable.type, value, ", ");
                note(FormatTempString("Config value \"%s\" for [%s].%s is outside %g to %g; %s is used", text,
                                      NameText(sectionName), NameText(name), double(variable.minimum),
                                      double(variable.maximum), used.c_str()));
            }
            // The value is stored before the callback runs, so the callback sees the new value.
            StoreValue(variable, value);
        }
        if (variable.callback != nullptr)
            variable.callback();
    });
}

bool NConfigFile::ResetVariable(NHashedString section, NHashedString name)
{
    // A type-none entry is skipped by StoreValue and has no callback, so a reset leaves it as it
    // was.
    return ChangeEachNamed(section, name, [](ConfigVariable& variable) {
        StoreValue(variable, variable.defaultValue);
        if (variable.callback != nullptr)
            variable.callback();
    });
}

void NConfigFile::ResetSection(NHashedString section)
{
    // The section is fetched again on every pass because callbacks may move it. ResetVariable
    // resets every entry of a name, so a name registered twice is reset, and its callbacks run,
    // once per entry.
    for (uint32_t index = 0; index < FindSection(section).variables.count; ++index)
        ResetVariable(section, FindSection(section).variables[index].name);
}

bool NConfigFile::ConfigVariable::Changed() const
{
    const ConfigValue current = ReadValue(*this);
    switch (type) {
        case ConfigType_Int:
            return current.intValue != defaultValue.intValue;
        case ConfigType_String:
            return current.stringId != defaultValue.stringId;
        case ConfigType_Bool:
            return current.boolValue != defaultValue.boolValue;
        case ConfigType_Float: {
            // The tolerance is relative: with a default of 100, 100.0005 differs by 0.0005, which
            // is under the limit of 0.001, so it is not a change. With a default of 0 the limit is
            // 0, so any nonzero value counts as changed.
            const float difference = fabsf(current.floatValue - defaultValue.floatValue);
            const float smaller = fminf(fabsf(current.floatValue), fabsf(defaultValue.floatValue));
            return difference > smaller * 0.00001f;
        }
        case ConfigType_Vec4: {
            float sum = 0.0f;
            for (int i = 0; i < 4; ++i) {
                // Unlike the float case, this is an absolute squared distance: a difference of
                // 0.003 in one component adds 0.000009 and is not a change.
                const float difference = current.vec4Value[i] - defaultValue.vec4Value[i];
                sum += difference * difference;
            }
            return sum > 0.00001f;
        }
        default:
            return false;
    }
}

// ============================================================================
// "Config.ini"
// ============================================================================

void NConfigFile::Load(const char* path)
{
    // A null or empty path neither reads nor writes a file.
    if (path == nullptr || path[0] == '\0')
        return;
    std::string text;
    bool cut = false;
    if (!ReadPlainFileLines(path, kMaxConfigFileSize, text, &cut)) {
        // A first run (or an unreadable file) starts from the current values.
        Save(path);
        return;
    }
    if (cut) {
        // The settings at its start are the player's: they are read, up to
        // the last whole line, rather than lost with the rest at exit.
        NLogger::Log(FormatTempString("Config file %s is larger than %u bytes; only the lines within them are read",
                                      path, kMaxConfigFileSize));
    }
    // A hand-edited value must not break the start: numbers are kept in
    // range, and a line no setting takes is said, as it is not kept; a file
    // of such lines by the million is said in a few.
    const NINIParseCallback applyLine = [](const char* section, const char* key, const char* value,
                                           void* ignoredCount) {
        // Keys before any header come with no section and go to the default "NULL" section, where
        // variables registered without a section live.
        const NHashedString sectionName = section != nullptr ? NHashedString(section) : NHashedString();
        // Clamping is on and no notes are collected. The call fails only when the section has no
        // entry of that name; a value not understood is logged inside and still counts as found.
        if (SetFromText(sectionName, NHashedString(key), value != nullptr ? value : "", true, nullptr))
            return;
        // The count reaches the lambda through the parser's pointer argument, since the lambda
        // captures nothing.
        uint32_t& ignored = *static_cast<uint32_t*>(ignoredCount);
        // The first 20 unknown keys are named. With 25, the log gets 20 lines here and one summary
        // of "5 more" after parsing.
        if (++ignored <= kMaxIgnoredKeysLogged)
            NLogger::Log(
                FormatTempString("Config key [%s].%s is not a setting; ignored", NameText(sectionName), key));
    };
    uint32_t ignored = 0;
    NINIParser parser;
    // The 16 MiB cap keeps the size well within int.
    ParseINIFileText(parser, text.c_str(), int(text.size()), applyLine, &ignored);
    if (ignored > kMaxIgnoredKeysLogged) {
        NLogger::Log(FormatTempString("Config file %s: %u more keys that are not settings; ignored", path,
                                      ignored - kMaxIgnoredKeysLogged));
    }
}

bool NConfigFile::Save(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    NString tempPath;
    FILE* file = BeginReplaceFile(path, tempPath);
    if (file == nullptr) {
        NLogger::Log(FormatTempString("Could not create %s; settings not saved", tempPath.c_str()));
        return false;
    }

    // The default-constructed name is the "NULL" name; sections of that name are written without a
    // header line.
    const NHashedString nullName;
    const NUtilVector<ConfigVariableSet>& sections = Sections();
    std::string text;
    for (uint32_t sectionIndex = 0; sectionIndex < sections.count; ++sectionIndex) {
        const ConfigVariableSet& set = sections[sectionIndex];
        // Only the registry's first section gets no blank line before it. With sections A and B
        // the text is "[A]\r\n...\r\n\r\n[B]\r\n".
        if (set.name != nullName)
            AppendFormat(text, "%s[%s]\r\n", sectionIndex == 0 ? "" : "\r\n", NameText(set.name));
        for (uint32_t i = 0; i < set.variables.count; ++i) {
            const ConfigVariable& variable = set.variables[i];
            // Entries made by lookups are left out, so a lookup adds no key line to the file.
            if (variable.type == ConfigType_None)
                continue;
            AppendFormat(text, "%s: ", NameText(variable.name));
            // Four floats are joined by ", "; ConvertText reads that back because "%f" skips the
            // blank.
            AppendValueText(text, variable.type, ReadValue(variable), ", ");
            text += "\r\n";
        }
    }
    // The whole file is built in memory and written in one call before the commit step decides
    // success.
    fwrite(text.data(), 1, text.size(), file);

    // The commit puts the temporary file in place of path. When it fails, the old file stays and
    // false is returned.
    if (!CommitReplaceFile(file, tempPath, path)) {
        NLogger::Log(FormatTempString("Could not write %s; settings not saved", path));
        return false;
    }
    return true;
}

// ============================================================================
// Console descriptions
// ============================================================================

void NConfigFile::DescribeVariable(NHashedString section, NHashedString name, NString& outText, bool qualified)
{
    // An unknown name appends a type-none entry, which describes as nothing, so only the prefix is
    // returned.
    const ConfigVariable& variable = FindVariable(section, name);
    std::string text;
    // Qualified text reads "section.name: value"; otherwise the four blanks indent it under a
    // section listing.
    if (qualified)
        AppendFormat(text, "%s.", NameText(section));
    else
        text += "    ";
    AppendDescription(text, variable);
    outText = NString(text.c_str(), int(text.size()));
}

void NConfigFile::ListSection(NHashedString section, NUtilVector<NString>& outLines)
{
    // By position, so a name registered twice lists each of its entries.
    const ConfigVariableSet& set = FindSection(section);
    // When the section is missing it is created empty and lists nothing. Type-none entries add
    // only the four blanks.
    for (uint32_t index = 0; index < set.variables.count; ++index) {
        std::string text = "    ";
        AppendDescription(text, set.variables[index]);
        outLines.push(NString(text.c_str(), int(text.size())));
    }
}

void NConfigFile::ListSections(NUtilVector<NString>& outLines)
{
    const NUtilVector<ConfigVariableSet>& sections = Sections();
    // Every section is listed, including empty ones made by lookups.
    for (uint32_t i = 0; i < sections.count; ++i)
        outLines.push(NString((std::string("    ") + NameText(sections[i].name)).c_str()));
}

void NConfigFile::ListDeltas(NUtilVector<NString>& outLines)
{
    const NUtilVector<ConfigVariableSet>& sections = Sections();
    for (uint32_t sectionIndex = 0; sectionIndex < sections.count; ++sectionIndex) {
        const ConfigVariableSet& set = sections[sectionIndex];
        for (uint32_t i = 0; i < set.variables.count; ++i) {
            const ConfigVariable& variable = set.variables[i];
            // Only entries whose value differs from the default, by Changed's tolerance, are
            // listed. Type-none entries read zeros against a zero default and never appear.
            if (!variable.Changed())
                continue;
            std::string text;
            // Always qualified, as the lines of all sections are mixed in one list.
            AppendFormat(text, "%s.", NameText(set.name));
            AppendDescription(text, variable);
            outLines.push(NString(text.c_str(), int(text.size())));
        }
    }
}

// ============================================================================
// Typed accessors
// ============================================================================

uint32_t NConfigFile::GetNumSections() { return Sections().count; }

NHashedString NConfigFile::GetSectionName(uint32_t index)
{
    // An index past the end gives the default name and creates nothing.
    return index < Sections().count ? Sections()[index].name : NHashedString();
}

// Creates the section when it is missing. The count includes type-none entries and each duplicate.
uint32_t NConfigFile::GetNumVariables(NHashedString section) { return FindSection(section).variables.count; }

NHashedString NConfigFile::GetVariableName(NHashedString section, uint32_t index)
{
    const ConfigVariableSet& set = FindSection(section);
    // Past the end gives the default name; FindSection may still have created the section.
    return index < set.variables.count ? set.variables[index].name : NHashedString();
}

int32_t NConfigFile::GetVariableType(NHashedString section, NHashedString name)
{
    // An unknown name appends a type-none entry and returns ConfigType_None.
    return FindVariable(section, name).type;
}

int32_t NConfigFile::GetInt(NHashedString section, NHashedString name)
{
    const ConfigVariable& variable = FindVariable(section, name);
    // The type check keeps the storage from being read as the wrong type. For a name registered
    // twice, the first entry is read.
    return variable.type == ConfigType_Int ? ReadValue(variable).intValue : 0;
}

float NConfigFile::GetFloat(NHashedString section, NHashedString name)
{
    const ConfigVariable& variable = FindVariable(section, name);
    return variable.type == ConfigType_Float ? ReadValue(variable).floatValue : 0.0f;
}

bool NConfigFile::GetBool(NHashedString section, NHashedString name)
{
    const ConfigVariable& variable = FindVariable(section, name);
    // The && short-circuits, so the storage is read only when the type is Bool.
    return variable.type == ConfigType_Bool && ReadValue(variable).boolValue;
}

NHashedString NConfigFile::GetString(NHashedString section, NHashedString name)
{
    const ConfigVariable& variable = FindVariable(section, name);
    return variable.type == ConfigType_String ? NHashedString::FromId(ReadValue(variable).stringId) : NHashedString();
}

NVec4 NConfigFile::GetVec4(NHashedString section, NHashedString name)
{
    const ConfigVariable& variable = FindVariable(section, name);
    // Any other type, or an unknown name, gives a default-constructed NVec4.
    if (variable.type != ConfigType_Vec4)
        return NVec4();
    const ConfigValue value = ReadValue(variable);
    // The four union floats are copied out in x, y, z, w order, the order StoreValue writes them.
    return NVec4(value.vec4Value[0], value.vec4Value[1], value.vec4Value[2], value.vec4Value[3]);
}
