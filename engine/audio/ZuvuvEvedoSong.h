#pragma once
// ZuvuvEvedo songs (".yms"): a short header with per-channel settings and a
// flat list of timed 12-byte events for the four synthesiser channels.
//
// Layout (little-endian, no alignment; V = the file's version):
//   0   header word (not used), 4 major version, 8 minor version (s32 each)
//   12  four channel blocks: volume s32 (0..15), duty code s32, and from
//       V 1.1 on one enable byte (1 sounds, 0 muted)
//   then event count s32, events 12 bytes each, and from V 1.1 on the loop
//   event index s32 (-1 = none)
// An event is: time f32 (seconds from the song's start), channel byte
// (0x80 + channel, 0x40 added = tonal noise on channel 3), note byte, velocity
// byte, pitch-bend byte (bit 7 = present in each), control byte (0x80 = end,
// any other value with bit 7 = jump to the loop event) and three spare bytes.
//
// Writing (EncodeZOVSong) puts the 1.1 layout, which keeps a song's channel
// enables and loop event; the content tools make the game's songs with it.
//
// Reading checks every size against the bytes the file holds: a short file
// fails and leaves a silent song. A loop index that names no event is read as
// "none". Events naming a channel above 3 are kept (indices must not shift)
// but the synthesiser ignores their channel fields.

#include <cstddef>
#include <cstdint>

#include "engine/foundation/UtilVector.h"

struct ZOVEvent {
    float time = 0.0f;
    uint8_t channel = 0;
    uint8_t note = 0;
    uint8_t velocity = 0;
    uint8_t pitchBend = 0;
    uint8_t control = 0;
    uint8_t spare[3] = {0, 0, 0};

    bool operator==(const ZOVEvent& other) const;
};

static_assert(sizeof(ZOVEvent) == 12, "an event is the 12 bytes of the file");

class ZOVTune {
public:
    static constexpr int kChannelCount = 4;

    // The silent placeholder: no events, priority 0, every channel enabled,
    // volume 15 and duty 2 everywhere, no loop.
    ZOVTune();

    NUtilVector<ZOVEvent> events;
    int32_t priority;
    uint8_t channelMask;
    int32_t volume[kChannelCount];
    int32_t duty[kChannelCount];
    int32_t loopEventIndex;
};

// Event fields and file constants shared with the player.
namespace ZOVFormat {
constexpr uint8_t kPresentBit = 0x80;
constexpr uint8_t kTonalBit = 0x40;
constexpr uint8_t kControlEnd = 0x80;
// Older files name channel 3 with two codes of their own.
constexpr uint8_t kLegacyTonalNoise = 0x88;
constexpr uint8_t kLegacyNoise = 0x89;
constexpr size_t kHeaderBytes = 12;
constexpr size_t kEventBytes = 12;
constexpr size_t kChannelBlockBytesOld = 8;
constexpr size_t kChannelBlockBytes = 9;  // from version 1.1 on
constexpr int32_t kWrittenMajorVersion = 1;
constexpr int32_t kWrittenMinorVersion = 1;
}  // namespace ZOVFormat

// Reads a song from the bytes of a ".yms" file into out. The priority and,
// for files older than 1.1, the channel mask (low 8 bits) come from the
// caller. False when the bytes end before the header, channel blocks, events
// or loop index do: out then holds the placeholder defaults with the caller's
// priority and mask, and no events.
bool ReadZOVSong(const uint8_t* bytes, size_t size, int priority, int defaultChannelMask, ZOVTune& out);

// The bytes of a version 1.1 ".yms" file holding the song: volumes, duties,
// the enable bits of channelMask, the events as they are and the loop index.
// False for a loop index that names no event (other than -1).
bool EncodeZOVSong(const ZOVTune& song, NUtilVector<uint8_t>& out);

// Reads the named song through the engine's data sources (packs, then
// folders). False, with one log line, when no source holds it or it is
// malformed; out is then silent as above.
bool LoadZOVSong(const char* fileName, int priority, int defaultChannelMask, ZOVTune& out);
