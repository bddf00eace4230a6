// World generation from a seed: the draws, the shuffle, the candidates and
// their choice, the log's lines and area names, golden results on the
// fixture manifest, properties over many seeds, and the cases where the data
// cannot give a world.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/DefMgr.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/modes/AreaName.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/RandomizerGeneration.h"
#include "game/modes/tests/RandomizerPropertyCheck.h"
#include "game/modes/tests/RandomizerTestSupport.h"

namespace {

using randomizertest::FixturePath;
using randomizertest::RandomizerTest;

// MT19937's published first outputs for the reference seed 5489.
constexpr uint32_t kReferenceOutputs[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u,
                                          4161255391u, 3922919429u, 949333985u,  2715962298u, 1323567403u,
                                          418932835u,  2350294565u, 1196140740u};

// The state word that tempers to output.
uint32_t Untemper(uint32_t output)
{
    // The four steps undo MT19937's tempering in reverse order. A single xor undoes each of the
    // 18- and 15-bit steps, because applying them again adds nothing inside 32 bits. The 7-bit
    // step needs five passes and the 11-bit step needs three, since each pass corrects one more
    // block of 7 or 11 bits: ceil(32/7) = 5 and ceil(32/11) = 3.
    uint32_t y = output;
    y ^= y >> 18;
    y ^= (y << 15) & 0xEFC60000u;
    uint32_t t = y;
    for (int i = 0; i < 5; ++i)
        t = y ^ ((t << 7) & 0x9D2C5680u);
    y = t;
    t = y;
    for (int i = 0; i < 3; ++i)
        t = y ^ (t >> 11);
    return t;
}

// A generator whose next outputs are the given ones: a persisted state
// whose index is past the regeneration, loaded back.
bool LoadGeneratorGiving(NMersenne& generator, const std::vector<uint32_t>& outputs)
{
    // The persisted layout is the state words followed by one index word. Word 0 stays unused and
    // outputs fill words 1 onward, so they must fit in words 1 to StateWords-1.
    uint32_t words[NMersenne::StateWords + 1] = {};
    for (size_t i = 0; i < outputs.size(); ++i)
        words[1 + i] = Untemper(outputs[i]);
    // An index of 1 makes the next draw temper word 1, then word 2, and so on. The given outputs
    // therefore come back in order, with no regeneration before them.
    words[NMersenne::StateWords] = 1;
    // Load reads from a FILE, so the words go through a temporary file. The result is false if
    // that file cannot be made, the write fails, or Load refuses the bytes.
    FILE* file = tmpfile();
    if (file == nullptr)
        return false;
    const bool written = fwrite(words, sizeof(words), 1, file) == 1;
    // Without the rewind, Load would start at the end of what was just written.
    rewind(file);
    const bool loaded = written && generator.Load(file);
    fclose(file);
    return loaded;
}

// A linear search by exact name. On a miss it records a non-fatal failure and returns the first
// item so the case can run on, which assumes the list is not empty.
const RandomizerKeyItem& Item(const NUtilVector<RandomizerKeyItem>& items, const char* name)
{
    for (uint32_t index = 0; index < items.count; ++index) {
        if (std::string(items[index].name) == name)
            return items[index];
    }
    ADD_FAILURE() << "no key item " << name;
    return items[0];
}

using randomizertest::Text;

std::string ReadFixture(const std::string& name) { return qvtest::ReadBytes(FixturePath(name)); }

int CountLines(const std::string& text)
{
    // Non-empty text counts one line plus one per newline, so "a\nb" and "a\n" both give 2 and
    // empty text gives 0. The golden checks also assert there is no final newline, so 17 means 17
    // entries.
    int lines = text.empty() ? 0 : 1;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

}  // namespace

// ============================================================================
// Draws and the shuffle
// ============================================================================

TEST(RandomizerDrawTest, TheReferenceSeedWorkedByHand)
{
    // The thirteen listed values are the first outputs for this seed, in order.
    NMersenne reference(5489);
    for (uint32_t output : kReferenceOutputs)
        EXPECT_EQ(reference.NextU32(), output);

    // floor((3499211612 + 0.5) * 8 / 2^32) = floor(6.52) = 6, so the shuffle
    // first swaps K[7] and K[6]; then draw(7) of 581869302 is 0, ... (each
    // output drawn in turn: 6, 0, 5, 4, 0, 2, 1; 0; 3, 1, 0, 1, 0).
    NMersenne generator(5489);
    EXPECT_EQ(RandomizerDraw(generator, 8), 6);
    // A fresh generator, so the shuffle starts from the first reference output rather than the one
    // RandomizerDraw already used.
    NMersenne shuffler(5489);
    NUtilVector<RandomizerKeyItem> items;
    GetRandomizerKeyItems(items);
    ShuffleKeyItems(shuffler, items);
    const char* expected[] = {"Spider Gloves", "Blue Aura",     "Springheel Boots", "Arcadians' Seal",
                              "Magic Snorkel", "Mask of the Arcadians", "Red Aura",  "Tesla Badge",
                              "Underworld Ticket", "Steelskin Catalyst", "Heart Piece 2", "Heart Piece 5",
                              "Heart Piece 4", "Skeleton Key", "Heart Piece 1", "Heart Piece 3", "Heart Piece 6"};
    ASSERT_EQ(items.count, 17u);
    for (int position = 0; position < 17; ++position)
        EXPECT_STREQ(items[position].name, expected[position]) << position;
    // The value is the output after the thirteen listed ones, so any extra or missing draw in the
    // shuffle changes it.
    EXPECT_EQ(shuffler.NextU32(), 809094426u) << "the shuffle takes exactly 13 outputs";
}

TEST(RandomizerDrawTest, DrawsMapTheWholeOutputRangeOntoTheCount)
{
    // Traced with floor((output + 0.5) * count / 2^32). For 0x7FFFFFFF of 2, 4294967295 / 2^32 is
    // just under 1, giving 0. For 0x80000000 the value is just over 1, giving 1. For 0xFFFFFFFF of
    // 160, 159.99999998 gives 159, never 160. For 0x1999999A of 10, 4294967305 / 2^32 gives 1.
    struct Case {
        uint32_t output;
        int count;
        int expected;
    } cases[] = {
        {0u, 160, 0},           {0xFFFFFFFFu, 160, 159}, {0xFFFFFFFFu, 2, 1}, {0x7FFFFFFFu, 2, 0},
        {0x80000000u, 2, 1},    {0xFFFFFFFFu, 1, 0},     {0x1999999Au, 10, 1},
    };
    std::vector<uint32_t> outputs;
    for (const Case& c : cases)
        outputs.push_back(c.output);
    // The seed does not matter, because loading replaces the whole state.
    NMersenne generator(1);
    ASSERT_TRUE(LoadGeneratorGiving(generator, outputs));
    for (const Case& c : cases)
        EXPECT_EQ(RandomizerDraw(generator, c.count), c.expected) << c.output << " of " << c.count;
}

TEST(RandomizerDrawTest, CandidatesAreDistinctInFirstDrawnOrderAndRepeatsAreUsedUp)
{
    // draw(5) of the reference outputs: 4, 0, 4, 4, 0, 4, 4, 1, 3, 1, 0, 2.
    NMersenne generator(5489);
    NUtilVector<int> drawn;
    DrawPlacementCandidates(generator, 5, drawn);
    ASSERT_EQ(drawn.count, 5u);
    const int expected[] = {4, 0, 1, 3, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(drawn[i], expected[i]) << i;
    // The twelve draws used the first twelve outputs, so the next is the thirteenth.
    EXPECT_EQ(generator.NextU32(), kReferenceOutputs[12]) << "twelve draws, seven of them repeats";

    // A pool smaller than five is drawn whole; a large one gives five.
    NMersenne small(5489);
    // One draw gives the whole pool of one, and only one output is used.
    DrawPlacementCandidates(small, 1, drawn);
    ASSERT_EQ(drawn.count, 1u);
    EXPECT_EQ(drawn[0], 0);
    EXPECT_EQ(small.NextU32(), kReferenceOutputs[1]);
    NMersenne large(5489);
    // Only the count is checked here: a 160-entry pool still stops at five.
    DrawPlacementCandidates(large, 160, drawn);
    EXPECT_EQ(drawn.count, 5u);
}

// ============================================================================
// Candidates
// ============================================================================

TEST(RandomizerCandidateTest, RequirementsHeldItemsAndTheItemsOwnRules)
{
    NUtilVector<RandomizerKeyItem> items;
    GetRandomizerKeyItems(items);
    // The shop's location appears under two tiers, and each tier is its own key.
    const LocationKey plain("HXB_EntInst_4b40e32e.ydd", "");
    const LocationKey shopTier1("HXB_EntInst_2d3cdf64.ydd", "tier1");
    const LocationKey shopTier2("HXB_EntInst_2d3cdf64.ydd", "tier2");
    constexpr uint32_t kAll = 0x133FFF;

    // From the table: a place can take items only when bit 28 or bit 26 is set in its
    // requirements. The reported requirements drop bit 28 but keep bit 26, so 0x14000000 reports
    // 0x4000000. Every other required bit must be held: with 0x12 required and 0x10 held, the case
    // is invalid.
    struct Case {
        const char* what;
        bool present;
        uint32_t reqs;
        uint32_t held;
        const char* item;
        const LocationKey* location;
        bool valid;
        uint32_t requirements;
    } cases[] = {
        {"no section", false, 0x10000000, kAll, "Red Aura", &plain, false, 0},
        {"open", true, 0x10000000, 0, "Red Aura", &plain, true, 0},
        {"not allowed", true, 0x00000000, kAll, "Red Aura", &plain, false, 0},
        {"boots held", true, 0x10000010, 0x10, "Red Aura", &plain, true, 0x10},
        {"boots lacking", true, 0x10000010, 0x20, "Red Aura", &plain, false, 0x10},
        {"one of two lacking", true, 0x10000012, 0x10, "Red Aura", &plain, false, 0x12},
        {"a bit no item gives", true, 0x10800000, kAll, "Red Aura", &plain, false, 0x800000},
        {"either aura: red", true, 0x04000001, 0x3, "Tesla Badge", &plain, true, 0x4000001},
        {"either aura: snorkel", true, 0x04000001, 0x101, "Tesla Badge", &plain, true, 0x4000001},
        {"either aura: neither", true, 0x04000001, 0x1, "Tesla Badge", &plain, false, 0x4000001},
        {"either aura: other bits lacking", true, 0x04000001, 0x102, "Tesla Badge", &plain, false, 0x4000001},
        {"either aura with allowed", true, 0x14000000, 0x100, "Tesla Badge", &plain, true, 0x4000000},
        {"either aura, none held", true, 0x14000000, 0x0, "Tesla Badge", &plain, false, 0x4000000},
        {"ticket needs both climbing bits", true, 0x10000030, 0x30, "Underworld Ticket", &plain, true, 0x30},
        {"ticket with boots only", true, 0x10000010, 0x30, "Underworld Ticket", &plain, false, 0x10},
        {"ticket, open place", true, 0x10000000, 0x30, "Underworld Ticket", &plain, false, 0},
        {"catalyst needs both climbing bits", true, 0x10000030, 0x30, "Steelskin Catalyst", &plain, true, 0x30},
        {"catalyst with gloves only", true, 0x10000020, 0x30, "Steelskin Catalyst", &plain, false, 0x20},
        {"catalyst through either aura", true, 0x04000030, 0x32, "Steelskin Catalyst", &plain, true, 0x4000030},
        {"heart piece 6 needs the seal", true, 0x10010000, 0x10000, "Heart Piece 6", &plain, true, 0x10000},
        {"heart piece 6, open place", true, 0x10000000, kAll, "Heart Piece 6", &plain, false, 0},
        {"heart piece 5, open place", true, 0x10000000, 0, "Heart Piece 5", &plain, true, 0},
        {"boots at the tier2 offer", true, 0x10000000, 0, "Springheel Boots", &shopTier2, false, 0},
        {"gloves at the tier2 offer", true, 0x10000000, 0, "Spider Gloves", &shopTier2, false, 0},
        {"boots at the tier1 offer", true, 0x10000000, 0, "Springheel Boots", &shopTier1, true, 0},
        {"red aura at the tier2 offer", true, 0x10000000, 0, "Red Aura", &shopTier2, true, 0},
    };
    // A missing entry is invalid whatever is held. The pool index passes through unchanged, as the
    // checks on 7 show.
    for (const Case& c : cases) {
        RandomizerManifestEntry entry;
        entry.present = c.present;
        entry.requirements = c.reqs;
        const PlacementCandidate candidate =
            EvaluatePlacementCandidate(7, entry, Item(items, c.item), c.held, *c.location);
        EXPECT_EQ(candidate.poolIndex, 7) << c.what;
        EXPECT_EQ(candidate.valid, c.valid) << c.what;
        EXPECT_EQ(candidate.requirements, c.requirements) << c.what;
    }
}

TEST(RandomizerCandidateTest, MostScoredBitsThenLargerRequirementsThenFirstDrawn)
{
    // chosen is a position in the candidate list, not a pool index, and -1 means no valid
    // candidate. Only bits below 28 are counted: 0xC0000001 scores 1 and loses to 0x3, which
    // scores 2. Equal scores go to the larger requirements value, then to the earlier position.
    struct Case {
        const char* what;
        std::vector<PlacementCandidate> candidates;
        int chosen;
    } cases[] = {
        {"none", {}, -1},
        {"none valid", {{0, false, 0x30}, {1, false, 0}}, -1},
        {"more bits", {{0, true, 0x100}, {1, true, 0x3}}, 1},
        {"an invalid one has no say", {{0, true, 0x1}, {1, false, 0x7}}, 0},
        {"equal bits, larger requirements", {{0, true, 0x30}, {1, true, 0x300}}, 1},
        {"equal bits, larger first", {{0, true, 0x300}, {1, true, 0x30}}, 0},
        {"equal requirements, first drawn", {{4, true, 0x30}, {2, true, 0x30}}, 0},
        {"bits from 28 up do not count", {{0, true, 0xC0000001}, {1, true, 0x3}}, 1},
        {"bit 26 counts", {{0, true, 0x4000001}, {1, true, 0x1}}, 0},
    };
    for (const Case& c : cases) {
        NUtilVector<PlacementCandidate> candidates;
        for (const PlacementCandidate& candidate : c.candidates)
            candidates.push(candidate);
        EXPECT_EQ(ChoosePlacementCandidate(candidates), c.chosen) << c.what;
    }
}

// ============================================================================
// The log
// ============================================================================

TEST(RandomizerLogTest, AreaNamesKeepOneCapitalPerWordAndAtMost255Bytes)
{
    // The first byte of each whitespace-separated word is kept as it is and the rest are lowered.
    // A hyphen, dot or bracket does not start a word, so "A-B" gives "A-b" and "x" stays
    // lowercase. The result is cut to 255 bytes: 254 spaces plus "AB" keeps only the "A".
    const std::string capitals(300, 'W');
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        {"DEEP WELL", "Deep Well"},
        {"A-B", "A-b"},
        {"North-EAST Ridge", "North-east Ridge"},
        {"ONE\tTWO\nTHREE\vFOUR\fFIVE\rSIX", "One\tTwo\nThree\vFour\fFive\rSix"},
        {"x.YZ (OLD)", "x.yz (old)"},
        {"", ""},
        {"Q", "Q"},
        {capitals, "W" + std::string(254, 'w')},
        {std::string(254, ' ') + "AB", std::string(254, ' ') + "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(FormatAreaName(NString(c.name.c_str()))), c.shown) << c.name;
}

TEST(RandomizerLogTest, TheTailStartsOneByteBeforeTheFirstBrace)
{
    // The tail starts one byte before the first brace, so "Bakery{oven}" gives "y{oven}". With no
    // brace, or a brace at position 0 or 1, there is no earlier byte to start from and the whole
    // text is the tail, as "a{b} and {c}" shows.
    struct Case {
        const char* location;
        const char* tail;
    } cases[] = {
        {"Town Square {chest}", " {chest}"},
        {"Bakery{oven}", "y{oven}"},
        {"Well House", "Well House"},
        {"{Rope Bridge}", "{Rope Bridge}"},
        {"a{b} and {c}", "a{b} and {c}"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(LocationTail(NString(c.location)).c_str(), c.tail) << c.location;
}

TEST(RandomizerLogTest, LinesNameTheItemTheLocationsIdAndAnOffersTier)
{
    NUtilVector<RandomizerKeyItem> items;
    GetRandomizerKeyItems(items);
    // Lines read "Assigned <item> to <the eight characters between HXB_EntInst_ and .ydd>", then
    // the tier in double quotes when it is not empty, then a comma and the place text. items[0]
    // and items[7] are taken in the unshuffled order.
    const NString place("Hollow Crossing {counter}");
    EXPECT_STREQ(MakePlacementLogLine(items[0], LocationKey("HXB_EntInst_4b40e32e.ydd", ""), place).c_str(),
                 "Assigned Red Aura to 4b40e32e, Hollow Crossing {counter}");
    EXPECT_STREQ(
        MakePlacementLogLine(items[7], LocationKey("HXB_EntInst_2d3cdf64.ydd", "tier2"), place).c_str(),
        "Assigned Arcadians' Seal to 2d3cdf64 \"tier2\", Hollow Crossing {counter}");
}

TEST_F(RandomizerTest, AreaNamesGoFromMinimapToCollectionToString)
{
    // Minimap names match regardless of case. A minimap whose collection has no string gives the
    // "missing" name, and anything not found in the tables gives the "null" name.
    UseFixture();
    RandomizerAreaNames areas;
    areas.Load();
    const std::string longName = "The Stair That Never Ends And-then-goes-on And-then-goes-on";
    struct Case {
        const char* minimap;
        std::string name;
    } cases[] = {
        {"TownMap", "Hollow Crossing"},
        {"townmap", "Hollow Crossing"},
        // The later of two collections with one id wins.
        {"CaveMap", "The Lantern Caves"},
        {"WellMap", "Deep Well"},
        {"RidgeMap", "North-east Ridge"},
        {"ShopMap", "[string Quorvanegame.collections.missing not found]"},
        // A collection without "LocKey" and a minimap without "CollID" are
        // not in the tables.
        {"LostMap", "[string Quorvanegame.collections.null not found]"},
        {"BareMap", "[string Quorvanegame.collections.null not found]"},
        {"Nowhere", "[string Quorvanegame.collections.null not found]"},
        {"", "[string Quorvanegame.collections.null not found]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(areas.AreaName(NString(c.minimap))), c.name) << c.minimap;
    // The long name is formatted first, so its hyphenated words lose their capitals, and the
    // result is then cut to 255 bytes.
    const std::string cut = Text(areas.AreaName(NString("LongMap")));
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut.substr(0, longName.size()), longName);
}

TEST_F(RandomizerTest, AMissingOrMalformedMinimapsFileLeavesOnlyNotFoundNames)
{
    UseFixture();
    const char* notFound = "[string Quorvanegame.collections.null not found]";
    // Both the missing and the malformed file must leave the tables empty rather than fail
    // generation.
    for (const bool malformed : {false, true}) {
        SCOPED_TRACE(malformed ? "malformed" : "missing");
        // The malformed file's root name claims 4 GB.
        static const char bytes[] = ".ydd\x01\x00\x02\x00\xff\xff\xff\xff garbage";
        if (malformed)
            Write("Minimaps.ydd", std::string(bytes, sizeof(bytes) - 1));
        else
            Remove("Minimaps.ydd");
        // Clears the definitions already read, so Load works from the file as it now stands.
        NDefMgr::GetInstance()->Clear();
        RandomizerAreaNames areas;
        areas.Load();
        EXPECT_EQ(areas.collectionLabels.count, 0u);
        EXPECT_EQ(areas.minimapCollections.count, 0u);
        EXPECT_STREQ(areas.AreaName(NString("TownMap")).c_str(), notFound);

        // Generation does not depend on area names: all 166 entries and 17 lines still appear.
        GenerateRandomizedWorld(game->GetLocationMap(), 0x06789EE8);
        EXPECT_EQ(game->GetLocationMap().count, 166u) << "generation goes on";
        const std::string log = Text(RandomizerCriticalPath);
        EXPECT_EQ(CountLines(log), 17);
        // The not-found name stands where the area would be, right after ", " and before the
        // location's braced tail.
        EXPECT_NE(log.find(std::string(", ") + notFound + " {"), std::string::npos) << log;
        EXPECT_EQ(log.find("Hollow Crossing"), std::string::npos) << log;
    }
}

// ============================================================================
// Whole generations
// ============================================================================

TEST_F(RandomizerTest, GoldenMapsAndLogsOfThreeSeeds)
{
    UseFixture();
    // Each checked by hand against the rules; never regenerated to make
    // this test pass.
    for (const char* seed : {"06789ee8", "00004563", "00000000"}) {
        SCOPED_TRACE(seed);
        // The seed strings are hexadecimal, so "00004563" is 0x4563.
        const uint32_t value = uint32_t(std::stoul(seed, nullptr, 16));
        GenerateRandomizedWorld(game->GetLocationMap(), value);
        const std::string map = Text(DescribeLocationMap(game->GetLocationMap()));
        const std::string log = Text(RandomizerCriticalPath);
        EXPECT_EQ(map, ReadFixture(std::string("golden/seed_") + seed + "_map.txt"));
        EXPECT_EQ(log, ReadFixture(std::string("golden/seed_") + seed + "_log.txt"));
        EXPECT_EQ(CountLines(log), 17);
        EXPECT_NE(log.back(), '\n');

        // The Item Path a player reads: the same items in the same order,
        // each with its place's words and area, never a location's id or
        // a shop's tier.
        const std::string path = Text(RandomizerItemPath);
        std::istringstream logLines(log);
        std::istringstream pathLines(path);
        std::string logLine;
        std::string pathLine;
        int lines = 0;
        // Each log line is paired with the path line in the same position. The loop stops at the
        // shorter of the two, which is why both counts are checked afterwards.
        while (std::getline(logLines, logLine) && std::getline(pathLines, pathLine)) {
            ++lines;
            const size_t nameEnd = logLine.find(" to ");
            ASSERT_NE(nameEnd, std::string::npos) << logLine;
            // 9 is the length of "Assigned ", so the name runs from there up to " to ".
            const std::string name = logLine.substr(9, nameEnd - 9);
            EXPECT_EQ(pathLine.compare(0, name.size() + 2, name + ": "), 0) << pathLine;
            // The id is the eight characters after " to ", which is 4 bytes long. The path line
            // must not contain it.
            const std::string id = logLine.substr(nameEnd + 4, 8);
            EXPECT_EQ(pathLine.find(id), std::string::npos) << pathLine;
            EXPECT_EQ(pathLine.find("tier"), std::string::npos) << pathLine;
            EXPECT_EQ(pathLine.find('{'), std::string::npos) << pathLine;
            if (logLine.find("\"tier1\"") != std::string::npos) {
                EXPECT_NE(pathLine.find("first offer"), std::string::npos) << pathLine;
            }
            if (logLine.find("\"tier2\"") != std::string::npos) {
                EXPECT_NE(pathLine.find("second offer"), std::string::npos) << pathLine;
            }
        }
        EXPECT_EQ(lines, 17);
        EXPECT_EQ(CountLines(path), 17);

        // Again, after a reset and over a map that holds something else.
        ResetRandomizer(game->GetLocationMap());
        game->GetLocationMap()[LocationKey("HXB_EntInst_00000001.ydd", "")] = LocationKey();
        RandomizerSeenGlobalIDs.insert(NHashedString("tier1"));
        GenerateRandomizedWorld(game->GetLocationMap(), value);
        EXPECT_EQ(Text(DescribeLocationMap(game->GetLocationMap())), map);
        EXPECT_EQ(Text(RandomizerCriticalPath), log);
        EXPECT_TRUE(RandomizerSeenGlobalIDs.exists(NHashedString("tier1"))) << "generation leaves the sets";
    }
}

// What generation keeps of the manifest between seeds never outlives the
// manifest: a seed gives its own world whatever ran before it, and a manifest
// changed in place, even to one of the same size, is read again.
TEST_F(RandomizerTest, EachGenerationFollowsItsSeedAndTheManifestOfTheMoment)
{
    UseFixture();
    const std::string manifest = ReadFixture("randomizer/HXB_RndMnfst.txt");
    const std::string goldenMap = ReadFixture("golden/seed_06789ee8_map.txt");
    const std::string goldenLog = ReadFixture("golden/seed_06789ee8_log.txt");
    // The repeated golden seed after another seed shows that nothing kept from a previous run
    // leaks into the next.
    for (uint32_t seed : {0x06789EE8u, 0x00004563u, 0x06789EE8u, 0x06789EE8u}) {
        GenerateRandomizedWorld(game->GetLocationMap(), seed);
        const bool golden = seed == 0x06789EE8u;
        EXPECT_EQ(Text(DescribeLocationMap(game->GetLocationMap())) == goldenMap, golden) << seed;
        EXPECT_EQ(Text(RandomizerCriticalPath) == goldenLog, golden) << seed;
    }

    // Same bytes count, other place texts: the same world, another log.
    std::string renamed = manifest;
    // Turning each 'a' into 'o' after "Location=", which is 9 bytes, up to the end of its line
    // keeps the file's byte count. A check on the manifest's size alone would therefore miss the
    // change.
    for (size_t at = renamed.find("Location="); at != std::string::npos; at = renamed.find("Location=", at + 1)) {
        for (size_t c = at + 9; c < renamed.size() && renamed[c] != '\n'; ++c)
            renamed[c] = renamed[c] == 'a' ? 'o' : renamed[c];
    }
    ASSERT_NE(renamed, manifest);
    Write("HXB_RndMnfst.txt", renamed);
    GenerateRandomizedWorld(game->GetLocationMap(), 0x06789EE8u);
    // Place texts only feed the log, so the map still matches the golden one while the log differs
    // in bytes but not in length.
    EXPECT_EQ(Text(DescribeLocationMap(game->GetLocationMap())), goldenMap);
    const std::string renamedLog = Text(RandomizerCriticalPath);
    EXPECT_NE(renamedLog, goldenLog);
    EXPECT_EQ(renamedLog.size(), goldenLog.size());

    // A manifest that cannot place an item empties the map. Restoring the original file must then
    // bring back both golden results.
    Write("HXB_RndMnfst.txt", ReadFixture("unplaceable/HXB_RndMnfst.txt"));
    GenerateRandomizedWorld(game->GetLocationMap(), 0x06789EE8u);
    EXPECT_EQ(game->GetLocationMap().count, 0u);

    Write("HXB_RndMnfst.txt", manifest);
    GenerateRandomizedWorld(game->GetLocationMap(), 0x06789EE8u);
    EXPECT_EQ(Text(DescribeLocationMap(game->GetLocationMap())), goldenMap);
    EXPECT_EQ(Text(RandomizerCriticalPath), goldenLog);
}

TEST_F(RandomizerTest, TheSeedComponentGeneratesFromTheHashOfItsNormalisedText)
{
    UseFixture();
    // StartPlay must give a RandomizerComponent, or the rest of the test cannot run.
    RandomizerComponent* randomizer = StartPlay()->GetComponent<RandomizerComponent>();
    ASSERT_NE(randomizer, nullptr);
    const std::string golden = ReadFixture("golden/seed_06789ee8_map.txt");
    // Upper case without a space and lower case with a space both hash to 0x06789EE8. Each must
    // give the golden map straight from ApplySeed.
    for (const char* seed : {"ABCDEFGH", "abcd efgh"}) {
        randomizer->ApplySeed(true, NString(seed));
        EXPECT_EQ(randomizer->GetSeedHash(), 0x06789EE8u) << seed;
        EXPECT_EQ(Text(DescribeLocationMap(game->GetLocationMap())), golden) << seed;
    }
    // A seen location is added so the check shows that ApplySeed(false, ...) clears the seen set
    // as well as the map and the path.
    RandomizerSeenLocations.insert(LocationKey("HXB_EntInst_286b357a.ydd", ""));
    randomizer->ApplySeed(false, NString("ABCDEFGH"));
    EXPECT_EQ(game->GetLocationMap().count, 0u);
    EXPECT_TRUE(RandomizerCriticalPath.IsEmpty());
    EXPECT_TRUE(RandomizerSeenLocations.isEmpty());
}

// Ten thousand seeds in eight slices, so that each runs well within a
// test's time under the sanitizers and the slices can run side by side.
constexpr uint32_t kPropertySeeds = 10000;
constexpr uint32_t kPropertySlices = 8;

class RandomizerPropertiesTest : public RandomizerTest, public testing::WithParamInterface<uint32_t> {};

INSTANTIATE_TEST_SUITE_P(TenThousandSeeds, RandomizerPropertiesTest, testing::Range(0u, kPropertySlices));

TEST_P(RandomizerPropertiesTest, HoldForEverySeed)
{
    UseFixture();
    randomizertest::RandomizerPropertyCheck check;
    check.Load();
    // 10000 / 8 gives 1250 seeds per slice, so slice 3 checks 3750 to 4999.
    const uint32_t first = GetParam() * (kPropertySeeds / kPropertySlices);
    for (uint32_t seed = first; seed < first + kPropertySeeds / kPropertySlices; ++seed)
        ASSERT_NO_FATAL_FAILURE(check.Check(game->GetLocationMap(), seed * 2654435761u));
}

// ============================================================================
// Data that gives no world
// ============================================================================

TEST_F(RandomizerTest, AnItemThatFitsNowhereLeavesTheDesignedGameAndSaysSo)
{
    UseFixture("unplaceable");
    game->SetDoLogging(true);
    for (uint32_t seed : {0u, 0x06789EE8u, 12345u}) {
        SCOPED_TRACE(seed);
        // The pre-set entry must be cleared even though generation fails.
        game->GetLocationMap()[LocationKey("HXB_EntInst_286b357a.ydd", "")] = LocationKey();
        LogCapture log;
        GenerateRandomizedWorld(game->GetLocationMap(), seed);
        EXPECT_EQ(game->GetLocationMap().count, 0u);
        const std::string path = Text(RandomizerCriticalPath);
        EXPECT_EQ(CountLines(path), 1) << path;
        // Which of the two items fails first can differ by seed, so either line is accepted.
        EXPECT_TRUE(path == "Could not place Steelskin Catalyst: no location can take it" ||
                    path == "Could not place Underworld Ticket: no location can take it")
            << path;
        // Exactly one captured line must match both fragments.
        EXPECT_EQ(log.CountLinesWith({"Randomizer seed", "no location can take"}), 1);
    }
}

TEST_F(RandomizerTest, AMissingOrMalformedManifestGivesAnEmptyMap)
{
    // Strings and randomizer data are set up without the fixture's manifest, so each case below
    // supplies its own manifest or removes it.
    LoadStrings();
    randomizertest::CopyRandomizerData(dataFolder);
    static const char binary[] = "\x01[[[=]\xff\n=Reqs\n[\x00[286b357a]\nReqs=10000000\n";
    const std::string manifests[] = {
        "",
        std::string(binary, sizeof(binary) - 1),
        "Reqs=10000000\n[]\nReqs=10000000\n[286b357a\nReqs=10000000\n",
    };
    // In all three cases, missing, unreadable bytes, and section headers that are empty or
    // unclosed, no entry is usable. Generation stops at Heart Piece 6 with an empty map.
    for (const std::string& manifest : manifests) {
        SCOPED_TRACE(manifest.empty() ? "missing" : manifest);
        if (manifest.empty())
            Remove("HXB_RndMnfst.txt");
        else
            Write("HXB_RndMnfst.txt", manifest);
        GenerateRandomizedWorld(game->GetLocationMap(), 0x06789EE8);
        EXPECT_EQ(game->GetLocationMap().count, 0u);
        EXPECT_STREQ(RandomizerCriticalPath.c_str(), "Could not place Heart Piece 6: no location can take it");
    }
}
