// The game modes' host (see ModesHost.h) and its default: an empty location
// map (not randomized) and no achievements.

#include "game/modes/ModesHost.h"

namespace {

class DefaultModesHost final : public ModesHost {
public:
    LocationKeyMap& GetLocationMap() override { return locations; }
    void UpdateAchievements(const NString&) override {}

private:
    LocationKeyMap locations;
};

DefaultModesHost gDefault;

}  // namespace

template <> NHostSlot<ModesHost>::Slot NHostSlot<ModesHost>::slot = {&gDefault, &gDefault};
