#pragma once
// NAudioMgr: the audio subsystem's singleton. It opens the SDL audio device
// (44100 Hz, signed 16-bit stereo, 1024-frame buffers, MixAudio as callback),
// owns the music thread and the buffer pool object, keeps the registry of named
// sounds and of named sound groups, and holds the settings the mixer and the
// synthesisers read.
//
// Calling order (game thread): GetInstance, Init, SetMasterVolume and the
// settings, Start, sound groups, UpdateAllSounds every frame, StopAllSounds and
// UnloadAllSounds at quit, Shutdown, DestroyInstance.
//
// Without an audio device Init answers false and everything else goes on
// working silently: sounds load and play, streams are filled, nothing is heard.
//
// The music thread reads the settings without locking: plain values written by
// the game thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"

class NAudioInterface;
class NMusicThread;
class NQELAudioBuffer;
class NQELAudioBufferPool;
class NSoundAsset;
class NStreamingAudio;

// One named volume group. Its members are not owned.
class NSoundGroup {
public:
    explicit NSoundGroup(const NHashedString& name);
    // Members that outlive the group are left without a group.
    ~NSoundGroup();

    // Stored unclamped, then TouchVolume on every member.
    void SetVolume(float volume);
    float GetVolume() const { return mVolume; }
    // Sets the sound's group to this group and appends it.
    void AddSound(NAudioInterface* sound);
    // Clears the sound's group and removes it from the members.
    void RemoveSound(NAudioInterface* sound);
    const NHashedString& GetName() const { return mName; }
    uint32_t GetSoundCount() const { return mSounds.count; }

private:
    NSoundGroup(const NSoundGroup&) = delete;
    NSoundGroup& operator=(const NSoundGroup&) = delete;

    float mVolume = 1.0f;
    NUtilVector<NAudioInterface*> mSounds;
    NHashedString mName;
};

class NAudioMgr {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kSamplesPerCallback = 1024;

    static NAudioMgr* GetInstance();
    static void DestroyInstance();
    // The manager if it exists; creates nothing.
    static NAudioMgr* PeekInstance();

    // Opens the device and unpauses it, creates the music thread (waiting until
    // Start) and the buffer pool. False (logged) when the device cannot be
    // opened: the manager then runs without output.
    bool Init();
    // Lets the music thread run.
    void Start();
    // Stops the music thread and waits for it; returns even when the thread was
    // never started or never released.
    void Shutdown();

    // fileName: ".wav" or ".ogg" (last four characters, exact); null for the
    // file-less synthesisers named "PCSpeaker" and "ZuvuvEvedo". groupName: the
    // null id for none; a missing group is created. A name already registered
    // gives the same sound and one more reference. Null when the asset has no
    // kind or cannot be loaded.
    NAudioInterface* LoadSound(const char* fileName, const NHashedString& soundName, const NHashedString& groupName,
                               bool streamed);
    NAudioInterface* FindSound(const NHashedString& soundName);
    // What Play returned: a new voice, or the stream itself; null for an
    // unregistered name or a sound that refuses to start.
    NAudioInterface* PlaySound(const NHashedString& soundName, bool loop, float volume = 1.0f);
    void StopSound(const NHashedString& soundName);
    void PauseSound(const NHashedString& soundName);
    void StopAllSounds();
    // Releases one reference; at zero the sound is disposed of and unregistered.
    void UnloadSound(const NHashedString& soundName);
    // Releases one reference of every sound, disposes of those at zero and
    // empties the registry.
    void UnloadAllSounds();
    // Update on every registered sound; once per frame.
    void UpdateAllSounds();

    // Stored unclamped, then TouchVolume on every registered sound.
    void SetMasterVolume(float volume);
    float GetMasterVolume() const { return mMasterVolume; }

    NSoundGroup* GetSoundGroup(const NHashedString& name);
    NSoundGroup* CreateSoundGroup(const NHashedString& name);
    void DestroySoundGroup(const NHashedString& name);
    // Both act only when the group exists.
    void AddSoundToGroup(NAudioInterface* sound, const NHashedString& groupName);
    void RemoveSoundFromGroup(NAudioInterface* sound, const NHashedString& groupName);

    NQELAudioBuffer* CreateSoundBuffer(const NSoundAsset* asset);
    NQELAudioBuffer* CreateVoiceBuffer(const NQELAudioBuffer* source);

    // Hands a new stream to the music thread (kept unfilled without one).
    void AddStreamToMusicThread(NStreamingAudio* stream);
    NMusicThread* GetMusicThread() const { return mMusicThread; }
    // The SDL device id; 0 when none is open.
    uint32_t GetDevice() const { return mDevice; }

    // Settings of section "Audio", copied in by the game shell. The stream
    // settings size every stream's ring and pace the music thread, so each is
    // held within its limits (a value that is no number takes the lower one).
    static constexpr float kMinStreamLength = 0.01f;  // seconds
    static constexpr float kMaxStreamLength = 2.0f;
    // Below the lower limit the music thread would never sleep; above the upper
    // one a ring would never be refilled.
    static constexpr float kMinStreamUpdatePercent = 0.05f;
    static constexpr float kMaxStreamUpdatePercent = 0.5f;
    static constexpr float kMaxStreamWriteDelay = 0.25f;  // seconds; the least is 0
    void SetStreamLength(float seconds);
    float GetStreamLength() const { return mStreamLength; }
    // A fraction of 1, not a percentage.
    void SetStreamUpdatePercent(float fraction);
    float GetStreamUpdatePercent() const { return mStreamUpdatePercent; }
    void SetStreamWriteDelay(float seconds);
    float GetStreamWriteDelay() const { return mStreamWriteDelay; }
    // Kept for the settings; nothing here reads it.
    void SetMuteWhenUnfocused(bool mute) { mMuteWhenUnfocused = mute; }
    bool GetMuteWhenUnfocused() const { return mMuteWhenUnfocused; }
    void SetZuvuvEvedoExclusiveChannels(bool exclusive) { mZuvuvEvedoExclusiveChannels = exclusive; }
    bool GetZuvuvEvedoExclusiveChannels() const { return mZuvuvEvedoExclusiveChannels; }
    void SetMusicVolume(float volume) { mMusicVolume = volume; }
    float GetMusicVolume() const { return mMusicVolume; }
    void SetSoundVolume(float volume) { mSoundVolume = volume; }
    float GetSoundVolume() const { return mSoundVolume; }

    uint32_t GetSoundCount() const { return mSounds.count; }

private:
    NAudioMgr();
    ~NAudioMgr();
    NAudioMgr(const NAudioMgr&) = delete;
    NAudioMgr& operator=(const NAudioMgr&) = delete;

    // The asset kind for a file ending or a file-less sound name; null when none.
    static NSoundAsset* NewSoundAsset(const char* fileName, const NHashedString& soundName);
    // Deletes an in-memory sound at once; a stream leaves its group here and is
    // queued for deletion on the music thread.
    void ReleaseSound(NAudioInterface* sound);
    void StopMusicThread();

    uint32_t mDevice = 0;
    float mMasterVolume = 1.0f;
    float mStreamLength = 0.5f;
    float mStreamUpdatePercent = 0.25f;
    float mStreamWriteDelay = 0.05f;
    bool mMuteWhenUnfocused = false;
    bool mZuvuvEvedoExclusiveChannels = false;
    float mMusicVolume = 1.0f;
    float mSoundVolume = 1.0f;
    NUtilMap<NSoundGroup*, NHashedString> mSoundGroups;
    NUtilMap<NAudioInterface*, NHashedString> mSounds;
    NMusicThread* mMusicThread = nullptr;
    NQELAudioBufferPool* mBufferPool = nullptr;
    bool mStartedAudioSubsystem = false;
};

// The audio module's build line for the library report.
const char* GetAudioBuildBanner();
