// The input recorder and its ".yir" file.

#include "engine/shell/InputRecorder.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"

namespace {

// Created by the first GetInstance call and deleted only by DestroyInstance.
NInputRecorder* gInputRecorder = nullptr;

// Runs before every other fixed-step tickable.
constexpr int kRecorderPriority = -10000;

// Little-endian, whatever the host byte order is, and matched by PushU16 and PushU32.
uint32_t ReadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t ReadU16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

void PushU16(NUtilVector<uint8_t>& bytes, uint16_t value)
{
    bytes.push(uint8_t(value & 0xFF));
    bytes.push(uint8_t(value >> 8));
}

void PushU32(NUtilVector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push(uint8_t((value >> shift) & 0xFF));
}

const char* DescribeResult(RecordingResult result)
{
    switch (result) {
    case RECORDING_OK: return "ok";
    case RECORDING_TOO_SHORT: return "shorter than its header";
    case RECORDING_BAD_MAGIC: return "not an input recording";
    case RECORDING_BAD_VERSION: return "an unknown version";
    case RECORDING_TRUNCATED: return "its event count runs past the end of the file";
    case RECORDING_BAD_VALUE: return "an event value that is not a number";
    }
    return "unreadable";
}

}  // namespace

// ============================================================================
// The ".yir" file
// ============================================================================

RecordingResult ParseRecording(const uint8_t* data, size_t size, NUtilVector<RecEvent>& outEvents)
{
    // Each header field read below lies inside kRecordingHeaderSize, so this single check covers
    // all of them.
    if (data == nullptr || size < kRecordingHeaderSize)
        return RECORDING_TOO_SHORT;
    if (std::memcmp(data, kRecordingMagic, sizeof(kRecordingMagic)) != 0)
        return RECORDING_BAD_MAGIC;
    if (ReadU16(data + 4) != kRecordingVersion)
        return RECORDING_BAD_VERSION;
    // The sub-version marks compatible additions: any is read.
    const uint64_t count = ReadU32(data + 8);
    // Dividing instead of multiplying keeps the test free of overflow for a large count. The
    // subtraction cannot wrap because size is already known to be at least the header size.
    if (count > (size - kRecordingHeaderSize) / kRecordingEventSize)
        return RECORDING_TRUNCATED;

    const uint8_t* cursor = data + kRecordingHeaderSize;
    // The first pass only validates the values, so a file with a non-finite value fails before
    // outEvents is touched.
    for (uint64_t i = 0; i < count; ++i, cursor += kRecordingEventSize) {
        float value = 0.0f;
        const uint32_t valueBits = ReadU32(cursor + 8);
        std::memcpy(&value, &valueBits, sizeof(value));
        if (!std::isfinite(value))
            return RECORDING_BAD_VALUE;
    }

    // Events are appended after anything already in outEvents, and LoadRecording empties it first.
    const uint32_t first = outEvents.count;
    outEvents.setSize(first + uint32_t(count));
    cursor = data + kRecordingHeaderSize;
    for (uint32_t i = 0; i < uint32_t(count); ++i, cursor += kRecordingEventSize) {
        RecEvent& event = outEvents[first + i];
        // Stored unsigned; an index past every channel is simply never applied.
        event.channel = int32_t(ReadU32(cursor));
        event.frame = int32_t(ReadU32(cursor + 4));
        const uint32_t valueBits = ReadU32(cursor + 8);
        std::memcpy(&event.value, &valueBits, sizeof(event.value));
    }
    return RECORDING_OK;
}

void EncodeRecording(const NUtilVector<RecEvent>& events, NUtilVector<uint8_t>& outBytes)
{
    // The version, sub-version and count follow the magic in the order ParseRecording reads them.
    outBytes.setSize(0);
    for (uint8_t byte : kRecordingMagic)
        outBytes.push(byte);
    PushU16(outBytes, kRecordingVersion);
    PushU16(outBytes, kRecordingSubVersion);
    PushU32(outBytes, events.count);
    // On disk the order is channel, frame, value.
    for (uint32_t i = 0; i < events.count; ++i) {
        PushU32(outBytes, uint32_t(events[i].channel));
        PushU32(outBytes, uint32_t(events[i].frame));
        uint32_t valueBits = 0;
        std::memcpy(&valueBits, &events[i].value, sizeof(valueBits));
        PushU32(outBytes, valueBits);
    }
}

// ============================================================================
// Instance
// ============================================================================

NInputRecorder::NInputRecorder() : mode(MODE_IDLE), frame(0)
{
    // The priority is set once at construction, so the recorder samples or replays controls before
    // any other fixed-step tickable reads them in the same step.
    SetPriority(kRecorderPriority);
}

NInputRecorder::~NInputRecorder() {}

NInputRecorder* NInputRecorder::GetInstance()
{
    if (gInputRecorder == nullptr)
        gInputRecorder = new NInputRecorder();
    return gInputRecorder;
}

NInputRecorder* NInputRecorder::PeekInstance() { return gInputRecorder; }

void NInputRecorder::DestroyInstance()
{
    // The pointer is reset, so a later GetInstance builds a fresh recorder instead of returning a
    // deleted one.
    delete gInputRecorder;
    gInputRecorder = nullptr;
}

// ============================================================================
// Modes
// ============================================================================

void NInputRecorder::Stop()
{
    mode = MODE_IDLE;
    frame = 0;
    // Stop keeps the events, so a finished recording can still be saved or played back. Clear
    // below is the call that drops them.
    channels.setSize(0);
}

void NInputRecorder::Clear()
{
    Stop();
    events.setSize(0);
}

void NInputRecorder::SetUpChannels()
{
    static const NHashedString generalName("General");
    static const NHashedString utilityName("Utility");
    static const NHashedString menusName("Menus");
    static const NHashedString visOnlyName("VisOnly");
    NUtilVector<NHashedString> excluded;
    excluded.push(generalName);
    excluded.push(utilityName);
    excluded.push(menusName);
    excluded.push(visOnlyName);
    // The four group names are passed to BuildRecordChannels as its excluded list. Channel indices
    // in events refer to the order of the channels built here.
    NControlConfig::GetInstance()->BuildRecordChannels(channels, excluded);
}

void NInputRecorder::StartRecording()
{
    // Playback expects each channel's events in frame order from the front;
    // events of an earlier recording would precede frames that start at 0 again.
    events.setSize(0);
    SetUpChannels();
    frame = 0;
    mode = MODE_RECORDING;
}

void NInputRecorder::StartPlaying()
{
    // Unlike StartRecording, this keeps the current events and replays them from frame 0.
    SetUpChannels();
    frame = 0;
    mode = MODE_PLAYING;
}

// A second toggle while recording just stops. From idle or playback, it stops and then starts a
// fresh recording.
void NInputRecorder::ToggleRecording()
{
    if (mode == MODE_RECORDING) {
        Stop();
        return;
    }
    Stop();
    StartRecording();
}

void NInputRecorder::TogglePlayback()
{
    if (mode == MODE_PLAYING) {
        Stop();
        return;
    }
    Stop();
    StartPlaying();
}

// ============================================================================
// Ticking
// ============================================================================

void NInputRecorder::PreTick(uint8_t mask, float)
{
    // Only fixed game steps count as frames, so recording and playback advance at the fixed rate.
    if ((mask & TICKGROUP_GAME_FIXED) == 0)
        return;

    if (mode == MODE_RECORDING) {
        NControlConfig::GetInstance()->SampleRecordChannels(channels);
        for (uint32_t i = 0; i < channels.count; ++i) {
            // A control already held when recording starts shows no change;
            // the first step notes it anyway, or playback would hold it at 0.
            const bool heldAtStart = frame == 0 && channels[i].value != 0.0f;
            if (channels[i].change == 0.0f && !heldAtStart)
                continue;
            RecEvent event;
            event.channel = int32_t(i);
            event.value = channels[i].value;
            // This is the frame number before the increment below, so the first sampled step is
            // stored as frame 0.
            event.frame = frame;
            events.push(event);
        }
    } else if (mode == MODE_PLAYING) {
        PlayStep();
    }

    // Idle keeps the counter at 0. Otherwise it advances after the step, so PlayStep at frame N
    // applies events stored for frames up to N.
    if (mode == MODE_IDLE)
        frame = 0;
    else
        ++frame;
}

void NInputRecorder::Tick(uint8_t, float) {}

// For each channel, the scan starts at its cursor and takes every event up to the current frame,
// keeping the last value that belongs to that channel. The scan stops at the first later frame, so
// events must be in frame order. The cursor rests on the last event applied, which is read again
// on the next step.
void NInputRecorder::PlayStep()
{
    NControlConfig* config = NControlConfig::GetInstance();
    for (uint32_t channelIndex = 0; channelIndex < channels.count; ++channelIndex) {
        RecChannel& channel = channels[channelIndex];
        for (uint32_t eventIndex = uint32_t(channel.cursor); eventIndex < events.count; ++eventIndex) {
            const RecEvent& event = events[eventIndex];
            if (event.frame > frame)
                break;
            // An event whose channel index is past every channel never matches here, so it is
            // skipped.
            if (event.channel == int32_t(channelIndex)) {
                channel.value = event.value;
                channel.cursor = int32_t(eventIndex);
            }
        }
        // Every step, so live input never reaches a recorded control.
        config->ApplyRecordChannel(channel);
    }
}

// ============================================================================
// Files
// ============================================================================

bool NInputRecorder::SaveRecording(const char* path)
{
    // A null or empty path is refused before any encoding is done.
    if (path == nullptr || path[0] == '\0')
        return false;
    NUtilVector<uint8_t> bytes;
    EncodeRecording(events, bytes);
    NString tempPath;
    FILE* file = BeginReplaceFile(path, tempPath);
    if (file == nullptr) {
        NLogger::Log(FormatTempString("Could not write the input recording %s", path));
        return false;
    }
    // A short write leaves the stream's error flag, which the commit checks.
    std::fwrite(bytes.items, 1, bytes.count, file);
    // A failure here, or a failure to open the file above, is logged and returns false.
    if (!CommitReplaceFile(file, tempPath, path)) {
        NLogger::Log(FormatTempString("Could not replace the input recording %s", path));
        return false;
    }
    return true;
}

bool NInputRecorder::LoadRecording(const char* path)
{
    // Stopping and clearing happen before the path is checked, so every failed load leaves the
    // recorder idle with no events.
    Stop();
    events.setSize(0);
    SetUpChannels();

    FILE* file = path != nullptr && path[0] != '\0' ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return false;
    char* buffer = nullptr;
    // ReadWholeFile allocates buffer, which is released with delete[] right after parsing.
    const uint32_t size = ReadWholeFile(file, &buffer);
    std::fclose(file);

    const RecordingResult result = ParseRecording(reinterpret_cast<const uint8_t*>(buffer), size, events);
    delete[] buffer;
    if (result != RECORDING_OK) {
        // The events are emptied again so that a failed parse never leaves a partial recording.
        events.setSize(0);
        NLogger::Log(FormatTempString("Input recording %s not loaded: %s", path, DescribeResult(result)));
        return false;
    }
    return true;
}
