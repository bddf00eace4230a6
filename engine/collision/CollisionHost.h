#pragma once
// What collision and movement ask of the host that runs them: the fixed
// step's clock and length. The game object implements it and sits in the
// core slot; without a host (tools, tests) both are 0.

class NCollisionHost {
public:
    // The host in the core slot, or null.
    static NCollisionHost* PeekInstance();

    // The fixed-step clock and the fixed step the run loop is taking, in seconds.
    virtual float GetFixedClock() const = 0;
    virtual float GetStepLength() const = 0;

protected:
    ~NCollisionHost() = default;
};
