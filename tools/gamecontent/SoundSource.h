#pragma once
// Sound effects as a readable recipe (".sfx"), synthesised into 16-bit mono
// WAV files at 44100 Hz with the engine's WAV writer (EncodeWavePCM16).
//
//   # a comment
//   tone square 880 1320 0.08 0.6   wave, start Hz, end Hz, seconds, level 0..1
//   rest 0.02                       silence, seconds
//   tone noise 4000 800 0.05 0.4    noise: the Hz set how often it changes
//
// Waves are square, triangle, sine and noise; the pitch glides from the
// start to the end frequency. Every tone fades in and out over 2 ms, so
// pieces join without clicks. The noise is a fixed sequence: the same recipe
// always makes the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamecontent/SourceText.h"

namespace gamecontent {

constexpr int kSoundSampleRate = 44100;

bool SynthesiseSound(const std::string& path, std::vector<int16_t>& samples, SourceProblem& problem);
bool WriteSound(const std::string& path, const std::string& outPath, SourceProblem& problem);

}  // namespace gamecontent
