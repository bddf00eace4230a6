#pragma once
// Named countdown timers declared in an entity's definition:
//
//     Timer
//       Timer  Name="Blink" Duration="0.5" Looping="true"
//         OnElapsed  (an event node: "Action" and "Query" children)
//
// Timers start stopped; script commands start, stop, reset and pause them by
// name. A running timer counts down on the fixed game step; when it runs out
// its "OnElapsed" node runs with the owner as self, and it keeps running only
// when it loops. A step that spans several periods elapses once and carries
// the surplus into the next period. Nothing is saved.
//
// Any operation on a name the component does not hold creates that timer
// with no duration (-1), which never elapses.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/UtilMap.h"

struct TimerRecord {
    NDefFileNode onElapsed;
    float duration = -1.0f;   // seconds; negative: none set
    float remaining = -1.0f;  // seconds; negative: never started
    bool running = false;
    bool looping = false;

    // One step of dt seconds; true when the timer ran out in it. Only a
    // running timer with a duration above 0 moves.
    bool Advance(float dt);
};

class NTimerComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(NTimerComponent, NSerialComponent)
public:
    NTimerComponent();
    ~NTimerComponent() override;

    // Reads every "Timer" child that has a "Name"; a name given twice updates
    // the same timer.
    void ReadDef(const NDefFileNode& node) override;
    // "Timer"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;
    // Advances every timer on the fixed step and runs the elapsed ones in
    // ascending order of their name ids.
    void PreTick(uint8_t mask, float timeStep) override;
    void Tick(uint8_t mask, float timeStep) override;

    // Runs the timer; from its full duration when it never ran or restart
    // is set, else from the time it had left.
    void StartTimer(const NHashedString& name, bool restart);
    // Stops it and fills it up to its duration.
    void StopTimer(const NHashedString& name);
    // Fills it up to its duration; running or not stays as it was.
    void ResetTimer(const NHashedString& name);
    // Toggles running: a second pause resumes.
    void PauseTimer(const NHashedString& name);
    // The time already elapsed carries over into the new duration.
    void SetTimerDuration(const NHashedString& name, float seconds);
    void SetTimerLooping(const NHashedString& name, bool looping);
    void SetTimerOnElapsed(const NHashedString& name, const NDefFileNode& node);

    // The timer of that name, or null; creates nothing.
    const TimerRecord* FindTimer(const NHashedString& name) const;

private:
    NUtilMap<TimerRecord, NHashedString> timers;
};
