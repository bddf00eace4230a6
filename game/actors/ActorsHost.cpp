// The actors' host (see ActorsHost.h) and its default: no sound channel, no
// save file, the clock at 0, and the full map, the idle page, the minimap
// flag and the pause suppression go nowhere.

#include "game/actors/ActorsHost.h"

namespace {

class DefaultActorsHost final : public ActorsHost {
public:
    NStreamingAudio_ZOV* GetZuvuvEvedo() override { return nullptr; }
    NString GetSaveFilePath() const override { return NString(); }
    float GetEngineClock() const override { return 0.0f; }
    void ShowFullMap(bool) override {}
    void OpenDemoIdlePage() override {}
    void SetCurrentMapHasMinimap(bool) override {}
    void SuppressPause() override {}
};

DefaultActorsHost gDefault;

}  // namespace

template <> NHostSlot<ActorsHost>::Slot NHostSlot<ActorsHost>::slot = {&gDefault, &gDefault};
