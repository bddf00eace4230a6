// The borders and likeness of the rooms' collision layouts (see
// LayoutCheck.h).

#include "tools/gamecontent/LayoutCheck.h"

#include <array>
#include <set>

#include "game/world/MapFormat.h"

namespace gamecontent {

namespace {

using namespace MapFormat;

// Cells of a room flattened into one array; CheckRoomLikeness fills it column by column, so the
// cell at (column, row) sits at index column * kRoomRows + row.
constexpr int kRoomCells = kRoomColumns * kRoomRows;
using Layout = std::array<uint8_t, kRoomCells>;

// The powerup sets a cell is read with: none, and each aura alone.
std::vector<std::set<uint32_t>> PowerupStates(const CampaignCells& cells)
{
    // The first state is the empty set, no powerup; each aura then adds a set holding that aura
    // alone, so three auras give four states. Combinations of auras are not read.
    std::vector<std::set<uint32_t>> states(1);
    for (const uint32_t aura : cells.Auras())
        states.push_back({aura});
    return states;
}

// Unlike cells across a room edge that build a face (LayoutCheck.h).
bool Mismatched(uint8_t a, uint8_t b)
{
    // Equal cells, or two solid cells, never count. Of the remaining unlike pairs, only platform
    // against empty is let through, in either order: platform beside empty gives false, while
    // platform beside any other unlike cell gives true unless both are solid.
    if (a == b || (IsSolidCollision(a) && IsSolidCollision(b)))
        return false;
    const bool platformOnEmpty = (a == kCollisionPlatform && b == kCollisionEmpty) ||
                                 (a == kCollisionEmpty && b == kCollisionPlatform);
    return !platformOnEmpty;
}

// Returns the line of the room's element in the map source, or 0 when the map has no element for
// that room, so the problem is still reported without a line.
int LineOf(const MapSources& map, const RoomKey& room)
{
    const auto element = map.roomElements.find(room);
    return element != map.roomElements.end() ? element->second->line : 0;
}

}  // namespace

void CheckRoomBorders(const CampaignSources& sources, const CampaignCells& cells,
                      std::vector<SourceProblem>& problems)
{
    // The powerup states are built once and reused for every edge of every map.
    const std::vector<std::set<uint32_t>> states = PowerupStates(cells);
    for (const auto& map : sources.maps) {
        for (const auto& [room, records] : map->rooms) {
            // The right and bottom edges: each shared edge once.
            for (const bool right : {true, false}) {
                const RoomKey other{room.first + (right ? 1 : 0), room.second + (right ? 0 : 1)};
                if (map->rooms.count(other) == 0)
                    continue;
                // The right edge runs down the rows and the bottom edge across the columns. Near
                // cells come from the room's last column or row, far cells from the neighbour's
                // column or row 0.
                const int length = right ? kRoomRows : kRoomColumns;
                int count = 0;
                int first = -1;
                for (int along = 0; along < length; ++along) {
                    bool unlike = false;
                    // A position counts as unlike if any single powerup state mismatches it. count
                    // therefore counts positions along the edge, not states.
                    for (const std::set<uint32_t>& powerups : states) {
                        const uint8_t near = right ? cells.CellType(*map, room, kRoomColumns - 1, along, powerups)
                                                   : cells.CellType(*map, room, along, kRoomRows - 1, powerups);
                        const uint8_t far = right ? cells.CellType(*map, other, 0, along, powerups)
                                                  : cells.CellType(*map, other, along, 0, powerups);
                        unlike = unlike || Mismatched(near, far);
                    }
                    if (unlike) {
                        ++count;
                        // first keeps the lowest mismatching index. It is reported as a row for a
                        // right edge and as a column for a bottom edge.
                        if (first < 0)
                            first = along;
                    }
                }
                if (count == 0)
                    continue;
                problems.push_back(SourceProblem{
                    map->path, LineOf(*map, room),
                    "the " + std::string(right ? "right" : "bottom") + " edge of room " + RoomText(room) + " of \"" +
                        map->name + "\" and the " + (right ? "left" : "top") + " edge of room " + RoomText(other) +
                        " differ in " + std::to_string(count) + " cell" + (count == 1 ? "" : "s") + " (the first at " +
                        (right ? "row " : "column ") + std::to_string(first) + ")"});
            }
        }
    }
}

void CheckRoomLikeness(const CampaignSources& sources, const CampaignCells& cells,
                       std::vector<SourceProblem>& problems)
{
    struct Entry {
        const MapSources* map;
        RoomKey room;
        Layout layout;
    };
    std::vector<Entry> entries;
    // Likeness is judged only with no powerup, unlike the border check.
    const std::set<uint32_t> none;
    for (const auto& map : sources.maps) {
        for (const auto& [room, records] : map->rooms) {
            Entry entry{map.get(), room, {}};
            for (int column = 0; column < kRoomColumns; ++column) {
                for (int row = 0; row < kRoomRows; ++row)
                    entry.layout[size_t(column * kRoomRows + row)] = cells.CellType(*map, room, column, row, none);
            }
            entries.push_back(entry);
        }
    }
    // Each unordered pair of rooms, across all maps, is compared once with first < second. The
    // problem goes to the later entry in map and room iteration order.
    for (size_t second = 0; second < entries.size(); ++second) {
        for (size_t first = 0; first < second; ++first) {
            int differ = 0;
            // Counting stops once differ reaches kLikeCells, so differ is exact only for pairs
            // that get reported. With kLikeCells at 24, a pair differing in 23 cells is reported
            // as "but for 23", and identical layouts as "but for 0".
            for (int cell = 0; cell < kRoomCells && differ < kLikeCells; ++cell)
                differ += entries[first].layout[size_t(cell)] != entries[second].layout[size_t(cell)] ? 1 : 0;
            if (differ >= kLikeCells)
                continue;
            const Entry& a = entries[first];
            const Entry& b = entries[second];
            problems.push_back(SourceProblem{b.map->path, LineOf(*b.map, b.room),
                                             "room " + RoomText(b.room) + " of \"" + b.map->name +
                                                 "\" has the collision layout of room " + RoomText(a.room) + " of \"" +
                                                 a.map->name + "\" but for " + std::to_string(differ) + " of " +
                                                 std::to_string(kRoomCells) + " cells"});
        }
    }
}

}  // namespace gamecontent
