#pragma once
// The links of a campaign checked against its sources, so that no door, pad
// or room edge drops the player into nothing:
//
//   - the campaign's "Entry" names a map of the campaign and a room of it;
//   - every edge of a map room that names anything (a room, a map, an entity
//     or a point) leads to a map of the campaign and a room that map has:
//     the named room, or else the neighbour on that side (where an edge with
//     a point sends the player);
//   - every "Teleport" target of an entity placed in a room (doors, pads)
//     names a map of the campaign (or stays on its own map) and a room of it
//     (room (0, 0) when it names none);
//   - a destination entity is a named entity ("Name") placed in that room;
//   - a point lies inside the 256 x 224 room.
//
//   gamecontent links CAMPAIGN.xml MAPS_DIR DEFINITIONS_DIR STAMP
//
// A map's source is found by the stem of its "Src" ("Town.map" is
// MAPS_DIR/Town.xml); a placed entity's is "<ID>_EntInst_<id>.xml" in
// DEFINITIONS_DIR. Every broken link is reported, one problem each; the
// stamp is written only when there is none.

#include <string>
#include <vector>

#include "tools/gamecontent/SourceText.h"

namespace gamecontent {

// False with every problem found; a source that cannot be read is one.
bool CheckCampaignLinks(const std::string& campaignPath, const std::string& mapsFolder,
                        const std::string& definitionsFolder, std::vector<SourceProblem>& problems);

}  // namespace gamecontent
