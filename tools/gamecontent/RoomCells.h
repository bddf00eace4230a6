#pragma once
// The collision type of each cell of a campaign's rooms, read from the
// tile-set sources its palettes name ("P.bmp" is TILESETS_DIR/P.xml), as the
// game resolves a cell: a static tile's own type, an animated tile's first
// frame, a custom tile's first variant (its second with NoClimb or
// NoEffects, or with the powerup its ghost aura names).
//
// Shared by the reach solver and the checks of the rooms' layouts.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/gamecontent/CampaignSources.h"

namespace gamecontent {

class CampaignCells {
public:
    // Reads the tile sets of every map; false with every problem found (a
    // map whose tile set is missing keeps empty cells for it).
    bool Load(const CampaignSources& sources, const std::string& tileSetsFolder, std::vector<SourceProblem>& problems);

    // A cell outside the room (column -1, row 28, ...) is its neighbour's;
    // a cell of no room is empty.
    uint8_t CellType(const MapSources& map, RoomKey key, int column, int row, const std::set<uint32_t>& powerups) const;

    // Every powerup that turns a custom tile of the campaign to its second
    // variant.
    std::set<uint32_t> Auras() const;

    struct TileRef {
        int column = 0;
        int row = 0;
    };
    struct CustomTileRules {
        uint32_t aura = 0;          // the powerup that turns it to its second variant
        bool alwaysSecond = false;  // NoClimb or NoEffects
        std::vector<TileRef> variants;
    };
    struct TileRules {
        std::vector<std::string> collisionRows;
        std::vector<TileRef> animatedFirstFrames;
        std::vector<CustomTileRules> customTiles;

        uint8_t Collision(int column, int row) const;
    };

private:
    std::map<std::string, std::vector<TileRules>> tileRules;  // by map name, in its palettes' order
};

}  // namespace gamecontent
