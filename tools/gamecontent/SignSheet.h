#pragma once
// Painted signs (".signs"): a sheet of word signs drawn in the sign letters,
// so that a sign's words are text in the source and every sign is lettered
// alike.
//
//   # a comment
//   size 128 208               the sheet's width and height in pixels
//   frame C05B00               the colours RRGGBB of the sign's rim, of its
//   field 752A00               painted field and of its letters
//   letter FFD979
//   sign 0 0 OLD ARCADIA       a sign with its top-left corner at (0, 0);
//   sign 0 11 OLD/ARCADIA      "/" starts a new line of letters
//
// A sign is a one-pixel rim around a field with a pixel of margin around its
// lines, each line centred: 4 + the widest line wide, 4 + 8 a line - 1 tall,
// each rounded up to an even number (so that a sign centred on a whole pixel
// has its edges on whole pixels). Signs must lie inside the sheet with a
// clear pixel between any two (a sprite drawn a texel off then shows
// nothing of its neighbour); the sheet around them is transparent.
//
// The letters (fonts/signletters.pxa) are 6 x 8 cells, A to M in the top row,
// N to Z under it, each letter drawn from the cell's top-left corner and at
// most 5 x 7; a letter is as wide as its rightmost drawn column, and letters
// stand one pixel apart. A space is two blank columns.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/contentgen/Picture.h"
#include "tools/gamecontent/SourceText.h"

namespace gamecontent {

struct SignLetters {
    contentgen::Picture cells;
    int widths[26] = {};
};

bool LoadSignLetters(const std::string& pxaPath, SignLetters& out, SourceProblem& problem);

struct PaintedSign {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::string> lines;
    int sourceLine = 0;
};

struct SignSheet {
    int width = 0;
    int height = 0;
    uint32_t frame = 0;
    uint32_t field = 0;
    uint32_t letter = 0;
    std::vector<PaintedSign> signs;
};

// Reads the sign list and measures every sign with the letters; refuses a
// sign with a character the letters lack, outside the sheet or over another.
bool ReadSignSheet(const std::string& path, const SignLetters& letters, SignSheet& out, SourceProblem& problem);

// The sheet as a picture, 0xAARRGGBB.
contentgen::Picture DrawSignSheet(const SignSheet& sheet, const SignLetters& letters);

}  // namespace gamecontent
