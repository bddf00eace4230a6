#pragma once
// A tile set written as XML: its picture and the three side files of the map
// format (game/world/TileSideFileWriter.h).
//
//   <TileSet Image="TownTiles.pxa">      pixel art beside the source, a
//                                         multiple of 8 pixels each way
//     <Collision>                        one <Row> per row of 8 x 8 tiles,
//       <Row>0111...</Row>               one digit (collision type) per tile
//     </Collision>
//     <Animated Name="Water" Period="0.8" RandomPhase="false">
//       <Frame Tile="0,3" /> ...          at least one frame
//     </Animated>
//     <Custom Name="RedAura">
//       <Metadata> elements stored as the tile's XML text </Metadata>
//       <Variant Name="Solid" Tile="4,2" /> <Variant Name="Ghost" Tile="5,2" />
//     </Custom>                           at least two variants
//   </TileSet>
//
// "gamecontent tileset SOURCE PALETTE OUT_DIR" writes, for a source named
// NAME.xml, NAME.bmp (8 bits, indexed into the palette), NAME.col, NAME.cus
// and NAME.ani.

#include <string>

#include "engine/foundation/UtilVector.h"
#include "game/world/TileSideFileWriter.h"
#include "tools/gamecontent/SourceText.h"

class NBitmapImage;

namespace gamecontent {

struct PaletteSource;

struct TileSetSource {
    TileSideCollision collision;
    NUtilVector<TileSideCustomTile> customTiles;
    NUtilVector<TileSideAnimatedTile> animatedTiles;
};

// Reads the source and indexes its picture into image.
bool ReadTileSetSource(const std::string& path, const PaletteSource& palette, TileSetSource& out,
                       NBitmapImage& image, SourceProblem& problem);

// Writes the four files into outFolder.
bool WriteTileSet(const std::string& path, const PaletteSource& palette, const std::string& outFolder,
                  SourceProblem& problem);

}  // namespace gamecontent
