#pragma once
// Frame animations on an entity's sprite:
//
//     Anim
//       Sequence  Name="Walk" Duration="0.5" Loop="True" StartPlaying="True"
//         Frame  X="0" Y="0" W="16" H="16" DX="4"     (four frames side by side)
//         Mod    NX="-1" NY="0" Dot="0" OX="0" OY="16" (facing left: next row)
//         Finished  (an event node, run each time the sequence ends)
//
// Frames are cut out of the sprite sheet in pixels and kept as fractions of
// it, so the sprite component must come first in the definition; a sheet
// that is not known yet (no sprite, no texture) gives sequences without
// frames or modifiers. "DX" and "DY" count frames along x and y (below 1
// counts as 1); when both exceed 1, column and row advance together. A
// modifier whose direction dotted with the facing reaches "Dot" shifts the
// frame; the facing is the entity's velocity direction, which a callback may
// rewrite. A later sequence of the same name replaces an earlier one; of the
// "StartPlaying" sequences the last one plays.
//
// The clock advances once per drawn frame with the game time step. A
// sequence without frames, or a current name no sequence has, shows the
// whole sheet: offset (0, 0), size (1, 1). Nothing is saved.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

class NEntity;

// A frame's top-left corner and size as fractions of the sheet.
struct AnimFrame {
    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// Applies when normal . facing >= dot; then moves the frame's corner by the offset.
struct AnimMod {
    float normalX = 0.0f;
    float normalY = 0.0f;
    float dot = 0.0f;
    float offsetU = 0.0f;
    float offsetV = 0.0f;
};

struct AnimSequence {
    NUtilVector<AnimFrame> frames;
    NUtilVector<AnimMod> mods;
    float duration = 0.0f;  // seconds for one pass; 0: the clock never wraps
    bool loop = false;
    NUtilVector<NDefFileNode> finished;  // copies, in file order
};

typedef void (*NAnimFacingCallback)(NEntity* owner, NVec2& facing);
typedef void (*NAnimFinishedCallback)(NEntity* owner);

class NAnimComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(NAnimComponent, NSerialComponent)
public:
    NAnimComponent();
    ~NAnimComponent() override;

    void ReadDef(const NDefFileNode& node) override;
    // "Anim"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    virtual void SetFinishedCallback(NAnimFinishedCallback callback);
    virtual NAnimFinishedCallback GetFinishedCallback() const;
    virtual void SetFacingCallback(NAnimFacingCallback callback);
    virtual NAnimFacingCallback GetFacingCallback() const;
    // Advances the clock in the per-frame game pass while playing.
    void PreTick(uint8_t mask, float timeStep) override;
    void Tick(uint8_t, float) override {}

    // Plays the named sequence from its start; the name is not checked.
    void Play(const NHashedString& name);
    // Appends to the named sequence; nothing when there is none.
    void AddMod(const NHashedString& name, const AnimMod& mod);
    // Moves the clock by step seconds: at the end of the sequence it wraps
    // (stopping a sequence that does not loop), then the finished callback and
    // the sequence's "Finished" nodes run once.
    void Advance(float step);
    // A sheet laid out as one strip, filed under the null name: count frames
    // side by side (at least 1), with twoRows the lower half for facing left
    // or standing still; plays at once unless it plays only once.
    void SetUpStrip(int32_t count, bool twoRows, bool once, float duration);
    // Plays on from where the clock stands.
    void Resume();
    void Rewind() { time = 0.0f; }

    // Scale (w, h, 1) x translation (u, v, 0) of the current frame: maps a
    // quad's 0..1 texture coordinates onto the frame.
    NMatrix GetUVMatrix() const;
    NVec2 GetFrameOffset() const;
    NVec2 GetFrameSize() const;
    // trunc(count x time / duration) mod count; 0 without a duration or frames.
    int32_t GetFrameIndex() const;
    int32_t GetFrameCount() const;
    // The current sequence's, 0 when there is none.
    float GetDuration() const;
    // The owner's velocity direction in x and y, as the facing callback leaves it.
    NVec2 GetFacing() const;

    const AnimSequence* FindSequence(const NHashedString& name) const;
    bool IsPlaying() const { return playing; }
    NHashedString GetCurrent() const { return current; }
    float GetTime() const { return time; }

private:
    // The current sequence's frame at the clock, or null.
    const AnimFrame* CurrentFrame() const;

    bool playing;
    NHashedString current;
    float time;  // seconds into the current sequence
    NUtilMap<AnimSequence, NHashedString> sequences;
    NAnimFacingCallback facingCallback;
    NAnimFinishedCallback finishedCallback;
};
