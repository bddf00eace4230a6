#pragma once
// What the dialogue asks of the host that runs it, beyond the entities' host
// (which also answers the engine step the text types by): the sound cues, the
// time scale the box holds gameplay with, the string file of the lines, and
// whether boxes are opaque. The game object hands itself in when it takes the
// core slot; until then (tools, tests) the default written beside this
// interface answers, so a caller neither casts nor checks.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/HostSlot.h"

enum DialogAudioCue : int32_t;

class NDialogueHost : public NHostSlot<NDialogueHost> {
public:
    virtual void PlayDialogAudio(DialogAudioCue cue) = 0;
    // Gameplay's time scale: 0 holds the game while a box is open.
    virtual void SetTimeScale1(float scale) = 0;
    // The string file of the dialogue lines.
    virtual NHashedString GetDialogLocFilename() = 0;
    // The "OpaqueDialogBoxes" setting.
    virtual bool GetOpaqueDialogBoxes() const = 0;

protected:
    ~NDialogueHost() = default;
};
template <> NHostSlot<NDialogueHost>::Slot NHostSlot<NDialogueHost>::slot;
