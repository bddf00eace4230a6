#pragma once
// A campaign's sources read together, for the checks that look at the whole
// of it: the campaign file, every map it lists (the map's converted records,
// its XML and its locations), the definition source of every entity a map
// places, and the ways out of each room (edges, doors, pads), which the link
// check and the room needs check both follow.
//
// A map's source is found by the stem of its "Src" ("Town.map" is
// MAPS_DIR/Town.xml); a placed entity's is "<ID>_EntInst_<id>.xml" in
// DEFINITIONS_DIR. A location has no source of its own (it is made from a
// definition, MapSource.h) and is not read as an entity.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/world/MapFileWriter.h"
#include "tools/gamecontent/MapSource.h"
#include "tools/gamecontent/SourceText.h"
#include "tools/gamecontent/XmlSource.h"

namespace gamecontent {

using RoomKey = std::pair<int, int>;

// "(x, y)".
std::string RoomText(const RoomKey& room);
// Names of maps, entities and teleport targets compare without letter case.
bool SameName(const std::string& a, const std::string& b);

struct PlacedEntitySource {
    uint32_t id = 0;
    std::string file;
    std::unique_ptr<XmlElement> root;
    std::string name;  // its "Name", or empty
};

struct MapSources {
    std::string name;  // as the campaign names it
    std::string path;
    const XmlElement* entry = nullptr;  // the campaign's <Map> for it
    std::unique_ptr<XmlElement> root;
    MapFileData data;
    std::vector<MapLocationSource> locations;
    std::map<RoomKey, const MapFileRoom*> rooms;
    std::map<RoomKey, const XmlElement*> roomElements;
    std::map<RoomKey, std::vector<const PlacedEntitySource*>> placed;
    std::map<std::tuple<int, int, int>, int> edgeLines;  // (room x, room y, side) -> line
};

// One way out of a room: an edge (named, or the neighbouring room a region
// scrolls into) or the teleport of an entity placed there.
struct RoomExit {
    std::string map;
    RoomKey room{0, 0};
    bool hasEntity = false;
    std::string entity;  // the destination entity
    // The source names where it leads; false for the plain neighbour of an
    // edge that says nothing.
    bool named = false;
    bool hasPoint = false;
    int pointX = 0;
    int pointY = 0;
    std::string what;  // "the Right edge of room (0, 0)", "the teleport of the entity in room ..."
    std::string file;
    int line = 0;
};

struct CampaignSources {
    std::string path;
    std::unique_ptr<XmlElement> root;
    const XmlElement* campaign = nullptr;
    std::string id;
    std::vector<std::unique_ptr<MapSources>> maps;
    std::vector<std::unique_ptr<PlacedEntitySource>> entities;

    // Reads everything; false with every problem found (a map or entity
    // that cannot be read is left out and the rest is still read).
    bool Load(const std::string& campaignPath, const std::string& mapsFolder, const std::string& definitionsFolder,
              std::vector<SourceProblem>& problems);

    MapSources* FindMap(const std::string& name) const;
    // The campaign's "Entry"; false (with the problem) when it has none or
    // its room is not a whole number.
    bool Entry(std::string& map, RoomKey& room, std::vector<SourceProblem>& problems) const;
    // The ways out of a room, edges first (top, bottom, left, right), then
    // the teleports of its entities in placing order.
    void Exits(const MapSources& map, const RoomKey& room, std::vector<RoomExit>& out,
               std::vector<SourceProblem>& problems) const;

private:
    bool ReadMap(const XmlElement& entry, const std::string& mapsFolder, const std::string& definitionsFolder,
                 std::vector<SourceProblem>& problems);
    const PlacedEntitySource* ReadEntity(uint32_t id, const std::string& definitionsFolder,
                                         std::vector<SourceProblem>& problems);
};

}  // namespace gamecontent
