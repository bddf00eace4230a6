#pragma once
// Helpers shared by the audio tests: WAV bytes built chunk by chunk, a temporary
// data folder mounted in the stream manager, the disk audio driver's output,
// and a wait for what another thread does.

#include <SDL_timer.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/StreamMgr.h"

namespace audiotest {

inline void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(id[i]));
}

// A WAV file assembled from chunks; every field can be set wrong on purpose.
struct WavBuilder {
    const char* riff = "RIFF";
    const char* form = "WAVE";
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
    uint16_t bits = 16;
    uint32_t formatChunkSize = 16;  // bytes beyond 16 are written as zeros
    std::vector<uint8_t> chunksBeforeFormat;
    std::vector<uint8_t> chunksBeforeData;
    std::vector<uint8_t> data;
    int64_t dataSizeField = -1;  // -1: the real size
    std::vector<uint8_t> chunksAfterData;
    bool writeData = true;

    static std::vector<uint8_t> Chunk(const char* id, std::vector<uint8_t> body) {
        std::vector<uint8_t> out;
        PutId(out, id);
        PutU32(out, uint32_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        if (body.size() & 1)
            out.push_back(0);
        return out;
    }

    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> body;
        PutId(body, form);
        body.insert(body.end(), chunksBeforeFormat.begin(), chunksBeforeFormat.end());
        PutId(body, "fmt ");
        PutU32(body, formatChunkSize);
        std::vector<uint8_t> format;
        PutU16(format, formatTag);
        PutU16(format, channels);
        PutU32(format, sampleRate);
        PutU32(format, sampleRate * channels * bits / 8);
        PutU16(format, channels * bits / 8);
        PutU16(format, bits);
        format.resize(formatChunkSize, 0);
        body.insert(body.end(), format.begin(), format.end());
        if (formatChunkSize & 1)
            body.push_back(0);
        body.insert(body.end(), chunksBeforeData.begin(), chunksBeforeData.end());
        if (writeData) {
            PutId(body, "data");
            PutU32(body, dataSizeField >= 0 ? uint32_t(dataSizeField) : uint32_t(data.size()));
            body.insert(body.end(), data.begin(), data.end());
            if (dataSizeField < 0 && (data.size() & 1))
                body.push_back(0);
        }
        body.insert(body.end(), chunksAfterData.begin(), chunksAfterData.end());
        std::vector<uint8_t> file;
        PutId(file, riff);
        PutU32(file, uint32_t(body.size()));
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
};

inline std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t sample : samples)
        PutU16(bytes, uint16_t(sample));
    return bytes;
}

// A well-formed mono 16-bit WAV file of the samples at 44100 Hz.
inline std::vector<uint8_t> MonoWave16(const std::vector<int16_t>& samples) {
    WavBuilder wav;
    wav.data = Samples16(samples);
    return wav.Build();
}

// A mono 16-bit ramp that never passes through 0, so where it starts and ends
// in mixed output is plain to see.
inline std::vector<int16_t> NonZeroRamp(uint32_t count) {
    std::vector<int16_t> samples(count);
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = int16_t(1 + (i * 7) % 20000);
    return samples;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(file);
    return bytes;
}

// A temporary folder mounted as a data source for the life of the object.
class TempDataFolder {
public:
    TempDataFolder() {
        char pattern[] = "/tmp/qv-audio-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
        NStreamMgr::GetInstance()->AddFolder(path.c_str());
    }
    ~TempDataFolder() {
        NStreamMgr::GetInstance()->RemoveFolder((path + "/").c_str());
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    unlink((path + "/" + name).c_str());
            }
            closedir(dir);
        }
        rmdir(path.c_str());
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    std::string Full(const std::string& name) const { return path + "/" + name; }
    bool Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        return WriteBytes(Full(name), bytes);
    }

    std::string path;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = getenv(name);
        hadValue = old != nullptr;
        if (hadValue)
            oldValue = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadValue)
            setenv(name.c_str(), oldValue.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::string oldValue;
    bool hadValue = false;
};

struct StereoFrame {
    int left;
    int right;
};

// Raw S16LE stereo, as the disk audio driver writes it.
inline std::vector<StereoFrame> DecodeStereo(const std::vector<uint8_t>& bytes) {
    std::vector<StereoFrame> frames;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        frames.push_back({int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8)),
                          int16_t(uint16_t(bytes[i + 2] | bytes[i + 3] << 8))});
    }
    return frames;
}

// Milliseconds on the steady clock. Not SDL_GetTicks: these tests run without
// SDL_Init, SDL then starts its tick base lazily on the first call, and waits
// measured that way ended at once now and then under load.
inline uint64_t SteadyMilliseconds() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// A wait on the audio thread longer than this has hung: the thread's work
// takes milliseconds on an idle machine.
constexpr uint64_t kHangMilliseconds = 300000;

// Polls until the condition holds (true) or the audio thread has hung (false).
inline bool WaitFor(const std::function<bool()>& condition) {
    const uint64_t start = SteadyMilliseconds();
    while (!condition()) {
        if (SteadyMilliseconds() - start > kHangMilliseconds)
            return false;
        SDL_Delay(2);
    }
    return true;
}

}  // namespace audiotest
