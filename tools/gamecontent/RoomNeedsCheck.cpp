// The map sources' needs against the rooms' ways and the randomizer's table
// (see RoomNeedsCheck.h).

#include "tools/gamecontent/RoomNeedsCheck.h"

#include <cctype>
#include <deque>
#include <map>
#include <set>

#include "game/modes/RandomizerGeneration.h"

namespace gamecontent {

namespace {

// A location whose needs equal exactly this mask is counted toward leastBootsAndGloves; one that
// also needs other bits is not.
constexpr uint32_t kBootsAndGloves = 0x30;
// Any location whose needs include this bit is counted toward leastSeal.
constexpr uint32_t kSealBit = 0x10000;

// A room of a map; maps by their lower-cased names, as links name them in
// any letter case.
using RoomId = std::pair<std::string, RoomKey>;

// Each char is cast to unsigned char before tolower, so bytes above 127 stay defined input.
std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        c = char(tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Eight lower-case hex digits with zero padding: 0x1a gives "0000001a".
std::string IdText(uint32_t id) {
    char text[16];
    snprintf(text, sizeof(text), "%08x", id);
    return text;
}

// CheckReachability builds the graph once, keyed by lower-cased map name and room, and holds each
// room's needs ways, exits, source line and display name.
struct RoomGraph {
    std::map<RoomId, NeedsWays> needs;
    std::map<RoomId, std::vector<RoomId>> exits;
    std::map<RoomId, std::pair<std::string, int>> lines;  // the room's source and line
    std::map<RoomId, std::string> mapNames;

    // The rooms reachable from start through rooms that held meets.
    std::set<RoomId> Reach(const RoomId& start, uint32_t held) const {
        std::set<RoomId> reached;
        std::deque<RoomId> queue;
        const auto startNeeds = needs.find(start);
        // A start whose needs held doesn't meet gives an empty set, so every room checked with
        // that held value is reported.
        if (startNeeds == needs.end() || !MeetsNeeds(held, startNeeds->second))
            return reached;
        reached.insert(start);
        queue.push_back(start);
        while (!queue.empty()) {
            const RoomId room = queue.front();
            queue.pop_front();
            const auto out = exits.find(room);
            if (out == exits.end())
                continue;
            for (const RoomId& next : out->second) {
                const auto nextNeeds = needs.find(next);
                // An exit to a room with no needs entry (one no map defines) is never entered, the
                // same as a room held can't open.
                if (nextNeeds == needs.end() || reached.count(next) != 0 || !MeetsNeeds(held, nextNeeds->second))
                    continue;
                reached.insert(next);
                queue.push_back(next);
            }
        }
        return reached;
    }
};

// Builds the room graph from every map, then for each room tries each way of meeting its needs as
// the held set and searches from the entry with it. Searches are cached by held value in
// reachedWith, so rooms that share a way share one search. A room gets at most one problem: the
// loop breaks after the first way that fails.
void CheckReachability(const CampaignSources& sources, std::vector<SourceProblem>& problems) {
    RoomGraph graph;
    for (const auto& map : sources.maps) {
        for (const auto& room : map->rooms) {
            const RoomId id{Lower(map->name), room.first};
            SourceProblem problem;
            NeedsWays needs;
            // On failure the room still goes into the graph with the default needs, so that its
            // exits and reach are still checked.
            if (!LocationTable::RoomNeeds(*map, room.first, needs, problem))
                problems.push_back(problem);
            graph.needs[id] = needs;
            const auto element = map->roomElements.find(room.first);
            graph.lines[id] = {map->path, element != map->roomElements.end() ? element->second->line : 0};
            graph.mapNames[id] = map->name;
            std::vector<RoomExit> exits;
            sources.Exits(*map, room.first, exits, problems);
            for (const RoomExit& exit : exits)
                graph.exits[id].push_back({Lower(exit.map), exit.room});
        }
    }
    std::string entryMap;
    RoomKey entryRoom;
    // Without an entry no room is checked for reach.
    if (!sources.Entry(entryMap, entryRoom, problems))
        return;
    const RoomId entry{Lower(entryMap), entryRoom};
    std::map<uint32_t, std::set<RoomId>> reachedWith;
    for (const auto& [room, needs] : graph.needs) {
        // Each element of a room's NeedsWays is one held bitmask. A room with two ways, such as
        // either aura, is checked once per way.
        for (const uint32_t held : needs) {
            auto reached = reachedWith.find(held);
            if (reached == reachedWith.end())
                reached = reachedWith.emplace(held, graph.Reach(entry, held)).first;
            if (reached->second.count(room) != 0)
                continue;
            const auto& line = graph.lines[room];
            problems.push_back({line.first, line.second,
                                "room " + RoomText(room.second) + " of \"" + graph.mapNames[room] +
                                    "\" cannot be reached from the entry through rooms whose needs it covers "
                                    "(holding " +
                                    NeedsText(held) + ")"});
            break;
        }
    }
}

}  // namespace

// Each randomizer location key gives a row: the id is the eight hex digits after the file name's
// prefix, and the tier is the opportunity name. Mirror shop ids and each key item's bit and home
// id follow, then the minimum counts.
RoomNeedsTable RandomizerRoomNeedsTable() {
    RoomNeedsTable table;
    NUtilVector<LocationKey> keys;
    BuildRandomizerLocationTable(keys);
    // "HXB_EntInst_" then the id's eight digits.
    constexpr int kIdOffset = 12;
    for (uint32_t index = 0; index < keys.count; ++index) {
        uint32_t id = 0;
        ParseHex32(std::string(NameText(keys[index].file)).substr(kIdOffset, 8), id);
        table.rows.push_back({id, NameText(keys[index].opportunity)});
    }
    for (const char* mirror : kRandomizerMirrorShopIds) {
        uint32_t id = 0;
        ParseHex32(mirror, id);
        table.mirrors.push_back(id);
    }
    NUtilVector<RandomizerKeyItem> items;
    GetRandomizerKeyItems(items);
    for (uint32_t index = 0; index < items.count; ++index) {
        uint32_t home = 0;
        ParseHex32(std::string(NameText(items[index].home.file)).substr(kIdOffset, 8), home);
        table.keyItems.push_back({items[index].bit, home});
    }
    table.leastOpen = 14;
    table.leastBootsAndGloves = 3;
    table.leastSeal = 2;
    table.leastAuraOrSnorkel = 1;
    return table;
}

// The checks run in this order: room reach from the entry, duplicate placements, each row's and
// mirror's offers, locations outside the table, needed bits no item gives, the minimum counts, and
// the single ending. The result is false when any of them added a problem in this call.
bool CheckRoomNeeds(const CampaignSources& sources, const LocationTable& locations, const RoomNeedsTable& table,
                    std::vector<SourceProblem>& problems) {
    const size_t before = problems.size();
    CheckReachability(sources, problems);

    // Each file placed once; the tiers each row and mirror asks for.
    std::map<uint32_t, const LocationEntry*> byId;
    for (const LocationEntry& entry : locations.entries) {
        // emplace keeps the first entry, so a duplicate is reported naming both sources.
        const auto placed = byId.emplace(entry.id, &entry);
        if (!placed.second)
            problems.push_back({entry.source, entry.line,
                                "location " + IdText(entry.id) + " is placed twice (also " + placed.first->second->source +
                                    ":" + std::to_string(placed.first->second->line) + ")"});
    }
    // An id can appear in several rows, one per tier it offers, so each id gathers a set of tiers.
    std::map<uint32_t, std::set<std::string>> tiers;
    for (const RoomNeedsTable::Row& row : table.rows)
        tiers[row.id].insert(row.tier);
    std::set<std::string> shopTiers;
    for (const RoomNeedsTable::Row& row : table.rows) {
        if (!row.tier.empty())
            shopTiers.insert(row.tier);
    }
    // A mirror takes every non-empty tier of the table and replaces any tiers a row gave the same
    // id.
    for (const uint32_t mirror : table.mirrors)
        tiers[mirror] = shopTiers;
    const std::string& campaignFile = sources.path;
    for (const auto& [id, wanted] : tiers) {
        const auto found = byId.find(id);
        if (found == byId.end()) {
            problems.push_back({campaignFile, 0, "no map places the location file " + IdText(id)});
            continue;
        }
        const LocationEntry& entry = *found->second;
        // The entry is a shop when none of its wanted tiers is the plain one. For example, wanted
        // {"A","B"} requires a stable entry with exactly two offers.
        const bool shop = wanted.count("") == 0;
        if (entry.stable != shop || entry.offers.size() != wanted.size()) {
            problems.push_back({entry.source, entry.line,
                                "location " + IdText(id) + " must be " +
                                    (shop ? "a stable shop with the offers of its tiers"
                                          : "an unstable item with one offer")});
            continue;
        }
        for (const LocationOffer& offer : entry.offers) {
            // Each offer's id must be one of the wanted tiers and must be global exactly when the
            // entry is a shop; a shop's offer must also use its own id as global id.
            if (wanted.count(offer.id) == 0 || offer.global != shop || (shop && offer.globalId != offer.id))
                problems.push_back({entry.source, entry.line,
                                    "location " + IdText(id) + " offers \"" + offer.id +
                                        "\", which is not one of its row's offers"});
        }
    }
    for (const LocationEntry& entry : locations.entries) {
        if (tiers.count(entry.id) == 0)
            problems.push_back({entry.source, entry.line,
                                "location " + IdText(entry.id) + " is no file of the randomizer's table"});
    }

    // Every needed bit is given by a key item that has its home here.
    uint32_t given = kReqsAuraOrSnorkel;
    // The aura-or-snorkel bit counts as given no matter where any item's home is. Each other bit
    // counts only when its key item's home location is placed.
    for (const RoomNeedsTable::KeyItem& item : table.keyItems) {
        if (byId.count(item.homeId) != 0)
            given |= item.bit;
    }
    for (const LocationEntry& entry : locations.entries) {
        // The reported bits are those no item gives. For example, needs 0x30 with given 0x10
        // reports "00000020".
        if ((entry.needs & ~given) != 0)
            problems.push_back({entry.source, entry.line,
                                "location " + IdText(entry.id) + " needs bits " + IdText(entry.needs & ~given) +
                                    " that no item of the campaign gives"});
    }

    // Enough places for the key items, counted over the table's rows.
    int open = 0;
    int bootsAndGloves = 0;
    int seal = 0;
    int auraOrSnorkel = 0;
    // Only table rows are counted, not mirrors. The aura-or-snorkel tally is taken before the
    // keyItemAllowed filter, so it includes locations that may not take a key item, while the
    // other three tallies don't.
    for (const RoomNeedsTable::Row& row : table.rows) {
        const auto found = byId.find(row.id);
        if (found == byId.end())
            continue;
        const LocationEntry& entry = *found->second;
        if ((entry.needs & kReqsAuraOrSnorkel) != 0)
            ++auraOrSnorkel;
        if (!entry.keyItemAllowed)
            continue;
        open += entry.needs == 0 ? 1 : 0;
        bootsAndGloves += entry.needs == kBootsAndGloves ? 1 : 0;
        seal += (entry.needs & kSealBit) != 0 ? 1 : 0;
    }
    const struct {
        int count;
        int least;
        const char* what;
    } counts[] = {
        {open, table.leastOpen, "need nothing"},
        {bootsAndGloves, table.leastBootsAndGloves, "need exactly the boots and the gloves"},
        {seal, table.leastSeal, "need the Seal"},
        {auraOrSnorkel, table.leastAuraOrSnorkel, "need Red Aura or Magic Snorkel"},
    };
    for (const auto& count : counts) {
        if (count.count < count.least)
            problems.push_back({campaignFile, 0,
                                std::to_string(count.count) + " locations that may take a key item " + count.what +
                                    ", fewer than " + std::to_string(count.least)});
    }
    if (locations.endings.size() != 1)
        problems.push_back({campaignFile, 0,
                            "the campaign has " + std::to_string(locations.endings.size()) +
                                " endings (an entity placed with Ending=\"true\"), not one"});
    return problems.size() == before;
}

}  // namespace gamecontent
