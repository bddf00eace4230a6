// The reach solver over a whole campaign (see ReachCheck.h).

#include "tools/gamecontent/ReachCheck.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

#include "game/world/PlayerMovement.h"
#include "game/modes/RandomizerGeneration.h"
#include "game/world/MapFormat.h"
#include "game/world/MinimapFrame.h"
#include "tools/gamecontent/RoomCells.h"
#include "tools/gamecontent/RoomReach.h"
#include "tools/gamecontent/XmlSource.h"

namespace gamecontent {

namespace {

using namespace MapFormat;

constexpr int kSideStep[kEdgeCount][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
const char* const kSideNames[kEdgeCount] = {"top", "bottom", "left", "right"};
// Where a new game puts the Player in the entry room.
constexpr float kEntryX = 128.0f;
constexpr float kEntryY = 112.0f;

// ---- Entities -----------------------------------------------------------------

struct Teleport {
    std::string map;  // empty: the same map
    RoomKey room{0, 0};
    std::string entity;
};

// What the solver needs of a placed entity.
struct EntityFacts {
    uint32_t id = 0;
    std::string file;
    int line = 0;
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    bool hasBox = false;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    bool blocker = false;
    bool onlyWithMask = false;  // Hidden Fully
    // A member of a group ("Group"): a blocker of one is a gate, shut
    // until its group's switch is touched; a switch sets the group's value
    // ("groupset") when touched.
    bool inGroup = false;
    std::string group;
    bool switchesGroup = false;
    bool hasTeleport = false;
    Teleport teleport;
    uint32_t gatePowerup = 0;  // a door that asks for a powerup
    int gateHearts = 0;        // ... or for heart pieces
    std::vector<uint32_t> lends;  // the course equipment it lends
};

float FloatAttribute(const XmlElement* element, const char* name)
{
    float value = 0.0f;
    const std::string* text = element != nullptr ? element->Find(name) : nullptr;
    if (text != nullptr)
        ParseFloat(*text, value);
    return value;
}

// The <Vector> of the first collision primitive's extents, or null.
const XmlElement* PrimitiveExtents(const XmlElement& root)
{
    const XmlElement* collision = root.Child("Collision");
    const XmlElement* primitive = collision != nullptr ? collision->Child("Primitive") : nullptr;
    const XmlElement* extents = primitive != nullptr ? primitive->Child("Extents") : nullptr;
    return extents != nullptr ? extents->Child("Vector") : nullptr;
}

// The Text of every element of that name under element.
void ElementTexts(const XmlElement& element, const char* name, std::vector<std::string>& out)
{
    if (element.name == name) {
        if (const std::string* text = element.Find("Text"))
            out.push_back(*text);
    }
    for (const auto& child : element.children)
        ElementTexts(*child, name, out);
}

EntityFacts ReadEntity(const PlacedEntitySource& source)
{
    EntityFacts facts;
    facts.id = source.id;
    facts.file = source.file;
    facts.line = source.root->line;
    facts.name = source.name;
    if (const XmlElement* spatial = source.root->Child("Spatial")) {
        const XmlElement* position = spatial->Child("Position");
        const XmlElement* vector = position != nullptr ? position->Child("Vector") : nullptr;
        facts.x = FloatAttribute(vector, "X");
        facts.y = FloatAttribute(vector, "Y");
    }
    if (const XmlElement* collision = source.root->Child("Collision")) {
        const std::string* blocker = collision->Find("Blocker");
        bool blocks = false;
        facts.blocker = blocker != nullptr && ParseBool(*blocker, blocks) && blocks;
        if (const XmlElement* vector = PrimitiveExtents(*source.root)) {
            facts.hasBox = true;
            facts.halfWidth = FloatAttribute(vector, "X");
            facts.halfHeight = FloatAttribute(vector, "Y");
        }
    }
    if (const XmlElement* hidden = source.root->Child("Hidden")) {
        const std::string* fully = hidden->Find("Fully");
        bool value = false;
        facts.onlyWithMask = fully != nullptr && ParseBool(*fully, value) && value;
    }
    if (const XmlElement* group = source.root->Child("Group")) {
        facts.inGroup = true;
        if (const std::string* name = group->Find("Name"))
            facts.group = *name;
    }
    if (const XmlElement* collision = source.root->Child("Collision")) {
        for (const XmlElement* event : collision->Children("Event")) {
            const std::string* name = event->Find("Name");
            if (name == nullptr || *name != "OnTouch")
                continue;
            std::vector<std::string> touchActions;
            ElementTexts(*event, "Action", touchActions);
            for (const std::string& action : touchActions)
                facts.switchesGroup = facts.switchesGroup || action.compare(0, 9, "groupset ") == 0;
        }
    }
    if (const XmlElement* teleport = source.root->Child("Teleport")) {
        facts.hasTeleport = true;
        if (const std::string* map = teleport->Find("Map"))
            facts.teleport.map = *map;
        const std::string* x = teleport->Find("MapX");
        const std::string* y = teleport->Find("MapY");
        if (x != nullptr && y != nullptr)
            ParseIntPair(*x + "," + *y, facts.teleport.room.first, facts.teleport.room.second);
        if (const std::string* entity = teleport->Find("Entity"))
            facts.teleport.entity = *entity;
    }
    std::vector<std::string> actions;
    ElementTexts(*source.root, "Action", actions);
    for (const std::string& action : actions) {
        unsigned powerup = 0;
        if (sscanf(action.c_str(), "speedrun grant %8x", &powerup) == 1)
            facts.lends.push_back(powerup);
    }
    std::vector<std::string> queries;
    ElementTexts(*source.root, "Query", queries);
    for (const std::string& query : queries) {
        unsigned powerup = 0;
        int hearts = 0;
        if (sscanf(query.c_str(), "Powerup_%8x == True", &powerup) == 1)
            facts.gatePowerup = powerup;
        else if (sscanf(query.c_str(), "bgcubes >= %d", &hearts) == 1)
            facts.gateHearts = hearts;
    }
    return facts;
}

// ---- The campaign as the solver sees it -------------------------------------------

struct Touch {
    enum Kind { kLocation, kEnding, kTeleport, kSwitch } kind = kLocation;
    uint32_t id = 0;
    ReachBox box;
    const EntityFacts* entity = nullptr;  // the teleport's or the switch's
    std::string text;
    std::string file;
    int line = 0;
};

struct RoomModel {
    const MapSources* map = nullptr;
    RoomKey key{0, 0};
    bool overworld = false;
    bool minimap = false;
    bool underwater = false;
    bool toxic = false;
    // Sides with no room or link behind them (RoomReach.h).
    std::array<bool, kEdgeCount> closed{};
    // The speedrun course of its region, if any.
    std::string course;
    // Its region's bounds in the room's units: the camera scrolls inside them.
    float regionLeft = 0.0f;
    float regionTop = 0.0f;
    float regionRight = float(kRoomWidth);
    float regionBottom = float(kRoomHeight);
    std::vector<EntityFacts> entities;
    std::vector<Touch> touches;
    int line = 0;
};

// Whether two rooms lie in one region: the game builds the things of a
// region together, as the Player enters it.
bool SameRegion(const RoomModel& a, const RoomModel& b)
{
    return a.map == b.map &&
           float(a.key.first * kRoomWidth) + a.regionLeft == float(b.key.first * kRoomWidth) + b.regionLeft &&
           float(a.key.second * kRoomHeight) + a.regionTop == float(b.key.second * kRoomHeight) + b.regionTop;
}

// Which gates stand open in a search: those of the groups whose switch the
// Player touched on the way. A gate reads its group as its region is built,
// as the Player enters it: until the Player leaves the region of the last
// switch touched, its gates stand as they were before (heldOpen).
struct GateState {
    std::set<std::string> open;
    std::set<std::string> heldOpen;

    const std::set<std::string>& OpenIn(bool held) const { return held ? heldOpen : open; }
};

struct Arrival {
    std::string map;
    RoomKey room{0, 0};
    int x = 0;
    int y = 0;
    int vy = 0;
    int airJumps = -1;  // -1: placed, with every air jump
    // Still in the region of the switch a search starts from (GateState).
    bool held = false;

    auto Key() const { return std::make_tuple(map, room, x, y, vy, airJumps, held); }
    bool operator<(const Arrival& other) const { return Key() < other.Key(); }
};

struct ItemInfo {
    std::string name;
    uint32_t bit = 0;
    uint32_t powerup = 0;
};

struct RunResult {
    std::set<std::pair<std::string, RoomKey>> rooms;
    std::set<uint32_t> locations;  // and endings
    // Sides left with nothing behind: (map, room, side) -> an example.
    std::map<std::tuple<std::string, RoomKey, int>, std::string> escapes;
    // Standing places per room, with every item.
    std::map<std::pair<std::string, RoomKey>, std::set<std::pair<int, int>>> standing;
    std::map<std::pair<std::string, RoomKey>, std::set<size_t>> touched;
    // Rooms with places the Player cannot get out of, and with places from
    // which every way on leads only into such places: an example of each.
    std::map<std::pair<std::string, RoomKey>, std::string> traps;
    std::map<std::pair<std::string, RoomKey>, std::string> deadEnds;
    // Overworld rooms' rows of water some step was refused into.
    std::map<std::pair<std::string, RoomKey>, std::set<int>> waterRefused;
};

// Where a room's ways on lead in a run: by crossing (its index in the
// solver's result) and by touch box.
struct WaysOn {
    std::map<size_t, Arrival> crossings;
    std::map<size_t, Arrival> touches;
};

class CampaignReach {
public:
    CampaignReach(const CampaignSources& sources, const LocationTable& table) : sources(sources), table(table) {}

    bool Load(const std::string& definitionsFolder, const std::string& tileSetsFolder,
              std::vector<SourceProblem>& problems)
    {
        const size_t before = problems.size();
        LoadItems(definitionsFolder);
        cells.Load(sources, tileSetsFolder, problems);
        for (const auto& map : sources.maps)
            BuildRooms(*map, definitionsFolder);
        // What each course lends, from the things of its rooms that lend it
        // (the start gate every run walks through).
        for (const auto& [key, model] : rooms) {
            if (model.course.empty())
                continue;
            std::set<uint32_t>& equipment = courseEquipment[model.course];
            for (const EntityFacts& entity : model.entities)
                equipment.insert(entity.lends.begin(), entity.lends.end());
        }
        // Every map's rooms are known now.
        for (auto& [key, model] : rooms) {
            for (int side = 0; side < kEdgeCount; ++side)
                model.closed[size_t(side)] = SideTarget(model, side) == nullptr;
            // The game rises into the room above only where its link names a
            // room or a place, or the map has one there.
            const MapFileEdge& top = model.map->rooms.at(model.key)->edges[kEdgeTop];
            if (!top.hasRoom && !top.hasPoint && model.map->rooms.count({key.second.first, key.second.second - 1}) == 0)
                model.closed[kEdgeTop] = true;
        }
        return problems.size() == before;
    }

    // Every key item's bit, and the powerup its definition grants.
    void LoadItems(const std::string& definitionsFolder)
    {
        NUtilVector<RandomizerKeyItem> keyItems;
        GetRandomizerKeyItems(keyItems);
        std::map<std::string, uint32_t> powerups;  // by the name an item definition shows
        if (DIR* dir = opendir(definitionsFolder.c_str())) {
            while (const dirent* file = readdir(dir)) {
                const std::string name = file->d_name;
                if (name.find("_Item_") == std::string::npos)
                    continue;
                std::string text;
                if (!ReadTextFile(definitionsFolder + "/" + name, text))
                    continue;
                const size_t glyph = text.find("Glyph=\"");
                const size_t grant = text.find("Powerup_");
                if (glyph == std::string::npos || grant == std::string::npos)
                    continue;
                const size_t end = text.find('"', glyph + 7);
                unsigned powerup = 0;
                if (sscanf(text.c_str() + grant, "Powerup_%8x", &powerup) == 1)
                    powerups[text.substr(glyph + 7, end - glyph - 7)] = powerup;
            }
            closedir(dir);
        }
        for (uint32_t index = 0; index < keyItems.count; ++index) {
            ItemInfo item;
            item.name = keyItems[index].name;
            item.bit = keyItems[index].bit;
            const auto found = powerups.find(item.name);
            item.powerup = found != powerups.end() ? found->second : 0;
            items.push_back(item);
            if (item.name.compare(0, 11, "Heart Piece") == 0)
                heartBits |= item.bit;
        }
    }

    void BuildRooms(const MapSources& map, const std::string& definitionsFolder)
    {
        const XmlElement* metadata = map.entry->Child("Metadata");
        const bool overworld = metadata != nullptr && metadata->Child("Overworld") != nullptr;
        const bool mapMinimap = metadata != nullptr && metadata->Child("Minimap") != nullptr;
        for (const auto& [key, room] : map.rooms) {
            RoomModel& model = rooms[{map.name, key}];
            model.map = &map;
            model.key = key;
            model.overworld = overworld;
            model.minimap = mapMinimap;
            const auto element = map.roomElements.find(key);
            model.line = element != map.roomElements.end() ? element->second->line : 0;
            for (uint32_t index = 0; index < map.data.regions.count; ++index) {
                const MapFileRegion& region = map.data.regions[index];
                if (key.first < region.x || key.first >= region.x + region.width || key.second < region.y ||
                    key.second >= region.y + region.height)
                    continue;
                model.regionLeft = float((region.x - key.first) * kRoomWidth);
                model.regionTop = float((region.y - key.second) * kRoomHeight);
                model.regionRight = model.regionLeft + float(region.width * kRoomWidth);
                model.regionBottom = model.regionTop + float(region.height * kRoomHeight);
                std::unique_ptr<XmlElement> root;
                int line = 0;
                std::string error;
                const std::string text = std::string("<Metadata>") + region.metadata.c_str() + "</Metadata>";
                if (!ParseXmlSource(text, root, line, error))
                    continue;
                if (const XmlElement* underwater = root->Child("Underwater")) {
                    model.underwater = true;
                    bool toxic = false;
                    const std::string* toxicText = underwater->Find("Toxic");
                    if (toxicText != nullptr && ParseBool(*toxicText, toxic) && toxic)
                        model.toxic = true;
                }
                if (const XmlElement* speedrun = root->Child("Speedrun")) {
                    if (const std::string* name = speedrun->Find("Name"))
                        model.course = *name;
                }
                if (const XmlElement* minimap = root->Child("Minimap")) {
                    bool build = false;
                    const std::string* buildText = minimap->Find("Build");
                    if (minimap->Find("Name") != nullptr || (buildText != nullptr && ParseBool(*buildText, build) && build))
                        model.minimap = true;
                }
            }
            const auto placed = map.placed.find(key);
            if (placed != map.placed.end()) {
                for (const PlacedEntitySource* entity : placed->second)
                    model.entities.push_back(ReadEntity(*entity));
            }
            for (const EntityFacts& entity : model.entities) {
                const bool isSwitch = entity.inGroup && entity.switchesGroup;
                if (!entity.hasTeleport && !isSwitch)
                    continue;
                Touch touch;
                touch.kind = entity.hasTeleport ? Touch::kTeleport : Touch::kSwitch;
                touch.id = entity.id;
                touch.box = {entity.x, entity.y, entity.hasBox ? entity.halfWidth : 8.0f,
                             entity.hasBox ? entity.halfHeight : 8.0f};
                touch.entity = &entity;
                touch.text = entity.hasTeleport ? "the door or pad " + (entity.name.empty() ? Hex(entity.id) : entity.name)
                                                : "the switch " + Hex(entity.id) + " of the group " + entity.group;
                touch.file = entity.file;
                touch.line = entity.line;
                model.touches.push_back(touch);
            }
            for (const MapLocationSource& location : map.locations) {
                if (location.roomX != key.first || location.roomY != key.second)
                    continue;
                Touch touch;
                touch.kind = Touch::kLocation;
                touch.id = location.id;
                touch.box = {float(location.x), float(location.y), 6.0f, 6.0f};
                ReadTouchBox(definitionsFolder + "/" + location.from + ".xml", touch.box);
                touch.text = "location " + Hex(location.id) + " (" + location.text + ", at " +
                             std::to_string(location.x) + "," + std::to_string(location.y) + ")";
                touch.file = map.path;
                touch.line = location.line;
                model.touches.push_back(touch);
            }
            for (const EndingEntry& ending : table.endings) {
                if (!SameName(ending.map, map.name) || ending.room != key)
                    continue;
                for (const EntityFacts& entity : model.entities) {
                    if (entity.id != ending.id)
                        continue;
                    Touch touch;
                    touch.kind = Touch::kEnding;
                    touch.id = ending.id;
                    touch.box = {entity.x, entity.y, entity.hasBox ? entity.halfWidth : 8.0f,
                                 entity.hasBox ? entity.halfHeight : 8.0f};
                    touch.text = "the ending " + Hex(ending.id);
                    touch.file = ending.source;
                    touch.line = ending.line;
                    model.touches.push_back(touch);
                }
            }
        }
    }

    static std::string Hex(uint32_t id)
    {
        char text[16];
        snprintf(text, sizeof(text), "%08x", id);
        return text;
    }

    // The touch box a definition's collision primitive gives.
    static void ReadTouchBox(const std::string& path, ReachBox& box)
    {
        std::unique_ptr<XmlElement> root;
        SourceProblem problem;
        if (!LoadXmlSource(path, "Entity", root, problem))
            return;
        const XmlElement* vector = PrimitiveExtents(*root);
        if (vector == nullptr)
            return;
        box.halfWidth = FloatAttribute(vector, "X");
        box.halfHeight = FloatAttribute(vector, "Y");
    }

    // The held powerups are kept as a sorted list of the items' powerups.
    bool Holds(uint32_t bits, uint32_t powerup) const
    {
        for (const ItemInfo& item : items) {
            if ((bits & item.bit) != 0 && item.powerup == powerup)
                return true;
        }
        return false;
    }

    // The powerups a set of key items gives.
    std::set<uint32_t> PowerupsOf(uint32_t bits) const
    {
        std::set<uint32_t> powerups;
        for (const ItemInfo& item : items) {
            if ((bits & item.bit) != 0 && item.powerup != 0)
                powerups.insert(item.powerup);
        }
        return powerups;
    }

    ReachRoom MakeRoom(const RoomModel& model, const std::set<uint32_t>& powerups, const std::set<std::string>& open) const
    {
        ReachRoom room;
        for (int row = -1; row <= kRoomRows; ++row) {
            for (int column = -1; column <= kRoomColumns; ++column) {
                uint8_t type = cells.CellType(*model.map, model.key, column, row, powerups);
                if (model.underwater && type == kCollisionEmpty)
                    type = model.toxic ? kCollisionToxic : kCollisionWater;
                room.SetType(column, row, type);
            }
        }
        room.underwater = model.underwater;
        room.toxic = model.toxic;
        room.closed = model.closed;
        room.overworld = model.overworld;
        const bool mask = powerups.count(PlayerMovement::kMask) != 0;
        // A pushable block is a solid where it is placed, as in the game:
        // the Player pushes nothing, and a block's physics has no jump table,
        // so no gravity to fall by.
        static_assert(!PlayerMovement::kPlayerCanPush,
                      "a Player that pushes moves the pushable blocks: the solver would have to follow their places");
        for (const EntityFacts& entity : model.entities) {
            if (!entity.blocker || !entity.hasBox || (entity.onlyWithMask && !mask))
                continue;
            if (entity.inGroup && open.count(entity.group) != 0)
                continue;
            room.solids.push_back({entity.x, entity.y, entity.halfWidth, entity.halfHeight});
        }
        return room;
    }

    static ReachAbilities Abilities(const std::set<uint32_t>& powerups)
    {
        ReachAbilities abilities;
        abilities.doubleJump = powerups.count(PlayerMovement::kDoubleJumpBoots) != 0;
        abilities.climb = powerups.count(PlayerMovement::kClimbingGloves) != 0;
        abilities.swim = powerups.count(PlayerMovement::kSwimmingSuit) != 0;
        abilities.toxicSwim = abilities.swim && powerups.count(PlayerMovement::kToxicSuit) != 0;
        return abilities;
    }

    using SolverKey = std::tuple<std::string, RoomKey, bool>;

    // The room's solver of this search, made at its first way in (held:
    // with the gates as they stood before the search's switch).
    RoomSolver& SolverOf(const RoomModel& model, bool held, uint32_t bits, const GateState& gates,
                         std::map<SolverKey, std::unique_ptr<RoomSolver>>& solvers)
    {
        std::unique_ptr<RoomSolver>& solver = solvers[{model.map->name, model.key, held}];
        if (solver == nullptr) {
            ++solved;
            // On a course the course's equipment takes the place of what the
            // player holds.
            const std::set<uint32_t> powerups =
                model.course.empty() ? PowerupsOf(bits) : courseEquipment.at(model.course);
            std::vector<ReachBox> boxes;
            for (const Touch& touch : model.touches)
                boxes.push_back(touch.box);
            solver = std::make_unique<RoomSolver>(MakeRoom(model, powerups, gates.OpenIn(held)), Abilities(powerups),
                                                  boxes);
        }
        return *solver;
    }

    // ---- Following the links --------------------------------------------------------

    const RoomModel* FindRoom(const std::string& mapName, const RoomKey& key) const
    {
        const MapSources* map = sources.FindMap(mapName);
        if (map == nullptr)
            return nullptr;
        const auto found = rooms.find({map->name, key});
        return found != rooms.end() ? &found->second : nullptr;
    }

    // Where an arrival at a named entity of a room stands.
    bool EntityPlace(const RoomModel& room, const std::string& name, int& x, int& y) const
    {
        for (const EntityFacts& entity : room.entities) {
            if (!entity.name.empty() && SameName(entity.name, name)) {
                x = int(std::lround(entity.x));
                y = int(std::lround(entity.y));
                return true;
            }
        }
        return false;
    }

    bool GateOpen(const EntityFacts& entity, uint32_t bits) const
    {
        if (entity.gatePowerup != 0 && !Holds(bits, entity.gatePowerup))
            return false;
        if (entity.gateHearts > 0) {
            int held = 0;
            for (const ItemInfo& item : items)
                held += (item.bit & heartBits & bits) != 0 ? 1 : 0;
            if (held < entity.gateHearts)
                return false;
        }
        return true;
    }

    // A search from the entry with every gate shut, then one from each
    // switch first touched with its group's gates shut, from the place it
    // was touched with them open, and so on until no switch opens more.
    RunResult Run(uint32_t bits, bool withStanding = false)
    {
        RunResult run;
        std::string entryMap;
        RoomKey entryRoom;
        std::vector<SourceProblem> ignored;
        if (!sources.Entry(entryMap, entryRoom, ignored))
            return run;
        if (const MapSources* map = sources.FindMap(entryMap))
            entryMap = map->name;
        std::vector<std::pair<GateState, Arrival>> searches = {
            {GateState{}, Arrival{entryMap, entryRoom, int(kEntryX), int(kEntryY), 0}}};
        // One search per set of open groups, from the first touch that
        // gives it: not searching from the others finds less, never more.
        std::set<std::set<std::string>> begun = {{}};
        for (size_t index = 0; index < searches.size(); ++index) {
            std::vector<std::pair<GateState, Arrival>> opened;
            Search(bits, searches[index].first, searches[index].second, withStanding, run, opened);
            for (auto& next : opened) {
                if (begun.insert(next.first.open).second)
                    searches.push_back(std::move(next));
            }
        }
        return run;
    }

    // What the Player reaches from start with the gates as gates says, into
    // run; a switch of a group still shut, touched, adds to opened the gates
    // with it open and the place it was touched.
    void Search(uint32_t bits, const GateState& gates, const Arrival& start, bool withStanding, RunResult& run,
                std::vector<std::pair<GateState, Arrival>>& opened)
    {
        std::map<SolverKey, std::unique_ptr<RoomSolver>> solvers;
        // Each way in's node in its room's graph, and where ways on lead.
        std::map<Arrival, int> startNodes;
        std::map<SolverKey, WaysOn> waysOn;
        // How much of each solver's result was followed already.
        std::map<SolverKey, size_t> crossingsFollowed;
        std::map<SolverKey, std::set<size_t>> touchesFollowed;
        std::set<Arrival> seen;
        std::deque<Arrival> queue;
        auto arrive = [&](const Arrival& arrival) {
            if (seen.insert(arrival).second)
                queue.push_back(arrival);
        };
        arrive(start);

        while (!queue.empty()) {
            // Every way into the room found so far, solved together.
            const Arrival arrival = queue.front();
            queue.pop_front();
            const RoomModel* model = FindRoom(arrival.map, arrival.room);
            if (model == nullptr)
                continue;
            std::vector<Arrival> batch = {arrival};
            for (auto it = queue.begin(); it != queue.end();) {
                if (it->map == arrival.map && it->room == arrival.room && it->held == arrival.held) {
                    batch.push_back(*it);
                    it = queue.erase(it);
                } else {
                    ++it;
                }
            }
            const std::pair<std::string, RoomKey> roomKey{model->map->name, model->key};
            const SolverKey solverKey{model->map->name, model->key, arrival.held};
            WaysOn& ways = waysOn[solverKey];
            RoomSolver& solver = SolverOf(*model, arrival.held, bits, gates, solvers);
            for (const Arrival& way : batch)
                startNodes[way] = solver.Add({float(way.x), float(way.y), float(way.vy), way.airJumps});
            solver.Run();
            const ReachResult& result = solver.Result();
            if (result.seen)
                run.rooms.insert(roomKey);
            if (!result.refusedWaterRows.empty())
                run.waterRefused[roomKey].insert(result.refusedWaterRows.begin(), result.refusedWaterRows.end());
            const std::vector<bool> touched = result.touched;
            const std::vector<ReachStart> touchedAt = result.touchedAt;
            size_t& followed = crossingsFollowed[solverKey];
            const size_t firstCrossing = followed;
            const std::vector<ReachCrossing> crossings(result.crossings.begin() + long(followed),
                                                       result.crossings.end());
            followed = result.crossings.size();
            for (size_t index = 0; index < touched.size(); ++index) {
                if (!touched[index] || !touchesFollowed[solverKey].insert(index).second)
                    continue;
                run.touched[roomKey].insert(index);
                const Touch& touch = model->touches[index];
                if (touch.kind == Touch::kSwitch) {
                    if (index < touchedAt.size() && gates.open.count(touch.entity->group) == 0)
                        opened.push_back(
                            Opened(gates, gates.OpenIn(arrival.held), *model, touch.entity->group, touchedAt[index]));
                    continue;
                }
                if (touch.kind != Touch::kTeleport) {
                    run.locations.insert(touch.id);
                    continue;
                }
                const EntityFacts& entity = *touch.entity;
                if (!GateOpen(entity, bits))
                    continue;
                const std::string mapName = entity.teleport.map.empty() ? model->map->name : entity.teleport.map;
                const RoomModel* target = FindRoom(mapName, entity.teleport.room);
                if (target == nullptr)
                    continue;
                Arrival next{target->map->name, target->key, int(kEntryX), int(kEntryY), 0};
                if (!entity.teleport.entity.empty())
                    EntityPlace(*target, entity.teleport.entity, next.x, next.y);
                ways.touches[index] = next;
                arrive(next);
            }
            for (size_t index = 0; index < crossings.size(); ++index) {
                auto follow = [&](const Arrival& next) {
                    ways.crossings[firstCrossing + index] = next;
                    arrive(next);
                };
                Cross(*model, crossings[index], arrival.held, run, follow);
            }
        }
        FindTraps(solvers, startNodes, waysOn, start, run);
        if (withStanding) {
            for (const auto& [solverKey, solver] : solvers) {
                for (const auto& spot : solver->Standing())
                    run.standing[{std::get<0>(solverKey), std::get<1>(solverKey)}].insert(spot);
            }
        }
    }

    // The gates once the switch of group is touched at place in model's
    // room, whose region was built with built open: open, but held there.
    static std::pair<GateState, Arrival> Opened(const GateState& gates, const std::set<std::string>& built,
                                                const RoomModel& model, const std::string& group,
                                                const ReachStart& place)
    {
        GateState next;
        next.open = gates.open;
        next.open.insert(group);
        next.heldOpen = built;
        Arrival arrival{model.map->name, model.key, int(std::lround(place.x)), int(std::lround(place.y))};
        arrival.vy = int(std::lround(place.vy));
        arrival.airJumps = place.airJumps;
        arrival.held = true;
        return {std::move(next), arrival};
    }

    // ---- Places with no way out ------------------------------------------------------

    // Places the Player reaches and cannot get out of. In a room: those from
    // which it reaches no way on (a side with a room behind it, a door or pad
    // that opens, the ending) and no death (it respawns at its checkpoint).
    // Across rooms: those from which every way on leads only into rooms of
    // such places, never to a death, the ending or the search's first room
    // again (the entry's, or the switch's that opened its gates: it was
    // reached from the entry with fewer gates open).
    void FindTraps(const std::map<SolverKey, std::unique_ptr<RoomSolver>>& solvers,
                   const std::map<Arrival, int>& startNodes, std::map<SolverKey, WaysOn>& waysOn,
                   const Arrival& entry, RunResult& run) const
    {
        auto roomOf = [](const SolverKey& key) { return std::make_pair(std::get<0>(key), std::get<1>(key)); };
        // Every room's nodes numbered one after another.
        std::map<SolverKey, ReachGraph> graphs;
        std::map<SolverKey, int> offsets;
        int total = 0;
        for (const auto& [roomKey, solver] : solvers) {
            graphs[roomKey] = solver->Graph();
            offsets[roomKey] = total;
            total += int(graphs[roomKey].nodes.size());
        }
        std::vector<std::vector<int>> next(static_cast<size_t>(total));
        std::vector<bool> leads(size_t(total), false);
        // A way in's node; -1 for one the solver could not place (it counts
        // as leading on: nothing is known of it).
        // (Arrivals name their map as the rooms are keyed.)
        auto nodeOf = [&](const Arrival& arrival) {
            const SolverKey roomKey{arrival.map, arrival.room, arrival.held};
            const auto found = startNodes.find(arrival);
            if (found != startNodes.end())
                return found->second >= 0 ? offsets.at(roomKey) + found->second : -1;
            return -1;
        };
        auto linkTo = [&](int from, int to) {
            if (to < 0)
                leads[size_t(from)] = true;
            else
                next[size_t(from)].push_back(to);
        };
        // Back in the first room is back in the world.
        const RoomModel* entryModel = FindRoom(entry.map, entry.room);
        const std::pair<std::string, RoomKey> entryKey{entryModel != nullptr ? entryModel->map->name : "", entry.room};

        for (const auto& [roomKey, graph] : graphs) {
            const RoomModel& model = rooms.at(roomOf(roomKey));
            const WaysOn& ways = waysOn[roomKey];
            const int offset = offsets.at(roomKey);
            // The node each way on leads to, looked up once for the many
            // places that take it.
            std::map<size_t, int> crossingTo;
            std::map<size_t, int> touchTo;
            for (const auto& [index, arrival] : ways.crossings)
                crossingTo[index] = nodeOf(arrival);
            for (const auto& [index, arrival] : ways.touches)
                touchTo[index] = nodeOf(arrival);
            std::vector<std::vector<int>> inRoom(graph.nodes.size());
            std::vector<bool> out(graph.nodes.size(), false);
            for (size_t index = 0; index < graph.nodes.size(); ++index) {
                const ReachNode& node = graph.nodes[index];
                const int at = offset + int(index);
                inRoom[index] = node.next;
                for (int to : node.next)
                    next[size_t(at)].push_back(offset + to);
                out[index] = node.dies;
                leads[size_t(at)] = leads[size_t(at)] || node.dies || roomOf(roomKey) == entryKey;
                // A side with nothing behind it holds the Player: it has no
                // way on recorded.
                for (int crossing : node.crossings) {
                    const auto found = crossingTo.find(size_t(crossing));
                    if (found == crossingTo.end())
                        continue;
                    out[index] = true;
                    linkTo(at, found->second);
                }
                for (int touch : node.touches) {
                    if (model.touches[size_t(touch)].kind == Touch::kEnding) {
                        out[index] = true;
                        leads[size_t(at)] = true;
                    }
                    const auto found = touchTo.find(size_t(touch));
                    if (found == touchTo.end())
                        continue;
                    out[index] = true;
                    linkTo(at, found->second);
                }
            }
            const std::vector<bool> leaves = ReachesAny(inRoom, out);
            const ReachNode* example = nullptr;
            int width = 0;
            for (size_t index = 0; index < graph.nodes.size(); ++index) {
                const ReachNode& node = graph.nodes[index];
                if (leaves[index] || node.kind == ReachNode::kStart)
                    continue;
                // A place to stand names it best.
                if (example == nullptr || (example->kind != ReachNode::kFloor && node.kind == ReachNode::kFloor))
                    example = &node;
                width += node.width;
            }
            if (example != nullptr)
                run.traps[roomOf(roomKey)] = PlaceText(*example) + ", " + std::to_string(width) + " units of places";
        }

        const std::vector<bool> getsBack = ReachesAny(next, leads);
        for (const auto& [roomKey, graph] : graphs) {
            if (run.traps.count(roomOf(roomKey)) != 0)
                continue;
            const int offset = offsets.at(roomKey);
            for (size_t index = 0; index < graph.nodes.size(); ++index) {
                const ReachNode& node = graph.nodes[index];
                if (!getsBack[size_t(offset) + index] && node.kind != ReachNode::kStart) {
                    run.deadEnds[roomOf(roomKey)] = PlaceText(node);
                    break;
                }
            }
        }
    }

    static std::string PlaceText(const ReachNode& node)
    {
        const int x = int(std::lround(node.x));
        const std::string where = std::string(node.wet ? " in water" : "") + " at " + std::to_string(x) + ",";
        if (node.kind == ReachNode::kWall)
            return "holding the wall" + where + std::to_string(int(std::lround(node.y)));
        return "standing" + where + std::to_string(int(std::lround(node.y + GameReachNumbers().halfHeight)));
    }

    // The room a side leads into: its link's, else the map's room behind it;
    // null when there is none.
    const RoomModel* SideTarget(const RoomModel& model, int side) const
    {
        const MapFileEdge& edge = model.map->rooms.at(model.key)->edges[side];
        const RoomKey neighbour{model.key.first + kSideStep[side][0], model.key.second + kSideStep[side][1]};
        const bool named = edge.hasRoom || edge.hasMap || edge.hasEntity || edge.hasPoint;
        const std::string mapName = edge.hasMap ? std::string(edge.map.c_str()) : model.map->name;
        const RoomKey targetKey = edge.hasRoom ? RoomKey{edge.roomX, edge.roomY} : neighbour;
        return (named || model.map->rooms.count(neighbour) != 0) ? FindRoom(mapName, targetKey) : nullptr;
    }

    // held: the Player is still in the region of a search's switch, and
    // stays so over a side into a room of that region.
    template <typename Arrive>
    void Cross(const RoomModel& model, const ReachCrossing& crossing, bool held, RunResult& run, Arrive& arrive)
    {
        const int side = crossing.side;
        const MapFileEdge& edge = model.map->rooms.at(model.key)->edges[side];
        // A closed side has no way on, whatever its link names: the game
        // holds the Player in the room there (or lets it rise out of the
        // picture above a top with no room over it).
        const RoomModel* target = model.closed[size_t(side)] ? nullptr : SideTarget(model, side);
        if (target == nullptr) {
            const auto key = std::make_tuple(model.map->name, model.key, side);
            if (run.escapes.count(key) == 0) {
                char where[96];
                snprintf(where, sizeof(where), "%s %d", side < 2 ? "at x" : "at y", int(std::lround(crossing.along)));
                run.escapes[key] = where;
            }
            return;
        }
        // A way up keeps its rise and a way down its fall (both rounded
        // toward rest, which finds no less than the game: a fall taken as
        // from rest would let an air jump climb higher than any player
        // can); over a side the Player arrives falling from rest. The air
        // jumps used stay used: a flight passed from room to room would
        // otherwise climb without end.
        const bool vertical = side == kEdgeTop || side == kEdgeBottom;
        Arrival next{target->map->name, target->key, 0, 0, vertical ? int(crossing.vy) : 0, crossing.airJumps,
                     held && SameRegion(model, *target)};
        // Over the side into the room behind it, at the same place along it.
        const float inset = 1.0f;
        switch (side) {
        case kEdgeLeft:
            next.x = int(kRoomWidth - inset);
            next.y = int(crossing.along);
            break;
        case kEdgeRight:
            next.x = int(inset);
            next.y = int(crossing.along);
            break;
        case kEdgeTop:
            next.x = int(crossing.along);
            next.y = int(kRoomHeight - inset);
            break;
        default:
            next.x = int(crossing.along);
            next.y = int(inset);
            break;
        }
        // A named entity places the Player on it, standing; a point only
        // lets the side lead on (the game hands the Player over at the same
        // place along the side, moving as it was).
        if (edge.hasEntity) {
            EntityPlace(*target, edge.entity.c_str(), next.x, next.y);
            next.vy = 0;
            next.airJumps = -1;
        }
        arrive(next);
    }

    const CampaignSources& sources;
    const LocationTable& table;
    std::vector<ItemInfo> items;
    uint32_t heartBits = 0;
    CampaignCells cells;
    std::map<std::pair<std::string, RoomKey>, RoomModel> rooms;
    std::map<std::string, std::set<uint32_t>> courseEquipment;
    std::atomic<int> solved{0};
};

// ---- Needs -------------------------------------------------------------------------

// The runs made so far, by the key items held.
using RunCache = std::map<uint32_t, RunResult>;

// One pass of the search for a place's needs over the runs made so far
// (ReachCheck.h). reached says whether a run reaches the place. True with
// its ways when the search is over; false with the held set whose run it
// waits for.
template <typename Reached>
bool FindWays(const std::vector<uint32_t>& elements, uint32_t all, const RunCache& runs, const Reached& reached,
              NeedsWays& ways, uint32_t& wanted)
{
    ways.clear();
    bool missing = false;
    auto reaches = [&](uint32_t held) {
        const auto run = runs.find(held);
        if (run == runs.end()) {
            wanted = held;
            missing = true;
            return false;
        }
        return reached(run->second);
    };
    if (!reaches(all))
        return !missing;
    uint32_t needed = 0;
    for (const uint32_t element : elements) {
        if (!reaches(all & ~element))
            needed |= element;
        if (missing)
            return false;
    }
    for (;;) {
        bool grown = false;
        for (const uint32_t meets : LeastTransversals(ways, elements)) {
            // Without something it cannot do without, it is not reached.
            if ((meets & needed) != 0)
                continue;
            const uint32_t rest = all & ~meets;
            const bool found = reaches(rest);
            if (missing)
                return false;
            if (!found)
                continue;
            uint32_t least = rest;
            if (reaches(needed))
                least = needed;
            for (size_t index = 0; index < elements.size() && least != needed && !missing; ++index) {
                const uint32_t element = elements[index];
                if ((least & element) != 0 && (needed & element) == 0 && reaches(least & ~element))
                    least &= ~element;
            }
            if (missing)
                return false;
            ways.push_back(least);
            grown = true;
            break;
        }
        if (!grown)
            break;
    }
    ways = LeastWays(ways);
    return true;
}

// Rows as runs: "4, 6-10".
std::string RowsText(const std::set<int>& rows)
{
    std::string text;
    for (auto it = rows.begin(); it != rows.end();) {
        const int first = *it;
        int last = first;
        for (++it; it != rows.end() && *it == last + 1; ++it)
            last = *it;
        if (!text.empty())
            text += ", ";
        text += std::to_string(first) + (last != first ? "-" + std::to_string(last) : "");
    }
    return text;
}

void Add(ReachReport& report, const std::string& file, int line, const std::string& map, const RoomKey& room,
         const std::string& what, const std::string& fault)
{
    report.findings.push_back({file, line, map, room, what, fault});
}

// Whether box, in model's room, passes under the minimap while the Player
// stands anywhere it can in the region (every room of it, with every item);
// where is one such place.
bool UnderMinimapFromRegion(const CampaignReach& reach, const RunResult& everything, const RoomModel& model,
                            const ReachBox& box, std::string& where)
{
    for (const auto& [roomKey, other] : reach.rooms) {
        if (!SameRegion(model, other))
            continue;
        const auto standing = everything.standing.find(roomKey);
        if (standing == everything.standing.end())
            continue;
        // The other room's places in this room's units.
        const float offsetX = float((other.key.first - model.key.first) * kRoomWidth);
        const float offsetY = float((other.key.second - model.key.second) * kRoomHeight);
        for (const auto& [x, y] : standing->second) {
            if (!UnderMinimap(box, float(x) + offsetX, float(y) + offsetY, model.regionLeft, model.regionTop,
                              model.regionRight, model.regionBottom))
                continue;
            where = "at " + std::to_string(x) + "," + std::to_string(y) + " of " + RoomText(other.key);
            return true;
        }
    }
    return false;
}

}  // namespace

// The camera keeps the Player within its dead zone of the screen's centre,
// and the screen inside the region: in a room that is its own region the
// screen is the room.
bool UnderMinimap(const ReachBox& box, float viewerX, float viewerY, float regionLeft, float regionTop,
                  float regionRight, float regionBottom)
{
    // Along one axis: the camera centre's range, then whether a centre in
    // it puts [low, high] (the box) over the frame's [from, to] on screen.
    auto along = [](float centre, float half, float viewer, float zone, float screenHalf, float boundLow,
                    float boundHigh, float from, float to) {
        const auto hold = [&](float value) {
            return std::min(std::max(value, boundLow + screenHalf), boundHigh - screenHalf);
        };
        const float cameraLow = hold(viewer - zone);
        const float cameraHigh = hold(viewer + zone);
        // On screen the box lies at [centre - half - camera + screenHalf, ...].
        const float over = centre - half + screenHalf - to;     // the camera must be above this
        const float under = centre + half + screenHalf - from;  // ... and below this
        return cameraHigh > over && cameraLow < under;
    };
    const float frameTop = MinimapFrame::Top();
    return along(box.x, box.halfWidth, viewerX, PlayerMovement::kCameraDeadZoneX, MapFormat::kRoomWidth * 0.5f,
                 regionLeft, regionRight, MinimapFrame::kLeft, MinimapFrame::kLeft + MinimapFrame::kWidth) &&
           along(box.y, box.halfHeight, viewerY, PlayerMovement::kCameraDeadZonePlatformY,
                 MapFormat::kRoomHeight * 0.5f, regionTop, regionBottom, frameTop, frameTop + MinimapFrame::kHeight);
}

bool UnderMinimap(const ReachBox& box, float regionLeft, float regionTop, float regionRight, float regionBottom)
{
    return UnderMinimap(box, box.x, box.y, regionLeft, regionTop, regionRight, regionBottom);
}

std::string ReachFinding::Text() const
{
    std::string text = file + ":" + std::to_string(line) + ": " + map + " " + RoomText(room);
    if (!what.empty())
        text += ", " + what;
    return text + ": " + fault;
}

bool CheckReach(const CampaignSources& sources, const LocationTable& locations, const std::string& definitionsFolder,
                const std::string& tileSetsFolder, ReachReport& report, std::vector<SourceProblem>& problems)
{
    CampaignReach reach(sources, locations);
    if (!reach.Load(definitionsFolder, tileSetsFolder, problems))
        return false;

    // What the runs take away and give: each key item, the heart pieces as
    // one (the doors count them).
    uint32_t all = 0;
    uint32_t hearts = 0;
    std::vector<uint32_t> elements;
    for (const ItemInfo& item : reach.items) {
        all |= item.bit;
        if ((item.bit & reach.heartBits) != 0)
            hearts |= item.bit;
        else
            elements.push_back(item.bit);
    }
    if (hearts != 0)
        elements.push_back(hearts);

    // The places whose needs are searched: the rooms and the locations,
    // each with its test of a run.
    struct Place {
        std::pair<std::string, RoomKey> room;
        const Touch* touch = nullptr;  // null: the room itself
        NeedsWays ways;
        bool done = false;
    };
    std::vector<Place> places;
    for (const auto& entry : reach.rooms) {
        places.push_back({entry.first, nullptr, {}, false});
        for (const Touch& touch : entry.second.touches) {
            if (touch.kind == Touch::kLocation)
                places.push_back({entry.first, &touch, {}, false});
        }
    }

    // Rounds: the runs every place waits for, made side by side (they share
    // nothing but what was loaded), a few at a time, until no place waits.
    RunCache runs;
    std::set<uint32_t> wanted = {all};
    for (const uint32_t element : elements)
        wanted.insert(all & ~element);
    const unsigned threadLimit = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    while (!wanted.empty()) {
        const std::vector<uint32_t> batch(wanted.begin(), wanted.end());
        std::vector<RunResult> results(batch.size());
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t index = next++; index < batch.size(); index = next++)
                results[index] = reach.Run(batch[index], batch[index] == all);
        };
        std::vector<std::thread> threads;
        for (size_t index = 1; index < std::min<size_t>(batch.size(), threadLimit); ++index)
            threads.emplace_back(work);
        work();
        for (std::thread& thread : threads)
            thread.join();
        for (size_t index = 0; index < batch.size(); ++index)
            runs[batch[index]] = std::move(results[index]);
        wanted.clear();
        for (Place& place : places) {
            if (place.done)
                continue;
            const std::pair<std::string, RoomKey>& roomKey = place.room;
            const Touch* touch = place.touch;
            auto reached = [&roomKey, touch](const RunResult& run) {
                return touch == nullptr ? run.rooms.count(roomKey) != 0 : run.locations.count(touch->id) != 0;
            };
            uint32_t waitsFor = 0;
            place.done = FindWays(elements, all, runs, reached, place.ways, waitsFor);
            if (!place.done)
                wanted.insert(waitsFor);
        }
    }
    const RunResult& everything = runs.at(all);
    report.runs = int(runs.size());
    auto runName = [&](uint32_t held) {
        return held == all ? std::string("with every key item") : "without " + NeedsText(NeedsWays{all & ~held});
    };

    // Rule 2, in every run.
    std::map<std::tuple<std::string, RoomKey, int>, std::string> escapes;
    for (const auto& entry : runs)
        escapes.insert(entry.second.escapes.begin(), entry.second.escapes.end());
    for (const auto& [key, where] : escapes) {
        const auto& [mapName, room, side] = key;
        const RoomModel* model = reach.FindRoom(mapName, room);
        if (side == kEdgeTop)
            Add(report, model->map->path, model->line, mapName, room, "",
                std::string("the Player can rise out of the picture through the Top side (") + where +
                    "), which has no room above it");
        else
            Add(report, model->map->path, model->line, mapName, room, "",
                std::string("the Player can leave by the ") + kSideNames[side] + " side (" + where +
                    "), which has no room or link behind it");
    }

    // Places with no way out, in any run (the first that finds one, every
    // item held first, says which).
    std::map<std::pair<std::string, RoomKey>, std::string> traps;
    std::map<std::pair<std::string, RoomKey>, std::string> deadEnds;
    auto gather = [&](const RunResult& run, const std::string& name) {
        for (const auto& [roomKey, where] : run.traps)
            traps.insert({roomKey, where + ", " + name});
        for (const auto& [roomKey, where] : run.deadEnds)
            deadEnds.insert({roomKey, where + ", " + name});
    };
    gather(everything, runName(all));
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        gather(it->second, runName(it->first));
    for (const auto& [roomKey, where] : traps) {
        const RoomModel* model = reach.FindRoom(roomKey.first, roomKey.second);
        Add(report, model->map->path, model->line, roomKey.first, roomKey.second, "",
            "the Player can reach a place from which it reaches no way on, hazard or pit (" + where + ")");
    }
    for (const auto& [roomKey, where] : deadEnds) {
        if (traps.count(roomKey) != 0)
            continue;
        const RoomModel* model = reach.FindRoom(roomKey.first, roomKey.second);
        Add(report, model->map->path, model->line, roomKey.first, roomKey.second, "",
            "the Player can reach a place from which every way on leads only into rooms it cannot get back from (" +
                where + ")");
    }

    // What each place needs, by the place.
    std::map<std::pair<std::string, RoomKey>, const NeedsWays*> roomWays;
    std::map<uint32_t, const NeedsWays*> touchWays;
    for (const Place& place : places) {
        if (place.touch == nullptr)
            roomWays[place.room] = &place.ways;
        else
            touchWays[place.touch->id] = &place.ways;
    }

    report.roomsSolved = reach.solved;
    report.roomsReached = int(everything.rooms.size());
    for (const auto& [roomKey, model] : reach.rooms) {
        const bool reached = everything.rooms.count(roomKey) != 0;
        if (!reached)
            continue;
        // Rule 3 for the room.
        const NeedsWays& found = *roomWays.at(roomKey);
        report.roomWays[roomKey] = found;
        NeedsWays written;
        SourceProblem problem;
        if (LocationTable::RoomNeeds(*model.map, model.key, written, problem) && written != found)
            Add(report, model.map->path, model.line, roomKey.first, model.key, "",
                "written needs \"" + NeedsText(written) + "\", the solver finds \"" + NeedsText(found) + "\"");

        if (model.minimap) {
            const auto standing = everything.standing.find(roomKey);
            if (standing != everything.standing.end()) {
                int count = 0;
                int exampleX = 0;
                int exampleY = 0;
                const ReachNumbers& numbers = GameReachNumbers();
                for (const auto& [x, y] : standing->second) {
                    if (UnderMinimap({float(x), float(y), numbers.halfWidth, numbers.halfHeight}, model.regionLeft,
                                     model.regionTop, model.regionRight, model.regionBottom)) {
                        if (count++ == 0) {
                            exampleX = x;
                            exampleY = y + int(numbers.halfHeight);
                        }
                    }
                }
                if (count > 0)
                    Add(report, model.map->path, model.line, roomKey.first, model.key, "",
                        "the Player stands under the HUD minimap (feet at " + std::to_string(exampleX) + "," +
                            std::to_string(exampleY) + ", " + std::to_string(count) + " places)");
            }
            for (const Touch& touch : model.touches) {
                if (UnderMinimap(touch.box, model.regionLeft, model.regionTop, model.regionRight, model.regionBottom)) {
                    Add(report, touch.file, touch.line, roomKey.first, model.key, touch.text,
                        "lies under the HUD minimap");
                    continue;
                }
                std::string seenFrom;
                if (UnderMinimapFromRegion(reach, everything, model, touch.box, seenFrom))
                    Add(report, touch.file, touch.line, roomKey.first, model.key, touch.text,
                        "lies under the HUD minimap while the Player stands " + seenFrom);
            }
        }
    }

    bool unreached = false;
    for (const auto& [roomKey, model] : reach.rooms) {
        for (const Touch& touch : model.touches) {
            if (touch.kind == Touch::kTeleport || touch.kind == Touch::kSwitch)
                continue;
            if (everything.locations.count(touch.id) == 0) {
                unreached = true;
                Add(report, touch.file, touch.line, roomKey.first, model.key, touch.text,
                    everything.rooms.count(roomKey) != 0
                        ? "its touch box cannot be reached with any set of key items"
                        : "its room cannot be reached with any set of key items");
                continue;
            }
            if (touch.kind != Touch::kLocation)
                continue;
            const NeedsWays& found = *touchWays.at(touch.id);
            report.locationWays[touch.id] = found;
            report.locationNeeds[touch.id] = ManifestNeeds(found);
            for (const LocationEntry& entry : locations.entries) {
                if (entry.id == touch.id && entry.ways != found)
                    Add(report, touch.file, touch.line, roomKey.first, model.key, touch.text,
                        "written needs \"" + NeedsText(entry.ways) + "\", the solver finds \"" + NeedsText(found) +
                            "\"");
            }
        }
    }

    // Where the way may be barred by the overworld's water: nobody steps
    // into it there, whatever they hold.
    if (unreached) {
        for (const auto& [roomKey, rows] : everything.waterRefused) {
            const RoomModel* model = reach.FindRoom(roomKey.first, roomKey.second);
            if (model != nullptr)
                Add(report, model->map->path, model->line, roomKey.first, roomKey.second, "",
                    "no step into its water is taken (rows " + RowsText(rows) +
                        "), whatever the Player holds: the way on may lie past it");
        }
    }
    return true;
}

std::string ReachReportText(const ReachReport& report)
{
    std::string text;
    for (const ReachFinding& finding : report.findings)
        text += finding.Text() + "\n";
    text += "reach: " + std::to_string(report.findings.size()) + " findings; " + std::to_string(report.roomsReached) +
            " rooms reached; " + std::to_string(report.runs) + " runs, " + std::to_string(report.roomsSolved) +
            " room solves\n";
    for (const auto& [id, needs] : report.locationNeeds) {
        char line[64];
        snprintf(line, sizeof(line), "needs %08x %08x ", id, needs);
        const auto ways = report.locationWays.find(id);
        text += line + (ways != report.locationWays.end() ? NeedsText(ways->second) : NeedsText(needs)) + "\n";
    }
    return text;
}

bool ReadFoundNeeds(const std::string& path, std::map<uint32_t, uint32_t>& needs, SourceProblem& problem)
{
    std::string text;
    if (!ReadTextFile(path, text))
        return problem.Set(path, 0, "cannot be read");
    size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string row = text.substr(start, end - start);
        start = end + 1;
        ++line;
        unsigned id = 0;
        unsigned bits = 0;
        if (row.compare(0, 6, "needs ") != 0)
            continue;
        if (sscanf(row.c_str(), "needs %8x %8x", &id, &bits) != 2)
            return problem.Set(path, line, "a needs line without a location and its needs");
        needs[id] = bits;
    }
    return true;
}

void ApplyFoundNeeds(const std::map<uint32_t, uint32_t>& needs, LocationTable& table)
{
    for (LocationEntry& entry : table.entries) {
        const auto found = needs.find(entry.id);
        if (found != needs.end())
            entry.needs = found->second;
    }
}

}  // namespace gamecontent
