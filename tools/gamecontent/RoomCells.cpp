// The collision cells of a campaign's rooms (see RoomCells.h).

#include "tools/gamecontent/RoomCells.h"

#include <memory>

#include "game/world/MapFormat.h"
#include "game/world/PlayerMovement.h"
#include "tools/gamecontent/XmlSource.h"

namespace gamecontent {

namespace {

using namespace MapFormat;

// True only when the attribute is present and parses as a column,row pair; a missing attribute
// fails just as a malformed one does.
bool ParseTile(const std::string* text, CampaignCells::TileRef& tile)
{
    return text != nullptr && ParseIntPair(*text, tile.column, tile.row);
}

// Reads one tile-set source into rules, with each list kept in source order so that an animated or
// custom cell can find its entry by position. It stops at the first animated tile without a first
// frame, or the first variant without a tile, and any rules pushed before that stay in place.
bool LoadTileRules(const std::string& path, CampaignCells::TileRules& rules, SourceProblem& problem)
{
    std::unique_ptr<XmlElement> root;
    if (!LoadXmlSource(path, "TileSet", root, problem))
        return false;
    if (const XmlElement* collision = root->Child("Collision")) {
        // Trimmed so that each character of a row is one column's collision digit, as Collision
        // reads it.
        for (const XmlElement* row : collision->Children("Row"))
            rules.collisionRows.push_back(Trim(row->text));
    }
    for (const XmlElement* animated : root->Children("Animated")) {
        CampaignCells::TileRef first;
        const XmlElement* frame = animated->Child("Frame");
        if (frame == nullptr || !ParseTile(frame->Find("Tile"), first))
            return problem.Set(path, animated->line, "an animated tile needs a first frame");
        rules.animatedFirstFrames.push_back(first);
    }
    for (const XmlElement* custom : root->Children("Custom")) {
        CampaignCells::CustomTileRules tile;
        if (const XmlElement* metadata = custom->Child("Metadata")) {
            if (const XmlElement* ghost = metadata->Child("Ghost")) {
                const std::string* aura = ghost->Find("Aura");
                // Only a Ghost element sets the aura; a custom tile without one keeps aura 0,
                // which CellType and Auras treat as no powerup.
                tile.aura = PlayerMovement::GhostAuraPowerup(aura != nullptr ? aura->c_str() : "");
            }
            tile.alwaysSecond = metadata->Child("NoClimb") != nullptr || metadata->Child("NoEffects") != nullptr;
        }
        for (const XmlElement* variant : custom->Children("Variant")) {
            CampaignCells::TileRef ref;
            if (!ParseTile(variant->Find("Tile"), ref))
                return problem.Set(path, variant->line, "a variant needs its tile");
            tile.variants.push_back(ref);
        }
        // Pushed even when the tile has no variants, so that the index CellType takes from a
        // custom cell's column still lines up.
        rules.customTiles.push_back(tile);
    }
    return true;
}

}  // namespace

// The type is the row's character minus '0'. Rows can differ in length, so the column is checked
// against its own row: asking for column 9 of a 6-character row gives kCollisionEmpty.
uint8_t CampaignCells::TileRules::Collision(int column, int row) const
{
    if (row < 0 || row >= int(collisionRows.size()) || column < 0 || column >= int(collisionRows[size_t(row)].size()))
        return kCollisionEmpty;
    return uint8_t(collisionRows[size_t(row)][size_t(column)] - '0');
}

// Maps each palette name to TILESETS_DIR/stem.xml, then gives every map one TileRules per palette
// name. The Palette attribute comes first and the Palette children follow in order, so a cell's
// tileSet index selects its set. The result is false when this call added any problem; earlier
// entries in problems don't count.
bool CampaignCells::Load(const CampaignSources& sources, const std::string& tileSetsFolder,
                         std::vector<SourceProblem>& problems)
{
    const size_t before = problems.size();
    const XmlElement* palettesNode = sources.campaign->Child("Palettes");
    std::map<std::string, std::string> paletteSources;
    if (palettesNode != nullptr) {
        for (const XmlElement* palette : palettesNode->Children("Palette")) {
            const std::string* name = palette->Find("Name");
            const std::string* src = palette->Find("Src");
            if (name != nullptr && src != nullptr)
                paletteSources[*name] = tileSetsFolder + "/" + StemOf(*src) + ".xml";
        }
    }
    for (const auto& map : sources.maps) {
        std::vector<std::string> names;
        if (const std::string* palette = map->entry->Find("Palette"))
            names.push_back(*palette);
        for (const XmlElement* palette : map->entry->Children("Palette")) {
            if (const std::string* name = palette->Find("Name"))
                names.push_back(*name);
        }
        std::vector<TileRules>& sets = tileRules[map->name];
        for (const std::string& name : names) {
            const auto found = paletteSources.find(name);
            TileRules rules;
            SourceProblem problem;
            // On either failure an empty TileRules is still pushed below, so the later palettes
            // keep their indices and the failed one's cells read as empty.
            if (found == paletteSources.end())
                problems.push_back({sources.path, map->entry->line, "the palette " + name + " has no source"});
            else if (!LoadTileRules(found->second, rules, problem))
                problems.push_back(problem);
            sets.push_back(rules);
        }
    }
    return problems.size() == before;
}

// First moves an out-of-room cell into the neighbouring room by stepping the key. For example,
// column -1 becomes column kRoomColumns-1 of key.first-1, and row kRoomRows becomes row 0 of
// key.second+1. The loops also handle offsets of more than one room.
uint8_t CampaignCells::CellType(const MapSources& map, RoomKey key, int column, int row,
                                const std::set<uint32_t>& powerups) const
{
    while (column < 0) {
        column += kRoomColumns;
        --key.first;
    }
    while (column >= kRoomColumns) {
        column -= kRoomColumns;
        ++key.first;
    }
    while (row < 0) {
        row += kRoomRows;
        --key.second;
    }
    while (row >= kRoomRows) {
        row -= kRoomRows;
        ++key.second;
    }
    const auto room = map.rooms.find(key);
    if (room == map.rooms.end())
        return kCollisionEmpty;
    // The back layer is stored column by column: index column*kRoomRows+row.
    const MapFileCell& cell = room->second->back[column * kRoomRows + row];
    if (cell.column == -1 || cell.row == -1)
        return kCollisionEmpty;
    const auto sets = tileRules.find(map.name);
    // A tileSet index past the map's palettes reads as empty, the same as a map with no tile rules
    // at all.
    if (sets == tileRules.end() || cell.tileSet >= sets->second.size())
        return kCollisionEmpty;
    const TileRules& rules = sets->second[cell.tileSet];
    switch (cell.kind) {
    case kCellStatic:
        return rules.Collision(cell.column, cell.row);
    case kCellAnimated: {
        // For an animated or custom cell, the cell's column is the index into the tile set's
        // animated or custom list, not a sheet position.
        if (cell.column < 0 || size_t(cell.column) >= rules.animatedFirstFrames.size())
            return kCollisionEmpty;
        const TileRef& first = rules.animatedFirstFrames[size_t(cell.column)];
        return rules.Collision(first.column, first.row);
    }
    case kCellCustom: {
        if (cell.column < 0 || size_t(cell.column) >= rules.customTiles.size())
            return kCollisionEmpty;
        const CustomTileRules& custom = rules.customTiles[size_t(cell.column)];
        if (custom.variants.empty())
            return kCollisionEmpty;
        // Variant 1 is used when the tile always shows its second variant or the held powerups
        // include its aura. A tile with a single variant falls back to variant 0.
        size_t variant = custom.alwaysSecond || (custom.aura != 0 && powerups.count(custom.aura) != 0) ? 1 : 0;
        if (variant >= custom.variants.size())
            variant = 0;
        return rules.Collision(custom.variants[variant].column, custom.variants[variant].row);
    }
    default:
        return rules.Collision(0, 0);
    }
}

// The union of every nonzero aura over all maps' tile sets, which is every powerup that can change
// a cell's type.
std::set<uint32_t> CampaignCells::Auras() const
{
    std::set<uint32_t> auras;
    for (const auto& [mapName, sets] : tileRules) {
        for (const TileRules& rules : sets) {
            for (const CustomTileRules& custom : rules.customTiles) {
                if (custom.aura != 0)
                    auras.insert(custom.aura);
            }
        }
    }
    return auras;
}

}  // namespace gamecontent
