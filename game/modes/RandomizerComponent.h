#pragma once
// The player's randomizer switch and seed: for now only what the game object
// asks of it. Reshuffling the key items comes with the randomizer itself.
// Saves nothing yet.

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

    // On: keeps the seed, trimmed of blanks; off: forgets it.
    void ApplySeed(bool enabled, const NString& seedText);
    // A new game starts with the current algorithm; there is one so far.
    void ResetAlgorithmVersion() {}
    bool IsEnabled() const { return enabled; }
    const NString& GetSeed() const { return seed; }

private:
    bool enabled = false;
    NString seed;
};
