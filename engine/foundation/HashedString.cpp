// The hashed-name table: 1024 singly linked chains behind one recursive mutex.
// Nodes are only ever appended, so a text keeps its position (and its id)
// until the table is destroyed at shutdown.

#include "engine/foundation/HashedString.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "engine/foundation/StringUtil.h"

struct NHashedStringNode {
    NHashedStringNode* next;
    char* text;
};

struct NHashedStringTable {
    std::recursive_mutex mutex;
    NHashedStringNode* heads[NHashedString::kBucketCount] = {};
};

namespace {

// Both are constant-initialised, so they are usable from any static
// initialiser, whatever order translation units are initialised in.
std::mutex gTableCreateMutex;
std::atomic<NHashedStringTable*> gTable{nullptr};

const char kDefaultNameText[] = "NULL";

// Walks (and extends) the bucket's chain. The caller has cut the text to at
// most kMaxTextLength bytes.
uint32_t InternInTable(NHashedStringTable* table, const char* text, bool caseSensitive) {
    const uint32_t bucket = HashStringDJB2Lower(text) & NHashedString::kBucketMask;
    std::lock_guard<std::recursive_mutex> lock(table->mutex);
    uint32_t position = 0;
    NHashedStringNode** link = &table->heads[bucket];
    while (*link) {
        const char* stored = (*link)->text;
        const bool equal = caseSensitive ? strcmp(stored, text) == 0 : strcasecmp(stored, text) == 0;
        if (equal) {
            return bucket | position << NHashedString::kPositionShift;
        }
        link = &(*link)->next;
        ++position;
    }
    NHashedStringNode* node = new NHashedStringNode;
    node->next = nullptr;
    node->text = DuplicateString(text, NHashedString::kMaxTextLength);
    *link = node;
    return bucket | position << NHashedString::kPositionShift;
}

}  // namespace

NHashedStringTable* NHashedString::GetHashedStringTable() {
    NHashedStringTable* table = gTable.load(std::memory_order_acquire);
    if (table) {
        return table;
    }
    std::lock_guard<std::mutex> lock(gTableCreateMutex);
    table = gTable.load(std::memory_order_acquire);
    if (!table) {
        table = new NHashedStringTable;
        // A fresh table always starts with the default name, so its id (the
        // head of its bucket) never names another text.
        InternInTable(table, kDefaultNameText, false);
        gTable.store(table, std::memory_order_release);
    }
    return table;
}

void NHashedString::DestroyHashedStringTable() {
    NHashedStringTable* table = nullptr;
    {
        std::lock_guard<std::mutex> lock(gTableCreateMutex);
        table = gTable.exchange(nullptr, std::memory_order_acq_rel);
    }
    if (!table) {
        return;
    }
    for (NHashedStringNode*& head : table->heads) {
        NHashedStringNode* node = head;
        while (node) {
            NHashedStringNode* next = node->next;
            delete[] node->text;
            delete node;
            node = next;
        }
        head = nullptr;
    }
    delete table;
}

uint32_t NHashedString::DefaultId() {
    // Position 0: the default name heads its bucket in every table.
    static const uint32_t defaultId = HashStringDJB2Lower(kDefaultNameText) & kBucketMask;
    return defaultId;
}

NHashedString::NHashedString() : id(DefaultId()) {}

NHashedString::NHashedString(const char* text, bool caseSensitive) {
    if (!text) {
        id = DefaultId();
        return;
    }
    char cut[kMaxTextLength + 1];
    const size_t length = strnlen(text, kMaxTextLength);
    memcpy(cut, text, length);
    cut[length] = 0;
    id = InternInTable(GetHashedStringTable(), cut, caseSensitive);
}

const char* NHashedString::GetString() const {
    NHashedStringTable* table = GetHashedStringTable();
    const uint32_t bucket = id & kBucketMask;
    // Unsigned: an id with the top bit set is foreign and must not read as
    // position 0 of its bucket.
    const uint32_t position = id >> kPositionShift;
    std::lock_guard<std::recursive_mutex> lock(table->mutex);
    NHashedStringNode* node = table->heads[bucket];
    for (uint32_t step = 0; node && step < position; ++step) {
        node = node->next;
    }
    return node ? node->text : nullptr;
}

NHashedString NHashedString::FromId(uint32_t rawId) {
    NHashedString raw;
    raw.id = rawId;
    NHashedStringTable* table = GetHashedStringTable();
    // Held across both steps so the text cannot go away in between.
    std::lock_guard<std::recursive_mutex> lock(table->mutex);
    const char* text = raw.GetString();
    if (!text) {
        return NHashedString();
    }
    return NHashedString(text, false);
}

void NHashedString::GetHashedStringTableStats(int& rows, int& total, int& shortest, int& longest,
                                              float& mean, float& variance, float& standardDeviation) {
    NHashedStringTable* table = GetHashedStringTable();
    int lengths[kBucketCount];
    total = 0;
    for (int bucket = 0; bucket < kBucketCount; ++bucket) {
        int length = 0;
        for (NHashedStringNode* node = table->heads[bucket]; node; node = node->next) {
            ++length;
        }
        lengths[bucket] = length;
        total += length;
    }
    rows = kBucketCount;
    mean = (float)total / (float)kBucketCount;
    shortest = 1000000;
    longest = 0;
    float sum = 0.0f;
    for (int length : lengths) {
        if (length > longest) {
            longest = length;
        }
        if (length < shortest) {
            shortest = length;
        }
        const float difference = (float)length - mean;
        sum += difference * difference;
    }
    variance = sum / (float)kBucketCount;
    standardDeviation = std::sqrt(variance);
}
