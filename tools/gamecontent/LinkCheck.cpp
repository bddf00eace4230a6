// The campaign's links checked against its map and entity sources (see
// LinkCheck.h).

#include "tools/gamecontent/LinkCheck.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "game/world/MapFileWriter.h"
#include "game/world/MapFormat.h"
#include "tools/gamecontent/MapSource.h"
#include "tools/gamecontent/XmlSource.h"

namespace gamecontent {

namespace {

using RoomKey = std::pair<int, int>;

// The neighbour a side leads to: top, bottom, left, right.
constexpr int kSideStep[MapFormat::kEdgeCount][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
const char* const kSideNames[MapFormat::kEdgeCount] = {"Top", "Bottom", "Left", "Right"};

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string RoomText(const RoomKey& room) {
    return "(" + std::to_string(room.first) + ", " + std::to_string(room.second) + ")";
}

// One "Teleport" target, its nodes of one name merged as the teleport
// component merges them.
struct Target {
    std::string name;  // as the first node gives it
    int line = 0;
    const std::string* map = nullptr;
    bool hasRoom = false;
    RoomKey room{0, 0};
    const std::string* entity = nullptr;
};

struct PlacedEntity {
    std::string file;
    std::unique_ptr<XmlElement> root;
    std::string name;  // its "Name", or empty
};

struct MapSources {
    std::string name;  // as the campaign names it
    std::string path;
    MapFileData data;
    std::map<RoomKey, const MapFileRoom*> rooms;
    std::map<RoomKey, std::vector<const PlacedEntity*>> placed;
    std::map<std::tuple<int, int, int>, int> edgeLines;  // (room x, room y, side) -> line
};

struct Checker {
    const std::string& mapsFolder;
    const std::string& definitionsFolder;
    std::vector<SourceProblem>& problems;
    std::string campaignId;
    std::vector<std::unique_ptr<MapSources>> maps;
    std::vector<std::unique_ptr<PlacedEntity>> entities;

    void Problem(const std::string& file, int line, const std::string& message) {
        problems.push_back(SourceProblem{file, line, message});
    }

    MapSources* FindMap(const std::string& name) {
        for (const auto& map : maps) {
            if (SameName(map->name, name))
                return map.get();
        }
        return nullptr;
    }

    bool ReadMap(const XmlElement& entry, const std::string& campaignPath) {
        const std::string* name = entry.Find("Name");
        const std::string* src = entry.Find("Src");
        if (name == nullptr || src == nullptr) {
            Problem(campaignPath, entry.line, "a <Map> needs Name and Src");
            return false;
        }
        auto map = std::make_unique<MapSources>();
        map->name = *name;
        map->path = mapsFolder + "/" + StemOf(*src) + ".xml";
        SourceProblem problem;
        MapSourceReader reader;
        if (!reader.Read(map->path, definitionsFolder, map->data, problem)) {
            problems.push_back(problem);
            return false;
        }
        // The lines of the edges, for the reports.
        std::unique_ptr<XmlElement> root;
        if (!LoadXmlSource(map->path, "Map", root, problem)) {
            problems.push_back(problem);
            return false;
        }
        for (const XmlElement* room : root->Children("Room")) {
            int x = 0;
            int y = 0;
            if (room->Find("X") == nullptr || room->Find("Y") == nullptr || !ParseInt(*room->Find("X"), x) ||
                !ParseInt(*room->Find("Y"), y))
                continue;
            for (const XmlElement* edge : room->Children("Edge")) {
                for (int side = 0; side < MapFormat::kEdgeCount; ++side) {
                    if (edge->Find("Side") != nullptr && *edge->Find("Side") == kSideNames[side])
                        map->edgeLines[{x, y, side}] = edge->line;
                }
            }
        }
        for (uint32_t i = 0; i < map->data.rooms.count; ++i) {
            const MapFileRoom* room = map->data.rooms[i];
            const RoomKey key{room->x, room->y};
            map->rooms[key] = room;
            for (uint32_t e = 0; e < room->entityIds.count; ++e) {
                const PlacedEntity* entity = ReadEntity(room->entityIds[e]);
                if (entity != nullptr)
                    map->placed[key].push_back(entity);
            }
        }
        maps.push_back(std::move(map));
        return true;
    }

    const PlacedEntity* ReadEntity(uint32_t id) {
        char name[64];
        snprintf(name, sizeof(name), "%s_EntInst_%08x.xml", campaignId.c_str(), id);
        auto entity = std::make_unique<PlacedEntity>();
        entity->file = definitionsFolder + "/" + name;
        SourceProblem problem;
        if (!LoadXmlSource(entity->file, "Entity", entity->root, problem)) {
            problems.push_back(problem);
            return nullptr;
        }
        for (const XmlElement* named : entity->root->Children("Name")) {
            if (const std::string* text = named->Find("Name"))
                entity->name = *text;
        }
        entities.push_back(std::move(entity));
        return entities.back().get();
    }

    // Where a link leads: a map of the campaign, a room of it and a named
    // entity placed there. Empty when it leads somewhere, else what is wrong.
    std::string Destination(const std::string& mapName, const RoomKey& room, const std::string* entity) {
        MapSources* map = FindMap(mapName);
        if (map == nullptr)
            return "leads to map \"" + mapName + "\", which the campaign does not have";
        if (map->rooms.count(room) == 0)
            return "leads to room " + RoomText(room) + ", which map \"" + map->name + "\" does not have";
        if (entity == nullptr)
            return std::string();
        for (const PlacedEntity* placed : map->placed[room]) {
            if (SameName(placed->name, *entity))
                return std::string();
        }
        return "leads to entity \"" + *entity + "\", which no entity placed in room " + RoomText(room) + " of \"" +
               map->name + "\" is named";
    }

    void CheckEntry(const XmlElement& campaign, const std::string& campaignPath) {
        const XmlElement* metadata = campaign.Child("Metadata");
        const XmlElement* entry = metadata != nullptr ? metadata->Child("Entry") : nullptr;
        if (entry == nullptr) {
            Problem(campaignPath, campaign.line, "the campaign has no <Entry>");
            return;
        }
        RoomKey room{0, 0};
        const std::string* mapName = entry->Find("MapName");
        if ((entry->Find("MapX") != nullptr && !ParseInt(*entry->Find("MapX"), room.first)) ||
            (entry->Find("MapY") != nullptr && !ParseInt(*entry->Find("MapY"), room.second))) {
            Problem(campaignPath, entry->line, "MapX and MapY must be whole numbers");
            return;
        }
        const std::string wrong = Destination(mapName != nullptr ? *mapName : std::string(), room, nullptr);
        if (!wrong.empty())
            Problem(campaignPath, entry->line, "the entry " + wrong);
    }

    void CheckEdges(MapSources& map) {
        for (const auto& [key, room] : map.rooms) {
            for (int side = 0; side < MapFormat::kEdgeCount; ++side) {
                const MapFileEdge& edge = room->edges[side];
                if (!edge.hasRoom && !edge.hasMap && !edge.hasEntity && !edge.hasPoint)
                    continue;
                const int line = map.edgeLines[{key.first, key.second, side}];
                const std::string where = std::string("the ") + kSideNames[side] + " edge of room " + RoomText(key);
                const RoomKey target = edge.hasRoom ? RoomKey{edge.roomX, edge.roomY}
                                                    : RoomKey{key.first + kSideStep[side][0],
                                                              key.second + kSideStep[side][1]};
                const std::string entity = edge.entity.c_str();
                const std::string wrong = Destination(edge.hasMap ? std::string(edge.map.c_str()) : map.name, target,
                                                      edge.hasEntity ? &entity : nullptr);
                if (!wrong.empty())
                    Problem(map.path, line, where + " " + wrong);
                if (edge.hasPoint && (edge.pointX < 0 || edge.pointX > MapFormat::kRoomWidth || edge.pointY < 0 ||
                                      edge.pointY > MapFormat::kRoomHeight))
                    Problem(map.path, line,
                            where + " names the point (" + std::to_string(edge.pointX) + ", " +
                                std::to_string(edge.pointY) + "), outside the room");
            }
        }
    }

    void CheckTeleports(MapSources& map) {
        for (const auto& [key, placed] : map.placed) {
            for (const PlacedEntity* entity : placed) {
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
                    if (const std::string* mapName = node->Find("Map"))
                        target.map = mapName;
                    if (const std::string* destination = node->Find("Entity"))
                        target.entity = destination;
                    const std::string* x = node->Find("MapX");
                    const std::string* y = node->Find("MapY");
                    if (x != nullptr && y != nullptr) {
                        if (!ParseInt(*x, target.room.first) || !ParseInt(*y, target.room.second))
                            Problem(entity->file, node->line, "MapX and MapY must be whole numbers");
                        target.hasRoom = true;
                    }
                }
                for (const auto& named : targets) {
                    const Target& target = named.second;
                    const std::string wrong =
                        Destination(target.map != nullptr ? *target.map : map.name, target.room, target.entity);
                    if (!wrong.empty())
                        Problem(entity->file, target.line,
                                "the teleport" + (target.name.empty() ? std::string() : " \"" + target.name + "\"") +
                                    " of the entity in room " + RoomText(key) + " of \"" + map.name + "\" " + wrong);
                }
            }
        }
    }
};

}  // namespace

bool CheckCampaignLinks(const std::string& campaignPath, const std::string& mapsFolder,
                        const std::string& definitionsFolder, std::vector<SourceProblem>& problems) {
    const size_t before = problems.size();
    std::unique_ptr<XmlElement> root;
    SourceProblem problem;
    if (!LoadXmlSource(campaignPath, "CampaignFile", root, problem)) {
        problems.push_back(problem);
        return false;
    }
    const XmlElement* campaign = root->Child("Campaign");
    const std::string* id = campaign != nullptr ? campaign->Find("ID") : nullptr;
    if (id == nullptr) {
        problems.push_back(SourceProblem{campaignPath, root->line, "the campaign needs a <Campaign> with an ID"});
        return false;
    }
    Checker checker{mapsFolder, definitionsFolder, problems, *id, {}, {}};
    if (const XmlElement* mapList = campaign->Child("Maps")) {
        for (const XmlElement* entry : mapList->Children("Map"))
            checker.ReadMap(*entry, campaignPath);
    }
    checker.CheckEntry(*campaign, campaignPath);
    for (const auto& map : checker.maps) {
        checker.CheckEdges(*map);
        checker.CheckTeleports(*map);
    }
    return problems.size() == before;
}

}  // namespace gamecontent
