#pragma once
// Lets one moving entity shove another. A mover whose pusher can push queues
// a push attempt when its movement step meets an entity whose pusher can be
// pushed; the same step then sweeps each queued entity by its offset and
// empties the queue (NSpatialComponent::UpdateSpatial). Nothing is saved.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

struct PushAttempt {
    NHandle target;  // the entity to push
    NVec3 offset;    // world units, added to its position by a sweep
};

class NPusherComponent : public NSerialComponent {
    DECLARE_RTTI(NPusherComponent, NSerialComponent)
public:
    NPusherComponent();
    ~NPusherComponent() override;

    // "CanPush" and "CanBePushed": "true" in any case sets the flag, any other
    // text clears it; a missing key keeps it.
    void ReadDef(const NDefFileNode& node) override;
    // "Pusher"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    void AddPushAttempt(NHandle target, float x, float y, float z);
    // Empties the queue; its storage stays for the next step.
    void ClearPushAttempts() { pushAttempts.setSize(0); }
    const NUtilVector<PushAttempt>& GetPushAttempts() const { return pushAttempts; }

    bool CanPush() const { return canPush; }
    bool CanBePushed() const { return canBePushed; }
    void SetCanPush(bool can) { canPush = can; }
    void SetCanBePushed(bool can) { canBePushed = can; }

private:
    bool canPush;
    bool canBePushed;
    NUtilVector<PushAttempt> pushAttempts;  // never shrinks
};
