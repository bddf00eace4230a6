#pragma once
// Tick lists. Objects that need regular updates derive from NTickableEngine or
// NTickableGameFixed and are listed by the one NTickableManager in the tick
// groups their constructor chooses. The run loop drives each group at its own
// point of the frame: Sort, then a PreTick pass, then a Tick pass, so within a
// group every object's first pass runs before any object's second pass.
//
//   group 1: once per frame, engine time step
//   group 2: once per fixed game step, fixed step length
//   group 4: once per frame after the fixed steps, game time step
//
// Classes with another base carry the tickable part as a secondary base; the
// manager holds pointers to that part and owns nothing. Main thread only.
//
// A group is sorted only when it may be out of order: after a registration or
// a priority change. Equal priorities (most of them: the default is 0) tick in
// the order their objects were made, every step and every run alike.

#include <cstdint>

#include "engine/foundation/UtilVector.h"

enum : uint8_t {
    TICKGROUP_ENGINE = 1,
    TICKGROUP_GAME_FIXED = 2,
    TICKGROUP_GAME_FRAME = 4,
};

class NTickableBase {
public:
    // Leaves the groups it joined in its constructor.
    virtual ~NTickableBase();

    NTickableBase(const NTickableBase&) = delete;
    NTickableBase& operator=(const NTickableBase&) = delete;

    // mask: the groups the pass runs for, so an object in groups 2 and 4 can
    // tell the fixed step from the frame visit. timeStep in seconds.
    virtual void PreTick(uint8_t mask, float timeStep) = 0;
    virtual void Tick(uint8_t mask, float timeStep) = 0;

    // Lower priorities tick first; a change shows at the group's next sort.
    virtual int GetPriority() const { return priority; }
    virtual void SetPriority(int newPriority);

    // A suppressed object stays listed but gets neither pass.
    virtual bool GetSuppressTick() const { return suppressTick; }
    virtual void SetSuppressTick(bool suppress) { suppressTick = suppress; }

    uint8_t GetTickGroups() const { return tickGroups; }
    // Counts up from 1 in the order tickables are made: the tie-break of the
    // sort.
    uint64_t GetTickOrder() const { return tickOrder; }

protected:
    // Joins the groups at once: the object is listed before the derived
    // constructors finish, which is safe because no pass runs inside one.
    explicit NTickableBase(uint8_t groups);

private:
    uint8_t tickGroups;
    int priority;
    bool suppressTick;
    uint64_t tickOrder;
};

// Ticked once per frame with the engine time step.
class NTickableEngine : public NTickableBase {
public:
    NTickableEngine();
};

// Ticked in every fixed game step (mask 2) and once per frame with the game
// time step (mask 4).
class NTickableGameFixed : public NTickableBase {
public:
    NTickableGameFixed();
};

class NTickableManager {
public:
    // Created with three empty lists on first use.
    static NTickableManager* GetInstance();
    // Frees the lists and the manager; listed objects are not touched (their
    // destructors later find a fresh, empty manager).
    static void DestroyInstance();

    // Appends the object to each group in mask; registering twice lists it twice.
    void Register(NTickableBase* object, uint8_t mask);
    // Removes the first listing of the object from each group in mask.
    void Unregister(NTickableBase* object, uint8_t mask);

    // Orders each group in mask by ascending priority, equal priorities in
    // the order their objects were made. A group already in order is left
    // alone.
    void Sort(uint8_t mask);
    // Called by SetPriority: every group sorts again at its next Sort.
    void PriorityChanged();

    // A group's list as it stands (empty for an unknown group).
    const NUtilVector<NTickableBase*>& GetTickList(uint8_t group);

    // Visit groups 1, 2 and 4 in that order when set in mask. Each walk re-reads
    // its list at every step: an object registered during the pass is visited
    // in it, and removing an entry at or before the current one skips the entry
    // that moves into its place.
    void PreTick(uint8_t mask, float timeStep);
    void Tick(uint8_t mask, float timeStep);

private:
    NTickableManager() = default;
    ~NTickableManager();
    NTickableManager(const NTickableManager&) = delete;
    NTickableManager& operator=(const NTickableManager&) = delete;

    NUtilVector<NTickableBase*>* GetList(uint8_t group);
    void RunPass(uint8_t mask, float timeStep, bool secondPass);

    NUtilVector<NTickableBase*> engineList;
    NUtilVector<NTickableBase*> gameFixedList;
    NUtilVector<NTickableBase*> gameFrameList;
    // Groups whose list may be out of order (bits as in the masks).
    uint8_t unsortedGroups = 0;
};
