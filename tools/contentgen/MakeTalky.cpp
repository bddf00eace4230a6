// make_talky: writes the dialogue box's typing blip, "talky.wav".
//
//     make_talky OUTPUT.wav
//
// One short chip-like blip per burst of typed characters: a square tone built
// from its first odd harmonics (so it does not alias), gliding down a few
// semitones as it dies away, with a soft attack and a raised-cosine tail into
// silence. It lasts 45 ms, less than the 50 ms a sound waits before it may
// start again, so blips never pile up. Mono, 16-bit PCM at 44100 Hz.
//
// The output is the same on every run. It is written to OUTPUT.tmp and
// renamed, so a failed run leaves no half file to pack.

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/contentgen/Picture.h"
#include "tools/contentgen/Wave.h"

namespace {

constexpr int kSampleRate = contentgen::kWaveSampleRate;
constexpr double kSeconds = 0.045;
constexpr int kFrames = int(kSampleRate * kSeconds);
constexpr double kPeak = 0.5;           // of full scale, after normalising
constexpr double kStartHz = 880.0;
constexpr double kGlideSemitones = -4.0;
constexpr double kAttack = 0.002;       // seconds to full level
constexpr double kDecay = 0.03;         // seconds to fall to 1/e
constexpr double kFadeOut = 0.012;      // raised-cosine tail into silence
constexpr int kHarmonics = 4;           // odd harmonics 1, 3, 5, 7
constexpr double kPi = 3.14159265358979323846;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
        return 2;
    }

    std::vector<double> samples(size_t(kFrames), 0.0);
    double phase = 0.0;  // in cycles of the fundamental
    for (int frame = 0; frame < kFrames; ++frame) {
        const double time = double(frame) / kSampleRate;
        const double frequency = kStartHz * std::pow(2.0, kGlideSemitones / 12.0 * time / kSeconds);
        double tone = 0.0;
        for (int k = 0; k < kHarmonics; ++k) {
            const double harmonic = double(2 * k + 1);
            tone += std::sin(2.0 * kPi * harmonic * phase) / harmonic;
        }
        double level = time < kAttack ? 0.5 - 0.5 * std::cos(kPi * time / kAttack) : 1.0;
        level *= std::exp(-time / kDecay);
        const double untilEnd = kSeconds - time;
        if (untilEnd < kFadeOut)
            level *= 0.5 - 0.5 * std::cos(kPi * untilEnd / kFadeOut);
        samples[size_t(frame)] = tone * level;
        phase += frequency / kSampleRate;
    }
    contentgen::Normalise(samples, kPeak);
    const std::vector<uint8_t> wave = contentgen::EncodeWave16(samples, 1);
    if (wave.empty()) {
        fprintf(stderr, "%s: cannot encode the sound\n", argv[0]);
        return 1;
    }
    return contentgen::WriteFileAtomically(argv[1], wave) ? 0 : 1;
}
