#pragma once
// ReachCheck: the reach solver (RoomReach.h) run over a whole campaign.
//
// From the campaign's entry, each room is solved from its ways in (the
// entry, door and pad arrivals, the places edges hand the Player over at);
// what it reaches (doors and pads it touches, sides it leaves by) gives the
// next rooms their ways in, until nothing new is found. Doors that ask for a
// powerup ("Powerup_%08x == True") or for heart pieces ("bgcubes >= N") open
// only for a set of key items that has them. On a speedrun course (a region
// with a "Speedrun" node) the Player moves with what the course lends
// ("speedrun grant" of the things in its rooms) in place of what it holds,
// in all its rooms (the start room before its gate too, which finds more).
// A gate (a blocker of a group, "Group") stands shut until the Player
// touches a switch of its group (a member whose touch runs "groupset"): a
// search then goes on from the place of that touch with the group's gates
// open, except in the switch's own region until the Player leaves it (the
// game's gates read their group as their region is built), and so on until
// no switch opens more. One search per set of open groups,
// from the first touch that gives it. A switch, like a door, is checked
// against the minimap.
// A room is reached where the Player is seen in it (not on a roof above the
// picture). On the overworld map the Player steps from cell to cell as the
// game steps it there (OverworldReach.h), and its rooms are checked as any
// other.
//
// What a room or location needs is every least set of key items (the heart
// pieces counted as one) with which it is reached: "Springheel Boots or
// Spider Gloves" where either will do. The search starts with every item
// held and with each one taken away; what a place is not reached without,
// every least set holds. Then, until none is missing, it takes away the
// items of a set that meets every least set found so far: where the place
// is still reached, it drops items one at a time while the place stays
// reached, and has one more least set. Reach only grows with what is held,
// so the runs a set of places asks for are shared, and a place found with
// just what it cannot do without asks for nothing more.
//
//   gamecontent reach CAMPAIGN.xml MAPS_DIR DEFINITIONS_DIR TILESETS_DIR REPORT [--warn]
//
// finds, naming the map source and line, map, room and location:
//   - a location's or the ending's touch box reached with no set of items;
//   - a reachable place from which the Player leaves a room by a side with
//     no room or link behind it (in any of the runs);
//   - a reachable place from which the Player reaches no way on: no side
//     with a room behind it, no door or pad that opens for the run's items,
//     not the ending, and no death (a hazard, a pit, water it cannot swim
//     in: it respawns at its checkpoint); one-way drops are ways on like any
//     other (in any of the runs);
//   - a reachable place from which every way on leads only into rooms of
//     such places, never back to a death, the ending or the entry's room;
//   - a room's or location's written needs that differ from those found;
//   - on a map with the HUD minimap, a place the Player stands on, a location,
//     a door or pad or a switch that some place of the camera puts under the
//     minimap's frame (MinimapFrame.h; the camera scrolls in a region of
//     more than one room, following the Player wherever it stands in it).
// REPORT lists them (and what was solved); without --warn the command fails
// when there is any, and REPORT is not left behind.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/gamecontent/CampaignSources.h"
#include "tools/gamecontent/LocationTable.h"
#include "tools/gamecontent/RoomReach.h"

namespace gamecontent {

struct ReachFinding {
    std::string file;
    int line = 0;
    std::string map;
    RoomKey room{0, 0};
    std::string what;  // the location or thing, "" for the room
    std::string fault;

    std::string Text() const;
};

struct ReachReport {
    std::vector<ReachFinding> findings;
    // What the solver finds each location (by id) and room needs, for those
    // reached with every item: the ways, and the manifest's bits of them.
    std::map<uint32_t, NeedsWays> locationWays;
    std::map<std::pair<std::string, RoomKey>, NeedsWays> roomWays;
    std::map<uint32_t, uint32_t> locationNeeds;
    int roomsSolved = 0;
    int roomsReached = 0;
    int runs = 0;
};

// False when the sources cannot be read (problems say why); the findings are
// in report either way.
bool CheckReach(const CampaignSources& sources, const LocationTable& locations, const std::string& definitionsFolder,
                const std::string& tileSetsFolder, ReachReport& report, std::vector<SourceProblem>& problems);

// Whether some place of the camera puts box (room units) over the HUD
// minimap's frame, in a room whose region spans regionLeft .. regionRight,
// regionTop .. regionBottom (in the room's units).
bool UnderMinimap(const ReachBox& box, float regionLeft, float regionTop, float regionRight, float regionBottom);

// The same while the Player stands with its centre at (viewerX, viewerY)
// (room units) anywhere in the region: the camera follows the Player, not
// the box, so a box far from where the Player stands still passes under
// the frame when the region scrolls. The overload above is the Player at
// the box itself.
bool UnderMinimap(const ReachBox& box, float viewerX, float viewerY, float regionLeft, float regionTop,
                  float regionRight, float regionBottom);

// The report's text: one line per finding, then what was solved, then a
// line "needs ID BITS TEXT" per location reached (hexadecimal id and the
// manifest's requirement bits, the needs as words, every way).
std::string ReachReportText(const ReachReport& report);

// The needs lines of a report file, by location id.
bool ReadFoundNeeds(const std::string& path, std::map<uint32_t, uint32_t>& needs, SourceProblem& problem);

// The location table's needs replaced by those found, for the locations the
// solver reached (the manifest is then written from what it finds).
void ApplyFoundNeeds(const std::map<uint32_t, uint32_t>& needs, LocationTable& table);

}  // namespace gamecontent
