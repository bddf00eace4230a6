// A campaign's sources read together, and the ways out of its rooms (see
// CampaignSources.h).

#include "tools/gamecontent/CampaignSources.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

#include "game/world/MapFormat.h"

namespace gamecontent {

namespace {

// The neighbour a side leads to: top, bottom, left, right.
constexpr int kSideStep[MapFormat::kEdgeCount][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
// Indexed by the same side as kSideStep. An <Edge> records its line only when its "Side" equals
// one of these exactly (letter case counts), and exit descriptions use them as written.
const char* const kSideNames[MapFormat::kEdgeCount] = {"Top", "Bottom", "Left", "Right"};

// One "Teleport" target of an entity, its nodes of one name merged as the
// teleport component merges them.
struct Target {
    std::string name;  // as the first node gives it
    // Zero marks a target no node has filled yet; the first node's line is kept.
    int line = 0;
    // Points into an attribute of the entity's XML tree, so it is valid only while that tree
    // lives; null when no node gave "Map".
    const std::string* map = nullptr;
    // Left at (0, 0) unless a node gives both MapX and MapY; a later node with both overwrites an
    // earlier one.
    RoomKey room{0, 0};
    const std::string* entity = nullptr;
};

}  // namespace

// For example {3, -1} gives "(3, -1)".
std::string RoomText(const RoomKey& room) {
    std::string text = "(";
    text += std::to_string(room.first);
    text += ", ";
    text += std::to_string(room.second);
    text += ')';
    return text;
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A linear scan in campaign order, so of two maps whose names differ only in case the first listed
// wins.
MapSources* CampaignSources::FindMap(const std::string& name) const {
    for (const auto& map : maps) {
        if (SameName(map->name, name))
            return map.get();
    }
    return nullptr;
}

// Problems already in the list are kept; success is judged only by whether this call added any. A
// campaign with no <Maps> loads with zero maps.
bool CampaignSources::Load(const std::string& campaignPath, const std::string& mapsFolder,
                           const std::string& definitionsFolder, std::vector<SourceProblem>& problems) {
    const size_t before = problems.size();
    path = campaignPath;
    SourceProblem problem;
    // A campaign file that cannot be loaded stops at once with its single problem.
    if (!LoadXmlSource(campaignPath, "CampaignFile", root, problem)) {
        problems.push_back(problem);
        return false;
    }
    campaign = root->Child("Campaign");
    const std::string* campaignId = campaign != nullptr ? campaign->Find("ID") : nullptr;
    if (campaignId == nullptr) {
        problems.push_back(SourceProblem{campaignPath, root->line, "the campaign needs a <Campaign> with an ID"});
        return false;
    }
    id = *campaignId;
    // Each <Map> is read on its own: one that fails adds its problem and is left out, and the rest
    // are still read.
    if (const XmlElement* mapList = campaign->Child("Maps")) {
        for (const XmlElement* entry : mapList->Children("Map"))
            ReadMap(*entry, mapsFolder, definitionsFolder, problems);
    }
    return problems.size() == before;
}

bool CampaignSources::ReadMap(const XmlElement& entry, const std::string& mapsFolder,
                              const std::string& definitionsFolder, std::vector<SourceProblem>& problems) {
    const std::string* name = entry.Find("Name");
    const std::string* src = entry.Find("Src");
    if (name == nullptr || src == nullptr) {
        problems.push_back(SourceProblem{path, entry.line, "a <Map> needs Name and Src"});
        return false;
    }
    auto map = std::make_unique<MapSources>();
    map->name = *name;
    map->entry = &entry;
    // Only the stem of Src is used: "Town.map" becomes mapsFolder/Town.xml.
    map->path = mapsFolder + "/" + StemOf(*src) + ".xml";
    SourceProblem problem;
    MapSourceReader reader;
    // The same file is read twice, as converted records and as an XML tree for elements and lines;
    // the tree is loaded only if the records were read, and either failure drops the map.
    if (!reader.Read(map->path, definitionsFolder, map->data, problem) ||
        !LoadXmlSource(map->path, "Map", map->root, problem)) {
        problems.push_back(problem);
        return false;
    }
    map->locations = reader.Locations();
    // Rooms without whole-number X and Y are skipped silently, so they get no element and no edge
    // lines.
    for (const XmlElement* room : map->root->Children("Room")) {
        int x = 0;
        int y = 0;
        if (room->Find("X") == nullptr || room->Find("Y") == nullptr || !ParseInt(*room->Find("X"), x) ||
            !ParseInt(*room->Find("Y"), y))
            continue;
        map->roomElements[{x, y}] = room;
        for (const XmlElement* edge : room->Children("Edge")) {
            for (int side = 0; side < MapFormat::kEdgeCount; ++side) {
                if (edge->Find("Side") != nullptr && *edge->Find("Side") == kSideNames[side])
                    map->edgeLines[{x, y, side}] = edge->line;
            }
        }
    }
    // Rooms are keyed by the converted records' coordinates; a later record with the same x and y
    // replaces the earlier one.
    for (uint32_t i = 0; i < map->data.rooms.count; ++i) {
        const MapFileRoom* room = map->data.rooms[i];
        const RoomKey key{room->x, room->y};
        map->rooms[key] = room;
        for (uint32_t e = 0; e < room->entityIds.count; ++e) {
            const uint32_t entityId = room->entityIds[e];
            // An id that matches any location is not read as an entity, since locations have no
            // source file.
            bool isLocation = false;
            for (const MapLocationSource& location : map->locations)
                isLocation = isLocation || location.id == entityId;
            if (isLocation)
                continue;
            // An unreadable entity adds a problem and is left out, but the map itself is still
            // kept.
            const PlacedEntitySource* entity = ReadEntity(entityId, definitionsFolder, problems);
            if (entity != nullptr)
                map->placed[key].push_back(entity);
        }
    }
    // Moving the unique_ptr leaves the MapSources at its address, so the pointers into its data
    // and root stay valid.
    maps.push_back(std::move(map));
    return true;
}

const PlacedEntitySource* CampaignSources::ReadEntity(uint32_t entityId, const std::string& definitionsFolder,
                                                      std::vector<SourceProblem>& problems) {
    char name[64];
    // For id "camp" and entity 0x1a the file is "camp_EntInst_0000001a.xml". Each call reads the
    // file anew, so an entity placed twice is read and stored twice.
    snprintf(name, sizeof(name), "%s_EntInst_%08x.xml", id.c_str(), entityId);
    auto entity = std::make_unique<PlacedEntitySource>();
    entity->id = entityId;
    entity->file = definitionsFolder + "/" + name;
    SourceProblem problem;
    if (!LoadXmlSource(entity->file, "Entity", entity->root, problem)) {
        problems.push_back(problem);
        return nullptr;
    }
    // Of several <Name> elements with a Name attribute, the last one wins.
    for (const XmlElement* named : entity->root->Children("Name")) {
        if (const std::string* text = named->Find("Name"))
            entity->name = *text;
    }
    entities.push_back(std::move(entity));
    // The vector moves only unique_ptrs as it grows, so the returned pointer stays valid.
    return entities.back().get();
}

bool CampaignSources::Entry(std::string& map, RoomKey& room, std::vector<SourceProblem>& problems) const {
    const XmlElement* metadata = campaign != nullptr ? campaign->Child("Metadata") : nullptr;
    const XmlElement* entry = metadata != nullptr ? metadata->Child("Entry") : nullptr;
    if (entry == nullptr) {
        problems.push_back(SourceProblem{path, campaign != nullptr ? campaign->line : 0, "the campaign has no <Entry>"});
        return false;
    }
    // A missing MapX or MapY leaves that coordinate 0; a missing MapName gives an empty map name.
    room = {0, 0};
    if ((entry->Find("MapX") != nullptr && !ParseInt(*entry->Find("MapX"), room.first)) ||
        (entry->Find("MapY") != nullptr && !ParseInt(*entry->Find("MapY"), room.second))) {
        problems.push_back(SourceProblem{path, entry->line, "MapX and MapY must be whole numbers"});
        return false;
    }
    const std::string* mapName = entry->Find("MapName");
    map = mapName != nullptr ? *mapName : std::string();
    return true;
}

void CampaignSources::Exits(const MapSources& map, const RoomKey& key, std::vector<RoomExit>& out,
                            std::vector<SourceProblem>& problems) const {
    const auto room = map.rooms.find(key);
    // A room with no converted record has no exits at all, not even teleports.
    if (room == map.rooms.end())
        return;
    for (int side = 0; side < MapFormat::kEdgeCount; ++side) {
        const MapFileEdge& edge = room->second->edges[side];
        // Top is -1 on y, so y grows downward: the Right side of (2, 5) leads to (3, 5), its Top
        // to (2, 4).
        const RoomKey neighbour{key.first + kSideStep[side][0], key.second + kSideStep[side][1]};
        RoomExit exit;
        exit.named = edge.hasRoom || edge.hasMap || edge.hasEntity || edge.hasPoint;
        // An edge that says nothing scrolls into the neighbouring room, when
        // the map has one.
        if (!exit.named && map.rooms.count(neighbour) == 0)
            continue;
        exit.map = edge.hasMap ? std::string(edge.map.c_str()) : map.name;
        exit.room = edge.hasRoom ? RoomKey{edge.roomX, edge.roomY} : neighbour;
        exit.hasEntity = edge.hasEntity;
        // Copied even when hasEntity is false; readers should check hasEntity.
        exit.entity = edge.entity.c_str();
        exit.hasPoint = edge.hasPoint;
        exit.pointX = edge.pointX;
        exit.pointY = edge.pointY;
        exit.what = std::string("the ") + kSideNames[side] + " edge of room " + RoomText(key);
        exit.file = map.path;
        const auto line = map.edgeLines.find({key.first, key.second, side});
        // Zero when the room's XML had no <Edge> whose Side matched this one.
        exit.line = line != map.edgeLines.end() ? line->second : 0;
        out.push_back(exit);
    }
    const auto placed = map.placed.find(key);
    if (placed == map.placed.end())
        return;
    for (const PlacedEntitySource* entity : placed->second) {
        // Keyed by the lower-cased name, so nodes whose names differ only in case merge, nodes
        // with no Name share the empty key, and the map's order puts a room's teleports out in
        // name order, not node order.
        std::map<std::string, Target> targets;
        for (const XmlElement* node : entity->root->Children("Teleport")) {
            const std::string* nameText = node->Find("Name");
            std::string name = nameText != nullptr ? *nameText : std::string();
            for (char& c : name)
                c = char(tolower(static_cast<unsigned char>(c)));
            // A node with nothing but its name makes no target.
            if (node->attributes.size() == (nameText != nullptr ? 1u : 0u))
                continue;
            Target& target = targets[name];
            if (target.line == 0) {
                target.line = node->line;
                target.name = nameText != nullptr ? *nameText : std::string();
            }
            // A later node of the same target overwrites Map and Entity given by an earlier one.
            if (const std::string* mapName = node->Find("Map"))
                target.map = mapName;
            if (const std::string* destination = node->Find("Entity"))
                target.entity = destination;
            const std::string* x = node->Find("MapX");
            const std::string* y = node->Find("MapY");
            // Checked only when both are present; bad numbers add a problem, yet the target still
            // becomes an exit.
            if (x != nullptr && y != nullptr &&
                (!ParseInt(*x, target.room.first) || !ParseInt(*y, target.room.second)))
                problems.push_back(SourceProblem{entity->file, node->line, "MapX and MapY must be whole numbers"});
        }
        for (const auto& named : targets) {
            const Target& target = named.second;
            RoomExit exit;
            exit.named = true;
            // A teleport without Map stays inside the same map.
            exit.map = target.map != nullptr ? *target.map : map.name;
            exit.room = target.room;
            exit.hasEntity = target.entity != nullptr;
            exit.entity = target.entity != nullptr ? *target.entity : std::string();
            // For example: the teleport "Door" of the entity in room (1, 2) of "Town".
            exit.what = "the teleport" + (target.name.empty() ? std::string() : " \"" + target.name + "\"") +
                        " of the entity in room " + RoomText(key) + " of \"" + map.name + "\"";
            exit.file = entity->file;
            exit.line = target.line;
            out.push_back(exit);
        }
    }
}

}  // namespace gamecontent
