// The loc-proxy component: both of its words, the three keys a mapping needs,
// and nothing saved.

#include <gtest/gtest.h>

#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/LocProxyComponent.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/shell/EngineComponents.h"

namespace {

TEST(LocProxyComponentTest, ANodeWithKeyTextAndSectionMapsTheKeyToTheSection)
{
    NEntity entity;
    // "Loc" and "LOCPROXY" both give back the same pointer, so the second call returns the
    // component the first one created rather than adding a second one.
    NDefinedComponent* byLoc = CreateEngineComponentByName(&entity, NHashedString("Loc"));
    NDefinedComponent* byLocProxy = CreateEngineComponentByName(&entity, NHashedString("LOCPROXY"));
    ASSERT_NE(byLoc, nullptr);
    EXPECT_EQ(byLoc, byLocProxy) << "both words make the one component";
    NLocProxyComponent* proxy = Cast<NLocProxyComponent>(byLoc);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetSerialDataTag(), NHashedString("LocProxy"));

    // Only a node with Key, Text and Section adds a mapping. Farewell lacks Text and Price lacks
    // Section, so two entries are left: Greeting and Weather. Weather shows that an empty Text
    // still counts, and the dummy node adds nothing.
    proxy->ReadDef(MakeNode("LocProxy", {{"Key", "Greeting"}, {"Text", "Hello"}, {"Section", "NPC (Baker)"}}));
    proxy->ReadDef(MakeNode("LocProxy", {{"Key", "Farewell"}, {"Section", "NPC (Baker)"}}));
    proxy->ReadDef(MakeNode("LocProxy", {{"Key", "Price"}, {"Text", "Ten"}}));
    proxy->ReadDef(MakeNode("Loc", {{"Key", "Weather"}, {"Text", ""}, {"Section", "Sky"}}));
    proxy->ReadDef(NDefFileNode::GetDummyNode());
    EXPECT_EQ(proxy->sections.count, 2u);
    // The key is looked up as "GREETING" and the section compared as "npc (baker)", so both the
    // key and the stored section match regardless of case here.
    EXPECT_EQ(proxy->GetSection(NHashedString("GREETING")), NHashedString("npc (baker)"));
    EXPECT_EQ(proxy->GetSection(NHashedString("Weather")), NHashedString("Sky"));
    EXPECT_EQ(proxy->GetSection(NHashedString("Farewell")), NHashedString()) << "no \"Text\", no entry";
    EXPECT_EQ(proxy->GetSection(NHashedString("Price")), NHashedString());

    NDefFileNode saved;
    // Saving writes no children, so the mappings come back only from definitions.
    proxy->SaveSerialData(saved);
    EXPECT_EQ(saved.children.count, 0u);
}

}  // namespace
