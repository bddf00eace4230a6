// NStream: typed little-endian values over one file (see Stream.h).

#include "engine/foundation/Stream.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector.h"

// ReadFloat, ReadDouble, WriteFloat and WriteDouble copy bit patterns through uint32_t and
// uint64_t, so these sizes must match.
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE-754 single and double");

NStream::NStream() : file(nullptr) {}

NStream::NStream(const char* path, int mode) : file(nullptr)
{
    // Open's error number is dropped here, so callers of this constructor learn the outcome from
    // IsOpen.
    Open(path, mode);
}

NStream::~NStream()
{
    Close();
}

int NStream::Open(const char* path, int mode)
{
    // A held file is closed even when the new open then fails, which leaves the stream with no
    // file.
    Close();
    // Read paths go through NStreamMgr with every look-up flag set, so packs, folders and the
    // plain path are all tried in that order.
    if (mode == MODE_READ)
        return NStreamMgr::GetInstance()->OpenFile(&file, path, NStreamMgr::LOOKUP_ALL);
    if (mode == MODE_WRITE)
    {
        // Writes take the path as given, not through the data sources. A null or empty path
        // creates nothing and answers ENOENT.
        if (path == nullptr || path[0] == '\0')
            return ENOENT;
        file = fopen(path, "wb");
        if (file == nullptr)
        {
            // When errno is zero, EIO is returned instead, so a failed create never reads as
            // success.
            const int error = errno != 0 ? errno : EIO;
            char line[320];
            // The path is cut at 256 characters so the message fits the 320-byte line.
            snprintf(line, sizeof(line), "NStream: cannot create \"%.256s\" (%s)", path, strerror(error));
            NLogger::Log(line);
            return error;
        }
        return 0;
    }
    return 0;
}

void NStream::Close()
{
    if (file != nullptr)
    {
        fclose(file);
        // Reset so that a second Close, or the destructor after Close, does nothing.
        file = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Reading

void NStream::ReadBytes(void* out, size_t count)
{
    // A short read leaves the rest zero: reads past the end give zero values.
    memset(out, 0, count);
    // fread's count is not checked: the zero fill above already covers a short read.
    if (file != nullptr)
        fread(out, 1, count, file);
}

// Values are stored little-endian; these copy between the file's byte order
// and the machine's without assuming the latter.
uint64_t NStream::ReadLittleEndian(int width)
{
    uint8_t bytes[8];
    ReadBytes(bytes, size_t(width));
    uint64_t value = 0;
    // The file holds the low byte first, so the loop starts from the top byte and shifts each one
    // in. Example: width 2 with bytes 0x34, 0x12 gives 0x1234.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

int32_t NStream::ReadS32()
{
    // Converting to signed keeps the bit pattern, so the bytes FF FF FF FF read as -1.
    return int32_t(ReadU32());
}

uint32_t NStream::ReadU32()
{
    return uint32_t(ReadLittleEndian(4));
}

int16_t NStream::ReadS16()
{
    return int16_t(ReadU16());
}

uint16_t NStream::ReadU16()
{
    return uint16_t(ReadLittleEndian(2));
}

uint8_t NStream::ReadU8()
{
    uint8_t byte;
    ReadBytes(&byte, 1);
    return byte;
}

bool NStream::ReadBool()
{
    return ReadU8() != 0;
}

float NStream::ReadFloat()
{
    const uint32_t bits = ReadU32();
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

double NStream::ReadDouble()
{
    const uint64_t bits = ReadU64();
    double value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

NVec3 NStream::ReadVec3()
{
    NVec3 value;
    value.x = ReadFloat();
    value.y = ReadFloat();
    value.z = ReadFloat();
    return value;
}

NVec4 NStream::ReadVec4()
{
    NVec4 value;
    value.x = ReadFloat();
    value.y = ReadFloat();
    value.z = ReadFloat();
    value.w = ReadFloat();
    return value;
}

uint64_t NStream::ReadU64()
{
    return ReadLittleEndian(8);
}

char* NStream::ReadCountedText()
{
    if (file == nullptr)
        return nullptr;
    uint64_t count = ReadU64();

    // The count comes from the file: never allocate or read more than the
    // bytes that are left in it.
    uint64_t remaining = 0;
    struct stat info;
    const long position = ftell(file);
    // If ftell or fstat fails, or the position is at or past the size, remaining stays 0 and the
    // text is read as empty. Example: in a 100-byte file at position 40, a count of 1000 is cut to
    // 60.
    if (position >= 0 && fstat(fileno(file), &info) == 0 && uint64_t(info.st_size) > uint64_t(position))
        remaining = uint64_t(info.st_size) - uint64_t(position);
    if (count > remaining)
    {
        char line[160];
        snprintf(line, sizeof(line), "NStream: text of %llu bytes with %llu bytes left; reading what is left",
                 (unsigned long long)count, (unsigned long long)remaining);
        NLogger::Log(line);
        count = remaining;
    }

    // One extra byte holds the terminator. It goes right after the bytes actually read, so a short
    // fread still gives a terminated text.
    char* text = new char[size_t(count) + 1];
    const size_t got = fread(text, 1, size_t(count), file);
    text[got] = '\0';
    return text;
}

void NStream::ReadString(NString& out)
{
    char* text = ReadCountedText();
    // Without a file, out is left unchanged.
    if (text == nullptr)
        return;
    out = text;
    delete[] text;
}

void NStream::ReadHashedString(NHashedString& out)
{
    char* text = ReadCountedText();
    if (text == nullptr)
        return;
    out = NHashedString(text, false);
    delete[] text;
}

// ---------------------------------------------------------------------------
// Writing

void NStream::WriteBytes(const void* bytes, size_t count)
{
    // Without a file the bytes are dropped. fwrite's count is not checked, so a failed write goes
    // unreported.
    if (file != nullptr)
        fwrite(bytes, 1, count, file);
}

void NStream::WriteLittleEndian(uint64_t value, int width)
{
    uint8_t bytes[8];
    // Low byte first. Example: 0x1234 at width 2 writes 0x34, then 0x12.
    for (int i = 0; i < width; ++i)
    {
        bytes[i] = uint8_t(value & 0xFF);
        value >>= 8;
    }
    WriteBytes(bytes, size_t(width));
}

void NStream::WriteS32(int32_t value)
{
    WriteU32(uint32_t(value));
}

void NStream::WriteU32(uint32_t value)
{
    WriteLittleEndian(value, 4);
}

void NStream::WriteS16(int16_t value)
{
    WriteU16(uint16_t(value));
}

void NStream::WriteU16(uint16_t value)
{
    WriteLittleEndian(value, 2);
}

void NStream::WriteU8(uint8_t value)
{
    WriteBytes(&value, 1);
}

void NStream::WriteBool(bool value)
{
    WriteU8(value ? 1 : 0);
}

void NStream::WriteFloat(float value)
{
    uint32_t bits;
    // The bit pattern is written as it is, including NaN payloads and negative zero.
    memcpy(&bits, &value, sizeof(bits));
    WriteU32(bits);
}

void NStream::WriteDouble(const double& value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof(bits));
    WriteU64(bits);
}

void NStream::WriteVec3(const NVec3& value)
{
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
}

void NStream::WriteVec4(const NVec4& value)
{
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
    WriteFloat(value.w);
}

void NStream::WriteU64(const uint64_t& value)
{
    WriteLittleEndian(value, 8);
}

void NStream::WriteCountedText(const char* text)
{
    // A null text is written as count 0, the same as an empty text, and reads back empty.
    if (text == nullptr)
        text = "";
    const uint64_t count = strlen(text);
    WriteU64(count);
    WriteBytes(text, size_t(count));
}

void NStream::WriteString(const NString& value)
{
    WriteCountedText(value.c_str());
}

void NStream::WriteHashedString(const NHashedString& value)
{
    WriteCountedText(value.GetString());
}
