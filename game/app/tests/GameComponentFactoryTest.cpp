// The game's component words, asked after the engine's as the start-up
// registers them: each word's class, letter case ignored; one component for a
// class named twice, reading every node; the engine's words never reach the
// game's creator; unknown words add nothing. Teleport targets as their
// definition nodes give them.

#include <string>

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/AnaglyphComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/shell/EngineComponents.h"
#include "game/app/DebugStart.h"
#include "game/app/GameComponentFactory.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/world/TeleportComponent.h"

namespace {

using namespace apptest;

// The node is named by the tag, and each pair is inserted as value, then key, matching the insert
// argument order.
NDefFileNode Node(const char* tag, std::initializer_list<std::pair<const char*, const char*>> keys = {})
{
    NDefFileNode node;
    node.name = NHashedString(tag);
    for (const auto& key : keys)
        node.values.insert(NString(key.second), NHashedString(key.first));
    return node;
}

// The engine's creator is registered before the game's, the same order the start-up uses, so the
// engine's words are asked first.
class ComponentFactoryTest : public QuorvaneGameTest {
protected:
    void SetUp() override
    {
        QuorvaneGameTest::SetUp();
        RegisterComponentCreator(CreateEngineComponentByName);
        RegisterComponentCreator(CreateGameComponentByName);
        // The resources folder is added so that BuildComponentsFromDef can find the files Build
        // saves there.
        NStreamMgr::GetInstance()->AddFolder(resources.c_str());
    }

    // The entity's components built from a definition of these children.
    void Build(NEntity& entity, const char* name, std::initializer_list<NDefFileNode> children)
    {
        // Each child of the root is one component node; the file is saved under the name, and the
        // components are then built from it by that name.
        NDefFileNode root;
        for (const NDefFileNode& child : children)
            root.children.push(child);
        ASSERT_TRUE(SaveBinaryDefFile(root, (resources + name).c_str()));
        BuildComponentsFromDef(&entity, NHashedString(name));
    }
};

TEST_F(ComponentFactoryTest, EachGameWordMakesItsClassInAnyCaseAndNoWordIsTheEngines)
{
    struct Case {
        const char* word;
        const char* className;
    };
    // Letter case is ignored; "Start" and "debugstart" make the same class, and Anaglyph is made
    // by the game's creator.
    const Case cases[] = {
        {"Teleport", "TeleportComponent"}, {"teleport", "TeleportComponent"}, {"DOOR", "DoorComponent"},
        {"Hidden", "HiddenComponent"},     {"Powerup", "PowerupComponent"},   {"Bullet", "BulletComponent"},
        {"Group", "GroupComponent"},       {"npc", "NPCComponent"},           {"Pop", "PopComponent"},
        {"Anaglyph", "AnaglyphComponent"}, {"Speedrun", "SpeedrunComponent"},  {"Start", "DebugStartComponent"},
        {"debugstart", "DebugStartComponent"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.word);
        NEntity entity;
        NDefinedComponent* made = CreateGameComponentByName(&entity, NHashedString(entry.word));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClassName(), NHashedString(entry.className));
        // Asking again on the same entity returns the existing component and adds nothing.
        EXPECT_EQ(CreateGameComponentByName(&entity, NHashedString(entry.word)), made) << "the one component";
        EXPECT_EQ(entity.GetComponentMap().count, 1u);
        // A separate empty entity ensures the engine's creator is asked without the game's
        // component already present.
        NEntity probe;
        EXPECT_EQ(CreateEngineComponentByName(&probe, NHashedString(entry.word)), nullptr) << "not the engine's";
    }

    // The engine's words: its creator answers first, the game's knows none.
    for (const char* word : {"Spatial", "Space", "Basing", "Physics", "Pusher", "Data", "Sprite"}) {
        SCOPED_TRACE(word);
        NEntity entity;
        EXPECT_EQ(CreateGameComponentByName(&entity, NHashedString(word)), nullptr);
        EXPECT_EQ(entity.GetComponentMap().count, 0u);
    }
}

TEST_F(ComponentFactoryTest, ADefinitionBuildsTheGamesAndTheEnginesComponentsAndSkipsUnknownWords)
{
    NEntity door;
    // The two teleport nodes, in different case, both name target "Up": the first gives its map
    // and the second its entity. "Whatever" matches no word and is skipped, leaving three
    // components.
    Build(door, "Door.ydd",
          {Node("Spatial"), Node("teleport", {{"Name", "Up"}, {"Map", "Tower"}}), Node("Anaglyph", {{"Depth", "2"}}),
           Node("Teleport", {{"Name", "Up"}, {"Entity", "Pad"}}), Node("Whatever")});
    EXPECT_EQ(door.GetComponentMap().count, 3u);
    EXPECT_NE(door.GetComponent<NSpatialComponent>(), nullptr);
    ASSERT_NE(door.GetComponent<AnaglyphComponent>(), nullptr);
    EXPECT_FLOAT_EQ(door.GetComponent<AnaglyphComponent>()->depth, 2.0f);
    TeleportComponent* teleport = door.GetComponent<TeleportComponent>();
    ASSERT_NE(teleport, nullptr);
    EXPECT_EQ(teleport->GetTargetCount(), 1u) << "both nodes wrote into one target";
    EXPECT_EQ(teleport->GetTargetMap(NHashedString("Up")), NHashedString("Tower"));
    EXPECT_EQ(teleport->GetTargetEntity(NHashedString("Up")), NHashedString("Pad"));
}

TEST_F(ComponentFactoryTest, StartAndDebugStartNodesAreReadInOrderByOneStartPoint)
{
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        int32_t priority;  // the second node's
    };
    // In both orders, one DebugStart component reads both nodes, so the second node's priority
    // replaces the first node's 5.
    const Case cases[] = {
        {"StartFirst.ydd", "Start", "DebugStart", 7},
        {"DebugStartFirst.ydd", "DebugStart", "Start", -2},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The entity is on the heap, so deleting it can be checked to take its entry out of the
        // game's list.
        NEntity* point = new NEntity();
        const std::string priority = std::to_string(entry.priority);
        Build(*point, entry.name,
              {Node(entry.first, {{"Priority", "5"}}), Node(entry.second, {{"Priority", priority.c_str()}})});
        EXPECT_EQ(point->GetComponentMap().count, 1u);
        DebugStartComponent* start = point->GetComponent<DebugStartComponent>();
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->priority, entry.priority) << "the later node is read last";
        EXPECT_EQ(QuorvaneGameInternal::State(*game).debugStarts.count, 1u) << "one start point in the game's list";
        delete point;
        EXPECT_EQ(QuorvaneGameInternal::State(*game).debugStarts.count, 0u);
    }
}

TEST_F(ComponentFactoryTest, TeleportNodesWriteOnlyTheFieldsTheyName)
{
    NEntity door;
    // The two counted targets are "Roof" and the null name written by the unnamed Save node;
    // "Half" and "Empty" write nothing. Wipe's "TRUE" is read as true despite its case.
    Build(door, "Targets.ydd",
          {Node("Teleport", {{"Name", "Roof"}, {"Map", "Tower"}, {"MapX", "3"}, {"MapY", "-2"}, {"Entity", "Pad"},
                             {"Wipe", "TRUE"}}),
           Node("Teleport", {{"Name", "Half"}, {"MapX", "5"}}), Node("Teleport", {{"Save", "true"}}),
           Node("Teleport", {{"Name", "Empty"}})});
    TeleportComponent* teleport = door.GetComponent<TeleportComponent>();
    ASSERT_NE(teleport, nullptr);
    EXPECT_EQ(teleport->GetTargetCount(), 2u) << "a node with only a name, or MapX alone, writes no target";

    const TeleportTarget& roof = teleport->GetTarget(NHashedString("Roof"));
    EXPECT_EQ(roof.map, NHashedString("Tower"));
    EXPECT_EQ(roof.roomX, 3);
    EXPECT_EQ(roof.roomY, -2);
    EXPECT_EQ(roof.entity, NHashedString("Pad"));
    EXPECT_TRUE(roof.wipe);
    // Save was not named for Roof, so it keeps the default false.
    EXPECT_FALSE(roof.save);

    const TeleportTarget& half = teleport->GetTarget(NHashedString("Half"));
    // Since "Half" was never written, asking for it gives a default target with room 0,0.
    EXPECT_EQ(half.roomX, 0) << "MapX alone is ignored";
    EXPECT_EQ(half.roomY, 0);
    EXPECT_TRUE(teleport->GetSave(NHashedString())) << "no name: the null name";

    // A name asked for is made with the defaults.
    EXPECT_FALSE(teleport->GetWipe(NHashedString("Elsewhere")));
    EXPECT_TRUE(teleport->HasTarget(NHashedString("Elsewhere")));
    EXPECT_EQ(teleport->GetTargetMap(NHashedString("Elsewhere")), NHashedString());
}

}  // namespace
