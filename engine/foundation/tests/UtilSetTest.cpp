// The ordered set over the map: one entry per key, key order, erase and clear.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilSet.h"

// insert must return true only for an id not yet in the set. The expected vector tracks the ids
// seen so far to predict each result.
TEST(UtilSetTest, HashedNamesAreKeptOnceInSignedIdOrder)
{
    NHashedStringSet set;
    const char* texts[] = {"tier1", "Tier2", "GlobalShop", "NULL", "tier2", "TIER1", "gem"};
    std::vector<int32_t> expected;
    for (const char* text : texts) {
        const NHashedString name(text);
        const bool wasThere = std::find(expected.begin(), expected.end(), int32_t(name.GetId())) != expected.end();
        EXPECT_EQ(set.insert(name), !wasThere) << text;
        if (!wasThere)
            expected.push_back(int32_t(name.GetId()));
    }
    // Names are interned without case: "Tier2" and "tier2" are one entry.
    ASSERT_EQ(set.count(), 5u);
    // Iteration must visit the ids sorted as signed 32-bit integers, not in insertion order.
    std::sort(expected.begin(), expected.end());
    std::vector<int32_t> walked;
    for (NUtilSetIter<NHashedString> it(set); it.isValid(); it.next())
        walked.push_back(int32_t(it.key().GetId()));
    EXPECT_EQ(walked, expected);

    EXPECT_TRUE(set.exists(NHashedString("TIER2")));
    // The default-built name is found although it was never inserted directly, so its id equals
    // the id of one of the inserted names.
    EXPECT_TRUE(set.exists(NHashedString()));
    EXPECT_FALSE(set.exists(NHashedString("tier3")));

    set.erase(NHashedString("gem"));
    // Erasing a name that is not present does nothing, so the count drops from 5 to 4 only because
    // "gem" is gone.
    set.erase(NHashedString("never there"));
    EXPECT_EQ(set.count(), 4u);
    EXPECT_FALSE(set.exists(NHashedString("gem")));

    set.clear();
    EXPECT_TRUE(set.isEmpty());
    EXPECT_FALSE(NUtilSetIter<NHashedString>(set).isValid());
}

// 0x80000000 cast to int32_t is the most negative value and is walked first. The second 5 is not
// stored again, which leaves 4 entries.
TEST(UtilSetTest, IntegerKeysOrderAsSigned)
{
    NUtilSet<int32_t> set;
    for (int32_t value : {5, -3, int32_t(0x80000000), 5, 0})
        set.insert(value);
    std::vector<int32_t> walked;
    for (NUtilSetIter<int32_t> it(set); it.isValid(); it.next())
        walked.push_back(it.key());
    EXPECT_EQ(walked, (std::vector<int32_t>{int32_t(0x80000000), -3, 0, 5}));
}
