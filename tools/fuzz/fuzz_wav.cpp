// Fuzzes the WAV reader and everything that reads what it accepted: the
// header walk, in-memory and streamed loading through the audio manager, data
// reads that wrap or end, and the mixer over the resulting buffers.
// Seeds: engine/audio/tests/fixtures/*.wav.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/StreamingAudio.h"
#include "engine/audio/WaveFile.h"
#include "engine/foundation/StreamMgr.h"
#include "tools/fuzz/FuzzScratch.h"

namespace {

// One folder for the run, mounted as the only data source.
const std::string& DataFolder() {
    static const std::string folder = [] {
        const std::string& made = fuzzscratch::Folder("wav");
        NStreamMgr::GetInstance()->AddFolder(made.c_str());
        return made;
    }();
    return folder;
}

void MixSome(int callbacks) {
    std::vector<uint8_t> output(NQELAudioBuffer::kOutputFramesPerCallback * NQELAudioBuffer::kOutputFrameBytes);
    for (int i = 0; i < callbacks; ++i)
        MixAudio(nullptr, output.data(), int(output.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = DataFolder() + "/input.wav";
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    if (size > 0)
        fwrite(data, 1, size, file);
    fclose(file);

    NWaveHeader header;
    FILE* open = nullptr;
    if (!ReadWaveHeader(&header, "input.wav", &open))
        return 0;
    // The data region lies inside the file.
    if (header.dataStart < 0 || uint64_t(header.dataStart) + header.dataLength > size)
        abort();
    fclose(open);

    // Short rings so that streams wrap within a few callbacks.
    NAudioMgr* manager = NAudioMgr::GetInstance();
    manager->SetStreamLength(0.01f);
    const NHashedString memoryName("FuzzMemory");
    const NHashedString streamName("FuzzStream");
    if (manager->LoadSound("input.wav", memoryName, NHashedString(), false) != nullptr) {
        manager->PlaySound(memoryName, (size & 1) != 0);
        MixSome(2);
    }
    if (NAudioInterface* sound = manager->LoadSound("input.wav", streamName, NHashedString("Fuzz"), true)) {
        NStreamingAudio* stream = sound->GetStreamingSound();
        stream->Open();
        stream->Play((size & 2) != 0);
        for (int pass = 0; pass < 6; ++pass) {
            stream->Fill();
            MixSome(1);
        }
        stream->Stop();
        stream->Fill();
    }
    manager->UnloadAllSounds();
    NAudioMgr::DestroyInstance();
    if (NQELAudioBuffer::GetPoolCount() != 0)
        abort();
    return 0;
}
