#pragma once
// The game pages' host where no game runs: nothing to delete or send, no
// sound group, and a dialogue box setting of its own. The slot's default; a
// test derives from it to change one answer.

#include "game/menus/PagesHost.h"

class DefaultPagesHost : public GamePagesHost {
public:
    void DeleteSavedGame() override {}
    void ApplyReverbSettings() override {}
    NHashedString GetAudioGroupSFX() override { return NHashedString(); }
    bool& GetOpaqueDialogBoxesVariable() override { return opaqueDialogBoxes; }

protected:
    bool opaqueDialogBoxes = false;
};
