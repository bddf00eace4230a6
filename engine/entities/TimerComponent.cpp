/*
 * Counts down named timers kept in one map from hashed name to TimerRecord. Each record holds its
 * duration, time left, running and looping flags and a copy of its "OnElapsed" node. ReadDef and
 * the start, stop, reset, pause and set calls reach a record through the map's subscript, so each
 * works on a new record when the name is unknown; FindTimer and the tick only look names up. On
 * the fixed game step PreTick lists the names, advances each record through TimerRecord::Advance
 * and runs the node of each that ran out. After each run it checks the component's handle, because
 * a script may add timers or destroy the component.
 */
#include "engine/entities/TimerComponent.h"

#include <cmath>

#include "engine/entities/Entity.h"

// ============================================================================
// TimerRecord
// ============================================================================

bool TimerRecord::Advance(float dt)
{
    // Stopped timers and a duration of -1 (unset), 0 or NaN never move: the negated comparison is
    // also true for NaN.
    if (!running || !(duration > 0.0f))
        return false;
    remaining -= dt;
    if (remaining > 0.0f)
        return false;
    // Topped up past 0 by whole periods at once: a remainder, not a loop, so a
    // tiny duration cannot hold up the step. Reaching exactly 0 counts as run
    // out and gives a full period.
    const float overshoot = std::fmod(-remaining, duration);
    remaining = duration - overshoot;
    // A timer that does not loop stops with its next period already under way, so StartTimer
    // without restart resumes from that remainder.
    running = looping;
    return true;
}

// ============================================================================
// NTimerComponent
// ============================================================================

NTimerComponent::NTimerComponent() = default;

NTimerComponent::~NTimerComponent()
{
    timers.clear();
}

void NTimerComponent::ReadDef(const NDefFileNode& node)
{
    NSerialComponent::ReadDef(node);
    static const NHashedString TimerTag("Timer");
    static const NHashedString NameKey("Name");
    static const NHashedString DurationKey("Duration");
    static const NHashedString LoopingKey("Looping");
    static const NHashedString OnElapsedTag("OnElapsed");
    for (NDefFileChildIter it(node, TimerTag); it.IsValid(); it.Next()) {
        const NDefFileNode& timer = it.Get();
        if (!timer.values.exists(NameKey))
            continue;
        const NHashedString name(timer.GetKeyValue(NameKey).c_str());
        // Duration is applied before the rest; on a timer never started its remaining time becomes
        // the full duration.
        if (timer.values.exists(DurationKey))
            SetTimerDuration(name, timer.GetKeyValue(DurationKey).ToFloat());
        if (timer.values.exists(LoopingKey))
            SetTimerLooping(name, timer.GetKeyValueBool(LoopingKey));
        const NDefFileNode& onElapsed = timer.GetChildByName(OnElapsedTag);
        // A missing "OnElapsed" comes back as the dummy node and keeps any node set before.
        if (!onElapsed.dummy)
            SetTimerOnElapsed(name, onElapsed);
    }
}

NHashedString NTimerComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagTimer("Timer");
    return StdTagTimer;
}

void NTimerComponent::Serialize(NDefFileNode&) {}

void NTimerComponent::PreTick(uint8_t mask, float timeStep)
{
    if ((mask & TICKGROUP_GAME_FIXED) == 0)
        return;
    // The names first: an "OnElapsed" script may add timers, which rebuilds
    // the map under a running walk. Each name is looked up again (never
    // inserted), and its node runs from a copy.
    NUtilVector<NHashedString> names;
    for (NUtilMapIter<TimerRecord, NHashedString> it(timers); it.isValid(); it.next())
        names.push(it.current->key);
    // The owner is the script's self, a null handle without an owner; the component's own handle
    // tells below whether the script destroyed it.
    const NHandle self = GetOwner() != nullptr ? GetOwner()->GetHandle() : NHandle();
    const NHandle component = GetHandle();
    for (uint32_t i = 0; i < names.count; ++i) {
        NUtilMapNode<TimerRecord, NHashedString>* entry = timers.findDeleteNode(names[i]);
        if (entry == nullptr || !entry->value.Advance(timeStep))
            continue;
        // A copy, so the node being run survives a script that replaces or removes this timer's
        // record.
        const NDefFileNode script(entry->value.onElapsed);
        RunEventNode(script, self, NHandle());
        // The script may have destroyed this component with its entity; the
        // timers left are gone with it.
        if (component.Get() == nullptr)
            return;
    }
}

void NTimerComponent::Tick(uint8_t, float) {}

void NTimerComponent::StartTimer(const NHashedString& name, bool restart)
{
    TimerRecord& timer = timers[name];
    timer.running = true;
    // Example: duration 2 with 0.5 left resumes from 0.5 unless restart is set; a timer with no
    // duration keeps -1 and stays still.
    if (timer.remaining < 0.0f || restart)
        timer.remaining = timer.duration;
}

void NTimerComponent::StopTimer(const NHashedString& name)
{
    TimerRecord& timer = timers[name];
    timer.running = false;
    timer.remaining = timer.duration;
}

void NTimerComponent::ResetTimer(const NHashedString& name)
{
    TimerRecord& timer = timers[name];
    timer.remaining = timer.duration;
}

void NTimerComponent::PauseTimer(const NHashedString& name)
{
    TimerRecord& timer = timers[name];
    timer.running = !timer.running;
}

void NTimerComponent::SetTimerDuration(const NHashedString& name, float seconds)
{
    TimerRecord& timer = timers[name];
    // Example: duration 2 with 0.5 left (1.5 elapsed) set to 3 leaves 1.5; set to 1 it leaves
    // -0.5, which StartTimer treats as never started and Advance, when running, as already run
    // out.
    if (timer.remaining < 0.0f)
        timer.remaining = seconds;
    else
        timer.remaining = seconds - (timer.duration - timer.remaining);
    timer.duration = seconds;
}

void NTimerComponent::SetTimerLooping(const NHashedString& name, bool looping)
{
    timers[name].looping = looping;
}

void NTimerComponent::SetTimerOnElapsed(const NHashedString& name, const NDefFileNode& node)
{
    timers[name].onElapsed = node;
}

const TimerRecord* NTimerComponent::FindTimer(const NHashedString& name) const
{
    // A plain lookup that inserts nothing, so an unknown name gives null.
    const NUtilMapNode<TimerRecord, NHashedString>* entry = timers.findDeleteNode(name);
    return entry != nullptr ? &entry->value : nullptr;
}
