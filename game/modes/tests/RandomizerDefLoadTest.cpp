// Randomized definitions as they load: reading the "Randomizer" record, the
// hook's seen sets and untouched files, the three rewrites, the gem counts,
// the origin read as stored, the rewrites that cannot be made whole, and the
// pipeline installing the hook. The definitions are fixtures compiled from
// XML sources, loaded from a data folder with the jeweller's string files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/modes/RandomizerDefLoad.h"
#include "game/modes/tests/RandomizerTestSupport.h"

namespace {

// Fixture definitions that SetUp copies into the data folder as "<name>.ydd". Tests reach them by
// these names, alongside UncountedShop.ydd and Outside.ydd, which individual tests write
// themselves.
const char* const kDefinitions[] = {"Pickup",  "AuraPickup", "Gem",   "Shop",        "MirrorShop", "Plain",
                                    "Record",  "LoopShop",   "BadShop", "Boots",     "Aura",       "SkeletonKey",
                                    "Ticket"};

// Names in lower case: a name's text is the spelling interned first.
std::string Lower(std::string text)
{
    // The char is cast to unsigned char before std::tolower, because passing a negative char value
    // to it is undefined.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The node as text, one line per node with its keys (names in lower case):
// trees compare by it and failures show it.
std::string Dump(const NDefFileNode& node, int depth = 0)
{
    // Keys in the order of their texts: ids depend on interning order.
    std::vector<std::string> keys;
    for (NUtilMapIter<NString, NHashedString> it(node.values); it.isValid(); it.next())
        keys.push_back(Lower(NameText(it.current->key)) + "=\"" + it.current->value.c_str() + "\"");
    std::sort(keys.begin(), keys.end());
    // Indentation is two spaces per depth, so a direct child prints as "  action text=...", as in
    // the expected dumps below.
    std::string text(size_t(depth) * 2, ' ');
    text += Lower(NameText(node.name));
    for (const std::string& key : keys)
        text += " " + key;
    text += "\n";
    // Children are dumped in their stored order, unlike keys, so two dumps also compare the order
    // of children.
    for (uint32_t i = 0; i < node.children.count; ++i)
        text += Dump(node.children[i], depth + 1);
    return text;
}

// The tags of node's children in lower case, blank-separated.
std::string ChildTags(const NDefFileNode& node)
{
    std::string tags;
    // The blank is added only after the first tag, so "GUID Space" has no leading space. Tags are
    // lowercased so the case tables may use any spelling.
    for (uint32_t i = 0; i < node.children.count; ++i)
        tags += std::string(tags.empty() ? "" : " ") + Lower(NameText(node.children[i].name));
    return tags;
}

// The tests check .dummy on results from this lookup, so a missing child comes back as a dummy
// node rather than failing.
const NDefFileNode& Child(const NDefFileNode& node, const char* tag) { return node.GetChildByName(NHashedString(tag)); }

// A missing key, or a key on a dummy node, reads as "". The case tables use that "" for "no such
// child".
std::string KeyText(const NDefFileNode& node, const char* key) { return node.GetKeyValue(NHashedString(key)).c_str(); }

// The script function of that name, found as the rewrites find it.
const NDefFileNode& Function(const NDefFileNode& node, const char* name)
{
    // Searches node's tree for a "function" node whose "name" key equals name. A missing function
    // gives a dummy node, which the callers check.
    return FindDefNodeByKeyValue(node, NHashedString("function"), NHashedString("name"), NString(name));
}

// The first action of a function: what it hands over.
std::string FirstAction(const NDefFileNode& node, const char* function)
{
    // Returns "" when the function or its Action child is missing, because both lookups fall back
    // to dummy nodes.
    return KeyText(Child(Function(node, function), "Action"), "Text");
}

// The dialogue node of that tag naming that string.
const NDefFileNode& DialogueNode(const NDefFileNode& node, const char* tag, const char* text)
{
    // Tag is "option" or "dialog", and text is the string key the node names, such as "BuyTier1",
    // not the displayed words.
    return FindDefNodeByKeyValue(node, NHashedString(tag), NHashedString("text"), NString(text));
}

// An empty offer names a whole-file location such as a pickup. A non-empty offer names one
// opportunity inside a file, such as a shop tier.
LocationKey Location(const char* file, const char* offer = "") { return LocationKey(file, offer); }

}  // namespace

class RandomizerDefLoadTest : public randomizertest::RandomizerTest {
protected:
    void SetUp() override
    {
        randomizertest::RandomizerTest::SetUp();
        // Every fixture is copied, so each test can load any definition and map any pair.
        for (const char* name : kDefinitions)
            CopyDefinition(name, dataFolder + name + ".ydd");
        // Both string files are written by name and then added to the localisation manager, whose
        // strings the rewrites change through overrides.
        for (const char* strings : {"ShopStrings.txt", "HXB_Strings.txt"})
            Write(strings, qvtest::ReadBytes(randomizertest::FixturePath(std::string("randomizer/definitions/") + strings)));
        NLocMgr* loc = NLocMgr::GetInstance();
        loc->AddStringFile("ShopStrings.txt");
        loc->AddStringFile("HXB_Strings.txt");
        loc->SetDefaultPath("", false);
        // Lines without "File" are the campaign's.
        QuorvaneGameInternal::State(*game).campaignPrefix = NString("HXB_");
        // Logging is switched on because several tests count logged lines with LogCapture.
        game->SetDoLogging(true);
    }

    void TearDown() override
    {
        // Loaded installs the hook on the shared NDefMgr singleton. It is cleared here so that
        // later tests do not load through it.
        NDefMgr::GetInstance()->postLoadCallback = nullptr;
        randomizertest::RandomizerTest::TearDown();
    }

    static void CopyDefinition(const char* name, const std::string& to)
    {
        qvtest::WriteBytes(to,
                           qvtest::ReadBytes(std::string(QV_MODES_TEST_DEFINITIONS "/definitions/") + name + ".ydd"));
    }

    // Reads straight from disk, past the cache and the hook. A failed load records a nonfatal
    // failure and returns an empty node.
    static NDefFileNode Stored(const char* file)
    {
        NDefFileNode node;
        EXPECT_TRUE(LoadBinaryDefFile(node, file)) << file;
        return node;
    }

    // Through the definition cache with the hook installed.
    static const NDefFileNode& Loaded(const char* file)
    {
        // The hook is installed on every call. GetDefFile returns an already cached node without
        // loading again, so the hook acts only on a file's first load, which the
        // cached-before-generation test relies on.
        NDefMgr::GetInstance()->postLoadCallback = RandomizerDefLoadHook;
        return NDefMgr::GetInstance()->GetDefFile(NHashedString(file));
    }

    // Sets or overwrites one entry: the target location gets the item of the origin location.
    void Map(const LocationKey& location, const LocationKey& origin) { game->GetLocationMap()[location] = origin; }
    // A map of this one location, the string overrides of earlier ones gone.
    void MapOnly(const LocationKey& location, const LocationKey& origin)
    {
        // The rewrites change strings through localisation overrides. Without clearing them, an
        // earlier case's "[AURA]" would still stand in BuyTier1.
        game->GetLocationMap().clear();
        NLocMgr::GetInstance()->ClearOverrides();
        Map(location, origin);
    }

    // The stored node of target with the rewrite for its key applied.
    NDefFileNode Rewritten(const LocationKey& target)
    {
        // Applies the rewrite directly to the stored node, so the cache's state does not matter.
        // The string overrides it makes still apply globally.
        NDefFileNode node = Stored(NameText(target.file));
        ApplyRandomizedGrant(game->GetLocationMap(), node, target);
        return node;
    }

    static std::string String(const char* file, const char* section, const char* key)
    {
        return NLocMgr::GetInstance()
            ->GetString(NHashedString(file), NHashedString(section), NHashedString(key))
            .c_str();
    }

    static std::vector<std::string> Seen()
    {
        std::vector<std::string> seen;
        // Each seen location is described as text, such as Shop.ydd "tier1", and the list is
        // sorted so that comparisons do not depend on set order.
        for (NUtilSetIter<LocationKey> it(RandomizerSeenLocations); it.isValid(); it.next())
            seen.push_back(DescribeLocationKey(it.key()).c_str());
        std::sort(seen.begin(), seen.end());
        return seen;
    }
};

// ============================================================================
// Reading
// ============================================================================

TEST_F(RandomizerDefLoadTest, OnlyTheFirstRecordCountsAndARepeatedIdAddsToItsOffer)
{
    NUtilVector<RandomizerNodeInfo> records;
    LogCapture log;
    // Record.ydd holds more than one Randomizer record. Reading it must log the repeat once and
    // keep a single record.
    ReadRandomizerNodes(Stored("Record.ydd"), records, NHashedString("Record.ydd"));
    EXPECT_EQ(log.CountLinesWith({"Record.ydd", "more than one Randomizer"}), 1);
    ASSERT_EQ(records.count, 1u);
    // One record behind other children is no second one.
    NUtilVector<RandomizerNodeInfo> single;
    ReadRandomizerNodes(Stored("Pickup.ydd"), single, NHashedString("Pickup.ydd"));
    EXPECT_EQ(single.count, 1u);
    EXPECT_EQ(log.CountLinesWith({"more than one Randomizer"}), 1);
    const RandomizerNodeInfo& record = records[0];
    EXPECT_TRUE(record.stable) << "\"TRUE\" is true";

    // In the order of the ids as signed values, the later record's offer
    // nowhere.
    std::vector<int32_t> ids;
    for (NUtilMapIter<RandomizerOpportunity, NHashedString> it(record.opportunities); it.isValid(); it.next()) {
        // Each offer is stored under its own id, so the map key and the offer's id must agree.
        EXPECT_EQ(it.current->key, it.current->value.id);
        ids.push_back(int32_t(it.current->key.GetId()));
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_FALSE(record.opportunities.exists(NHashedString("later")));

    // "tier2" and "TIER2" are one offer: both grants, the later keys.
    const RandomizerOpportunity& tier2 = record.opportunities[NHashedString("tier2")];
    ASSERT_EQ(tier2.grants.count, 2u);
    EXPECT_STREQ(tier2.grants[0].definition.c_str(), "Ticket");
    EXPECT_STREQ(tier2.grants[1].function.c_str(), "SellSpare");
    EXPECT_TRUE(tier2.global);
    EXPECT_EQ(tier2.globalId, NHashedString("tier2"));

    // Keys left out read empty: an offer without "ID" is the empty name, not
    // the "NULL" one.
    ASSERT_TRUE(record.opportunities.exists(NHashedString("")));
    const RandomizerOpportunity& plain = record.opportunities[NHashedString("")];
    EXPECT_FALSE(plain.global);
    EXPECT_EQ(plain.globalId, NHashedString(""));
    ASSERT_EQ(plain.grants.count, 1u);
    EXPECT_STREQ(plain.grants[0].function.c_str(), "OnlyAFunction");
    EXPECT_TRUE(plain.grants[0].definition.IsEmpty());
    EXPECT_TRUE(plain.grants[0].glyph.IsEmpty());

    // The vector is emptied first, so the zero count that follows is Plain's alone: it has no
    // Randomizer record.
    records.free();
    ReadRandomizerNodes(Stored("Plain.ydd"), records, NHashedString("Plain.ydd"));
    EXPECT_EQ(records.count, 0u);
}

// ============================================================================
// The hook
// ============================================================================

TEST_F(RandomizerDefLoadTest, WithAnEmptyMapFilesAreCachedAsStoredAndTheirLocationsStillSeen)
{
    // With no map entries, each file is cached exactly as stored. Its locations are still
    // recorded: a pickup by its bare file name, and the shop's two offers by id. Plain has no
    // record and is not seen.
    for (const char* file : {"Shop.ydd", "Pickup.ydd", "Plain.ydd"})
        EXPECT_EQ(Dump(Loaded(file)), Dump(Stored(file))) << file;
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Pickup.ydd", "Shop.ydd \"tier1\"", "Shop.ydd \"tier2\""}));
    // The shop's two global ids are collected as well, and nothing else.
    EXPECT_TRUE(RandomizerSeenGlobalIDs.exists(NHashedString("tier1")));
    EXPECT_TRUE(RandomizerSeenGlobalIDs.exists(NHashedString("tier2")));
    EXPECT_EQ(RandomizerSeenGlobalIDs.count(), 2u);
}

TEST_F(RandomizerDefLoadTest, OfTwoFilesSharingAGlobalIdOnlyTheFirstIsSeenAndBothAreRewritten)
{
    // Both shops' tier1 offers share the global id "tier1", and both are mapped to the same
    // pickup.
    Map(Location("Shop.ydd", "tier1"), Location("Pickup.ydd"));
    Map(Location("MirrorShop.ydd", "tier1"), Location("Pickup.ydd"));
    // A file that is no location passes untouched although the map is full.
    Map(Location("Plain.ydd"), Location("Pickup.ydd"));

    const NDefFileNode& shop = Loaded("Shop.ydd");
    const NDefFileNode& mirror = Loaded("MirrorShop.ydd");
    EXPECT_EQ(Dump(Loaded("Plain.ydd")), Dump(Stored("Plain.ydd")));

    // Shop.ydd loads first, so only its offers are seen. MirrorShop is not recorded even though it
    // is rewritten below.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"Shop.ydd \"tier1\"", "Shop.ydd \"tier2\""}));
    // Both files sharing the id get the pickup's item in their sell functions.
    EXPECT_EQ(FirstAction(shop, "SellTier1"), "set Player Powerup_00020002 True");
    EXPECT_EQ(FirstAction(mirror, "SellKey"), "set Player Powerup_00020002 True");
    // The unmapped offers keep theirs.
    EXPECT_EQ(FirstAction(shop, "SellTier2"), "set Player Powerup_00080002 True");
    EXPECT_EQ(FirstAction(mirror, "SellTicket"), "set Player Powerup_00080002 True");
}

TEST_F(RandomizerDefLoadTest, ADefinitionCachedBeforeAGenerationKeepsItsFormUntilTheReset)
{
    // The first load caches Pickup.ydd with its stored Boots powerup.
    ASSERT_EQ(KeyText(Child(Loaded("Pickup.ydd"), "Powerup"), "Make"), "Boots");
    Map(Location("Pickup.ydd"), Location("AuraPickup.ydd"));
    // Mapping after the file is cached changes nothing, because GetDefFile returns the cached node
    // without running the hook.
    EXPECT_EQ(KeyText(Child(Loaded("Pickup.ydd"), "Powerup"), "Make"), "Boots") << "still the cached form";

    // After the reset, the map is filled again, and the next load runs the hook and gives the
    // Aura.
    ResetRandomizer(game->GetLocationMap());
    Map(Location("Pickup.ydd"), Location("AuraPickup.ydd"));
    EXPECT_EQ(KeyText(Child(Loaded("Pickup.ydd"), "Powerup"), "Make"), "Aura");
}

// ============================================================================
// The rewrites
// ============================================================================

TEST_F(RandomizerDefLoadTest, EachPairOfStabilitiesGetsItsRewrite)
{
    struct Case {
        const char* what;
        LocationKey target;
        LocationKey origin;
        const char* children;
        // The Powerup child's "Make"; "" without one.
        const char* powerup;
        // What the target's "SellTier1" hands over; "" for a pickup.
        const char* sellTier1;
        const char* buyTier1;
    } cases[] = {
        {"neither stable: the origin entity", Location("Pickup.ydd"), Location("AuraPickup.ydd"),
         "GUID Space Sprite Powerup Collision Script Randomizer", "Aura", "", "Buy the [KEY] for 30 gems"},
        {"neither stable, mapped to itself", Location("Pickup.ydd"), Location("Pickup.ydd"),
         "GUID Space Collision Powerup Script Randomizer", "Boots", "", "Buy the [KEY] for 30 gems"},
        {"stable origin: its grant's item", Location("Pickup.ydd"), Location("Shop.ydd", "tier1"),
         "GUID Space Sprite Powerup Collision", "Key", "", "Buy the [KEY] for 30 gems"},
        {"stable target: the origin's grant", Location("Shop.ydd", "tier1"), Location("AuraPickup.ydd"),
         "GUID Space MapHelper Script DialogProvider Randomizer", "", "set Player Powerup_00010001 True",
         "Buy the [AURA] for 30 gems"},
        {"both stable", Location("Shop.ydd", "tier1"), Location("MirrorShop.ydd", "tier2"),
         "GUID Space MapHelper Script DialogProvider Randomizer", "", "set Player Powerup_00080002 True",
         "Buy the [TICKET] for 30 gems"},
        {"both stable, mapped to itself", Location("Shop.ydd", "tier1"), Location("Shop.ydd", "tier1"),
         "GUID Space MapHelper Script DialogProvider Randomizer", "", "set Player Powerup_00070001 True",
         "Buy the [KEY] for 30 gems"},
    };
    // MapOnly leaves a single entry, so the BuyTier1 string reflects this case alone. The table
    // shows the rules. With neither side stable, the target takes the origin entity's children. A
    // stable origin puts its grant's item into the target's Powerup. A stable target's SellTier1
    // hands over the origin's grant, and its option text shows the origin's glyph.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapOnly(c.target, c.origin);
        const NDefFileNode stored = Stored(NameText(c.target.file));
        const NDefFileNode node = Rewritten(c.target);

        EXPECT_EQ(ChildTags(node), Lower(c.children));
        EXPECT_EQ(KeyText(Child(node, "Powerup"), "Make"), c.powerup);
        // A pickup target has no SellTier1, so only stable targets check the function and its
        // Randomized mark.
        if (c.sellTier1[0] != '\0') {
            EXPECT_EQ(FirstAction(node, "SellTier1"), c.sellTier1);
            EXPECT_TRUE(Function(node, "SellTier1").GetKeyValueBool(NHashedString("Randomized")));
        }
        EXPECT_EQ(String("ShopStrings", "Jeweller", "BuyTier1"), c.buyTier1);
        // Its own name, place and identity whatever it became.
        EXPECT_EQ(node.name, stored.name);
        EXPECT_EQ(KeyText(node, "Name"), KeyText(stored, "Name"));
        EXPECT_EQ(Dump(Child(node, "Space")), Dump(Child(stored, "Space")));
        EXPECT_EQ(Dump(Child(node, "GUID")), Dump(Child(stored, "GUID")));
    }
}

TEST_F(RandomizerDefLoadTest, AGrantSwapRenamesTheOriginsFunctionAndMarksOnlyTheLinesItChanged)
{
    Map(Location("Shop.ydd", "tier1"), Location("AuraPickup.ydd"));
    const NDefFileNode& shop = Loaded("Shop.ydd");

    // The origin's content under the target's name, which its scripts call.
    const NDefFileNode& sell = Function(shop, "SellTier1");
    // SellTier1 keeps its name, which the shop's scripts call, but holds the aura pickup's grant
    // and is marked Randomized.
    ASSERT_FALSE(sell.dummy);
    EXPECT_EQ(Dump(sell), "function name=\"SellTier1\" randomized=\"true\"\n"
                          "  action text=\"set Player Powerup_00010001 True\"\n"
                          "  action text=\"reprop\"\n");
    // SellTier2 is not mapped, so it is not marked.
    EXPECT_FALSE(Function(shop, "SellTier2").GetKeyValueBool(NHashedString("Randomized")));

    struct Expected {
        const char* tag;
        const char* file;
        const char* section;
        const char* key;
        const char* text;
        bool marked;
    } lines[] = {
        {"option", "ShopStrings", "Jeweller", "BuyTier1", "Buy the [AURA] for 30 gems", true},
        {"option", "ShopStrings", "Jeweller", "BuyTier2", "Buy the [TICKET] for 50 gems", false},
        {"dialog", "ShopStrings", "Jeweller", "Thanks", "Enjoy your [AURA]!", true},
        {"dialog", "HXB_Strings", "NPC (Jeweller)", "String0010", "A fine [AURA] and a [TICKET] today.", true},
        // The one line that never changes.
        {"dialog", "HXB_Strings", "NPC (Jeweller)", "String0011", "The [KEY] is not for sale.", false},
    };
    // Each string's text and its dialogue node's Randomized mark are checked together: lines the
    // swap changed are marked, and unchanged lines are not.
    for (const Expected& line : lines) {
        SCOPED_TRACE(line.key);
        EXPECT_EQ(String(line.file, line.section, line.key), line.text);
        const NDefFileNode& node = DialogueNode(shop, line.tag, line.key);
        ASSERT_FALSE(node.dummy);
        EXPECT_EQ(node.GetKeyValueBool(NHashedString("Randomized")), line.marked);
    }
}

TEST_F(RandomizerDefLoadTest, AGlyphReplacedByATextHoldingItIsReplacedOnce)
{
    NDefFileNode shop = Stored("Shop.ydd");
    // The replacement text contains the searched glyph. The result holds two "[KEY]", so one pass
    // replaced the single occurrence and did not replace its own output again.
    ReplaceGlyphInLocText(shop, NHashedString("option"), NHashedString("text"), NString("[KEY]"),
                          NString("[KEY] and [KEY]"));
    EXPECT_EQ(String("ShopStrings", "Jeweller", "BuyTier1"), "Buy the [KEY] and [KEY] for 30 gems");
    // A marked line is left alone: replacing again starts from nothing new.
    ReplaceGlyphInLocText(shop, NHashedString("option"), NHashedString("text"), NString("[KEY]"), NString("[X]"));
    EXPECT_EQ(String("ShopStrings", "Jeweller", "BuyTier1"), "Buy the [KEY] and [KEY] for 30 gems");
}

TEST_F(RandomizerDefLoadTest, AStableTargetsGemCountTakesTheOrigins)
{
    // The shop without its "Count", beside the fixtures.
    NDefFileNode uncounted = Stored("Shop.ydd");
    // Only the MapHelper child loses its Count. The result is saved beside the fixtures as a
    // separate target file.
    for (uint32_t i = 0; i < uncounted.children.count; ++i) {
        if (uncounted.children[i].name == NHashedString("MapHelper"))
            uncounted.children[i].values.remove(NHashedString("Count"));
    }
    ASSERT_TRUE(SaveBinaryDefFile(uncounted, (dataFolder + "UncountedShop.ydd").c_str()));

    struct Case {
        const char* what;
        LocationKey target;
        LocationKey origin;
        const char* count;
    } cases[] = {
        {"Count 2, an origin gem without Count", Location("Shop.ydd", "tier1"), Location("Gem.ydd"), "3"},
        {"Count 2, no origin helper", Location("Shop.ydd", "tier1"), Location("AuraPickup.ydd"), "2"},
        {"no Count, no origin helper", Location("UncountedShop.ydd", "tier1"), Location("AuraPickup.ydd"), "0"},
        {"Count 2, mapped to itself", Location("Shop.ydd", "tier1"), Location("Shop.ydd", "tier1"), "4"},
        {"no Count, mapped to itself", Location("UncountedShop.ydd", "tier1"), Location("UncountedShop.ydd", "tier1"),
         "1"},
    };
    // The table's numbers fit this rule: the target's Count, read as 0 when absent, plus the
    // origin helper's Count. An origin helper without Count adds 1, and no origin helper adds 0.
    // For example, Shop Count 2 with a Gem origin gives 2 + 1 = 3, and mapped to itself gives 2 +
    // 2 = 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapOnly(c.target, c.origin);
        EXPECT_EQ(KeyText(Child(Rewritten(c.target), "MapHelper"), "Count"), c.count);
    }
}

TEST_F(RandomizerDefLoadTest, AMarkedFunctionKeepsItsContentAndName)
{
    Map(Location("Shop.ydd", "tier1"), Location("AuraPickup.ydd"));
    NDefFileNode shop = Stored("Shop.ydd");
    // Function returns a const reference into the local copy shop, which this test may change. The
    // cast lets it pre-mark SellTier1.
    NDefFileNode* sell = const_cast<NDefFileNode*>(&Function(shop, "SellTier1"));
    ASSERT_FALSE(sell->dummy);
    sell->values[NHashedString("Randomized")] = NString("True");
    const std::string before = Dump(*sell);

    // A function already marked Randomized must be skipped, so its dump before and after the
    // rewrite is the same.
    ApplyRandomizedGrant(game->GetLocationMap(), shop, Location("Shop.ydd", "tier1"));
    EXPECT_EQ(Dump(Function(shop, "SellTier1")), before);
}

TEST_F(RandomizerDefLoadTest, TheOriginIsReadAsStoredWhateverTheCacheHolds)
{
    // MirrorShop tier1 is mapped to the aura pickup, and its rewritten form goes into the cache
    // when it is loaded.
    Map(Location("MirrorShop.ydd", "tier1"), Location("AuraPickup.ydd"));
    Map(Location("Shop.ydd", "tier1"), Location("MirrorShop.ydd", "tier1"));
    ASSERT_EQ(FirstAction(Loaded("MirrorShop.ydd"), "SellKey"), "set Player Powerup_00010001 True");

    // Shop tier1's origin is MirrorShop tier1. The rewrite reads that origin from disk, so Shop
    // gets the mirror's stored action, not the aura from the cache.
    EXPECT_EQ(FirstAction(Loaded("Shop.ydd"), "SellTier1"), "set Player Powerup_00070001 True")
        << "the mirror's own key, not the aura its cached form sells";
}

// ============================================================================
// Rewrites that cannot be made whole
// ============================================================================

TEST_F(RandomizerDefLoadTest, ARewriteThatCannotBeMadeWholeLeavesTheTargetItsOwnItem)
{
    // A file the data sources must never reach: "../Outside" from the data
    // folder would name it.
    CopyDefinition("Aura", temp.path + "/Outside.ydd");

    struct Case {
        const char* what;
        LocationKey target;
        LocationKey origin;
        const char* logged;
    } cases[] = {
        {"origin without a Randomizer record", Location("Pickup.ydd"), Location("Plain.ydd"), "no Randomizer record"},
        {"origin file missing", Location("Pickup.ydd"), Location("Nowhere.ydd"), "no Randomizer record"},
        {"origin without the offer", Location("Pickup.ydd"), Location("Shop.ydd", "tier3"), "no such opportunity"},
        {"origin offer without a grant", Location("Pickup.ydd"), Location("BadShop.ydd", "empty"), "no Grant"},
        {"target without a Randomizer record", Location("Plain.ydd"), Location("Pickup.ydd"), "no Randomizer record"},
        {"target without the offer", Location("Pickup.ydd", "tier9"), Location("Pickup.ydd"), "no such opportunity"},
        {"item definition missing", Location("Pickup.ydd"), Location("BadShop.ydd", "tier1"), "does not load"},
        {"item definition outside the data", Location("Pickup.ydd"), Location("BadShop.ydd", "tier2"),
         "does not load"},
        {"origin without the grant's function", Location("Shop.ydd", "tier1"), Location("BadShop.ydd", "tier1"),
         "no function \"NoSuchFunction\""},
    };
    // Each failing case must leave the target's dump exactly as stored and the BuyTier1 string
    // untouched. It must also log one line naming the cause together with "keeps its own item".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapOnly(c.target, c.origin);
        LogCapture log;
        const NDefFileNode node = Rewritten(c.target);
        EXPECT_EQ(Dump(node), Dump(Stored(NameText(c.target.file))));
        EXPECT_EQ(log.CountLinesWith({c.logged, "keeps its own item"}), 1);
        EXPECT_EQ(String("ShopStrings", "Jeweller", "BuyTier1"), "Buy the [KEY] for 30 gems");
    }
}

TEST_F(RandomizerDefLoadTest, AReplacementHoldingTheSearchedFunctionIsNotSearchedAgain)
{
    // LoopShop's tier1 function contains a nested function of the same name. The copied
    // replacement keeps that inner function as it is: only the outer one is marked, and the inner
    // one keeps its own action.
    Map(Location("Shop.ydd", "tier1"), Location("LoopShop.ydd", "tier1"));
    const NDefFileNode& shop = Loaded("Shop.ydd");
    EXPECT_EQ(Dump(Function(shop, "SellTier1")), "function name=\"SellTier1\" randomized=\"true\"\n"
                                                 "  action text=\"set Player Powerup_00050001 True\"\n"
                                                 "  function name=\"SellTier1\"\n"
                                                 "    action text=\"set Player Powerup_00060001 True\"\n");
}

// ============================================================================
// Installation
// ============================================================================

TEST_F(RandomizerDefLoadTest, ThePipelineBuildInstallsTheHook)
{
    // The hook is cleared first, so the check shows that BuildGameObjects installed it and not an
    // earlier Loaded.
    NDefMgr::GetInstance()->postLoadCallback = nullptr;
    BuildGameObjects();
    EXPECT_EQ(NDefMgr::GetInstance()->postLoadCallback, &RandomizerDefLoadHook);
}
