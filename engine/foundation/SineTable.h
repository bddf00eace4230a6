#pragma once
// The engine's sine table: 256 entries over one period, entry i being
// sin(2 pi i / 256), read with linear interpolation between entries. Text
// carets blink by it.

// Entries per period.
constexpr int kSineTableSize = 256;

// The table at a position counted in entries (any value: it wraps), between
// the entry below and the next one.
float SampleSineTable(float position);

// A text caret's blink, the seconds since the last edit or cursor move given:
// shown for the first pi/16 s, then on and off every pi/8 s (cos(8 t) > 0).
bool IsCaretBlinkOn(float secondsSinceEdit);
