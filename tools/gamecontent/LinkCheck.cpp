// The campaign's links checked against its map and entity sources (see
// LinkCheck.h).

#include "tools/gamecontent/LinkCheck.h"

#include "game/world/MapFormat.h"
#include "tools/gamecontent/CampaignSources.h"

namespace gamecontent {

namespace {

// Where a link leads: a map of the campaign, a room of it and a named
// entity placed there. Empty when it leads somewhere, else what is wrong.
std::string Destination(const CampaignSources& sources, const std::string& mapName, const RoomKey& room,
                        const std::string* entity) {
    // The map is looked up by name first; the room and the entity are only checked once the
    // earlier steps succeed, so each link gets at most one message.
    MapSources* map = sources.FindMap(mapName);
    if (map == nullptr)
        return "leads to map \"" + mapName + "\", which the campaign does not have";
    if (map->rooms.count(room) == 0)
        return "leads to room " + RoomText(room) + ", which map \"" + map->name + "\" does not have";
    if (entity == nullptr)
        return std::string();
    // Only entities placed in the destination room are searched. The first name that SameName
    // accepts is enough.
    for (const PlacedEntitySource* placed : map->placed[room]) {
        if (SameName(placed->name, *entity))
            return std::string();
    }
    return "leads to entity \"" + *entity + "\", which no entity placed in room " + RoomText(room) + " of \"" +
           map->name + "\" is named";
}

}  // namespace

// before is taken ahead of Load, so problems that Load adds also make the result false. False is
// returned at once only when no campaign element was loaded.
bool CheckCampaignLinks(const std::string& campaignPath, const std::string& mapsFolder,
                        const std::string& definitionsFolder, std::vector<SourceProblem>& problems) {
    const size_t before = problems.size();
    CampaignSources sources;
    sources.Load(campaignPath, mapsFolder, definitionsFolder, problems);
    if (sources.campaign == nullptr)
        return false;
    std::string entryMap;
    RoomKey entryRoom;
    if (sources.Entry(entryMap, entryRoom, problems)) {
        const std::string wrong = Destination(sources, entryMap, entryRoom, nullptr);
        if (!wrong.empty()) {
            // This line is reached only after Entry succeeded. The problem is placed at the line
            // of the campaign's Metadata/Entry element.
            const XmlElement* entry = sources.campaign->Child("Metadata")->Child("Entry");
            problems.push_back(SourceProblem{campaignPath, entry->line, "the entry " + wrong});
        }
    }
    for (const auto& map : sources.maps) {
        for (const auto& room : map->rooms) {
            std::vector<RoomExit> exits;
            sources.Exits(*map, room.first, exits, problems);
            for (const RoomExit& exit : exits) {
                // Exits without a name lead nowhere to check and are skipped.
                if (!exit.named)
                    continue;
                const std::string wrong =
                    Destination(sources, exit.map, exit.room, exit.hasEntity ? &exit.entity : nullptr);
                if (!wrong.empty())
                    problems.push_back(SourceProblem{exit.file, exit.line, exit.what + " " + wrong});
                // The point's bounds are inclusive: exactly kRoomWidth or kRoomHeight passes, and
                // only negatives or larger values fail. This check does not depend on the
                // destination check, so one exit can produce two problems.
                if (exit.hasPoint && (exit.pointX < 0 || exit.pointX > MapFormat::kRoomWidth || exit.pointY < 0 ||
                                      exit.pointY > MapFormat::kRoomHeight))
                    problems.push_back(SourceProblem{exit.file, exit.line,
                                                     exit.what + " names the point (" + std::to_string(exit.pointX) +
                                                         ", " + std::to_string(exit.pointY) + "), outside the room"});
            }
        }
    }
    return problems.size() == before;
}

}  // namespace gamecontent
