#pragma once
// The dialogue's host where no game runs: no sound, no string file,
// see-through boxes. The slot's default; a test derives from it to change one
// answer.

#include "engine/dialogue/DialogueHost.h"

class NDefaultDialogueHost : public NDialogueHost {
public:
    void PlayDialogAudio(DialogAudioCue) override {}
    void SetTimeScale1(float) override {}
    NHashedString GetDialogLocFilename() override { return NHashedString(); }
    bool GetOpaqueDialogBoxes() const override { return false; }
};
