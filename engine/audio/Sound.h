#pragma once
// In-memory sounds. An NSound holds its whole data in its asset's mixer buffer;
// every Play clones that buffer into a new voice (NSoundInst), so voices play
// independently. A voice is deleted by its sound's Update once its buffer has
// stopped, by NSound::Stop, or with the sound.
//
// Gain of a voice: master volume x volume of the sound's group x sound volume x
// voice volume. A voice pans by its own pan.

#include <cstdint>

#include "engine/audio/AudioInterface.h"
#include "engine/foundation/UtilVector.h"

class NQELAudioBuffer;
class NSoundInst;

class NSound : public NAudioInterface {
public:
    // Starts within this many seconds of the previous start are refused.
    static constexpr float kMinRestartSeconds = 0.05f;

    NSound() = default;
    // Deletes every voice.
    ~NSound() override;

    // The new voice, or null when CanPlay refuses or there is nothing to clone.
    NAudioInterface* Play(bool loop) override;
    // The mixer never hears the new voice at another volume than this one.
    NAudioInterface* PlayAtVolume(bool loop, float volume) override;
    void Pause() override;
    void Stop() override;
    // Deletes every voice whose buffer has stopped (or that has none).
    void Update() override;
    void SetVolume(float volume) override;
    void TouchVolume() override;
    void SetPan(float pan) override;
    void TouchPan() override;
    void PassMsg(uint32_t word) override;
    // True, and the start time taken, when the engine timer's elapsed seconds
    // lie more than kMinRestartSeconds after the previous start.
    virtual bool CanPlay();

    float GetVolume() const { return mVolume; }
    float GetPan() const { return mPan; }
    uint32_t GetVoiceCount() const { return mVoices.count; }
    NSoundInst* GetVoice(uint32_t index) const { return index < mVoices.count ? mVoices[index] : nullptr; }

private:
    float mLastStartTime = -1.0f;
    NUtilVector<NSoundInst*> mVoices;
    float mVolume = 1.0f;
    float mPan = 0.0f;
};

class NSoundInst : public NAudioInterface {
public:
    // Owns the buffer (its own copy of the sound's data).
    NSoundInst(NSound* sound, NQELAudioBuffer* buffer);
    ~NSoundInst() override;

    NAudioInterface* Play(bool loop) override;
    // Stops the buffer; the voice counts as finished at the next Update.
    void Pause() override;
    // Destroys the buffer.
    void Stop() override;
    void SetVolume(float volume) override;
    void TouchVolume() override;
    void SetPan(float pan) override;
    void TouchPan() override;
    virtual bool CanPlay() { return true; }

    // No buffer, or a buffer that has stopped.
    bool IsFinished() const;
    NQELAudioBuffer* GetBuffer() const { return mBuffer; }
    NSound* GetSound() const { return mSound; }

private:
    NSound* mSound;
    NQELAudioBuffer* mBuffer;
    float mVolume = 1.0f;
    float mPan = 0.0f;
};
