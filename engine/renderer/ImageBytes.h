#pragma once
// Byte helpers shared by the bitmap image and mesh file readers and writers:
// fixed-width integers in either byte order, read from a buffer whose length
// the caller has already checked, and appended to a byte vector.

#include <cstdint>
#include <cstring>

#include "engine/foundation/UtilVector.h"

inline uint16_t LoadLE16(const uint8_t* bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

inline uint32_t LoadLE32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

inline uint32_t LoadBE32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

inline void AppendBytes(NUtilVector<uint8_t>& out, const void* bytes, size_t count)
{
    if (count == 0)
        return;
    const uint32_t start = out.count;
    out.setSize(start + uint32_t(count));
    memcpy(out.items + start, bytes, count);
}

inline void AppendU8(NUtilVector<uint8_t>& out, uint8_t value) { out.push(value); }

inline void AppendLE16(NUtilVector<uint8_t>& out, uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    AppendBytes(out, bytes, 2);
}

inline void AppendLE32(NUtilVector<uint8_t>& out, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    AppendBytes(out, bytes, 4);
}
