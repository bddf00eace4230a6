// Ogg Vorbis placeholders: located like any sound file, heard as silence.

#include "engine/audio/OggVorbisFile.h"

#include <cstring>

#include "engine/audio/AudioMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"

bool ReadOggData(uint8_t* destination, uint32_t length, bool oneShot) {
    // Zero-fills the destination only when it is non-null and non-empty, so a null pointer with a
    // length is never written.
    if (destination != nullptr && length > 0)
        memset(destination, 0, length);
    // The result means the data has ended: a one-shot read of at least one byte answers true,
    // while a looping or empty read answers false.
    return oneShot && length > 0;
}

bool NOggVorbisFile::Open(const char* fileName) {
    // A null name fails before the stream manager is asked, and the log prints "(null)" so it
    // never formats a null pointer.
    if (fileName == nullptr || !NStreamMgr::GetInstance()->Exists(fileName, NStreamMgr::LOOKUP_SOURCES)) {
        NLogger::Log(FormatTempString("Ogg \"%s\": cannot open", fileName != nullptr ? fileName : "(null)"));
        return false;
    }
    RecordFileSpan(fileName);
    // The format is reset to a default NAudioFormat, so a reopened asset keeps nothing from an
    // earlier format.
    mFormat = NAudioFormat();
    return true;
}

NAudioInterface* NOggVorbisFile::CreateInterface() {
    NStreamingAudio_Ogg* stream = new NStreamingAudio_Ogg(this);
    // The music thread receives the stream here and later drives its Fill.
    NAudioMgr::GetInstance()->AddStreamToMusicThread(stream);
    return stream;
}

NStreamingAudio_Ogg::NStreamingAudio_Ogg(NOggVorbisFile* asset) : NStreamingAudio(asset) {}

void NStreamingAudio_Ogg::Fill() {
    // The base Fill runs first, outside the stream mutex, and only then is the lock taken for the
    // buffer work below.
    NStreamingAudio::Fill();
    NStreamMutexLock lock;
    NQELAudioBuffer* buffer = GetBuffer();
    uint32_t playPosition = 0;
    uint32_t nextPosition = 0;
    if (buffer == nullptr || !ReadPlayingPositions(buffer, playPosition, nextPosition))
        return;
    const uint32_t ringSize = buffer->GetSize();
    if (ringSize == 0)
        return;
    uint32_t refillEnd = 0;
    const uint32_t consumed = GetPlayedSinceRefill(buffer, &refillEnd);
    // Nothing is locked or written until enough of the ring has been played since the last refill.
    if (!IsRefillDue(consumed, ringSize))
        return;
    uint8_t* pieces[2] = {};
    uint32_t lengths[2] = {};
    // The played region starts at mLastPosition and may wrap the ring, so the lock can hand back
    // two pieces; if the lock fails, nothing is written.
    if (!buffer->Lock(mLastPosition, consumed, &pieces[0], &lengths[0], &pieces[1], &lengths[1], 0))
        return;
    for (int i = 0; i < 2; ++i) {
        // Only a one-shot stream can get true here, because a looping read answers false, so the
        // replay that follows never loops.
        if (lengths[i] > 0 && ReadOggData(pieces[i], lengths[i], mOneShot)) {
            mEnded = true;
            DoPause();
            DoPlay(!mOneShot, true);
        }
    }
    // Both pieces are unlocked even after an end, and the refill is then closed at the end that
    // GetPlayedSinceRefill reported.
    buffer->Unlock(pieces[0], lengths[0], pieces[1], lengths[1]);
    FinishRefill(buffer, refillEnd);
}

void NStreamingAudio_Ogg::FillFromStart(uint8_t* piece, uint32_t length) {
    // The same end rule as Fill applies, but the playback state is left alone.
    if (ReadOggData(piece, length, mOneShot))
        mEnded = true;
}
