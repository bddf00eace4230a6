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
// "Hearts" stands for every heart piece, "Red Aura or Magic Snorkel" for
// either of the two. They become the requirement bits of the randomizer's
// manifest (game/modes/RandomizerGeneration.h). A location needs its room's
// needs and its own.
//
// The ending is the entity placed with Ending="true": its room is where the
// game is won.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/DefFile.h"
#include "tools/gamecontent/CampaignSources.h"

namespace gamecontent {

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
    uint32_t needs = 0;   // the room's and its own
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
    uint32_t needs = 0;
};

// The requirement bits of a needs text; false with the word no key item
// answers to.
bool ParseNeeds(const std::string& text, uint32_t& bits, std::string& unknown);
// The needs bits as the names they are written with, for reports.
std::string NeedsText(uint32_t bits);

class LocationTable {
public:
    // Every location and ending of the sources, in map order, then source
    // order; false with every problem found.
    bool Read(const CampaignSources& sources, const std::string& definitionsFolder,
              std::vector<SourceProblem>& problems);

    // What a room needs: its "Needs".
    static bool RoomNeeds(const MapSources& map, const RoomKey& room, uint32_t& bits, SourceProblem& problem);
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
