/*
 * Keeps the randomizer's on/off state and seed, and applies them to the host's location map.
 * ReadDef takes the seed and version when both keys exist, then always calls ApplySeed. ApplySeed
 * stores the seed text, hashes its normalised form, and either generates the world from that hash
 * or resets the map through ModesHost. Serialize writes the two keys back only while enabled.
 */
#include "game/modes/RandomizerComponent.h"

#include "engine/foundation/StringUtil.h"
#include "game/modes/ModesHost.h"
#include "game/modes/RandomizerGeneration.h"

RandomizerComponent::RandomizerComponent() {}
RandomizerComponent::~RandomizerComponent() {}

void RandomizerComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString SeedKey("RandomSeedString");
    static const NHashedString VersionKey("AlgorithmVersion");

    NSerialComponent::ReadDef(node);
    // With only one of the two keys present, the current enabled state and seed are kept and
    // applied again.
    if (node.values.exists(SeedKey) && node.values.exists(VersionKey)) {
        enabled = true;
        seedText = node.GetKeyValue(SeedKey);
        algorithmVersion = node.GetKeyValue(VersionKey).ToInt();
    }
    ApplySeed(enabled, seedText);
}

NHashedString RandomizerComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Randomizer");
    return Tag;
}

void RandomizerComponent::Serialize(NDefFileNode& node)
{
    static const NHashedString SeedKey("RandomSeedString");
    static const NHashedString VersionKey("AlgorithmVersion");

    if (!enabled)
        return;
    node.values[SeedKey] = seedText;
    node.values[VersionKey] = NString(FormatTempString("%d", algorithmVersion));
}

NString RandomizerComponent::NormalizeSeed(const NString& text)
{
    NUtilVector<char> bytes;
    const char* source = text.c_str();
    // Length() bytes are scanned, so "ab c" becomes "ABC"; bytes outside a-z pass through
    // untouched.
    for (int i = 0; i < text.Length(); ++i) {
        const char c = source[i];
        if (c != ' ')
            bytes.push(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    }
    bytes.push('\0');
    // count - 1 leaves out the terminator pushed just above.
    const NString normalized(bytes.items, int(bytes.count) - 1);
    bytes.free();
    return normalized;
}

void RandomizerComponent::ApplySeed(bool on, const NString& text)
{
    // The text may be this component's own.
    const NString given = text;
    enabled = on;
    seedText = on ? given : NString();
    // The hash is 0 while off; only the hash, never the raw text, seeds generation.
    seedHash = on ? HashStringPJW(NormalizeSeed(seedText).c_str()) : 0;
    ModesHost& host = ModesHost::Get();
    if (on)
        GenerateRandomizedWorld(host.GetLocationMap(), seedHash);
    else
        ResetRandomizer(host.GetLocationMap());
}
