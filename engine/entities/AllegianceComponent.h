#pragma once
// Which side an entity is on. Entities of one team are friends, of different
// teams enemies; the logic core's "Enemy" and "Friend" tokens and the health
// component's hit test ask here. Nothing of it is saved.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"

class NAllegianceComponent : public NSerialComponent {
    DECLARE_RTTI(NAllegianceComponent, NSerialComponent)
public:
    // Team 0 until code chooses one.
    NAllegianceComponent();
    ~NAllegianceComponent() override;

    // "Allegiance"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // False when either is null, else whether the teams differ.
    static bool AreEnemies(const NAllegianceComponent* a, const NAllegianceComponent* b);
    // True when either is null, else whether the teams are equal.
    static bool AreFriends(const NAllegianceComponent* a, const NAllegianceComponent* b);

    int32_t GetTeam() const { return team; }
    void SetTeam(int32_t newTeam) { team = newTeam; }

private:
    int32_t team;
};
