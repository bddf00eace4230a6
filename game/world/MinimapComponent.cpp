#include "game/world/MinimapComponent.h"

MinimapComponent::MinimapComponent() {}

MinimapComponent::~MinimapComponent()
{
    touchPositions.clear();
}

NHashedString MinimapComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Minimap");
    return Tag;
}

void MinimapComponent::Serialize(NDefFileNode& node) {}

void MinimapComponent::TouchRoom(bool force, bool usePosition, const NVec2& position) {}

void MinimapComponent::SetTouchPosition(uint32_t handleId, const NVec2& position)
{
    touchPositions.insert(position, handleId);
}

bool MinimapComponent::GetTouchPosition(uint32_t handleId, NVec2& out) const
{
    const NUtilMapNode<NVec2, uint32_t>* entry = touchPositions.findDeleteNode(handleId);
    if (entry == nullptr)
        return false;
    out = entry->value;
    return true;
}
