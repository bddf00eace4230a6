#pragma once
// The player's minimap: the rooms seen on each minimap of the campaign. For
// now it holds the positions the "mapfixprep" script command stores for
// "touchmap"; discovery, counting and painting the minimap come with the
// minimap itself. Saves nothing yet.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/Vector.h"

class MinimapComponent : public NSerialComponent {
    DECLARE_RTTI(MinimapComponent, NSerialComponent)
public:
    MinimapComponent();
    ~MinimapComponent() override;

    // "Minimap"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Marks the room at a position (relative to the current room's origin)
    // seen; force repaints a room seen before. Nothing yet.
    void TouchRoom(bool force, bool usePosition, const NVec2& position);

    // A position kept for an entity, by its handle id.
    void SetTouchPosition(uint32_t handleId, const NVec2& position);
    // False when none is kept; out is then unchanged.
    bool GetTouchPosition(uint32_t handleId, NVec2& out) const;

    // Set by room activation: the next touch repaints the room even if it
    // was seen before.
    bool pendingTouch = false;

private:
    NUtilMap<NVec2, uint32_t> touchPositions;
};
