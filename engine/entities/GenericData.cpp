// Typed values: construction, comparison and arithmetic.

#include "engine/entities/GenericData.h"

#include <functional>

namespace {

// Clears every element of m, so the matrix field of a fresh value reads as zeros whatever
// NMatrix's own construction leaves.
NMatrix ZeroMatrix()
{
    NMatrix zero;
    for (float& element : zero.m)
        element = 0.0f;
    return zero;
}

// The left operand's type picks the fields; types without an order give
// false for every operator.
template <typename Compare>
bool CompareData(const GenericData& left, const GenericData& right, Compare compare)
{
    // Example: MakeInt(3) < MakeFloat(2.5f) compares 3 with the float value's int field, which is
    // 0, so the answer is false.
    switch (left.type) {
    case GenericData::TYPE_INT:
        return compare(left.data.intValue, right.data.intValue);
    case GenericData::TYPE_FLOAT:
        return compare(left.data.floatValue, right.data.floatValue);
    case GenericData::TYPE_BOOL:
        return compare(left.data.boolValue, right.data.boolValue);
    // Hashed strings are ordered by their ids read as signed 32-bit numbers, not by their text.
    case GenericData::TYPE_HASHEDSTRING:
        return compare(int32_t(left.data.hashedValue.GetId()), int32_t(right.data.hashedValue.GetId()));
    default:
        return false;
    }
}

// Int arithmetic goes through unsigned numbers so that it wraps instead of
// overflowing.
GenericData Combine(const GenericData& left, const GenericData& right, int sign)
{
    switch (left.type) {
    case GenericData::TYPE_INT: {
        // Example: 0x7FFFFFFF + 1 sums to 0x80000000 as unsigned, which reads back as -2147483648
        // instead of overflowing a signed int.
        const uint32_t step = uint32_t(right.data.intValue);
        const uint32_t sum = sign > 0 ? uint32_t(left.data.intValue) + step : uint32_t(left.data.intValue) - step;
        return GenericData::MakeInt(int32_t(sum));
    }
    case GenericData::TYPE_FLOAT:
        return GenericData::MakeFloat(sign > 0 ? left.data.floatValue + right.data.floatValue
                                               : left.data.floatValue - right.data.floatValue);
    default:
        // Any other left type, a vector or a string for instance, gives a value with tag 0.
        return GenericData();
    }
}

}  // namespace

// Fields with no initializer here (the vectors, string, hashed string and handle) take their own
// default construction.
GenericData::GenDataStruct::GenDataStruct()
    : intValue(0),
      floatValue(0.0f),
      boolValue(0),
      matrixValue(ZeroMatrix()),
      quatValue(0.0f, NVec3()),
      pointerValue(nullptr),
      callbackValue(nullptr)
{
}

GenericData::GenericData(const NString& text) : type(TYPE_STRING)
{
    // Only the tag and the string are set; every other field keeps the value from GenDataStruct's
    // constructor.
    data.stringValue = text;
}

// Sets the tag and one field through a pointer to member, so each Make function differs only in
// the field and the tag it passes.
template <typename Field>
GenericData GenericData::MakeTyped(uint32_t tag, Field GenDataStruct::*field, const Field& value)
{
    GenericData made;
    made.type = tag;
    made.data.*field = value;
    return made;
}

GenericData GenericData::MakeInt(int32_t value) { return MakeTyped(TYPE_INT, &GenDataStruct::intValue, value); }
GenericData GenericData::MakeFloat(float value) { return MakeTyped(TYPE_FLOAT, &GenDataStruct::floatValue, value); }
GenericData GenericData::MakeBool(bool value)
{
    // MakeBool stores 1 or 0 in the byte field, so two bools made here compare by those two values
    // alone.
    return MakeTyped(TYPE_BOOL, &GenDataStruct::boolValue, uint8_t(value ? 1 : 0));
}
GenericData GenericData::MakeVec2(const NVec2& value) { return MakeTyped(TYPE_VEC2, &GenDataStruct::vec2Value, value); }
GenericData GenericData::MakeVec3(const NVec3& value) { return MakeTyped(TYPE_VEC3, &GenDataStruct::vec3Value, value); }
GenericData GenericData::MakeVec4(const NVec4& value) { return MakeTyped(TYPE_VEC4, &GenDataStruct::vec4Value, value); }
GenericData GenericData::MakeQuat(const NQuaternion& value)
{
    return MakeTyped(TYPE_QUAT, &GenDataStruct::quatValue, value);
}
GenericData GenericData::MakeHashedString(const NHashedString& value)
{
    return MakeTyped(TYPE_HASHEDSTRING, &GenDataStruct::hashedValue, value);
}
GenericData GenericData::MakeHandle(const NHandle& value)
{
    return MakeTyped(TYPE_HANDLE, &GenDataStruct::handleValue, value);
}

// Each operator passes a transparent functor, so CompareData compares every field in that field's
// own type.
bool GenericData::operator==(const GenericData& right) const { return CompareData(*this, right, std::equal_to<>()); }
bool GenericData::operator!=(const GenericData& right) const
{
    return CompareData(*this, right, std::not_equal_to<>());
}
bool GenericData::operator<(const GenericData& right) const { return CompareData(*this, right, std::less<>()); }
bool GenericData::operator<=(const GenericData& right) const { return CompareData(*this, right, std::less_equal<>()); }
bool GenericData::operator>(const GenericData& right) const { return CompareData(*this, right, std::greater<>()); }
bool GenericData::operator>=(const GenericData& right) const
{
    return CompareData(*this, right, std::greater_equal<>());
}

// Combine adds when the sign is positive and subtracts otherwise.
GenericData GenericData::operator+(const GenericData& right) const { return Combine(*this, right, 1); }
GenericData GenericData::operator-(const GenericData& right) const { return Combine(*this, right, -1); }
