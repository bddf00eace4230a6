// Location keys (identity, order, the map's and set's use of them), the
// reset back to the designed game, and the listing of the seen locations
// after a campaign loads.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/LocMgr.h"
#include "game/modes/RandomizerState.h"
#include "game/modes/tests/RandomizerTestSupport.h"

namespace {

using randomizertest::RandomizerTest;

// Sets every field by hand, so global and globalId can disagree with the file and offer, which the
// table's two-argument constructor never does.
LocationKey Key(const char* file, const char* opportunity, bool global, const char* globalId)
{
    LocationKey key;
    key.file = NHashedString(file);
    key.opportunity = NHashedString(opportunity);
    key.global = global;
    key.globalId = NHashedString(globalId);
    return key;
}

// A name carrying a chosen id. Ids with the top bit set would need two
// million names in one bucket; the key order reads nothing but the id.
NHashedString WithId(uint32_t id)
{
    NHashedString name;
    static_assert(sizeof(name) == sizeof(id), "a name is its id");
    // The id's bytes go straight in rather than through a hashed text, so a test can pick ids such
    // as 0x80000401 and read them back through GetId.
    std::memcpy(static_cast<void*>(&name), &id, sizeof(id));
    return name;
}

// Only file and offer carry chosen ids; global and globalId stay as a default-constructed key has
// them, so every key here differs by those two ids alone.
LocationKey IdKey(uint32_t fileId, uint32_t opportunityId)
{
    LocationKey key;
    key.file = WithId(fileId);
    key.opportunity = WithId(opportunityId);
    return key;
}

}  // namespace

// Each case's same flag is checked three ways that must agree: operator==, equivalence under
// operator< (neither is less than the other), and how many entries a set keeps after both are
// inserted.
TEST(LocationKeyTest, FileAndOpportunityAloneMakeALocation)
{
    const char* shop = "HXB_EntInst_2d3cdf64.ydd";
    struct Case {
        const char* what;
        LocationKey first;
        LocationKey second;
        bool same;
    } cases[] = {
        {"other global flag and id", Key(shop, "tier1", true, "tier1"), Key(shop, "tier1", false, "ShopOffer"), true},
        {"letter case of the names", Key(shop, "tier1", true, "tier1"),
         Key("hxb_entinst_2D3CDF64.YDD", "TIER1", true, "tier1"), true},
        {"the table's form", LocationKey(shop, "tier2"), Key(shop, "tier2", false, ""), true},
        {"other offer", Key(shop, "tier1", true, "tier1"), Key(shop, "tier2", true, "tier1"), false},
        {"other file", Key(shop, "", false, ""), Key("HXB_EntInst_286b357a.ydd", "", false, ""), false},
        {"empty offer and a cleared one", Key(shop, "", false, ""), Key(shop, "NULL", false, "NULL"), false},
        {"empty key and a cleared one", Key("", "", false, ""), LocationKey(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.first == c.second, c.same) << c.what;
        // The set places keys by operator<, so if this disagreed with operator== the set would
        // keep two copies of one location or merge two different ones.
        EXPECT_EQ(!(c.first < c.second) && !(c.second < c.first), c.same) << c.what;
        LocationKeySet set;
        set.insert(c.first);
        set.insert(c.second);
        // When the keys match, the second insert leaves the first entry in place, so the count is
        // 1 and the walk below still finds the first key's global id.
        EXPECT_EQ(set.count(), c.same ? 1u : 2u) << c.what;
        // The first one inserted stays, with its own global id.
        EXPECT_EQ(NUtilSetIter<LocationKey>(set).key().globalId, c.first.globalId) << c.what;
    }
}

// With offer tier2 the two-argument constructor sets global and copies the offer into globalId;
// with an empty offer global stays false.
TEST(LocationKeyTest, TheTableFormAndAClearedKey)
{
    const LocationKey offer("HXB_EntInst_2d3cdf64.ydd", "tier2");
    EXPECT_STREQ(NameText(offer.file), "HXB_EntInst_2d3cdf64.ydd");
    EXPECT_EQ(offer.opportunity, NHashedString("tier2"));
    EXPECT_TRUE(offer.global);
    EXPECT_EQ(offer.globalId, NHashedString("tier2"));

    const LocationKey plain("HXB_EntInst_286b357a.ydd", "");
    EXPECT_STREQ(NameText(plain.opportunity), "");
    EXPECT_FALSE(plain.global);

    LocationKey cleared = offer;
    // Clear sets all three names to the one whose text is NULL and global to false, which is
    // exactly what a default-constructed key holds.
    cleared.Clear();
    EXPECT_STREQ(NameText(cleared.file), "NULL");
    EXPECT_STREQ(NameText(cleared.opportunity), "NULL");
    EXPECT_STREQ(NameText(cleared.globalId), "NULL");
    EXPECT_FALSE(cleared.global);
    EXPECT_TRUE(cleared == LocationKey());
}

// Worked order: as signed ints the file ids are 0x80000401 (about -2.1 billion), 0xFFFFFC00
// (-1024), 0x00000400 (1024) and 0x7FFFFC00. Within file 0x400, offer 0x80000003 is negative, so
// it comes before offer 1.
TEST(LocationKeyTest, KeysOrderByFileThenOfferAsSignedIds)
{
    // Inserted out of order; the top bit makes an id negative.
    const std::vector<std::pair<uint32_t, uint32_t>> inserted = {
        {0x00000400, 0x00000001}, {0x80000401, 0x00000002}, {0x00000400, 0x80000003},
        {0x7FFFFC00, 0x00000000}, {0x00000400, 0x00000001}, {0xFFFFFC00, 0x00000005},
    };
    // Five entries for six inserts, because {0x400, 1} is inserted twice and kept once.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0x80000401, 0x00000002}, {0xFFFFFC00, 0x00000005}, {0x00000400, 0x80000003},
        {0x00000400, 0x00000001}, {0x7FFFFC00, 0x00000000},
    };
    LocationKeySet set;
    LocationKeyMap map;
    for (const auto& ids : inserted) {
        set.insert(IdKey(ids.first, ids.second));
        // The stored value has its two ids swapped, which shows that only the keys decide the
        // map's order.
        map[IdKey(ids.first, ids.second)] = IdKey(ids.second, ids.first);
    }
    std::vector<std::pair<uint32_t, uint32_t>> walkedSet;
    for (NUtilSetIter<LocationKey> it(set); it.isValid(); it.next())
        walkedSet.push_back({it.key().file.GetId(), it.key().opportunity.GetId()});
    std::vector<std::pair<uint32_t, uint32_t>> walkedMap;
    for (NUtilMapIter<LocationKey, LocationKey> it(map); it.isValid(); it.next())
        walkedMap.push_back({it.current->key.file.GetId(), it.current->key.opportunity.GetId()});
    EXPECT_EQ(walkedSet, expected);
    EXPECT_EQ(walkedMap, expected);
}

// Reading a missing key through operator[] adds it with a cleared value, so exists() must be used
// first when nothing should be inserted.
TEST(LocationKeyTest, TheMapInsertsAClearedValueForAMissingKeyAndTheSetErases)
{
    LocationKeyMap map;
    const LocationKey location("HXB_EntInst_286b357a.ydd", "");
    const LocationKey home("HXB_EntInst_4cc0c613.ydd", "");
    EXPECT_FALSE(map.exists(location));
    const LocationKey read = map[location];
    EXPECT_EQ(map.count, 1u) << "operator[] inserts";
    EXPECT_TRUE(read == LocationKey());
    EXPECT_STREQ(NameText(read.file), "NULL");
    EXPECT_FALSE(read.global);

    map[location] = home;
    LocationKeyMap copy;
    copy[home] = location;
    // After the copy there are two entries: the copy's own home entry is kept and the map's
    // location entry is added beside it.
    copy.CopyDataFrom(map);
    EXPECT_EQ(copy.count, 2u);
    EXPECT_TRUE(copy[location] == home);

    LocationKeySet set;
    set.insert(location);
    set.insert(home);
    // This erases location even though the letter case differs, because names compare without
    // regard to case.
    set.erase(LocationKey("hxb_entinst_286B357A.ydd", ""));
    EXPECT_FALSE(set.exists(location));
    EXPECT_TRUE(set.exists(home));
}

// The output is sorted by file text: 00eeb92c comes before 2d3cdf64 whatever their ids are. An
// empty offer adds no quoted part, and an empty map gives empty text.
TEST(LocationKeyTest, AMapIsWrittenOutSortedByText)
{
    LocationKeyMap map;
    map[LocationKey("HXB_EntInst_2d3cdf64.ydd", "tier2")] = LocationKey("HXB_EntInst_286b357a.ydd", "");
    map[LocationKey("HXB_EntInst_00eeb92c.ydd", "")] = LocationKey("HXB_EntInst_2d3cdf64.ydd", "tier1");
    EXPECT_STREQ(DescribeLocationMap(map).c_str(),
                 "HXB_EntInst_00eeb92c.ydd -> HXB_EntInst_2d3cdf64.ydd \"tier1\"\n"
                 "HXB_EntInst_2d3cdf64.ydd \"tier2\" -> HXB_EntInst_286b357a.ydd\n");
    EXPECT_STREQ(DescribeLocationMap(LocationKeyMap()).c_str(), "");
}

// Two things are overridden before the reset: a definition file the cache has already read, and a
// replaced string. The reset must undo both and empty the map, the log and both seen sets.
TEST_F(RandomizerTest, ResetDropsCachedDefinitionsAndOverridesAndEmptiesTheState)
{
    UseFixture();
    static const NHashedString VersionKey("Version");
    static const NHashedString Strings("QuorvaneGame");
    static const NHashedString Section("Collections");
    static const NHashedString TownKey("TownGems");

    NDefFileNode probe;
    probe.name = NHashedString("Probe");
    NLocMgr* strings = NLocMgr::GetInstance();

    // Twice: on an empty state, then on a filled one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "empty state" : "filled state");
        const std::string probeName = "Probe" + std::to_string(round) + ".ydd";
        const NHashedString probeFile(probeName.c_str());
        const std::string probePath = dataFolder + probeName;
        // The definition manager keeps the first version it reads. Saving version 2 afterwards
        // changes nothing it returns until the reset drops that cache.
        probe.values[VersionKey] = NString("1");
        ASSERT_TRUE(SaveBinaryDefFile(probe, probePath.c_str()));
        EXPECT_STREQ(NDefMgr::GetInstance()->GetDefFile(probeFile).GetKeyValue(VersionKey).c_str(), "1");
        probe.values[VersionKey] = NString("2");
        ASSERT_TRUE(SaveBinaryDefFile(probe, probePath.c_str()));
        EXPECT_STREQ(NDefMgr::GetInstance()->GetDefFile(probeFile).GetKeyValue(VersionKey).c_str(), "1")
            << "the cache keeps the first read";
        // Replacing Hollow with Hidden in the town's string; after the reset the designed text
        // Hollow Crossing must come back.
        ASSERT_TRUE(strings->ReplaceInString(Strings, Section, TownKey, NString("Hollow"), NString("Hidden")));
        EXPECT_STREQ(strings->GetString(Strings, Section, TownKey).c_str(), "Hidden Crossing");
        // Only the second round fills the randomizer state, so the reset is checked both on an
        // empty state and on a full one.
        if (round == 1) {
            game->GetLocationMap()[LocationKey("HXB_EntInst_286b357a.ydd", "")] =
                LocationKey("HXB_EntInst_4cc0c613.ydd", "");
            RandomizerCriticalPath = NString("Assigned Red Aura to 4cc0c613, Town");
            RandomizerSeenLocations.insert(LocationKey("HXB_EntInst_286b357a.ydd", ""));
            RandomizerSeenGlobalIDs.insert(NHashedString("tier1"));
        }

        ResetRandomizer(game->GetLocationMap());

        EXPECT_STREQ(NDefMgr::GetInstance()->GetDefFile(probeFile).GetKeyValue(VersionKey).c_str(), "2")
            << "read again from its file";
        EXPECT_STREQ(strings->GetString(Strings, Section, TownKey).c_str(), "Hollow Crossing");
        EXPECT_EQ(game->GetLocationMap().count, 0u);
        EXPECT_TRUE(RandomizerCriticalPath.IsEmpty());
        EXPECT_TRUE(RandomizerSeenLocations.isEmpty());
        EXPECT_TRUE(RandomizerSeenGlobalIDs.isEmpty());
    }
}

TEST_F(RandomizerTest, ALoadedCampaignListsTheSeenLocations)
{
    // A global key with globalId ShopTier1, so its listed line shows the global flag and global
    // id, not the offer.
    RandomizerSeenLocations.insert(Key("HXB_EntInst_2d3cdf64.ydd", "tier1", true, "ShopTier1"));
    RandomizerSeenLocations.insert(Key("HXB_EntInst_286b357a.ydd", "", false, ""));

    testing::internal::CaptureStdout();
    // The campaign file does not exist, yet the listing of seen locations must still appear in
    // standard output.
    game->LoadCampaign("NoSuchCampaign.qdd", false, false);
    const std::string output = testing::internal::GetCapturedStdout();

    // In key order, which is the ids' and not the texts'.
    std::string expected;
    // Built by walking the set, so the lines come in key order (by id). The check is a substring
    // match because loading prints other text as well.
    for (NUtilSetIter<LocationKey> it(RandomizerSeenLocations); it.isValid(); it.next()) {
        expected += NameText(it.key().file) == std::string("HXB_EntInst_286b357a.ydd")
                        ? "HXB_EntInst_286b357a.ydd (false, )\n"
                        : "HXB_EntInst_2d3cdf64.ydd (true, ShopTier1)\n";
    }
    EXPECT_NE(output.find(expected), std::string::npos) << output;
}
