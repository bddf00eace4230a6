#include "game/world/HiddenComponent.h"

HiddenComponent::HiddenComponent() {}
HiddenComponent::~HiddenComponent() {}

NHashedString HiddenComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Hidden");
    return Tag;
}

void HiddenComponent::Serialize(NDefFileNode& node) {}

BulletComponent::BulletComponent() {}
BulletComponent::~BulletComponent() {}

NHashedString BulletComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Bullet");
    return Tag;
}

void BulletComponent::Serialize(NDefFileNode& node) {}
