#pragma once
// Ghost samples, the player's place at moments of a speedrun, and the ".qgd"
// ghost file a run is kept in. The speedrun component records samples, writes
// and reads the files; the ghost replays them.
//
// ".qgd" layout, integers little-endian:
//   ".qgd" magic, i16 version, i16 sub-version,
//   i32 run time in ms, i32 deaths       only when the version is above 1.0
//   i32 sample count n, then n records of 12 bytes:
//     f32 time, i8 room x, i8 room y, i16 x, i16 y, u8 facing, u8 padding
// The writer writes version 1.1 and a padding byte of 0. A version 1.0 file
// has no run time: whoever needs one takes it from the last sample.
//
// The readers take a file as untrusted bytes: the magic must match and the
// header be whole, a negative count reads as 0, and however large the count
// only the whole records present are read.

#include <cstdint>

#include "engine/foundation/Core.h"
#include "engine/foundation/UtilVector.h"

// One sample of a run, in memory. Positions are world units from the corner
// of the room the sample names.
struct GhostSample {
    float time = 0.0f;  // the run's elapsed seconds
    int32_t roomX = 0;
    int32_t roomY = 0;
    float x = 0.0f;
    float y = 0.0f;
    int32_t facing = 2;  // of NFacingComponent: 1 left, 2 right
};

// The file's record: rooms as their low bytes, positions as whole units.
struct PackedGhostSample {
    float time = 0.0f;
    int8_t roomX = 0;
    int8_t roomY = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t facing = 0;
    uint8_t padding = 0;
};

constexpr uint32_t kGhostFileMagic = NFileVersionTag::MakeMagic(".qgd");
constexpr int16_t kGhostFileVersion = 1;
constexpr int16_t kGhostFileSubVersion = 1;
constexpr uint32_t kGhostRecordSize = 12;
// Magic and versions; then the time and deaths, when present; then the count.
constexpr uint32_t kGhostTagSize = 8;
constexpr uint32_t kGhostTimedHeaderSize = 20;
constexpr uint32_t kGhostUntimedHeaderSize = 12;
// Larger files are refused unread: about 350,000 samples, hours of running.
constexpr uint32_t kMaxGhostFileSize = 4u * 1024u * 1024u;

// x and y as floor(v + 0.5) in their low 16 bits, the rooms and the facing in
// their low bytes, the padding 0.
PackedGhostSample PackGhostSample(const GhostSample& sample);
// Rooms sign-extended, the facing zero-extended.
GhostSample UnpackGhostSample(const PackedGhostSample& packed);

// A value as an i32 with its fraction dropped: not a number gives 0, values
// beyond the range are held at its ends.
int32_t HeldInt32(double value);
// A run's time as the file and the leaderboards keep it: floor(elapsed x
// 1000) milliseconds, 0 for no time, held at the largest i32.
int32_t RunTimeMilliseconds(float elapsed);

// Whether a version carries the run time and deaths: above 1, or 1 with a
// sub-version above 0, compared as signed values.
bool GhostVersionHasTime(int16_t version, int16_t subVersion);

struct GhostFileHeader {
    int16_t version = 0;
    int16_t subVersion = 0;
    bool hasTime = false;
    int32_t timeMs = 0;
    int32_t deaths = 0;
    // The records the file really holds: the stored count, 0 when negative,
    // at most the whole records after the header.
    uint32_t count = 0;
    uint32_t recordsOffset = 0;
};

// False, logged with the file's name, for a wrong magic or a header cut short.
bool ReadGhostFileHeader(const uint8_t* bytes, uint32_t size, const char* fileName, GhostFileHeader& out);
// Record index (below header.count) of a file whose header was read.
GhostSample ReadGhostFileSample(const uint8_t* bytes, const GhostFileHeader& header, uint32_t index);
// Whether a sample's time and place are finite numbers; a reader keeps no
// other sample.
bool IsGhostSampleFinite(const GhostSample& sample);
// The whole file of a run: version 1.1, floor(elapsed x 1000) ms, deaths and
// every sample.
void EncodeGhostFile(const NUtilVector<GhostSample>& samples, float elapsed, int32_t deaths,
                     NUtilVector<uint8_t>& out);
