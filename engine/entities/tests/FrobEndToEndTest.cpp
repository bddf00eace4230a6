// Interacting end to end: a test game whose start-up makes a "Gameplay"
// group binding "Interact" to the E key; an actor with a player controller,
// a facing, a frob component and a probe box faces a signpost built by
// the factory from "Signpost.xml" (compiled at build time). Frames go through
// the run loop's clocks with the keys fed as the input snapshot. The prompt,
// drawn with the in-game font, is read back from the 256 x 224 frame; E
// frobs the signpost, whose "OnFrobbed" script greets the actor and deletes
// the signpost for good: after the fixed step it is gone, saved "Dead", and
// refused when built again.

#include <GL/glew.h>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "engine/collision/CollisionComponent.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/FrobComponent.h"
#include "engine/collision/GameOctree.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/ControllerComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/FacingComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/SerialResource.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/tests/GLTestContext.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/shell/tests/WindowTestSupport.h"

namespace {

const NHashedString kGameplay("Gameplay");
const NHashedString kInteract("Interact");

// The game's start-up adds its gameplay controls to the engine's.
class InteractGame : public WindowTestGame {
public:
    void CreateControls() override
    {
        WindowTestGame::CreateControls();
        NControlConfig::GetInstance()->AddGroup(kGameplay, true, true, false, false);
        NControlConfig::GetInstance()->AddControl(kGameplay, kInteract, false);
    }
    void SetUpDefaultControlBindings() override
    {
        WindowTestGame::SetUpDefaultControlBindings();
        NControlConfig::GetInstance()->AddBinding(kGameplay, kInteract,
                                                  NDefinedInput::Button(InputDevice_Keyboard, SDL_SCANCODE_E));
    }
};

// What the player will do with its frob component: look for a target and
// frob it on "Interact" in its input tick, draw the prompt every frame.
class InteractingActor : public NEntity, public NTickableGameFixed {
public:
    InteractingActor()
    {
        for (const char* word : {"Spatial", "Collision", "Facing", "Frob", "Data", "Camera"}) {
            if (NDefinedComponent* component = CreateEngineComponentByName(this, NHashedString(word)))
                component->ReadDef(NDefFileNode::GetDummyNode());
        }
        controller = AddComponent<NPlayerControllerComponent>();
        frob = GetComponent<NFrobComponent>();
        frob->sweepDistance = 40.0f;
        GetComponent<NFacingComponent>()->facing = NFacingComponent::FACING_RIGHT;
        NSpatialComponent* spatial = GetComponent<NSpatialComponent>();
        spatial->SetPosition(NVec3(120.0f, 100.0f, 0.0f));
        spatial->SnapSpatialHistory();
        NCollisionBox* probe = new NCollisionBox();
        probe->SetController(spatial);
        probe->SetExtents(NVec3(2.0f, 2.0f, 2.0f));
        GetComponent<NCollisionComponent>()->SetPrimitive(probe, NHashedString());
    }

    void PreTick(uint8_t, float) override {}
    void Tick(uint8_t mask, float) override
    {
        if (mask & TICKGROUP_GAME_FIXED) {
            frob->UpdateTarget();
            if (controller->IsControlPressed(kGameplay, kInteract))
                frobbed = frob->Frob();
        }
        if (mask & TICKGROUP_GAME_FRAME)
            frob->DrawFrobPrompt();
    }

    NPlayerControllerComponent* controller;
    NFrobComponent* frob;
    bool frobbed = false;
};

class FrobEndToEndTest : public RoomWindowTest {
protected:
    WindowTestGame* NewGame() override { return new InteractGame(); }

    void SetUp() override
    {
        RoomWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddFolder(kDefinitions);
        NStreamMgr::GetInstance()->AddFolder(kFixtures);
        NLocMgr::GetInstance()->AddStringFile("Input.txt");
        NLocMgr::GetInstance()->SetDefaultPath("", false);
        BuildOperatorTable();
        // As start-up registers them; the fixture's teardown clears them.
        RegisterComponentCreator(CreateEngineComponentByName);
        RegisterLogicActionHandler(RunEngineScriptCommand);

        NRenderPass* world = NRenderer::GetInstance()->FindRenderPass(game->GetDefaultPassName());
        ASSERT_NE(world, nullptr);
        world->clearColor = true;
        world->clearColorValue = NColor32(0, 0, 0, 255);
        NCamera* camera = game->GetCamera();
        ASSERT_NE(camera, nullptr);
        camera->SetPosition(NVec3(128.0f, 112.0f, -10.0f));
    }

    void TearDown() override
    {
        actor.reset();
        if (game != nullptr)
            game->DestroyListedEntities(false);
        NGameOctree::DestroyInstance();
        NSerialResource::DestroyInstance();
        NDefMgr::DestroyInstance();
        NLocMgr::DestroyInstance();
        NStreamMgr::GetInstance()->RemoveFolder(kFixtures);
        NStreamMgr::GetInstance()->RemoveFolder(kDefinitions);
        RoomWindowTest::TearDown();
    }

    static constexpr const char* kDefinitions = QV_ENTITY_TEST_DEFINITIONS "/";
    static constexpr const char* kFixtures = QV_TEST_FIXTURES "/";

    std::unique_ptr<InteractingActor> actor;
};

TEST_F(FrobEndToEndTest, ThePromptShowsAboveTheSignpostAndInteractFrobsItAwayForGood)
{
    const NHashedString definition("Signpost.ydd");
    NEntity* signpost = NEntityFactory::BuildEntity<NEntity>(definition, NHandle());
    ASSERT_NE(signpost, nullptr);
    game->GetListedEntities().push(signpost);
    const NHandle signpostHandle = signpost->GetHandle();
    actor = std::make_unique<InteractingActor>();

    Frame();
    ASSERT_EQ(actor->frob->GetFrobTarget(), signpostHandle);
    const Pixels pixels = Draw();

    // The prompt "E", centred on (150, 100 - 16 - 4): the signpost's place
    // relative to the camera at the frame's centre, raised by its offset.
    NFont* font = game->GetDefaultInGameFont();
    ASSERT_NE(font, nullptr);
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureString("E", 1, &width, &height, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    ASSERT_GT(width, 0.0f);
    int left = kRoomWidth, right = -1, top = kRoomHeight, bottom = -1;
    for (int y = 0; y < kRoomHeight; ++y) {
        for (int x = 0; x < kRoomWidth; ++x) {
            const std::vector<int> rgb = At(pixels, x, y);
            if (rgb[0] > 160 && rgb[1] > 160 && rgb[2] > 160) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, 0) << "no prompt on screen";
    EXPECT_NEAR((left + right + 1) * 0.5f, 150.0f, 2.0f);
    EXPECT_GE(left, int(floorf(150.0f - 0.5f * width)));
    EXPECT_LE(right, int(floorf(150.0f - 0.5f * width) + width));
    EXPECT_GE(top, int(floorf(80.0f - 0.5f * height)));
    EXPECT_LE(bottom, int(floorf(80.0f - 0.5f * height) + height));
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));

    // E held for a frame frobs; the deletion is carried out in the same step.
    Frame({SDL_SCANCODE_E});
    EXPECT_TRUE(actor->frobbed) << "marked in the frob, removed at the end of the step";
    EXPECT_EQ(signpostHandle.Get(), nullptr);
    EXPECT_EQ(game->GetListedEntities().count, 0u);
    GenericData greeted;
    ASSERT_TRUE(NLogicCore::GetDatum(actor->GetHandle(), NHashedString("Greeted"), greeted));
    EXPECT_EQ(greeted.data.intValue, 1);
    const NDefFileNode& saved = NSerialResource::GetInstance()->GetSerialNode(0x80000033);
    EXPECT_EQ(KeyText(saved.GetChildByName(NHashedString("Delete")), "Dead"), "true");
    EXPECT_EQ(NEntityFactory::BuildEntity<NEntity>(definition, NHandle()), nullptr);
}

}  // namespace
