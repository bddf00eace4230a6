// The tick manager and the tickable bases.

#include "engine/foundation/TickMgr.h"

namespace {

NTickableManager* gTickableManager = nullptr;

const uint8_t kTickGroups[] = {TICKGROUP_ENGINE, TICKGROUP_GAME_FIXED, TICKGROUP_GAME_FRAME};

// The next tickable's place in the order of making.
uint64_t gNextTickOrder = 1;

// Compared, not subtracted: a difference of extreme priorities would overflow.
// Equal priorities go by the order of making, so an object whose priority
// changes and changes back returns to its old place.
int ComparePriority(NTickableBase* const* first, NTickableBase* const* second, void*)
{
    const int a = (*first)->GetPriority();
    const int b = (*second)->GetPriority();
    if (a != b)
        return a < b ? -1 : 1;
    const uint64_t madeA = (*first)->GetTickOrder();
    const uint64_t madeB = (*second)->GetTickOrder();
    return (madeA > madeB) - (madeA < madeB);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tickable bases
// ---------------------------------------------------------------------------

NTickableBase::NTickableBase(uint8_t groups)
    : tickGroups(groups), priority(0), suppressTick(false), tickOrder(gNextTickOrder++)
{
    NTickableManager::GetInstance()->Register(this, tickGroups);
}

NTickableBase::~NTickableBase()
{
    NTickableManager::GetInstance()->Unregister(this, tickGroups);
}

void NTickableBase::SetPriority(int newPriority)
{
    if (newPriority == priority)
        return;
    priority = newPriority;
    NTickableManager::GetInstance()->PriorityChanged();
}

NTickableEngine::NTickableEngine() : NTickableBase(TICKGROUP_ENGINE)
{
}

NTickableGameFixed::NTickableGameFixed() : NTickableBase(TICKGROUP_GAME_FIXED | TICKGROUP_GAME_FRAME)
{
}

// ---------------------------------------------------------------------------
// NTickableManager
// ---------------------------------------------------------------------------

NTickableManager* NTickableManager::GetInstance()
{
    if (gTickableManager == nullptr)
        gTickableManager = new NTickableManager();
    return gTickableManager;
}

void NTickableManager::DestroyInstance()
{
    if (gTickableManager == nullptr)
        return;
    delete gTickableManager;
    gTickableManager = nullptr;
}

NTickableManager::~NTickableManager()
{
    engineList.free();
    gameFixedList.free();
    gameFrameList.free();
}

NUtilVector<NTickableBase*>* NTickableManager::GetList(uint8_t group)
{
    switch (group) {
    case TICKGROUP_ENGINE: return &engineList;
    case TICKGROUP_GAME_FIXED: return &gameFixedList;
    case TICKGROUP_GAME_FRAME: return &gameFrameList;
    default: return nullptr;
    }
}

const NUtilVector<NTickableBase*>& NTickableManager::GetTickList(uint8_t group)
{
    static const NUtilVector<NTickableBase*> none;
    const NUtilVector<NTickableBase*>* list = GetList(group);
    return list != nullptr ? *list : none;
}

void NTickableManager::Register(NTickableBase* object, uint8_t mask)
{
    for (uint8_t group : kTickGroups) {
        if (mask & group) {
            GetList(group)->push(object);
            unsortedGroups |= group;
        }
    }
}

// Removal keeps the order of the rest, so a sorted list stays sorted.
void NTickableManager::Unregister(NTickableBase* object, uint8_t mask)
{
    for (uint8_t group : kTickGroups) {
        if (mask & group)
            GetList(group)->eraseElement(object);
    }
}

void NTickableManager::Sort(uint8_t mask)
{
    for (uint8_t group : kTickGroups) {
        if ((mask & group) == 0 || (unsortedGroups & group) == 0)
            continue;
        // Without scratch memory the group stays marked and sorts next time.
        if (GetList(group)->stableSort(ComparePriority, nullptr))
            unsortedGroups &= uint8_t(~group);
    }
}

void NTickableManager::PriorityChanged()
{
    unsortedGroups = TICKGROUP_ENGINE | TICKGROUP_GAME_FIXED | TICKGROUP_GAME_FRAME;
}

void NTickableManager::PreTick(uint8_t mask, float timeStep)
{
    RunPass(mask, timeStep, false);
}

void NTickableManager::Tick(uint8_t mask, float timeStep)
{
    RunPass(mask, timeStep, true);
}

void NTickableManager::RunPass(uint8_t mask, float timeStep, bool secondPass)
{
    for (uint8_t group : kTickGroups) {
        if ((mask & group) == 0)
            continue;
        const NUtilVector<NTickableBase*>& list = *GetList(group);
        // Count and array are read afresh each step: passes may add or remove.
        for (uint32_t index = 0; index < list.count; ++index) {
            NTickableBase* object = list.items[index];
            if (object->GetSuppressTick())
                continue;
            if (secondPass)
                object->Tick(mask, timeStep);
            else
                object->PreTick(mask, timeStep);
        }
    }
}
