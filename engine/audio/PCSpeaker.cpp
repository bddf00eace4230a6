// The PC-speaker tone generator: the tune language and the square-wave stream.

#include "engine/audio/PCSpeaker.h"

#include <cmath>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"
#include "engine/foundation/String.h"

namespace {

// Frequency ratio between neighbouring semitones; twelve steps double the frequency.
constexpr double kSemitoneRatio = 1.0594630943592953;
// Index of A4 under octave * 12 + semitone: 4 * 12 + 9 = 57. The constructor tunes this note to
// 440 Hz.
constexpr int kNoteA4 = 57;
// Highest note index, 107; parsed notes are clamped to 0 ... 107.
constexpr int kHighestNote = NStreamingAudio_PCS::kPitchCount - 1;
// Digit runs saturate here: larger values change nothing audible and must not
// overflow.
constexpr int64_t kNumberLimit = 1000000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at index; false (index unchanged) when there is none.
bool ReadNumber(const char* text, int length, int& index, int& value) {
    // On failure both index and value are left untouched, so callers keep their previous setting.
    if (index >= length || !IsDigit(text[index]))
        return false;
    int64_t number = 0;
    while (index < length && IsDigit(text[index])) {
        number = number * 10 + (text[index] - '0');
        // Saturating at every digit keeps the int64 below about 1e10, so "99999999999" yields
        // 1000000000, which still fits an int.
        if (number > kNumberLimit)
            number = kNumberLimit;
        ++index;
    }
    value = int(number);
    return true;
}

// Semitones above C within an octave; every other character, lowercase letters included, gives -1
// and is not a note.
int NoteSemitone(char letter) {
    switch (letter) {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    default:
        return -1;
    }
}

// Settings persist from their command to the end of the text; a note's octave digits also change
// the octave for later notes.
struct ParseState {
    int octave = 4;
    int octaveShift = 0;
    int defaultLength = 4;
    int tempo = 120;
    int articulation = 100;

    // 240 / tempo / length seconds; false when either is 0 (endless).
    bool NoteLength(float& out) const {
        if (tempo <= 0 || defaultLength <= 0)
            return false;
        // At tempo 120 and length 4: 240 / 120 / 4 = 0.5 s. At length 8 it is 0.25 s.
        out = 240.0f / float(tempo) / float(defaultLength);
        return true;
    }

    float Fraction() const {
        const float fraction = float(articulation) / 100.0f;
        // The articulation is clamped to 0 ... 1, so P150 sounds the whole note and P0 makes it
        // silent.
        return fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    }
};

// A note letter at index - 1 has been read; reads its accidental, octave and
// dot, and appends the datum.
void ParsePCSNote(const char* text, int length, int& index, int semitone, ParseState& state,
                  NUtilVector<NPCSDatum>& out) {
    float noteLength = 0.0f;
    // The length comes from the current state; the suffix below is consumed even when the note is
    // dropped, so its digits are never reread as a new default length.
    const bool timed = state.NoteLength(noteLength);

    int accidental = 0;
    if (index < length && text[index] == 'b') {
        accidental = -1;
        ++index;
    } else if (index < length && text[index] == '#') {
        accidental = 1;
        ++index;
    }
    int octave = 0;
    if (ReadNumber(text, length, index, octave))
        state.octave = octave;
    // Index is not moved past the dot, so the main loop meets it next and skips it as an unknown
    // character.
    if (index < length && text[index] == '.')
        noteLength *= 1.5f;

    // For example, octave 4 with one ">" and "C#" gives (4 + 1) * 12 + 0 + 1 = 61. int64 avoids
    // overflow, since the octave can be up to 1e9.
    int64_t note = (int64_t(state.octave) + state.octaveShift) * 12 + semitone + accidental;
    if (note < 0)
        note = 0;
    if (note > kHighestNote)
        note = kHighestNote;

    if (!timed)
        return;
    NPCSDatum datum;
    datum.note = int32_t(note);
    datum.length = noteLength;
    datum.fraction = state.Fraction();
    out.push(datum);
}

}  // namespace

void ParsePCSTune(const NString& text, NUtilVector<NPCSDatum>& out) {
    // Any earlier content of out is discarded.
    out.setSize(0);
    const char* bytes = text.c_str();
    const int length = text.Length();
    ParseState state;
    int index = 0;
    while (index < length) {
        const char c = bytes[index];
        int number = 0;
        if (IsDigit(c)) {
            // A bare digit run sets the default length; continue is used because ReadNumber has
            // already moved index past the digits.
            ReadNumber(bytes, length, index, state.defaultLength);
            continue;
        }
        // The index steps past the command letter before its digits are read.
        ++index;
        switch (c) {
        case '<':
            // The shift accumulates separately from the octave, so it survives later O commands
            // and octave digits.
            --state.octaveShift;
            break;
        case '>':
            ++state.octaveShift;
            break;
        case 'O':
            if (ReadNumber(bytes, length, index, number))
                state.octave = number;
            break;
        case 'T':
            if (ReadNumber(bytes, length, index, number))
                state.tempo = number;
            break;
        case 'P':
            if (ReadNumber(bytes, length, index, number))
                state.articulation = number;
            break;
        case 'R': {
            NPCSDatum rest;
            // A rest takes the current length and is left out when that length is endless.
            if (state.NoteLength(rest.length)) {
                rest.note = -1;
                rest.fraction = state.Fraction();
                out.push(rest);
            }
            break;
        }
        default: {
            const int semitone = NoteSemitone(c);
            if (semitone >= 0)
                ParsePCSNote(bytes, length, index, semitone, state, out);
            // Whitespace and every other character are skipped.
            break;
        }
        }
    }
}

// ---------------------------------------------------------------------------
// The stream
// ---------------------------------------------------------------------------

NStreamingAudio_PCS::NStreamingAudio_PCS(NSoundAsset* asset)
    : NStreamingAudio(asset), mRingBytes(0), mSampleCount(0), mSampleRing(nullptr) {
    // The ring size comes from the live mixer buffer when there is one, otherwise from the asset;
    // with neither it stays 0, and RenderTune then does nothing.
    const NQELAudioBuffer* buffer = GetBuffer();
    if (buffer != nullptr)
        mRingBytes = buffer->GetSize();
    else if (asset != nullptr)
        mRingBytes = asset->GetPreparedBufferSize();
    // There are two bytes per 16-bit sample, so an odd trailing byte is not a sample.
    mSampleCount = mRingBytes / 2;
    // The ring is zeroed, rounded up to whole samples and given one extra, so 4097 bytes give 2050
    // entries.
    mSampleRing = new int16_t[(mRingBytes + 1) / 2 + 1]();

    for (int note = 0; note < kPitchCount; ++note)
        mPitchSteps[note] = float(440.0 * std::pow(kSemitoneRatio, double(note - kNoteA4)) / 44100.0);
    mTunes.noShrink = true;
    // The stream starts with the silent placeholder, the same state it returns to after
    // StopAllTunes.
    StopAllTunes();
}

NStreamingAudio_PCS::~NStreamingAudio_PCS() {
    // The ring is freed under the stream mutex, so it is not released in the middle of a Fill on
    // the music thread.
    NStreamMutexLock lock;
    delete[] mSampleRing;
}

int NStreamingAudio_PCS::CompareTunes(const NPCSTune_Playing* a, const NPCSTune_Playing* b, void*) {
    // Sorting by this comparison puts lower priorities first, so higher priorities render later
    // and overwrite them.
    if (a->priority < b->priority)
        return -1;
    return a->priority > b->priority ? 1 : 0;
}

void NStreamingAudio_PCS::PlayTune(const NPCSTune& tune) {
    NStreamMutexLock lock;
    // With no datum there is nothing to render (and an empty looping tune
    // would spin looking for one).
    if (tune.notes.count == 0)
        return;
    NPCSTune_Playing playing;
    // The notes are copied, so the caller may change or free its tune afterwards.
    playing.notes.copyFrom(tune.notes);
    playing.loop = tune.loop;
    playing.priority = tune.priority;

    // Stay muted up to the furthest point a higher-priority tune has written,
    // measured forward from the last position.
    if (mRingBytes > 0) {
        int64_t furthest = -1;
        for (uint32_t i = 0; i < mTunes.count; ++i) {
            const NPCSTune_Playing& other = mTunes[i];
            // Only strictly higher priorities count, and only those that have rendered at least
            // once.
            if (other.priority <= tune.priority || other.renderPosition < 0)
                continue;
            int64_t position = other.renderPosition;
            // Positions behind the last position are counted one ring further on. With a ring of
            // 8000 and a last position of 6000, a write up to 1000 counts as 9000 and beats one up
            // to 7000.
            if (position < int64_t(mLastPosition))
                position += mRingBytes;
            if (position > furthest)
                furthest = position;
        }
        // The furthest position is folded back onto the ring: 9000 becomes 1000.
        playing.muteUntil = furthest < 0 ? -1 : int32_t(furthest % mRingBytes);
    }

    mTunes.push(playing);
    mTunes.sort(CompareTunes, nullptr);
}

void NStreamingAudio_PCS::StopAllTunes() {
    NStreamMutexLock lock;
    mTunes.setSize(0);
    NPCSTune silence;
    // "1R" is a whole-note rest, 2 s at tempo 120. It writes zeros wherever no higher tune writes,
    // and it loops, so the placeholder never finishes.
    ParsePCSTune(NString("1R"), silence.notes);
    silence.loop = true;
    silence.priority = 0;
    PlayTune(silence);
}

void NStreamingAudio_PCS::GetPlayingTunes(NUtilVector<NPCSTune_Playing>& out) {
    NStreamMutexLock lock;
    // The caller receives copies, so it can read them after the mutex is released.
    out.setSize(0);
    for (uint32_t i = 0; i < mTunes.count; ++i)
        out.push(mTunes[i]);
}

void NStreamingAudio_PCS::RenderTune(NPCSTune_Playing& tune, uint32_t playPosition, uint32_t nextPosition,
                                     uint32_t amount) {
    if (mSampleCount == 0 || tune.finished)
        return;
    if (tune.notes.count == 0) {
        tune.finished = true;
        return;
    }
    // The first render starts at the mixer's next position, not at 0.
    if (tune.renderPosition < 0)
        tune.renderPosition = int32_t(nextPosition % mRingBytes);

    // Writing stops at the sample being played or at the horizon. With a ring of 8000 bytes, next
    // 6000 and amount 3000, the horizon is (9000 % 8000) / 2 = sample 500.
    const uint32_t stopAtPlay = (playPosition % mRingBytes) / 2;
    const uint32_t stopAtHorizon = uint32_t((uint64_t(nextPosition) + amount) % mRingBytes) / 2;
    uint32_t sample = (uint32_t(tune.renderPosition) / 2) % mSampleCount;
    const uint32_t noteCount = tune.notes.count;
    // A note index that is out of range is reset to the first note.
    if (tune.noteIndex < 0 || uint32_t(tune.noteIndex) >= noteCount)
        tune.noteIndex = 0;

    // A single call writes at most one full ring.
    for (uint32_t rendered = 0; rendered < mSampleCount; ++rendered) {
        if (sample == stopAtPlay || sample == stopAtHorizon)
            break;
        // Muting ends when this tune reaches the byte where the higher tune stopped.
        if (tune.muteUntil >= 0 && sample == (uint32_t(tune.muteUntil) / 2) % mSampleCount)
            tune.muteUntil = -1;

        const NPCSDatum& datum = tune.notes[uint32_t(tune.noteIndex)];
        const bool rest = datum.note < 0 || datum.note >= kPitchCount;
        int16_t value = 0;
        // A note sounds only for its first length * fraction seconds; the sign of the cosine gives
        // a wave that is high for half of each cycle and low for the other half.
        if (!rest && tune.noteTime < datum.length * datum.fraction)
            value = std::cos(tune.phase) > 0.0f ? kHighSample : kLowSample;
        // A muted tune still advances its phase and time, so it is in step when it becomes
        // audible.
        if (tune.muteUntil < 0)
            mSampleRing[sample] = value;

        if (!rest) {
            tune.phase += mPitchSteps[datum.note] * kTwoPi;
            while (tune.phase > kTwoPi)
                tune.phase -= kTwoPi;
        }

        tune.noteTime += kSampleSeconds;
        // Moving on more than once through the whole list within one sample
        // means the tune is shorter than a sample (or its lengths are not
        // positive): it would never get anywhere, so it ends.
        uint32_t advances = 0;
        // For example, with notes of 0.5 s and a noteTime of 0.50002 s, the tune moves on one note
        // and keeps 0.00002 s of the new one.
        while (!tune.finished && tune.noteTime > tune.notes[uint32_t(tune.noteIndex)].length) {
            tune.noteTime -= tune.notes[uint32_t(tune.noteIndex)].length;
            ++tune.noteIndex;
            if (uint32_t(tune.noteIndex) >= noteCount) {
                tune.noteIndex = 0;
                if (!tune.loop)
                    tune.finished = true;
            }
            // More moves than notes within one sample would go round the list forever, so the tune
            // ends.
            if (++advances > noteCount)
                tune.finished = true;
        }
        sample = (sample + 1) % mSampleCount;
        if (tune.finished)
            break;
    }
    // The position is stored in bytes, to match the mixer's offsets.
    tune.renderPosition = int32_t(sample * 2);
}

void NStreamingAudio_PCS::RenderTunes(uint32_t playPosition, uint32_t nextPosition, uint32_t amount) {
    // Tunes render in list order, lowest priority first, so each later tune overwrites the ones
    // before it.
    for (uint32_t i = 0; i < mTunes.count; ++i)
        RenderTune(mTunes[i], playPosition, nextPosition, amount);
}

void NStreamingAudio_PCS::Fill() {
    NStreamingAudio::Fill();
    FillSynthRing(mSampleRing, mRingBytes, [this](uint32_t playPosition, uint32_t nextPosition, uint32_t amount) {
        // Finished tunes are dropped before rendering, so an ended tune no longer writes.
        RemoveFinishedTunes(mTunes);
        RenderTunes(playPosition, nextPosition, amount);
        // The full amount is reported back as written.
        return amount;
    });
}

// ---------------------------------------------------------------------------
// Asset
// ---------------------------------------------------------------------------

bool NPCSpeaker::Open(const char*) {
    // No file is read; the format is fixed whatever the name.
    mFormat.channels = 1;
    mFormat.bitsPerSample = 16;
    mFormat.sampleRate = NStreamingAudio_PCS::kSampleRate;
    return true;
}

NAudioInterface* NPCSpeaker::CreateInterface() {
    NStreamingAudio_PCS* stream = new NStreamingAudio_PCS(this);
    NAudioMgr::GetInstance()->AddStreamToMusicThread(stream);
    return stream;
}
