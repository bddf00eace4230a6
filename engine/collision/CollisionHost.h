#pragma once
// What collision and movement ask of the host that runs them: the fixed step's
// clock and length. The game object hands itself in when it takes the core
// slot; until then (tools, tests) the default written beside this interface
// answers, so a caller neither casts nor checks.

class NCollisionHost {
public:
    // The host handed in: the game object while it holds the core slot,
    // otherwise the default (what a tool or a test without a game gets).
    static NCollisionHost& Get() { return *installed; }
    // Hands a host in; null puts the default back.
    static void Install(NCollisionHost* host);

    // The fixed-step clock and the fixed step the run loop is taking, in seconds.
    virtual float GetFixedClock() const = 0;
    virtual float GetStepLength() const = 0;

protected:
    ~NCollisionHost() = default;

private:
    static NCollisionHost* installed;
};
