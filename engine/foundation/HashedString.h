#pragma once
// Interned names. An NHashedString is a 32-bit id standing for a text held in
// one process-wide table of 1024 bucket chains: the low 10 bits are the bucket
// (djb2 of the lower-cased text), the upper bits the text's position in that
// bucket's chain. Equal texts give equal ids, so names compare, sort and key
// maps by id alone. Ids depend on interning order: they mean something within
// one run only, files store the texts.
//
// The table is created on first use and always starts with "NULL" at the head
// of its bucket, so the default name exists whatever order static objects are
// built in. Interning and lookup are safe from any thread.

#include <cstdint>

struct NHashedStringTable;

class NHashedString {
public:
    static constexpr int kBucketCount = 1024;
    static constexpr uint32_t kBucketMask = 0x3FF;
    static constexpr int kPositionShift = 10;
    static constexpr int kMaxTextLength = 255;

    // The default name ("NULL").
    NHashedString();
    // Null text gives the default name. Texts longer than 255 bytes are cut.
    explicit NHashedString(const char* text, bool caseSensitive = false);

    // The stored text for this id, valid until the table is destroyed; null
    // when the id names no stored text.
    const char* GetString() const;
    uint32_t GetId() const { return id; }

    // A name for a raw id: its text interned again without case; an id with
    // no text gives the default name.
    static NHashedString FromId(uint32_t rawId);
    // The id every default-constructed name carries.
    static uint32_t DefaultId();

    // The table, created on first use.
    static NHashedStringTable* GetHashedStringTable();
    // Releases every chain and the table. Main thread, at shutdown, while no
    // other thread uses names. Texts from GetString become invalid.
    static void DestroyHashedStringTable();
    // Chain-length figures. Main thread only, while no other thread interns.
    static void GetHashedStringTableStats(int& rows, int& total, int& shortest, int& longest,
                                          float& mean, float& variance, float& standardDeviation);

    bool operator==(const NHashedString& other) const { return id == other.id; }
    bool operator!=(const NHashedString& other) const { return id != other.id; }
    // Maps order names by id taken as a signed integer (not alphabetically).
    bool operator<(const NHashedString& other) const { return (int32_t)id < (int32_t)other.id; }
    bool operator>(const NHashedString& other) const { return (int32_t)id > (int32_t)other.id; }
    bool operator<=(const NHashedString& other) const { return (int32_t)id <= (int32_t)other.id; }
    bool operator>=(const NHashedString& other) const { return (int32_t)id >= (int32_t)other.id; }

private:
    uint32_t id;
};

// The name's text for logs and files: "" when the name has none.
inline const char* NameText(const NHashedString& name) {
    const char* text = name.GetString();
    return text != nullptr ? text : "";
}
