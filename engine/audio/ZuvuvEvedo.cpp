// The ZuvuvEvedo chip synthesiser: tables, tune playback, the fill that keeps
// the mixer's ring ahead of the play position, and the reverb chain.

#include "engine/audio/ZuvuvEvedo.h"

#include <cmath>
#include <cstring>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/QELAudioBuffer.h"

namespace {

// 2^(1/12) as a 32-bit float; pitch bends raise it to a power in double.
constexpr float kSemitoneRatio = 1.0594631433486938f;
// Used only for the pitch table, built in double; the float ratio above serves pitch bends.
constexpr double kTableSemitoneRatio = 1.0594630943592953;
// Each reverb link's delay is the previous one divided by this.
constexpr float kReverbDelayDivisor = 1.618034f;
// The noise register starts from this value and is only changed afterwards by the noise channel's
// shifts.
constexpr uint16_t kNoiseSeed = 1;

// Settings the synthesiser reads from the audio manager, with the manager's
// defaults when there is none (rendering without a device).
float StreamWriteDelay() {
    const NAudioMgr* manager = NAudioMgr::PeekInstance();
    return manager != nullptr ? manager->GetStreamWriteDelay() : 0.05f;
}

bool ExclusiveChannels() {
    const NAudioMgr* manager = NAudioMgr::PeekInstance();
    return manager != nullptr && manager->GetZuvuvEvedoExclusiveChannels();
}

// Only the music and sound categories are scaled by the manager's volumes; any other category
// plays at full level.
float CategoryVolume(int32_t category) {
    const NAudioMgr* manager = NAudioMgr::PeekInstance();
    if (category == ZOVTune_Playing::CATEGORY_MUSIC)
        return manager != nullptr ? manager->GetMusicVolume() : 1.0f;
    if (category == ZOVTune_Playing::CATEGORY_SOUND)
        return manager != nullptr ? manager->GetSoundVolume() : 1.0f;
    return 1.0f;
}

float DutyThreshold(int32_t dutyCode) {
    // Duty codes 0, 1 and 3 give 12.5, 25 and 75 percent thresholds; code 2 and every other value
    // give 50 percent.
    switch (dutyCode) {
    case 0:
        return 0.125f;
    case 1:
        return 0.25f;
    case 3:
        return 0.75f;
    default:
        return 0.5f;
    }
}

int32_t ReverbLineLength(float delayMilliseconds) {
    // Converts milliseconds to a whole sample count at 44100 Hz, truncating: 100 ms gives 4410.
    return int32_t(double(delayMilliseconds) / 1000.0 * 44100.0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Reverb
// ---------------------------------------------------------------------------

NReverbLink::NReverbLink(float delayMilliseconds, float dryLevel, float wetLevel, float attenuationLevel)
    : length(ReverbLineLength(delayMilliseconds)),
      committedLine(nullptr),
      scratchLine(nullptr),
      dry(dryLevel),
      wet(wetLevel),
      committedIndex(0),
      scratchIndex(0),
      attenuation(attenuationLevel) {
    // A delay shorter than one sample still gets a one-sample line, so Process always has a slot
    // to read.
    if (length < 1)
        length = 1;
    // Both lines start zeroed. The committed line follows the frames already taken by the mixer.
    // The scratch line runs ahead over the look-ahead and is reset from the committed line by
    // Commit.
    committedLine = new float[length]();
    scratchLine = new float[length]();
}

NReverbLink::~NReverbLink() {
    delete[] committedLine;
    delete[] scratchLine;
}

void NReverbLink::Process(float& sample, Line line) {
    float* values = line == LINE_COMMITTED ? committedLine : scratchLine;
    int32_t& index = line == LINE_COMMITTED ? committedIndex : scratchIndex;
    const float delayed = values[index];
    const float input = sample;
    // The echo is damped more the further the delayed value lies from the input. With attenuation
    // 0 the result is delayed × wet + input × dry. With attenuation 4 and a difference of 0.5, the
    // delayed part is first scaled by a third.
    const float output = (1.0f / (std::fabs(delayed - input) * attenuation + 1.0f)) * delayed * wet + input * dry;
    sample = output;
    // The output, not the input, goes back into the line, so each echo feeds the next lap.
    values[index] = output;
    if (++index == length)
        index = 0;
}

void NReverbLink::Commit() {
    // Discards whatever the scratch line ran ahead over and restarts it from the committed state.
    std::memcpy(scratchLine, committedLine, sizeof(float) * size_t(length));
    scratchIndex = committedIndex;
}

// ---------------------------------------------------------------------------
// Tunes
// ---------------------------------------------------------------------------

ZOVTune_Playing::ZOVTune_Playing()
    : priority(0),
      channelMask(0xFF),
      loopEventIndex(-1),
      tuneClock(0.0f),
      currentEvent(0),
      renderPosition(-1),
      finished(false),
      category(0),
      exclusive(false) {
    // Until events set them, every channel has volume 15, duty code 2 (50 percent), no amplitude
    // and no bend.
    for (int channel = 0; channel < ZOVTune::kChannelCount; ++channel) {
        volume[channel] = 15;
        duty[channel] = 2;
        phase[channel] = 0.0f;
        step[channel] = 0.0f;
        amplitude[channel] = 0.0f;
        bend[channel] = 0.0f;
        bentStep[channel] = 0.0;
    }
}

// Takes only the song's own settings. Clock, event position and channel state keep their values,
// so a freshly built tune starts the song from its first event.
void ZOVTune_Playing::SetSong(const ZOVTune& song) {
    events.copyFrom(song.events);
    priority = song.priority;
    channelMask = song.channelMask;
    for (int channel = 0; channel < ZOVTune::kChannelCount; ++channel) {
        volume[channel] = song.volume[channel];
        duty[channel] = song.duty[channel];
    }
    loopEventIndex = song.loopEventIndex;
}

// ---------------------------------------------------------------------------
// The stream
// ---------------------------------------------------------------------------

NStreamingAudio_ZOV::NStreamingAudio_ZOV(NSoundAsset* asset)
    : NStreamingAudio(asset),
      mNoiseRegister(kNoiseSeed),
      mRingBytes(0),
      mFrameCount(0),
      mMixRing(nullptr),
      mSampleRing(nullptr),
      mCommittedFrame(0),
      mConvertedFrames(0) {
    // The ring size comes from the device buffer when there is one, else from the asset's prepared
    // size.
    const NQELAudioBuffer* buffer = GetBuffer();
    if (buffer != nullptr)
        mRingBytes = buffer->GetSize();
    else if (asset != nullptr)
        mRingBytes = asset->GetPreparedBufferSize();
    // There is one 16-bit mono sample per frame, so an 8820-byte ring holds 4410 frames.
    mFrameCount = mRingBytes / 2;
    // At least one mix frame is allocated even for an empty ring; the render paths return early
    // when mFrameCount is 0.
    mMixRing = new ZOVMixFrame[mFrameCount > 0 ? mFrameCount : 1];
    for (uint32_t frame = 0; frame < mFrameCount; ++frame) {
        for (int channel = 0; channel < ZOVTune::kChannelCount; ++channel) {
            mMixRing[frame].value[channel] = 0.0f;
            mMixRing[frame].owner[channel] = ZOVMixFrame::kNoOwner;
        }
    }
    // Rounded up to whole samples so an odd ring size still has its last byte.
    mSampleRing = new int16_t[(mRingBytes + 1) / 2 + 1]();

    // Each entry is the per-sample phase step for a note, with note 69 at 440 Hz: note 69 gives
    // 440/44100 ≈ 0.00998 cycles per sample, and each semitone multiplies it by the table ratio.
    for (int note = 0; note < kPitchCount; ++note)
        mPitchSteps[note] = float(440.0 * std::pow(kTableSemitoneRatio, double(note - 69)) / 44100.0);
    // ApplyEvent indexes these by the note minus kFirstDrumNote and divides the clock by 44100 to
    // get the noise channel's phase step.
    for (int drum = 0; drum < kDrumCount; ++drum) {
        if (drum == 0 || drum == 1) {
            mDrumClocks[drum] = 1760.0f;  // bass drums, notes 35 and 36
            mDrumLevels[drum] = 0.5f;
        } else if (drum == 3 || drum == 5) {
            mDrumClocks[drum] = 10560.0f;  // snares, notes 38 and 40
            mDrumLevels[drum] = 0.8f;
        } else {
            mDrumClocks[drum] = 28160.0f;
            mDrumLevels[drum] = 1.0f;
        }
    }

    mTunes.noShrink = true;
    // The stream starts with one empty tune in its list. That tune's event loop never runs, so
    // nothing here marks it finished.
    PlayTune(ZOVTune(), NHashedString(), 0, false);
}

NStreamingAudio_ZOV::~NStreamingAudio_ZOV() {
    NStreamMutexLock lock;
    DeleteReverbLinks();
    delete[] mMixRing;
    delete[] mSampleRing;
}

void NStreamingAudio_ZOV::DeleteReverbLinks() {
    // The stream owns the links, so each is deleted before the list is emptied.
    for (uint32_t i = 0; i < mReverbLinks.count; ++i)
        delete mReverbLinks[i];
    mReverbLinks.setSize(0);
}

int NStreamingAudio_ZOV::CompareTunes(const ZOVTune_Playing* a, const ZOVTune_Playing* b, void*) {
    // Sorts by ascending priority with ties equal, so after sorting the highest-priority tunes
    // come last and render last.
    if (a->priority < b->priority)
        return -1;
    return a->priority > b->priority ? 1 : 0;
}

void NStreamingAudio_ZOV::GetPlayingTunes(NUtilVector<ZOVTune_Playing>& out) {
    NStreamMutexLock lock;
    // The caller gets its own copy taken under the lock, not the live list.
    out.setSize(0);
    for (uint32_t i = 0; i < mTunes.count; ++i)
        out.push(mTunes[i]);
}

void NStreamingAudio_ZOV::PlayTune(const ZOVTune& song, const NHashedString& tag, const int& category,
                                   bool exclusive) {
    NStreamMutexLock lock;
    // A tagged tune that is already playing is not started twice; untagged tunes are always added.
    if (tag != NHashedString() && IsTunePlaying(tag))
        return;
    ZOVTune_Playing tune;
    tune.SetSong(song);
    tune.tag = tag;
    tune.category = category;
    tune.exclusive = exclusive;
    mTunes.push(tune);
    // Re-sorted on each start so that RenderTunes finds every tune that outranks a given one after
    // it in the list.
    mTunes.sort(CompareTunes, nullptr);
}

void NStreamingAudio_ZOV::StopAllTunes() {
    NStreamMutexLock lock;
    mTunes.setSize(0);
    // Clearing leaves the list as construction does: only the empty tune.
    PlayTune(ZOVTune(), NHashedString(), 0, false);
}

bool NStreamingAudio_ZOV::IsTunePlaying(const NHashedString& tag) {
    NStreamMutexLock lock;
    for (uint32_t i = 0; i < mTunes.count; ++i) {
        if (mTunes[i].tag == tag)
            return true;
    }
    return false;
}

void NStreamingAudio_ZOV::StopTune(const NHashedString& tag) {
    NStreamMutexLock lock;
    // Walks backward so that erasing an entry does not skip the one that moves into its place.
    for (uint32_t i = mTunes.count; i-- > 0;) {
        if (mTunes[i].tag == tag)
            mTunes.erase(i, 1);
    }
}

// ---------------------------------------------------------------------------
// Reverb word
// ---------------------------------------------------------------------------

void NStreamingAudio_ZOV::SetReverb(uint32_t word) {
    NStreamMutexLock lock;
    // A word with either of its top two bits set is ignored, and the current chain stays.
    if ((word & 0xC0000000u) != 0)
        return;
    // The word's layout is: bits 20–29 high delay and bits 12–19 low delay, both in ms; bits 8–11
    // dry and bits 4–7 wet, each a 0–15 level scaled to 0–1; bits 0–3 attenuation as is.
    const uint32_t highDelay = (word >> 20) & 0x3FF;
    const uint32_t lowDelay = (word >> 12) & 0xFF;
    const float dry = float((word >> 8) & 0xF) / 15.0f;
    const float wet = float((word >> 4) & 0xF) / 15.0f;
    const float attenuation = float(word & 0xF);

    // Any accepted word drops the old chain and the converted look-ahead. The next fill then
    // commits and reconverts from the new state.
    DeleteReverbLinks();
    mConvertedFrames = 0;
    // No high delay, a high delay below the low one, or no wet level leaves no reverb at all.
    if (highDelay == 0 || highDelay < lowDelay || wet <= 0.0f)
        return;
    // Each link is shorter by the golden ratio. The chain also ends before a
    // link would be shorter than one sample, so a low delay of 0 stays finite.
    float delay = float(highDelay);
    // For example, high 100 and low 20 give links of 100, 61.8, 38.2 and 23.6 ms. The next delay,
    // 14.6, is below 20 and ends the chain.
    do {
        if (ReverbLineLength(delay) < 1)
            break;
        mReverbLinks.push(new NReverbLink(delay, dry, wet, attenuation));
        delay = delay / kReverbDelayDivisor;
    } while (delay >= float(lowDelay));
}

// ---------------------------------------------------------------------------
// Rendering
// ---------------------------------------------------------------------------

void NStreamingAudio_ZOV::ApplyEvent(ZOVTune_Playing& tune, const ZOVEvent& event) {
    // The present bit is stripped from the channel code before the tonal bit and the channel
    // number are split off.
    const uint8_t channelByte = event.channel & ~ZOVFormat::kPresentBit;
    const bool tonal = (channelByte & ZOVFormat::kTonalBit) != 0;
    const uint32_t channel = channelByte & ~ZOVFormat::kTonalBit;
    // Only the four channels exist; other channel codes change nothing.
    if (channel >= uint32_t(ZOVTune::kChannelCount))
        return;

    // Bend byte 64 is the centre and every 32 steps is one semitone, so 0 gives −2 and 96 gives
    // +1.
    if ((event.pitchBend & ZOVFormat::kPresentBit) != 0)
        tune.bend[channel] = float(int(event.pitchBend & 0x7F) - 64) / 32.0f;

    if ((event.note & ZOVFormat::kPresentBit) != 0 && (event.velocity & ZOVFormat::kPresentBit) != 0) {
        const int note = event.note & 0x7F;
        const int velocity = event.velocity & 0x7F;
        // Channels 0–2 always play the note's pitch, and so does channel 3 when flagged tonal.
        // Otherwise channel 3 maps the note to a drum, and a note outside the drum range silences
        // it.
        if (channel < 3 || tonal) {
            tune.step[channel] = mPitchSteps[note];
            // Velocity 127 gives 1.0. Except on the triangle, this is then scaled by the channel
            // volume over 15: volume 7 gives about 0.47 of it.
            tune.amplitude[channel] = float(velocity) / 127.0f;
        } else if (note >= kFirstDrumNote && note < kFirstDrumNote + kDrumCount) {
            tune.step[3] = mDrumClocks[note - kFirstDrumNote] / 44100.0f;
            tune.amplitude[3] = float(velocity) * mDrumLevels[note - kFirstDrumNote] / 127.0f;
        } else {
            tune.step[3] = 0.0f;
            tune.amplitude[3] = 0.0f;
        }
        // The triangle has no volume control.
        if (channel != 2)
            tune.amplitude[channel] = float(tune.volume[channel]) / 15.0f * tune.amplitude[channel];
    }
    // Recomputed on every event for the channel, so a bend alone retunes the sounding note: a bend
    // of +1 raises the step by one semitone.
    tune.bentStep[channel] = double(tune.step[channel]) * std::pow(double(kSemitoneRatio), double(tune.bend[channel]));
}

void NStreamingAudio_ZOV::RenderTuneSample(ZOVTune_Playing& tune, uint32_t frameIndex, uint8_t blockedChannels) {
    const int32_t eventCount = int32_t(tune.events.count);
    // Applies every event whose time the tune clock has reached, several in one sample when they
    // share a time.
    while (tune.currentEvent >= 0 && tune.currentEvent < eventCount &&
           tune.tuneClock >= tune.events[uint32_t(tune.currentEvent)].time) {
        const ZOVEvent& event = tune.events[uint32_t(tune.currentEvent)];
        ApplyEvent(tune, event);
        if ((event.control & ZOVFormat::kPresentBit) != 0) {
            // An end control marks the tune finished but keeps applying events; finished tunes are
            // dropped by RemoveFinishedTunes in Fill.
            if (event.control == ZOVFormat::kControlEnd) {
                tune.finished = true;
            } else {
                // A loop index that names no event restarts the song.
                if (tune.loopEventIndex >= 0 && tune.loopEventIndex < eventCount) {
                    tune.currentEvent = tune.loopEventIndex;
                    tune.tuneClock = tune.events[uint32_t(tune.loopEventIndex)].time;
                } else {
                    tune.currentEvent = 0;
                    tune.tuneClock = 0.0f;
                }
                // After a jump the loop stops for this sample and currentEvent is not advanced, so
                // the loop target is applied on the next sample.
                break;
            }
        }
        ++tune.currentEvent;
    }

    // The clock advances even when the frame is out of range below, so the tune's timing still
    // moves on.
    tune.tuneClock += kSampleSeconds;

    if (frameIndex >= mFrameCount)
        return;
    ZOVMixFrame& frame = mMixRing[frameIndex];
    const bool exclusiveChannels = ExclusiveChannels();
    const float categoryVolume = CategoryVolume(tune.category);
    for (int channel = 0; channel < ZOVTune::kChannelCount; ++channel) {
        const uint8_t owner = frame.owner[channel];
        // In exclusive mode, a channel already written this frame by an equal or higher priority
        // is left alone.
        if (owner != ZOVMixFrame::kNoOwner && tune.priority <= int32_t(owner))
            continue;
        if ((tune.channelMask & (1u << channel)) == 0 || (blockedChannels & (1u << channel)) != 0)
            continue;

        float& phase = tune.phase[channel];
        phase = float(double(phase) + tune.bentStep[channel]);
        // Each whole cycle wraps the phase. On the noise channel each wrap clocks the register
        // once: bit 0 XOR bit 1 enters at bit 14 as the rest shifts down, so the drum clock sets
        // the noise rate.
        while (phase >= 1.0f) {
            phase -= 1.0f;
            if (channel == 3) {
                const uint16_t r = mNoiseRegister;
                mNoiseRegister = uint16_t((((r ^ (r >> 1)) & 1) << 14) | (r >> 1));
            }
        }
        const float fraction = phase - std::floor(phase);

        float wave;
        if (channel == 3) {
            wave = (mNoiseRegister & 0x4000) != 0 ? 0.2f : -0.2f;
        } else if (channel == 2) {
            // The triangle takes the distance from mid-cycle, scales it to 0–16, cuts it to steps
            // of 1/16 and centres it. Fraction 0.25 gives level 8, so 0.5 − 0.46875 = 0.03125.
            const float level = std::fabs(fraction - 0.5f) * 2.0f * 16.0f;
            wave = level > 15.999f ? 0.9375f : std::trunc(level) * 0.0625f;
            wave -= 0.46875f;
        } else {
            // The pulse is high for the part of the cycle at or past the duty threshold.
            wave = fraction >= DutyThreshold(tune.duty[channel]) ? 0.15f : -0.15f;
        }

        const float out = wave * tune.amplitude[channel] * 0.8f * categoryVolume;
        // Exclusive channels overwrite the frame's value and record the priority; otherwise tunes
        // add.
        if (exclusiveChannels) {
            frame.value[channel] = out;
            frame.owner[channel] = uint8_t(tune.priority & 0xFF);
        } else {
            frame.value[channel] += out;
        }
    }
}

uint32_t NStreamingAudio_ZOV::RenderTunes(uint32_t playPosition, uint32_t nextPosition, uint32_t amount) {
    // A ring too small to hold a frame renders nothing and reports mFrameCount, the value for no
    // new frames.
    if (mRingBytes < 2 || mFrameCount == 0)
        return mFrameCount;
    const bool exclusiveChannels = ExclusiveChannels();
    // The first frame a new tune writes lies the write delay past the next
    // position, an even byte offset: 2204 bytes with the default 0.05 s.
    const uint32_t writeDelay = uint32_t(float(kBytesPerSecond / 2) * StreamWriteDelay()) & ~1u;
    // Rendering for each tune stops at the frame under the play position or at the look-ahead's
    // end, whichever it meets first.
    const uint32_t stopAtPlay = (playPosition % mRingBytes) / 2;
    const uint32_t stopAtHorizon = uint32_t((uint64_t(nextPosition) + amount) % mRingBytes) / 2;
    const uint32_t nextFrame = (nextPosition % mRingBytes) / 2;
    uint32_t firstRenderedOffset = mFrameCount;

    for (uint32_t i = 0; i < mTunes.count; ++i) {
        ZOVTune_Playing& tune = mTunes[i];
        uint8_t blocked = 0;
        // Later tunes in the sorted list block this tune's channels that they use: every later
        // tune when channels are exclusive, else only those started exclusive.
        for (uint32_t j = i + 1; j < mTunes.count; ++j) {
            if (exclusiveChannels || mTunes[j].exclusive)
                blocked |= mTunes[j].channelMask;
        }
        // A new tune starts the write delay past the next position, so its first frame lies ahead
        // of what the mixer is about to take.
        if (tune.renderPosition < 0)
            tune.renderPosition = int32_t((uint64_t(nextPosition) + writeDelay) % mRingBytes);

        uint32_t frame = (uint32_t(tune.renderPosition) / 2) % mFrameCount;
        // firstRenderedOffset keeps the earliest frame, counted from the next frame, at which any
        // tune starts writing this pass.
        if (frame != stopAtPlay && frame != stopAtHorizon) {
            const uint32_t offset = (frame + mFrameCount - nextFrame) % mFrameCount;
            firstRenderedOffset = offset < firstRenderedOffset ? offset : firstRenderedOffset;
        }
        // At most one lap per tune, so a tune never wraps past its own starting frame.
        for (uint32_t rendered = 0; rendered < mFrameCount; ++rendered) {
            if (frame == stopAtPlay || frame == stopAtHorizon)
                break;
            RenderTuneSample(tune, frame, blocked);
            if (++frame == mFrameCount)
                frame = 0;
        }
        // The stopping frame is stored as a byte offset, so the next pass continues from there.
        tune.renderPosition = int32_t(frame * 2);
    }
    return firstRenderedOffset;
}

int16_t NStreamingAudio_ZOV::SumToSample(float sum) {
    // Maps −1…1 to 0…65535 and shifts to signed: a sum of 0 gives −1, 1 gives 32767 and −1 gives
    // −32768. A NaN fails the first test and gives 32767.
    const float scaled = ((sum + 1.0f) * 0.5f) * 65535.0f;
    // Clamp before the conversion: a huge sum must not overflow the integer.
    if (!(scaled < 65536.0f))
        return 32767;
    if (scaled < 0.0f)
        return -32768;
    int32_t sample = int32_t(std::trunc(scaled)) - 32768;
    if (sample < -32768)
        sample = -32768;
    if (sample > 32767)
        sample = 32767;
    return int16_t(sample);
}

void NStreamingAudio_ZOV::CommitFrames(uint32_t endFrame) {
    if (mFrameCount == 0)
        return;
    endFrame %= mFrameCount;
    uint32_t frame = mCommittedFrame % mFrameCount;
    // Bounded to one lap; when endFrame equals the committed frame, nothing is committed.
    for (uint32_t count = 0; count < mFrameCount && frame != endFrame; ++count) {
        ZOVMixFrame& mix = mMixRing[frame];
        float sum = 0.0f + mix.value[0] + mix.value[1] + mix.value[2] + mix.value[3];
        // The committed lines see each frame once, in order, as it leaves the look-ahead.
        for (uint32_t link = 0; link < mReverbLinks.count; ++link)
            mReverbLinks[link]->Process(sum, NReverbLink::LINE_COMMITTED);
        for (int channel = 0; channel < ZOVTune::kChannelCount; ++channel) {
            // Frames are cleared once committed, so each ring slot starts empty for the tunes that
            // write it on the next lap.
            mix.value[channel] = 0.0f;
            mix.owner[channel] = ZOVMixFrame::kNoOwner;
        }
        if (++frame == mFrameCount)
            frame = 0;
        // The committed lines pass the frame the scratch lines passed before.
        mConvertedFrames = mConvertedFrames > 0 ? mConvertedFrames - 1 : 0;
    }
    mCommittedFrame = endFrame;
}

void NStreamingAudio_ZOV::ConvertFrames(uint32_t firstFrame, uint32_t frameCount) {
    if (mFrameCount == 0)
        return;
    if (frameCount > mFrameCount)
        frameCount = mFrameCount;
    uint32_t frame = firstFrame % mFrameCount;
    for (uint32_t count = 0; count < frameCount; ++count) {
        const ZOVMixFrame& mix = mMixRing[frame];
        float sum = 0.0f + mix.value[0] + mix.value[1] + mix.value[2] + mix.value[3];
        for (uint32_t link = 0; link < mReverbLinks.count; ++link)
            mReverbLinks[link]->Process(sum, NReverbLink::LINE_SCRATCH);
        // One sample per frame goes into the ring the mixer copies from.
        mSampleRing[frame] = SumToSample(sum);
        if (++frame == mFrameCount)
            frame = 0;
    }
}

void NStreamingAudio_ZOV::ConvertLookAhead(uint32_t frameCount, uint32_t firstRenderedOffset) {
    if (mFrameCount == 0)
        return;
    if (frameCount > mFrameCount)
        frameCount = mFrameCount;
    // The scratch lines stand past the converted frames. Those frames are
    // still what a conversion from the committed state would give unless
    // something was mixed into them since; then, or with nothing converted,
    // the conversion starts over from the committed state.
    if (mConvertedFrames == 0 || firstRenderedOffset < mConvertedFrames) {
        // Each scratch line is reset from its committed line.
        for (uint32_t link = 0; link < mReverbLinks.count; ++link)
            mReverbLinks[link]->Commit();
        mConvertedFrames = 0;
    }
    if (frameCount > mConvertedFrames) {
        // Only frames past those already converted are processed. With 300 converted and 400
        // wanted, frames 300–399 after the committed frame are converted and the count becomes
        // 400.
        ConvertFrames(mCommittedFrame + mConvertedFrames, frameCount - mConvertedFrames);
        mConvertedFrames = frameCount;
    }
}

void NStreamingAudio_ZOV::Fill() {
    NStreamingAudio::Fill();
    FillSynthRing(mSampleRing, mRingBytes, [this](uint32_t playPosition, uint32_t nextPosition, uint32_t amount) {
        // Finished tunes go first. The commit then empties the mix frames the mixer has taken,
        // before new rendering writes into them.
        RemoveFinishedTunes(mTunes);
        // The reverb advances over the frames the mixer has consumed, then the
        // look-ahead is rendered and what is new of it converted.
        CommitFrames(nextPosition / 2);
        const uint32_t firstRenderedOffset = RenderTunes(playPosition, nextPosition, amount);
        // amount is in bytes, two per frame.
        ConvertLookAhead(amount / 2, firstRenderedOffset);
        // Converted frames were copied when converted; past them the buffer
        // lacks what was mixed in since (a tune started now).
        return mConvertedFrames * 2;
    });
}

// ---------------------------------------------------------------------------
// Asset
// ---------------------------------------------------------------------------

bool NZuvuvEvedo::Open(const char*) {
    // Any path is accepted; the asset is always mono 16-bit at the synthesiser's rate.
    mFormat.channels = 1;
    mFormat.bitsPerSample = 16;
    mFormat.sampleRate = NStreamingAudio_ZOV::kSampleRate;
    return true;
}

NAudioInterface* NZuvuvEvedo::CreateInterface() {
    // Each call makes a new stream and registers it with the music thread.
    NStreamingAudio_ZOV* stream = new NStreamingAudio_ZOV(this);
    NAudioMgr::GetInstance()->AddStreamToMusicThread(stream);
    return stream;
}
