#pragma once
// Checks of the entity definition sources (content/game/definitions) that the
// definition compiler cannot make, because they are about what a definition
// means in play rather than how it is written:
//
//   - a script that deletes its own entity ("delete Self", "delete Context")
//     needs a "Delete" (or "Deletion") node: without one the command finds
//     no delete component and does nothing, so the entity stays for ever;
//   - "render" and "collision" take "enable" or "disable" after the entity:
//     any other word ("false", "off") leaves the entity as it is.
//
// A refusal names the file and the line of the offending element.

#include <string>
#include <vector>

#include "tools/gamecontent/SourceText.h"

namespace gamecontent {

// One definition source; false with the problem when it is refused (or
// cannot be read or parsed).
bool CheckDefinitionSource(const std::string& path, SourceProblem& problem);

// Every ".xml" file of the folder, in name order; checked gets their names.
// False at the first refusal.
bool CheckDefinitionFolder(const std::string& folder, std::vector<std::string>& checked, SourceProblem& problem);

}  // namespace gamecontent
