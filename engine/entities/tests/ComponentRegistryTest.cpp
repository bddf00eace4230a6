// Definition words to components: the engine's word table, the order of the
// creators, and building an entity's components from a ".ydd" file.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/AIComponent.h"
#include "engine/collision/BasingComponent.h"
#include "engine/collision/CollisionComponent.h"
#include "engine/collision/FrobComponent.h"
#include "engine/collision/HealthComponent.h"
#include "engine/collision/MeleeComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/PickupComponent.h"
#include "engine/collision/PusherComponent.h"
#include "engine/collision/ShadowComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/collision/SpawnComponent.h"
#include "engine/entities/AllegianceComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/AudioComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/CheckpointComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LifetimeComponent.h"
#include "engine/entities/LocProxyComponent.h"
#include "engine/entities/ManaComponent.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/PopupComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/entities/TimerComponent.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/renderer/tests/DataFolderTestSupport.h"
#include "engine/shell/EngineComponents.h"

namespace {

// A component only the test's game creator knows.
class TestWidgetComponent : public NSerialComponent {
    // Known only to the game creator below. Its Serialize reads nothing, so building it needs no
    // keys.
    DECLARE_RTTI(TestWidgetComponent, NSerialComponent)
public:
    NHashedString GetSerialDataTag() const override { return NHashedString("Widget"); }
    void Serialize(NDefFileNode&) override {}
};

// Also claims "Data", which the engine knows too.
class TestGameDataComponent : public NSerialComponent {
    // Uses the tag "GameData" so the test can tell it apart from the engine's NDataComponent, even
    // though both answer to the word "Data".
    DECLARE_RTTI(TestGameDataComponent, NSerialComponent)
public:
    NHashedString GetSerialDataTag() const override { return NHashedString("GameData"); }
    void Serialize(NDefFileNode&) override {}
};

// Returns a new component for "Widget" or "Data" and nullptr for any other word, which lets a word
// neither creator knows be skipped.
NDefinedComponent* CreateTestGameComponentByName(NEntity* entity, const NHashedString& word)
{
    if (word == NHashedString("Widget"))
        return CreateComponentOfClass<TestWidgetComponent>(entity);
    if (word == NHashedString("Data"))
        return CreateComponentOfClass<TestGameDataComponent>(entity);
    return nullptr;
}

// The engine's creator, then the game's, as start-up registers them.
void RegisterEngineThenGameCreators()
{
    // The engine's creator is registered first. The Box test relies on this order: the engine's
    // NDataComponent, not the game's, is built for "Data".
    RegisterComponentCreator(CreateEngineComponentByName);
    RegisterComponentCreator(CreateTestGameComponentByName);
}

class ComponentRegistryTest : public DataFolderTest {
protected:
    // The temporary folder is made from the template and filled from the test fixtures; `root` is
    // its path, which WriteDefinition prefixes to file names.
    ComponentRegistryTest() : DataFolderTest("/tmp/qv-entities-XXXXXX", QV_TEST_FIXTURES) {}

    void SetUp() override
    {
        DataFolderTest::SetUp();
        PrepareTokenizer();
        RegisterEngineThenGameCreators();
        RegisterTestActionSlots();
        RecordActionsInSlot0(received);
    }

    void TearDown() override
    {
        ClearTestActionSlots();
        // Removes the creators registered in SetUp, then destroys the definition manager before
        // the data folder itself is torn down.
        ClearComponentCreators();
        NDefMgr::DestroyInstance();
        DataFolderTest::TearDown();
    }

    // Writes the definition with the binary definition writer.
    void WriteDefinition(const char* name, const NDefFileNode& root)
    {
        // Writes to the data folder's root joined with the name. The ASSERT ends the test at once
        // if the file cannot be written.
        ASSERT_TRUE(SaveBinaryDefFile(root, (this->root + name).c_str()));
    }

    std::vector<std::string> received;
};

TEST_F(ComponentRegistryTest, EveryEngineWordMakesItsClassWithTheClassesOwnTag)
{
    struct Case {
        const char* word;
        NHashedString className;
        const char* tag;
    };
    // Words match without regard to case, and several words can make one class: "gravity", "Jump"
    // and "Physics" all make NPhysicsComponent. A null tag marks the GUID component, which is not
    // a serial component.
    const Case cases[] = {
        {"AI", NAIComponent::StaticGetClassName(), "AI"},
        {"allegiance", NAllegianceComponent::StaticGetClassName(), "Allegiance"},
        {"ALLEG", NAllegianceComponent::StaticGetClassName(), "Allegiance"},
        {"Anim", NAnimComponent::StaticGetClassName(), "Anim"},
        {"animate", NAnimComponent::StaticGetClassName(), "Anim"},
        {"ANIMATION", NAnimComponent::StaticGetClassName(), "Anim"},
        {"audio", NAudioComponent::StaticGetClassName(), "Audio"},
        {"Base", NBasingComponent::StaticGetClassName(), "Basing"},
        {"basing", NBasingComponent::StaticGetClassName(), "Basing"},
        {"cam", NCameraComponent::StaticGetClassName(), "Camera"},
        {"Camera", NCameraComponent::StaticGetClassName(), "Camera"},
        {"Check", NCheckpointComponent::StaticGetClassName(), "Checkpoint"},
        {"checkpoint", NCheckpointComponent::StaticGetClassName(), "Checkpoint"},
        {"coll", NCollisionComponent::StaticGetClassName(), "Collision"},
        {"Collision", NCollisionComponent::StaticGetClassName(), "Collision"},
        {"COLLIDE", NCollisionComponent::StaticGetClassName(), "Collision"},
        {"Data", NDataComponent::StaticGetClassName(), "Data"},
        {"delete", NDeleteComponent::StaticGetClassName(), "Delete"},
        {"DELETION", NDeleteComponent::StaticGetClassName(), "Delete"},
        {"facing", NFacingComponent::StaticGetClassName(), "Facing"},
        {"FROB", NFrobComponent::StaticGetClassName(), "Frob"},
        {"gravity", NPhysicsComponent::StaticGetClassName(), "Physics"},
        {"Guid", NGUIDComponent::StaticGetClassName(), nullptr},
        {"Health", NHealthComponent::StaticGetClassName(), "Health"},
        {"inventory", NInventoryComponent::StaticGetClassName(), "Inventory"},
        {"Jump", NPhysicsComponent::StaticGetClassName(), "Physics"},
        {"knockback", NKnockbackComponent::StaticGetClassName(), "Knockback"},
        {"LIFETIME", NLifetimeComponent::StaticGetClassName(), "Lifetime"},
        {"light", NLightComponent::StaticGetClassName(), "Light"},
        {"Loc", NLocProxyComponent::StaticGetClassName(), "LocProxy"},
        {"locproxy", NLocProxyComponent::StaticGetClassName(), "LocProxy"},
        {"Mana", NManaComponent::StaticGetClassName(), "Mana"},
        {"melee", NMeleeComponent::StaticGetClassName(), "Melee"},
        {"NAME", NNameComponent::StaticGetClassName(), "Name"},
        {"Physics", NPhysicsComponent::StaticGetClassName(), "Physics"},
        {"pickup", NPickupComponent::StaticGetClassName(), "Pickup"},
        {"Popup", NPopupComponent::StaticGetClassName(), "Popup"},
        {"Pusher", NPusherComponent::StaticGetClassName(), "Pusher"},
        {"Renderable", NRenderableComponent::StaticGetClassName(), "Renderable"},
        {"render", NRenderableComponent::StaticGetClassName(), "Renderable"},
        {"respawn", NRespawnComponent::StaticGetClassName(), "Respawn"},
        {"script", NScriptComponent::StaticGetClassName(), "Script"},
        {"Shadow", NShadowComponent::StaticGetClassName(), "Shadow"},
        {"SHIELD", NShieldComponent::StaticGetClassName(), "Shield"},
        {"spi", NSPIComponent::StaticGetClassName(), "SPI"},
        {"Space", NSpatialComponent::StaticGetClassName(), "Spatial"},
        {"SPATIAL", NSpatialComponent::StaticGetClassName(), "Spatial"},
        {"Spawn", NSpawnComponent::StaticGetClassName(), "Spawn"},
        {"sprite", NSpriteComponent::StaticGetClassName(), "Sprite"},
        {"Timer", NTimerComponent::StaticGetClassName(), "Timer"},
        {"walk", NWalkComponent::StaticGetClassName(), "Walk"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.word);
        NEntity entity;
        // Calls the engine's creator directly, not through the registered list, so the game's
        // words never answer here.
        NDefinedComponent* component = CreateEngineComponentByName(&entity, NHashedString(row.word));
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetClassName(), row.className);
        EXPECT_EQ(component->GetOwner(), &entity);
        // Cast yields nullptr when the component is not an NSerialComponent, which is the expected
        // result for the GUID row.
        NSerialComponent* serial = Cast<NSerialComponent>(component);
        if (row.tag == nullptr) {
            EXPECT_EQ(serial, nullptr) << "the GUID is never saved";
        } else {
            ASSERT_NE(serial, nullptr);
            EXPECT_EQ(serial->GetSerialDataTag(), NHashedString(row.tag));
        }
    }
    NEntity entity;
    // "Collect" is no engine word, so the engine's creator returns nullptr.
    EXPECT_EQ(CreateEngineComponentByName(&entity, NHashedString("Collect")), nullptr);
    // The game's creator owns this word.
    EXPECT_EQ(CreateEngineComponentByName(&entity, NHashedString("Anaglyph")), nullptr);
    // Even a known word gives nullptr when there is no entity to own the component.
    EXPECT_EQ(CreateEngineComponentByName(nullptr, NHashedString("Data")), nullptr);
    // None of the failed creations above left a component on the entity.
    EXPECT_EQ(entity.GetComponentMap().count, 0u);
}

TEST_F(ComponentRegistryTest, TwoWordsOfOneClassMakeOneComponentThatReadsBothInOrder)
{
    // "Delete" and "DELETION" are two words for NDeleteComponent. Each carries an OnTouch event
    // with a different action.
    WriteDefinition("Door.ydd",
                    MakeNode("Door", {}, {
                        MakeNode("Delete", {}, {MakeNode("Event", {{"Name", "OnTouch"}},
                                                         {MakeNode("Action", {{"Text", "first"}})})}),
                        MakeNode("DELETION", {}, {MakeNode("Event", {{"Name", "OnTouch"}},
                                                           {MakeNode("Action", {{"Text", "second"}})})}),
                    }));
    NEntity entity;
    BuildComponentsFromDef(&entity, NHashedString("Door.ydd"));
    // Both words build a single component, and it reads the two nodes in file order. The second
    // OnTouch therefore replaces the first, and firing it runs only "second".
    ASSERT_EQ(entity.GetComponentMap().count, 1u);
    NDeleteComponent* deletion = entity.GetComponent<NDeleteComponent>();
    ASSERT_NE(deletion, nullptr);
    // The entity's own handle is passed as the first handle of the event.
    deletion->FireEvent(NHashedString("OnTouch"), entity.GetHandle(), NHandle());
    EXPECT_EQ(received, (std::vector<std::string>{"second"}));
}

TEST_F(ComponentRegistryTest, TheEngineAnswersFirstAndUnknownWordsAreSkipped)
{
    // "Data" is known to both creators, "Widget" only to the game's, and "Collect" and "Nonsense"
    // to neither.
    WriteDefinition("Box.ydd",
                    MakeNode("Box", {}, {
                        MakeNode("Data", {}, {MakeNode("Datum", {{"Name", "Coins"}, {"Type", "Int"}, {"Value", "5"}})}),
                        MakeNode("Widget"),
                        MakeNode("Collect"),
                        MakeNode("Nonsense", {{"Key", "value"}}),
                    }));
    NEntity entity;
    BuildComponentsFromDef(&entity, NHashedString("Box.ydd"));
    // Two components: the engine's Data and the game's Widget. The two unknown words are skipped
    // without stopping the build.
    EXPECT_EQ(entity.GetComponentMap().count, 2u);
    NDataComponent* data = entity.GetComponent<NDataComponent>();
    ASSERT_NE(data, nullptr) << "a word both know is the engine's";
    EXPECT_EQ(entity.GetComponent<TestGameDataComponent>(), nullptr);
    // The datum was written as "Coins" and is found as "coins", so the name lookup ignores case.
    EXPECT_TRUE(data->HasDatum(NHashedString("coins")));
    EXPECT_NE(entity.GetComponent<TestWidgetComponent>(), nullptr) << "the game's creator adds its own words";

    // A definition nobody wrote builds nothing.
    NEntity empty;
    // A file that does not exist in the data folder leaves the entity with no components.
    BuildComponentsFromDef(&empty, NHashedString("Missing.ydd"));
    EXPECT_EQ(empty.GetComponentMap().count, 0u);
}

}  // namespace
