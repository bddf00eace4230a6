#pragma once
// The randomized world from a 32-bit seed.
//
// The main campaign has 160 item locations in a fixed table. The first 17
// are the homes of the key items; the other 143 hold fillers. Generation
// shuffles the key items into a progression order and places each at a
// location its predecessors make reachable, then deals the fillers over the
// locations left, and writes the location map (RandomizerState.h) and the
// critical-path log. Reachability comes from the manifest "HXB_RndMnfst.txt"
// (read through the data sources: one section per location file, named by
// the file's eight hex digits, with "Reqs", "Location" and "MinimapName");
// the log's area names from "Minimaps.ydd" and the "QuorvaneGame" strings.
//
// Every random number comes from one MT19937 generator seeded with the seed,
// drawn in a fixed order, so a seed with the same data always gives the same
// map and log. When some key item can be placed nowhere, generation gives up:
// the map stays empty (the designed game) and the log says which item.
//
// The steps are exposed for tests. Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "game/modes/RandomizerState.h"

class NINIFile;
class NMersenne;

constexpr int kRandomizerLocationCount = 160;
constexpr int kRandomizerKeyItemCount = 17;
// The shops that mirror the two offers of the shop 2d3cdf64 (rows 10 and
// 11): not rows of the table, they take the same items.
constexpr int kRandomizerMirrorShopCount = 3;
constexpr const char* kRandomizerMirrorShopIds[kRandomizerMirrorShopCount] = {"327eb074", "7aad9576", "5ad065e0"};

// Requirement bits of a location, besides the key items' own bits.
// Also needs Red Aura or Magic Snorkel, either one.
constexpr uint32_t kReqsAuraOrSnorkel = 0x4000000;
// May receive a key item; removed before any other test.
constexpr uint32_t kReqsKeyItemAllowed = 0x10000000;
// The bits that count when candidates are compared (0 to 27).
constexpr uint32_t kReqsScoredBits = 0x0FFFFFFF;

// A key item: its home location, its name in the log and its bit in "Reqs".
struct RandomizerKeyItem {
    LocationKey home;
    const char* name = "";
    uint32_t bit = 0;
};

// What the manifest says of one location.
struct RandomizerManifestEntry {
    // The manifest has the location file's section.
    bool present = false;
    uint32_t requirements = 0;
    NString location;
    NString minimapName;
};

struct PlacementCandidate {
    int poolIndex = 0;
    bool valid = false;
    // "Reqs" without kReqsKeyItemAllowed.
    uint32_t requirements = 0;
};

// The gem collections' names by minimap, from "Minimaps.ydd".
struct RandomizerAreaNames {
    // Empty tables when the file is missing or lacks the nodes.
    void Load();
    // FormatAreaName of the "QuorvaneGame" "Collections" string of the
    // minimap's collection: the localisation's not-found text for a name
    // missing from either table.
    NString AreaName(const NString& minimapName) const;
    NString AreaName(const NHashedString& minimapName) const;

    NUtilMap<NHashedString, NHashedString> collectionLabels;
    NUtilMap<NHashedString, NHashedString> minimapCollections;
};

// Replaces the location map and RandomizerCriticalPath. Does not drop cached
// definitions or string overrides: callers switching seeds reset first.
void GenerateRandomizedWorld(LocationKeyMap& locationMap, uint32_t seed);

// ==== The steps ===============================================================

// The 160 locations in table order: "HXB_EntInst_<id>.ydd", with "tier2" and
// "tier1" for the two offers of the shop 2d3cdf64 (rows 10 and 11).
void BuildRandomizerLocationTable(NUtilVector<LocationKey>& table);
// The 17 key items in table order.
void GetRandomizerKeyItems(NUtilVector<RandomizerKeyItem>& keyItems);
// An index in [0, count) from the generator's next output.
int RandomizerDraw(NMersenne& generator, int count);
// The progression order: the first eight shuffled, positions 8 and 9 swapped
// or not, 10 to 15 shuffled; position 16 never moves.
void ShuffleKeyItems(NMersenne& generator, NUtilVector<RandomizerKeyItem>& keyItems);
// Draws until min(poolCount, 5) distinct pool indices are held, in the order
// first drawn; a repeated draw is used up.
void DrawPlacementCandidates(NMersenne& generator, int poolCount, NUtilVector<int>& drawn);
RandomizerManifestEntry ReadManifestEntry(const NINIFile& manifest, const LocationKey& location);
// Whether item, with the bits in held, may be placed at location.
PlacementCandidate EvaluatePlacementCandidate(int poolIndex, const RandomizerManifestEntry& entry,
                                              const RandomizerKeyItem& item, uint32_t held,
                                              const LocationKey& location);
// The index in candidates of the valid one with the most scored bits, then
// the larger requirements, then the first; -1 when none is valid.
int ChoosePlacementCandidate(const NUtilVector<PlacementCandidate>& candidates);
// Location text from the byte before its first "{"; the whole text when it
// has none or begins with one.
NString LocationTail(const NString& location);
// "Assigned <item> to <id>, <place>", or with the offer in quotes after the
// id when the location has one.
NString MakePlacementLogLine(const RandomizerKeyItem& item, const LocationKey& location, const NString& place);
