// The game modes' host (see ModesHost.h) and its default: an empty location
// map (not randomized), no achievements, the render clock at 0 and no
// per-user folder.

#include "game/modes/ModesHost.h"

namespace {

class DefaultModesHost final : public ModesHost {
public:
    LocationKeyMap& GetLocationMap() override { return locations; }
    void UpdateAchievements(const NString&) override {}
    float GetRenderTime() const override { return 0.0f; }
    const char* GetLocalAppDataPathName() const override { return nullptr; }

private:
    LocationKeyMap locations;
};

DefaultModesHost gDefault;

}  // namespace

template <> NHostSlot<ModesHost>::Slot NHostSlot<ModesHost>::slot = {&gDefault, &gDefault};
