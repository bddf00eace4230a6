#pragma once
// Checks of the rooms' collision layouts across a campaign:
//
//   - borders: where two rooms of a map touch, the cells either side of the
//     shared edge match. The game builds a face between unlike cells, and a
//     face that belongs to the neighbour's cell is one it logs as a
//     "mismatched border tile" on activation: a wall or floor whose one side
//     lies in a room the camera may never show. Two unlike cells build no
//     such face only when both are solid (the face is buried) or when one is
//     a platform and the other empty (a platform has no side faces, and its
//     top faces the cell above it inside its own room).
//   - likeness: no two rooms of the campaign have collision layouts that
//     differ in fewer than kLikeCells of their 28 x 32 cells: a room copied
//     with a ledge or a plinth moved reads as the same room to a player.
//     Rooms of floor and open air are alike in most of their cells, so the
//     measure is what tells them apart, not what they share.
//
// Both read every cell as the game does with no powerup and with each one
// that turns a custom tile (CampaignCells).
//
//   gamecontent layouts CAMPAIGN.xml MAPS_DIR DEFINITIONS_DIR TILESETS_DIR STAMP

#include <string>
#include <vector>

#include "tools/gamecontent/CampaignSources.h"
#include "tools/gamecontent/RoomCells.h"

namespace gamecontent {

// Two rooms whose layouts differ in fewer cells than this are alike: three
// rows of eight, a plinth or a short ledge.
constexpr int kLikeCells = 24;

// Each shared edge with unlike cells, one problem per pair of rooms and
// side, at the line of the room that lies left of or above the edge.
void CheckRoomBorders(const CampaignSources& sources, const CampaignCells& cells,
                      std::vector<SourceProblem>& problems);

// Each pair of alike rooms, at the line of the second.
void CheckRoomLikeness(const CampaignSources& sources, const CampaignCells& cells,
                       std::vector<SourceProblem>& problems);

}  // namespace gamecontent
