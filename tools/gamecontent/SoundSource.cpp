// Sound-effect recipes (see SoundSource.h).

#include "tools/gamecontent/SoundSource.h"

#include <cmath>

#include "engine/audio/WaveFile.h"

namespace gamecontent {

namespace {

// Turns a ".sfx" recipe into 16-bit mono samples, then into a WAV file. SynthesiseSound reads the
// lines in order and appends to one growing sample vector: zeros for each rest, and a faded,
// gliding wave for each tone. The noise state is seeded once per call and carried from tone to
// tone. WriteSound runs SynthesiseSound, packs the samples with EncodeWavePCM16 and writes them
// through WriteOutput. Every refusal is reported through SourceProblem under the recipe's path.
constexpr double kPi = 3.14159265358979323846;
// At 44100 Hz this is 88.2 samples, so samples 0 to 88 of a tone are faded in.
constexpr double kFade = 0.002;        // seconds at each end of a tone
constexpr double kLongestPiece = 10.0; // seconds

enum class Wave { Square, Triangle, Sine, Noise };

// On an unknown word, out is left untouched and the caller reports the whole line.
bool ParseWave(const std::string& word, Wave& out) {
    if (word == "square")
        out = Wave::Square;
    else if (word == "triangle")
        out = Wave::Triangle;
    else if (word == "sine")
        out = Wave::Sine;
    else if (word == "noise")
        out = Wave::Noise;
    else
        return false;
    return true;
}

// A small fixed pseudo-random sequence for the noise wave.
uint32_t NextNoise(uint32_t& state) {
    // Unsigned arithmetic wraps modulo 2^32, and only the top 16 bits are returned, so results run
    // 0..65535.
    state = state * 1664525u + 1013904223u;
    return state >> 16;
}

}  // namespace

bool SynthesiseSound(const std::string& path, std::vector<int16_t>& samples, SourceProblem& problem) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return problem.Set(path, 0, "cannot be read");
    samples.clear();
    // Seeded once per call and shared by every noise tone, so the same recipe always gives the
    // same samples.
    uint32_t noiseState = 1;
    for (size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const int lineNumber = int(lineIndex) + 1;
        const std::vector<std::string> words = SplitWords(lines[lineIndex]);
        // SplitWords never yields an empty word, so words[0][0] exists. Any first word starting
        // with '#' makes the line a comment.
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words[0] == "rest") {
            float seconds = 0.0f;
            if (words.size() != 2 || !ParseFloat(words[1], seconds) || seconds < 0.0f || seconds > kLongestPiece)
                return problem.Set(path, lineNumber, "expected \"rest SECONDS\" (0 to 10)");
            // The count is truncated: "rest 0.02" gives 882 zero samples.
            samples.insert(samples.end(), size_t(seconds * kSoundSampleRate), 0);
            continue;
        }
        if (words[0] != "tone")
            return problem.Set(path, lineNumber, "unknown word \"" + words[0] + "\"");
        Wave wave = Wave::Square;
        float startHz = 0.0f;
        float endHz = 0.0f;
        float seconds = 0.0f;
        float level = 0.0f;
        if (words.size() != 6 || !ParseWave(words[1], wave) || !ParseFloat(words[2], startHz) ||
            !ParseFloat(words[3], endHz) || !ParseFloat(words[4], seconds) || !ParseFloat(words[5], level))
            return problem.Set(path, lineNumber, "expected \"tone WAVE START_HZ END_HZ SECONDS LEVEL\"");
        if (startHz < 20.0f || endHz < 20.0f || startHz > 20000.0f || endHz > 20000.0f)
            return problem.Set(path, lineNumber, "frequencies run from 20 to 20000 Hz");
        if (seconds <= 0.0f || seconds > kLongestPiece || level < 0.0f || level > 1.0f)
            return problem.Set(path, lineNumber, "the length is 0 to 10 s and the level 0 to 1");
        // Truncated to whole samples: 0.08 s gives 3528.
        const size_t count = size_t(double(seconds) * kSoundSampleRate);
        double phase = 0.0;
        double noiseValue = 0.0;
        for (size_t index = 0; index < count; ++index) {
            const double t = double(index) / kSoundSampleRate;
            // along runs from 0 to 1, so the last sample plays at exactly endHz. A one-sample tone
            // stays at startHz.
            const double along = count > 1 ? double(index) / double(count - 1) : 0.0;
            const double frequency = startHz + (endHz - startHz) * along;
            const double before = phase;
            // phase counts cycles in [0,1). At 880 Hz it grows about 0.02 per sample, and floor
            // wraps it back below 1.
            phase += frequency / kSoundSampleRate;
            phase -= std::floor(phase);
            double value = 0.0;
            switch (wave) {
            case Wave::Square: value = phase < 0.5 ? 1.0 : -1.0; break;
            case Wave::Triangle: value = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; break;
            case Wave::Sine: value = std::sin(2.0 * kPi * phase); break;
            case Wave::Noise:
                // A new noise value is drawn each time phase wraps (frequency times a second) and
                // at the tone's first sample. The value 0..65535 is mapped to -1..1.
                if (phase < before || index == 0)
                    noiseValue = double(NextNoise(noiseState) & 0xFFFF) / 32767.5 - 1.0;
                value = noiseValue;
                break;
            }
            // untilEnd comes from the requested seconds, not from the sample count. A tone shorter
            // than 4 ms never reaches full level, because both ramps overlap.
            const double untilEnd = double(seconds) - t;
            double envelope = 1.0;
            if (t < kFade)
                envelope = t / kFade;
            if (untilEnd < kFade)
                envelope = std::fmin(envelope, untilEnd / kFade);
            // The factor 32000 keeps level 1 inside the int16 range.
            samples.push_back(int16_t(std::lround(value * envelope * level * 32000.0)));
        }
    }
    // A file holding only comments, or only rests shorter than one sample, ends here.
    if (samples.empty())
        return problem.Set(path, 0, "the sound is empty");
    return true;
}

bool WriteSound(const std::string& path, const std::string& outPath, SourceProblem& problem) {
    std::vector<int16_t> samples;
    if (!SynthesiseSound(path, samples, problem))
        return false;
    NUtilVector<uint8_t> bytes;
    if (!EncodeWavePCM16(samples.data(), uint32_t(samples.size()), 1, kSoundSampleRate, bytes))
        return problem.Set(path, 0, "the sound does not fit the file format");
    if (!WriteOutput(outPath, bytes))
        return problem.Set(path, 0, "cannot write " + outPath);
    return true;
}

}  // namespace gamecontent
