// The input recorder: its modes, recording and playback through whole frames
// of the game object, and the ".yir" file (layout, checks, save and load).

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shell/InputRecorder.h"
#include "engine/shell/tests/GameFlowTestSupport.h"
#include "engine/shell/tests/HashedNameSupport.h"

namespace {

using qvtest::Name;

// Copies exactly bytes.count bytes, zero bytes included, so encoded output can be compared with
// strings built by the helpers below.
std::string ByteString(const NUtilVector<uint8_t>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.items), bytes.count);
}

// Encodes four bytes lowest first (little-endian): 0x01020304 becomes 04 03 02 01.
std::string U32(uint32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(char((value >> shift) & 0xFF));
    return bytes;
}

std::string F32(float value)
{
    // The float's bit pattern is copied unchanged and encoded like an integer. For example, 1.0f
    // has bits 0x3F800000 and is written as 00 00 80 3F.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

// Builds the 12-byte header: 4 magic characters, then version and sub-version as 16-bit
// little-endian values, then the event count as U32. For example, Header(".yir", 1, 0, 2) is
// ".yir" 01 00 00 00 02 00 00 00.
std::string Header(const char* magic, uint16_t version, uint16_t subVersion, uint32_t count)
{
    // Exactly the first four characters of magic are taken, so every magic passed in must have at
    // least four.
    std::string bytes(magic, 4);
    bytes.push_back(char(version & 0xFF));
    bytes.push_back(char(version >> 8));
    bytes.push_back(char(subVersion & 0xFF));
    bytes.push_back(char(subVersion >> 8));
    return bytes + U32(count);
}

// One 12-byte record, in the file's order: channel, frame, value.
std::string Event(uint32_t channel, uint32_t frame, float value) { return U32(channel) + U32(frame) + F32(value); }

// The arguments are in the order (channel, value, frame), which differs from the record order in
// Event.
RecEvent MakeEvent(int32_t channel, float value, int32_t frame)
{
    RecEvent event;
    event.channel = channel;
    event.value = value;
    event.frame = frame;
    return event;
}

std::vector<RecEvent> ToStd(const NUtilVector<RecEvent>& events)
{
    // Copying into a std::vector lets gtest compare and print whole event lists in one
    // expectation.
    return std::vector<RecEvent>(events.items, events.items + events.count);
}

// ---- The file ---------------------------------------------------------------------

TEST(RecordingFile, EventsAreWrittenAsChannelFrameValueAfterTheHeader)
{
    NUtilVector<RecEvent> events;
    events.push(MakeEvent(3, 1.0f, 7));
    events.push(MakeEvent(0, 0.25f, 12));
    NUtilVector<uint8_t> bytes;
    // Two events give 12 + 2 × 12 = 36 bytes, in the order they were pushed.
    EncodeRecording(events, bytes);
    EXPECT_EQ(ByteString(bytes), Header(".yir", 1, 0, 2) + Event(3, 7, 1.0f) + Event(0, 12, 0.25f));

    NUtilVector<RecEvent> read;
    // Reading the bytes back must give the same events, so encoding and parsing agree on the
    // layout.
    ASSERT_EQ(ParseRecording(bytes.items, bytes.count, read), RECORDING_OK);
    EXPECT_EQ(ToStd(read), ToStd(events));
}

TEST(RecordingFile, TheReaderTakesOnlyWhatItCanCheck)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::string bytes;
        RecordingResult result;
        size_t events;
    };
    // The header needs all 12 bytes, so 11 are too short. A sub-version above 0 still reads, but
    // version 2 is refused. A count that promises more events than the bytes hold is truncated,
    // even 0xFFFFFFFF after a bare header. Extra bytes after the counted events are ignored, and a
    // NaN or infinite value rejects the file.
    const Case cases[] = {
        {"empty file", "", RECORDING_TOO_SHORT, 0},
        {"header cut short", Header(".yir", 1, 0, 0).substr(0, 11), RECORDING_TOO_SHORT, 0},
        {"no events", Header(".yir", 1, 0, 0), RECORDING_OK, 0},
        {"wrong magic", Header(".yix", 1, 0, 0), RECORDING_BAD_MAGIC, 0},
        {"unknown version", Header(".yir", 2, 0, 0), RECORDING_BAD_VERSION, 0},
        {"a later sub-version reads", Header(".yir", 1, 7, 1) + Event(0, 0, 1.0f), RECORDING_OK, 1},
        {"count beyond the file", Header(".yir", 1, 0, 3) + Event(0, 0, 1.0f) + Event(1, 1, 1.0f),
         RECORDING_TRUNCATED, 0},
        {"the largest count in a bare header", Header(".yir", 1, 0, 0xFFFFFFFFu), RECORDING_TRUNCATED, 0},
        {"an event cut short", Header(".yir", 1, 0, 1) + Event(0, 0, 1.0f).substr(0, 11), RECORDING_TRUNCATED, 0},
        {"bytes after the counted events are ignored", Header(".yir", 1, 0, 1) + Event(2, 5, 0.5f) + "junk",
         RECORDING_OK, 1},
        {"a value that is not a number", Header(".yir", 1, 0, 2) + Event(0, 0, 1.0f) + Event(0, 1, nan),
         RECORDING_BAD_VALUE, 0},
        {"an infinite value", Header(".yir", 1, 0, 1) + Event(0, 0, infinity), RECORDING_BAD_VALUE, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NUtilVector<RecEvent> events;
        events.push(MakeEvent(9, 9.0f, 9));  // appended to, never cleared
        EXPECT_EQ(ParseRecording(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size(), events),
                  row.result);
        // On every failure nothing is appended, not even events read before the bad one. In the
        // NaN row the valid first event is dropped, so the count stays at the one preloaded event.
        ASSERT_EQ(events.count, 1 + row.events);
        // The preloaded event also survives every result unchanged.
        EXPECT_EQ(events[0], MakeEvent(9, 9.0f, 9));
    }
    // Indices beyond every channel are kept as read: playback never applies them.
    const std::string far = Header(".yir", 1, 0, 1) + Event(0xFFFFFFF0u, 3, 1.0f);
    NUtilVector<RecEvent> events;
    ASSERT_EQ(ParseRecording(reinterpret_cast<const uint8_t*>(far.data()), far.size(), events), RECORDING_OK);
    // 0xFFFFFFF0 stored as a signed 32-bit channel reads back as -16.
    EXPECT_LT(events[0].channel, 0);
}

// ---- The recorder in the game object's frames -------------------------------------------

// What gameplay sees of its controls in each fixed step.
struct Seen {
    float left;
    float right;
    float jump;
    // Taken from ControlPressed with the 0.5f argument shown in PreTick. All fields are compared
    // exactly, since the playback test expects the same values step for step.
    bool jumpPressed;
    bool operator==(const Seen& other) const
    {
        return left == other.left && right == other.right && jump == other.jump &&
               jumpPressed == other.jumpPressed;
    }
};

// Lets gtest print a Seen in failure messages.
std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{" << seen.left << ", " << seen.right << ", " << seen.jump << ", " << seen.jumpPressed << "}";
}

// Records what gameplay reads once per fixed step. PreTick appends one Seen only when the mask
// includes TICKGROUP_GAME_FIXED, and Tick does nothing.
class GameplayProbe : public NTickableGameFixed {
public:
    void PreTick(uint8_t mask, float) override
    {
        if ((mask & TICKGROUP_GAME_FIXED) == 0)
            return;
        const NHashedString group("Gameplay");
        seen.push_back({GetControlValue(group, NHashedString("MoveLeft")),
                        GetControlValue(group, NHashedString("MoveRight")),
                        GetControlValue(group, NHashedString("Jump")),
                        ControlPressed(group, NHashedString("Jump"), 0.5f)});
    }
    void Tick(uint8_t, float) override {}

    // Only ever grows; a test clears it before a run it wants to compare.
    std::vector<Seen> seen;
};

class InputRecorderTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        // The game's group, as a game creates it: blocked during subroutines,
        // rebindable, evaluated in the fixed step.
        NControlConfig* config = NControlConfig::GetInstance();
        config->AddGroup(Name("Gameplay"), true, true, false, false);
        const struct {
            const char* control;
            int key;
        } bindings[] = {{"MoveLeft", SDL_SCANCODE_LEFT}, {"MoveRight", SDL_SCANCODE_RIGHT}, {"Jump", SDL_SCANCODE_X}};
        for (const auto& binding : bindings) {
            config->AddControl(Name("Gameplay"), Name(binding.control), false);
            config->AddBinding(Name("Gameplay"), Name(binding.control),
                               NDefinedInput::Button(InputDevice_Keyboard, binding.key));
        }
        recorder = NInputRecorder::GetInstance();
    }

    void TearDown() override
    {
        // Deleted here, before the base teardown, so a test can create the probe partway through
        // without cleaning it up itself.
        delete probe;
        probe = nullptr;
        GameFlowTest::TearDown();
    }

    // Index of a Gameplay control among the recorder's channels.
    int32_t ChannelOf(const char* control)
    {
        // Channels store group and control indices, so a control is found by matching both against
        // the config's lookups. The result is -1 when no channel matches, for example while idle,
        // when the channel list is empty.
        const int32_t group = NControlConfig::GetInstance()->FindGroupIndex(Name("Gameplay"));
        const int32_t index = NControlConfig::GetInstance()->FindControlIndex(Name("Gameplay"), Name(control));
        for (uint32_t i = 0; i < recorder->GetChannels().count; ++i) {
            const RecChannel& channel = recorder->GetChannels()[i];
            if (int32_t(channel.group) == group && int32_t(channel.control) == index)
                return int32_t(i);
        }
        return -1;
    }

    NInputRecorder* recorder = nullptr;
    GameplayProbe* probe = nullptr;
};

// One step at 60 per second, the fixed step the game is expected to use while recording.
constexpr float kStep = 1.0f / 60.0f;

TEST_F(InputRecorderTest, ModesChannelsAndWhatHappensToTheEvents)
{
    // The recorder reports priority -10000.
    EXPECT_EQ(recorder->GetPriority(), -10000);
    const NUtilVector<RecChannel>& channels = recorder->GetChannels();

    struct Case {
        const char* name;
        int32_t from;
        char action;  // 'r' ToggleRecording, 'p' TogglePlayback, 's' Stop, 'c' Clear
        int32_t mode;
        bool eventsKept;
    };
    const Case cases[] = {
        {"idle, record: a new recording starts empty", NInputRecorder::MODE_IDLE, 'r', NInputRecorder::MODE_RECORDING,
         false},
        {"recording, record: stops", NInputRecorder::MODE_RECORDING, 'r', NInputRecorder::MODE_IDLE, true},
        {"recording, play: plays what was recorded", NInputRecorder::MODE_RECORDING, 'p',
         NInputRecorder::MODE_PLAYING, true},
        {"idle, play", NInputRecorder::MODE_IDLE, 'p', NInputRecorder::MODE_PLAYING, true},
        {"playing, play: stops", NInputRecorder::MODE_PLAYING, 'p', NInputRecorder::MODE_IDLE, true},
        {"playing, record: a new recording starts empty", NInputRecorder::MODE_PLAYING, 'r',
         NInputRecorder::MODE_RECORDING, false},
        {"playing, stop", NInputRecorder::MODE_PLAYING, 's', NInputRecorder::MODE_IDLE, true},
        {"recording, clear", NInputRecorder::MODE_RECORDING, 'c', NInputRecorder::MODE_IDLE, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts from Clear, so no mode, frame or event carries over from the previous
        // row.
        recorder->Clear();
        if (row.from == NInputRecorder::MODE_RECORDING)
            recorder->ToggleRecording();
        else if (row.from == NInputRecorder::MODE_PLAYING)
            recorder->TogglePlayback();
        ASSERT_EQ(recorder->GetMode(), row.from);
        // Two steps into the mode, with an event from somewhere else.
        recorder->PreTick(TICKGROUP_GAME_FIXED, kStep);
        recorder->PreTick(TICKGROUP_GAME_FRAME, kStep);  // not a fixed step: nothing
        recorder->PreTick(TICKGROUP_GAME_FIXED, kStep);
        // Frames advance only while recording or playing. Idle stays at 0, and the non-fixed tick
        // never counts.
        EXPECT_EQ(recorder->GetFrame(), row.from == NInputRecorder::MODE_IDLE ? 0 : 2);
        // Pushes an event straight into the recorder's list to see whether the action keeps it.
        // Starting a recording or clearing drops it, while stopping or starting playback keeps it.
        const_cast<NUtilVector<RecEvent>&>(recorder->GetEvents()).push(MakeEvent(0, 1.0f, 0));

        switch (row.action) {
        case 'r': recorder->ToggleRecording(); break;
        case 'p': recorder->TogglePlayback(); break;
        case 's': recorder->Stop(); break;
        case 'c': recorder->Clear(); break;
        }
        EXPECT_EQ(recorder->GetMode(), row.mode);
        // Every action, whatever the mode, resets the frame to 0.
        EXPECT_EQ(recorder->GetFrame(), 0);
        EXPECT_EQ(recorder->GetEvents().count, row.eventsKept ? 1u : 0u);
        // Active: one channel per control of "Gameplay" and "GameTimeSubs" only.
        EXPECT_EQ(channels.count, row.mode == NInputRecorder::MODE_IDLE ? 0u : 6u);
        for (uint32_t i = 0; i < channels.count; ++i) {
            const NHashedString group = NControlConfig::GetInstance()->GetGroupName(int32_t(channels[i].group));
            EXPECT_TRUE(group == Name("Gameplay") || group == Name("GameTimeSubs")) << group.GetString();
            // Each active channel starts with its cursor at 0.
            EXPECT_EQ(channels[i].cursor, 0);
        }
    }
}

TEST_F(InputRecorderTest, APressAndReleaseMakeTwoEventsAndUntouchedControlsNone)
{
    RunFrame(kStep);
    recorder->ToggleRecording();
    // Starting a recording sets the game's fixed step to kStep, and stopping it (checked at the
    // end) sets it back to 0.
    EXPECT_NEAR(game->GetFixedGameStep(), kStep, 1e-9f);
    // Five recorded frames, numbered 0 to 4. X is held in frames 1 and 2, so Jump gives a press
    // (1.0 at frame 1) and a release (0.0 at frame 3). The Left and Right controls never change
    // and leave no events.
    const std::vector<std::vector<int>> frames = {{}, {SDL_SCANCODE_X}, {SDL_SCANCODE_X}, {}, {}};
    for (const std::vector<int>& held : frames)
        RunFrame(kStep, held);
    EXPECT_EQ(recorder->GetFrame(), 5);
    const int32_t jump = ChannelOf("Jump");
    ASSERT_GE(jump, 0);
    EXPECT_EQ(ToStd(recorder->GetEvents()), std::vector<RecEvent>({MakeEvent(jump, 1.0f, 1), MakeEvent(jump, 0.0f, 3)}));
    recorder->ToggleRecording();
    EXPECT_EQ(game->GetFixedGameStep(), 0.0f);
}

TEST_F(InputRecorderTest, AKeyTappedWithinOneFrameIsRecordedAsThePressGameplaySaw)
{
    RunFrame(kStep);
    probe = new GameplayProbe();
    recorder->ToggleRecording();
    // Frame 0 of the recording, with nothing pressed.
    RunFrame(kStep);
    // Pressed and released between two frames: only the event queue knows.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_X);
    PushKey(SDL_KEYUP, SDL_SCANCODE_X);
    // Pumping consumes the queued down/up pair before frame 1 runs.
    EXPECT_TRUE(game->PumpEvents());
    // Frame 1: gameplay sees Jump at 1.0 and pressed, recorded as (jump, 1.0, frame 1).
    RunFrame(kStep);
    EXPECT_TRUE(game->PumpEvents());
    // Frame 2 sees the release, recorded as (jump, 0.0, frame 2). Frame 3 changes nothing and adds
    // no event.
    RunFrame(kStep);
    RunFrame(kStep);
    EXPECT_EQ(probe->seen, std::vector<Seen>({{0.0f, 0.0f, 0.0f, false},
                                              {0.0f, 0.0f, 1.0f, true},
                                              {0.0f, 0.0f, 0.0f, false},
                                              {0.0f, 0.0f, 0.0f, false}}));
    const int32_t jump = ChannelOf("Jump");
    ASSERT_GE(jump, 0);
    EXPECT_EQ(ToStd(recorder->GetEvents()), std::vector<RecEvent>({MakeEvent(jump, 1.0f, 1), MakeEvent(jump, 0.0f, 2)}));
}

TEST_F(InputRecorderTest, ARecordingSavedAndLoadedPlaysBackTheSameControlsStepByStep)
{
    FlowTempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.path + "run.yir";
    const int left = SDL_SCANCODE_LEFT;
    const int right = SDL_SCANCODE_RIGHT;
    const int jump = SDL_SCANCODE_X;
    // Right is already held when the recording starts.
    const std::vector<std::vector<int>> frames = {
        {right}, {right}, {right, jump}, {right, jump}, {right}, {}, {left}, {left, jump}, {left}, {}, {jump}, {},
    };

    // Right is already held for two frames before recording, so no change happens at the start of
    // the recording.
    RunFrame(kStep, {right});
    RunFrame(kStep, {right});
    probe = new GameplayProbe();
    recorder->ToggleRecording();
    const int32_t rightChannel = ChannelOf("MoveRight");
    ASSERT_GE(rightChannel, 0);
    for (const std::vector<int>& held : frames)
        RunFrame(kStep, held);
    recorder->ToggleRecording();
    const std::vector<Seen> recorded = probe->seen;
    ASSERT_EQ(recorded.size(), frames.size());
    // The first recorded step already sees MoveRight at 1.0.
    EXPECT_EQ(recorded[0], (Seen{0.0f, 1.0f, 0.0f, false}));
    EXPECT_EQ(recorded[2], (Seen{0.0f, 1.0f, 1.0f, true}));
    const std::vector<RecEvent> events = ToStd(recorder->GetEvents());
    ASSERT_FALSE(events.empty());
    // The control held at the start is noted in the first step.
    EXPECT_EQ(events[0], MakeEvent(rightChannel, 1.0f, 0));

    // The saved file must hold exactly what EncodeRecording produces for the current events.
    ASSERT_TRUE(recorder->SaveRecording(path.c_str()));
    NUtilVector<uint8_t> expectedBytes;
    EncodeRecording(recorder->GetEvents(), expectedBytes);
    EXPECT_EQ(folder.Read("run.yir"), ByteString(expectedBytes));
    recorder->Clear();
    ASSERT_TRUE(recorder->LoadRecording(path.c_str()));
    // Loading leaves the recorder idle; playback starts only on TogglePlayback.
    EXPECT_EQ(recorder->GetMode(), NInputRecorder::MODE_IDLE);
    EXPECT_EQ(ToStd(recorder->GetEvents()), events);

    // Live input says something else throughout; the recording wins.
    RunFrame(kStep, {left});
    // Cleared so that only the playback steps are compared with the recorded ones.
    probe->seen.clear();
    recorder->TogglePlayback();
    // Replays as many frames as were recorded, with Left held live in each.
    for (size_t i = 0; i < frames.size(); ++i)
        RunFrame(kStep, {left});
    EXPECT_EQ(probe->seen, recorded);

    // After the last event every control holds its last recorded value.
    RunFrame(kStep, {left, jump});
    // Even with Left and Jump held live, the step still shows the last recorded frame, where
    // nothing was held, because playback is still on.
    EXPECT_EQ(probe->seen.back(), (Seen{0.0f, 0.0f, 0.0f, false}));
    recorder->TogglePlayback();
    RunFrame(kStep, {left});
    // Once playback stops, the live Left reaches gameplay again.
    EXPECT_EQ(probe->seen.back(), (Seen{1.0f, 0.0f, 0.0f, false}));
}

TEST_F(InputRecorderTest, LoadingAMissingOrBrokenFileLeavesNoEventsAndSavingNeverHalfWrites)
{
    FlowTempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    NUtilVector<uint8_t> good;
    NUtilVector<RecEvent> goodEvents;
    goodEvents.push(MakeEvent(0, 1.0f, 4));
    EncodeRecording(goodEvents, good);
    ASSERT_TRUE(folder.Write("good.yir", ByteString(good)));
    // The header promises 50,000,000 events, but only one 12-byte event follows.
    ASSERT_TRUE(folder.Write("huge.yir", Header(".yir", 1, 0, 50000000u) + Event(0, 0, 1.0f)));

    struct Case {
        const char* name;
        const char* file;
        bool loaded;
        uint32_t events;
    };
    const Case cases[] = {
        {"good", "good.yir", true, 1},
        {"missing", "missing.yir", false, 0},
        {"count larger than the file", "huge.yir", false, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts from playback and adds a stray event, to show that loading stops
        // playback, resets the frame and replaces the event list.
        recorder->TogglePlayback();
        const_cast<NUtilVector<RecEvent>&>(recorder->GetEvents()).push(MakeEvent(1, 1.0f, 1));
        EXPECT_EQ(recorder->LoadRecording((folder.path + row.file).c_str()), row.loaded);
        EXPECT_EQ(recorder->GetMode(), NInputRecorder::MODE_IDLE);
        EXPECT_EQ(recorder->GetFrame(), 0);
        // A failed load leaves zero events; even the stray one is gone.
        EXPECT_EQ(recorder->GetEvents().count, row.events);
        // Six channels remain after every load, whether it succeeded or failed.
        EXPECT_EQ(recorder->GetChannels().count, 6u);
    }

    // A file that cannot be written leaves the old one as it was.
    recorder->Clear();
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(recorder->SaveRecording((folder.path + "no such folder/run.yir").c_str()));
    const_cast<NUtilVector<RecEvent>&>(recorder->GetEvents()).push(MakeEvent(2, 0.5f, 9));
    // Overwrites the existing good.yir with one new event, which the re-read below must show
    // alone.
    ASSERT_TRUE(recorder->SaveRecording((folder.path + "good.yir").c_str()));
    NUtilVector<RecEvent> reread;
    const std::string bytes = folder.Read("good.yir");
    ASSERT_EQ(ParseRecording(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reread), RECORDING_OK);
    EXPECT_EQ(ToStd(reread), std::vector<RecEvent>({MakeEvent(2, 0.5f, 9)}));
    // After the successful save, good.yir.tmp reads as empty.
    EXPECT_EQ(folder.Read("good.yir.tmp"), "");
}

TEST_F(InputRecorderTest, PlaybackWithoutRecordedGroupsOnlyCountsFrames)
{
    // Replacing the config drops "Gameplay"; the only group left is "Menus", created with
    // different flags.
    NControlConfig::DestroyInstance();
    NControlConfig::GetInstance()->AddGroup(Name("Menus"), false, false, true, false);
    NControlConfig::GetInstance()->AddControl(Name("Menus"), Name("Accept"), false);
    // An event for channel 0 at frame 0 is waiting when playback starts.
    const_cast<NUtilVector<RecEvent>&>(recorder->GetEvents()).push(MakeEvent(0, 1.0f, 0));
    recorder->TogglePlayback();
    // "Menus" gives no channel, since only "Gameplay" and "GameTimeSubs" are recorded.
    EXPECT_EQ(recorder->GetChannels().count, 0u);
    for (int i = 0; i < 3; ++i)
        recorder->PreTick(TICKGROUP_GAME_FIXED, kStep);
    // With no channels, playback still counts fixed steps.
    EXPECT_EQ(recorder->GetFrame(), 3);
    // The waiting event is never applied, so Accept stays at 0.
    EXPECT_EQ(GetControlValue(Name("Menus"), Name("Accept")), 0.0f);
}

}  // namespace
