#pragma once
// The actors' host where no game runs: no sound channel, no save file, and the
// full map, the idle page, the minimap flag and the pause suppression go
// nowhere. The slot's default; a test derives from it to change one answer.

#include "game/actors/ActorsHost.h"

class DefaultActorsHost : public ActorsHost {
public:
    NStreamingAudio_ZOV* GetZuvuvEvedo() override { return nullptr; }
    NString GetSaveFilePath() const override { return NString(); }
    void ShowFullMap(bool) override {}
    void OpenDemoIdlePage() override {}
    void SetCurrentMapHasMinimap(bool) override {}
    void SuppressPause() override {}
};
