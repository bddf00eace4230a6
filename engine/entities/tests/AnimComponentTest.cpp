// The animation component on the 64 x 64 fixture sheet: frames and facing
// modifiers cut from a definition, the clock and its wrap with the finished
// callback and "Finished" scripts, the strip set-up, and what a sequence
// without frames shows.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/entities/AnimComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/SpriteComponent.h"
#include "engine/entities/tests/SceneTestSupport.h"
#include "engine/foundation/TickMgr.h"

namespace {

// Owners passed to the finished callback, in call order; SetUp empties it so each test starts
// clean.
std::vector<NEntity*> gFinishedOwners;

void NoteFinished(NEntity* owner)
{
    gFinishedOwners.push_back(owner);
}

// Every facing reads as moving right.
void FaceRight(NEntity*, NVec2& facing)
{
    facing = NVec2(1.0f, 0.0f);
}

// The name is added after MakeNode under the "Name" key, so callers give it apart from the other
// keys.
NDefFileNode Sequence(const char* name, KeyValues keys, std::initializer_list<NDefFileNode> children)
{
    NDefFileNode node = MakeNode("Sequence", keys, children);
    node.values.insert(NString(name), NHashedString("Name"));
    return node;
}

NDefFileNode Frame(KeyValues keys)
{
    return MakeNode("Frame", keys);
}

class AnimComponentTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        SceneGLTest::SetUp();
        gFinishedOwners.clear();
        // Set up so that an "Action" node's "Text" runs through test slot 0 and is recorded in
        // actions.
        PrepareTokenizer();
        RegisterTestActionSlots();
        RecordActionsInSlot0(actions);
        entity = std::make_unique<NEntity>();
        // The order matters: the sprite is textured only because a renderable component is already
        // there, and it is read before the animation component, which takes the sheet size when it
        // reads.
        entity->AddComponent<NRenderableComponent>();
        spatial = entity->AddComponent<NSpatialComponent>();
        sprite = entity->AddComponent<NSpriteComponent>();
        sprite->ReadDef(MakeNode("Sprite", {{"Name", "Anim Test Sheet"}, {"Sheet", "sheet4.bmp"}}));
        // Every fraction expected below is a pixel count over this 64-pixel width.
        ASSERT_EQ(sprite->GetSheetSize().x, 64.0f);
        anim = entity->AddComponent<NAnimComponent>();
    }

    void TearDown() override
    {
        if (entity != nullptr) {
            // The renderable component took the sprite; destroying its renderables deletes it.
            entity->GetComponent<NRenderableComponent>()->DestroyRenderables();
            entity.reset();
        }
        ClearTestActionSlots();
        SceneGLTest::TearDown();
    }

    const AnimSequence& Only(const char* name)
    {
        // Returned when the lookup fails, so the failed expectation is reported instead of a null
        // being dereferenced.
        static const AnimSequence none;
        const AnimSequence* sequence = anim->FindSequence(NHashedString(name));
        EXPECT_NE(sequence, nullptr) << name;
        return sequence != nullptr ? *sequence : none;
    }

    std::unique_ptr<NEntity> entity;
    NSpatialComponent* spatial = nullptr;
    NSpriteComponent* sprite = nullptr;
    NAnimComponent* anim = nullptr;
    std::vector<std::string> actions;
};

TEST_F(AnimComponentTest, FramesAreCutFromThePixelRectanglesAsFractionsOfTheSheet)
{
    anim->ReadDef(MakeNode("Anim", {}, {
        Sequence("Strip", {}, {Frame({{"X", "16"}, {"Y", "32"}, {"W", "16"}, {"H", "16"}, {"DX", "3"}})}),
        Sequence("Diagonal", {}, {Frame({{"W", "8"}, {"H", "4"}, {"DX", "2"}, {"DY", "3"}})}),
        Sequence("Single", {}, {Frame({{"X", "4"}, {"W", "8"}, {"H", "8"}, {"DX", "0"}, {"DY", "-5"}})}),
        Sequence("Two", {}, {Frame({{"W", "16"}, {"H", "16"}}), Frame({{"Y", "16"}, {"W", "16"}, {"H", "16"}})}),
    }));

    // "strip" finds "Strip" because case is ignored. DX 3 gives three frames stepping one frame
    // width right: X 16, 32, 48 over 64 are u 0.25, 0.5, 0.75, with Y 32 giving v 0.5 and 16
    // pixels giving w and h 0.25.
    const AnimSequence& strip = Only("strip");
    ASSERT_EQ(strip.frames.count, 3u);
    const float expectedU[] = {0.25f, 0.5f, 0.75f};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(strip.frames[i].u, expectedU[i]);
        EXPECT_FLOAT_EQ(strip.frames[i].v, 0.5f);
        EXPECT_FLOAT_EQ(strip.frames[i].w, 0.25f);
        EXPECT_FLOAT_EQ(strip.frames[i].h, 0.25f);
    }

    // Columns 0, 1, 0 and rows 0, 1, 2: both advance together.
    const AnimSequence& diagonal = Only("Diagonal");
    ASSERT_EQ(diagonal.frames.count, 3u);
    const float columns[] = {0.0f, 8.0f, 0.0f};
    const float rows[] = {0.0f, 4.0f, 8.0f};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(diagonal.frames[i].u, columns[i] / 64.0f);
        EXPECT_FLOAT_EQ(diagonal.frames[i].v, rows[i] / 64.0f);
    }

    // A DX of 0 and a negative DY still cut the one frame at X 4, so u is 4/64.
    ASSERT_EQ(Only("Single").frames.count, 1u);
    EXPECT_FLOAT_EQ(Only("Single").frames[0].u, 4.0f / 64.0f);
    // Two "Frame" children give two frames; the second's Y of 16 is v 0.25.
    ASSERT_EQ(Only("Two").frames.count, 2u);
    EXPECT_FLOAT_EQ(Only("Two").frames[1].v, 0.25f);
}

TEST_F(AnimComponentTest, AFacingModifierAppliesWhenItsDirectionDottedWithTheFacingReachesItsThreshold)
{
    anim->ReadDef(MakeNode("Anim", {}, {
        Sequence("Walk", {{"StartPlaying", "true"}}, {
            Frame({{"W", "16"}, {"H", "16"}}),
            MakeNode("Mod", {{"NX", "-1"}, {"NY", "0"}, {"Dot", "0"}, {"OX", "0"}, {"OY", "16"}}),
            // Not unit length: normalised on reading.
            MakeNode("Mod", {{"NX", "0"}, {"NY", "-3"}, {"Dot", "0.5"}, {"OX", "32"}, {"OY", "0"}}),
        }),
    }));
    ASSERT_EQ(Only("Walk").mods.count, 2u);
    EXPECT_FLOAT_EQ(Only("Walk").mods[1].normalY, -1.0f);

    struct Case {
        NVec3 velocity;
        float u;
        float v;
    };
    // The first modifier, direction (-1, 0) at threshold 0, adds OY 16 (v 0.25); the second, (0,
    // -1) at 0.5, adds OX 32 (u 0.5). Moving left gives a dot of 5 and standing 0, both reaching
    // 0; moving up and left reaches both thresholds, so both offsets add.
    const Case cases[] = {
        {NVec3(-5.0f, 0.0f, 0.0f), 0.0f, 0.25f},  // moving left
        {NVec3(0.0f, 0.0f, 0.0f), 0.0f, 0.25f},   // standing: 0 >= 0
        {NVec3(5.0f, 0.0f, 9.0f), 0.0f, 0.0f},    // moving right (z does not count)
        {NVec3(-1.0f, -1.0f, 0.0f), 0.5f, 0.25f}, // up and left: both
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.velocity.x);
        spatial->SetVelocity(row.velocity);
        EXPECT_FLOAT_EQ(anim->GetFrameOffset().x, row.u);
        EXPECT_FLOAT_EQ(anim->GetFrameOffset().y, row.v);
        EXPECT_FLOAT_EQ(anim->GetFrameSize().x, 0.25f);
    }

    // The facing callback has the last word.
    anim->SetFacingCallback(FaceRight);
    EXPECT_EQ(anim->GetFacingCallback(), &FaceRight);
    // FaceRight turns every facing to (1, 0): against (-1, 0) the dot is -1, below 0, so the
    // leftward velocity no longer shifts v.
    spatial->SetVelocity(NVec3(-5.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(anim->GetFrameOffset().y, 0.0f);

    // A modifier added in code joins the named sequence only.
    AnimMod shift;
    // A threshold of -2 is below any dot of two unit directions, so this modifier always applies;
    // with the facing forced right it alone adds to u.
    shift.dot = -2.0f;
    shift.offsetU = 0.125f;
    anim->AddMod(NHashedString("Walk"), shift);
    // A name no sequence has: the modifier is dropped and no sequence is created for it.
    anim->AddMod(NHashedString("Nowhere"), shift);
    EXPECT_FLOAT_EQ(anim->GetFrameOffset().x, 0.125f);
    EXPECT_EQ(anim->FindSequence(NHashedString("Nowhere")), nullptr);
}

TEST_F(AnimComponentTest, TheClockPicksTheFrameAndWrapsOnceAtTheEnd)
{
    anim->ReadDef(MakeNode("Anim", {}, {
        Sequence("Cycle", {{"Duration", "1"}, {"Loop", "TRUE"}, {"StartPlaying", "True"}}, {
            Frame({{"W", "16"}, {"H", "16"}, {"DX", "4"}}),
            MakeNode("Finished", {}, {MakeNode("Action", {{"Text", "note cycled"}})}),
            MakeNode("Finished", {}, {MakeNode("Action", {{"Text", "note again"}})}),
        }),
    }));
    anim->SetFinishedCallback(NoteFinished);
    ASSERT_TRUE(anim->IsPlaying());
    // One "Frame" with DX 4 cuts four frames, each a quarter of the 1 s duration.
    EXPECT_EQ(anim->GetFrameCount(), 4);
    EXPECT_EQ(anim->GetDuration(), 1.0f);

    // 0.74 s at 0.25 s a frame is frame 2, whose u is 2 x 16/64 = 0.5.
    anim->Advance(0.74f);
    EXPECT_EQ(anim->GetFrameIndex(), 2);
    EXPECT_FLOAT_EQ(anim->GetFrameOffset().x, 0.5f);
    // At 0.9 s the end is not yet reached, so nothing has finished.
    anim->Advance(0.16f);
    EXPECT_TRUE(gFinishedOwners.empty());

    // 0.9 s to 2.3 s: two ends passed, one wrap, the end runs once.
    anim->Advance(1.4f);
    // 2.3 s wrapped by the 1 s duration is 0.3 s, frame 1; the callback got the owner once and
    // both "Finished" nodes ran in their order.
    EXPECT_NEAR(anim->GetTime(), 0.3f, 1e-5f);
    EXPECT_EQ(anim->GetFrameIndex(), 1);
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_EQ(gFinishedOwners, std::vector<NEntity*>{entity.get()});
    EXPECT_EQ(actions, (std::vector<std::string>{"note cycled", "note again"}));

    // The clock moves in the per-frame game pass only.
    NTickableManager::GetInstance()->PreTick(TICKGROUP_GAME_FIXED, 0.2f);
    NTickableManager::GetInstance()->Tick(TICKGROUP_GAME_FIXED, 0.2f);
    EXPECT_NEAR(anim->GetTime(), 0.3f, 1e-5f);
    NTickableManager::GetInstance()->PreTick(TICKGROUP_GAME_FRAME, 0.2f);
    EXPECT_NEAR(anim->GetTime(), 0.5f, 1e-5f);
}

TEST_F(AnimComponentTest, ASequenceThatDoesNotLoopStopsOnTheFrameOfTheWrappedTime)
{
    anim->ReadDef(MakeNode("Anim", {}, {
        Sequence("Once", {{"Duration", "0.5"}, {"Loop", "yes"}}, {
            Frame({{"W", "16"}, {"H", "16"}, {"DX", "4"}}),
            MakeNode("Finished", {}, {MakeNode("Action", {{"Text", "note done"}})}),
        }),
    }));
    EXPECT_FALSE(anim->IsPlaying()) << "nothing said StartPlaying";
    anim->Play(NHashedString("once"));
    // 0.625 s wraps to 0.125 s in a 0.5 s sequence, the second of four 0.125 s frames; it stopped
    // after running "Finished" once, so "yes" did not read as looping.
    anim->Advance(0.625f);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(anim->GetFrameIndex(), 1);
    EXPECT_EQ(actions, std::vector<std::string>{"note done"});

    // Stopped, the clock stands and the frame stays.
    NTickableManager::GetInstance()->PreTick(TICKGROUP_GAME_FRAME, 0.2f);
    EXPECT_EQ(anim->GetFrameIndex(), 1);
    EXPECT_EQ(actions.size(), 1u);

    anim->Resume();
    EXPECT_TRUE(anim->IsPlaying());
    anim->Rewind();
    EXPECT_EQ(anim->GetTime(), 0.0f);
}

TEST_F(AnimComponentTest, OfTwoStartingSequencesTheLaterPlaysAndALaterNameReplacesAnEarlierOne)
{
    anim->ReadDef(MakeNode("Anim", {}, {
        Sequence("First", {{"Duration", "1"}, {"StartPlaying", "True"}}, {Frame({{"W", "16"}, {"H", "16"}})}),
        Sequence("Second", {{"Duration", "2"}, {"StartPlaying", "TRUE"}}, {Frame({{"W", "16"}, {"H", "16"}})}),
        Sequence("first", {{"Duration", "3"}}, {}),
    }));
    // "Second" is the later of the two with StartPlaying, so it is current and playing.
    EXPECT_EQ(anim->GetCurrent(), NHashedString("Second"));
    EXPECT_TRUE(anim->IsPlaying());
    // "first" replaced "First" whole: its duration 3 and no frames, nothing kept from the earlier
    // one.
    EXPECT_EQ(Only("First").duration, 3.0f);
    EXPECT_EQ(Only("First").frames.count, 0u);
}

TEST_F(AnimComponentTest, WithoutFramesOrADurationTheWholeSheetOrTheFirstFrameShows)
{
    // Read before the sprite knew its sheet, and a sequence with no frames.
    NEntity early;
    NAnimComponent* unsized = early.AddComponent<NAnimComponent>();
    unsized->ReadDef(MakeNode("Anim", {}, {
        Sequence("Walk", {{"Duration", "1"}, {"StartPlaying", "True"}, {"Loop", "true"}}, {
            Frame({{"W", "16"}, {"H", "16"}, {"DX", "4"}}),
            MakeNode("Mod", {{"NX", "-1"}, {"OY", "16"}}),
        }),
    }));
    anim->ReadDef(MakeNode("Anim", {}, {Sequence("Empty", {{"Duration", "1"}, {"StartPlaying", "True"}}, {})}));
    // Both give no frames; after 0.6 s the frame index stays 0, the offset 0 and the size the
    // whole sheet.
    for (NAnimComponent* component : {unsized, anim}) {
        EXPECT_EQ(component->GetFrameCount(), 0);
        component->Advance(0.6f);
        EXPECT_EQ(component->GetFrameIndex(), 0);
        EXPECT_EQ(component->GetFrameOffset().x, 0.0f);
        EXPECT_EQ(component->GetFrameOffset().y, 0.0f);
        EXPECT_EQ(component->GetFrameSize().x, 1.0f);
        EXPECT_EQ(component->GetFrameSize().y, 1.0f);
    }
    // Modifiers read before the sheet size was known are dropped along with the frames.
    EXPECT_EQ(unsized->FindSequence(NHashedString("Walk"))->mods.count, 0u);

    // A sprite whose sheet is 0 x 0 (no renderable component to texture it).
    NEntity untextured;
    untextured.AddComponent<NSpriteComponent>()->ReadDef(
        MakeNode("Sprite", {{"Name", "Anim Test Sheet"}, {"Sheet", "sheet4.bmp"}}));
    NAnimComponent* zeroSheet = untextured.AddComponent<NAnimComponent>();
    zeroSheet->ReadDef(MakeNode("Anim", {}, {Sequence("Walk", {}, {Frame({{"W", "16"}, {"H", "16"}})})}));
    // A 0 x 0 sheet cuts no frames from the 16 x 16 rectangle.
    EXPECT_EQ(zeroSheet->FindSequence(NHashedString("Walk"))->frames.count, 0u);

    // A name no sequence has: the clock runs and never wraps.
    anim->Play(NHashedString("Missing"));
    anim->Advance(100.0f);
    // The clock stays at 100, unwrapped, and the frame size is the whole sheet.
    EXPECT_EQ(anim->GetTime(), 100.0f);
    EXPECT_EQ(anim->GetFrameSize().x, 1.0f);

    // Duration 0: never ends, always the first frame.
    anim->ReadDef(MakeNode("Anim", {}, {
        Sequence("Still", {{"StartPlaying", "True"}}, {Frame({{"X", "16"}, {"W", "16"}, {"H", "16"}, {"DX", "2"}})}),
    }));
    // With no "Duration" the clock does not choose the frame: after 50 s the first frame, at X 16,
    // still shows at u 0.25.
    anim->Advance(50.0f);
    EXPECT_EQ(anim->GetFrameIndex(), 0);
    EXPECT_FLOAT_EQ(anim->GetFrameOffset().x, 0.25f);
}

TEST_F(AnimComponentTest, AStripIsSetUpInCode)
{
    // These arguments give four frames a quarter wide and half high, and a looping sequence
    // already playing, filed under the null name.
    anim->SetUpStrip(4, true, false, 0.4f);
    const AnimSequence& strip = Only("NULL");
    ASSERT_EQ(strip.frames.count, 4u);
    EXPECT_FLOAT_EQ(strip.frames[3].u, 0.75f);
    EXPECT_FLOAT_EQ(strip.frames[3].w, 0.25f);
    EXPECT_FLOAT_EQ(strip.frames[3].h, 0.5f);
    EXPECT_TRUE(strip.loop);
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_EQ(anim->GetCurrent(), NHashedString());
    // Standing still shows the lower half; moving right the upper one.
    EXPECT_FLOAT_EQ(anim->GetFrameOffset().y, 0.5f);
    spatial->SetVelocity(NVec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(anim->GetFrameOffset().y, 0.0f);

    NEntity other;
    NAnimComponent* once = other.AddComponent<NAnimComponent>();
    // With these arguments a count of 0 still yields one frame of full height, and the sequence
    // neither loops nor starts playing.
    once->SetUpStrip(0, false, true, 1.0f);
    const AnimSequence* single = once->FindSequence(NHashedString());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->frames.count, 1u);
    EXPECT_EQ(single->frames[0].h, 1.0f);
    EXPECT_FALSE(single->loop);
    EXPECT_FALSE(once->IsPlaying()) << "a strip played once waits to be played";
}

TEST_F(AnimComponentTest, AFinishedScriptMayReplaceTheSequenceThatRunsIt)
{
    // The first node's action reads a new definition, which replaces the
    // running sequence with a longer "Finished" list: the node being run
    // must not be read from the freed list, and the new list takes over
    // from the next index on.
    const NDefFileNode replacement = MakeNode("Anim", {}, {
        Sequence("Loop", {{"Duration", "1"}, {"Loop", "true"}}, {
            MakeNode("Finished", {}, {MakeNode("Action", {{"Text", "third"}})}),
            MakeNode("Finished", {}, {MakeNode("Action", {{"Text", "fourth"}})}),
            MakeNode("Finished", {}, {MakeNode("Action", {{"Text", "fifth"}})}),
        }),
    });
    anim->ReadDef(MakeNode("Anim", {}, {
        Sequence("Loop", {{"Duration", "1"}, {"Loop", "true"}, {"StartPlaying", "true"}}, {
            MakeNode("Finished", {}, {
                MakeNode("Action", {{"Text", "replace"}}),
                MakeNode("Action", {{"Text", "after"}}),
            }),
            MakeNode("Finished", {}, {MakeNode("Action", {{"Text", "second"}})}),
        }),
    }));
    NAnimComponent* component = anim;
    // Slot 0 is swapped for one that records each action's first word and, on "replace", reads the
    // longer definition while the first "Finished" node is running.
    gTestActionSlots[0] = [&](const std::vector<std::string>& words, NHandle, NHandle) {
        actions.push_back(words[0]);
        if (words[0] == "replace")
            component->ReadDef(replacement);
        return true;
    };
    // 1.5 s passes the end once: the first node's two actions run from the copy of the node, then
    // the new list goes on from index 1 ("fourth", "fifth"); "second" and "third" never run.
    anim->Advance(1.5f);
    EXPECT_EQ(actions, (std::vector<std::string>{"replace", "after", "fourth", "fifth"}));
    // The replacement's three "Finished" nodes are what stays.
    EXPECT_EQ(Only("Loop").finished.count, 3u);
}

}  // namespace
