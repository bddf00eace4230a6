#pragma once
// Randomized entity-instance definitions, rewritten as they load.
//
// A randomized world is never stored. RandomizerDefLoadHook, the definition
// cache's post-load callback, rewrites every entity-instance definition
// before it is cached, so that each location hands out the item the
// location map (RandomizerState.h) gives it. A location's definition says
// what it offers in a "Randomizer" child of its root:
//
//     <Randomizer Stable="false">
//       <Opportunity ID="" Global="false" GlobalID="">
//         <Grant Definition="RedAura" Function="GiveAura" Glyph="[RA]"/>
//       </Opportunity>
//     </Randomizer>
//
// "Definition" names the item's definition file (without ".ydd"),
// "Function" the entity's script function that hands the item over, "Glyph"
// the text standing for the item in its dialogue lines. Shops offer "tier1"
// and "tier2", shared by the mirrored shops through "Global" and "GlobalID".
//
// The rewrite depends on whether the entity at the location (the target)
// and the one at the assigned item's home (the origin) are stable, that is,
// stay in place and hand their item over through a function and dialogue:
//   neither             the target becomes a copy of the origin entity;
//   only the origin     the target becomes the item the origin's grant names;
//   the target          it keeps its body, its granting function runs the
//                       origin's, its lines show the origin's glyph and its
//                       gem count adds the origin's.
// A swapped target keeps its own tag, root keys, "Space" and "GUID". Nodes a
// grant swap rewrites are marked "Randomized" = "true" and never rewritten
// again while the definition stays cached.
//
// A rewrite that cannot be made whole (a Randomizer record, offer or grant
// missing in either file, an item definition that does not load, an origin
// without the granting function) is skipped with a log line: the target
// keeps its own item rather than becoming an empty body.
//
// Main thread only.

#include "engine/foundation/DefFile.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "game/modes/RandomizerState.h"

// What one offer gives. Missing keys read as empty texts.
struct RandomizerGrant {
    NString definition;
    NString function;
    NString glyph;
};

struct RandomizerOpportunity {
    NHashedString id;
    bool global = false;
    NHashedString globalId;
    // Only the first is used by the rewrites.
    NUtilVector<RandomizerGrant> grants;
};

// The "Randomizer" node of one definition.
struct RandomizerNodeInfo {
    bool stable = false;
    // By "ID"; a repeated ID adds its grants to the same offer.
    NUtilMap<RandomizerOpportunity, NHashedString> opportunities;
};

// The post-load callback: records every location of the node in
// RandomizerSeenLocations (a shared offer once per global id) and rewrites
// each that the game's location map randomizes. A node without "Randomizer"
// passes untouched.
void RandomizerDefLoadHook(NDefFileNode& node, NHashedString name);

// Appends the record of node's first "Randomizer" child; nothing without
// one. file names the definition in log lines.
void ReadRandomizerNodes(const NDefFileNode& node, NUtilVector<RandomizerNodeInfo>& out, NHashedString file);

// The rewrite of one location of node, when map holds it. The origin's file
// is read through the data sources, never from the cache, so its content is
// the stored one whatever the cache holds.
void ApplyRandomizedGrant(const LocationKeyMap& map, NDefFileNode& node, const LocationKey& key);

// Pre-order: the first node of tree tagged tag whose key holds exactly value
// (case counts); the dummy node when there is none.
const NDefFileNode& FindDefNodeByKeyValue(const NDefFileNode& tree, NHashedString tag, NHashedString key,
                                          const NString& value);

// Every unmarked node of tree tagged tag whose key holds value takes the
// replacement's tag, keys and children, is marked "Randomized" and keeps
// value under key (the target's scripts call it by that name). A rewritten
// node's new children are not searched again.
void ReplaceDefNodesByKeyValue(NDefFileNode& tree, NHashedString tag, NHashedString key, const NString& value,
                               const NDefFileNode& replacement);

// For every unmarked node of tree tagged tag that has key: replaces search
// by replacement in the localised string the node names (its "File", else
// the game's dialogue string file; its "Section"; key's value) and marks the
// node when the string changed. Each string is replaced in one pass.
void ReplaceGlyphInLocText(NDefFileNode& tree, NHashedString tag, NHashedString key, const NString& search,
                           const NString& replacement);
