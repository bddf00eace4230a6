// The player's randomizer component: seeds and their hashes, switching off,
// the saved node and reading it back (directly, through the player's
// post-build and through "autosave.ysd"), and a reload that drops the
// definition cache under live entities.

#include <gtest/gtest.h>

#include <string>

#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/actors/Player.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/RandomizerGeneration.h"
#include "game/modes/tests/RandomizerTestSupport.h"

namespace {

using randomizertest::FixturePath;

using randomizertest::Text;

// Builds an in-memory definition node with tag as its name and each pair stored as key to value.
// The values map is indexed by hashed name, so a repeated key keeps only its last value.
NDefFileNode Node(const char* tag, std::initializer_list<std::pair<const char*, const char*>> keys = {})
{
    NDefFileNode node;
    node.name = NHashedString(tag);
    for (const auto& key : keys)
        node.values[NHashedString(key.first)] = NString(key.second);
    return node;
}

}  // namespace

class RandomizerComponentTest : public randomizertest::RandomizerTest {
protected:
    // The base fixture must be set up before the fixture data is chosen, and game objects must be
    // built before the player exists to be fetched. An ASSERT failure here ends SetUp early, so
    // the fields below may still be null. The golden map and log are read once per test for
    // comparison with every case that should produce the golden world.
    void SetUp() override
    {
        randomizertest::RandomizerTest::SetUp();
        UseFixture();
        BuildGameObjects();
        player = game->GetPlayer();
        ASSERT_NE(player, nullptr);
        randomizer = player->GetComponent<RandomizerComponent>();
        ASSERT_NE(randomizer, nullptr);
        golden = qvtest::ReadBytes(FixturePath("golden/seed_06789ee8_map.txt"));
        goldenLog = qvtest::ReadBytes(FixturePath("golden/seed_06789ee8_log.txt"));
    }

    // Renders the whole location map as text, so that two worlds compare as strings and a failure
    // shows the difference. The tests expect a switched-off randomizer's map to render as an empty
    // string.
    std::string Map() const { return Text(DescribeLocationMap(game->GetLocationMap())); }

    // A cached definition whose file then changes: whether the next read
    // still sees the cached form tells whether the cache was dropped.
    void CacheProbe()
    {
        // Saving and then reading through NDefMgr puts version "1" into the definition cache.
        NDefFileNode probe = Node("Probe", {{"Version", "1"}});
        ASSERT_TRUE(SaveBinaryDefFile(probe, (dataFolder + "Probe.ydd").c_str()));
        ASSERT_STREQ(ProbeVersion().c_str(), "1");
        // The file on disk now says "2", but the cache still holds "1". Only a dropped cache lets
        // the next read see the new value.
        probe.values[NHashedString("Version")] = NString("2");
        ASSERT_TRUE(SaveBinaryDefFile(probe, (dataFolder + "Probe.ydd").c_str()));
    }
    bool CacheDropped() const { return ProbeVersion() == "2"; }
    // Reads through the definition manager, so it returns the cached form while one exists and
    // reloads from disk otherwise.
    static std::string ProbeVersion()
    {
        return NDefMgr::GetInstance()->GetDefFile(NHashedString("Probe.ydd")).GetKeyValue(NHashedString("Version")).c_str();
    }

    // The player's saved node, as a save file holds it.
    NDefFileNode SavedPlayer()
    {
        // SaveEntity must run first, so that the serial store holds the player's current node.
        // That node is then found by the player's GUID.
        NEntityFactory::SaveEntity(player);
        const uint32_t guid = player->GetComponent<NGUIDComponent>()->GetGUID();
        return NSerialResource::GetInstance()->GetSerialNode(guid);
    }

    Player* player = nullptr;
    RandomizerComponent* randomizer = nullptr;
    std::string golden;
    std::string goldenLog;
};

TEST_F(RandomizerComponentTest, SeedsKeepTheirTextAndHashTheirCapitalsWithoutSpaces)
{
    struct Case {
        std::string text;
        uint32_t hash;
    } cases[] = {
        {"abc", 0x4563},
        {"ABCDEFGH", 0x06789EE8},
        {"abcd efgh", 0x06789EE8},
        {" a b c ", 0x4563},
        {"", 0},
        // Bytes are signed: 0xC9 enters as -55.
        {"\xC9", 0x0FFFFF39},
        {"a\xC9" "b", 0x3DD2},
        // Only a-z change and only the space goes.
        {"a\tb", 0x41D2},
        {"z{a}", 0x61F8D},
    };
    // The same component is reused for every case. Each ApplySeed regenerates the world, so the
    // 166-location count is checked for every seed, including the empty one.
    for (const Case& c : cases) {
        randomizer->ApplySeed(true, NString(c.text.c_str()));
        EXPECT_TRUE(randomizer->IsEnabled()) << c.text;
        EXPECT_EQ(Text(randomizer->GetSeed()), c.text);
        EXPECT_EQ(randomizer->GetSeedHash(), c.hash) << c.text;
        EXPECT_EQ(game->GetLocationMap().count, 166u) << c.text;
        // "ABCDEFGH" and "abcd efgh" share this hash. Both must give the golden map and log, so
        // generation follows the hash, while GetSeed still returns the text as typed.
        if (c.hash == 0x06789EE8) {
            EXPECT_EQ(Map(), golden) << c.text;
            EXPECT_EQ(Text(RandomizerCriticalPath), goldenLog) << c.text;
        }
    }
}

TEST_F(RandomizerComponentTest, SwitchingOffForgetsTheSeedAndResetsTheRandomizer)
{
    static const NHashedString Strings("QuorvaneGame");
    static const NHashedString Section("Collections");
    static const NHashedString Town("TownGems");
    // Both starting states are run, because switching off must clear everything whether or not a
    // seed was on before.
    for (bool wasOn : {false, true}) {
        SCOPED_TRACE(wasOn ? "was on" : "was off");
        // Every piece of state that switching off must undo is dirtied first: the generation, a
        // cached definition, both seen sets and a location-string override.
        randomizer->ApplySeed(wasOn, NString("ABCDEFGH"));
        CacheProbe();
        RandomizerSeenLocations.insert(LocationKey("HXB_EntInst_286b357a.ydd", ""));
        RandomizerSeenGlobalIDs.insert(NHashedString("tier1"));
        // Overrides the town's string; the check that follows expects the original "Hollow
        // Crossing" back, so switching off must also clear string overrides.
        NLocMgr::GetInstance()->ReplaceInString(Strings, Section, Town, NString("Hollow"), NString("Hidden"));

        randomizer->ApplySeed(false, NString("ABCDEFGH"));

        EXPECT_FALSE(randomizer->IsEnabled());
        EXPECT_STREQ(randomizer->GetSeed().c_str(), "");
        EXPECT_EQ(randomizer->GetSeedHash(), 0u);
        EXPECT_EQ(game->GetLocationMap().count, 0u);
        EXPECT_TRUE(RandomizerCriticalPath.IsEmpty());
        EXPECT_TRUE(RandomizerSeenLocations.isEmpty());
        EXPECT_TRUE(RandomizerSeenGlobalIDs.isEmpty());
        EXPECT_TRUE(CacheDropped()) << "no definition keeps the old seed's form";
        EXPECT_STREQ(NLocMgr::GetInstance()->GetString(Strings, Section, Town).c_str(), "Hollow Crossing");
        // The probe file and the cache are removed so that the second pass builds a fresh probe.
        remove((dataFolder + "Probe.ydd").c_str());
        NDefMgr::GetInstance()->Clear();
    }
}

TEST_F(RandomizerComponentTest, OnlyARandomizedGameSavesItsSeedAndVersion)
{
    static const NHashedString Tag("Randomizer");
    randomizer->ApplySeed(true, NString("abcd efgh"));
    const NDefFileNode saved = SavedPlayer();
    const NDefFileNode& node = saved.GetChildByName(Tag);
    // A dummy child means the node is absent. A randomized save must hold the Randomizer child
    // with exactly two keys: the seed text as typed, space included, and the algorithm version.
    ASSERT_FALSE(node.dummy);
    EXPECT_EQ(node.values.count, 2u);
    EXPECT_STREQ(node.GetKeyValue(NHashedString("RandomSeedString")).c_str(), "abcd efgh");
    EXPECT_STREQ(node.GetKeyValue(NHashedString("AlgorithmVersion")).c_str(), "15");

    randomizer->ApplySeed(false, NString("abcd efgh"));
    // Once switched off, the saved player has no Randomizer child at all.
    EXPECT_TRUE(SavedPlayer().GetChildByName(Tag).dummy);
}

TEST_F(RandomizerComponentTest, ReadingTheNodeTurnsItOnOrReappliesWhatItHad)
{
    struct Case {
        const char* what;
        bool onBefore;
        NDefFileNode node;
        bool on;
        const char* seed;
        int32_t version;
    } cases[] = {
        {"both keys", false, Node("Randomizer", {{"RandomSeedString", "abcd efgh"}, {"AlgorithmVersion", "15"}}), true,
         "abcd efgh", 15},
        {"an older version", false, Node("Randomizer", {{"RandomSeedString", "ABCDEFGH"}, {"AlgorithmVersion", "14"}}),
         true, "ABCDEFGH", 14},
        {"a seed without a version", false, Node("Randomizer", {{"RandomSeedString", "ABCDEFGH"}}), false, "", 15},
        {"no node, off", false, NDefFileNode::GetDummyNode(), false, "", 15},
        {"no node, on", true, NDefFileNode::GetDummyNode(), true, "ABCDEFGH", 15},
        {"a seed without a version, on", true, Node("Randomizer", {{"RandomSeedString", "other"}}), true,
         "ABCDEFGH", 15},
    };
    // Each case starts from the same state: reset generation, current algorithm version, the
    // "before" state applied with seed "ABCDEFGH" and a fresh cache probe. The table shows that a
    // node turns the randomizer on only with both keys. A node with a seed but no version, or no
    // node at all, leaves whatever was on before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRandomizer(game->GetLocationMap());
        randomizer->ResetAlgorithmVersion();
        randomizer->ApplySeed(c.onBefore, NString("ABCDEFGH"));
        CacheProbe();

        randomizer->ReadDef(c.node);

        EXPECT_EQ(randomizer->IsEnabled(), c.on);
        EXPECT_STREQ(randomizer->GetSeed().c_str(), c.seed);
        EXPECT_EQ(randomizer->GetAlgorithmVersion(), c.version);
        // On, the world is generated again (without dropping the cache);
        // off, the randomizer is reset.
        EXPECT_EQ(Map(), c.on ? golden : "");
        // The "older version" case keeps version 14 from the node and is still expected to match
        // the golden world built at 15.
        EXPECT_EQ(CacheDropped(), !c.on);
        remove((dataFolder + "Probe.ydd").c_str());
        NDefMgr::GetInstance()->Clear();
    }

    // A new game starts at the current version, whatever the save held.
    randomizer->ReadDef(Node("Randomizer", {{"RandomSeedString", "ABCDEFGH"}, {"AlgorithmVersion", "9"}}));
    // ReadDef keeps the saved version, here 9. The player's new-game reset then brings it back to
    // the current 15.
    EXPECT_EQ(randomizer->GetAlgorithmVersion(), 9);
    player->ResetForNewGame();
    EXPECT_EQ(randomizer->GetAlgorithmVersion(), 15);
}

TEST_F(RandomizerComponentTest, ASavedSeedComesBackFromTheSaveFileWithTheSameWorld)
{
    randomizer->ApplySeed(true, NString("abcd efgh"));
    const std::string map = Map();
    const std::string log = Text(RandomizerCriticalPath);
    ASSERT_EQ(map, golden);
    // The checkpoint writes the save file to disk. Its existence is asserted before the reset, so
    // a missing file fails here and not at the load.
    player->SaveCheckpoint(player->GetHandle(), false);
    ASSERT_TRUE(programtest::PathExists(SavePath()));

    // A new game switches it off; the save file brings it back.
    game->ResetForNewGame();
    player->ResetForNewGame();
    ASSERT_FALSE(randomizer->IsEnabled());
    ASSERT_EQ(game->GetLocationMap().count, 0u);
    // LoadSaveFile fills the serial store from disk. The component reads its node in the player's
    // post-build, so that post-build is run here by hand.
    game->LoadSaveFile();
    NEntityFactory::PostBuildEntity(player, NHashedString(), NHandle());

    EXPECT_TRUE(randomizer->IsEnabled());
    EXPECT_STREQ(randomizer->GetSeed().c_str(), "abcd efgh");
    // The same seed comes back, so the hash, map and critical-path log must equal those captured
    // before the save.
    EXPECT_EQ(randomizer->GetSeedHash(), 0x06789EE8u);
    EXPECT_EQ(Map(), map);
    EXPECT_EQ(Text(RandomizerCriticalPath), log);
}

TEST_F(RandomizerComponentTest, ThePlayersPostBuildReadsTheNodeOnlyWhenTheStoreHoldsThePlayer)
{
    CacheProbe();
    // Clearing the serial store leaves no player node. Post-build then reads nothing, so the probe
    // must stay cached.
    NSerialResource::GetInstance()->Clear();
    NEntityFactory::PostBuildEntity(player, NHashedString(), NHandle());
    EXPECT_FALSE(CacheDropped()) << "nothing read, nothing reset";

    // Saving puts an unrandomized player node, without a Randomizer child, into the store.
    // Post-build reads it and takes the reset path, which drops the cache.
    NEntityFactory::SaveEntity(player);
    NEntityFactory::PostBuildEntity(player, NHashedString(), NHandle());
    EXPECT_TRUE(CacheDropped()) << "an unrandomized save resets";
}

TEST_F(RandomizerComponentTest, ReloadingAnUnrandomizedSaveDropsTheCacheUnderLiveEntities)
{
    // Registers engine component creators so that the Lamp's GUID and Data children become
    // components when the entity is built.
    RegisterComponentCreator(CreateEngineComponentByName);
    NDefFileNode lamp = Node("Lamp");
    // The GUID child gives the lamp serial id 0x00c0ffee, which is used later to find its saved
    // node.
    lamp.children.push(Node("GUID", {{"GUID", "00c0ffee"}}));
    NDefFileNode data = Node("Data");
    data.children.push(Node("Datum", {{"Name", "Glow"}, {"Type", "int"}, {"Value", "3"}}));
    lamp.children.push(data);
    ASSERT_TRUE(SaveBinaryDefFile(lamp, (dataFolder + "Lamp.ydd").c_str()));
    NEntity* built = NEntityFactory::BuildEntity<NEntity>(NHashedString("Lamp.ydd"), NHandle());
    ASSERT_NE(built, nullptr);
    // Saves a checkpoint of the unrandomized game before the reload.
    player->SaveCheckpoint(player->GetHandle(), false);

    game->ReloadWorld(false);

    // Passes when the cache is empty or no longer holds Lamp.ydd.
    EXPECT_TRUE(NDefMgr::GetInstance()->cache.count == 0 ||
                !NDefMgr::GetInstance()->cache.exists(NHashedString("Lamp.ydd")))
        << "the reload dropped the cached definition";
    // The lamp built before the reload must still hold its datum Glow = 3. Dropping the cached
    // definition must not take away what the live entity was built from.
    NDataComponent* lampData = built->GetComponent<NDataComponent>();
    ASSERT_NE(lampData, nullptr);
    GenericData glow;
    ASSERT_TRUE(lampData->GetDatum(NHashedString("Glow"), glow));
    EXPECT_EQ(glow.data.intValue, 3);
    // Saving the live lamp must still write its Data child under its GUID.
    NEntityFactory::SaveEntity(built);
    EXPECT_FALSE(NSerialResource::GetInstance()->GetSerialNode(0x00c0ffee).GetChildByName(NHashedString("Data")).dummy);
    // Building again after the reload loads Lamp.ydd afresh and must still give a Data component.
    // The test owns both entities and deletes them itself.
    NEntity* again = NEntityFactory::BuildEntity<NEntity>(NHashedString("Lamp.ydd"), NHandle());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetComponent<NDataComponent>(), nullptr);
    delete again;
    delete built;
}
