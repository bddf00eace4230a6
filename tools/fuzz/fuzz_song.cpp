// Fuzzes the ZuvuvEvedo song reader, then plays what it accepted through the
// synthesiser for a few hundred samples, with the header word as a reverb
// word, so events, loop indices and reverb chains from outside bytes are all
// exercised.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"

namespace {

NStreamingAudio_ZOV* Synth() {
    static NStreamingAudio_ZOV* const synth = [] {
        NZuvuvEvedo* asset = new NZuvuvEvedo();
        asset->Open(nullptr);
        asset->SetMixerBuffer(NQELAudioBuffer::Create(4096, asset->GetFormat()));
        return new NStreamingAudio_ZOV(asset);
    }();
    return synth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZOVTune song;
    if (!ReadZOVSong(data, size, 0, 0xFF, song))
        return 0;
    NStreamingAudio_ZOV* synth = Synth();
    uint32_t word = 0;
    std::memcpy(&word, data, sizeof(word));
    synth->SetReverb(word);
    ZOVTune_Playing tune;
    tune.SetSong(song);
    const uint32_t frames = synth->GetFrameCount();
    for (uint32_t sample = 0; sample < 512; ++sample)
        synth->RenderTuneSample(tune, sample % frames, 0);
    synth->ConvertFrames(0, 512);
    synth->CommitFrames(256);
    return 0;
}
