#include "engine/entities/DefinedComponent.h"

NDefinedComponent::NDefinedComponent() = default;
NDefinedComponent::~NDefinedComponent() = default;

void NDefinedComponent::ReadDef(const NDefFileNode& node) {}

NSerialComponent::NSerialComponent() = default;
NSerialComponent::~NSerialComponent() = default;

void NSerialComponent::OnPostBuild() {}

void NSerialComponent::SaveSerialData(NDefFileNode& entityNode)
{
    NDefFileNode node;
    node.dummy = false;
    node.name = GetSerialDataTag();
    Serialize(node);
    if (node.values.count > 0 || node.children.count > 0)
        entityNode.children.push(node);
}
