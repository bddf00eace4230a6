// The game pages' host (see PagesHost.h) and its default: nothing to delete or
// send, no sound group, and a dialogue box setting of its own.

#include "game/menus/PagesHost.h"

namespace {

class DefaultPagesHost final : public GamePagesHost {
public:
    void DeleteSavedGame() override {}
    void ApplyReverbSettings() override {}
    NHashedString GetAudioGroupSFX() override { return NHashedString(); }
    bool& GetOpaqueDialogBoxesVariable() override { return opaqueDialogBoxes; }

private:
    bool opaqueDialogBoxes = false;
};

DefaultPagesHost gDefault;

}  // namespace

template <> NHostSlot<GamePagesHost>::Slot NHostSlot<GamePagesHost>::slot = {&gDefault, &gDefault};
