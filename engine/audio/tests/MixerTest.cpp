// The software mixer called directly: buffers of known samples mixed by
// MixAudio into an output block whose sample values are checked exactly, and
// the locked-region pieces of the ring buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/QELAudioBuffer.h"

namespace {

using Frame = std::pair<int, int>;  // left, right

// One buffer to create and start: its format and raw bytes, plus the volume, pan, loop flag and
// start position in bytes that Make applies before Play.
struct BufferSpec {
    NAudioFormat format;
    std::vector<uint8_t> bytes;
    float volume = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    uint32_t startPosition = 0;
};

// Little-endian 16-bit two's complement: -2000 is 0xF830, stored as 0x30 then 0xF8.
std::vector<uint8_t> Samples16(std::initializer_list<int> samples) {
    std::vector<uint8_t> bytes;
    for (int sample : samples) {
        bytes.push_back(uint8_t(uint16_t(sample) & 0xFF));
        bytes.push_back(uint8_t(uint16_t(sample) >> 8));
    }
    return bytes;
}

// The rate defaults to 44100 Hz, the output rate, at which one source frame gives one output
// frame.
NAudioFormat Format(uint32_t channels, uint32_t bits, uint32_t rate = 44100) {
    NAudioFormat format;
    format.channels = channels;
    format.bitsPerSample = bits;
    format.sampleRate = rate;
    return format;
}

// Reads the mixer's output as signed 16-bit stereo frames, left before right; fewer than four
// trailing bytes are dropped.
std::vector<Frame> Decode(const std::vector<uint8_t>& output) {
    std::vector<Frame> frames;
    for (size_t i = 0; i + 4 <= output.size(); i += 4) {
        const int left = int16_t(uint16_t(output[i] | output[i + 1] << 8));
        const int right = int16_t(uint16_t(output[i + 2] | output[i + 3] << 8));
        frames.push_back({left, right});
    }
    return frames;
}

// Every test destroys what it made: the pool is process-wide.
class MixerTest : public ::testing::Test {
protected:
    // Destroys whatever a test left in buffers, then checks that the pool is back at the count it
    // had when the fixture was built.
    void TearDown() override {
        for (NQELAudioBuffer* buffer : buffers)
            NQELAudioBuffer::Destroy(buffer);
        EXPECT_EQ(NQELAudioBuffer::GetPoolCount(), poolCountAtStart);
    }

    // Locking with kLockEntireBuffer from 0 gives the whole buffer as one piece, so the bytes go
    // in with a single copy. The buffer is recorded for TearDown and left playing.
    NQELAudioBuffer* Make(const BufferSpec& spec) {
        NQELAudioBuffer* buffer = NQELAudioBuffer::Create(uint32_t(spec.bytes.size()), spec.format);
        EXPECT_NE(buffer, nullptr);
        buffers.push_back(buffer);
        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
        uint32_t firstLength = 0;
        uint32_t secondLength = 0;
        EXPECT_TRUE(buffer->Lock(0, 0, &first, &firstLength, &second, &secondLength,
                                 NQELAudioBuffer::kLockEntireBuffer));
        EXPECT_EQ(firstLength, spec.bytes.size());
        // A size-0 buffer has nothing to copy.
        if (firstLength > 0)
            memcpy(first, spec.bytes.data(), firstLength);
        buffer->Unlock(first, firstLength, second, secondLength);
        buffer->SetVolume(spec.volume);
        buffer->SetPan(spec.pan);
        // The position is set before Play, so the first callback reads from the start position.
        buffer->SetPosition(spec.startPosition);
        buffer->Play(spec.loop);
        return buffer;
    }

    static std::vector<Frame> Mix(uint32_t frames) {
        // Four bytes per stereo 16-bit frame; the 0xAB fill exposes any byte the mixer leaves
        // unwritten.
        std::vector<uint8_t> output(frames * 4, 0xAB);
        MixAudio(nullptr, output.data(), int(output.size()));
        return Decode(output);
    }

    // Taken when the fixture is built, before any Make.
    uint32_t poolCountAtStart = NQELAudioBuffer::GetPoolCount();
    std::vector<NQELAudioBuffer*> buffers;
};

// A table row: the buffers mixed together, the number of output frames, and the frames expected.
struct MixCase {
    const char* name;
    std::vector<BufferSpec> buffers;
    uint32_t frames;
    std::vector<Frame> expected;
};

TEST_F(MixerTest, MixesSamplesExactly) {
    // 8-bit samples are unsigned and map as (v - 128) × 256: 255 gives 32512, 129 gives 256, 127
    // gives -256. At 22050 Hz each source sample fills two output frames.
    const NAudioFormat mono16 = Format(1, 16);
    // A 10-byte stereo 16-bit buffer is two whole frames plus two spare bytes, so a looping one
    // wraps after byte 8. A size-3 stereo buffer holds no whole frame at all.
    const NAudioFormat stereo16 = Format(2, 16);
    // Worked values: pan 0.5 scales the left by 1 - 0.5, so 1000 becomes 500; pan -0.25 scales the
    // right by 0.75, so 1000 becomes 750. Volume 0.5 turns 1001 into 500.5 and -1001 into -500.5,
    // truncated to 500 and -500. 20000 + 20000 = 40000 clips to 32767, while 16384 + 16383 lands
    // on 32767 exactly.
    const std::vector<MixCase> cases = {
        {"mono 16-bit at 44100 Hz comes out unchanged on both sides, then silence past its end",
         {{mono16, Samples16({1000, -2000, 32767, -32768})}},
         6,
         {{1000, 1000}, {-2000, -2000}, {32767, 32767}, {-32768, -32768}, {0, 0}, {0, 0}}},
        {"stereo 16-bit keeps its sides",
         {{stereo16, Samples16({100, -100, 200, -200})}},
         2,
         {{100, -100}, {200, -200}}},
        {"pan -1 silences the right side", {{mono16, Samples16({1000}), 1.0f, -1.0f}}, 1, {{1000, 0}}},
        {"pan +1 silences the left side", {{mono16, Samples16({1000}), 1.0f, 1.0f}}, 1, {{0, 1000}}},
        {"pan 0.5 halves the left side", {{mono16, Samples16({1000}), 1.0f, 0.5f}}, 1, {{500, 1000}}},
        {"pan -0.25 takes a quarter off the right side", {{mono16, Samples16({1000}), 1.0f, -0.25f}}, 1, {{1000, 750}}},
        {"volume 0.5 truncates toward zero",
         {{mono16, Samples16({1001, -1001}), 0.5f}},
         2,
         {{500, 500}, {-500, -500}}},
        {"volume above 1 is clamped to 1", {{mono16, Samples16({30000}), 2.0f}}, 1, {{30000, 30000}}},
        {"pan below -1 is clamped to -1", {{mono16, Samples16({1000}), 1.0f, -3.0f}}, 1, {{1000, 0}}},
        {"sums above 32767 and below -32768 are clipped",
         {{mono16, Samples16({20000, -20000, 16384})}, {mono16, Samples16({20000, -20000, 16383})}},
         3,
         {{32767, 32767}, {-32768, -32768}, {32767, 32767}}},
        {"two buffers sum, with their own pans",
         {{mono16, Samples16({1000}), 1.0f, -1.0f}, {mono16, Samples16({300}), 1.0f, 1.0f}},
         1,
         {{1000, 300}}},
        {"22050 Hz uses each source sample for two output frames",
         {{Format(1, 16, 22050), Samples16({1, 2, 3, 4})}},
         8,
         {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {3, 3}, {3, 3}, {4, 4}, {4, 4}}},
        {"8-bit mono: 128 is silence, 255 is +32512, 0 is -32768",
         {{Format(1, 8), {128, 255, 0}}},
         3,
         {{0, 0}, {32512, 32512}, {-32768, -32768}}},
        {"8-bit stereo", {{Format(2, 8), {255, 0, 129, 127}}}, 2, {{32512, -32768}, {256, -256}}},
        {"a looping buffer wraps to its start",
         {{mono16, Samples16({1, 2, 3}), 1.0f, 0.0f, true}},
         7,
         {{1, 1}, {2, 2}, {3, 3}, {1, 1}, {2, 2}, {3, 3}, {1, 1}}},
        {"a trailing partial frame is never read",
         {{stereo16, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}}},
         3,
         {{1, 2}, {3, 4}, {0, 0}}},
        {"a looping buffer with a partial frame wraps at its last whole frame",
         {{stereo16, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}, 1.0f, 0.0f, true}},
         4,
         {{1, 2}, {3, 4}, {1, 2}, {3, 4}}},
        {"a looping buffer of size 0 is silence", {{mono16, {}, 1.0f, 0.0f, true}}, 2, {{0, 0}, {0, 0}}},
        {"a buffer smaller than one frame is silence", {{stereo16, {7, 0, 7}, 1.0f, 0.0f, true}}, 2, {{0, 0}, {0, 0}}},
        {"an unknown format is silence",
         {{Format(3, 16), Samples16({9, 9, 9, 9, 9, 9}), 1.0f, 0.0f, true}},
         2,
         {{0, 0}, {0, 0}}},
        {"a looping play position past the end wraps into the buffer",
         {{mono16, Samples16({5, 6, 7, 8}), 1.0f, 0.0f, true, 1004}},
         2,
         {{7, 7}, {8, 8}}},
        {"a one-shot play position past the end stops at once",
         {{mono16, Samples16({5, 6}), 1.0f, 0.0f, false, 1000}},
         2,
         {{0, 0}, {0, 0}}},
    };
    // MixAudio mixes every playing buffer in the pool, so each case destroys its buffers before
    // the next one starts; a leftover buffer would add into the next sums.
    for (const MixCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        for (const BufferSpec& spec : testCase.buffers)
            Make(spec);
        // A start position of 1004 in an 8-byte looping buffer wraps to 1004 % 8 = 4, which is
        // samples 7 and 8. A one-shot whose position is past its end plays nothing.
        EXPECT_EQ(Mix(testCase.frames), testCase.expected);
        for (NQELAudioBuffer* buffer : buffers)
            NQELAudioBuffer::Destroy(buffer);
        buffers.clear();
    }
}

TEST_F(MixerTest, PositionsAdvancePerCallback) {
    // 22050 Hz: the play position advances by half the frame count per callback.
    std::vector<int> samples(32);
    for (int i = 0; i < 32; ++i)
        samples[i] = i;
    BufferSpec spec{Format(1, 16, 22050), {}};
    // All source samples are below 256, so each is its low byte followed by a zero.
    for (int sample : samples) {
        spec.bytes.push_back(uint8_t(sample));
        spec.bytes.push_back(0);
    }
    NQELAudioBuffer* buffer = Make(spec);
    // The 99s show whether GetPositions wrote both values.
    uint32_t play = 99;
    uint32_t next = 99;
    // Eight output frames at half rate read source samples 0..3, so the last frame is sample 3.
    EXPECT_EQ(Mix(8)[7], Frame(3, 3));
    // Play is the byte where the last callback began reading; next is where the following callback
    // will begin.
    buffer->GetPositions(&play, &next);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(next, 8u);  // 4 source samples of 2 bytes
    // Two more output frames read one source sample, 4, twice, so play moves to 8 and next to 10.
    EXPECT_EQ(Mix(2), (std::vector<Frame>{{4, 4}, {4, 4}}));
    buffer->GetPositions(&play, &next);
    EXPECT_EQ(play, 8u);
    EXPECT_EQ(next, 10u);
}

// A two-sample one-shot in a four-frame callback ends inside the callback: the rest is silence and
// both positions go back to 0.
TEST_F(MixerTest, OneShotStopsInsideTheCallbackAndRewinds) {
    NQELAudioBuffer* buffer = Make({Format(1, 16), Samples16({300, 400})});
    EXPECT_EQ(Mix(4), (std::vector<Frame>{{300, 300}, {400, 400}, {0, 0}, {0, 0}}));
    EXPECT_FALSE(buffer->IsPlaying());
    uint32_t play = 99;
    uint32_t next = 99;
    buffer->GetPositions(&play, &next);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(next, 0u);
    // Played again, it starts from the beginning.
    buffer->Play(false);
    EXPECT_EQ(Mix(1), (std::vector<Frame>{{300, 300}}));
}

// Stop keeps the position. After frames 1 and 2, the stopped buffer adds only silence, and Play
// continues from sample 3.
TEST_F(MixerTest, StoppedBufferResumesWhereItStopped) {
    NQELAudioBuffer* buffer = Make({Format(1, 16), Samples16({1, 2, 3, 4, 5, 6})});
    Mix(2);
    buffer->Stop();
    EXPECT_EQ(Mix(1), (std::vector<Frame>{{0, 0}}));
    buffer->Play(false);
    EXPECT_EQ(Mix(2), (std::vector<Frame>{{3, 3}, {4, 4}}));
}

TEST_F(MixerTest, ShortOrOddOutputBlocks) {
    // This looping buffer puts 77 into whatever frame is mixed first.
    Make({Format(1, 16), Samples16({77, 88}), 1.0f, 0.0f, true});
    // Below one frame: nothing is written.
    uint8_t tiny[3] = {0xAB, 0xAB, 0xAB};
    MixAudio(nullptr, tiny, 3);
    EXPECT_EQ(tiny[0], 0xAB);
    EXPECT_EQ(tiny[2], 0xAB);
    // One frame and two spare bytes: the frame is mixed, the spare bytes cleared.
    uint8_t odd[6];
    memset(odd, 0xAB, sizeof(odd));
    MixAudio(nullptr, odd, 6);
    EXPECT_EQ(Decode(std::vector<uint8_t>(odd, odd + 4)), (std::vector<Frame>{{77, 77}}));
    EXPECT_EQ(odd[4], 0);
    EXPECT_EQ(odd[5], 0);
}

// Writes 16-bit samples into the buffer from a byte offset, wrapping.
void WriteSamples(NQELAudioBuffer* buffer, uint32_t offset, std::initializer_list<int> samples) {
    const std::vector<uint8_t> bytes = Samples16(samples);
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
    ASSERT_TRUE(buffer->Lock(offset, uint32_t(bytes.size()), &first, &firstLength, &second, &secondLength, 0));
    memcpy(first, bytes.data(), firstLength);
    if (secondLength > 0)
        memcpy(second, bytes.data() + firstLength, secondLength);
    buffer->Unlock(first, firstLength, second, secondLength);
}

// A looping ring limited to ready bytes plays what is ready, then silence,
// and on new data goes on from where it stopped: the end of the ready data
// is never followed by the ring's old bytes, and no new byte is skipped.
TEST_F(MixerTest, ReadyLimitedRingHoldsAtTheEndOfItsDataAndResumesThere) {
    // Make filled all 16 bytes, so limiting to ready bytes leaves the whole ring ready. Ten frames
    // play samples 1 ... 8, and then the mixer holds instead of wrapping back to sample 1.
    NQELAudioBuffer* ring = Make({Format(1, 16), Samples16({1, 2, 3, 4, 5, 6, 7, 8}), 1.0f, 0.0f, true});
    ring->LimitToReadyBytes();
    EXPECT_EQ(ring->GetReadyBytes(), 16u);
    EXPECT_EQ(Mix(5), (std::vector<Frame>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
    EXPECT_EQ(Mix(5), (std::vector<Frame>{{6, 6}, {7, 7}, {8, 8}, {0, 0}, {0, 0}}));
    EXPECT_TRUE(ring->IsHeldForData());
    const auto positions = [ring] {
        uint32_t play = 99;
        uint32_t next = 99;
        ring->GetPositions(&play, &next);
        return std::make_pair(play, next);
    };
    // Play where the last read began, next where the data ends.
    EXPECT_EQ(positions(), std::make_pair(10u, 0u));
    // Held: another callback is silence and moves nothing.
    EXPECT_EQ(Mix(3), (std::vector<Frame>{{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(positions(), std::make_pair(10u, 0u));

    // A writer refills the two frames behind the play position and marks
    // them from where it read the next position.
    WriteSamples(ring, 0, {9, 10});
    // The next position was read as 0, so marking bytes 0..4 makes samples 9 and 10 ready and ends
    // the hold. The old sample 3 at byte 4 stays unplayed.
    ring->MarkReady(0, 4);
    EXPECT_FALSE(ring->IsHeldForData());
    EXPECT_EQ(Mix(3), (std::vector<Frame>{{9, 9}, {10, 10}, {0, 0}}));
    // A mark whose start the mixer has passed counts only what lies ahead;
    // a later one that ends sooner takes the rest back.
    WriteSamples(ring, 4, {11, 12, 13});
    // After playing 9 and 10 the mixer stands at byte 4, so a mark over 0..10 counts only bytes
    // 4..10: six bytes.
    ring->MarkReady(0, 10);
    EXPECT_EQ(ring->GetReadyBytes(), 6u);
    // A mark over 4..8 ends before 10, so the ready count shrinks to four bytes: 11 and 12 play
    // and 13 waits.
    ring->MarkReady(4, 4);
    EXPECT_EQ(ring->GetReadyBytes(), 4u);
    EXPECT_EQ(Mix(4), (std::vector<Frame>{{11, 11}, {12, 12}, {0, 0}, {0, 0}}));

    // A position set from outside has nothing ready until it is marked.
    ring->SetPosition(0);
    EXPECT_EQ(Mix(1), (std::vector<Frame>{{0, 0}}));
    // Marking all 16 bytes from 0 plays the ring from its start, where 9 and 10 were written.
    ring->MarkReady(0, 16);
    EXPECT_EQ(Mix(2), (std::vector<Frame>{{9, 9}, {10, 10}}));
}

// At 22050 Hz each source frame is read by two output frames; the hold
// comes after both reads of the last ready one, and the next data starts
// on a new pair.
TEST_F(MixerTest, ReadyLimitedRingAtHalfRateHoldsOnWholeSourceFrames) {
    NQELAudioBuffer* ring = Make({Format(1, 16, 22050), Samples16({1, 2, 3, 4}), 1.0f, 0.0f, true});
    ring->LimitToReadyBytes();
    // Four samples at half rate would fill eight output frames; this callback takes the first six.
    EXPECT_EQ(Mix(6), (std::vector<Frame>{{1, 1}, {1, 1}, {2, 2}, {2, 2}, {3, 3}, {3, 3}}));
    // Sample 4 is read twice before the hold begins.
    EXPECT_EQ(Mix(4), (std::vector<Frame>{{4, 4}, {4, 4}, {0, 0}, {0, 0}}));
    WriteSamples(ring, 0, {5, 6});
    // Samples 5 and 6 each start a fresh pair of output frames.
    ring->MarkReady(0, 4);
    EXPECT_EQ(Mix(6), (std::vector<Frame>{{5, 5}, {5, 5}, {6, 6}, {6, 6}, {0, 0}, {0, 0}}));
    // A buffer not limited to ready bytes plays its ring round as before.
    NQELAudioBuffer* plain = Make({Format(1, 16, 22050), Samples16({7, 8}), 1.0f, 0.0f, true});
    // The limited ring is stopped so only the plain one is mixed, and the plain one wraps from 8
    // back to 7.
    ring->Stop();
    EXPECT_EQ(Mix(6), (std::vector<Frame>{{7, 7}, {7, 7}, {8, 8}, {8, 8}, {7, 7}, {7, 7}}));
    // A buffer that is not limited reports its whole size, 4 bytes, as ready.
    EXPECT_EQ(plain->GetReadyBytes(), 4u);
}

// A region locked on a ring limited to ready bytes is written without the
// pool mutex while the mixer runs: no callback may play its bytes, old or
// half written, before the writer marks them ready. The ring holds samples
// 1 ... 8 and has played the first two: the next position is byte 4.
struct LockedRegionCase {
    const char* name;
    // The byte region locked with flags 0, the bytes written into it, the frames mixed while it is
    // locked, the MarkReady arguments, and the frames mixed after that mark.
    uint32_t lockOffset;
    uint32_t lockLength;
    std::vector<uint8_t> written;
    std::vector<Frame> whileLocked;
    uint32_t markPosition;
    uint32_t markLength;
    std::vector<Frame> afterMark;
};

TEST_F(MixerTest, LockedRegionIsNotPlayedUntilMarkedReady) {
    // Case one locks bytes 4..8, the next position, so the mixer holds at once; marking 4..16
    // plays 30 and 40, then sample 5 from byte 8. Case two locks 8..12, so samples 3 and 4 at
    // bytes 4..8 still play. Case three locks 0..8 across the next position; its mark counts only
    // 4..8, so 30 and 40 play and the ready data ends at byte 8. Case four locks only played
    // bytes, so samples 3 ... 8 play on.
    const std::vector<LockedRegionCase> cases = {
        {"a region at the next position holds the mixer there",
         4, 4, Samples16({30, 40}), {{0, 0}, {0, 0}, {0, 0}},
         4, 12, {{30, 30}, {40, 40}, {5, 5}}},
        {"a region further on is played up to, not into",
         8, 4, Samples16({50, 60}), {{3, 3}, {4, 4}, {0, 0}, {0, 0}},
         8, 8, {{50, 50}, {60, 60}, {7, 7}, {8, 8}}},
        {"a region from behind the next position holds the mixer at once",
         0, 8, Samples16({10, 20, 30, 40}), {{0, 0}, {0, 0}},
         0, 8, {{30, 30}, {40, 40}, {0, 0}}},
        {"a region of played bytes (a refill of what the mixer passed) leaves the ready ones",
         0, 4, Samples16({10, 20}), {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {0, 0}},
         0, 4, {{10, 10}, {20, 20}, {0, 0}}},
    };
    for (const LockedRegionCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        NQELAudioBuffer* ring = Make({Format(1, 16), Samples16({1, 2, 3, 4, 5, 6, 7, 8}), 1.0f, 0.0f, true});
        ring->LimitToReadyBytes();
        ASSERT_EQ(Mix(2), (std::vector<Frame>{{1, 1}, {2, 2}}));

        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
        uint32_t firstLength = 0;
        uint32_t secondLength = 0;
        ASSERT_TRUE(ring->Lock(testCase.lockOffset, testCase.lockLength, &first, &firstLength, &second,
                               &secondLength, 0));
        // Mixed between Lock and Unlock, as a callback on the device thread could be.
        EXPECT_EQ(Mix(uint32_t(testCase.whileLocked.size())), testCase.whileLocked);
        const std::vector<uint8_t>& bytes = testCase.written;
        // Together the two pieces must cover exactly the bytes the row writes.
        ASSERT_EQ(bytes.size(), size_t(firstLength) + secondLength);
        memcpy(first, bytes.data(), firstLength);
        if (secondLength > 0)
            memcpy(second, bytes.data() + firstLength, secondLength);
        ring->Unlock(first, firstLength, second, secondLength);
        // Unlocked but not marked: still nothing of the region.
        EXPECT_EQ(Mix(1), (std::vector<Frame>{{0, 0}}));

        ring->MarkReady(testCase.markPosition, testCase.markLength);
        EXPECT_EQ(Mix(uint32_t(testCase.afterMark.size())), testCase.afterMark);
        ring->Stop();  // out of the next case's mix
    }
}

// A firstOffset of -1 means the first piece's address is not checked; it is used for the size-0
// buffer.
struct LockCase {
    const char* name;
    uint32_t size;
    uint32_t offset;
    uint32_t length;
    uint32_t flags;
    uint32_t nextPosition;
    int64_t firstOffset;  // from the data start
    uint32_t firstLength;
    bool hasSecond;
    uint32_t secondLength;
};

TEST_F(MixerTest, LockGivesOneOrTwoPiecesInsideTheBuffer) {
    // Worked values: 40000 + 10000 passes 44100 by 5900, so the first piece is 4100 bytes and the
    // second is 5900 bytes from the start. kLockFromNextPosition ignores the offset and starts at
    // 96, giving pieces of 4 and 6. An offset of 250 in 100 bytes wraps to 50. A length of 500 is
    // cut to 100: 90 bytes from 10, then 10 from the start.
    const std::vector<LockCase> cases = {
        {"a region that wraps comes in two pieces", 44100, 40000, 10000, 0, 0, 40000, 4100, true, 5900},
        {"a region inside the buffer is one piece", 44100, 0, 100, 0, 0, 0, 100, false, 0},
        {"a region ending exactly at the end is one piece", 100, 60, 40, 0, 0, 60, 40, false, 0},
        {"the whole buffer from an offset", 100, 30, 0, NQELAudioBuffer::kLockEntireBuffer, 0, 30, 70, true, 30},
        {"from the next position", 100, 0, 10, NQELAudioBuffer::kLockFromNextPosition, 96, 96, 4, true, 6},
        {"an offset at the end leaves an empty first piece", 100, 100, 10, 0, 0, 100, 0, true, 10},
        {"an offset past the end wraps into the buffer", 100, 250, 10, 0, 0, 50, 10, false, 0},
        {"a length beyond the size is cut to the size", 100, 10, 500, 0, 0, 10, 90, true, 10},
        {"a buffer of size 0 gives empty pieces", 0, 5, 10, 0, 0, -1, 0, false, 0},
    };
    for (const LockCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // With 8-bit mono a frame is one byte, so every byte offset is a frame boundary.
        NQELAudioBuffer* buffer = NQELAudioBuffer::Create(testCase.size, Format(1, 8));
        ASSERT_NE(buffer, nullptr);
        buffer->SetPosition(testCase.nextPosition);
        uint8_t* first = nullptr;
        // The second pointer and both lengths start at values Lock must overwrite; second comes
        // back null when there is no second piece.
        uint8_t* second = reinterpret_cast<uint8_t*>(1);
        uint32_t firstLength = 12345;
        uint32_t secondLength = 12345;
        EXPECT_TRUE(buffer->Lock(testCase.offset, testCase.length, &first, &firstLength, &second, &secondLength,
                                 testCase.flags));
        EXPECT_EQ(firstLength, testCase.firstLength);
        if (testCase.firstOffset >= 0) {
            EXPECT_EQ(first, buffer->GetData() + testCase.firstOffset);
        }
        EXPECT_EQ(second, testCase.hasSecond ? buffer->GetData() : nullptr);
        EXPECT_EQ(secondLength, testCase.secondLength);
        // However the pieces fall, neither one reaches past the buffer's end.
        EXPECT_LE(uint64_t(testCase.firstOffset < 0 ? 0 : testCase.firstOffset) + firstLength, testCase.size);
        EXPECT_LE(secondLength, testCase.size);
        buffer->Unlock(first, firstLength, second, secondLength);
        NQELAudioBuffer::Destroy(buffer);
    }
}

// A second Lock while the first is held returns false and writes none of its outputs. After
// Unlock, the same call succeeds and points 50 bytes into the data.
TEST_F(MixerTest, LockOnALockedBufferLeavesTheOutputs) {
    NQELAudioBuffer* buffer = NQELAudioBuffer::Create(100, Format(1, 8));
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
    ASSERT_TRUE(buffer->Lock(0, 10, &first, &firstLength, &second, &secondLength, 0));

    uint8_t marker = 0;
    uint8_t* again = &marker;
    uint8_t* againSecond = &marker;
    uint32_t againLength = 777;
    uint32_t againSecondLength = 777;
    EXPECT_FALSE(buffer->Lock(50, 10, &again, &againLength, &againSecond, &againSecondLength, 0));
    EXPECT_EQ(again, &marker);
    EXPECT_EQ(againSecond, &marker);
    EXPECT_EQ(againLength, 777u);
    EXPECT_EQ(againSecondLength, 777u);

    buffer->Unlock(first, firstLength, second, secondLength);
    EXPECT_TRUE(buffer->Lock(50, 10, &again, &againLength, &againSecond, &againSecondLength, 0));
    EXPECT_EQ(again, buffer->GetData() + 50);
    buffer->Unlock(again, againLength, againSecond, againSecondLength);
    NQELAudioBuffer::Destroy(buffer);
}

// The source differs from the defaults in volume, pan, looping play and position. The clone keeps
// only the data and format, and starts stopped at position 0 with volume 1 and pan 0.
TEST_F(MixerTest, CloneCopiesDataAndStartsFresh) {
    NQELAudioBuffer* source = Make({Format(2, 16, 22050), Samples16({11, 22, 33, 44}), 0.25f, 0.5f, true, 4});
    NQELAudioBuffer* clone = NQELAudioBuffer::Clone(source);
    // Pushed into buffers so TearDown destroys it along with the source.
    buffers.push_back(clone);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetSize(), source->GetSize());
    EXPECT_EQ(memcmp(clone->GetData(), source->GetData(), source->GetSize()), 0);
    EXPECT_EQ(clone->GetFormat().sampleRate, 22050u);
    EXPECT_EQ(clone->GetFormat().channels, 2u);
    EXPECT_FLOAT_EQ(clone->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(clone->GetPan(), 0.0f);
    EXPECT_FALSE(clone->IsPlaying());
    uint32_t play = 99;
    uint32_t next = 99;
    clone->GetPositions(&play, &next);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(next, 0u);
    // Destroy of null is allowed.
    NQELAudioBuffer::Destroy(nullptr);
}

}  // namespace
