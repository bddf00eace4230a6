// Song note lists (see SongSource.h).

#include "tools/gamecontent/SongSource.h"

#include "engine/audio/ZuvuvEvedoSong.h"

namespace gamecontent {

namespace {

// MIDI number of a note name ("C4" = 60, "F#3", "Bb2"), or of a plain number.
bool ParseNote(const std::string& text, int& out) {
    // A plain number is tried first, so "60" is taken as a number and not as a note name.
    if (ParseInt(text, out))
        return out >= 0 && out <= 127;
    // Semitones above C for each letter A to G.
    static const int kOffsets[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G')
        return false;
    // For example, "F#3" gives 5 + 1 = 6 at octave 3, so (3+1)*12 + 6 = 54. "Cb4" gives -1 + 60 =
    // 59. text[1] is always present, because at least two characters were required.
    int note = kOffsets[text[0] - 'A'];
    size_t position = 1;
    if (text[position] == '#') {
        ++note;
        ++position;
    } else if (text[position] == 'b') {
        --note;
        ++position;
    }
    int octave = 0;
    if (!ParseInt(text.substr(position), octave))
        return false;
    out = (octave + 1) * 12 + note;
    return out >= 0 && out <= 127;
}

// Requires the keyword plus exactly four values, one per channel, each within low..high inclusive.
bool ParseFour(const std::vector<std::string>& words, int low, int high, int32_t (&out)[ZOVTune::kChannelCount]) {
    if (words.size() != 5)
        return false;
    for (int channel = 0; channel < ZOVTune::kChannelCount; ++channel) {
        int value = 0;
        if (!ParseInt(words[size_t(channel) + 1], value) || value < low || value > high)
            return false;
        out[channel] = value;
    }
    return true;
}

}  // namespace

bool ReadSongSource(const std::string& path, ZOVTune& out, SourceProblem& problem) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return problem.Set(path, 0, "cannot be read");
    // Starts from a fresh tune, so nothing is left from an earlier read.
    out = ZOVTune();
    // Seconds per step. Each event's time uses the tempo set at its line, so a later tempo line
    // changes only the events after it.
    float tempo = 1.0f;
    int lastStep = 0;
    bool loopPending = false;
    bool ended = false;
    for (size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const int lineNumber = int(lineIndex) + 1;
        const std::vector<std::string> words = SplitWords(lines[lineIndex]);
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string& word = words[0];
        // Once an end or loop event is read, any further line except blanks and comments is
        // refused.
        if (ended)
            return problem.Set(path, lineNumber, "nothing may follow the end");
        if (word == "tempo") {
            if (words.size() != 2 || !ParseFloat(words[1], tempo) || !(tempo > 0.0f))
                return problem.Set(path, lineNumber, "expected \"tempo SECONDS\" above 0");
            continue;
        }
        if (word == "volume" || word == "duty") {
            const bool volume = word == "volume";
            if (!ParseFour(words, 0, volume ? 15 : 3, volume ? out.volume : out.duty))
                return problem.Set(path, lineNumber, volume ? "expected four volumes 0..15" : "expected four duty codes 0..3");
            continue;
        }
        if (word == "channels") {
            int32_t enables[ZOVTune::kChannelCount] = {};
            if (!ParseFour(words, 0, 1, enables))
                return problem.Set(path, lineNumber, "expected four channel enables, 0 or 1");
            // One bit per channel, channel 0 lowest. For example, "channels 1 0 1 1" gives 1|4|8 =
            // 13.
            out.channelMask = uint8_t(enables[0] | enables[1] << 1 | enables[2] << 2 | enables[3] << 3);
            continue;
        }
        if (word == "loopstart") {
            loopPending = true;
            continue;
        }
        int step = 0;
        // Any other first word must be a step number.
        if (!ParseInt(word, step) || step < 0)
            return problem.Set(path, lineNumber, "unknown word \"" + word + "\"");
        if (step < lastStep)
            return problem.Set(path, lineNumber, "events must come in time order");
        lastStep = step;
        ZOVEvent event;
        // For example, step 16 at tempo 0.125 gives a time of 2.0 seconds.
        event.time = float(step) * tempo;
        // A control event carries only the present bit in its channel.
        event.channel = ZOVFormat::kPresentBit;
        if (words.size() == 2 && (words[1] == "end" || words[1] == "loop")) {
            // A loop is the end control with its low bit set.
            event.control = words[1] == "end" ? ZOVFormat::kControlEnd : uint8_t(ZOVFormat::kControlEnd | 1);
            ended = true;
        } else {
            if (words.size() < 3 || words.size() > 5)
                return problem.Set(path, lineNumber, "expected \"STEP CHANNEL NOTE VELOCITY [BEND]\"");
            std::string channelWord = words[1];
            // "3t" means channel 3 with the tonal bit set.
            const bool tonal = channelWord == "3t";
            int channel = 0;
            if (!tonal && (!ParseInt(channelWord, channel) || channel < 0 || channel > 3))
                return problem.Set(path, lineNumber, "the channel is 0, 1, 2, 3 or 3t");
            if (tonal)
                channel = 3;
            event.channel = uint8_t(ZOVFormat::kPresentBit | (tonal ? ZOVFormat::kTonalBit : 0) | channel);
            int note = 0;
            int velocity = 0;
            // A note off ("-") keeps note and velocity at 0, but both are still marked present
            // below.
            if (words[2] == "-") {
                if (words.size() != 3)
                    return problem.Set(path, lineNumber, "a note off takes nothing more");
            } else {
                if (!ParseNote(words[2], note))
                    return problem.Set(path, lineNumber, "unknown note \"" + words[2] + "\"");
                if (words.size() < 4 || !ParseInt(words[3], velocity) || velocity < 0 || velocity > 127)
                    return problem.Set(path, lineNumber, "the velocity must be 0..127");
                // On channel 3 without the tonal bit, notes are limited to 35..81.
                if (channel == 3 && !tonal && (note < 35 || note > 81))
                    return problem.Set(path, lineNumber, "noise drums are notes 35..81");
            }
            event.note = uint8_t(ZOVFormat::kPresentBit | note);
            event.velocity = uint8_t(ZOVFormat::kPresentBit | velocity);
            if (words.size() == 5) {
                int bend = 0;
                if (!ParseInt(words[4], bend) || bend < -64 || bend > 63)
                    return problem.Set(path, lineNumber, "the bend must be -64..63");
                // The bend is stored offset by 64, so -64..63 becomes 0..127.
                event.pitchBend = uint8_t(ZOVFormat::kPresentBit | (bend + 64));
            }
        }
        if (loopPending) {
            // The count before the push is this event's index, so the loop starts at the first
            // event after the loopstart line.
            out.loopEventIndex = int32_t(out.events.count);
            loopPending = false;
        }
        out.events.push(event);
    }
    if (!ended)
        return problem.Set(path, 0, "the song needs an \"end\" or \"loop\" event");
    if (loopPending)
        return problem.Set(path, 0, "\"loopstart\" has no event after it");
    return true;
}

// Reads, encodes and writes the song. Each failure is reported against the source path, and the
// output path is named when writing fails.
bool WriteSong(const std::string& path, const std::string& outPath, SourceProblem& problem) {
    ZOVTune song;
    if (!ReadSongSource(path, song, problem))
        return false;
    NUtilVector<uint8_t> bytes;
    if (!EncodeZOVSong(song, bytes))
        return problem.Set(path, 0, "the song does not fit the file format");
    if (!WriteOutput(outPath, bytes))
        return problem.Set(path, 0, "cannot write " + outPath);
    return true;
}

}  // namespace gamecontent
