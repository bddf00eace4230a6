#pragma once
// A synthesiser stream on its own mixer buffer, as its asset builds it,
// without a device: its fills are played through the real mixer callback.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"

namespace qvtest {

constexpr int kRigCallbackFrames = 1024;
// One music-thread pass (125 ms) is about five device callbacks (23.2 ms).
constexpr int kRigCallbacksPerFill = 5;
// Samples a second, the mixer's rate, and the frames of one device callback.
constexpr uint32_t kSecond = 44100;
constexpr int kCallbackFrames = kRigCallbackFrames;

// The synthesiser's reverb settings as the one message word it takes.
inline uint32_t ReverbWord(uint32_t high, uint32_t low, uint32_t dry, uint32_t wet, uint32_t attenuation) {
    return high << 20 | low << 12 | dry << 8 | wet << 4 | attenuation;
}

template <typename Asset, typename Stream>
struct StreamRig {
    explicit StreamRig(uint32_t ringBytes = 44100) {
        Asset* asset = new Asset();
        asset->Open(nullptr);
        buffer = NQELAudioBuffer::Create(ringBytes, asset->GetFormat());
        asset->SetMixerBuffer(buffer);
        stream = new Stream(asset);
    }
    ~StreamRig() { delete stream; }  // deletes the asset and its buffer
    StreamRig(const StreamRig&) = delete;
    StreamRig& operator=(const StreamRig&) = delete;

    // Plays the buffer through the mixer callback as the device would, with a
    // music-thread fill before every kRigCallbacksPerFill-th callback (but
    // for those where musicThreadLate(index) says the thread is late); before
    // each callback, beforeCallback(index) may act as the game thread. Gives
    // the left channel of the output; with expectEqualChannels set, each
    // right sample is checked against its left one.
    std::vector<int16_t> Run(int callbacks, const std::function<void(int)>& beforeCallback = nullptr) {
        std::vector<int16_t> left;
        std::vector<int16_t> output(kRigCallbackFrames * 2);
        for (int index = 0; index < callbacks; ++index) {
            if (index % kRigCallbacksPerFill == 0 && !(musicThreadLate && musicThreadLate(index)))
                stream->Fill();
            if (beforeCallback)
                beforeCallback(index);
            MixAudio(nullptr, reinterpret_cast<uint8_t*>(output.data()), int(output.size() * 2));
            for (int frame = 0; frame < kRigCallbackFrames; ++frame) {
                left.push_back(output[size_t(frame) * 2]);
                if (expectEqualChannels) {
                    EXPECT_EQ(output[size_t(frame) * 2], output[size_t(frame) * 2 + 1]);
                }
            }
        }
        return left;
    }

    NQELAudioBuffer* buffer = nullptr;
    Stream* stream = nullptr;
    bool expectEqualChannels = false;
    std::function<bool(int)> musicThreadLate;
};

}  // namespace qvtest
