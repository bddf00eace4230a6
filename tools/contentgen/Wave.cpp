// WAV encoding for the synthesised sounds (see Wave.h): the samples are
// rounded to 16 bits and written by the engine's own WAV writer, so the tools
// and the game read and write one format.

#include "tools/contentgen/Wave.h"

#include <cmath>

#include "engine/audio/WaveFile.h"

namespace contentgen {

std::vector<uint8_t> EncodeWave16(const std::vector<double>& samples, int channels) {
    std::vector<int16_t> pcm;
    pcm.reserve(samples.size());
    for (double sample : samples) {
        const double scaled = std::round(sample * 32767.0);
        pcm.push_back(int16_t(scaled > 32767.0 ? 32767.0 : (scaled < -32768.0 ? -32768.0 : scaled)));
    }
    NUtilVector<uint8_t> bytes;
    if (channels <= 0 || !EncodeWavePCM16(pcm.data(), uint32_t(pcm.size() / size_t(channels)), channels,
                                          kWaveSampleRate, bytes))
        return {};
    return std::vector<uint8_t>(bytes.items, bytes.items + bytes.count);
}

void Normalise(std::vector<double>& samples, double peak) {
    double loudest = 0.0;
    for (double sample : samples)
        loudest = std::fmax(loudest, std::fabs(sample));
    if (loudest <= 0.0)
        return;
    for (double& sample : samples)
        sample *= peak / loudest;
}

}  // namespace contentgen
