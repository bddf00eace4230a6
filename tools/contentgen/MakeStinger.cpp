// make_stinger: writes the studio splash's stinger, "zlt.wav".
//
//     make_stinger OUTPUT.wav
//
// A bright major chord with an added ninth, strummed upwards in a few
// milliseconds and left to ring out: every note is a stack of harmonics whose
// upper ones die away first, so the attack is bright and the tail mellow, with
// a short bell-like glint on top. The notes are spread across the stereo field
// and each channel is detuned by a hair, which widens the chord. The result is
// normalised, ends in silence, and is written as 16-bit PCM stereo at 44100 Hz
// (the mixer's own format, so it plays without conversion).
//
// The output is the same on every run: no randomness, no clock. It is written
// to OUTPUT.tmp and renamed, so a failed run leaves no half file to pack.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/contentgen/Picture.h"
#include "tools/contentgen/Wave.h"

namespace {

constexpr int kSampleRate = contentgen::kWaveSampleRate;
constexpr int kChannels = 2;
constexpr double kSeconds = 1.6;
constexpr int kFrames = int(kSampleRate * kSeconds);
constexpr double kPeak = 0.7;           // of full scale, after normalising
constexpr double kAttack = 0.004;       // seconds to full level
constexpr double kStrumStep = 0.014;    // seconds between note onsets
constexpr double kFadeOut = 0.12;       // raised-cosine tail into silence
constexpr double kDetuneCents = 2.0;    // between the left and right channels
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double frequency;  // Hz
    double level;
    double decay;      // seconds for the fundamental to fall to 1/e
    double pan;        // -1 left .. 1 right
};

// D major with an added ninth, from the low root up to the bright top.
const Note kChord[] = {
    {146.83, 0.55, 0.90, 0.0},    // D3
    {293.66, 0.50, 0.75, -0.25},  // D4
    {440.00, 0.42, 0.62, 0.30},   // A4
    {587.33, 0.40, 0.55, -0.45},  // D5
    {739.99, 0.36, 0.50, 0.50},   // F#5
    {1318.51, 0.26, 0.38, -0.15}, // E6
    {1760.00, 0.18, 0.30, 0.35},  // A6
};

constexpr int kHarmonics = 6;

double Envelope(double t, double decay) {
    if (t < 0.0)
        return 0.0;
    const double attack = t < kAttack ? 0.5 - 0.5 * std::cos(kPi * t / kAttack) : 1.0;
    return attack * std::exp(-t / decay);
}

// One channel of one note at time t (seconds since the note's onset).
double NoteSample(const Note& note, double t, double detune) {
    double sum = 0.0;
    for (int harmonic = 1; harmonic <= kHarmonics; ++harmonic) {
        const double amplitude = 1.0 / std::pow(double(harmonic), 1.3);
        // Upper harmonics fade faster: the chord mellows as it rings.
        const double decay = note.decay / (1.0 + 0.6 * double(harmonic - 1));
        const double frequency = note.frequency * detune * double(harmonic);
        if (frequency >= kSampleRate * 0.45)
            break;
        sum += amplitude * Envelope(t, decay) * std::sin(2.0 * kPi * frequency * t);
    }
    return sum;
}

// The glint: two inharmonic partials of the top note, gone within a fifth of a
// second.
double Glint(double t, double detune) {
    const double base = kChord[4].frequency * detune;
    return 0.22 * Envelope(t, 0.06) * std::sin(2.0 * kPi * base * 2.756 * t)
         + 0.12 * Envelope(t, 0.04) * std::sin(2.0 * kPi * base * 5.404 * t);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
        return 2;
    }

    const double detunes[kChannels] = {std::pow(2.0, -kDetuneCents / 2400.0),
                                       std::pow(2.0, kDetuneCents / 2400.0)};
    std::vector<double> samples(size_t(kFrames) * kChannels, 0.0);
    for (int frame = 0; frame < kFrames; ++frame) {
        const double time = double(frame) / kSampleRate;
        for (int channel = 0; channel < kChannels; ++channel) {
            double sum = Glint(time, detunes[channel]);
            int onset = 0;
            for (const Note& note : kChord) {
                // Equal-power pan, unity in the middle.
                const double angle = (note.pan + 1.0) * kPi * 0.25;
                const double gain = (channel == 0 ? std::cos(angle) : std::sin(angle)) * std::sqrt(2.0);
                sum += note.level * gain * NoteSample(note, time - onset * kStrumStep, detunes[channel]);
                ++onset;
            }
            const double untilEnd = kSeconds - time;
            if (untilEnd < kFadeOut)
                sum *= 0.5 - 0.5 * std::cos(kPi * untilEnd / kFadeOut);
            samples[size_t(frame) * kChannels + size_t(channel)] = sum;
        }
    }
    contentgen::Normalise(samples, kPeak);
    const std::vector<uint8_t> wave = contentgen::EncodeWave16(samples, kChannels);
    if (wave.empty()) {
        fprintf(stderr, "%s: cannot encode the sound\n", argv[0]);
        return 1;
    }
    return contentgen::WriteFileAtomically(argv[1], wave) ? 0 : 1;
}
