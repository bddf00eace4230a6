#pragma once
// Interacting with a thing in the world ("frobbing" it): talking to a
// townsperson, pulling a lever. The component plays both roles. On the
// acting entity it finds, once per input tick, the one entity in front of it
// that can be interacted with (a sweep of the owner's probe primitive along
// its facing) and draws the button prompt above it; on the target it
// receives the interaction, runs its code hook and fires "OnFrobbed".
//
// The owner's code sets the sweep distance, the probe primitive's name and
// the filter mask after adding the component; none is read from the
// definition. Definition key: "Offset", the prompt's vertical offset (units)
// when this entity is the target. Nothing is saved.
//
// Main thread only; the search is not re-entrant.

#include <cstdint>

#include "engine/entities/CachedControlString.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"

class NEntity;

// Vetoes of the acting side and of the target side; a missing callback passes.
typedef bool (*NFrobCheckCallback)(NEntity* owner, NHandle otherParty);
typedef void (*NFrobbedCallback)(NEntity* owner, NHandle frobber);

class NFrobComponent : public NSerialComponent {
    DECLARE_RTTI(NFrobComponent, NSerialComponent)
public:
    static constexpr uint64_t kDefaultFilterMask = 0x00000000FFFFF7EDull;

    NFrobComponent();
    ~NFrobComponent() override;

    // The base's events, then "Offset".
    void ReadDef(const NDefFileNode& node) override;
    // "Frob"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    virtual void SetCanFrobCallback(NFrobCheckCallback callback) { canFrob = callback; }
    virtual NFrobCheckCallback GetCanFrobCallback() const { return canFrob; }
    virtual void SetCanBeFrobbedByCallback(NFrobCheckCallback callback) { canBeFrobbedBy = callback; }
    virtual NFrobCheckCallback GetCanBeFrobbedByCallback() const { return canBeFrobbedBy; }
    virtual void SetOnFrobbedCallback(NFrobbedCallback callback) { onFrobbed = callback; }
    virtual NFrobbedCallback GetOnFrobbedCallback() const { return onFrobbed; }

    // The target becomes what FindFrobTarget finds (none on a failed search).
    void UpdateTarget();
    // The first candidate of the probe sweep (or, when the sweep hits
    // nothing, of the overlaps at the owner's place), when it has a frob
    // component and both vetoes pass; later candidates are never tried.
    NHandle FindFrobTarget();
    // The target's OnFrobbed with the owner's handle; true when the target
    // still names an object.
    bool Frob();
    bool CanFrob(NHandle target);
    bool CanBeFrobbedBy(NHandle frobber);
    // The hook, then the "OnFrobbed" event (self this component, other the
    // frobber's entity).
    void OnFrobbed(NHandle frobber);
    // Queues the "Interact" control's prompt text, centred above the
    // target's place in the 256 x 224 frame, with the in-game font.
    void DrawFrobPrompt();

    NHandle GetFrobTarget() const { return frobTarget; }
    float GetPromptOffset() const { return promptOffset; }

    float sweepDistance;                 // units
    NHashedString sweepPrimitiveName;    // the owner's probe primitive
    uint64_t filterMask;

private:
    float promptOffset;
    NHandle frobTarget;
    NCachedControlString promptText;
    NFrobCheckCallback canFrob;
    NFrobCheckCallback canBeFrobbedBy;
    NFrobbedCallback onFrobbed;
};

class NCamera;

// Queues the Gameplay control's prompt text in the in-game font, centred in
// the 256 x 224 frame over a world place lifted by rise units, as the camera
// shows it. Nothing without a game or its font.
void QueueControlPrompt(NCachedControlString& text, const NHashedString& control, const NVec3& place,
                        const NCamera& camera, float rise);
