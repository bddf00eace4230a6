#pragma once
// NInputRecorder: records the values of the game's named controls step by
// step and plays them back, so a stretch of play can be repeated with the
// same inputs. A developer tool, started and stopped by hot keys.
//
// It works on the control configuration's controls, not on devices: while
// recording it notes each change of a control's value with the number of the
// fixed game step; while playing it writes the recorded values back into the
// controls, overriding what the devices say. The groups "General", "Utility",
// "Menus" and "VisOnly" are left out. It ticks first in the fixed step
// (priority -10000), right after the control configuration's fixed-step
// evaluation, so every other object of that step reads the played value.
//
// Playback starts from the front of the event list and holds every control
// at its last value after the last event; a control without events is held
// at 0. A new recording starts with an empty event list, and its first step
// notes every control already held, not only those that changed.
//
// The ".yir" file (little-endian): ".yir", version u16 1, sub-version u16 0,
// event count u32, then per event channel u32, frame u32, value f32. The
// reader takes nothing it cannot check: the magic, the version, a count whose
// events all lie inside the file, and finite values.
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/foundation/TickMgr.h"
#include "engine/foundation/UtilVector.h"
#include "engine/shell/ControlConfig.h"

struct RecEvent {
    int32_t channel = 0;  // index into the recorder's channels
    float value = 0.0f;
    int32_t frame = 0;    // fixed game step since recording began
    bool operator==(const RecEvent& other) const
    {
        return channel == other.channel && value == other.value && frame == other.frame;
    }
};

constexpr uint8_t kRecordingMagic[4] = {'.', 'y', 'i', 'r'};
constexpr uint16_t kRecordingVersion = 1;
constexpr uint16_t kRecordingSubVersion = 0;
constexpr size_t kRecordingHeaderSize = 12;
constexpr size_t kRecordingEventSize = 12;

enum RecordingResult {
    RECORDING_OK = 0,
    RECORDING_TOO_SHORT,    // fewer bytes than the header
    RECORDING_BAD_MAGIC,
    RECORDING_BAD_VERSION,
    RECORDING_TRUNCATED,    // the count promises more events than the file holds
    RECORDING_BAD_VALUE,    // an event value that is not a finite number
};

// Appends the file's events to outEvents only when the whole file checks out.
RecordingResult ParseRecording(const uint8_t* data, size_t size, NUtilVector<RecEvent>& outEvents);
// The file's bytes for the events.
void EncodeRecording(const NUtilVector<RecEvent>& events, NUtilVector<uint8_t>& outBytes);

class NInputRecorder : public NTickableGameFixed {
public:
    enum {
        MODE_IDLE = 0,
        MODE_RECORDING = 1,
        MODE_PLAYING = 2,
    };

    static NInputRecorder* GetInstance();
    // The recorder, or null; never creates one (an absent recorder is idle).
    static NInputRecorder* PeekInstance();
    static void DestroyInstance();

    ~NInputRecorder() override;

    // Works only in the fixed step (mask with group 2).
    void PreTick(uint8_t mask, float timeStep) override;
    void Tick(uint8_t mask, float timeStep) override;

    // Recording stops; playing stops and recording starts; idle starts
    // recording. A started recording has fresh channels and no events.
    void ToggleRecording();
    // Playing stops; recording stops and playing starts; idle starts playing
    // the events from the front.
    void TogglePlayback();
    // Idle, frame 0, no channels; the events stay.
    void Stop();
    // Idle, frame 0, no channels, no events.
    void Clear();
    // One channel per control of every group but the four left out.
    void SetUpChannels();

    // Writes the events (a temporary file renamed over the old one). False,
    // logged, when the file cannot be written.
    bool SaveRecording(const char* path);
    // Stops, empties channels and events and sets the channels up, then reads
    // the file's events; it does not start playing. False, logged, when the
    // file is missing or malformed: the recorder is then left without events.
    bool LoadRecording(const char* path);

    int32_t GetMode() const { return mode; }
    bool IsActive() const { return mode != MODE_IDLE; }
    int32_t GetFrame() const { return frame; }
    const NUtilVector<RecChannel>& GetChannels() const { return channels; }
    const NUtilVector<RecEvent>& GetEvents() const { return events; }

private:
    NInputRecorder();
    NInputRecorder(const NInputRecorder&) = delete;
    NInputRecorder& operator=(const NInputRecorder&) = delete;

    void StartRecording();
    void StartPlaying();
    void PlayStep();

    int32_t mode;
    int32_t frame;
    NUtilVector<RecChannel> channels;
    NUtilVector<RecEvent> events;
};
