// The audio manager and sound groups.

#include "engine/audio/AudioMgr.h"

#include <SDL.h>

#include <cstring>

#include "engine/audio/AudioInterface.h"
#include "engine/audio/MusicThread.h"
#include "engine/audio/OggVorbisFile.h"
#include "engine/audio/PCSpeaker.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/SoundAsset.h"
#include "engine/audio/StreamingAudio.h"
#include "engine/audio/WaveFile.h"
#include "engine/audio/ZuvuvEvedo.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"

namespace {

// The single manager, made by GetInstance and cleared by DestroyInstance. PeekInstance reads it
// without creating one, so code running after DestroyInstance sees null.
NAudioMgr* gAudioMgr = nullptr;

// Written so that a value that is no number gives the lower limit.
float HoldWithin(float value, float low, float high) {
    // Example: SetStreamLength(3.0) gives 2.0, and SetStreamLength(0.0) gives 0.01.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

}  // namespace

const char* GetAudioBuildBanner() { return "YOTL Audio:  _NQEL _FINALRELEASE _PLAT_MAC\r\n"; }

// ---------------------------------------------------------------------------
// NSoundGroup
// ---------------------------------------------------------------------------

NSoundGroup::NSoundGroup(const NHashedString& name) : mName(name) {}

NSoundGroup::~NSoundGroup() {
    for (uint32_t i = 0; i < mSounds.count; ++i) {
        // Only a member whose group field still names this group is cleared; a sound whose field
        // names another group keeps it.
        if (mSounds[i]->GetGroup() == this)
            mSounds[i]->SetGroup(nullptr);
    }
}

void NSoundGroup::SetVolume(float volume) {
    mVolume = volume;
    // Each member is told of the change through TouchVolume; the base version does nothing.
    for (uint32_t i = 0; i < mSounds.count; ++i)
        mSounds[i]->TouchVolume();
}

void NSoundGroup::AddSound(NAudioInterface* sound) {
    if (sound == nullptr)
        return;
    // A sound is in one group at a time.
    NSoundGroup* previous = sound->GetGroup();
    // Leaving the previous group first keeps the sound in only one member list. When previous is
    // this group no removal happens, and the unique push is left to prevent a second entry.
    if (previous != nullptr && previous != this)
        previous->RemoveSound(sound);
    sound->SetGroup(this);
    mSounds.pushUniqueElement(sound);
}

void NSoundGroup::RemoveSound(NAudioInterface* sound) {
    if (sound == nullptr)
        return;
    // The group field is cleared only when it names this group, but the member entry is erased in
    // either case.
    if (sound->GetGroup() == this)
        sound->SetGroup(nullptr);
    mSounds.eraseElement(sound);
}

// ---------------------------------------------------------------------------
// NAudioMgr: life cycle
// ---------------------------------------------------------------------------

NAudioMgr* NAudioMgr::GetInstance() {
    if (gAudioMgr == nullptr)
        gAudioMgr = new NAudioMgr();
    return gAudioMgr;
}

void NAudioMgr::DestroyInstance() {
    // From here PeekInstance returns null, so sound destructors and GetInheritedVolume take their
    // manager-less paths.
    delete gAudioMgr;
    gAudioMgr = nullptr;
}

NAudioMgr* NAudioMgr::PeekInstance() { return gAudioMgr; }

NAudioMgr::NAudioMgr() {}

NAudioMgr::~NAudioMgr() {
    // Each group's destructor clears the group field of members still naming it, so sounds that
    // outlive the manager hold no freed group pointer.
    for (NUtilMapIter<NSoundGroup*, NHashedString> it(mSoundGroups); it.isValid(); it.next())
        delete it.current->value;
    mSoundGroups.clear();
    // Stops and deletes the music thread and the buffer pool before the device is closed.
    StopMusicThread();
    if (mDevice != 0) {
        SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
    }
    // The audio subsystem is quit only when this manager started it.
    if (mStartedAudioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mStartedAudioSubsystem = false;
    }
    // Sounds still registered are not deleted here: their owners unload them.
    mSounds.clear();
}

// Init may run more than once: each resource is made only when it is missing. The result is true
// whenever a device is open, including one opened by an earlier call.
bool NAudioMgr::Init() {
    bool deviceOpen = mDevice != 0;
    if (!deviceOpen) {
        if (!mStartedAudioSubsystem) {
            // SDL_InitSubSystem returns 0 on success. On failure the flag stays false, so a later
            // Init tries again.
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
                mStartedAudioSubsystem = true;
            else
                NLogger::Log(FormatTempString("NAudioMgr::Init: no audio (%s)", SDL_GetError()));
        }
        if (mStartedAudioSubsystem) {
            SDL_AudioSpec wanted;
            SDL_zero(wanted);
            wanted.freq = kSampleRate;
            wanted.format = AUDIO_S16LSB;
            wanted.channels = kChannels;
            // 1024 frames per callback is about 23 ms at 44100 Hz.
            wanted.samples = kSamplesPerCallback;
            wanted.callback = MixAudio;
            wanted.userdata = nullptr;
            SDL_AudioSpec obtained;
            // No changes allowed: SDL converts when the hardware differs.
            mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
            if (mDevice == 0) {
                NLogger::Log(FormatTempString("NAudioMgr::Init: cannot open the audio device (%s)", SDL_GetError()));
            } else {
                // SDL opens devices paused; unpausing starts the MixAudio callbacks.
                SDL_PauseAudioDevice(mDevice, 0);
                deviceOpen = true;
            }
        }
    }
    // Without a device everything else still runs, silently.
    if (mMusicThread == nullptr) {
        mMusicThread = new NMusicThread();
        // The result is not checked: a thread that cannot start still leaves an object that queues
        // streams. A thread that does start blocks until Start calls Release.
        mMusicThread->Create();
    }
    if (mBufferPool == nullptr)
        mBufferPool = new NQELAudioBufferPool();
    return deviceOpen;
}

void NAudioMgr::Start() {
    // Release acts once; later calls find the creator's hold already cleared and do nothing.
    if (mMusicThread != nullptr)
        mMusicThread->Release();
}

void NAudioMgr::Shutdown() { StopMusicThread(); }

// Called by both Shutdown and the destructor; the second call finds both pointers null and does
// nothing.
void NAudioMgr::StopMusicThread() {
    if (mMusicThread != nullptr) {
        mMusicThread->Stop();
        // Stop has already joined the thread. Deleting the object then deletes streams still
        // queued for removal and destroys the mutex.
        delete mMusicThread;
        mMusicThread = nullptr;
    }
    // The pool mutex itself lives on: buffers may outlive the manager.
    delete mBufferPool;
    mBufferPool = nullptr;
}

// ---------------------------------------------------------------------------
// NAudioMgr: sounds
// ---------------------------------------------------------------------------

NSoundAsset* NAudioMgr::NewSoundAsset(const char* fileName, const NHashedString& soundName) {
    if (fileName != nullptr) {
        const size_t length = strlen(fileName);
        // The check rejects names shorter than the ending, so the pointer below never goes before
        // the start. For "music.ogg" (length 9) the ending starts at index 5 and matches. "a.WAV"
        // gives null, because the comparison is case-sensitive.
        if (length < 4)
            return nullptr;
        const char* ending = fileName + length - 4;
        if (strcmp(ending, ".ogg") == 0)
            return new NOggVorbisFile();
        if (strcmp(ending, ".wav") == 0)
            return new NWaveFile();
        return nullptr;
    }
    // Built once, on the first call without a file name.
    static const NHashedString pcSpeakerName("PCSpeaker");
    static const NHashedString zuvuvEvedoName("ZuvuvEvedo");
    if (soundName == pcSpeakerName)
        return new NPCSpeaker();
    if (soundName == zuvuvEvedoName)
        return new NZuvuvEvedo();
    return nullptr;
}

NAudioInterface* NAudioMgr::LoadSound(const char* fileName, const NHashedString& soundName,
                                      const NHashedString& groupName, bool streamed) {
    // A registered name makes no new asset. It adds one more reference to the shared asset, which
    // one more UnloadSound must release.
    if (mSounds.exists(soundName)) {
        NAudioInterface* sound = mSounds[soundName];
        if (sound->GetAsset() != nullptr)
            sound->GetAsset()->AddReference();
        return sound;
    }

    NSoundAsset* asset = NewSoundAsset(fileName, soundName);
    if (asset == nullptr) {
        const char* shown = fileName != nullptr ? fileName : soundName.GetString();
        NLogger::Log(FormatTempString("NAudioMgr::LoadSound: no sound kind for \"%s\"", shown ? shown : ""));
        return nullptr;
    }
    // Synthesisers get a null file name here. On failure the asset is deleted and nothing is
    // registered.
    if (!asset->Open(fileName)) {
        delete asset;
        return nullptr;
    }
    // Prepare must come first: CreateSoundBuffer sizes the buffer from the asset's prepared size
    // and format.
    asset->Prepare(streamed);
    NQELAudioBuffer* buffer = CreateSoundBuffer(asset);
    if (buffer == nullptr) {
        NLogger::Log("NAudioMgr::LoadSound: no memory for a sound buffer");
        delete asset;
        return nullptr;
    }
    // Once attached, the buffer is freed with the asset, so the failure path below does not leak
    // it.
    asset->SetMixerBuffer(buffer);

    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
    // If LockAll fails, the sound is still created and registered, with its buffer left unfilled.
    if (asset->LockAll(&first, &firstLength, &second, &secondLength)) {
        asset->FillInitial(first, firstLength);
        asset->UnlockAll(first, firstLength, second, secondLength);
    }

    NAudioInterface* sound = asset->CreateInterface();
    if (sound == nullptr) {
        delete asset;
        return nullptr;
    }
    // From here the sound owns the asset, and deleting the sound deletes it.
    sound->SetAsset(asset);
    sound->SetVolume(1.0f);
    sound->SetPan(0.0f);
    mSounds.insert(sound, soundName);

    // The default NHashedString means no group. A named group is created on its first use.
    if (groupName != NHashedString()) {
        NSoundGroup* group = GetSoundGroup(groupName);
        if (group == nullptr)
            group = CreateSoundGroup(groupName);
        group->AddSound(sound);
    }
    // The first reference of a newly loaded sound.
    asset->AddReference();
    return sound;
}

NAudioInterface* NAudioMgr::FindSound(const NHashedString& soundName) {
    return mSounds.exists(soundName) ? mSounds[soundName] : nullptr;
}

NAudioInterface* NAudioMgr::PlaySound(const NHashedString& soundName, bool loop, float volume) {
    NAudioInterface* sound = FindSound(soundName);
    if (sound == nullptr)
        return nullptr;
    // An exact 1.0 takes plain Play and skips the per-voice volume. Any other value, such as 0.5,
    // goes through PlayAtVolume.
    return volume == 1.0f ? sound->Play(loop) : sound->PlayAtVolume(loop, volume);
}

void NAudioMgr::StopSound(const NHashedString& soundName) {
    if (NAudioInterface* sound = FindSound(soundName))
        sound->Stop();
}

void NAudioMgr::PauseSound(const NHashedString& soundName) {
    if (NAudioInterface* sound = FindSound(soundName))
        sound->Pause();
}

void NAudioMgr::StopAllSounds() {
    for (NUtilMapIter<NAudioInterface*, NHashedString> it(mSounds); it.isValid(); it.next())
        it.current->value->Stop();
}

void NAudioMgr::ReleaseSound(NAudioInterface* sound) {
    NStreamingAudio* stream = sound->GetStreamingSound();
    // When a music thread object exists, the stream is handed to it; without one the stream is
    // deleted below like any other sound.
    if (stream != nullptr && mMusicThread != nullptr) {
        // The group list is the game thread's: leave it here, before the music
        // thread deletes the stream.
        if (NSoundGroup* group = stream->GetGroup())
            RemoveSoundFromGroup(stream, group->GetName());
        if (stream->GetGroup() != nullptr)
            stream->GetGroup()->RemoveSound(stream);
        // From here the music thread owns the stream and deletes it; the caller must not use it
        // again.
        mMusicThread->RemoveStream(stream);
        return;
    }
    // The destructor leaves the group and deletes the asset.
    delete sound;
}

void NAudioMgr::UnloadSound(const NHashedString& soundName) {
    NAudioInterface* sound = FindSound(soundName);
    if (sound == nullptr)
        return;
    NSoundAsset* asset = sound->GetAsset();
    // A sound without an asset is released at once. Otherwise it is released only when
    // ReleaseReference reports none left: a sound loaded twice stays registered after the first
    // unload.
    if (asset == nullptr || asset->ReleaseReference() <= 0) {
        // The entry is removed before the sound is released, so the registry never holds a freed
        // pointer.
        mSounds.remove(soundName);
        ReleaseSound(sound);
    }
}

void NAudioMgr::UnloadAllSounds() {
    for (NUtilMapIter<NAudioInterface*, NHashedString> it(mSounds); it.isValid(); it.next()) {
        NAudioInterface* sound = it.current->value;
        NSoundAsset* asset = sound->GetAsset();
        // Deleting inside the loop leaves the map itself unchanged until the clear below. Sounds
        // with references left are not deleted, but the clear unregisters them too, so FindSound
        // no longer finds them.
        if (asset == nullptr || asset->ReleaseReference() <= 0)
            ReleaseSound(sound);
    }
    mSounds.clear();
}

void NAudioMgr::UpdateAllSounds() {
    for (NUtilMapIter<NAudioInterface*, NHashedString> it(mSounds); it.isValid(); it.next())
        it.current->value->Update();
}

void NAudioMgr::SetMasterVolume(float volume) {
    mMasterVolume = volume;
    // Each registered sound is told through TouchVolume; voices not in the registry are not
    // visited here.
    for (NUtilMapIter<NAudioInterface*, NHashedString> it(mSounds); it.isValid(); it.next())
        it.current->value->TouchVolume();
}

void NAudioMgr::SetStreamLength(float seconds) {
    // Example: 5.0 gives 2.0, and NaN gives 0.01.
    mStreamLength = HoldWithin(seconds, kMinStreamLength, kMaxStreamLength);
}

void NAudioMgr::SetStreamUpdatePercent(float fraction) {
    // Example: 0.25 is kept, while 25 (a percentage passed by mistake) gives 0.5.
    mStreamUpdatePercent = HoldWithin(fraction, kMinStreamUpdatePercent, kMaxStreamUpdatePercent);
}

void NAudioMgr::SetStreamWriteDelay(float seconds) {
    // Example: -1.0 gives 0.0, and 1.0 gives 0.25.
    mStreamWriteDelay = HoldWithin(seconds, 0.0f, kMaxStreamWriteDelay);
}

// ---------------------------------------------------------------------------
// NAudioMgr: groups, buffers, streams
// ---------------------------------------------------------------------------

NSoundGroup* NAudioMgr::GetSoundGroup(const NHashedString& name) {
    return mSoundGroups.exists(name) ? mSoundGroups[name] : nullptr;
}

NSoundGroup* NAudioMgr::CreateSoundGroup(const NHashedString& name) {
    // A second group of one name would orphan the first and its members.
    if (NSoundGroup* existing = GetSoundGroup(name))
        return existing;
    NSoundGroup* group = new NSoundGroup(name);
    mSoundGroups.insert(group, name);
    return group;
}

void NAudioMgr::DestroySoundGroup(const NHashedString& name) {
    NSoundGroup* group = GetSoundGroup(name);
    if (group == nullptr)
        return;
    // The group is unregistered before it is deleted. Its destructor leaves its members without a
    // group.
    mSoundGroups.remove(name);
    delete group;
}

void NAudioMgr::AddSoundToGroup(NAudioInterface* sound, const NHashedString& groupName) {
    // For an unknown group name nothing happens, and the sound keeps its current group.
    if (NSoundGroup* group = GetSoundGroup(groupName))
        group->AddSound(sound);
}

void NAudioMgr::RemoveSoundFromGroup(NAudioInterface* sound, const NHashedString& groupName) {
    if (NSoundGroup* group = GetSoundGroup(groupName))
        group->RemoveSound(sound);
}

NQELAudioBuffer* NAudioMgr::CreateSoundBuffer(const NSoundAsset* asset) {
    // The size and format are read from the asset, so Prepare must already have run.
    return NQELAudioBuffer::Create(asset->GetPreparedBufferSize(), asset->GetFormat());
}

NQELAudioBuffer* NAudioMgr::CreateVoiceBuffer(const NQELAudioBuffer* source) { return NQELAudioBuffer::Clone(source); }

void NAudioMgr::AddStreamToMusicThread(NStreamingAudio* stream) {
    // Without a music thread the stream is queued nowhere, so it is never opened or filled.
    if (mMusicThread != nullptr)
        mMusicThread->AddStream(stream);
}
