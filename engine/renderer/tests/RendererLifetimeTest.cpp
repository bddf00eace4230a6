// The renderer's own lifetime: destroying it frees the render graph it owns.
// Run under AddressSanitizer, its leak check at exit reports anything the
// destructor leaves behind.

#include <gtest/gtest.h>

#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"

namespace {

// Kept out of line so no pointer to the graph lingers in the test's frame.
__attribute__((noinline)) void BuildGraphAndDestroyRenderer() {
    NRenderer* r = NRenderer::GetInstance();
    for (const char* pass : {"Lifetime Pass A", "Lifetime Pass B"})
        r->CreateRenderPass(NHashedString(pass));
    r->CreateRenderGroup(NHashedString("Lifetime Group"));
    r->AddGroupToPass(NHashedString("Lifetime Group"), NHashedString("Lifetime Pass A"));
    for (const char* stage : {"Lifetime Stage 1", "Lifetime Stage 2"}) {
        r->CreateRenderStage(NHashedString(stage));
        r->AddPassToStage(NHashedString("Lifetime Pass A"), NHashedString(stage));
        r->AddPassToStage(NHashedString("Lifetime Pass B"), NHashedString(stage));
    }
    ASSERT_EQ(r->stages.count, 2u);
    NRenderer::DestroyInstance();
}

TEST(RendererLifetime, DestroyingTheRendererFreesItsStagesPassesAndGroups) {
    BuildGraphAndDestroyRenderer();
    EXPECT_EQ(NRenderer::PeekInstance(), nullptr);
    // A new renderer starts with an empty graph.
    NRenderer* r = NRenderer::GetInstance();
    EXPECT_EQ(r->stages.count, 0u);
    EXPECT_EQ(r->FindRenderStage(NHashedString("Lifetime Stage 1")), nullptr);
    NRenderer::DestroyInstance();
}

}  // namespace
