#pragma once
// The player's randomizer switch and seed: for now only what the game object
// asks of it, and the switch between a generated world and the designed one.
// Saves nothing yet.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/String.h"

class RandomizerComponent : public NSerialComponent {
    DECLARE_RTTI(RandomizerComponent, NSerialComponent)
public:
    RandomizerComponent();
    ~RandomizerComponent() override;

    // "Randomizer"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // On: keeps the seed, trimmed of blanks, and generates the game's world
    // from the hash of its capitals without spaces; off: forgets it and
    // resets the randomizer.
    void ApplySeed(bool enabled, const NString& seedText);
    // A new game starts with the current algorithm; there is one so far.
    void ResetAlgorithmVersion() {}
    bool IsEnabled() const { return enabled; }
    const NString& GetSeed() const { return seed; }
    uint32_t GetSeedHash() const { return seedHash; }

private:
    bool enabled = false;
    uint32_t seedHash = 0;
    NString seed;
};
