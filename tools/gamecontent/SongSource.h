#pragma once
// Chip songs as a readable note list (".song"), made into ".yms" files with
// the engine's song writer (EncodeZOVSong, engine/audio/ZuvuvEvedoSong.h).
//
//   # a comment
//   tempo 0.125            seconds per step (default 1)
//   volume 15 15 15 15     channel volumes 0..15 (default 15)
//   duty 2 1 2 2           pulse duty codes 0..3 (default 2)
//   channels 1 1 1 1       channel enables (default all on)
//   0  0  C5  100          step, channel, note, velocity (0..127)
//   0  1  E4  90  -8       ... and a pitch bend, -64..63 (32ths of a semitone)
//   2  0  -                note off
//   2  3  38  110          channel 3 plays noise drums by MIDI note 35..81;
//   2  3t C3  80           "3t" plays tonal noise at the note's pitch
//   3  3  -                a note, drums too, sounds until its note off
//   loopstart              the next event is where the song loops to
//   8  loop                jump back to the loop start (or the beginning)
//   8  end                 the song ends
//
// Notes are names (C, C#, Db ... B with an octave, C4 = MIDI 60) or MIDI
// numbers 0..127. Events must come in time order.

#include <string>

#include "engine/foundation/UtilVector.h"
#include "tools/gamecontent/SourceText.h"

class ZOVTune;

namespace gamecontent {

bool ReadSongSource(const std::string& path, ZOVTune& out, SourceProblem& problem);
bool WriteSong(const std::string& path, const std::string& outPath, SourceProblem& problem);

}  // namespace gamecontent
