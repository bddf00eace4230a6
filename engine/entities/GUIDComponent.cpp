/*
 * Reads the entity's save key from its definition; until a "GUID" key is read, the key stays
 * kNoGUID.
 */
#include "engine/entities/GUIDComponent.h"

#include "engine/foundation/StringUtil.h"

NGUIDComponent::NGUIDComponent() : guid(kNoGUID) {}
NGUIDComponent::~NGUIDComponent() = default;

void NGUIDComponent::ReadDef(const NDefFileNode& node)
{
    // The base class reads its part first, even for the dummy node.
    NDefinedComponent::ReadDef(node);
    if (node.dummy)
        return;
    static const NHashedString GUIDKey("GUID");
    if (node.values.exists(GUIDKey))
        guid = ParseHexString(node.GetKeyValue(GUIDKey).c_str());
}
