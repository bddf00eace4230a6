#pragma once
// NConfigFile: the process-wide registry of configuration variables, and the
// reader and writer of "Config.ini".
//
// A variable is a named, typed setting that lives in a member of its owner
// (almost always the game object) and is read there directly. The registry
// knows where that member is, its default, its slider range and the function
// to call after it changes. Variables sit in sections, kept in the order they
// were first named; variables without a section belong to the section named
// by the default ("NULL") hashed name. Names are case-insensitive hashed names.
//
// Contract:
// - Sections and variables are never removed. Registering a name twice in one
//   section gives two entries; both are written and both change together.
// - Registration writes the default into the storage and runs the callback at
//   once; every later change through the registry runs it again. Owners that
//   write their members directly run no callback.
// - A lookup of a section or variable that does not exist appends an empty
//   section or a variable of type none (no storage, never written).
// - The storage must outlive every call that may set, reset, describe or save
//   its variable. The registry never owns it.
//
// "Config.ini": section headers "[name]" with an empty line before every one
// but the registry's first, then "name: value" lines in registration order,
// CR LF line ends. It is replaced through a temporary file, so a failed write
// never costs the settings already on disk.
//
// Main thread only; no lock.

#include <cstdint>
#include <string>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

class NVec4;

// Called after a variable changes (also once at registration).
typedef void (*NConfigCallback)();

enum ConfigVariableType : int32_t {
    ConfigType_None = 0,    // made by a lookup of a name never registered
    ConfigType_Int = 1,     // int32_t
    ConfigType_Float = 2,   // float, "%f" in the file
    ConfigType_Bool = 3,    // bool, "true" / "false"
    ConfigType_String = 4,  // NHashedString, written as its text
    ConfigType_Vec4 = 5,    // four floats x, y, z, w (NVec4)
};

class NConfigFile {
public:
    // One value of a variable's type.
    union ConfigValue {
        int32_t intValue;
        float floatValue;
        bool boolValue;
        uint32_t stringId;
        float vec4Value[4];
    };

    struct ConfigVariable {
        NHashedString name;
        int32_t type = ConfigType_None;
        void* storage = nullptr;  // the owner's member; not owned
        ConfigValue defaultValue = {};
        float step = 0.0f;  // slider range, zero until SetRange
        float minimum = 0.0f;
        float maximum = 0.0f;
        bool hasRange = false;  // set by SetRange; "Config.ini" values are kept inside it
        NConfigCallback callback = nullptr;

        // Whether the current value differs from the default (floats within
        // one part in 100,000 of the smaller magnitude count as equal).
        bool Changed() const;
    };

    struct ConfigVariableSet {
        NHashedString name;
        NUtilVector<ConfigVariable> variables;  // registration order
    };

    // ---- Lookups ------------------------------------------------------------
    // The first section of that name, appended (empty) when missing.
    static ConfigVariableSet& FindSection(NHashedString section);
    // The first variable of that name in the section, appended with type none
    // when missing. The reference is valid until the next registration or lookup.
    static ConfigVariable& FindVariable(NHashedString section, NHashedString name);
    // Whether the section has a variable of that name; creates nothing.
    static bool HasVariable(NHashedString section, NHashedString name);

    // ---- Registration: appends, writes the default, runs the callback ------
    static void RegisterInt(NHashedString section, NHashedString name, int32_t* storage, int32_t defaultValue,
                            NConfigCallback callback);
    static void RegisterFloat(NHashedString section, NHashedString name, float* storage, float defaultValue,
                              NConfigCallback callback);
    static void RegisterBool(NHashedString section, NHashedString name, bool* storage, bool defaultValue,
                             NConfigCallback callback);
    static void RegisterString(NHashedString section, NHashedString name, NHashedString* storage,
                               NHashedString defaultValue, NConfigCallback callback);
    static void RegisterVec4(NHashedString section, NHashedString name, NVec4* storage, float defaultX,
                             float defaultY, float defaultZ, float defaultW, NConfigCallback callback);

    // ---- Slider ranges --------------------------------------------------------
    // The range also bounds what "Config.ini" may set (see Load).
    static void SetRange(NHashedString section, NHashedString name, float step, float minimum, float maximum);
    // Step, minimum, maximum, and the first float of the default and of the
    // current value (integers and booleans as numbers, a string as 0).
    static void GetRange(NHashedString section, NHashedString name, float& outStep, float& outMinimum,
                         float& outMaximum, float& outDefault, float& outCurrent);

    // ---- Changes ----------------------------------------------------------------
    // Converts text by each matching variable's type, stores it and runs the
    // callback; "def" or "default" (any case) resets instead. A text that holds
    // no value of the type leaves the variable as it was and is logged. False
    // when the section has no variable of that name (nothing is created).
    static bool SetConfigFromText(NHashedString section, NHashedString name, const char* text);
    // SetConfigFromText for the console, which may set a value past a
    // slider's range (the change callbacks keep the users sane). outNotes
    // gets one line for each value not understood, which is left as it was;
    // empty when all were taken.
    static bool SetConfigFromConsole(NHashedString section, NHashedString name, const char* text,
                                     NString& outNotes);
    // Copies the default into every variable of that name and runs its
    // callback. False when the name does not exist.
    static bool ResetVariable(NHashedString section, NHashedString name);
    static void ResetSection(NHashedString section);

    // ---- "Config.ini" -------------------------------------------------------------
    // Applies every "key: value" line of the file in file order. A number
    // outside its variable's range is brought to the nearer end before it is
    // stored (so its callback only sees the corrected value), with one log
    // line naming the variable. A file that cannot be opened is written from
    // the current values instead.
    static void Load(const char* path);
    // Writes every section and variable in registry order. False (logged)
    // when the file could not be written; the old file is then unchanged.
    static bool Save(const char* path);

    // ---- Console descriptions -------------------------------------------------------
    // "section." (qualified) or four blanks, "name: value", and "* (default: ...)"
    // when the value differs from the default.
    static void DescribeVariable(NHashedString section, NHashedString name, NString& outText, bool qualified);
    static void ListSection(NHashedString section, NUtilVector<NString>& outLines);
    static void ListSections(NUtilVector<NString>& outLines);
    static void ListDeltas(NUtilVector<NString>& outLines);

    // ---- Typed accessors ------------------------------------------------------------
    static uint32_t GetNumSections();
    // The "NULL" name past the end.
    static NHashedString GetSectionName(uint32_t index);
    static uint32_t GetNumVariables(NHashedString section);
    static NHashedString GetVariableName(NHashedString section, uint32_t index);
    static int32_t GetVariableType(NHashedString section, NHashedString name);
    // The current value when the variable has that type; 0, false, the "NULL"
    // name or zeros otherwise.
    static int32_t GetInt(NHashedString section, NHashedString name);
    static float GetFloat(NHashedString section, NHashedString name);
    static bool GetBool(NHashedString section, NHashedString name);
    static NHashedString GetString(NHashedString section, NHashedString name);
    static NVec4 GetVec4(NHashedString section, NHashedString name);

    // Empties the registry (the bound storage is not touched). The process
    // exit does this; tests do it between cases.
    static void Clear();

private:
    static NUtilVector<ConfigVariableSet>& Sections();
    // SetConfigFromText, with numbers outside a variable's range brought into it
    // (and logged) when keepInRange is set. Each logged line also goes to
    // outNotes when it is given, one per line.
    static bool SetFromText(NHashedString section, NHashedString name, const char* text, bool keepInRange,
                            std::string* outNotes);
    // Appends a variable to the section, writes its default and runs its callback.
    static void Append(NHashedString section, NHashedString name, int32_t type, void* storage,
                       const ConfigValue& defaultValue, NConfigCallback callback);
};
