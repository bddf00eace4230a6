#pragma once
// What a running program tells the tests that drive it, so that they follow
// its frames instead of the clock. Only when the environment variable
// QV_TEST_REPORT names a file (read once; players never set it): after every
// frame the file is replaced by a few "name value" lines:
//
//     frame 412          frames drawn since the start
//     steps 1240         fixed steps run (a paused frame runs one of length 0)
//     clock 13.733       the engine clock, seconds
//     paused 1
//     console 0          1 while the console is open
//     menus 2            pages on the menu stack
//     fade 0             the menus' fade: 0 none, 1 in, 2 out
//     selected 1         the top page's selected widget (-1 for none or no page)
//     keys 40:3 225:1    keys down (SDL scancodes) and the frames each has been
//     gated 0            1 while the program waits at the gate after this frame
//
// and, before "gated", the lines a layer above adds (SetExtraLines: the game
// tells where its player stands).
//
// The file is written beside and renamed over, so a reader never sees half.
//
// The gate: while a file of the report's name plus ".gate" holds a frame
// number the program has reached, it waits after that frame, reading no
// events and drawing nothing, until the number grows or the file goes. A
// test parks the program there to press or release a key between two of its
// frames and steps it one frame at a time, so a key is down for the frames
// the test asked for however slowly the test itself gets to run (a tap held
// for the key repeat's delay would move a menu twice).

#include <cstdint>
#include <string>

struct NTestReportFrame {
    int32_t fixedSteps = 0;  // of this frame
    float engineClock = 0.0f;
    bool paused = false;
    bool consoleOpen = false;
};

namespace NTestReport {

// True when QV_TEST_REPORT is set.
bool IsEnabled();
// At the end of every frame: writes the report, then waits at the gate
// while it is closed.
void EndFrame(const NTestReportFrame& frame);

// Appends "name value" lines, each ending in a newline, to every report
// from then on; null adds none.
using ExtraLines = void (*)(std::string& lines);
void SetExtraLines(ExtraLines source);

}  // namespace NTestReport
