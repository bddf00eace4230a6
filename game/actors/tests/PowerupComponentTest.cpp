// Powerup ids from a pickup's definition: the table of makes and models,
// letter case ignored, and the pairs that name nothing.

#include <gtest/gtest.h>

#include "engine/entities/tests/EntityTestSupport.h"
#include "game/actors/PowerupComponent.h"

namespace {

// Each row reads into a fresh component, so no id carries over from an earlier row; a missing key,
// an unknown make, or a model belonging to another make must each give 0.
TEST(PowerupComponentTest, MakeAndModelGiveTheTablesIdOrNothing)
{
    struct Case {
        KeyValues keys;
        // Expected id for the pair, where 0 means the pair named nothing.
        uint32_t id;
    };
    const Case cases[] = {
        {{{"Make", "Boots"}, {"Model", "DoubleJump"}}, 0x20002u},
        {{{"Make", "BOOTS"}, {"Model", "doublejump"}}, 0x20002u},
        {{{"Make", "aura"}, {"Model", "Yellow"}}, 0x10004u},
        {{{"Make", "gloves"}, {"Model", "climbing"}}, 0x30001u},
        {{{"Make", "suit"}, {"Model", "swimming"}}, 0x60001u},
        {{{"Make", "pass"}, {"Model", "arc"}}, 0x80001u},
        {{{"Make", "pass"}, {"Model", "styx"}}, 0x80002u},
        {{{"Make", "trinket"}, {"Model", "necklace"}}, 0x90001u},
        {{{"Make", "boots"}}, 0u},                          // no model
        {{{"Model", "doublejump"}}, 0u},                    // no make
        {{{"Make", "suit"}, {"Model", "spiked"}}, 0u},      // another make's model
        {{{"Make", "cape"}, {"Model", "red"}}, 0u},         // no such make
        {{{"Make", "boots"}, {"Model", ""}}, 0u},
    };
    for (const Case& entry : cases) {
        PowerupComponent pickup;
        pickup.ReadDef(MakeNode("Powerup", entry.keys));
        // The node is rebuilt here only to print its Make and Model, so a failing row can be told
        // apart.
        EXPECT_EQ(pickup.powerupId, entry.id) << KeyText(MakeNode("Powerup", entry.keys), "Make") << "/"
                                              << KeyText(MakeNode("Powerup", entry.keys), "Model");
    }
}

// One component reads two definitions, showing that an unrecognised pair leaves the earlier id in
// place instead of clearing it.
TEST(PowerupComponentTest, AnUnknownPairKeepsTheIdAndEventsAreKept)
{
    PowerupComponent pickup;
    pickup.ReadDef(MakeNode("Powerup", {{"Make", "mask"}, {"Model", "hidden"}}));
    // ASSERT ends the test here, since the later check means nothing unless the first pair set an
    // id.
    ASSERT_EQ(pickup.powerupId, 0x40001u);
    pickup.ReadDef(MakeNode("Powerup", {{"Make", "mask"}, {"Model", "visible"}}));
    EXPECT_EQ(pickup.powerupId, 0x40001u);
    EXPECT_EQ(pickup.GetSerialDataTag(), NHashedString("Powerup"));
    NDefFileNode saved;
    // Saving adds no child nodes to the empty node.
    pickup.SaveSerialData(saved);
    EXPECT_EQ(saved.children.count, 0u) << "nothing is saved";
}

}  // namespace
