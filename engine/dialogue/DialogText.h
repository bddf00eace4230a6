#pragma once
// Text helpers of the dialogue. Searches and edits step over inline glyph
// escapes, whose id bytes may be zero or look like any character, so that
// neither a "[" inside an escape nor a zero byte cuts a line short. Printf
// formats that come from data (definitions and strings a user's "Mods/" may
// hold) are checked before they are used.

#include <cstdint>

#include "engine/foundation/String.h"

// Byte offset of pattern at or after start, outside glyph escapes, or -1.
int FindOutsideGlyphs(const NString& text, const char* pattern, int start);
// The text with count bytes from start replaced; every byte kept.
NString SpliceText(const NString& text, int start, int count, const NString& replacement);
// The text with transform applied to each run between glyph escapes; the
// escapes stay as they are.
NString TransformPlainRuns(const NString& text, NString (NString::*transform)() const);

enum class DialogValueKind { Integer, Float };

// Widths and precisions above this are refused: a format may not ask for
// megabytes of padding.
constexpr int kMaxFormatFieldWidth = 999;

// True when the format holds exactly one conversion, and it takes a value of
// the kind (d i o u x X for integers, f F e E g G a A for floats) with at most
// flags, a width and a precision: no "*", no "%n", no length modifier. "%%"
// is text.
bool IsSingleValueFormat(const char* format, DialogValueKind kind);
// The value written with a format that passed the check.
NString FormatCheckedInt(const char* format, int32_t value);
NString FormatCheckedFloat(const char* format, double value);
