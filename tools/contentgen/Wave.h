#pragma once
// WAV files of the sounds the content generator synthesises: 16-bit PCM at
// 44100 Hz, the mixer's own rate.

#include <cstdint>
#include <vector>

namespace contentgen {

constexpr int kWaveSampleRate = 44100;

// A whole WAV file of interleaved samples (-1 .. 1, clamped) in channels
// channels; empty for a channel count the engine's reader refuses.
std::vector<uint8_t> EncodeWave16(const std::vector<double>& samples, int channels);

// Scales the samples so that the loudest reaches peak (nothing for silence).
void Normalise(std::vector<double>& samples, double peak);

}  // namespace contentgen
