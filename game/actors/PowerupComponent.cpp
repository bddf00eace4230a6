/*
 * Turns a make and model name pair into a powerup id by a linear scan of a fixed table, and lets a
 * pickup component take its id from its definition's names.
 */
#include "game/actors/PowerupComponent.h"

#include "engine/foundation/String.h"

namespace {

struct PowerupName {
    const char* make;
    uint16_t makeNumber;
    const char* model;
    uint16_t modelNumber;
};

// One entry a model; a make's number is the same in all of its entries.
const PowerupName kPowerupNames[] = {
    {"aura", 1, "red", 1},
    {"aura", 1, "blue", 2},
    {"aura", 1, "green", 3},
    {"aura", 1, "yellow", 4},
    {"boots", 2, "highjump", 1},
    {"boots", 2, "doublejump", 2},
    {"boots", 2, "spiked", 3},
    {"gloves", 3, "climbing", 1},
    {"mask", 4, "hidden", 1},
    {"badge", 5, "pass", 1},
    {"suit", 6, "swimming", 1},
    {"suit", 6, "toxic", 2},
    {"key", 7, "master", 1},
    {"pass", 8, "arc", 1},
    {"pass", 8, "styx", 2},
    {"trinket", 9, "necklace", 1},
};

}  // namespace

uint32_t PowerupIdFromNames(const NString& make, const NString& model)
{
    for (const PowerupName& entry : kPowerupNames) {
        if (make.EqualsNoCase(entry.make) && model.EqualsNoCase(entry.model))
            return uint32_t(entry.makeNumber) << 16 | entry.modelNumber;
    }
    // No table entry can yield 0, since every make number is at least 1, so 0 unambiguously means
    // not found.
    return 0;
}

PowerupComponent::PowerupComponent() {}
PowerupComponent::~PowerupComponent() {}

void PowerupComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString MakeKey("Make");
    static const NHashedString ModelKey("Model");

    NSerialComponent::ReadDef(node);
    // With either key absent, only the base's part of the definition is read.
    if (!node.values.exists(MakeKey) || !node.values.exists(ModelKey))
        return;
    const uint32_t id = PowerupIdFromNames(node.GetKeyValue(MakeKey), node.GetKeyValue(ModelKey));
    // An unknown pair keeps whatever id was already set.
    if (id != 0)
        powerupId = id;
}

NHashedString PowerupComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Powerup");
    return Tag;
}

void PowerupComponent::Serialize(NDefFileNode&) {}
