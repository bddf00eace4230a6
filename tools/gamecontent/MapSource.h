#pragma once
// MapSourceReader: a map written as XML, read into the records of the map
// file writer (game/world/MapFileWriter.h).
//
//   <Map Version="4.0" Campaign="HXB" StartX="0" StartY="0">
//     <Legend>                       one character per cell kind
//       <Cell Code="." />            no tile
//       <Cell Code="#" Tile="1,0" TileSet="0" />   a static tile (column, row)
//       <Cell Code="~" Animated="0" />             animated tile 0 of the tile set
//       <Cell Code="R" Custom="0" />               custom tile 0 of the tile set
//     </Legend>
//     <Room X="0" Y="0" Needs="Springheel Boots">   key items the way in needs
//       <Entity Id="0000a001" />     an entity instance placed in the room
//       <Location Id="286b357a" From="HXB_Item_RedAura" At="128,140"
//                 Text="on the crystal ledge" Needs="Red Aura" KeyItem="false" />
//                                    an item location of the randomizer (below)
//       <Back> 28 <Row> of 32 codes </Back>
//       <Fore> ... </Fore>           optional: an empty layer when left out
//       <Edge Side="Right" Kind="1" Room="1,0" Map="Cave" Entity="Arrival"
//             Point="0,0" Door="true" />       sides Top, Bottom, Left, Right
//     </Room>
//     <Region X="0" Y="0" Width="2" Height="1" Colour="#5C94FCFF">
//       <Metadata> elements stored as the region's XML text </Metadata>
//     </Region>
//   </Map>
//
// Every placed entity needs its definition source beside the others,
// "<Campaign>_EntInst_<id as 8 lower-case hex digits>.xml" in the definitions
// folder. A location is placed as an entity instance too; its file is made
// by the build from the definition it names ("<From>.xml" in the definitions
// folder: an item, or a shop) at the point "At". "Text" says where it lies,
// "Needs" what it needs beyond its room's needs, and KeyItem="false" keeps
// key items away from it (LocationTable.h reads them). A fault (an unknown cell code, a short or
// long row, a layer without 28 rows, a missing definition, a room given
// twice ...) is refused with the source's line.

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/MapFileWriter.h"
#include "tools/gamecontent/SourceText.h"

namespace gamecontent {

// A <Location> as the map places it.
struct MapLocationSource {
    uint32_t id = 0;
    int line = 0;
    int roomX = 0;
    int roomY = 0;
    // The definition the file is made from.
    std::string from;
    int x = 0;
    int y = 0;
    std::string text;
    std::string needs;
    bool keyItemAllowed = true;
};

class MapSourceReader {
public:
    bool Read(const std::string& path, const std::string& definitionsFolder, MapFileData& out,
              SourceProblem& problem);

    // The locations of the last map read, in source order.
    const std::vector<MapLocationSource>& Locations() const { return locations; }

private:
    std::vector<MapLocationSource> locations;
};

}  // namespace gamecontent
