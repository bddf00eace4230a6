// The name and anaglyph components: their keys, their defaults without one,
// and nothing saved.

#include <gtest/gtest.h>

#include "engine/entities/AnaglyphComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/NameComponent.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/shell/EngineComponents.h"

namespace {

TEST(NameComponentTest, TheNameIsHashedWithoutLetterCase)
{
    NEntity door;
    NEntity other;
    // Made through the engine's component lookup by the name "Name"; Cast gives null unless the
    // result is a name component.
    NNameComponent* first = Cast<NNameComponent>(CreateEngineComponentByName(&door, NHashedString("Name")));
    ASSERT_NE(first, nullptr);
    NNameComponent* second = other.AddComponent<NNameComponent>();
    // Before any ReadDef the name is the default hashed string.
    EXPECT_EQ(first->GetName(), NHashedString()) << "the null name until one is read";

    // "Door", "door" and "DOOR" all hash alike, so the two entities' names compare equal.
    first->ReadDef(MakeNode("Name", {{"Name", "Door"}}));
    second->ReadDef(MakeNode("Name", {{"Name", "door"}}));
    EXPECT_EQ(first->GetName(), second->GetName());
    EXPECT_EQ(first->GetName(), NHashedString("DOOR"));

    // Saved state passes the dummy node: the name stays.
    first->LoadSerialData(NDefFileNode::GetDummyNode());
    EXPECT_EQ(first->GetName(), NHashedString("Door"));
    NDefFileNode saved;
    first->SaveSerialData(saved);
    EXPECT_EQ(saved.children.count, 0u);
    EXPECT_EQ(first->GetSerialDataTag(), NHashedString("Name"));
}

TEST(AnaglyphComponentTest, TheDepthIsATrimmedDecimalAndStaysWithoutOne)
{
    struct Case {
        const char* text;
        float depth;
    };
    // Leading and trailing spaces are trimmed and a sign is accepted; "deep" is no number, so the
    // depth stays at its default 0.
    const Case cases[] = {{"2", 2.0f}, {"  -1.5 ", -1.5f}, {"0.25", 0.25f}, {"deep", 0.0f}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        // A new entity for each row, so no row sees the depth of the one before.
        NEntity entity;
        AnaglyphComponent* anaglyph = entity.AddComponent<AnaglyphComponent>();
        anaglyph->ReadDef(MakeNode("Anaglyph", {{"Depth", row.text}}));
        EXPECT_EQ(anaglyph->depth, row.depth);
    }
    NEntity entity;
    AnaglyphComponent* anaglyph = entity.AddComponent<AnaglyphComponent>();
    EXPECT_EQ(anaglyph->depth, 0.0f);
    anaglyph->ReadDef(MakeNode("Anaglyph", {{"Depth", "3"}}));
    // A node without a Depth key keeps the 3 read just before.
    anaglyph->ReadDef(MakeNode("Anaglyph"));
    EXPECT_EQ(anaglyph->depth, 3.0f) << "no key, no change";
    NDefFileNode saved;
    anaglyph->SaveSerialData(saved);
    EXPECT_EQ(saved.children.count, 0u);
    EXPECT_EQ(anaglyph->GetSerialDataTag(), NHashedString("Anaglyph"));
}

}  // namespace
