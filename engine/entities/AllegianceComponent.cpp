/*
 * Answers team questions between two allegiance components; the serial tag is fixed and
 * serialization writes nothing, so a team set in code is not saved.
 */
#include "engine/entities/AllegianceComponent.h"

NAllegianceComponent::NAllegianceComponent() : team(0) {}
NAllegianceComponent::~NAllegianceComponent() = default;

NHashedString NAllegianceComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagAllegiance("Allegiance");
    return StdTagAllegiance;
}

void NAllegianceComponent::Serialize(NDefFileNode&) {}

bool NAllegianceComponent::AreEnemies(const NAllegianceComponent* a, const NAllegianceComponent* b)
{
    return a != nullptr && b != nullptr && a->team != b->team;
}

bool NAllegianceComponent::AreFriends(const NAllegianceComponent* a, const NAllegianceComponent* b)
{
    // A null side counts as friendly, so exactly one of AreFriends and AreEnemies is true for any
    // pair.
    return a == nullptr || b == nullptr || a->team == b->team;
}
