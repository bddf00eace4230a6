// The base of every playable sound: group bookkeeping, asset ownership and the
// do-nothing defaults.

#include "engine/audio/AudioInterface.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/SoundAsset.h"

// Removes the sound from its group through the manager when one exists, then directly: the direct
// call covers a manager already gone after DestroyInstance, or a group missing from the manager's
// registry. The asset is deleted last.
NAudioInterface::~NAudioInterface() {
    if (mGroup != nullptr) {
        NAudioMgr* manager = NAudioMgr::PeekInstance();
        if (manager != nullptr)
            manager->RemoveSoundFromGroup(this, mGroup->GetName());
        // NSoundGroup::RemoveSound clears mGroup, so this is false once the manager's path has
        // found the group.
        if (mGroup != nullptr)
            mGroup->RemoveSound(this);
    }
    // Voices carry no asset, so for them this deletes nothing.
    delete mAsset;
    mAsset = nullptr;
}

// The base starts nothing, so PlayAtVolume on a base sound returns null without calling SetVolume.
NAudioInterface* NAudioInterface::Play(bool) { return nullptr; }
NAudioInterface* NAudioInterface::PlayAtVolume(bool loop, float volume) {
    // Play is virtual: the subclass makes the voice first, and only a non-null voice is given its
    // volume.
    NAudioInterface* voice = Play(loop);
    if (voice != nullptr)
        voice->SetVolume(volume);
    return voice;
}
void NAudioInterface::Pause() {}
void NAudioInterface::Stop() {}
void NAudioInterface::Update() {}
void NAudioInterface::SetVolume(float) {}
void NAudioInterface::TouchVolume() {}
void NAudioInterface::SetPan(float) {}
void NAudioInterface::TouchPan() {}
void NAudioInterface::PassMsg(uint32_t) {}
NStreamingAudio* NAudioInterface::GetStreamingSound() { return nullptr; }
void NAudioInterface::OptGetMutex() {}
void NAudioInterface::OptReleaseMutex() {}

// For example, master 0.8 and group 0.5 give 0.4; with no manager and no group the result is 1.0.
float NAudioInterface::GetInheritedVolume() {
    const NAudioMgr* manager = NAudioMgr::PeekInstance();
    const float master = manager != nullptr ? manager->GetMasterVolume() : 1.0f;
    return master * (mGroup != nullptr ? mGroup->GetVolume() : 1.0f);
}

void NAudioInterface::SetAsset(NSoundAsset* asset) {
    // Without this check, attaching the asset already owned would delete it and keep the freed
    // pointer.
    if (asset == mAsset)
        return;
    delete mAsset;
    mAsset = asset;
}
