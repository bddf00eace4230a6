// Teleport targets as "Teleport" definition nodes give them: one target per
// name, fields written only by the keys present, MapX and MapY only as a
// pair, and a target made by any question about a name not held.

#include <gtest/gtest.h>

#include "engine/foundation/DefFile.h"
#include "game/world/TeleportComponent.h"

namespace {

// Builds a "Teleport" definition node from key/value pairs given in reading order; the keys are
// hashed and the values stay as text.
NDefFileNode TeleportNode(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    NDefFileNode node;
    node.name = NHashedString("Teleport");
    // The values container's insert takes the value text first and the hashed key second, so each
    // pair's order is swapped here.
    for (const auto& key : keys)
        node.values.insert(NString(key.second), NHashedString(key.first));
    return node;
}

TEST(TeleportComponentTest, NodesWriteTheFieldsTheyNameIntoTheTargetOfTheirName)
{
    TeleportComponent teleport;
    // Wipe is written in capitals here, yet the Roof check below expects it to read as true.
    teleport.ReadDef(TeleportNode({{"Name", "Roof"}, {"Map", "Tower"}, {"MapX", "3"}, {"MapY", "-2"}, {"Entity", "Pad"},
                           {"Wipe", "TRUE"}}));
    teleport.ReadDef(TeleportNode({{"Name", "Half"}, {"Map", "Cellar"}, {"MapX", "5"}}));
    // A node without a Name writes into the target of the null name, which the Save check further
    // down reads.
    teleport.ReadDef(TeleportNode({{"Save", "true"}}));
    teleport.ReadDef(TeleportNode({{"Name", "Merged"}, {"Map", "Town"}}));
    teleport.ReadDef(TeleportNode({{"Name", "merged"}, {"Entity", "Gate"}}));
    teleport.ReadDef(TeleportNode({{"Name", "Empty"}}));
    // The four are Roof, Half, the null name and Merged; the lowercase "merged" node joins Merged
    // rather than adding a fifth.
    EXPECT_EQ(teleport.GetTargetCount(), 4u) << "a node with only a name makes no target";

    EXPECT_EQ(teleport.GetTargetMap(NHashedString("Roof")), NHashedString("Tower"));
    int32_t x = 0;
    int32_t y = 0;
    teleport.GetTargetRoom(NHashedString("Roof"), x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(teleport.GetTargetEntity(NHashedString("Roof")), NHashedString("Pad"));
    EXPECT_TRUE(teleport.GetWipe(NHashedString("Roof")));
    EXPECT_FALSE(teleport.GetSave(NHashedString("Roof")));

    teleport.GetTargetRoom(NHashedString("Half"), x, y);
    EXPECT_EQ(x, 0) << "MapX alone is ignored";
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(teleport.GetSave(NHashedString())) << "no name: the null name";
    EXPECT_EQ(teleport.GetTargetMap(NHashedString("Merged")), NHashedString("Town"));
    EXPECT_EQ(teleport.GetTargetEntity(NHashedString("Merged")), NHashedString("Gate"));

    // HasTarget asks without making a target, but the GetWipe that follows makes one with default
    // fields, so the count rises to five.
    EXPECT_FALSE(teleport.HasTarget(NHashedString("Elsewhere")));
    EXPECT_FALSE(teleport.GetWipe(NHashedString("Elsewhere")));
    EXPECT_TRUE(teleport.HasTarget(NHashedString("Elsewhere"))) << "asked for, so made";
    EXPECT_EQ(teleport.GetTargetMap(NHashedString("Elsewhere")), NHashedString());
    EXPECT_EQ(teleport.GetTargetCount(), 5u);
}

}  // namespace
