// WAV reading, the WAV asset and the streamed WAV.

#include "engine/audio/WaveFile.h"

#include "engine/audio/AudioMgr.h"
#include "engine/audio/Sound.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"

namespace {

// Reads a little-endian 16-bit value, so the byte at the lower address is the low byte: {0x34,
// 0x12} gives 0x1234.
uint16_t ReadU16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

// Little-endian 32-bit read. The four-character chunk identifiers go through it too, which is why
// they compare against the header's constants as plain integers.
uint32_t ReadU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Seeks to an absolute file position and reads exactly count bytes. A failed seek and a short read
// both answer false, so callers need not check how much arrived.
bool ReadBytesAt(FILE* file, int64_t position, uint8_t* out, size_t count) {
    return fseek(file, long(position), SEEK_SET) == 0 && fread(out, 1, count, file) == count;
}

// Walks the chunks of a WAV whose first byte lies at base in the file; reason
// names the fault when it answers false.
bool ParseWaveHeader(FILE* file, int64_t base, uint64_t fileSize, NWaveHeader* header, const char** reason) {
    // Sixteen bytes serve every read here: the 12-byte RIFF header, each 8-byte chunk header and
    // the 16-byte format body.
    uint8_t bytes[NWaveHeader::kFormatChunkBytes];
    // fileSize is the length of the WAV itself, counted from base. Every position in the walk is
    // relative to base and is only made absolute when a read is done.
    if (fileSize < 12 || !ReadBytesAt(file, base, bytes, 12)) {
        *reason = "shorter than a RIFF header";
        return false;
    }
    header->riffId = ReadU32(bytes);
    header->riffSize = ReadU32(bytes + 4);
    header->formType = ReadU32(bytes + 8);
    // riffSize is stored but never bounds the walk; the chunk loop stops on fileSize instead.
    if (header->riffId != NWaveHeader::kRiffId || header->formType != NWaveHeader::kWaveId) {
        *reason = "not a RIFF WAVE file";
        return false;
    }

    bool haveFormat = false;
    // The walk starts just after the RIFF header, at the first chunk header.
    uint64_t position = 12;
    for (;;) {
        // A data chunk met before any fmt chunk is skipped like an unknown chunk, so fmt must come
        // first. Running off the end names whichever of the two is still missing.
        if (position + 8 > fileSize) {
            *reason = haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk";
            return false;
        }
        if (!ReadBytesAt(file, base + int64_t(position), bytes, 8)) {
            *reason = "cannot read a chunk header";
            return false;
        }
        const uint32_t chunkId = ReadU32(bytes);
        const uint32_t chunkSize = ReadU32(bytes + 4);
        // body is the offset of the chunk's contents, eight bytes past its header; the skip to the
        // next chunk is measured from it.
        const uint64_t body = position + 8;

        // Only the first fmt chunk is parsed; a later one falls through to the skip.
        if (!haveFormat && chunkId == NWaveHeader::kFormatId) {
            // A format body longer than 16 bytes is accepted and only its first 16 bytes are read.
            // The rest is passed over by the skip below, because position is not advanced inside
            // this branch.
            if (chunkSize < NWaveHeader::kFormatChunkBytes || body + NWaveHeader::kFormatChunkBytes > fileSize ||
                !ReadBytesAt(file, base + int64_t(body), bytes, NWaveHeader::kFormatChunkBytes)) {
                *reason = "\"fmt \" chunk too short";
                return false;
            }
            header->formatTag = ReadU16(bytes);
            header->channels = ReadU16(bytes + 2);
            header->sampleRate = ReadU32(bytes + 4);
            header->byteRate = ReadU32(bytes + 8);
            header->blockAlign = ReadU16(bytes + 12);
            header->bitsPerSample = ReadU16(bytes + 14);
            // byteRate and blockAlign are kept but never checked against the other fields.
            if (header->formatTag != NWaveHeader::kFormatPCM) {
                *reason = "not PCM";
                return false;
            }
            if (header->channels != 1 && header->channels != 2) {
                *reason = "not 1 or 2 channels";
                return false;
            }
            if (header->bitsPerSample != 8 && header->bitsPerSample != 16) {
                *reason = "not 8 or 16 bits per sample";
                return false;
            }
            if (header->sampleRate < NWaveHeader::kMinSampleRate || header->sampleRate > NWaveHeader::kMaxSampleRate) {
                *reason = "sample rate out of range";
                return false;
            }
            haveFormat = true;
        } else if (haveFormat && chunkId == NWaveHeader::kDataId) {
            // dataChunkSize keeps the size the file claims; dataLength below is what playback
            // uses.
            header->dataChunkSize = chunkSize;
            header->dataStart = base + int64_t(body);
            // Cuts a chunk that claims more than the file holds: a chunk claiming 10000 bytes
            // whose body starts at 44 in a 5044-byte file gets a dataLength of 5000.
            const uint64_t available = fileSize - body;
            header->dataLength = chunkSize < available ? chunkSize : uint32_t(available);
            // Leaves the file at the first data byte, the position ReadWaveHeader hands back to
            // its caller.
            if (fseek(file, long(header->dataStart), SEEK_SET) != 0) {
                *reason = "cannot seek to the data";
                return false;
            }
            return true;
        }
        // RIFF chunks are padded to an even size.
        position = body + chunkSize + (chunkSize & 1);
    }
}

}  // namespace

bool EncodeWavePCM16(const int16_t* samples, uint32_t frameCount, int channels, int sampleRate,
                     NUtilVector<uint8_t>& out) {
    // out is emptied first, so every false return leaves it empty.
    out.setSize(0);
    // Applies the same channel and rate limits as the parser. A null samples pointer is allowed
    // only when there are no frames to write.
    if ((channels != 1 && channels != 2) || sampleRate < int(NWaveHeader::kMinSampleRate) ||
        sampleRate > int(NWaveHeader::kMaxSampleRate) || (frameCount > 0 && samples == nullptr))
        return false;
    // Computed in 64 bits so that frameCount times channels times two cannot wrap before the bound
    // check.
    const uint64_t dataBytes = uint64_t(frameCount) * uint64_t(channels) * 2;
    // Larger data is refused. This keeps the RIFF size written below, which is 36 more than the
    // data, within 32 bits.
    if (dataBytes > 0x7FFFFFF0u)
        return false;
    const uint32_t blockAlign = uint32_t(channels) * 2;
    auto append32 = [&out](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push(uint8_t(value >> shift));
    };
    auto append16 = [&out](uint16_t value) {
        out.push(uint8_t(value));
        out.push(uint8_t(value >> 8));
    };
    append32(NWaveHeader::kRiffId);
    // The RIFF size counts everything after its own field: "WAVE", the fmt header and body, the
    // data header and the data. For example, 1000 stereo frames give 4000 data bytes, 4036 here
    // and a 4044-byte file.
    append32(uint32_t(4 + 8 + NWaveHeader::kFormatChunkBytes + 8 + dataBytes));
    append32(NWaveHeader::kWaveId);
    append32(NWaveHeader::kFormatId);
    append32(NWaveHeader::kFormatChunkBytes);
    append16(NWaveHeader::kFormatPCM);
    append16(uint16_t(channels));
    append32(uint32_t(sampleRate));
    // Bytes per second: 44100 Hz stereo gives 44100 × 4 = 176400.
    append32(uint32_t(sampleRate) * blockAlign);
    append16(uint16_t(blockAlign));
    // Bits per sample is fixed at 16, matching the two bytes written per sample below.
    append16(16);
    append32(NWaveHeader::kDataId);
    append32(uint32_t(dataBytes));
    const uint64_t sampleCount = uint64_t(frameCount) * uint64_t(channels);
    // Each int16 is written through its unsigned bit pattern, so negative samples come out in
    // two's complement, low byte first.
    for (uint64_t index = 0; index < sampleCount; ++index)
        append16(uint16_t(samples[index]));
    return true;
}

// Clears the header first, so every failing return leaves it zeroed.
bool ReadWaveHeader(NWaveHeader* header, const char* dataPath, FILE** outFile) {
    *header = NWaveHeader();
    if (dataPath == nullptr)
        return false;
    NStreamMgr* streams = NStreamMgr::GetInstance();
    FILE* file = nullptr;
    // A nonzero status and a null file both count as failure; nothing is left open then.
    if (streams->OpenFile(&file, dataPath, NStreamMgr::LOOKUP_SOURCES) != 0 || file == nullptr) {
        NLogger::Log(FormatTempString("WAV \"%s\": cannot open", dataPath));
        return false;
    }
    // An all-ones size is treated as unknown and fails with the default reason below.
    const uint32_t fileSize = streams->GetFileSize(dataPath, NStreamMgr::LOOKUP_SOURCES);
    // The open file's current position is taken as the WAV's first byte, so a WAV stored inside a
    // larger file is parsed from where its bytes start.
    const long base = ftell(file);
    // Set in advance for the two checks that fail before ParseWaveHeader can supply its own
    // reason.
    const char* reason = "cannot size the file";
    if (fileSize == 0xFFFFFFFFu || base < 0 || !ParseWaveHeader(file, base, fileSize, header, &reason)) {
        NLogger::Log(FormatTempString("WAV \"%s\": %s", dataPath, reason));
        fclose(file);
        *header = NWaveHeader();
        return false;
    }
    // On success the caller owns the open file and must close it. Without outFile the file is
    // closed here.
    if (outFile != nullptr)
        *outFile = file;
    else
        fclose(file);
    return true;
}

bool ReadWaveData(const NSoundAsset* asset, uint8_t* destination, uint32_t length, bool oneShot, FILE* file,
                  uint32_t* outDataBytes) {
    // Zeroed first so every early return reports no data written.
    if (outDataBytes != nullptr)
        *outDataBytes = 0;
    if (asset == nullptr || destination == nullptr)
        return false;
    const NAudioFormat& format = asset->GetFormat();
    const int64_t dataStart = asset->GetDataStart();
    const int64_t dataEnd = dataStart + int64_t(asset->GetDataLength());
    // A missing file or an empty region fills the whole destination with silence. A one-shot
    // counts this as ended; a loop does not.
    if (file == nullptr || asset->GetDataLength() == 0) {
        // Nothing to wrap to: silence, never an endless loop.
        FillSilence(format, destination, length);
        return oneShot;
    }

    uint32_t dataBytes = 0;
    bool ended = false;
    bool failed = false;
    for (;;) {
        // The read starts wherever the file stands, so callers position it first: at the data
        // start, or where the last read left it.
        const int64_t position = ftell(file);
        if (position < 0) {
            failed = true;
            break;
        }
        // These are the bytes left before the region's end. A position at or past the end gives 0,
        // which reads nothing and goes straight to the rewind below.
        const int64_t remaining = dataEnd > position ? dataEnd - position : 0;
        const uint32_t count = int64_t(length) < remaining ? length : uint32_t(remaining);
        const size_t got = count > 0 ? fread(destination, 1, count, file) : 0;
        destination += got;
        length -= uint32_t(got);
        dataBytes += uint32_t(got);
        if (got < count) {
            // The file holds less than its header promised.
            failed = true;
            break;
        }
        // For example, take a 100-byte region at 44 with the file at 120. A 64-byte request reads
        // 24 bytes, reaches the end and rewinds to 44. A loop then reads the other 40 from the
        // start, while a one-shot stops with 24 data bytes and 40 of silence.
        if (int64_t(count) == remaining) {
            if (fseek(file, long(dataStart), SEEK_SET) != 0) {
                failed = true;
                break;
            }
            if (oneShot)
                ended = true;
        }
        if (length == 0 || ended)
            break;
    }
    if (outDataBytes != nullptr)
        *outDataBytes = dataBytes;
    // After a failure the file is put back at the data start and the rest is silence. A one-shot
    // reports this as ended; a loop answers false and starts over from the data start on its next
    // read.
    if (failed) {
        fseek(file, long(dataStart), SEEK_SET);
        FillSilence(format, destination, length);
        return oneShot;
    }
    if (ended) {
        FillSilence(format, destination, length);
        return true;
    }
    // Looping reads, and one-shot reads that did not reach the end, answer false.
    return false;
}

// ---------------------------------------------------------------------------
// NWaveFile
// ---------------------------------------------------------------------------

NWaveFile::~NWaveFile() {
    // The file is open only while loading, or until CreateInterface hands it to a stream and sets
    // mFile to null.
    if (mFile != nullptr)
        fclose(mFile);
}

// Reopening closes any file left from an earlier open. A failed open leaves mFile null, because
// ReadWaveHeader only hands a file back on success.
bool NWaveFile::Open(const char* fileName) {
    if (mFile != nullptr) {
        fclose(mFile);
        mFile = nullptr;
    }
    if (!ReadWaveHeader(&mHeader, fileName, &mFile))
        return false;
    // The playback format mirrors the parsed header, which the parser has already limited to 1 or
    // 2 channels of 8 or 16 bits.
    mFormat.channels = mHeader.channels;
    mFormat.bitsPerSample = mHeader.bitsPerSample;
    mFormat.sampleRate = mHeader.sampleRate;
    mDataStart = mHeader.dataStart;
    // This is the region cut to the file, not the chunk's claimed size.
    mDataLength = mHeader.dataLength;
    RecordFileSpan(fileName);
    return true;
}

void NWaveFile::FillInitial(uint8_t* piece, uint32_t length) {
    if (piece == nullptr || length == 0)
        return;
    // Reads as a one-shot from where the header left the file, the data start. A region shorter
    // than the piece ends in silence rather than wrapping, and a stream's Open later seeks past
    // this part.
    ReadWaveData(this, piece, length, true, mFile);
}

void NWaveFile::UnlockAll(uint8_t* first, uint32_t firstLength, uint8_t* second, uint32_t secondLength) {
    NSoundAsset::UnlockAll(first, firstLength, second, secondLength);
    // Only an in-memory asset closes its file here; a streamed one keeps it until CreateInterface
    // passes it on.
    if (!mStreamed && mFile != nullptr) {
        fclose(mFile);
        mFile = nullptr;
    }
}

NAudioInterface* NWaveFile::CreateInterface() {
    if (!mStreamed)
        return new NSound();
    // The stream reads on through the file opened for the header: the stream
    // manager is the game thread's, and a loose file's full path is its own.
    NStreamingAudio_Wave* stream = new NStreamingAudio_Wave(this, mFile);
    // The stream now owns the file. Clearing mFile keeps the destructor and UnlockAll from closing
    // it.
    mFile = nullptr;
    NAudioMgr::GetInstance()->AddStreamToMusicThread(stream);
    return stream;
}

// ---------------------------------------------------------------------------
// NStreamingAudio_Wave (music thread, except construction)
// ---------------------------------------------------------------------------

NStreamingAudio_Wave::NStreamingAudio_Wave(NWaveFile* asset, FILE* file) : NStreamingAudio(asset), mFile(file) {}

// Close nulls mFile, so destroying the stream after an explicit Close does not close the file
// twice.
NStreamingAudio_Wave::~NStreamingAudio_Wave() { Close(); }

void NStreamingAudio_Wave::Open() {
    const NQELAudioBuffer* buffer = GetBuffer();
    if (mFile == nullptr || mAsset == nullptr || buffer == nullptr)
        return;
    // The ring already holds the first ring's worth of data.
    fseek(mFile, long(mAsset->GetDataStart() + int64_t(buffer->GetSize())), SEEK_SET);
}

void NStreamingAudio_Wave::Close() {
    if (mFile != nullptr) {
        fclose(mFile);
        mFile = nullptr;
    }
}

void NStreamingAudio_Wave::FillPiece(uint8_t* piece, uint32_t pieceOffset, uint32_t length) {
    if (piece == nullptr || length == 0)
        return;
    const NQELAudioBuffer* buffer = GetBuffer();
    // Once a one-shot's data has ended, every later piece is silence and the file is not touched.
    if (mOneShot && mEnded) {
        FillSilence(buffer->GetFormat(), piece, length);
        return;
    }
    uint32_t dataBytes = 0;
    if (ReadWaveData(mAsset, piece, length, mOneShot, mFile, &dataBytes)) {
        mEnded = true;
        // For example, in an 8192-byte ring, a piece at offset 8000 holding 192 bytes of data puts
        // the end at offset 0.
        mEndPosition = (pieceOffset + dataBytes) % buffer->GetSize();
    }
}

void NStreamingAudio_Wave::Fill() {
    // The base class runs before the lock is taken.
    NStreamingAudio::Fill();
    NStreamMutexLock lock;
    NQELAudioBuffer* buffer = GetBuffer();
    if (buffer == nullptr || !buffer->IsPlaying())
        return;
    const uint32_t ringSize = buffer->GetSize();
    if (ringSize == 0)
        return;
    uint32_t refillEnd = 0;
    // consumed counts the bytes played since the last refill; refillEnd is passed to FinishRefill
    // once the new data is written.
    const uint32_t consumed = GetPlayedSinceRefill(buffer, &refillEnd);

    if (mOneShot && mEnded) {
        // The data's end lies one lap ahead of where it was written, except
        // right after a rewind; a distance of 0 is a whole lap.
        uint32_t untilEnd = RingDistance(mLastPosition, mEndPosition, ringSize);
        if (untilEnd == 0)
            untilEnd = ringSize;
        if (consumed >= untilEnd) {
            // Played out: stop and rewind, ready for the next Play.
            DoPause();
            DoStop();
            return;
        }
    }

    if (!IsRefillDue(consumed, ringSize))
        return;
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
    // Locks the consumed span starting at the last written position. When the span wraps past the
    // ring's end, the lock yields a second piece.
    if (!buffer->Lock(mLastPosition, consumed, &first, &firstLength, &second, &secondLength, 0))
        return;
    FillPiece(first, mLastPosition, firstLength);
    // The wrapped piece begins at ring offset 0, which FillPiece needs in order to place a
    // one-shot's end.
    FillPiece(second, 0, secondLength);
    buffer->Unlock(first, firstLength, second, secondLength);
    FinishRefill(buffer, refillEnd);
}

void NStreamingAudio_Wave::FillFromStart(uint8_t* piece, uint32_t length) {
    if (piece == nullptr || length == 0)
        return;
    const NQELAudioBuffer* buffer = GetBuffer();
    if (mFile == nullptr || mAsset == nullptr || buffer == nullptr) {
        NStreamingAudio::FillFromStart(piece, length);
        return;
    }
    // The data is reread from its start, whatever position earlier reads left.
    fseek(mFile, long(mAsset->GetDataStart()), SEEK_SET);
    uint32_t dataBytes = 0;
    if (ReadWaveData(mAsset, piece, length, mOneShot, mFile, &dataBytes)) {
        // Noted only: the buffer keeps its state, so a stopped stream stays
        // stopped; Fill stops a one-shot once this point has played.
        mEnded = true;
        // The end is placed as if the piece starts at ring offset 0: 3000 data bytes in an
        // 8192-byte ring end at 3000.
        mEndPosition = dataBytes % buffer->GetSize();
    }
}
