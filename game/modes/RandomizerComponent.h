#pragma once
// RandomizerComponent: on the player, whether the game is randomized and by
// which seed. Turning it on with a seed text generates the world for the
// seed's hash; turning it off resets the randomizer to the designed game.
// Only the seed text and the algorithm version are saved: reading them back
// generates the same world again.
//
// Saved node "Randomizer", written only while on: "RandomSeedString" (the
// seed exactly as chosen or typed) and "AlgorithmVersion" ("%d").
//
// Main thread only.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/String.h"

class RandomizerComponent : public NSerialComponent {
    DECLARE_RTTI(RandomizerComponent, NSerialComponent)
public:
    // The generation algorithm of this program. A save of an older one made
    // its world differently (the title screen warns before continuing it).
    static constexpr int32_t kAlgorithmVersion = 15;

    // Off, no seed, the current version.
    RandomizerComponent();
    ~RandomizerComponent() override;

    // The named events; then, when the node holds both "RandomSeedString"
    // and "AlgorithmVersion", on with that seed and version. Either way the
    // state is applied again: a save without the node keeps an unrandomized
    // game unrandomized (and resets it), and a randomized new game keeps its
    // seed through the reload inside campaign loading.
    void ReadDef(const NDefFileNode& node) override;
    // "Randomizer"
    NHashedString GetSerialDataTag() const override;
    // The seed and the version while on; nothing while off.
    void Serialize(NDefFileNode& node) override;

    // On: keeps the seed text as given and generates the world from the hash
    // of its normalised form; off: forgets the seed and resets the
    // randomizer. Generation keeps cached definitions: switching seeds goes
    // through an off first.
    void ApplySeed(bool enabled, const NString& seedText);
    // Every new game starts at the current version.
    void ResetAlgorithmVersion() { algorithmVersion = kAlgorithmVersion; }

    bool IsEnabled() const { return enabled; }
    // The seed text as chosen or typed.
    const NString& GetSeed() const { return seedText; }
    uint32_t GetSeedHash() const { return seedHash; }
    int32_t GetAlgorithmVersion() const { return algorithmVersion; }

    // a-z as capitals and every space removed; no other byte changes.
    static NString NormalizeSeed(const NString& seedText);

private:
    bool enabled = false;
    // HashStringPJW of the normalised seed: the generator's seed.
    uint32_t seedHash = 0;
    NString seedText;
    int32_t algorithmVersion = kAlgorithmVersion;
};
