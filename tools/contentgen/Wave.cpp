// WAV encoding for the synthesised sounds (see Wave.h).

#include "tools/contentgen/Wave.h"

#include <cmath>

namespace contentgen {

namespace {

constexpr int kBitsPerSample = 16;

void Put16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(uint8_t(value & 0xFF));
    bytes.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t((value >> shift) & 0xFF));
}

void PutId(std::vector<uint8_t>& bytes, const char* id) {
    bytes.insert(bytes.end(), id, id + 4);
}

}  // namespace

std::vector<uint8_t> EncodeWave16(const std::vector<double>& samples, int channels) {
    const uint32_t blockAlign = uint32_t(channels) * kBitsPerSample / 8;
    const uint32_t dataBytes = uint32_t(samples.size()) * (kBitsPerSample / 8);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    PutId(bytes, "RIFF");
    Put32(bytes, 36 + dataBytes);
    PutId(bytes, "WAVE");
    PutId(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, 1);  // PCM
    Put16(bytes, uint16_t(channels));
    Put32(bytes, kWaveSampleRate);
    Put32(bytes, kWaveSampleRate * blockAlign);
    Put16(bytes, uint16_t(blockAlign));
    Put16(bytes, kBitsPerSample);
    PutId(bytes, "data");
    Put32(bytes, dataBytes);
    for (double sample : samples) {
        const double scaled = std::round(sample * 32767.0);
        const double clamped = scaled > 32767.0 ? 32767.0 : (scaled < -32768.0 ? -32768.0 : scaled);
        Put16(bytes, uint16_t(int16_t(clamped)));
    }
    return bytes;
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
