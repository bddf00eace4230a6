// In-memory sounds and their voices.

#include "engine/audio/Sound.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/SoundAsset.h"
#include "engine/foundation/Timer.h"

// ---------------------------------------------------------------------------
// NSound
// ---------------------------------------------------------------------------

NSound::~NSound() { Stop(); }

// Refused calls leave the start time alone. For example, with the last start at 2.00 s, a call at
// 2.03 s is refused and one at 2.06 s passes and becomes the new start. The initial -1 lets the
// first call through.
bool NSound::CanPlay() {
    const float now = gTimer.GetElapsedSeconds();
    if (now > mLastStartTime + kMinRestartSeconds) {
        mLastStartTime = now;
        return true;
    }
    return false;
}

NAudioInterface* NSound::Play(bool loop) { return PlayAtVolume(loop, 1.0f); }

NAudioInterface* NSound::PlayAtVolume(bool loop, float volume) {
    // Checked before CanPlay, so a sound with nothing to clone never records a start time.
    if (mAsset == nullptr || mAsset->GetMixerBuffer() == nullptr)
        return nullptr;
    if (!CanPlay())
        return nullptr;
    NAudioMgr* manager = NAudioMgr::GetInstance();
    NQELAudioBuffer* buffer = manager->CreateVoiceBuffer(mAsset->GetMixerBuffer());
    if (buffer == nullptr)
        return nullptr;
    NSoundInst* voice = new NSoundInst(this, buffer);
    // SetVolume writes the combined gain into the clone while it is still stopped, and Play writes
    // it again before starting the buffer.
    voice->SetVolume(volume);
    voice->Play(loop);
    // The vector owns the voice from here; Update, Stop or the destructor deletes it.
    mVoices.push(voice);
    return voice;
}

void NSound::Pause() {
    // A paused voice's buffer has stopped, so the next Update deletes it; it cannot be resumed
    // after that.
    for (uint32_t i = 0; i < mVoices.count; ++i)
        mVoices[i]->Pause();
}

void NSound::Stop() {
    // Deleting a voice destroys its buffer, which removes it from the mixer pool; setSize(0) then
    // drops the freed pointers.
    for (uint32_t i = 0; i < mVoices.count; ++i)
        delete mVoices[i];
    mVoices.setSize(0);
}

void NSound::Update() {
    uint32_t i = 0;
    while (i < mVoices.count) {
        if (mVoices[i]->IsFinished()) {
            delete mVoices[i];
            // erase shifts the later voices down, so i advances only when nothing was removed.
            mVoices.erase(i, 1);
        } else {
            ++i;
        }
    }
}

void NSound::SetVolume(float volume) {
    mVolume = volume;
    TouchVolume();
}

void NSound::TouchVolume() {
    for (uint32_t i = 0; i < mVoices.count; ++i)
        mVoices[i]->TouchVolume();
}

void NSound::SetPan(float pan) {
    mPan = pan;
    TouchPan();
}

void NSound::TouchPan() {
    for (uint32_t i = 0; i < mVoices.count; ++i)
        mVoices[i]->TouchPan();
}

void NSound::PassMsg(uint32_t word) {
    for (uint32_t i = 0; i < mVoices.count; ++i)
        mVoices[i]->PassMsg(word);
}

// ---------------------------------------------------------------------------
// NSoundInst
// ---------------------------------------------------------------------------

NSoundInst::NSoundInst(NSound* sound, NQELAudioBuffer* buffer) : mSound(sound), mBuffer(buffer) {}

// A voice already stopped has a null buffer, which Destroy ignores.
NSoundInst::~NSoundInst() { NQELAudioBuffer::Destroy(mBuffer); }

NAudioInterface* NSoundInst::Play(bool loop) {
    // Volume and pan first: the mixer may take the buffer as soon as it plays.
    TouchVolume();
    TouchPan();
    if (mBuffer != nullptr)
        mBuffer->Play(loop);
    return this;
}

void NSoundInst::Pause() {
    if (mBuffer != nullptr)
        mBuffer->Stop();
}

void NSoundInst::Stop() {
    NQELAudioBuffer::Destroy(mBuffer);
    // Afterwards IsFinished is true and the Touch calls do nothing.
    mBuffer = nullptr;
}

void NSoundInst::SetVolume(float volume) {
    mVolume = volume;
    TouchVolume();
}

void NSoundInst::TouchVolume() {
    if (mBuffer == nullptr)
        return;
    // For example, inherited 0.5, sound 0.8 and voice 0.5 give 0.2; SetVolume on the buffer clamps
    // the product to 0 ... 1.
    const float soundGain = mSound != nullptr ? mSound->GetInheritedVolume() * mSound->GetVolume() : 1.0f;
    mBuffer->SetVolume(soundGain * mVolume);
}

void NSoundInst::SetPan(float pan) {
    mPan = pan;
    TouchPan();
}

void NSoundInst::TouchPan() {
    // Only the voice's own pan is used; the sound's mPan is not applied here.
    if (mBuffer != nullptr)
        mBuffer->SetPan(mPan);
}

bool NSoundInst::IsFinished() const { return mBuffer == nullptr || !mBuffer->IsPlaying(); }
