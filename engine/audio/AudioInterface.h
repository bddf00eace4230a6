#pragma once
// NAudioInterface: the root of every playable sound the audio manager registers
// by name. In-memory sounds (NSound) and their voices (NSoundInst) act on mixer
// buffers directly; streaming sounds (NStreamingAudio) queue their commands for
// the music thread. The base behaviour of every operation is to do nothing.
//
// A sound owns its asset (null for voices) and records the group it belongs to.
// Deleting it removes it from that group through the audio manager and deletes
// the asset, which frees the asset's mixer buffer.

#include <cstdint>

class NSoundAsset;
class NSoundGroup;
class NStreamingAudio;

class NAudioInterface {
public:
    NAudioInterface() = default;
    virtual ~NAudioInterface();

    // A playing voice or stream, or null when nothing started.
    virtual NAudioInterface* Play(bool loop);
    // Play with the new voice's own volume: by default set just after it
    // starts; a sound of voices sets it before the first sample is mixed.
    virtual NAudioInterface* PlayAtVolume(bool loop, float volume);
    virtual void Pause();
    virtual void Stop();
    virtual void Update();
    virtual void SetVolume(float volume);
    virtual void TouchVolume();
    virtual void SetPan(float pan);
    virtual void TouchPan();
    virtual void PassMsg(uint32_t word);
    virtual NStreamingAudio* GetStreamingSound();
    // Master volume x group volume (1 without a group).
    virtual float GetInheritedVolume();
    // Streams lock and unlock the stream mutex; other sounds do nothing.
    virtual void OptGetMutex();
    virtual void OptReleaseMutex();

    NSoundGroup* GetGroup() const { return mGroup; }
    // Set by NSoundGroup::AddSound and RemoveSound.
    void SetGroup(NSoundGroup* group) { mGroup = group; }
    NSoundAsset* GetAsset() const { return mAsset; }
    // Takes ownership; attaching the asset already owned changes nothing.
    void SetAsset(NSoundAsset* asset);

protected:
    NSoundGroup* mGroup = nullptr;
    NSoundAsset* mAsset = nullptr;

private:
    NAudioInterface(const NAudioInterface&) = delete;
    NAudioInterface& operator=(const NAudioInterface&) = delete;
};
