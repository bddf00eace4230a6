// The dialogue module's host (see DialogueHost.h) and its default: no sound,
// no string file, see-through boxes.

#include "engine/dialogue/DialogueHost.h"

namespace {

class DefaultDialogueHost final : public NDialogueHost {
public:
    void PlayDialogAudio(DialogAudioCue) override {}
    void SetTimeScale1(float) override {}
    NHashedString GetDialogLocFilename() override { return NHashedString(); }
    bool GetOpaqueDialogBoxes() const override { return false; }
};

DefaultDialogueHost gDefault;

}  // namespace

template <> NHostSlot<NDialogueHost>::Slot NHostSlot<NDialogueHost>::slot = {&gDefault, &gDefault};
