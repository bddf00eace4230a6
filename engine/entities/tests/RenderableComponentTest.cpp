// The renderable register against the renderer's real render groups, and
// the shader-parameter component's callback.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/Entity.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"

namespace {

// Addresses of destroyed CountedRenderables, in order; cleared in SetUp.
std::vector<const NRenderableInterface*> gDestroyed;

// Counts its deletions: the sanitizer would catch a second one too, this
// names the renderable.
class CountedRenderable : public NRenderable {
public:
    // Records the address when the object dies, whether it was deleted or left scope.
    ~CountedRenderable() override { gDestroyed.push_back(this); }
};

// Counts how often the address was recorded; 1 means destroyed exactly once.
size_t TimesDestroyed(const NRenderableInterface* renderable)
{
    return size_t(std::count(gDestroyed.begin(), gDestroyed.end(), renderable));
}

class RenderableComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDestroyed.clear();
        renderer = NRenderer::GetInstance();
        // Two real groups, so one renderable can be listed in both.
        world = renderer->CreateRenderGroup(NHashedString("Entity World Group"));
        hud = renderer->CreateRenderGroup(NHashedString("Entity HUD Group"));
        renderables = entity.AddComponent<NRenderableComponent>();
    }

    void TearDown() override
    {
        entity.DeleteComponents();
        // Components go while the renderer still exists; the singleton is then dropped so the next
        // SetUp builds its groups anew.
        NRenderer::DestroyInstance();
    }

    // True when some group of the renderer lists the renderable.
    bool InAnyGroup(const NRenderableInterface* renderable) const
    {
        // Looks through every group the renderer holds, not just world and hud.
        for (uint32_t i = 0; i < renderer->groups.count; ++i) {
            const NUtilVector<NRenderableInterface*>& listed = renderer->groups[i]->renderables;
            for (uint32_t j = 0; j < listed.count; ++j) {
                if (listed[j] == renderable)
                    return true;
            }
        }
        return false;
    }

    NEntity entity;
    NRenderer* renderer = nullptr;
    NRenderGroup* world = nullptr;
    NRenderGroup* hud = nullptr;
    NRenderableComponent* renderables = nullptr;
};

TEST_F(RenderableComponentTest, DestroyingTakesEachRenderableOutOfEveryGroupAndDeletesItOnce)
{
    CountedRenderable* sprite = new CountedRenderable();
    CountedRenderable* mesh = new CountedRenderable();
    renderer->AddToRenderGroup(sprite, world->id);
    renderer->AddToRenderGroup(sprite, hud->id);
    renderer->AddToRenderGroup(mesh, world->id);
    renderables->SetRenderable(sprite, NHashedString());
    renderables->SetRenderable(mesh, NHashedString("Mesh"));
    // The same sprite under a second name.
    renderables->SetRenderable(sprite, NHashedString("Sprite Again"));
    // "mesh" finds the renderable stored as "Mesh": names are hashed without letter case.
    EXPECT_EQ(renderables->GetRenderable(NHashedString("mesh")), mesh);

    // Afterwards both groups are empty, each object was destroyed once, and all three names give
    // null.
    renderables->DestroyRenderables();
    EXPECT_EQ(world->renderables.count, 0u);
    EXPECT_EQ(hud->renderables.count, 0u);
    EXPECT_EQ(TimesDestroyed(sprite), 1u);
    EXPECT_EQ(TimesDestroyed(mesh), 1u);
    EXPECT_EQ(renderables->GetRenderable(NHashedString()), nullptr);
    EXPECT_EQ(renderables->GetRenderable(NHashedString("Mesh")), nullptr);
    EXPECT_EQ(renderables->GetRenderable(NHashedString("Sprite Again")), nullptr);
}

TEST_F(RenderableComponentTest, RemovingLeavesTheRenderablesToTheirOwner)
{
    // A stack object: removing must not delete it, and gDestroyed stays empty.
    CountedRenderable sprite;
    renderer->AddToRenderGroup(&sprite, world->id);
    renderables->SetRenderable(&sprite, NHashedString("Sprite"));
    renderables->RemoveRenderables();
    EXPECT_FALSE(InAnyGroup(&sprite));
    EXPECT_TRUE(gDestroyed.empty());
    EXPECT_EQ(renderables->GetRenderable(NHashedString("Sprite")), nullptr);

    // Without a renderer the register still empties.
    renderables->SetRenderable(&sprite, NHashedString("Sprite"));
    // With the renderer gone there are no groups to leave, yet the register still empties;
    // GetInstance then makes a new renderer, so TearDown has one.
    NRenderer::DestroyInstance();
    renderables->RemoveRenderables();
    EXPECT_EQ(renderables->GetRenderable(NHashedString("Sprite")), nullptr);
    renderer = NRenderer::GetInstance();
}

TEST_F(RenderableComponentTest, ReplacingNamesAndVisibility)
{
    CountedRenderable first;
    CountedRenderable second;
    CountedRenderable stranger;
    renderer->AddToRenderGroup(&first, world->id);
    renderables->SetRenderable(&first, NHashedString("Body"));
    // A second renderable under "Body" replaces the first in the register; the first stays in the
    // world group and loses its name.
    renderables->SetRenderable(&second, NHashedString("Body"));
    EXPECT_EQ(renderables->GetRenderable(NHashedString("Body")), &second);
    EXPECT_TRUE(InAnyGroup(&first)) << "a replaced renderable keeps its groups";
    EXPECT_EQ(renderables->GetRenderableName(&second), NHashedString("Body"));
    EXPECT_EQ(renderables->GetRenderableName(&first), NHashedString());
    // Never registered, so no name.
    EXPECT_EQ(renderables->GetRenderableName(&stranger), NHashedString());

    // first comes back under "Shadow", so SetVisible reaches both registered renderables and
    // leaves stranger as it was.
    renderables->SetRenderable(&first, NHashedString("Shadow"));
    first.visible = false;
    renderables->SetVisible(false);
    EXPECT_FALSE(first.visible);
    EXPECT_FALSE(second.visible);
    renderables->SetVisible(true);
    EXPECT_TRUE(first.visible);
    EXPECT_TRUE(second.visible);
    EXPECT_TRUE(stranger.visible);
    // The stack objects are unregistered before they leave scope, so the component holds no
    // pointers to them when TearDown deletes it.
    renderables->RemoveRenderables();
}

// Answers every parameter for the pass it remembers.
std::vector<std::string> gAsked;

// Logs each pass it is asked about, answering true only with an owner and the world pass.
bool AnswerForPass(NEntity* owner, NShaderParamMapping*, NHashedString passId, NShaderParamInformant*)
{
    gAsked.push_back(NameText(passId));
    return owner != nullptr && passId == NHashedString("Entity World Pass");
}

// A parent that answers true for every parameter.
class ParentInformant : public NShaderParamInformant {
public:
    bool InformShaderParam(NShaderParamMapping*, NHashedString, NShaderParamInformant*) override { return true; }
};

// Order matters: with neither callback nor parent the answer is false; a parent makes it true;
// once a callback is set its answer wins, so the HUD pass gives false although the parent says
// true. gAsked holds two passes because the callback was not asked before it was set.
TEST_F(RenderableComponentTest, TheSPIComponentAnswersThroughItsCallbackElseItsParent)
{
    gAsked.clear();
    NSPIComponent* spi = entity.AddComponent<NSPIComponent>();
    CountedRenderable sprite;
    sprite.SetParentInformant(spi);
    EXPECT_FALSE(sprite.InformShaderParam(nullptr, NHashedString("Entity World Pass"), &sprite))
        << "no callback, no parent";

    ParentInformant parent;
    spi->SetParentInformant(&parent);
    EXPECT_TRUE(sprite.InformShaderParam(nullptr, NHashedString("Entity World Pass"), &sprite));

    spi->SetCallback(AnswerForPass);
    EXPECT_EQ(spi->GetCallback(), &AnswerForPass);
    EXPECT_TRUE(sprite.InformShaderParam(nullptr, NHashedString("Entity World Pass"), &sprite));
    EXPECT_FALSE(sprite.InformShaderParam(nullptr, NHashedString("Entity HUD Pass"), &sprite))
        << "the callback's answer stands, even against the parent";
    EXPECT_EQ(gAsked, (std::vector<std::string>{"Entity World Pass", "Entity HUD Pass"}));
    sprite.SetParentInformant(nullptr);
}

}  // namespace
