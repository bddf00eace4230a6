// Streaming sounds: the game-thread command queue and the music-thread
// executors shared by every kind of stream.

#include "engine/audio/StreamingAudio.h"

#include <SDL_mutex.h>

#include <cstring>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/audio/SoundAsset.h"

SDL_mutex* NStreamingAudio::GetStreamMutex() {
    // A function-local static: C++ runs this initialisation once, even when threads race on the
    // first call.
    static SDL_mutex* const mutex = SDL_CreateMutex();
    return mutex;
}

NStreamMutexLock::NStreamMutexLock() { SDL_LockMutex(NStreamingAudio::GetStreamMutex()); }
NStreamMutexLock::~NStreamMutexLock() { SDL_UnlockMutex(NStreamingAudio::GetStreamMutex()); }

uint32_t NStreamingAudio::RingDistance(uint32_t from, uint32_t to, uint32_t ringSize) {
    // Equal offsets give 0, so a full lap cannot be told apart from no movement. For example, from
    // 900 to 100 in a ring of 1000 gives 1000 - 900 + 100 = 200.
    if (to >= from)
        return to - from;
    return ringSize - from + to;
}

uint32_t NStreamingAudio::SynthFillAmount(uint32_t lastPosition, uint32_t playPosition, uint32_t nextPosition,
                                          uint32_t ringSize) {
    // For example, with ring 1000, last 0, play 200 and next 400: consumed 200, room 800, amount
    // 400. That is above a 0.25 share of 250, so 400 is due. With play at 100, the amount is 200
    // and the result is 0.
    const uint32_t consumed = RingDistance(lastPosition, playPosition, ringSize);
    const uint32_t room = ringSize - RingDistance(playPosition, nextPosition, ringSize);
    const uint32_t amount = 2 * consumed < room ? 2 * consumed : room;
    return IsRefillDue(amount, ringSize) ? amount : 0;
}

bool NStreamingAudio::IsRefillDue(uint32_t bytes, uint32_t ringSize) {
    const NAudioMgr* manager = NAudioMgr::PeekInstance();
    const float updatePercent = manager != nullptr ? manager->GetStreamUpdatePercent() : 0.25f;
    // Strictly greater: a write of exactly the share is not due.
    return bytes > uint32_t(float(ringSize) * updatePercent);
}

bool NStreamingAudio::CopyRingToBuffer(NQELAudioBuffer* buffer, const int16_t* ring, uint32_t ringSize,
                                       uint32_t position, uint32_t amount, uint32_t readyLength) {
    // A callback due meanwhile waits for the copy: one memcpy of at most a
    // ring, about a hundredth of what a mix takes (tools/audiobench).
    NQELAudioPoolLock pool;
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
    if (!buffer->Lock(position, amount, &first, &firstLength, &second, &secondLength, 0))
        return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ring);
    // The source offset is rounded down to an even byte, a 16-bit sample boundary of the ring.
    const uint32_t from = position & ~1u;
    if (first != nullptr)
        std::memcpy(first, bytes + from, firstLength < ringSize - from ? firstLength : ringSize - from);
    if (second != nullptr)
        std::memcpy(second, bytes, secondLength < ringSize ? secondLength : ringSize);
    buffer->Unlock(first, firstLength, second, secondLength);
    // Unlock and MarkReady both happen inside the pool hold, so the mixer sees the new bytes only
    // together with the mark.
    buffer->MarkReady(position, readyLength);
    return true;
}

NStreamingAudio::NStreamingAudio(NSoundAsset* asset) {
    // Creates the stream mutex now, on the constructing thread, before any command needs it.
    GetStreamMutex();
    mAsset = asset;
    mCommands.noShrink = true;
    if (NQELAudioBuffer* buffer = GetBuffer())
        buffer->LimitToReadyBytes();
}

NStreamingAudio::~NStreamingAudio() {}

NQELAudioBuffer* NStreamingAudio::GetBuffer() const {
    return mAsset != nullptr ? mAsset->GetMixerBuffer() : nullptr;
}

// ---------------------------------------------------------------------------
// Game thread
// ---------------------------------------------------------------------------

void NStreamingAudio::QueueCommand(const MusicMsgWrapper& command) {
    // Fill on the music thread reads and empties this queue under the same mutex.
    NStreamMutexLock lock;
    mCommands.push(command);
}

uint32_t NStreamingAudio::GetQueuedCommandCount() {
    NStreamMutexLock lock;
    return mCommands.count;
}

NAudioInterface* NStreamingAudio::Play(bool loop) {
    MusicMsgWrapper command;
    command.type = MusicMsgWrapper::kPlay;
    command.value.loop = loop ? 1 : 0;
    QueueCommand(command);
    // Queued after play, so the same Fill pass applies them to the buffer right after it starts.
    TouchVolume();
    TouchPan();
    return this;
}

void NStreamingAudio::Pause() {
    MusicMsgWrapper command;
    command.type = MusicMsgWrapper::kPause;
    QueueCommand(command);
}

void NStreamingAudio::Stop() {
    MusicMsgWrapper command;
    command.type = MusicMsgWrapper::kStop;
    QueueCommand(command);
}

void NStreamingAudio::SetVolume(float volume) {
    mVolume = volume;
    TouchVolume();
}

void NStreamingAudio::TouchVolume() {
    MusicMsgWrapper command;
    command.type = MusicMsgWrapper::kSetVolume;
    // The gain is fixed when the command is queued; a later change to the inherited volume needs
    // another TouchVolume.
    command.value.gain = GetInheritedVolume() * mVolume;
    QueueCommand(command);
}

void NStreamingAudio::SetPan(float pan) {
    mPan = pan;
    TouchPan();
}

void NStreamingAudio::TouchPan() {
    MusicMsgWrapper command;
    command.type = MusicMsgWrapper::kSetPan;
    command.value.pan = mPan;
    QueueCommand(command);
}

void NStreamingAudio::PassMsg(uint32_t word) {
    MusicMsgWrapper command;
    command.type = MusicMsgWrapper::kPassMsg;
    command.value.word = word;
    QueueCommand(command);
}

// Must be paired with OptReleaseMutex.
void NStreamingAudio::OptGetMutex() { SDL_LockMutex(GetStreamMutex()); }
void NStreamingAudio::OptReleaseMutex() { SDL_UnlockMutex(GetStreamMutex()); }

// ---------------------------------------------------------------------------
// Music thread
// ---------------------------------------------------------------------------

void NStreamingAudio::Open() {}
void NStreamingAudio::Close() {}

void NStreamingAudio::Fill() {
    // Held for the whole pass, so a command queued meanwhile waits and setSize(0) cannot drop one
    // that was never executed.
    NStreamMutexLock lock;
    for (uint32_t i = 0; i < mCommands.count; ++i) {
        const MusicMsgWrapper command = mCommands[i];
        switch (command.type) {
        case MusicMsgWrapper::kPlay:
            // endReached is false here, so the buffer always plays looping; whether the stream is
            // one-shot lives in mOneShot.
            DoPlay(command.value.loop != 0, false);
            break;
        case MusicMsgWrapper::kPause:
            DoPause();
            break;
        case MusicMsgWrapper::kStop:
            DoStop();
            break;
        case MusicMsgWrapper::kSetVolume:
            DoSetVolume(command.value.gain);
            break;
        case MusicMsgWrapper::kSetPan:
            DoSetPan(command.value.pan);
            break;
        case MusicMsgWrapper::kPassMsg:
            DoPassMsg(command.value.word);
            break;
        default:
            break;
        }
    }
    mCommands.setSize(0);
}

bool NStreamingAudio::IsStopped() {
    NStreamMutexLock lock;
    const NQELAudioBuffer* buffer = GetBuffer();
    // Read under the stream mutex, which the music thread holds while it runs Do* operations.
    return buffer == nullptr || !buffer->IsPlaying();
}

bool NStreamingAudio::ReadPlayingPositions(NQELAudioBuffer* buffer, uint32_t& playPosition, uint32_t& nextPosition) {
    buffer->GetPositions(&playPosition, &nextPosition);
    if (buffer->IsPlaying())
        return true;
    // After the end, a stopped and rewound buffer is refilled from the start by DoStop, which also
    // clears mEnded.
    if (mEnded && playPosition == 0 && nextPosition == 0)
        DoStop();
    return false;
}

uint32_t NStreamingAudio::GetPlayedSinceRefill(const NQELAudioBuffer* buffer, uint32_t* outRefillEnd) const {
    // Held first: a held mixer stays held until this thread marks more.
    if (buffer->IsHeldForData()) {
        *outRefillEnd = mLastPosition;
        // The whole ring is due. The write begins and ends at the last position, covering a full
        // lap.
        return buffer->GetSize();
    }
    uint32_t playPosition = 0;
    buffer->GetPositions(&playPosition, nullptr);
    *outRefillEnd = playPosition;
    // For example, last 800, play 200 and ring 1000 give 400 bytes, written from 800 and wrapping
    // to 200.
    return RingDistance(mLastPosition, playPosition, buffer->GetSize());
}

void NStreamingAudio::FinishRefill(NQELAudioBuffer* buffer, uint32_t refillEnd) {
    // Marking the full size from refillEnd tells the mixer a whole lap is current from there.
    buffer->MarkReady(refillEnd, buffer->GetSize());
    mLastPosition = refillEnd;
}

uint32_t NStreamingAudio::SynthRefillAmount(NQELAudioBuffer* buffer, uint32_t ringSize, uint32_t& playPosition,
                                            uint32_t& nextPosition) {
    // The sample ring mirrors the buffer byte for byte, so any size mismatch skips the refill.
    if (buffer == nullptr || buffer->GetSize() != ringSize)
        return 0;
    if (!ReadPlayingPositions(buffer, playPosition, nextPosition))
        return 0;
    // Positions outside the ring would put the copy outside it, so nothing is rendered.
    if (playPosition >= ringSize || nextPosition >= ringSize)
        return 0;
    const uint32_t amount = SynthFillAmount(mLastPosition, playPosition, nextPosition, ringSize);
    // A mixer waiting for data plays nothing more, so the played amount
    // would never grow past the share: write all the room there is.
    if (amount == 0 && buffer->IsHeldForData())
        return ringSize - RingDistance(playPosition, nextPosition, ringSize);
    return amount;
}

void NStreamingAudio::FinishSynthRefill(NQELAudioBuffer* buffer, const int16_t* ring, uint32_t ringSize,
                                        uint32_t nextPosition, uint32_t amount, uint32_t current) {
    // Ready reaches at least amount; render may report that an earlier refill left current bytes
    // further on.
    CopyRingToBuffer(buffer, ring, ringSize, nextPosition, amount, current > amount ? current : amount);
    uint32_t playPosition = 0;
    buffer->GetPositions(&playPosition, nullptr);
    // The play position after the copy becomes the base that the next SynthFillAmount measures
    // from.
    mLastPosition = playPosition;
}

void NStreamingAudio::DoPlay(bool loop, bool endReached) {
    mOneShot = !loop;
    if (NQELAudioBuffer* buffer = GetBuffer())
        buffer->Play(!endReached);
}

void NStreamingAudio::DoPause() {
    // Stop keeps both positions, so a later DoPlay resumes where playback paused.
    if (NQELAudioBuffer* buffer = GetBuffer())
        buffer->Stop();
}

void NStreamingAudio::DoStop() {
    // Cleared first so ReadPlayingPositions does not reset the stream again.
    mEnded = false;
    NQELAudioBuffer* buffer = GetBuffer();
    if (buffer != nullptr) {
        // Rewinding leaves no ready bytes at 0, so the mixer mixes silence until MarkReady below.
        buffer->SetPosition(0);
        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
        uint32_t firstLength = 0;
        uint32_t secondLength = 0;
        if (buffer->Lock(0, 0, &first, &firstLength, &second, &secondLength, NQELAudioBuffer::kLockEntireBuffer)) {
            FillFromStart(first, firstLength);
            buffer->Unlock(first, firstLength, second, secondLength);
            buffer->MarkReady(0, buffer->GetSize());
        }
    }
    // Matches the rewound play position, so the next refill measures from the ring's start.
    mLastPosition = 0;
}

void NStreamingAudio::DoSetVolume(float gain) {
    if (NQELAudioBuffer* buffer = GetBuffer())
        buffer->SetVolume(gain);
}

void NStreamingAudio::DoSetPan(float pan) {
    if (NQELAudioBuffer* buffer = GetBuffer())
        buffer->SetPan(pan);
}

// The base ignores messages.
void NStreamingAudio::DoPassMsg(uint32_t) {}

void NStreamingAudio::FillFromStart(uint8_t* piece, uint32_t length) {
    if (piece == nullptr || length == 0)
        return;
    const NQELAudioBuffer* buffer = GetBuffer();
    // Unsigned 8-bit samples are silent at 128; 16-bit and buffer-less streams use 0.
    const uint8_t silence = buffer != nullptr && buffer->GetFormat().bitsPerSample == 8 ? 0x80 : 0;
    for (uint32_t i = 0; i < length; ++i)
        piece[i] = silence;
}
