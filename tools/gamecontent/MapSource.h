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
//     <Room X="0" Y="0">
//       <Entity Id="0000a001" />     an entity instance placed in the room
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
// folder. A fault (an unknown cell code, a short or long row, a layer
// without 28 rows, a missing definition, a room given twice ...) is refused
// with the source's line.

#include <string>

#include "game/world/MapFileWriter.h"
#include "tools/gamecontent/SourceText.h"

namespace gamecontent {

class MapSourceReader {
public:
    bool Read(const std::string& path, const std::string& definitionsFolder, MapFileData& out,
              SourceProblem& problem);
};

}  // namespace gamecontent
