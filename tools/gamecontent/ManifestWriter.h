#pragma once
// ManifestWriter: the randomizer's manifest ("<ID>_RndMnfst.txt") written
// from the location table, so that it always says what the map sources say.
//
// One INI section per location file, named by its id's eight hex digits
// (a shop's offers share their file's section):
//
//     [286b357a]
//     Reqs=10000002            the needs' bits, and 10000000 where a key
//                              item may land
//     Location=on the crystal ledge {Cave 0, 0}
//     MinimapName=CaveMap      the minimap of its area
//     bStable=false
//     NumOps=1                 its offers, and their ids
//     OpsStr=
//
// and one for the ending, marked "Ending=true", with the same keys but the
// offers: the randomizer reads only the locations' sections.

#include <string>

#include "tools/gamecontent/LocationTable.h"

namespace gamecontent {

class ManifestWriter {
public:
    static std::string Text(const LocationTable& table);
    // Through a temporary file; false when it cannot be written.
    static bool Write(const LocationTable& table, const std::string& path);
    // "<ID>_RndMnfst.txt".
    static std::string FileName(const std::string& campaignId);
};

}  // namespace gamecontent
