// Mixing cost of one second of audio, without a device: the synthesiser plays
// a song on all four channels and two in-memory WAV voices loop, as loaded and
// started through the audio manager. One iteration is 44100 output frames:
// the mixer callback 1024 frames at a time, with a music-thread fill of the
// synthesiser every fifth callback (its 125 ms pass). The CPU time per
// iteration is therefore the CPU share of one second of audio.
//
// Beside it, measured in the same run, the baseline: the same six voices
// mixed as plainly as C allows. The program ends with both figures and how
// many times the baseline the engine costs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/AudioInterface.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/StreamingAudio.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/StreamMgr.h"

namespace {

constexpr int kRate = 44100;
constexpr int kCallbackFrames = 1024;
constexpr int kCallbacksPerFill = 5;

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// One second of a 16-bit stereo tone at 44100 Hz.
bool WriteToneWave(const std::string& path, double hertz) {
    const uint32_t frames = kRate;
    std::vector<uint8_t> bytes;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    PutU32(bytes, 36 + frames * 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(bytes, 16);
    PutU16(bytes, 1);
    PutU16(bytes, 2);
    PutU32(bytes, kRate);
    PutU32(bytes, kRate * 4);
    PutU16(bytes, 4);
    PutU16(bytes, 16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutU32(bytes, frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t sample = int16_t(12000.0 * std::sin(2.0 * M_PI * hertz * i / kRate));
        PutU16(bytes, uint16_t(sample));
        PutU16(bytes, uint16_t(sample));
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

ZOVEvent NoteOn(float time, uint8_t channel, int note, int velocity) {
    ZOVEvent event;
    event.time = time;
    event.channel = channel;
    event.note = uint8_t(0x80 | note);
    event.velocity = uint8_t(0x80 | velocity);
    return event;
}

// A bar of eighth notes on every channel, looping.
ZOVTune FourChannelSong() {
    ZOVTune song;
    const int melody[] = {69, 72, 76, 72, 74, 71, 67, 71};
    for (int step = 0; step < 8; ++step) {
        const float time = 0.125f * float(step);
        song.events.push(NoteOn(time, 0x80, melody[step], 110));
        song.events.push(NoteOn(time, 0x81, melody[step] - 12, 90));
        song.events.push(NoteOn(time, 0x82, melody[step] - 24, 127));
        song.events.push(NoteOn(time, 0x83, step % 2 == 0 ? 36 : 42, 100));
    }
    ZOVEvent jump;
    jump.time = 1.0f;
    jump.control = 0x81;
    song.events.push(jump);
    song.loopEventIndex = 0;
    song.duty[0] = 1;
    return song;
}

void BM_MixOneSecond(benchmark::State& state) {
    char folderTemplate[] = "/tmp/audiobench-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr || !WriteToneWave(std::string(folder) + "/voice.wav", 330.0)) {
        state.SkipWithError("cannot write the WAV file");
        return;
    }
    NStreamMgr::GetInstance()->AddFolder(folder);

    NAudioMgr* manager = NAudioMgr::GetInstance();
    const NHashedString synthName("ZuvuvEvedo");
    const NHashedString voiceNames[2] = {NHashedString("Voice A"), NHashedString("Voice B")};
    NAudioInterface* synthSound = manager->LoadSound(nullptr, synthName, NHashedString(), true);
    NAudioInterface* voices[2] = {
        manager->LoadSound("voice.wav", voiceNames[0], NHashedString(), false),
        manager->LoadSound("voice.wav", voiceNames[1], NHashedString(), false),
    };
    if (synthSound == nullptr || voices[0] == nullptr || voices[1] == nullptr) {
        state.SkipWithError("cannot load the sounds");
        return;
    }
    NStreamingAudio_ZOV* synth = static_cast<NStreamingAudio_ZOV*>(synthSound->GetStreamingSound());
    synthSound->Play(true);
    synthSound->PassMsg(200u << 20 | 50u << 12 | 15u << 8 | 6u << 4 | 2u);  // reverb on
    synth->PlayTune(FourChannelSong(), NHashedString("BGMusicTune"), 1, false);
    manager->PlaySound(voiceNames[0], true);
    manager->PlaySound(voiceNames[1], true);

    std::vector<int16_t> output(size_t(kCallbackFrames) * 2);
    const int callbacksPerSecond = kRate / kCallbackFrames + 1;  // 44032 frames and one more callback
    int callback = 0;
    for (auto _ : state) {
        for (int i = 0; i < callbacksPerSecond; ++i, ++callback) {
            if (callback % kCallbacksPerFill == 0)
                synth->Fill();
            MixAudio(nullptr, reinterpret_cast<uint8_t*>(output.data()), int(output.size() * 2));
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.counters["mixer buffers"] = double(NQELAudioBuffer::GetPoolCount());

    manager->StopAllSounds();
    manager->UnloadAllSounds();
    NAudioMgr::DestroyInstance();
    NStreamMgr::GetInstance()->RemoveFolder((std::string(folder) + "/").c_str());
    std::remove((std::string(folder) + "/voice.wav").c_str());
    std::remove(folder);
}

BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);

// How long a synthesiser's refill holds the pool mutex, which the mixer
// callback then waits for: the copy of a whole ring (the most one refill
// writes) and its ready mark. The argument is the ring's length in
// milliseconds: the default stream length (0.5 s) and the longest the
// manager takes.
void BM_SynthRefillHoldsThePool(benchmark::State& state) {
    const uint32_t ringBytes = uint32_t(state.range(0)) * kRate / 1000 * 2;
    NAudioFormat format;
    format.channels = 1;
    format.bitsPerSample = 16;
    format.sampleRate = kRate;
    NQELAudioBuffer* buffer = NQELAudioBuffer::Create(ringBytes, format);
    if (buffer == nullptr) {
        state.SkipWithError("cannot make the ring");
        return;
    }
    buffer->LimitToReadyBytes();
    buffer->Play(true);
    std::vector<int16_t> ring(ringBytes / 2);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = int16_t(i * 37);
    for (auto _ : state) {
        NStreamingAudio::CopyRingToBuffer(buffer, ring.data(), ringBytes, 0, ringBytes, ringBytes);
        benchmark::ClobberMemory();
    }
    NQELAudioBuffer::Destroy(buffer);
}

BENCHMARK(BM_SynthRefillHoldsThePool)
    ->Arg(500)
    ->Arg(int(NAudioMgr::kMaxStreamLength * 1000.0f))
    ->Unit(benchmark::kMicrosecond);

// ---- The baseline --------------------------------------------------------------

// One chip voice: a phase accumulator and its wave.
struct PlainOscillator {
    enum Wave { PULSE, TRIANGLE, NOISE };
    Wave wave;
    float step;  // cycles per sample
    float gain;
    float duty;
    float phase;
    uint16_t noise;
};

// One looping 16-bit stereo WAV voice in memory.
struct PlainSample {
    const int16_t* frames;
    uint32_t frameCount;
    uint32_t position;
    float gainLeft;
    float gainRight;
};

float NextOscillatorValue(PlainOscillator* voice) {
    voice->phase += voice->step;
    while (voice->phase >= 1.0f) {
        voice->phase -= 1.0f;
        if (voice->wave == PlainOscillator::NOISE)
            voice->noise = uint16_t((((voice->noise ^ (voice->noise >> 1)) & 1) << 14) | (voice->noise >> 1));
    }
    switch (voice->wave) {
    case PlainOscillator::PULSE:
        return voice->phase >= voice->duty ? voice->gain : -voice->gain;
    case PlainOscillator::TRIANGLE:
        return (std::trunc(std::fabs(voice->phase - 0.5f) * 31.99f) * 0.0625f - 0.96875f) * voice->gain;
    default:
        return (voice->noise & 0x4000) != 0 ? voice->gain : -voice->gain;
    }
}

int16_t ClampSample(float value) {
    if (value > 32767.0f)
        return 32767;
    if (value < -32768.0f)
        return -32768;
    return int16_t(value);
}

// Adds four oscillators and two WAV voices into frameCount stereo frames.
void PlainMix(PlainOscillator* oscillators, PlainSample* samples, int16_t* output, int frameCount) {
    for (int frame = 0; frame < frameCount; ++frame) {
        float chip = 0.0f;
        for (int i = 0; i < 4; ++i)
            chip += NextOscillatorValue(&oscillators[i]);
        float left = chip * 32767.0f;
        float right = left;
        for (int i = 0; i < 2; ++i) {
            PlainSample* voice = &samples[i];
            const int16_t* source = voice->frames + 2 * voice->position;
            left += float(source[0]) * voice->gainLeft;
            right += float(source[1]) * voice->gainRight;
            if (++voice->position == voice->frameCount)
                voice->position = 0;
        }
        output[2 * frame] = ClampSample(left);
        output[2 * frame + 1] = ClampSample(right);
    }
}

void BM_PlainMixOneSecond(benchmark::State& state) {
    std::vector<int16_t> tone(size_t(kRate) * 2);
    for (int i = 0; i < kRate; ++i)
        tone[2 * size_t(i)] = tone[2 * size_t(i) + 1] = int16_t(12000.0 * std::sin(2.0 * M_PI * 330.0 * i / kRate));
    PlainOscillator oscillators[4] = {
        {PlainOscillator::PULSE, 440.0f / kRate, 0.12f, 0.25f, 0.0f, 1},
        {PlainOscillator::PULSE, 220.0f / kRate, 0.10f, 0.5f, 0.0f, 1},
        {PlainOscillator::TRIANGLE, 110.0f / kRate, 0.8f, 0.5f, 0.0f, 1},
        {PlainOscillator::NOISE, 1760.0f / kRate, 0.16f, 0.5f, 0.0f, 1},
    };
    PlainSample samples[2] = {
        {tone.data(), uint32_t(kRate), 0, 0.7f, 0.3f},
        {tone.data(), uint32_t(kRate), 1000, 0.3f, 0.7f},
    };
    std::vector<int16_t> output(size_t(kCallbackFrames) * 2);
    const int callbacksPerSecond = kRate / kCallbackFrames + 1;
    for (auto _ : state) {
        for (int i = 0; i < callbacksPerSecond; ++i)
            PlainMix(oscillators, samples, output.data(), kCallbackFrames);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_PlainMixOneSecond)->Unit(benchmark::kMillisecond);

// Passes every run on to the console and keeps each benchmark's best CPU time
// per iteration, in milliseconds, for the closing comparison: the best single
// run, or with repetitions reported as aggregates only, the best median.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own console output.
    ComparingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration;
            if (run.error_occurred || (!single && run.aggregate_name != "median"))
                continue;
            const std::string name = run.run_name.function_name;
            const double milliseconds = run.GetAdjustedCPUTime();
            const auto known = best.find(name);
            if (known == best.end() || milliseconds < known->second)
                best[name] = milliseconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintComparison() const {
        const auto engine = best.find("BM_MixOneSecond");
        const auto plain = best.find("BM_PlainMixOneSecond");
        if (engine == best.end() || plain == best.end() || plain->second <= 0.0)
            return;
        std::printf("One second of audio: engine mixer %.3f ms CPU, plain mix %.3f ms CPU, ratio %.1f\n",
                    engine->second, plain->second, engine->second / plain->second);
    }

private:
    std::map<std::string, double> best;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparison();
    benchmark::Shutdown();
    return 0;
}
