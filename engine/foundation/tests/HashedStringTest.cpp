// Interned names: id layout, case rules, the 255-byte cut, the default name,
// table statistics and use from several threads.

#include "engine/foundation/HashedString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/StringUtil.h"

namespace {

uint32_t BucketOf(uint32_t id) {
    return id & NHashedString::kBucketMask;
}

uint32_t PositionOf(uint32_t id) {
    return id >> NHashedString::kPositionShift;
}

// Built during static initialisation, in whatever order this file's statics
// run relative to the library's: the default name must already read "NULL".
struct StaticInitProbe {
    std::string defaultText;
    uint32_t defaultId;
    uint32_t internedNullId;
    StaticInitProbe() {
        const NHashedString name;
        const char* text = name.GetString();
        defaultText = text ? text : "(null)";
        defaultId = name.GetId();
        internedNullId = NHashedString("null").GetId();
    }
};
const StaticInitProbe gStaticProbe;

// Two fresh texts (not interned yet) whose lower-cased hashes share a bucket.
void FindBucketPair(const std::string& prefix, std::string& first, std::string& second) {
    std::vector<std::string> seen(NHashedString::kBucketCount);
    for (int i = 0;; ++i) {
        const std::string candidate = prefix + std::to_string(i);
        const uint32_t bucket = HashStringDJB2Lower(candidate.c_str()) & NHashedString::kBucketMask;
        if (!seen[bucket].empty()) {
            first = seen[bucket];
            second = candidate;
            return;
        }
        seen[bucket] = candidate;
    }
}

TEST(HashedStringTest, DefaultNameExistsFromStaticInitialisation) {
    EXPECT_EQ(gStaticProbe.defaultText, "NULL");
    EXPECT_EQ(gStaticProbe.defaultId, NHashedString::DefaultId());
    EXPECT_EQ(gStaticProbe.internedNullId, NHashedString::DefaultId());
    // "NULL" heads its bucket: djb2 of "null" & 0x3FF is 0x140.
    EXPECT_EQ(NHashedString::DefaultId(), 0x140u);
    EXPECT_EQ(NHashedString(nullptr).GetId(), NHashedString::DefaultId());
    EXPECT_STREQ(NHashedString().GetString(), "NULL");
}

TEST(HashedStringTest, BucketIsSignedByteDjb2OfLowerCasedText) {
    struct Case {
        const char* text;
        uint32_t bucket;  // computed independently
    };
    const Case cases[] = {
        {"Caf\xC3\xA9 ZZ", 0x2EF},
        {"\xC3\x89T\xC3\x89 Sign", 0x022},
        {"player", 0x292},
        {"PLAYER", 0x292},
        {"NULL", 0x140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BucketOf(NHashedString(c.text).GetId()), c.bucket);
        EXPECT_EQ(BucketOf(NHashedString(c.text, true).GetId()), c.bucket);
    }
}

TEST(HashedStringTest, CaseRules) {
    // Case-insensitive: one id, the first interned spelling is kept.
    const NHashedString first("HsCaseProbeA");
    const NHashedString second("hscaseprobea");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second.GetString(), "HsCaseProbeA");

    // Case-sensitive: different ids in the same bucket, next in the chain.
    const NHashedString lower("hscaseprobeb", true);
    const NHashedString upper("HSCaseProbeB", true);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(BucketOf(lower.GetId()), BucketOf(upper.GetId()));
    EXPECT_EQ(PositionOf(upper.GetId()), PositionOf(lower.GetId()) + 1);
    EXPECT_STREQ(upper.GetString(), "HSCaseProbeB");
    EXPECT_EQ(NHashedString("hscaseprobeb", true), lower);

    // Case-insensitive lookups stop at the first node equal ignoring case.
    EXPECT_EQ(NHashedString("HSCASEPROBEB"), lower);
    // FromId re-interns without case, so it lands on the earlier spelling.
    EXPECT_EQ(NHashedString::FromId(upper.GetId()), lower);
    EXPECT_EQ(NHashedString::FromId(lower.GetId()), lower);
}

TEST(HashedStringTest, CollidingTextsTakeChainPositionsInOrder) {
    std::string first;
    std::string second;
    FindBucketPair("hs_collide_", first, second);
    const NHashedString a(first.c_str());
    const NHashedString b(second.c_str());
    EXPECT_EQ(BucketOf(a.GetId()), BucketOf(b.GetId()));
    EXPECT_EQ(b.GetId() - a.GetId(), 1u << 10);
    EXPECT_STREQ(a.GetString(), first.c_str());
    EXPECT_STREQ(b.GetString(), second.c_str());
    // Re-interning either one finds it, in either case.
    EXPECT_EQ(NHashedString(second.c_str()), b);
    std::string upperFirst = first;
    for (char& c : upperFirst) {
        c = (char)toupper((unsigned char)c);
    }
    EXPECT_EQ(NHashedString(upperFirst.c_str()), a);
}

TEST(HashedStringTest, TextsAreCutAt255Bytes) {
    struct Case {
        size_t length;
        size_t stored;
    };
    const Case cases[] = {{254, 254}, {255, 255}, {256, 255}, {300, 255}, {5000, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'k');
        text[0] = 'L';  // keeps these texts apart from other tests' names
        const NHashedString name(text.c_str());
        ASSERT_NE(name.GetString(), nullptr);
        EXPECT_EQ(strlen(name.GetString()), c.stored);
        EXPECT_EQ(name, NHashedString(text.substr(0, c.stored).c_str()));
        EXPECT_EQ(BucketOf(name.GetId()),
                  HashStringDJB2Lower(text.substr(0, c.stored).c_str()) & NHashedString::kBucketMask);
    }
}

TEST(HashedStringTest, ForeignIdsGiveNullAndReleaseTheLock) {
    const NHashedString known("hs_foreign_probe");
    struct Case {
        uint32_t id;
    };
    const Case cases[] = {
        {BucketOf(known.GetId()) | (100000u << 10)},  // far past the chain's end
        {BucketOf(known.GetId()) | 0x80000000u},       // top bit set
        {0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        NHashedString raw = NHashedString::FromId(c.id);
        EXPECT_EQ(raw, NHashedString());
        // Another thread can still intern: the lookup released the mutex.
        std::atomic<bool> done{false};
        std::thread other([&done] {
            NHashedString("hs_after_foreign_lookup");
            done = true;
        });
        other.join();
        EXPECT_TRUE(done);
    }
    EXPECT_STREQ(NHashedString::FromId(known.GetId()).GetString(), "hs_foreign_probe");
}

TEST(HashedStringTest, SafeFromSeveralThreads) {
    const int threadCount = 8;
    const int sharedCount = 1024;
    const int ownCount = 300;
    std::vector<std::vector<uint32_t>> sharedIds(threadCount, std::vector<uint32_t>(sharedCount));
    std::vector<int> failures(threadCount, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < threadCount) {
            }
            // Each thread walks the shared names in its own order (an odd
            // stride over a power of two visits every index), so insertions
            // into the same chains race.
            for (int step = 0; step < sharedCount; ++step) {
                const int index = (step * (2 * t + 1) + t * 97) % sharedCount;
                const std::string text = "hs_mt_shared_" + std::to_string(index);
                const NHashedString name(t % 2 ? text.c_str() : ("HS_MT_SHARED_" + std::to_string(index)).c_str());
                sharedIds[t][index] = name.GetId();
                const char* stored = name.GetString();
                if (!stored || strcasecmp(stored, text.c_str()) != 0) {
                    ++failures[t];
                }
            }
            for (int i = 0; i < ownCount; ++i) {
                const std::string text = "hs_mt_own_" + std::to_string(t) + "_" + std::to_string(i);
                const NHashedString name(text.c_str(), true);
                if (NHashedString::FromId(name.GetId()) != name || strcmp(name.GetString(), text.c_str()) != 0) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
        EXPECT_EQ(sharedIds[t], sharedIds[0]) << "thread " << t;
    }
    // Every shared name has exactly one id.
    for (int index = 0; index < sharedCount; ++index) {
        const std::string text = "hs_mt_shared_" + std::to_string(index);
        ASSERT_EQ(NHashedString(text.c_str()).GetId(), sharedIds[0][index]) << text;
    }
}

TEST(HashedStringTest, StatsMatchTheChains) {
    NHashedString("hs_stats_probe");
    int rows = 0, total = 0, shortest = 0, longest = 0;
    float mean = 0, variance = 0, deviation = 0;
    NHashedString::GetHashedStringTableStats(rows, total, shortest, longest, mean, variance, deviation);
    EXPECT_EQ(rows, 1024);
    EXPECT_GE(total, 2);
    EXPECT_GE(longest, 1);
    EXPECT_LE(shortest, longest);
    EXPECT_FLOAT_EQ(mean, total / 1024.0f);
    EXPECT_NEAR(deviation, std::sqrt(variance), 1e-5f);
}

// The checks below destroy the table, so they run in a child process: the
// rest of this program keeps static names whose ids belong to the old table.

void CheckFreshTable() {
    NHashedString("something");
    NHashedString::DestroyHashedStringTable();
    int rows = 0, total = 0, shortest = 0, longest = 0;
    float mean = 0, variance = 0, deviation = 0;
    NHashedString::GetHashedStringTableStats(rows, total, shortest, longest, mean, variance, deviation);
    const float expectedMean = 1.0f / 1024.0f;
    const float expectedVariance =
        ((1 - expectedMean) * (1 - expectedMean) + 1023 * expectedMean * expectedMean) / 1024.0f;
    if (rows != 1024 || total != 1 || shortest != 0 || longest != 1) {
        fprintf(stderr, "counts %d %d %d %d\n", rows, total, shortest, longest);
        exit(1);
    }
    if (std::fabs(mean - expectedMean) > 1e-9f || std::fabs(variance - expectedVariance) > 1e-7f ||
        std::fabs(deviation - std::sqrt(expectedVariance)) > 1e-6f) {
        fprintf(stderr, "figures %g %g %g\n", mean, variance, deviation);
        exit(2);
    }
    if (strcmp(NHashedString().GetString(), "NULL") != 0) {
        exit(3);
    }
    exit(0);
}

void CheckRebuiltTable() {
    NHashedString::DestroyHashedStringTable();
    // The first name made after the rebuild shares the default name's
    // bucket; it must not take the default name's id.
    std::string collider;
    for (int i = 0;; ++i) {
        collider = "hs_rebuild_" + std::to_string(i);
        if ((HashStringDJB2Lower(collider.c_str()) & NHashedString::kBucketMask) == NHashedString::DefaultId()) {
            break;
        }
    }
    const NHashedString name(collider.c_str());
    if (name.GetId() != (NHashedString::DefaultId() | 1u << 10)) {
        exit(1);
    }
    if (strcmp(NHashedString().GetString(), "NULL") != 0 || strcmp(name.GetString(), collider.c_str()) != 0) {
        exit(2);
    }
    NHashedString::DestroyHashedStringTable();
    NHashedString::DestroyHashedStringTable();  // twice is harmless
    if (NHashedString(collider.c_str()).GetId() != name.GetId()) {
        exit(3);
    }
    exit(0);
}

TEST(HashedStringDeathTest, FreshTableHoldsOnlyTheDefaultName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckFreshTable(), ::testing::ExitedWithCode(0), "");
}

TEST(HashedStringDeathTest, RebuiltTableKeepsTheDefaultNameFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckRebuiltTable(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
