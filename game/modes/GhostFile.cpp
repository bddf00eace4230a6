/*
 * Converts ghost samples between their in-memory form and the little-endian ".qgd" byte layout.
 * EncodeGhostFile packs each sample and appends the header and then the records to a byte vector.
 * Reading happens in two steps: ReadGhostFileHeader checks the bytes and works out the record
 * count and offset, and ReadGhostFileSample then decodes one record by index using that header.
 * The Read/Put helpers handle bytes low first, so the file is the same on any host byte order.
 * HeldInt32 clamps doubles, so the rounding in packing and the run-time conversion never overflow
 * an int cast.
 */
#include "game/modes/GhostFile.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"

namespace {

// Low byte first: {0x34, 0x12} gives 0x1234.
uint16_t ReadU16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

uint32_t ReadU32(const uint8_t* bytes)
{
    // Each byte is widened to uint32_t before shifting, so the shift by 24 cannot reach the sign
    // bit of an int.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

float ReadF32(const uint8_t* bytes)
{
    const uint32_t bits = ReadU32(bytes);
    float value;
    // memcpy reinterprets the bit pattern as a float without breaking aliasing rules.
    memcpy(&value, &bits, sizeof(value));
    return value;
}

void PutU16(NUtilVector<uint8_t>& out, uint16_t value)
{
    out.push(uint8_t(value));
    out.push(uint8_t(value >> 8));
}

void PutU32(NUtilVector<uint8_t>& out, uint32_t value)
{
    // Shifts of 0, 8, 16 and 24 write the low byte first, matching ReadU32.
    for (int shift = 0; shift < 32; shift += 8)
        out.push(uint8_t(value >> shift));
}

void PutF32(NUtilVector<uint8_t>& out, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

}  // namespace

PackedGhostSample PackGhostSample(const GhostSample& sample)
{
    PackedGhostSample packed;
    packed.time = sample.time;
    // Only the low byte is kept: room 300 becomes 300 & 0xFF = 44, and -1 becomes 0xFF, which
    // reads back as -1.
    packed.roomX = int8_t(uint8_t(uint32_t(sample.roomX) & 0xFF));
    packed.roomY = int8_t(uint8_t(uint32_t(sample.roomY) & 0xFF));
    // floor(v + 0.5) rounds halves upward (12.5 to 13, -12.5 to -12), and the low 16 bits are
    // kept: 70000 is stored as 4464.
    packed.x = int16_t(uint16_t(uint32_t(HeldInt32(floor(double(sample.x) + 0.5))) & 0xFFFF));
    packed.y = int16_t(uint16_t(uint32_t(HeldInt32(floor(double(sample.y) + 0.5))) & 0xFFFF));
    packed.facing = uint8_t(uint32_t(sample.facing) & 0xFF);
    // A zero padding byte makes the output depend only on the sample.
    packed.padding = 0;
    return packed;
}

GhostSample UnpackGhostSample(const PackedGhostSample& packed)
{
    GhostSample sample;
    sample.time = packed.time;
    sample.roomX = packed.roomX;
    sample.roomY = packed.roomY;
    // Every int16 value is exact as a float, so unpacking loses nothing further.
    sample.x = float(packed.x);
    sample.y = float(packed.y);
    sample.facing = packed.facing;
    return sample;
}

int32_t HeldInt32(double value)
{
    // NaN is the only value that is unequal to itself, so NaN gives 0.
    if (!(value == value))
        return 0;
    // Clamping before the cast matters because converting an out-of-range double to int is
    // undefined.
    if (value <= double(INT32_MIN))
        return INT32_MIN;
    if (value >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(value);
}

int32_t RunTimeMilliseconds(float elapsed)
{
    // floor, not rounding: a time shown as 83.456 is stored as 83456.
    const int32_t ms = HeldInt32(floor(double(elapsed) * 1000.0));
    // A negative elapsed time, or NaN (which HeldInt32 turns into 0), gives 0: -0.5 s floors to
    // -500 and is then held at 0.
    return ms > 0 ? ms : 0;
}

bool GhostVersionHasTime(int16_t version, int16_t subVersion)
{
    // Signed compare: 1.0 and any negative version give false; 1.1 and 2.0 give true.
    return version > 1 || (version == 1 && subVersion > 0);
}

bool ReadGhostFileHeader(const uint8_t* bytes, uint32_t size, const char* fileName, GhostFileHeader& out)
{
    // Starting from defaults means every failed read leaves out empty.
    out = GhostFileHeader();
    // Eight bytes cover the magic and both version fields read next.
    if (size < kGhostTagSize || ReadU32(bytes) != kGhostFileMagic) {
        NLogger::Log(FormatTempString("Ghost file %s: not a ghost file", fileName));
        return false;
    }
    out.version = int16_t(ReadU16(bytes + 4));
    out.subVersion = int16_t(ReadU16(bytes + 6));
    out.hasTime = GhostVersionHasTime(out.version, out.subVersion);
    // The count is always the last 4 bytes of the header. It sits at offset 16 in the 20-byte
    // timed header and at offset 8 in the 12-byte untimed one.
    const uint32_t headerSize = out.hasTime ? kGhostTimedHeaderSize : kGhostUntimedHeaderSize;
    if (size < headerSize) {
        NLogger::Log(FormatTempString("Ghost file %s: the header is cut short", fileName));
        out = GhostFileHeader();
        return false;
    }
    if (out.hasTime) {
        out.timeMs = int32_t(ReadU32(bytes + kGhostTagSize));
        out.deaths = int32_t(ReadU32(bytes + kGhostTagSize + 4));
    }
    const int32_t stored = int32_t(ReadU32(bytes + headerSize - 4));
    // With size 50 and a timed header: (50 - 20) / 12 = 2 whole records, and the 6 trailing bytes
    // are ignored. A stored count of 5 then reads as 2 and is logged; -3 reads as 0.
    const uint32_t whole = (size - headerSize) / kGhostRecordSize;
    out.count = stored < 0 ? 0u : (uint32_t(stored) < whole ? uint32_t(stored) : whole);
    if (stored < 0 || uint32_t(stored) > whole)
        NLogger::Log(FormatTempString("Ghost file %s: %d samples stored, %u read", fileName, stored, out.count));
    out.recordsOffset = headerSize;
    return true;
}

GhostSample ReadGhostFileSample(const uint8_t* bytes, const GhostFileHeader& header, uint32_t index)
{
    // Needs index below header.count, which keeps the 12-byte record inside the checked size.
    const uint8_t* record = bytes + header.recordsOffset + index * kGhostRecordSize;
    PackedGhostSample packed;
    packed.time = ReadF32(record);
    // Offsets: time 0-3, rooms 4 and 5, x 6-7, y 8-9, facing 10; the padding at 11 is not read.
    packed.roomX = int8_t(record[4]);
    packed.roomY = int8_t(record[5]);
    packed.x = int16_t(ReadU16(record + 6));
    packed.y = int16_t(ReadU16(record + 8));
    packed.facing = record[10];
    return UnpackGhostSample(packed);
}

bool IsGhostSampleFinite(const GhostSample& sample)
{
    // Rooms and facing are integers and always finite, so only the float fields are checked.
    return std::isfinite(sample.time) && std::isfinite(sample.x) && std::isfinite(sample.y);
}

void EncodeGhostFile(const NUtilVector<GhostSample>& samples, float elapsed, int32_t deaths,
                     NUtilVector<uint8_t>& out)
{
    // The vector is emptied first, so the output replaces earlier contents instead of appending.
    out.setSize(0);
    PutU32(out, kGhostFileMagic);
    PutU16(out, uint16_t(kGhostFileVersion));
    PutU16(out, uint16_t(kGhostFileSubVersion));
    PutU32(out, uint32_t(RunTimeMilliseconds(elapsed)));
    // A negative death count is written as its two's-complement bits and reads back unchanged
    // through int32_t.
    PutU32(out, uint32_t(deaths));
    // The header is 20 bytes, then 12 per sample: three samples give 56 bytes.
    PutU32(out, samples.count);
    for (uint32_t i = 0; i < samples.count; ++i) {
        const PackedGhostSample packed = PackGhostSample(samples[i]);
        // Field order mirrors the offsets ReadGhostFileSample reads.
        PutF32(out, packed.time);
        out.push(uint8_t(packed.roomX));
        out.push(uint8_t(packed.roomY));
        PutU16(out, uint16_t(packed.x));
        PutU16(out, uint16_t(packed.y));
        out.push(packed.facing);
        out.push(packed.padding);
    }
}
