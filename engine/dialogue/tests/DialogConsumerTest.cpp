// The dialogue consumer over frame begins of the run loop: typing at the
// provider's rate in real time while game time stands, confirming, paging by
// what the engine's font fits, the sound cues and the "Talky" blip through
// SDL's disk audio driver, closing in order, a speaker that vanishes, and
// "initdialog" run through the logic core. Without a "Dialog Backdrop" the
// box draws bare.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Sound.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/dialogue/tests/DialogTestSupport.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/Timer.h"

namespace {

constexpr const char* kEnginePack = QV_BINARY_DIR "/bin/Engine.ypk";

std::vector<std::string> gJournal;

void NoteClosedCallback(NEntity* owner)
{
    gJournal.push_back(owner != nullptr ? "callback" : "callback without owner");
}

class DialogConsumerTest : public DialogFrameTest {
protected:
    void SetUp() override
    {
        DialogFrameTest::SetUp();
        gJournal.clear();
        // "note ..." actions are written to the journal with whether their
        // speaker still resolves and is still linked.
        gTestActionSlots[0] = [this](const std::vector<std::string>& words, NHandle self, NHandle other) {
            if (words[0] != "note")
                return false;
            std::string line;
            for (size_t i = 1; i < words.size(); ++i)
                line += (i > 1 ? " " : "") + words[i];
            const NDialogProviderComponent* speaker = FindComponent<NDialogProviderComponent>(self);
            if (speaker == nullptr)
                line += " (no speaker)";
            else
                line += speaker->consumer.Get() != nullptr ? " (linked)" : " (unlinked)";
            EXPECT_EQ(other.GetId(), listener->GetHandle().GetId()) << line;
            gJournal.push_back(line);
            return true;
        };
    }

    void TearDown() override
    {
        DialogFrameTest::TearDown();
        gJournal.clear();
    }

    // The engine's own font, advancing two line heights per line as the
    // game's in-game font does. The game's fonts are content still to come.
    void UseEngineFont()
    {
        NStreamMgr::GetInstance()->AddPackFile(kEnginePack);
        UseFont(new NDefaultFont(), 2.0f);
        ASSERT_EQ(font->GetLineHeight(), 16) << "no engine pack at " << kEnginePack;
    }

    // Deletes the entity that holds the component.
    void Destroy(NComponent* component)
    {
        NEntity* owner = component->GetOwner();
        entities.erase(std::remove_if(entities.begin(), entities.end(),
                                      [owner](const std::unique_ptr<NEntity>& entity) { return entity.get() == owner; }),
                       entities.end());
    }

    bool IsQueued(const char* text) const
    {
        for (const Queued& entry : QueuedStrings()) {
            if (entry.text == text)
                return true;
        }
        return false;
    }
};

TEST_F(DialogConsumerTest, APageTypesAtTheProvidersRateInRealTimeWhileGameTimeStands)
{
    struct Case {
        float rate;  // the provider's, -1 for the default
        float frameSeconds;
        std::vector<int> shownAfterEachFrame;
        std::vector<int> cues;
    };
    const std::vector<Case> cases = {
        // 64 characters a second: 32 characters in 0.5 s.
        {-1.0f, 0.125f, {8, 16, 24, 32}, {5, 5, 5, 6}},
        // The player's text screens: all at once.
        {100000.0f, 1.0f / 60.0f, {32}, {6}},
    };
    UseEngineFont();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.rate);
        NDialogProviderComponent* typist = Talk("Typist.ydd");
        ASSERT_NE(typist, nullptr);
        typist->typingRate = test.rate;
        ASSERT_EQ(listener->text.CharCount(), 32);
        // The box opens and stops game time.
        Frame(0.0f);
        EXPECT_EQ(game->GetTimeScale1(), 0.0f);
        EXPECT_EQ(listener->GetPageLength(), 32);
        game->cues.clear();

        std::vector<int> shown;
        for (size_t i = 0; i < test.shownAfterEachFrame.size(); ++i) {
            Frame(test.frameSeconds);
            EXPECT_EQ(game->GetGameStep(), 0.0f);
            shown.push_back(listener->shown);
        }
        EXPECT_EQ(shown, test.shownAfterEachFrame);
        EXPECT_EQ(game->cues, test.cues);
        EXPECT_FALSE(listener->IsReadyForInput());

        // A complete page types no more.
        Frame(test.frameSeconds);
        EXPECT_EQ(game->cues, test.cues);
        listener->CloseDialog();
    }
}

TEST_F(DialogConsumerTest, AConfirmWhileTypingCompletesThePageAndLocksInputForATenthOfASecond)
{
    UseEngineFont();
    ASSERT_NE(Talk("Typist.ydd"), nullptr);
    Frame(0.0f);
    Frame(0.125f);
    ASSERT_EQ(listener->shown, 8);
    ASSERT_TRUE(listener->IsReadyForInput());
    game->cues.clear();

    EXPECT_TRUE(listener->ContinueDialog());
    EXPECT_EQ(listener->shown, 32);
    EXPECT_EQ(game->cues, std::vector<int>{6});
    // A second confirm comes too early: the player asks first.
    EXPECT_FALSE(listener->IsReadyForInput());
    Frame(0.0625f);
    EXPECT_FALSE(listener->IsReadyForInput());
    Frame(0.0625f);
    EXPECT_TRUE(listener->IsReadyForInput());
    EXPECT_EQ(listener->shown, 32);

    // The typist has nothing more to say.
    EXPECT_FALSE(listener->ContinueDialog());
    EXPECT_TRUE(listener->text.IsEmpty());
}

TEST_F(DialogConsumerTest, ATextLongerThanThreeLinesPagesAndItsOptionsWaitForTheLastPage)
{
    UseEngineFont();
    NDialogProviderComponent* pager = Talk("Pager.ydd");
    ASSERT_NE(pager, nullptr);
    pager->typingRate = 100000.0f;
    Frame(1.0f / 60.0f);
    ASSERT_STREQ(listener->text.c_str(), "Listen.");
    ASSERT_TRUE(listener->ContinueDialog());
    ASSERT_EQ(pager->options.count, 2u);

    // The box fits three lines of 22 characters: two words a line.
    Frame(0.0f);
    EXPECT_STREQ(listener->remainder.c_str(), "Lantern07 Lantern08 Lantern09 Lantern10");
    EXPECT_EQ(listener->GetPageLength(), 60);
    EXPECT_EQ(listener->GetOptions().count, 0u);
    Frame(1.0f / 60.0f);
    EXPECT_EQ(listener->shown, 60);
    ASSERT_FALSE(QueuedStrings().empty());
    EXPECT_EQ(QueuedStrings()[0].text, "Lantern01 Lantern02 Lantern03 Lantern04 Lantern05 Lantern06 ");
    EXPECT_FALSE(IsQueued("yes"));

    // The next page; its options once it is complete.
    EXPECT_TRUE(listener->ContinueDialog());
    EXPECT_STREQ(listener->text.c_str(), "Lantern07 Lantern08 Lantern09 Lantern10");
    EXPECT_TRUE(listener->remainder.IsEmpty());
    Frame(0.0f);
    EXPECT_EQ(listener->GetOptions().count, 2u);
    EXPECT_FALSE(IsQueued("yes"));
    Frame(1.0f / 60.0f);
    EXPECT_EQ(listener->shown, 39);
    EXPECT_TRUE(IsQueued("yes"));
    EXPECT_TRUE(IsQueued("no"));
    EXPECT_TRUE(IsQueued("\xC2\xBB "));
}

TEST_F(DialogConsumerTest, AWordWiderThanTheBoxIsOnePageInsteadOfPagingForEver)
{
    UseFont(new FixedFont(8), 2.0f);
    NDialogProviderComponent* typist = Talk("Typist.ydd");
    ASSERT_NE(typist, nullptr);
    // Two columns leave no room for any word.
    typist->columns = 2;
    Frame(0.0f);
    EXPECT_TRUE(listener->remainder.IsEmpty());
    EXPECT_EQ(listener->GetPageLength(), 32);
    EXPECT_TRUE(listener->ContinueDialog());
    EXPECT_FALSE(listener->ContinueDialog()) << "the conversation moves on";
}

TEST_F(DialogConsumerTest, TalkyBlipsAtSixtyFivePercentWhileTypingAndNothingPlaysWithoutIt)
{
    using namespace audiotest;
    const std::string capture = root + "talky.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", capture.c_str());
    ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    gTimer.Start();
    gTimer.Update();
    NAudioMgr* audio = NAudioMgr::GetInstance();
    ASSERT_TRUE(audio->Init());
    audio->Start();

    UseFont(new FixedFont(8), 2.0f);
    ASSERT_NE(Talk("Typist.ydd"), nullptr);
    // Not loaded: typing goes on in silence.
    Frame(0.125f);
    EXPECT_EQ(listener->shown, 8);

    // A square wave of 10000 for 50 ms stands for the blip.
    std::vector<int16_t> square(2205);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 == 0 ? 10000 : -10000;
    ASSERT_TRUE(WriteBytes(root + "blip.wav", MonoWave16(square)));
    NSound* talky = static_cast<NSound*>(audio->LoadSound("blip.wav", NHashedString("Talky"), NHashedString(), false));
    ASSERT_NE(talky, nullptr);
    Frame(0.125f);
    EXPECT_EQ(listener->shown, 16);
    EXPECT_EQ(talky->GetVoiceCount(), 1u);
    ASSERT_TRUE(WaitFor(
        [&] {
            audio->UpdateAllSounds();
            return talky->GetVoiceCount() == 0;
        }));
    audio->UnloadAllSounds();
    audio->Shutdown();
    NAudioMgr::DestroyInstance();

    // One blip, at 0.65 of its level, and nothing before it.
    const std::vector<StereoFrame> frames = DecodeStereo(audiotest::ReadBytes(capture));
    size_t first = 0;
    while (first < frames.size() && frames[first].left == 0 && frames[first].right == 0)
        ++first;
    ASSERT_LT(first, frames.size()) << "nothing was heard";
    size_t audible = 0;
    int peak = 0;
    for (size_t i = first; i < frames.size() && (frames[i].left != 0 || frames[i].right != 0); ++i, ++audible)
        peak = std::max(peak, std::abs(frames[i].left));
    EXPECT_EQ(audible, square.size());
    EXPECT_NEAR(peak, 6500, 1);
}

TEST_F(DialogConsumerTest, ClosingFiresOnClosedUnlinksRunsTheDeferredActionsInOrderThenCallsBack)
{
    UseFont(new FixedFont(8), 2.0f);
    listener->SetClosedCallback(NoteClosedCallback);
    NDialogProviderComponent* closer = Talk("Closer.ydd");
    ASSERT_NE(closer, nullptr);
    closer->typingRate = 100000.0f;
    Frame(1.0f / 60.0f);
    EXPECT_EQ(game->GetTimeScale1(), 0.0f);
    ASSERT_TRUE(listener->ContinueDialog());
    EXPECT_STREQ(listener->text.c_str(), "Second.");
    EXPECT_TRUE(gJournal.empty()) << "deferred until the close";
    Frame(1.0f / 60.0f);

    EXPECT_FALSE(listener->ContinueDialog());
    EXPECT_EQ(gJournal, (std::vector<std::string>{"closed (linked)", "deferred one (unlinked)",
                                                   "deferred two (unlinked)", "callback"}));
    EXPECT_TRUE(listener->text.IsEmpty());
    EXPECT_EQ(listener->provider.Get(), nullptr);
    EXPECT_EQ(closer->consumer.Get(), nullptr);
    EXPECT_EQ(listener->deferredActions.count, 0u);

    // Game time moves again from the next box on.
    EXPECT_EQ(game->GetTimeScale1(), 0.0f);
    Frame(1.0f / 60.0f);
    EXPECT_EQ(game->GetTimeScale1(), 1.0f);
    Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(game->GetGameStep(), 1.0f / 60.0f);
}

TEST_F(DialogConsumerTest, ASpeakerDestroyedMidConversationTypesAtTheDefaultRateAndClosesQuietly)
{
    UseFont(new FixedFont(8), 2.0f);
    listener->SetClosedCallback(NoteClosedCallback);
    NDialogProviderComponent* vanisher = Talk("Vanisher.ydd");
    ASSERT_NE(vanisher, nullptr);
    vanisher->typingRate = 100000.0f;
    Frame(1.0f / 60.0f);
    ASSERT_TRUE(listener->ContinueDialog());
    Frame(0.0f);
    ASSERT_EQ(listener->GetOptions().count, 2u);
    ASSERT_EQ(listener->deferredActions.count, 1u);

    Destroy(vanisher);
    EXPECT_EQ(listener->GetOptions().count, 0u);
    EXPECT_STREQ(listener->GetName().c_str(), "");
    Frame(0.125f);
    EXPECT_EQ(listener->shown, 8) << "64 characters a second";
    EXPECT_TRUE(listener->ContinueDialog());
    EXPECT_EQ(listener->shown, 10);

    EXPECT_FALSE(listener->ContinueDialog());
    EXPECT_EQ(gJournal, std::vector<std::string>{"deferred (no speaker)"});
    EXPECT_TRUE(listener->text.IsEmpty());
    Frame(1.0f / 60.0f);
    EXPECT_EQ(game->GetTimeScale1(), 1.0f);
}

TEST_F(DialogConsumerTest, InitDialogLinksTheListenerBeforeTheFirstLineIsSearched)
{
    UseFont(new FixedFont(8), 2.0f);
    NEntity* greeter = Build("Greeter.ydd");
    NEntity* other = Build("Listener.ydd");
    NDialogProviderComponent* speaker = greeter->GetComponent<NDialogProviderComponent>();
    NDialogConsumerComponent* bo = other->GetComponent<NDialogConsumerComponent>();
    ASSERT_NE(speaker, nullptr);
    ASSERT_NE(bo, nullptr);

    // The listener is the other party: its name is in the first line.
    NLogicCore::RunAction(NString("initdialog"), greeter->GetHandle(), other->GetHandle());
    EXPECT_STREQ(bo->text.c_str(), "Hello, Bo.");
    EXPECT_EQ(game->cues, std::vector<int>{0});
    EXPECT_EQ(speaker->consumer.GetId(), bo->GetHandle().GetId());
    EXPECT_EQ(bo->provider.GetId(), speaker->GetHandle().GetId());

    // A token names the listener instead.
    NLogicCore::RunAction(NString("initdialog Player"), greeter->GetHandle(), other->GetHandle());
    EXPECT_EQ(listener->provider.GetId(), speaker->GetHandle().GetId());
    EXPECT_EQ(speaker->consumer.GetId(), listener->GetHandle().GetId());
    EXPECT_FALSE(listener->text.IsEmpty());

    // No listener, or no speaker: nothing happens.
    game->cues.clear();
    NLogicCore::RunAction(NString("initdialog"), greeter->GetHandle(), greeter->GetHandle());
    NLogicCore::RunAction(NString("initdialog"), other->GetHandle(), other->GetHandle());
    NLogicCore::RunAction(NString("initdialog Nobody"), greeter->GetHandle(), other->GetHandle());
    EXPECT_TRUE(game->cues.empty());
}

TEST_F(DialogConsumerTest, AConversationWithNoLineLeftDoesNotShowThePreviousOnesLastLine)
{
    UseFont(new FixedFont(8), 2.0f);
    NEntity* doorman = Build("Doorman.ydd");
    NEntity* other = Build("Listener.ydd");
    NDialogConsumerComponent* bo = other->GetComponent<NDialogConsumerComponent>();
    ASSERT_NE(bo, nullptr);
    NLogicCore::RunAction(NString("initdialog"), doorman->GetHandle(), other->GetHandle());
    EXPECT_STREQ(bo->text.c_str(), "First time here?");
    bo->ContinueDialog();
    EXPECT_FALSE(bo->ContinueDialog());

    ASSERT_TRUE(NLogicCore::SetDatum(other->GetHandle(), NHashedString("Visits"), GenericData::MakeInt(1)));
    NLogicCore::RunAction(NString("initdialog"), doorman->GetHandle(), other->GetHandle());
    EXPECT_TRUE(bo->text.IsEmpty()) << bo->text.c_str();
}

}  // namespace
