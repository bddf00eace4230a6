#pragma once
// What collision and movement ask of the host that runs them: the fixed step's
// clock and length. The game object hands itself in when it takes the core
// slot; until then (tools, tests) the default written beside this interface
// answers, so a caller neither casts nor checks.

#include "engine/foundation/HostSlot.h"

class NCollisionHost : public NHostSlot<NCollisionHost> {
public:
    // The fixed-step clock and the fixed step the run loop is taking, in seconds.
    virtual float GetFixedClock() const = 0;
    virtual float GetStepLength() const = 0;

protected:
    ~NCollisionHost() = default;
};
template <> NHostSlot<NCollisionHost>::Slot NHostSlot<NCollisionHost>::slot;
