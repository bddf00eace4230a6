// From a definition to pixels: a shop clerk built from its "DialogProvider"
// definition through the engine's component words talks, by "initdialog" run
// through the logic core, to a small actor that does what the player will do
// with its consumer (the typewriter and the box every frame, option moves and
// confirms in its input tick). Frames go through the run loop's clocks with
// the engine's controls; the room's 256 x 224 frame is read back with the
// panel from the engine pack behind the engine's font (which stands in for
// the game's in-game font until the game's fonts exist).

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/dialogue/tests/DialogWindowSupport.h"
#include "engine/entities/LogicCore.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/tests/GLTestContext.h"

namespace {

typedef std::vector<uint8_t> Pixels;

constexpr int kRoomWidth = 256;
constexpr int kRoomHeight = 224;

std::vector<std::string> gNotes;

void NoteActorClosed(NEntity*) { gNotes.push_back("callback"); }

// What the player does with its consumer: once per frame the typewriter and
// the box at the top of the screen; in the fixed step, option moves once the
// page is shown, and the confirm once input is accepted.
class TalkingActor : public NEntity, public NTickableGameFixed {
public:
    TalkingActor()
    {
        consumer = AddComponent<NDialogConsumerComponent>();
        consumer->SetClosedCallback(NoteActorClosed);
    }

    void PreTick(uint8_t, float) override {}

    void Tick(uint8_t mask, float) override
    {
        if (mask & TICKGROUP_GAME_FIXED)
            InputTick();
        if (mask & TICKGROUP_GAME_FRAME) {
            consumer->UpdateTypewriter();
            consumer->DrawDialogBox(0);
        }
    }

    void InputTick()
    {
        static const NHashedString Menus("Menus");
        static const NHashedString NavUp("NavUp");
        static const NHashedString NavDown("NavDown");
        static const NHashedString Accept("Accept");
        if (consumer->text.IsEmpty())
            return;
        const int optionCount = int(consumer->GetOptions().count);
        if (optionCount > 0 && consumer->shown >= consumer->GetPageLength()) {
            const int move = ControlPressed(Menus, NavUp, 0.5f) ? -1 : (ControlPressed(Menus, NavDown, 0.5f) ? 1 : 0);
            if (move != 0)
                consumer->selectedOption = (consumer->selectedOption + move + optionCount) % optionCount;
        }
        if (ControlPressed(Menus, Accept, 0.5f) && consumer->IsReadyForInput())
            consumer->ContinueDialog();
    }

    NDialogConsumerComponent* consumer;
};

class DialogEndToEndTest : public RoomWindowTestOf<DialogWindowTest> {
protected:
    void SetUp() override
    {
        RoomWindowTestOf<DialogWindowTest>::SetUp();
        if (HasFatalFailure())
            return;
        gNotes.clear();
        NRenderer* renderer = NRenderer::GetInstance();
        NRenderPass* world = renderer->FindRenderPass(game->GetDefaultPassName());
        ASSERT_NE(world, nullptr);
        world->clearColor = true;
        world->clearColorValue = NColor32(0, 160, 0, 255);

        // As the game does at start-up: the panel in a group that draws
        // before the HUD texts, filed as "Dialog Backdrop".
        const NHashedString backdropGroup("HUD Backdrop Group");
        renderer->CreateRenderGroup(backdropGroup);
        NRenderPass* hud = renderer->FindRenderPass(game->GetHUDPassName());
        ASSERT_NE(hud, nullptr);
        NUtilVector<NRenderGroup*> groups;
        groups.push(renderer->FindRenderGroup(backdropGroup));
        for (uint32_t i = 0; i < hud->groups.count; ++i)
            groups.push(hud->groups[i]);
        hud->groups.copyFrom(groups);
        game->GetNamedEntities().insert(new NDialogBackdrop(backdropGroup), NHashedString("Dialog Backdrop"));
        game->GetDefaultInGameFont()->lineSpacing = 2.0f;

        // The blip from the pack, as the game registers it.
        NAudioMgr::GetInstance()->Init();
        ASSERT_NE(NAudioMgr::GetInstance()->LoadSound("talky.wav", NHashedString("Talky"), NHashedString(), false),
                  nullptr);

        gTestActionSlots[0] = [](const std::vector<std::string>& words, NHandle, NHandle) {
            if (words[0] != "note")
                return false;
            gNotes.push_back(words[1]);
            return true;
        };
    }

    void TearDown() override
    {
        actor.reset();
        if (NAudioMgr* audio = NAudioMgr::PeekInstance()) {
            audio->UnloadAllSounds();
            audio->Shutdown();
        }
        RoomWindowTestOf<DialogWindowTest>::TearDown();
        gNotes.clear();
    }

    // A key pressed for one frame and let go, then time for the input lock.
    void Press(int scancode)
    {
        Frame({scancode});
        for (int i = 0; i < 8; ++i)
            Frame();
    }

    bool PageShown() const { return actor->consumer->shown >= actor->consumer->GetPageLength(); }

    // Pixels of a rectangle as bright as the text.
    static int LitPixels(const Pixels& pixels, int left, int top, int right, int bottom)
    {
        int lit = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const std::vector<int> rgb = At(pixels, x, y);
                lit += rgb[0] >= 0xF0 && rgb[1] >= 0xF0 && rgb[2] >= 0xF0 ? 1 : 0;
            }
        }
        return lit;
    }

    audiotest::ScopedEnv audioDriver{"SDL_AUDIODRIVER", "dummy"};
    std::unique_ptr<TalkingActor> actor;
};

TEST_F(DialogEndToEndTest, TheClerkTalksThroughTheBoxAndTheDeferredPurchaseRunsAfterOnClosed)
{
    const std::vector<int> background = {0, 160, 0};
    const std::vector<int> fill = {0x10, 0x18, 0x38};
    const std::vector<int> outline = {0x08, 0x08, 0x10};
    const std::vector<int> frameLine = {0xF0, 0xF0, 0xF8};

    NEntity* clerk = Build("Clerk.ydd");
    actor = std::make_unique<TalkingActor>();
    NLogicCore::RunAction(NString("initdialog"), clerk->GetHandle(), actor->GetHandle());
    NDialogConsumerComponent* consumer = actor->consumer;
    ASSERT_STREQ(consumer->text.c_str(), "Welcome to the shop.");

    // 20 characters at 64 a second, while game time stands.
    EXPECT_EQ(FramesUntil([&] { return PageShown(); }), 19);
    EXPECT_EQ(game->GetTimeScale1(), 0.0f);
    EXPECT_EQ(game->GetGameStep(), 0.0f);
    Frame();
    Pixels pixels = Draw();
    // The panel: x 16 to 240, y 16 to 96 (4 lh and one line of text).
    ExpectNear(At(pixels, 8, 8), background, 1);
    // The keyed-out corner.
    ExpectNear(At(pixels, 16, 16), background, 1);
    ExpectNear(At(pixels, 16, 56), outline, 1);
    ExpectNear(At(pixels, 17, 56), frameLine, 1);
    ExpectNear(At(pixels, 238, 56), frameLine, 1);
    ExpectNear(At(pixels, 120, 94), frameLine, 1);
    ExpectNear(At(pixels, 120, 100), background, 1);
    // The fill, three-quarters over the background.
    ExpectNear(At(pixels, 120, 62), {12, 58, 42}, 3);
    EXPECT_GT(LitPixels(pixels, 40, 32, 200, 48), 100) << "the line's glyphs";

    game->opaqueDialogBoxes = true;
    Frame();
    pixels = Draw();
    ExpectNear(At(pixels, 120, 62), fill, 1);
    game->opaqueDialogBoxes = false;

    // The question with its two options; leaving is the default.
    for (int i = 0; i < 8; ++i)
        Frame();
    Press(SDL_SCANCODE_RETURN);
    ASSERT_STREQ(consumer->text.c_str(), "What will it be?");
    ASSERT_NE(FramesUntil([&] { return PageShown(); }), -1);
    Frame();
    pixels = Draw();
    // Option rows at y 64 and 96, the marker before the default one.
    EXPECT_GT(LitPixels(pixels, 40, 96, 48, 112), 5) << "the marker at the default option";
    EXPECT_EQ(LitPixels(pixels, 40, 64, 48, 80), 0);
    EXPECT_GT(LitPixels(pixels, 56, 64, 128, 80), 20) << "Buy bread";
    EXPECT_GT(LitPixels(pixels, 56, 96, 96, 112), 20) << "Leave";
    // The panel grew by 4 lh for the options: down to y 160.
    ExpectNear(At(pixels, 120, 158), frameLine, 1);

    // Up to buying, and on to the end.
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(consumer->selectedOption, 0);
    Frame();
    pixels = Draw();
    EXPECT_GT(LitPixels(pixels, 40, 64, 48, 80), 5) << "the marker moved up";
    Press(SDL_SCANCODE_RETURN);
    ASSERT_STREQ(consumer->text.c_str(), "Thanks!");
    EXPECT_TRUE(gNotes.empty()) << "the purchase waits for the close";
    ASSERT_NE(FramesUntil([&] { return PageShown(); }), -1);
    for (int i = 0; i < 8; ++i)
        Frame();
    Frame({SDL_SCANCODE_RETURN});
    EXPECT_TRUE(consumer->text.IsEmpty());
    EXPECT_EQ(gNotes, (std::vector<std::string>{"closed", "bought", "callback"}));

    // The box is gone and game time moves again.
    EXPECT_EQ(game->GetTimeScale1(), 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(game->GetGameStep(), 1.0f / 60.0f);
    pixels = Draw();
    ExpectNear(At(pixels, 120, 62), background, 1);
    EXPECT_EQ(LitPixels(pixels, 0, 0, kRoomWidth, kRoomHeight), 0);
}

}  // namespace
