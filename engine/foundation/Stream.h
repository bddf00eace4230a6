#pragma once
// NStream: a typed binary stream over one file, one value at a time, with
// fixed widths and no framing. Integers are little-endian, floats IEEE-754,
// vectors packed floats, texts a 64-bit byte count followed by the bytes.
//
// Reading opens a data path through the data sources (packs, folders, then the
// plain path); writing creates a plain file. A stream opened on a pack entry
// reads from its own handle on the pack file: reading past the entry runs into
// the pack's following bytes, so callers read exactly what they expect.
//
// Reads and writes have no status: without a file, or at the end of it, reads
// give zero values and writes are dropped.

#include <cstdint>
#include <cstdio>

class NString;
class NHashedString;
class NVec3;
class NVec4;

class NStream {
public:
    enum Mode {
        MODE_READ = 1,
        MODE_WRITE = 2,
    };

    NStream();
    NStream(const char* path, int mode);
    virtual ~NStream();

    // Closes a held file first. Read: the result of NStreamMgr::OpenFile (0 on
    // success). Write: 0, or the system's error number when the file cannot be
    // created. Any other mode opens nothing and returns 0.
    int Open(const char* path, int mode);
    void Close();
    bool IsOpen() const { return file != nullptr; }

    int32_t ReadS32();
    uint32_t ReadU32();
    int16_t ReadS16();
    uint16_t ReadU16();
    uint8_t ReadU8();
    bool ReadBool();
    float ReadFloat();
    double ReadDouble();
    NVec3 ReadVec3();
    NVec4 ReadVec4();
    uint64_t ReadU64();
    // Count, then bytes; the text ends at its first zero byte. A count larger
    // than the bytes left in the file reads only what is left.
    void ReadString(NString& out);
    // As ReadString, interned without case.
    void ReadHashedString(NHashedString& out);

    void WriteS32(int32_t value);
    void WriteU32(uint32_t value);
    void WriteS16(int16_t value);
    void WriteU16(uint16_t value);
    void WriteU8(uint8_t value);
    void WriteBool(bool value);
    void WriteFloat(float value);
    void WriteDouble(const double& value);
    void WriteVec3(const NVec3& value);
    void WriteVec4(const NVec4& value);
    void WriteU64(const uint64_t& value);
    // The text up to its first zero byte.
    void WriteString(const NString& value);
    void WriteHashedString(const NHashedString& value);

private:
    NStream(const NStream&) = delete;
    NStream& operator=(const NStream&) = delete;

    void ReadBytes(void* out, size_t count);
    void WriteBytes(const void* bytes, size_t count);
    // An unsigned value of width bytes (2, 4 or 8), little-endian in the file.
    uint64_t ReadLittleEndian(int width);
    void WriteLittleEndian(uint64_t value, int width);
    // Reads a count and that many bytes (bounded by what the file holds) into
    // a new zero-terminated array; null without a file.
    char* ReadCountedText();
    void WriteCountedText(const char* text);

    FILE* file;
};
