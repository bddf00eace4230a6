// The component bases: named events, saving and restoring through the
// reader, and the shared vector readers.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/DefinedComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/tests/EntityTestSupport.h"

namespace {

class ComponentBasesTest : public ::testing::Test {
protected:
    // SetUp registers the test action slots before pointing slot 0 at `received`, so every action
    // text fired through slot 0 lands in that vector in firing order; TearDown clears the slots
    // again.
    void SetUp() override
    {
        PrepareTokenizer();
        RegisterTestActionSlots();
        RecordActionsInSlot0(received);
    }
    void TearDown() override { ClearTestActionSlots(); }

    // The action texts run through slot 0, one entry per action fired, in the order they ran.
    std::vector<std::string> received;
};

// Builds an "Event" node keyed by its Name with a single Action child; that action's Text is what
// a fired event adds to `received`.
NDefFileNode Event(const char* name, const char* action)
{
    return MakeNode("Event", {{"Name", name}}, {MakeNode("Action", {{"Text", action}})});
}

// Events are keyed by name without regard to case, so "ONTOUCH" replaces "OnTouch". A nameless
// Event and an event-shaped child under another tag are both ignored. A later definition adds its
// events to the ones already read.
TEST_F(ComponentBasesTest, EventsAreKeptByNameIgnoringCaseTheLaterWinning)
{
    NEntity entity;
    TestNoteComponent* note = entity.AddComponent<TestNoteComponent>();
    note->ReadDef(MakeNode("Note", {}, {
        Event("OnTouch", "first"),
        MakeNode("Event", {}, {MakeNode("Action", {{"Text", "nameless"}})}),
        MakeNode("Other", {{"Name", "OnFrobbed"}}, {MakeNode("Action", {{"Text", "not an event"}})}),
        Event("ONTOUCH", "second"),
    }));
    // A second definition adds to the events of the first.
    note->ReadDef(MakeNode("Note", {}, {Event("OnFrobbed", "frobbed")}));
    // Reading the dummy node leaves the events read so far in place, as the firings below show.
    note->ReadDef(NDefFileNode::GetDummyNode());

    // "ontouch" now runs only "second", and "OnPop" has no event, so it adds nothing to
    // `received`.
    note->FireEvent(NHashedString("ontouch"), NHandle(), NHandle());
    note->FireEvent(NHashedString("onfrobbed"), NHandle(), NHandle());
    note->FireEvent(NHashedString("OnPop"), NHandle(), NHandle());
    EXPECT_EQ(received, (std::vector<std::string>{"second", "frobbed"}));
}

TEST_F(ComponentBasesTest, SavingWritesAChildOnlyWhenSomethingWasWritten)
{
    struct Case {
        const char* name;
        const char* text;
        bool emptyChild;
        uint32_t children;
    };
    const Case cases[] = {
        {"nothing written", "", false, 0},
        {"a key", "hello", false, 1},
        {"an empty child is something", "", true, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NEntity entity;
        TestNoteComponent* note = entity.AddComponent<TestNoteComponent>();
        note->text = row.text;
        note->emptyChild = row.emptyChild;
        NDefFileNode saved;
        // The Note child is appended only if the component wrote a key or a child into it; an
        // empty child still counts as written.
        note->SaveSerialData(saved);
        ASSERT_EQ(saved.children.count, row.children);
        if (row.children == 1) {
            EXPECT_EQ(saved.children[0].name, NHashedString("Note"));
            EXPECT_EQ(KeyText(saved.children[0], "Text"), row.text);
        }
    }
}

TEST_F(ComponentBasesTest, LoadingReadsTheFirstChildOfTheTagElseTheDummyNode)
{
    NEntity entity;
    TestNoteComponent* note = entity.AddComponent<TestNoteComponent>();
    // Loading looks for the first child whose name matches the tag without regard to case, so
    // "NOTE" is read and the later "Note" is not.
    note->LoadSerialData(MakeNode("NULL", {}, {
        MakeNode("Other", {{"Text", "other"}}),
        MakeNode("NOTE", {{"Text", "first"}}),
        MakeNode("Note", {{"Text", "second"}}),
    }));
    // With no child of the tag, the component reads the dummy node and records "<dummy>".
    note->LoadSerialData(MakeNode("NULL", {}, {MakeNode("Other", {{"Text", "other"}})}));
    EXPECT_EQ(note->read, (std::vector<std::string>{"first", "<dummy>"}));

    const NDefFileNode parent = MakeNode("NULL", {}, {MakeNode("Note")});
    // Index 5 is past the single "Note" child, so the call returns the shared dummy node instead
    // of failing.
    const NDefFileNode& past = parent.GetChildByName(NHashedString("Note"), 5);
    EXPECT_EQ(&past, &NDefFileNode::GetDummyNode());
    EXPECT_TRUE(past.dummy);
}

TEST_F(ComponentBasesTest, VectorReaders)
{
    const NDefFileNode onlyX = MakeNode("Offset", {{"X", "4.5"}});
    // Keys the node lacks read as 0.
    const NVec3 read = ReadVector3(onlyX);
    EXPECT_EQ(read.x, 4.5f);
    EXPECT_EQ(read.y, 0.0f);
    EXPECT_EQ(read.z, 0.0f);

    NVec3 kept(1.0f, 2.0f, 3.0f);
    // Only keys present in the node overwrite the vector; Y and Z keep 2 and 3.
    ReadVector3Keys(onlyX, kept);
    EXPECT_EQ(kept.x, 4.5f);
    EXPECT_EQ(kept.y, 2.0f);
    EXPECT_EQ(kept.z, 3.0f);
    ReadVector3Keys(MakeNode("Offset", {{"Z", "nonsense"}}), kept);
    EXPECT_EQ(kept.z, 0.0f) << "a value that is no number reads 0";

    const float pi = 3.14159265f;
    // With no Axis child, the vector part stays zero and w is cos(pi/2), about 0.
    const NQuaternion noAxis = ReadAxisAngle(MakeNode("Rotation", {{"Angle", "3.14159265"}}));
    EXPECT_NEAR(noAxis.w, 0.0f, 1e-6f);
    EXPECT_EQ(noAxis.x, 0.0f);
    EXPECT_EQ(noAxis.y, 0.0f);
    EXPECT_EQ(noAxis.z, 0.0f);

    // The axis is normalised: (0, 0, 2) by a half turn.
    const NQuaternion aboutZ =
        ReadAxisAngle(MakeNode("Rotation", {{"Angle", "3.14159265"}}, {MakeNode("Axis", {{"Z", "2"}})}));
    // The axis (0, 0, 2) is normalised to (0, 0, 1), and the half angle pi/2 gives w = cos(pi/2)
    // and z = sin(pi/2) = 1.
    EXPECT_NEAR(aboutZ.w, std::cos(pi / 2), 1e-6f);
    EXPECT_NEAR(aboutZ.z, 1.0f, 1e-6f);
    EXPECT_EQ(aboutZ.x, 0.0f);
}

}  // namespace
