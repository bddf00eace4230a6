#pragma once
// GenericData: one typed value of the logic core and the data component. It
// is not a union: every value field is present side by side and the type tag
// says which one counts. Reading another type's field gives that field's
// zero, and the comparisons and arithmetic rely on exactly that: an Int
// compared with a Float literal meets the literal's int field, 0.
//
// Comparisons and arithmetic follow the left operand's type; the right
// operand's field of that type is used whatever its own tag. Types without
// an order (vectors, strings, handles ...) answer false to every comparison,
// "==" and "!=" alike.

#include <cstdint>

#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector.h"

typedef void (*GenericCallback)();

class GenericData {
public:
    // Tags as stored; the data component's type words name them.
    enum Type : uint32_t {
        TYPE_NONE = 0,
        TYPE_INT = 1,
        TYPE_FLOAT = 2,
        TYPE_BOOL = 3,
        TYPE_VEC2 = 4,
        TYPE_VEC3 = 5,
        TYPE_VEC4 = 6,
        TYPE_MATRIX = 7,
        TYPE_QUAT = 8,
        TYPE_STRING = 9,
        TYPE_HASHEDSTRING = 10,
        TYPE_HANDLE = 11,
        TYPE_VOIDPTR = 12,
        TYPE_CALLBACK = 13,
    };

    struct GenDataStruct {
        GenDataStruct();

        int32_t intValue;
        float floatValue;
        uint8_t boolValue;
        NVec2 vec2Value;
        NVec3 vec3Value;
        NVec4 vec4Value;
        NMatrix matrixValue;
        NQuaternion quatValue;
        NString stringValue;
        NHashedString hashedValue;
        NHandle handleValue;
        void* pointerValue;
        GenericCallback callbackValue;
    };

    // No value: tag 0, every field zero or empty.
    GenericData() = default;
    // A String holding text.
    explicit GenericData(const NString& text);

    // Fresh values of one tag, every other field zero.
    static GenericData MakeInt(int32_t value);
    static GenericData MakeFloat(float value);
    static GenericData MakeBool(bool value);
    static GenericData MakeVec2(const NVec2& value);
    static GenericData MakeVec3(const NVec3& value);
    static GenericData MakeVec4(const NVec4& value);
    static GenericData MakeQuat(const NQuaternion& value);
    static GenericData MakeHashedString(const NHashedString& value);
    static GenericData MakeHandle(const NHandle& value);

    bool operator==(const GenericData& right) const;
    bool operator!=(const GenericData& right) const;
    bool operator<(const GenericData& right) const;
    bool operator<=(const GenericData& right) const;
    bool operator>(const GenericData& right) const;
    bool operator>=(const GenericData& right) const;
    // In the left operand's type: Int wraps in 32 bits, Float adds floats;
    // any other left type gives no value.
    GenericData operator+(const GenericData& right) const;
    GenericData operator-(const GenericData& right) const;

    uint32_t type = TYPE_NONE;
    GenDataStruct data;

private:
    template <typename Field>
    static GenericData MakeTyped(uint32_t tag, Field GenDataStruct::*field, const Field& value);
};
