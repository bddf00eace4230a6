#include "game/modes/RandomizerComponent.h"

#include "engine/foundation/StringUtil.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/RandomizerGeneration.h"

namespace {

// a-z to capitals and every space removed; nothing else changes.
NString NormalizeSeed(const NString& seedText)
{
    NString normalized;
    const char* text = seedText.c_str();
    for (int i = 0; i < seedText.Length(); ++i) {
        const char c = text[i];
        if (c == ' ')
            continue;
        const char kept[2] = {c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c, '\0'};
        normalized += kept;
    }
    return normalized;
}

}  // namespace

RandomizerComponent::RandomizerComponent() {}
RandomizerComponent::~RandomizerComponent() {}

NHashedString RandomizerComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Randomizer");
    return Tag;
}

void RandomizerComponent::Serialize(NDefFileNode& node) {}

void RandomizerComponent::ApplySeed(bool on, const NString& seedText)
{
    enabled = on;
    seed = on ? seedText.Trim() : NString();
    seedHash = on ? HashStringPJW(NormalizeSeed(seedText).c_str()) : 0;
    QuorvaneGame* game = QuorvaneGame::PeekInstance();
    if (game == nullptr)
        return;
    if (on)
        GenerateRandomizedWorld(game->locationMap, seedHash);
    else
        ResetRandomizer(game->locationMap);
}
