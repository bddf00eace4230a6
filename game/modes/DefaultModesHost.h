#pragma once
// The game modes' host where no game runs: an empty location map (not
// randomized), no achievements and no per-user folder. The slot's default; a
// test derives from it to change one answer.

#include "game/modes/ModesHost.h"

class DefaultModesHost : public ModesHost {
public:
    LocationKeyMap& GetLocationMap() override { return locations; }
    void UpdateAchievements(const NString&) override {}
    const char* GetLocalAppDataPathName() const override { return nullptr; }

protected:
    LocationKeyMap locations;
};
