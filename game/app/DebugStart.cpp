// Debug start points: the component, and the game object's list of them with
// its ordering.

#include "game/app/DebugStart.h"

#include <cstdlib>

#include "engine/entities/LogicCore.h"
#include "engine/foundation/DefFile.h"
#include "game/app/QuorvaneGame.h"

// ============================================================================
// The component
// ============================================================================

DebugStartComponent::DebugStartComponent()
{
    // A component built while no game object exists never joins the list, and its destructor then
    // finds nothing to remove.
    if (QuorvaneGame* game = QuorvaneGame::PeekInstance())
        game->AddDebugStart(GetHandle());
}

DebugStartComponent::~DebugStartComponent()
{
    // RemoveDebugStart matches entries by the pointer their handle resolves to, so the list loses
    // this component's entry even though only its address is passed.
    if (QuorvaneGame* game = QuorvaneGame::PeekInstance())
        game->RemoveDebugStart(this);
}

void DebugStartComponent::ReadDef(const NDefFileNode& node)
{
    NSerialComponent::ReadDef(node);
    // Static, so the key is hashed once and shared by every ReadDef call.
    static const NHashedString PriorityKey("Priority");
    // atoi turns text that is not a number into 0, so a malformed "Priority" reads as 0 rather
    // than failing.
    if (node.values.exists(PriorityKey))
        priority = int32_t(atoi(node.GetKeyValue(PriorityKey).c_str()));
}

NHashedString DebugStartComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("DebugStart");
    return Tag;
}

// Because nothing is written, a saved node carries no "Priority" and ReadDef leaves the value
// alone.
void DebugStartComponent::Serialize(NDefFileNode&) {}

// ============================================================================
// The game object's list
// ============================================================================

void QuorvaneGame::AddDebugStart(NHandle start) { debugStarts.push(start); }

void QuorvaneGame::RemoveDebugStart(const DebugStartComponent* start)
{
    for (uint32_t i = 0; i < debugStarts.count; ++i) {
        if (debugStarts[i].Get() == start) {
            // Erasing shifts the later entries down, and the break stops after the first match, so
            // a handle listed twice keeps its second entry.
            debugStarts.erase(i, 1);
            break;
        }
    }
}

// A positive result puts second ahead of first, so higher priorities sort to the front: priorities
// 3 and 7 give (7 > 3) - (7 < 3) = 1, placing 7 first.
int QuorvaneGame::CompareDebugStartPriority(const NHandle* first, const NHandle* second, void*)
{
    const DebugStartComponent* a = first != nullptr ? FindComponent<DebugStartComponent>(first->Get()) : nullptr;
    const DebugStartComponent* b = second != nullptr ? FindComponent<DebugStartComponent>(second->Get()) : nullptr;
    // A handle whose entity no longer has the component compares equal to everything, so its place
    // after sorting is whatever the sort leaves.
    if (a == nullptr || b == nullptr)
        return 0;
    // Compared, not subtracted: the difference of two far-apart priorities
    // does not fit in an int.
    return (b->priority > a->priority) - (b->priority < a->priority);
}

NHandle QuorvaneGame::FindBestDebugStart()
{
    // An empty list gives a default handle.
    if (debugStarts.count == 0)
        return NHandle();
    // The sort reorders the stored list itself on each call, and entry 0 is then the highest
    // priority.
    debugStarts.sort(CompareDebugStartPriority, nullptr);
    return debugStarts[0];
}
