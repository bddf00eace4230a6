#pragma once
// RoomNeedsCheck: the needs the map sources declare hold together, and the
// locations are the randomizer's table. The build stops, naming the source,
// when
//
//   - a room cannot be reached from the campaign's entry through rooms whose
//     needs it covers (for each way of meeting its own: a room that needs
//     "Red Aura or Magic Snorkel" must be reachable with either);
//   - a file of the table or a mirror shop is placed by no map, or by two;
//     a location is neither; a row's offer is missing, or not global with
//     its tier as global id (a shop's), or not the one plain offer of an
//     unstable item;
//   - a bit is needed that no item gives: no location is the home of the
//     key item with that bit;
//   - fewer locations that may take a key item than the table asks for need
//     nothing, exactly the boots and the gloves, the Seal, the "Red Aura or
//     Magic Snorkel" bit;
//   - there is not exactly one ending.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamecontent/CampaignSources.h"
#include "tools/gamecontent/LocationTable.h"

namespace gamecontent {

// What the locations must be.
struct RoomNeedsTable {
    struct Row {
        uint32_t id = 0;
        std::string tier;  // "" or the shop offer's tier
    };
    std::vector<Row> rows;
    std::vector<uint32_t> mirrors;  // shops that offer the tiers of the shop's rows
    struct KeyItem {
        uint32_t bit = 0;
        uint32_t homeId = 0;
    };
    std::vector<KeyItem> keyItems;
    // The least locations that may take a key item and need nothing, exactly
    // the boots and the gloves, the Seal (among others), and Red Aura or
    // Magic Snorkel.
    int leastOpen = 0;
    int leastBootsAndGloves = 0;
    int leastSeal = 0;
    int leastAuraOrSnorkel = 0;
};

// The randomizer's own table (game/modes/RandomizerGeneration.h), with the
// least it needs to place every key item for every seed: 14 open locations
// (the fourteen key items placed after the last heart piece, the catalyst
// and the ticket may each take one), 3 for the boots and the gloves (the
// catalyst and the ticket must go there), 2 for the Seal (the last heart
// piece must), 1 for the either-aura bit.
RoomNeedsTable RandomizerRoomNeedsTable();

bool CheckRoomNeeds(const CampaignSources& sources, const LocationTable& locations, const RoomNeedsTable& table,
                    std::vector<SourceProblem>& problems);

}  // namespace gamecontent
