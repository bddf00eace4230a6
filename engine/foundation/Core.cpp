/*
 * Holds the process-wide core slot and quit flag in atomics and gives NCore's default answers, so
 * foundation code can ask for folder names and settings with or without a game object. GetInstance
 * fills an empty slot lazily with a bare NCore marked slotsOwn. SetInstance swaps the slot and
 * tells the leaving object's hook before the entering one's. TakeSlot deletes the replaced object
 * only when it is such a bare core. Version tags compare as (version, sub-version) pairs, version
 * first.
 */
#include "engine/foundation/Core.h"

#include <atomic>

namespace {

// Shared with the game object's accessors; the log may ask from worker threads.
std::atomic<NCore*> gCoreSlot{nullptr};
// While this is set, GetInstance returns whatever the slot holds, null included, and creates
// nothing.
std::atomic<bool> gQuitting{false};

}  // namespace

NCore::~NCore() {
    // A deleted object must not be told later that it left the slot.
    NCore* self = this;
    // A compare-exchange, not a store: if another core has taken the slot it stays. No hook is
    // called here; LeaveCoreSlot does that.
    gCoreSlot.compare_exchange_strong(self, nullptr);
}

const char* NCore::GetConfigFolderName() const { return "Config/"; }
const char* NCore::GetLocalizationFolderName() const { return "Localization/"; }
const char* NCore::GetContentDumpFolderName() const { return "Content Dump/"; }
const char* NCore::GetLogsFolderName() const { return "Logs/"; }
const char* NCore::GetModsFolderName() const { return "Mods/"; }
const char* NCore::GetScreenshotFolderName() const { return "Screenshots/"; }
const char* NCore::GetLocalAppDataPathName() const { return "YOTL Core"; }
const char* NCore::GetPublisherName() const { return "YOTL"; }
const char* NCore::GetAppDataBaseFolderName() const { return "My Games"; }
bool NCore::SupportsRift() const { return false; }
bool NCore::IsUTF8() const { return true; }
bool NCore::IsCommandLineTool() const { return true; }
void NCore::TouchLibs() {}
void NCore::DebuggerHook() {}
bool NCore::DoLogging() const { return false; }
void NCore::SetDoLogging(bool) {}
bool NCore::PopulateUnhandledExceptionString(char*, unsigned long) { return false; }
void NCore::OnQuit() {}

NCore* NCore::GetInstance() {
    NCore* core = gCoreSlot.load();
    if (core != nullptr || gQuitting.load()) {
        return core;
    }
    // Two threads may race to fill an empty slot; the loser drops its copy.
    NCore* bare = new NCore();
    bare->slotsOwn = true;
    NCore* expected = nullptr;
    // On failure another thread filled the slot first, and expected now holds that core, which is
    // returned in place of the deleted copy.
    if (!gCoreSlot.compare_exchange_strong(expected, bare)) {
        delete bare;
        return expected;
    }
    return bare;
}

NCore* NCore::PeekInstance() { return gCoreSlot.load(); }
void NCore::SetInstance(NCore* core) {
    NCore* previous = gCoreSlot.exchange(core);
    // Putting the same object in again calls no hook.
    if (previous == core)
        return;
    if (previous != nullptr && previous->slotHook != nullptr)
        previous->slotHook(previous, false);
    if (core != nullptr && core->slotHook != nullptr)
        core->slotHook(core, true);
}

void NCore::TakeSlot(NCore* core) {
    // The previous holder is read before SetInstance, so it can be deleted after its hook has been
    // told it left.
    NCore* previous = gCoreSlot.load();
    SetInstance(core);
    if (previous != nullptr && previous != core && previous->slotsOwn)
        delete previous;
}

void NCore::LeaveCoreSlot() {
    if (gCoreSlot.load() == this)
        SetInstance(nullptr);
}
bool NCore::IsQuitting() { return gQuitting.load(); }
void NCore::SetQuitting(bool quitting) { gQuitting.store(quitting); }

bool VersionAtLeast(int32_t major, int32_t minor, int32_t atLeastMajor, int32_t atLeastMinor) {
    // For example, (2, 0) is at least (1, 9), while (1, 3) is not at least (1, 4).
    return major > atLeastMajor || (major == atLeastMajor && minor >= atLeastMinor);
}

namespace {

// Lexicographic order of (version, sub-version) pairs: <0, 0 or >0.
int ComparePairs(int16_t versionA, int16_t subVersionA, int16_t versionB, int16_t subVersionB) {
    if (versionA != versionB) {
        return versionA < versionB ? -1 : 1;
    }
    if (subVersionA != subVersionB) {
        return subVersionA < subVersionB ? -1 : 1;
    }
    return 0;
}

}  // namespace

bool NFileVersionTag::IsAtLeast(int16_t otherVersion, int16_t otherSubVersion) const {
    return ComparePairs(version, subVersion, otherVersion, otherSubVersion) >= 0;
}

bool NFileVersionTag::IsAtMost(int16_t otherVersion, int16_t otherSubVersion) const {
    return ComparePairs(version, subVersion, otherVersion, otherSubVersion) <= 0;
}

bool NFileVersionTag::Equals(int16_t otherVersion, int16_t otherSubVersion) const {
    return version == otherVersion && subVersion == otherSubVersion;
}

bool NFileVersionTag::IsWithin(int16_t lowVersion, int16_t lowSubVersion, int16_t highVersion,
                               int16_t highSubVersion) const {
    // Both ends are inclusive: a tag of (1, 2) is within (1, 2) to (1, 2).
    return IsAtLeast(lowVersion, lowSubVersion) && IsAtMost(highVersion, highSubVersion);
}
