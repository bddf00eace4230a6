// Streaming sounds and the music thread.
//
// The streamed-WAV cases drive the mixer and the stream by hand, one callback
// then one refill, so the output can be compared sample by sample with the
// file across every wrap of the ring. The thread cases run the real "Music
// Thread" over a stream kind that records the calls it receives.

#include <gtest/gtest.h>

#include <SDL_timer.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/MusicThread.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/StreamingAudio.h"
#include "engine/audio/WaveFile.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/foundation/Thread.h"

using namespace audiotest;

namespace {

// ---------------------------------------------------------------------------
// Streamed WAV, driven by hand
// ---------------------------------------------------------------------------

class StreamedWaveTest : public ::testing::Test {
protected:
    static constexpr float kStreamLength = 0.1f;         // a ring of 4410 samples
    static constexpr uint32_t kRingSamples = 4410;

    void SetUp() override {
        NAudioMgr::GetInstance()->SetStreamLength(kStreamLength);
        samples = NonZeroRamp(kRingSamples * 13 / 10);
        ASSERT_TRUE(folder.Write("long.wav", MonoWave16(samples)));
    }
    void TearDown() override {
        NAudioMgr::GetInstance()->UnloadAllSounds();
        NAudioMgr::DestroyInstance();
        EXPECT_EQ(NQELAudioBuffer::GetPoolCount(), 0u);
    }

    NStreamingAudio* Load(const NHashedString& group = NHashedString()) {
        NAudioInterface* sound = NAudioMgr::GetInstance()->LoadSound("long.wav", name, group, true);
        EXPECT_NE(sound, nullptr);
        if (sound == nullptr)
            return nullptr;
        NStreamingAudio* stream = sound->GetStreamingSound();
        EXPECT_NE(stream, nullptr);
        // Without Init there is no music thread: this test plays its part.
        stream->Open();
        return stream;
    }

    // One mixer callback, then one refill pass (none while the music thread
    // is starved), as many times as asked; the left channel is returned (the
    // right must match it: the file is mono).
    std::vector<int16_t> Run(NStreamingAudio* stream, uint32_t callbacks, bool starved = false) {
        std::vector<int16_t> left;
        std::vector<uint8_t> output(NQELAudioBuffer::kOutputFramesPerCallback * 4);
        for (uint32_t c = 0; c < callbacks; ++c) {
            MixAudio(nullptr, output.data(), int(output.size()));
            for (const StereoFrame& frame : DecodeStereo(output)) {
                EXPECT_EQ(frame.left, frame.right);
                left.push_back(int16_t(frame.left));
            }
            if (!starved)
                stream->Fill();
        }
        return left;
    }

    TempDataFolder folder;
    std::vector<int16_t> samples;
    const NHashedString name{"Long"};
};

TEST_F(StreamedWaveTest, RingHoldsTheStartAndIsRoundedToFrames) {
    NStreamingAudio* stream = Load();
    ASSERT_NE(stream, nullptr);
    const NQELAudioBuffer* ring = stream->GetBuffer();
    ASSERT_EQ(ring->GetSize(), kRingSamples * 2);
    EXPECT_EQ(std::vector<uint8_t>(ring->GetData(), ring->GetData() + 8),
              Samples16({samples[0], samples[1], samples[2], samples[3]}));
    EXPECT_TRUE(stream->IsStopped());
}

TEST_F(StreamedWaveTest, LoopingStreamIsSampleExactAcrossTheWraps) {
    NStreamingAudio* stream = Load();
    ASSERT_NE(stream, nullptr);
    stream->Play(true);
    EXPECT_TRUE(stream->IsStopped());  // queued, not applied
    stream->Fill();
    EXPECT_FALSE(stream->IsStopped());

    const std::vector<int16_t> out = Run(stream, 20);
    ASSERT_GT(out.size(), samples.size() * 3);
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != samples[i % samples.size()]) {
            ADD_FAILURE() << "sample " << i << " is " << out[i] << ", the file has " << samples[i % samples.size()];
            break;
        }
    }
}

TEST_F(StreamedWaveTest, OneShotStreamPlaysItsDataOnceThenStopsAndRewinds) {
    NStreamingAudio* stream = Load();
    ASSERT_NE(stream, nullptr);
    stream->Play(false);
    stream->Fill();
    const std::vector<int16_t> out = Run(stream, 20);
    ASSERT_GT(out.size(), samples.size() + kRingSamples);
    for (size_t i = 0; i < out.size(); ++i) {
        const int16_t expected = i < samples.size() ? samples[i] : 0;
        if (out[i] != expected) {
            ADD_FAILURE() << "sample " << i << " is " << out[i] << ", expected " << expected;
            break;
        }
    }
    EXPECT_TRUE(stream->IsStopped());
    uint32_t play = 99;
    uint32_t next = 99;
    stream->GetBuffer()->GetPositions(&play, &next);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(next, 0u);

    // Played again, it starts from the beginning.
    stream->Play(false);
    stream->Fill();
    const std::vector<int16_t> again = Run(stream, 2);
    EXPECT_EQ(std::vector<int16_t>(again.begin(), again.begin() + 100),
              std::vector<int16_t>(samples.begin(), samples.begin() + 100));
}

// The music thread misses six callbacks, more than the ring holds: the
// stream falls silent where its data runs out and, refilled, goes on with
// the next sample of the file. Nothing is heard twice, nothing is skipped.
TEST_F(StreamedWaveTest, StarvedStreamWaitsInSilenceThenGoesOnWithoutRepeatOrLoss) {
    struct Case {
        const char* name;
        bool loop;
        int silentStretches;  // the wait, and a one-shot's end
    };
    const Case cases[] = {{"looping", true, 1}, {"one-shot", false, 2}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        NStreamingAudio* stream = Load();
        ASSERT_NE(stream, nullptr);
        stream->Play(testCase.loop);
        stream->Fill();
        std::vector<int16_t> out = Run(stream, 1);
        const std::vector<int16_t> starved = Run(stream, 6, true);
        out.insert(out.end(), starved.begin(), starved.end());
        EXPECT_TRUE(stream->GetBuffer()->IsHeldForData());
        const std::vector<int16_t> after = Run(stream, 16);
        out.insert(out.end(), after.begin(), after.end());

        // The ramp never holds 0: zeros are the mixer waiting or the end.
        size_t heard = 0;
        int stretches = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i] == 0) {
                stretches += i == 0 || out[i - 1] != 0 ? 1 : 0;
                continue;
            }
            const int16_t expected = heard < samples.size() || testCase.loop ? samples[heard % samples.size()] : 0;
            if (out[i] != expected) {
                ADD_FAILURE() << "sample " << i << " is " << out[i] << ", the file's sample " << heard << " is "
                              << expected;
                break;
            }
            ++heard;
        }
        EXPECT_EQ(stretches, testCase.silentStretches);
        if (testCase.loop) {
            EXPECT_GT(heard, samples.size() * 2);
        } else {
            EXPECT_EQ(heard, samples.size());
            EXPECT_TRUE(stream->IsStopped());
        }
        NAudioMgr::GetInstance()->UnloadSound(name);
    }
}

TEST_F(StreamedWaveTest, StopRewindsAStoppedStreamWithoutStartingIt) {
    NStreamingAudio* stream = Load();
    ASSERT_NE(stream, nullptr);
    stream->Play(false);
    stream->Fill();
    Run(stream, 20);
    ASSERT_TRUE(stream->IsStopped());
    stream->Stop();
    stream->Fill();
    EXPECT_TRUE(stream->IsStopped());
    EXPECT_EQ(Run(stream, 1), std::vector<int16_t>(1024, 0));
}

TEST_F(StreamedWaveTest, PlayThenStopInOneFrameRestartsFromTheStart) {
    NStreamingAudio* stream = Load();
    ASSERT_NE(stream, nullptr);
    stream->Play(true);
    stream->Fill();
    Run(stream, 5);
    stream->Play(true);
    stream->Stop();
    EXPECT_EQ(stream->GetQueuedCommandCount(), 4u);  // play, volume, pan, stop
    stream->Fill();
    EXPECT_EQ(stream->GetQueuedCommandCount(), 0u);
    EXPECT_FALSE(stream->IsStopped());
    EXPECT_EQ(stream->GetLastPosition(), 0u);
    const std::vector<int16_t> out = Run(stream, 8);
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != samples[i % samples.size()]) {
            ADD_FAILURE() << "sample " << i;
            break;
        }
    }
}

TEST_F(StreamedWaveTest, VolumeAndPanReachTheRingAtTheNextPass) {
    const NHashedString music("BGM");
    NStreamingAudio* stream = Load(music);
    ASSERT_NE(stream, nullptr);
    NAudioMgr* manager = NAudioMgr::GetInstance();
    NSoundGroup* group = manager->GetSoundGroup(music);
    ASSERT_NE(group, nullptr);
    group->SetVolume(0.5f);
    stream->SetVolume(2.0f);
    stream->SetPan(0.25f);
    EXPECT_FLOAT_EQ(stream->GetBuffer()->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(stream->GetBuffer()->GetPan(), 0.0f);
    stream->Fill();
    EXPECT_FLOAT_EQ(stream->GetBuffer()->GetVolume(), 1.0f);  // 1 x 0.5 x 2
    EXPECT_FLOAT_EQ(stream->GetBuffer()->GetPan(), 0.25f);

    manager->SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(stream->GetBuffer()->GetVolume(), 1.0f);
    stream->Fill();
    EXPECT_FLOAT_EQ(stream->GetBuffer()->GetVolume(), 0.5f);
    stream->SetVolume(4.0f);
    stream->Fill();
    EXPECT_FLOAT_EQ(stream->GetBuffer()->GetVolume(), 1.0f);  // clamped by the buffer
}

TEST_F(StreamedWaveTest, EmptyLoopingStreamIsSilence) {
    WavBuilder wav;
    ASSERT_TRUE(folder.Write("empty.wav", wav.Build()));
    const NHashedString emptyName("Empty");
    NAudioInterface* sound = NAudioMgr::GetInstance()->LoadSound("empty.wav", emptyName, NHashedString(), true);
    ASSERT_NE(sound, nullptr);
    NStreamingAudio* stream = sound->GetStreamingSound();
    stream->Open();
    stream->Play(true);
    stream->Fill();
    EXPECT_EQ(Run(stream, 12), std::vector<int16_t>(12 * 1024, 0));
    EXPECT_FALSE(stream->IsStopped());
}

// ---------------------------------------------------------------------------
// The music thread
// ---------------------------------------------------------------------------

// A stream kind that only records what the thread asks of it, so the order of
// the thread's calls can be checked without a sound behind them.
class RecordingStream : public NStreamingAudio {
public:
    struct Record {
        std::mutex lock;
        std::vector<std::string> events;
        std::atomic<int> fills{0};
        std::atomic<bool> fillRunning{false};
        uint32_t fillSleepMs = 0;

        void Add(const char* event) {
            std::lock_guard<std::mutex> guard(lock);
            events.push_back(event);
        }
        std::vector<std::string> Get() {
            std::lock_guard<std::mutex> guard(lock);
            return events;
        }
    };

    explicit RecordingStream(Record* record) : NStreamingAudio(nullptr), record(record) {}
    ~RecordingStream() override { record->Add("delete"); }
    void Open() override { record->Add("open"); }
    void Close() override { record->Add("close"); }
    void Fill() override {
        NStreamingAudio::Fill();
        record->fillRunning = true;
        if (record->fillSleepMs > 0)
            SDL_Delay(record->fillSleepMs);
        record->Add("fill");
        ++record->fills;
        record->fillRunning = false;
    }
    void DoStop() override {
        NStreamingAudio::DoStop();
        record->Add("stop");
    }

private:
    Record* record;
};

TEST(MusicThreadTest, SleepsForTheRestOfThePassPeriod) {
    struct SleepCase {
        float streamLength;
        float updateFraction;
        float elapsed;
        int32_t expectedMs;
    };
    const SleepCase cases[] = {
        {0.5f, 0.25f, 0.005f, 104},  // trunc(125 - 5 - 15.6)
        {0.5f, 0.25f, 0.0f, 109},
        {0.1f, 0.25f, 0.0f, 9},
        {0.5f, 0.25f, 0.2f, 0},  // a pass longer than the period does not sleep
        {0.5f, 0.25f, 0.12f, 0},
        {2.0f, 0.5f, 0.0f, 984},  // the longest the manager's limits allow
        {1e30f, 1e30f, 0.0f, 1000},  // never more, whatever it is given
    };
    for (const SleepCase& testCase : cases) {
        EXPECT_EQ(NMusicThread::GetSleepMilliseconds(testCase.streamLength, testCase.updateFraction, testCase.elapsed),
                  testCase.expectedMs)
            << testCase.streamLength << " " << testCase.updateFraction << " " << testCase.elapsed;
    }
}

TEST(MusicThreadTest, StreamAddedAndRemovedBeforeAPassIsOpenedFilledOnceThenDeleted) {
    RecordingStream::Record record;
    NMusicThread thread;
    ASSERT_TRUE(thread.Create());
    RecordingStream* stream = new RecordingStream(&record);
    thread.AddStream(stream);
    thread.RemoveStream(stream);
    // Queued while the thread waits for Release: nothing runs yet.
    SDL_Delay(20);
    EXPECT_TRUE(record.Get().empty());
    EXPECT_EQ(thread.GetPassCount(), 0u);

    thread.Release();
    ASSERT_TRUE(WaitFor([&] { return thread.GetPassCount() >= 1; }));
    EXPECT_EQ(record.Get(), (std::vector<std::string>{"open", "fill", "stop", "close", "delete"}));
    EXPECT_EQ(thread.GetActiveStreamCount(), 0u);
    thread.Stop();
    EXPECT_TRUE(thread.IsFinished());
}

TEST(MusicThreadTest, RunsNamedRefillsAndStopsCleanly) {
    RecordingStream::Record record;
    NMusicThread thread;
    ASSERT_TRUE(thread.Create());
    EXPECT_NE(NThreadTagger::GetInstance()->ListThreads().Find("Music Thread"), -1);
    RecordingStream* stream = new RecordingStream(&record);
    thread.AddStream(stream);
    thread.Release();
    ASSERT_TRUE(WaitFor([&] { return record.fills >= 3; }));
    EXPECT_EQ(thread.GetActiveStreamCount(), 1u);
    // Passes start a pass period apart (default 0.5 x 0.25 s, less 15.6 ms).
    // A fill may end anywhere in its pass, late when the thread lost the
    // processor there, so only three fills in a row are sure to span a
    // whole period: the first ends before the second pass starts.
    const uint64_t start = SteadyMilliseconds();
    const int fillsAtStart = record.fills;
    ASSERT_TRUE(WaitFor([&] { return record.fills >= fillsAtStart + 3; }));
    EXPECT_GE(SteadyMilliseconds() - start, 100u);

    thread.RemoveStream(stream);
    ASSERT_TRUE(WaitFor([&] { return thread.GetActiveStreamCount() == 0; }));
    const std::vector<std::string> events = record.Get();
    EXPECT_EQ(events.back(), "delete");
    thread.Stop();
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_EQ(NThreadTagger::GetInstance()->ListThreads().Find("Music Thread"), -1);
}

TEST(MusicThreadTest, StopReturnsWhenTheThreadNeverRanOrNeverStarted) {
    {
        NMusicThread thread;
        ASSERT_TRUE(thread.Create());
        thread.Stop();  // never released
        EXPECT_TRUE(thread.IsFinished());
    }
    {
        NMusicThread thread;  // never created
        thread.Stop();
        EXPECT_TRUE(thread.IsFinished());
    }
    {
        // A removal queued on a thread that never ran is still carried out.
        RecordingStream::Record record;
        NMusicThread* thread = new NMusicThread();
        thread->RemoveStream(new RecordingStream(&record));
        delete thread;
        EXPECT_EQ(record.Get(), (std::vector<std::string>{"stop", "close", "delete"}));
    }
}

// The thread started with one stream whose fills take 150 ms, longer than a
// pass period: passes never sleep. Returns once a fill is running.
void StartInALongFill(NMusicThread& thread, RecordingStream::Record& record, RecordingStream*& stream) {
    record.fillSleepMs = 150;
    ASSERT_TRUE(thread.Create());
    stream = new RecordingStream(&record);
    thread.AddStream(stream);
    thread.Release();
    ASSERT_TRUE(WaitFor([&] { return record.fillRunning.load(); }));
}

// Passes that never sleep (each fill outlasts the pass period) still let
// the game thread's calls in between their steps: the lock is not fair, and
// the thread would otherwise take it back at once, pass after pass.
TEST(MusicThreadTest, GameThreadCallsGetInBetweenPassesThatNeverSleep) {
    RecordingStream::Record record;
    NMusicThread thread;
    RecordingStream* stream = nullptr;
    StartInALongFill(thread, record, stream);
    if (HasFatalFailure())
        return;
    for (int call = 0; call < 5; ++call) {
        const uint32_t passes = thread.GetPassCount();
        EXPECT_EQ(thread.GetActiveStreamCount(), 1u);
        // The pass running now, and at most the next one's first step.
        EXPECT_LE(thread.GetPassCount() - passes, 1u) << "call " << call;
    }
    thread.Stop();
    EXPECT_TRUE(thread.IsFinished());
    delete stream;  // still active: never removed
}

TEST(MusicThreadTest, StopWaitsForTheRunningPass) {
    RecordingStream::Record record;
    NMusicThread thread;
    RecordingStream* stream = nullptr;
    StartInALongFill(thread, record, stream);
    if (HasFatalFailure())
        return;
    thread.Stop();
    EXPECT_FALSE(record.fillRunning);
    EXPECT_GE(record.fills, 1);
    EXPECT_TRUE(thread.IsFinished());
    delete stream;  // still active: never removed
}

}  // namespace
