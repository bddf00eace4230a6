#pragma once
// LocationTable: the randomizer's item locations as the campaign's map
// sources declare them, each with the room it lies in, what the way there
// needs, the minimap of its area and the definition file it is packed as.
//
// A map source places a location with <Location> (MapSource.h). Its file is
// the definition it is made from (an item, "HXB_Item_RedAura.xml", or a
// shop) with the location's "GUID" (its id) and "Space" (its point) in
// front. The definition holds a "Randomizer" node: its "Stable" flag and one
// "Opportunity" per offer, each with a "Grant" ("Definition", "Function",
// "Glyph").
//
// Needs are written as the key items' names, separated by commas:
//
//     <Room X="1" Y="0" Needs="Springheel Boots, Spider Gloves">
//
// "Hearts" stands for every heart piece. Where either of some items will
// do, they are written with "or" between them: "Hearts, Red Aura or Magic
// Snorkel" needs the heart pieces and one of the two. A location needs its
// room's needs and its own. They become the requirement bits of the
// randomizer's manifest (game/modes/RandomizerGeneration.h), which holds
// one set of items a location: see ManifestNeeds.
//
// The ending is the entity placed with Ending="true": its room is where the
// game is won.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/DefFile.h"
#include "tools/gamecontent/CampaignSources.h"

namespace gamecontent {

// What a place needs: the sets of key items (requirement bits) with which
// it is reached, each least (no other lies inside it), in ascending order.
// No set: it is reached with none; one empty set: it needs nothing.
using NeedsWays = std::vector<uint32_t>;

// One offer of a location's "Randomizer" node.
struct LocationOffer {
    std::string id;  // "" for an ordinary item, "tier1" and "tier2" for a shop's
    bool global = false;
    std::string globalId;
    std::string definition;
    std::string function;
    std::string glyph;
};

struct LocationEntry {
    uint32_t id = 0;
    std::string source;  // the map source that places it
    int line = 0;
    std::string map;
    RoomKey room{0, 0};
    std::string minimap;  // the minimap of the room's region
    std::string text;     // where it lies
    NeedsWays ways{0};    // the room's needs and its own
    uint32_t needs = 0;   // ... as the manifest's bits
    bool keyItemAllowed = true;
    std::string from;  // the definition it is made from
    bool stable = false;
    std::vector<LocationOffer> offers;
    NDefFileNode definition;  // the file as it is packed
};

// The room where the game is won.
struct EndingEntry {
    uint32_t id = 0;
    std::string source;
    int line = 0;
    std::string map;
    RoomKey room{0, 0};
    std::string minimap;
    std::string text;
    NeedsWays ways{0};
    uint32_t needs = 0;
};

// The ways of a needs text; false with the word no key item answers to.
bool ParseNeeds(const std::string& text, NeedsWays& ways, std::string& unknown);
// ... as the manifest's bits.
bool ParseNeeds(const std::string& text, uint32_t& bits, std::string& unknown);
// The needs bits as the names they are written with, for reports.
std::string NeedsText(uint32_t bits);
// The ways as they are written: each item every way needs, then the
// alternatives ("Hearts, Red Aura or Magic Snorkel"); "nothing" for the
// empty set, "never" for no set.
std::string NeedsText(const NeedsWays& ways);

// The sets given, without repeats and without any that holds another, in
// ascending order.
NeedsWays LeastWays(NeedsWays sets);
// Both needs at once.
NeedsWays BothNeeds(const NeedsWays& first, const NeedsWays& second);
// The key items one by one, the heart pieces as one: what the solver
// takes away and gives, and what a way is written in.
std::vector<uint32_t> NeedElements();
// The least sets of elements that share an element with every way: the
// ways written as clauses of alternatives (and back again).
NeedsWays LeastTransversals(const NeedsWays& ways, const std::vector<uint32_t>& elements);
bool MeetsNeeds(uint32_t held, const NeedsWays& ways);
// The bits the randomizer's manifest gives: the one way, the shared items
// with 04000000 where they are needed with Red Aura or with Magic Snorkel,
// else the way of fewest items (the first of them). Any set that reaches
// the place will do: the randomizer places a key item only where the items
// placed before it are held, so a seed cannot lock on one, only leave some
// placements untried.
uint32_t ManifestNeeds(const NeedsWays& ways);

class LocationTable {
public:
    // Every location and ending of the sources, in map order, then source
    // order; false with every problem found.
    bool Read(const CampaignSources& sources, const std::string& definitionsFolder,
              std::vector<SourceProblem>& problems);

    // What a room needs: its "Needs".
    static bool RoomNeeds(const MapSources& map, const RoomKey& room, NeedsWays& ways, SourceProblem& problem);
    // The minimap of a room: its region's, else its map's; empty when none.
    static std::string RoomMinimap(const MapSources& map, const RoomKey& room);

    // The manifest's place text: "<text> {<map> x, y}".
    static std::string PlaceText(const std::string& text, const std::string& map, const RoomKey& room);

    // Writes "<campaign>_EntInst_<id>.ydd" of every location into folder,
    // and removes the location files there that no location makes. False
    // (with a line on standard error) when one cannot be written.
    bool WriteLocationFiles(const std::string& folder) const;

    std::string campaignId;
    std::vector<LocationEntry> entries;
    std::vector<EndingEntry> endings;
};

}  // namespace gamecontent
