#pragma once
// What the actor tests share: reading the player's saved progress back out of
// the save store.

#include <string>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "game/actors/Player.h"

namespace actortest {

// The value text of the player's saved datum of that name (any case), or
// "(missing)".
inline std::string SavedDatum(const char* name)
{
    const NDefFileNode& saved = NSerialResource::GetInstance()->GetSerialNode(Player::kGUID);
    for (NDefFileChildIter datum(saved.GetChildByName(NHashedString("Data")), NHashedString("Datum"));
         datum.IsValid(); datum.Next()) {
        if (datum.Get().GetKeyValue(NHashedString("Name")).EqualsNoCase(name))
            return datum.Get().GetKeyValue(NHashedString("Value")).c_str();
    }
    return "(missing)";
}

}  // namespace actortest
