// Saving entity state into the save store, the delete component's saved form,
// marking and watchers, and checkpoints.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/CheckpointComponent.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/entities/DeleteComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/renderer/Renderable.h"

namespace {

class DeleteAndSaveTest : public ::testing::Test {
protected:
    // The save store is a singleton, so it is destroyed after every test to keep stored GUIDs from
    // one test out of the next.
    void TearDown() override { NSerialResource::DestroyInstance(); }

    // Returns a reference into the store; each test reads it straight after the save it checks.
    static const NDefFileNode& Saved(uint32_t guid) { return NSerialResource::GetInstance()->GetSerialNode(guid); }
};

TEST_F(DeleteAndSaveTest, SaveEntityStoresTheSerialChildrenUnderTheGUID)
{
    // A null entity is accepted and stores nothing.
    NEntityFactory::SaveEntity(nullptr);
    NEntity anonymous;
    anonymous.AddComponent<TestNoteComponent>()->text = "lost";
    NEntityFactory::SaveEntity(&anonymous);
    EXPECT_EQ(NSerialResource::GetInstance()->GetCount(), 0u) << "no GUID, nothing saved";

    NEntity entity;
    entity.AddComponent<NGUIDComponent>()->SetGUID(0x80000001u);
    TestNoteComponent* note = entity.AddComponent<TestNoteComponent>();
    note->text = "hello";
    NEntityFactory::SaveEntity(&entity);
    ASSERT_TRUE(NSerialResource::GetInstance()->HasSerialNode(0x80000001u));
    // The saved node holds one child per component that writes something: here "Note", with the
    // component's "Text".
    EXPECT_STREQ(Saved(0x80000001u).GetChildByName(NHashedString("Note")).GetKeyValue(NHashedString("Text")).c_str(),
                 "hello");

    // A component that writes nothing leaves no child; the empty node still
    // replaces what was stored.
    note->text.clear();
    NEntityFactory::SaveEntity(&entity);
    EXPECT_TRUE(NSerialResource::GetInstance()->HasSerialNode(0x80000001u));
    EXPECT_EQ(Saved(0x80000001u).children.count, 0u);
    EXPECT_TRUE(Saved(12345).dummy) << "an unknown GUID answers the dummy node";
    // GetSerialNode answers the dummy node for a GUID that was never saved, so only HasSerialNode
    // tells the two cases apart.
    EXPECT_FALSE(NSerialResource::GetInstance()->HasSerialNode(12345));
}

TEST_F(DeleteAndSaveTest, TheDeleteStateDecidesTheSavedForm)
{
    // The replacement node is passed to every Delete call. Only a half-dead entity keeps it as a
    // child of its saved "Delete" node.
    NDefFileNode replacement;
    replacement.name = NHashedString("SessionGUID");
    replacement.values.insert(NString("0000002a"), NHashedString("SessionGUID"));
    const struct {
        const char* name;
        std::vector<int> kinds;
        const char* halfDead;
        const char* dead;
        uint32_t children;
    } cases[] = {
        {"alive", {}, "", "", 0},
        {"kind 0 does nothing", {0}, "", "", 0},
        {"plain deletion saves nothing", {1}, "", "", 0},
        {"half-dead keeps its replacement", {2}, "true", "", 1},
        {"dead after half-dead is dead only", {2, 3}, "", "true", 0},
    };
    // Each row gets its own GUID, so no row reads a node saved by an earlier one.
    uint32_t guid = 1;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity entity;
        entity.AddComponent<NGUIDComponent>()->SetGUID(guid);
        NDeleteComponent* deletion = entity.AddComponent<NDeleteComponent>();
        // The kinds are applied in order, so {2, 3} goes half-dead first and then dead, and saves
        // as dead only with no child.
        for (int kind : row.kinds)
            deletion->Delete(kind, replacement);
        NEntityFactory::SaveEntity(&entity);
        const NDefFileNode& saved = Saved(guid).GetChildByName(NHashedString("Delete"));
        EXPECT_STREQ(saved.GetKeyValue(NHashedString("HalfDead")).c_str(), row.halfDead);
        EXPECT_STREQ(saved.GetKeyValue(NHashedString("Dead")).c_str(), row.dead);
        EXPECT_EQ(saved.children.count, row.children);
        ++guid;
    }
}

TEST_F(DeleteAndSaveTest, DeadInADefinitionMarksAndHidesTheEntityAtOnce)
{
    struct Case {
        const char* name;
        NDefFileNode node;
        bool restore;
        int32_t state;
    };
    const Case cases[] = {
        {"definition, capitals", MakeNode("Delete", {{"Dead", "TRUE"}}), false, NDeleteComponent::DELETE_DEAD},
        {"definition, false", MakeNode("Delete", {{"Dead", "false"}}), false, NDeleteComponent::DELETE_NONE},
        {"saved dead", MakeNode("NULL", {}, {MakeNode("Delete", {{"Dead", "true"}})}), true,
         NDeleteComponent::DELETE_DEAD},
        // A half-dead entity that is built again comes back alive.
        {"saved half-dead", MakeNode("NULL", {}, {MakeNode("Delete", {{"HalfDead", "true"}})}), true,
         NDeleteComponent::DELETE_NONE},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity entity;
        NRenderable sprite;
        // Attaching a sprite makes hiding visible: it should be visible only when the state is
        // DELETE_NONE.
        entity.AddComponent<NRenderableComponent>()->SetRenderable(&sprite, NHashedString());
        NDeleteComponent* deletion = entity.AddComponent<NDeleteComponent>();
        if (row.restore)
            deletion->LoadSerialData(row.node);
        else
            deletion->ReadDef(row.node);
        EXPECT_EQ(deletion->GetDeleteState(), row.state);
        EXPECT_EQ(sprite.visible, row.state == NDeleteComponent::DELETE_NONE);
        // The sprite was declared after the entity and is destroyed before it, so the renderable
        // is detached first to leave no pointer to a destroyed sprite.
        entity.GetComponent<NRenderableComponent>()->RemoveRenderables();
    }
}

TEST_F(DeleteAndSaveTest, ActivatingACheckpointTellsTheGame)
{
    NEntity activator;
    NEntity entity;
    NCheckpointComponent* checkpoint = entity.AddComponent<NCheckpointComponent>();
    // Without a game object nobody hears it.
    checkpoint->Activate(activator.GetHandle());

    LogicTestGame game;
    checkpoint->Activate(activator.GetHandle());
    checkpoint->Activate(NHandle());
    // Each entry pairs the checkpoint's id with the activator's id, and an empty handle is
    // recorded as 0.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {checkpoint->GetHandle().GetId(), activator.GetHandle().GetId()},
        {checkpoint->GetHandle().GetId(), 0u},
    };
    EXPECT_EQ(game.checkpoints, expected);
}

// Records each notification as a pair of watcher and deleted entity.
std::vector<std::pair<NEntity*, NEntity*>> gCalls;
void Record(NEntity* watcher, NEntity* deleted) { gCalls.push_back({watcher, deleted}); }

TEST_F(DeleteAndSaveTest, WatchersLinkOnlyWithACallbackAndAreToldOnce)
{
    gCalls.clear();
    NEntity target;
    NEntity silent;
    NEntity watcher;
    NDeleteComponent* targetDeletion = target.AddComponent<NDeleteComponent>();
    silent.AddComponent<NDeleteComponent>();
    watcher.AddComponent<NDeleteComponent>()->SetDeleteNotifyCallback(Record);

    // Only an entity whose delete component has a notify callback gets linked as a watcher.
    targetDeletion->AddDeleteWatcher(&silent);   // no callback: not linked
    targetDeletion->AddDeleteWatcher(nullptr);   // nothing
    targetDeletion->AddDeleteWatcher(&watcher);
    targetDeletion->NotifyDeleted();
    EXPECT_EQ(gCalls, (std::vector<std::pair<NEntity*, NEntity*>>{{&watcher, &target}}));
    targetDeletion->NotifyDeleted();
    // Links are dropped once notified, so a second NotifyDeleted calls nothing.
    EXPECT_EQ(gCalls.size(), 1u) << "the links are gone after the notification";
}

TEST_F(DeleteAndSaveTest, AWatcherThatGoesFirstLeavesNoDanglingLink)
{
    gCalls.clear();
    NEntity target;
    NDeleteComponent* targetDeletion = target.AddComponent<NDeleteComponent>();
    {
        // The watcher is destroyed at the end of this block, and its destruction has to remove its
        // link from the target.
        NEntity watcher;
        watcher.AddComponent<NDeleteComponent>()->SetDeleteNotifyCallback(Record);
        targetDeletion->AddDeleteWatcher(&watcher);
    }
    targetDeletion->NotifyDeleted();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(DeleteAndSaveTest, TheGUIDIsReadAsHexadecimal)
{
    NGUIDComponent guid;
    EXPECT_EQ(guid.GetGUID(), NGUIDComponent::kNoGUID);
    guid.ReadDef(NDefFileNode::GetDummyNode());
    EXPECT_EQ(guid.GetGUID(), NGUIDComponent::kNoGUID);
    guid.ReadDef(MakeNode("GUID", {{"Other", "12"}}));
    // A node without a "GUID" key leaves the value as it was.
    EXPECT_EQ(guid.GetGUID(), NGUIDComponent::kNoGUID) << "no key, no change";

    // Every character that is no hexadecimal digit counts as 0, so "0x"
    // adds two leading zeros.
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"8000001F", 0x8000001Fu},
        {"80000001", 0x80000001u},
        {"0x80000001", 0x80000001u},
        {"8000G001", 0x80000001u},
        {"abcdef", 0xABCDEFu},
    };
    for (const auto& row : cases) {
        guid.ReadDef(MakeNode("GUID", {{"GUID", row.text}}));
        EXPECT_EQ(guid.GetGUID(), row.expected) << row.text;
    }
    guid.ReadDef(NDefFileNode::GetDummyNode());
    EXPECT_EQ(guid.GetGUID(), 0xABCDEFu) << "the dummy node leaves the GUID as it was";
}

}  // namespace
