// Reading and writing of ZuvuvEvedo ".yms" songs (layout in ZuvuvEvedoSong.h).

#include "engine/audio/ZuvuvEvedoSong.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/Core.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StreamMgr.h"

// Two events are equal only when all their bytes match, as memcmp compares them, so spare bytes
// and any padding count and the time is compared bit for bit rather than as a number.
bool ZOVEvent::operator==(const ZOVEvent& other) const {
    return std::memcmp(this, &other, sizeof(ZOVEvent)) == 0;
}

// A default song has priority 0, every mask bit set, no loop event (-1), and volume 15 and duty 2
// on each channel.
ZOVTune::ZOVTune() : priority(0), channelMask(0xFF), loopEventIndex(-1) {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        volume[channel] = 15;
        duty[channel] = 2;
    }
}

namespace {

// Sequential little-endian reads that refuse to pass the end of the bytes.
class SongReader {
public:
    SongReader(const uint8_t* bytes, size_t size) : bytes(bytes), size(size), offset(0) {}

    // Offset never passes size, because every read checks Remaining first, so this subtraction
    // cannot wrap.
    size_t Remaining() const { return size - offset; }

    bool ReadS32(int32_t& out) {
        if (Remaining() < 4)
            return false;
        const uint8_t* p = bytes + offset;
        // The bytes are assembled little-endian into an unsigned value and then reinterpreted, so
        // FF FF FF FF reads as -1.
        out = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        offset += 4;
        return true;
    }

    bool ReadU8(uint8_t& out) {
        if (Remaining() < 1)
            return false;
        out = bytes[offset++];
        return true;
    }

    bool ReadEvent(ZOVEvent& out) {
        if (Remaining() < ZOVFormat::kEventBytes)
            return false;
        const uint8_t* p = bytes + offset;
        const uint32_t timeBits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        // The four time bytes are copied as raw bits, not converted as a number, so EncodeZOVSong
        // can write back exactly what was read.
        std::memcpy(&out.time, &timeBits, 4);
        out.channel = p[4];
        out.note = p[5];
        out.velocity = p[6];
        out.pitchBend = p[7];
        out.control = p[8];
        out.spare[0] = p[9];
        out.spare[1] = p[10];
        out.spare[2] = p[11];
        offset += ZOVFormat::kEventBytes;
        return true;
    }

private:
    const uint8_t* bytes;
    size_t size;
    size_t offset;
};

void LogSongProblem(const char* name, const char* problem) {
    char line[400];
    // The name is cut at 256 characters so the message fits the 400-byte line, and a null name
    // prints as empty.
    std::snprintf(line, sizeof(line), "ZuvuvEvedo song \"%.256s\": %s", name ? name : "", problem);
    NLogger::Log(line);
}

void ResetSong(ZOVTune& out, int priority, int defaultChannelMask) {
    // The whole tune is reset first, so after any failed read the caller gets defaults with its
    // own priority and mask; the mask keeps only its low 8 bits.
    out = ZOVTune();
    out.priority = priority;
    out.channelMask = uint8_t(defaultChannelMask);
}

bool ReadSongBody(SongReader& reader, ZOVTune& out, const char* name) {
    int32_t headerWord = 0;
    int32_t major = 0;
    int32_t minor = 0;
    if (!reader.ReadS32(headerWord) || !reader.ReadS32(major) || !reader.ReadS32(minor)) {
        LogSongProblem(name, "ends inside its header");
        return false;
    }
    // The header word is read but never used; the version alone decides whether per-channel enable
    // bytes and the trailing loop index are present.
    const bool hasEnableFlags = VersionAtLeast(major, minor, 1, 1);

    int32_t volume[ZOVTune::kChannelCount];
    int32_t duty[ZOVTune::kChannelCount];
    uint8_t enable[ZOVTune::kChannelCount] = {0, 0, 0, 0};
    for (int channel = 0; channel < ZOVTune::kChannelCount; ++channel) {
        if (!reader.ReadS32(volume[channel]) || !reader.ReadS32(duty[channel]) ||
            (hasEnableFlags && !reader.ReadU8(enable[channel]))) {
            LogSongProblem(name, "ends inside its channel blocks");
            return false;
        }
    }

    int32_t eventCount = 0;
    if (!reader.ReadS32(eventCount)) {
        LogSongProblem(name, "ends before its event count");
        return false;
    }
    // The count is checked against the bytes before anything is allocated.
    if (eventCount > 0 && size_t(eventCount) > reader.Remaining() / ZOVFormat::kEventBytes) {
        LogSongProblem(name, "holds fewer events than it counts");
        return false;
    }
    NUtilVector<ZOVEvent> events;
    for (int32_t index = 0; index < eventCount; ++index) {
        ZOVEvent event;
        // The result is ignored because the count check above already guaranteed enough bytes for
        // every event.
        reader.ReadEvent(event);
        // The legacy noise codes are rewritten as channel 3 with the present bit set, adding the
        // tonal bit for the tonal variant.
        if (event.channel == ZOVFormat::kLegacyTonalNoise)
            event.channel = ZOVFormat::kPresentBit | ZOVFormat::kTonalBit | 3;
        else if (event.channel == ZOVFormat::kLegacyNoise)
            event.channel = ZOVFormat::kPresentBit | 3;
        events.push(event);
    }

    int32_t loopEventIndex = -1;
    // Songs older than 1.1 have no loop index and keep -1.
    if (hasEnableFlags && !reader.ReadS32(loopEventIndex)) {
        LogSongProblem(name, "ends before its loop index");
        return false;
    }
    // A jump to an index that names no event would read past the list: it
    // restarts the song instead, as a song without a loop event does.
    const int32_t eventTotal = eventCount > 0 ? eventCount : 0;
    // With 5 events, an index of 5 or of -2 becomes -1; an index from 0 to 4 is kept.
    if (loopEventIndex < -1 || loopEventIndex >= eventTotal) {
        LogSongProblem(name, "loop index names no event; the song loops to its start");
        loopEventIndex = -1;
    }

    int invalidChannels = 0;
    for (uint32_t index = 0; index < events.count; ++index) {
        // Once the present and tonal bits are masked off, any channel number above 3 counts as
        // invalid. Such events are only logged and stay in the list.
        if ((events[index].channel & ~(ZOVFormat::kPresentBit | ZOVFormat::kTonalBit)) > 3)
            ++invalidChannels;
    }
    if (invalidChannels > 0)
        LogSongProblem(name, "has events for channels above 3; their notes and bends are ignored");

    // The output is written only after every read has succeeded, so a failure part way through
    // leaves out exactly as ResetSong set it.
    for (int channel = 0; channel < ZOVTune::kChannelCount; ++channel) {
        out.volume[channel] = volume[channel];
        out.duty[channel] = duty[channel];
    }
    if (hasEnableFlags)
        out.channelMask = uint8_t(enable[0] | enable[1] << 1 | enable[2] << 2 | enable[3] << 3);
    out.events.copyFrom(events);
    out.loopEventIndex = loopEventIndex;
    return true;
}

}  // namespace

bool ReadZOVSong(const uint8_t* bytes, size_t size, int priority, int defaultChannelMask, ZOVTune& out) {
    ResetSong(out, priority, defaultChannelMask);
    if (bytes == nullptr)
        return false;
    SongReader reader(bytes, size);
    // Bytes left after the loop index are not checked and are ignored.
    return ReadSongBody(reader, out, "(memory)");
}

namespace {

void AppendS32(NUtilVector<uint8_t>& out, int32_t value) {
    const uint32_t bits = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push(uint8_t(bits >> shift));
}

}  // namespace

bool EncodeZOVSong(const ZOVTune& song, NUtilVector<uint8_t>& out) {
    out.setSize(0);
    // A loop index the reader would reset to -1 is refused, and out stays empty.
    if (song.loopEventIndex < -1 || (song.loopEventIndex >= 0 && uint32_t(song.loopEventIndex) >= song.events.count))
        return false;
    // The enable bytes and the loop index are always written, which is the layout the reader
    // expects once the version passes VersionAtLeast(major, minor, 1, 1).
    AppendS32(out, 0);  // the header word nobody reads
    AppendS32(out, ZOVFormat::kWrittenMajorVersion);
    AppendS32(out, ZOVFormat::kWrittenMinorVersion);
    for (int channel = 0; channel < ZOVTune::kChannelCount; ++channel) {
        AppendS32(out, song.volume[channel]);
        AppendS32(out, song.duty[channel]);
        // Each channel's enable byte is its mask bit, either 0 or 1.
        out.push(uint8_t((song.channelMask >> channel) & 1));
    }
    AppendS32(out, int32_t(song.events.count));
    for (uint32_t index = 0; index < song.events.count; ++index) {
        const ZOVEvent& event = song.events[index];
        uint32_t timeBits = 0;
        std::memcpy(&timeBits, &event.time, 4);
        AppendS32(out, int32_t(timeBits));
        out.push(event.channel);
        out.push(event.note);
        out.push(event.velocity);
        out.push(event.pitchBend);
        out.push(event.control);
        for (uint8_t spare : event.spare)
            out.push(spare);
    }
    AppendS32(out, song.loopEventIndex);
    return true;
}

bool LoadZOVSong(const char* fileName, int priority, int defaultChannelMask, ZOVTune& out) {
    ResetSong(out, priority, defaultChannelMask);
    char* bytes = nullptr;
    // -1 marks a size the stream manager did not set. Each failure path frees the buffer, and
    // delete[] on nullptr does nothing.
    int size = -1;
    if (fileName == nullptr ||
        !NStreamMgr::GetInstance()->ReadFile(fileName, &bytes, &size, NStreamMgr::LOOKUP_SOURCES, false) ||
        bytes == nullptr || size < 0) {
        delete[] bytes;
        LogSongProblem(fileName, "not found");
        return false;
    }
    SongReader reader(reinterpret_cast<const uint8_t*>(bytes), size_t(size));
    const bool read = ReadSongBody(reader, out, fileName);
    // The events were decoded into their own structures, so the file buffer can be freed once
    // parsing ends.
    delete[] bytes;
    return read;
}
