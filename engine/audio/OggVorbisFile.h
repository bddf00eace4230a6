#pragma once
// Ogg Vorbis: the asset and its stream exist with an empty format and produce
// silence; a decoder would fit behind ReadOggData and the same operations.

#include <cstdint>

#include "engine/audio/SoundAsset.h"
#include "engine/audio/StreamingAudio.h"

// Writes silence. A one-shot read of any length answers true ("ended"); a
// looping read answers false.
bool ReadOggData(uint8_t* destination, uint32_t length, bool oneShot);

class NOggVorbisFile : public NSoundAsset {
public:
    // Locates the file; the format stays channels 0, bits 0, rate 0.
    bool Open(const char* fileName) override;
    // Always a stream handed to the music thread.
    NAudioInterface* CreateInterface() override;
};

class NStreamingAudio_Ogg : public NStreamingAudio {
public:
    explicit NStreamingAudio_Ogg(NOggVorbisFile* asset);

    void Fill() override;
    void FillFromStart(uint8_t* piece, uint32_t length) override;
};
