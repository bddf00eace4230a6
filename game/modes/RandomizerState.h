#pragma once
// The randomizer's locations and its lasting state.
//
// A location is a place in the main campaign where an entity-instance
// definition hands out an item: the definition's file and the offer inside
// it (the empty name for an ordinary item, "tier1" or "tier2" for a shop's
// two offers). Each item has a home location, where the designed game puts
// it. The location map says, for each randomized location, whose home item
// now lies there; an empty map is the designed game.
//
// The map belongs to the game object (QuorvaneGame::locationMap); the
// critical-path log and the two sets of locations met while definitions load
// are globals that live for the whole program. Generation replaces the map
// and the log (RandomizerGeneration.h); only ResetRandomizer empties all of
// them. Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilSet.h"

// One location. Identity and order are the file's and the offer's ids alone
// (ids as signed 32-bit values): the global flag and id ride along, so a
// shared offer met in two files is still two locations.
struct LocationKey {
    NHashedString file;
    NHashedString opportunity;
    bool global = false;
    // Meaningful only when global is set.
    NHashedString globalId;

    // A cleared key: every name "NULL", not global.
    LocationKey() = default;
    // The table's form: a non-empty tier is a shared offer named by the tier.
    LocationKey(const char* fileName, const char* tier);

    void Clear();

    bool operator==(const LocationKey& other) const
    {
        return file == other.file && opportunity == other.opportunity;
    }
    bool operator!=(const LocationKey& other) const { return !(*this == other); }
    bool operator<(const LocationKey& other) const
    {
        if (file != other.file)
            return file < other.file;
        return opportunity < other.opportunity;
    }
};

typedef NUtilSet<LocationKey> LocationKeySet;
// Location -> the home location of the item that lies there. Read a value
// only after exists: operator[] inserts a cleared key for a missing one.
typedef NUtilMap<LocationKey, LocationKey> LocationKeyMap;

// The generator's log: one line per key item, joined by "\n", none after the
// last.
extern NString RandomizerCriticalPath;
// The same placements as a player reads them on the pause page's Item Path:
// one line per key item in the same order, "<item>: <place>, <area>", the
// place in the words of the map's description (a shop's offer named first
// or second), joined by "\n".
extern NString RandomizerItemPath;
// Every location met while loading definitions; a shared offer is recorded
// once per global id.
extern LocationKeySet RandomizerSeenLocations;
extern NHashedStringSet RandomizerSeenGlobalIDs;

// Back to the designed game: empties the map, drops every cached definition
// (so each is read again from its file, unrewritten), empties the log and
// both sets and removes every string override.
void ResetRandomizer(LocationKeyMap& locationMap);

// "HXB_EntInst_2d3cdf64.ydd" or, for an offer, "HXB_EntInst_2d3cdf64.ydd
// "tier2"": the names' texts, for logs and test output.
NString DescribeLocationKey(const LocationKey& key);
// One "<location> -> <home>" line per entry, each ended by "\n", sorted by
// text: ids depend on interning order, the texts do not.
NString DescribeLocationMap(const LocationKeyMap& locationMap);
