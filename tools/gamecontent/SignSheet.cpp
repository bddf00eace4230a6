// Painted signs: the sign letters, the sign list, and the sheet drawn from
// them (SignSheet.h).

#include "tools/gamecontent/SignSheet.h"

#include <algorithm>

#include "tools/contentgen/PixelArt.h"

namespace gamecontent {

namespace {

// Each letter has a 6 x 8 pixel cell and there are 13 cells to a row, so the letters picture must
// be 78 x 16. The letter itself fills at most the top-left 5 x 7 of its cell, and letters stand
// one pixel apart.
constexpr int kCellWidth = 6;
constexpr int kCellHeight = 8;
constexpr int kLettersPerRow = 13;
constexpr int kLetterMaxWidth = 5;
constexpr int kLetterHeight = 7;
constexpr int kSpaceWidth = 2;
constexpr int kLetterGap = 1;
// Rim and margin on each side of the lines.
constexpr int kBorder = 2;
// A line takes its 7 rows of letter plus one blank row, so the lines of a sign start 8 pixels
// apart.
constexpr int kLinePitch = kLetterHeight + 1;
// A sheet bigger than this is a typing error, not a texture.
constexpr int kMaxSheetSide = 2048;

// Letters are laid out in reading order across the rows. For example, index 14 ('O') is in row 1,
// column 1, so its cell starts at left 6 and top 8.
int CellLeft(int index) { return (index % kLettersPerRow) * kCellWidth; }
int CellTop(int index) { return (index / kLettersPerRow) * kCellHeight; }

// Pixels from the line's first letter to its last; -1 for a character the
// letters lack.
int LineWidth(const std::string& line, const SignLetters& letters) {
    // Each character adds its width plus one gap, and the gap after the last is taken off at the
    // end. For example, "AB" with widths 5 and 4 gives (5+1)+(4+1)-1 = 10. An empty line also
    // comes out as -1, the same as a refused character.
    int width = 0;
    for (char c : line) {
        if (c == ' ')
            width += kSpaceWidth + kLetterGap;
        else if (c >= 'A' && c <= 'Z')
            width += letters.widths[c - 'A'] + kLetterGap;
        else
            return -1;
    }
    return width - kLetterGap;
}

// Touching counts: a sprite drawn a texel off shows its neighbour's rim.
bool TooClose(const PaintedSign& a, const PaintedSign& b) {
    // The comparisons include the far edge (x + width, not x + width - 1), so boxes that merely
    // touch count as too close. For example, a at x 0 with width 10 covers columns 0..9: b at x 10
    // is refused and b at x 11 passes, which leaves column 10 clear.
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Only the keyword and exactly six hex digits are accepted. The alpha is forced opaque, giving
// 0xFFRRGGBB.
bool ParseColour(const std::vector<std::string>& words, uint32_t& out) {
    uint32_t rgb = 0;
    if (words.size() != 2 || words[1].size() != 6 || !ParseHex32(words[1], rgb))
        return false;
    out = 0xFF000000u | rgb;
    return true;
}

}  // namespace

// A pixel counts as drawn when its alpha byte is nonzero. A letter's width is its rightmost drawn
// column plus one. A drawn pixel in the cell's sixth column or eighth row refuses the whole set.
bool LoadSignLetters(const std::string& pxaPath, SignLetters& out, SourceProblem& problem) {
    std::string error;
    if (!contentgen::LoadPixelArt(pxaPath, out.cells, error))
        return problem.Set(pxaPath, 0, error);
    if (out.cells.width != kLettersPerRow * kCellWidth || out.cells.height != 2 * kCellHeight)
        return problem.Set(pxaPath, 0, "the sign letters are 13 x 2 cells of 6 x 8 pixels");
    for (int index = 0; index < 26; ++index) {
        int width = 0;
        for (int y = 0; y < kCellHeight; ++y) {
            for (int x = 0; x < kCellWidth; ++x) {
                if ((out.cells.Get(CellLeft(index) + x, CellTop(index) + y) >> 24) == 0)
                    continue;
                if (x >= kLetterMaxWidth || y >= kLetterHeight)
                    return problem.Set(pxaPath, 0,
                                       std::string("the letter ") + char('A' + index) + " runs past its 5 x 7 pixels");
                width = std::max(width, x + 1);
            }
        }
        // Every letter must have at least one drawn pixel; otherwise a width of 0 would be
        // recorded.
        if (width == 0)
            return problem.Set(pxaPath, 0, std::string("the letter ") + char('A' + index) + " is blank");
        out.widths[index] = width;
    }
    return true;
}

bool ReadSignSheet(const std::string& path, const SignLetters& letters, SignSheet& out, SourceProblem& problem) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return problem.Set(path, 0, "cannot be read");
    // Clears the result so that nothing is left from an earlier read into the same sheet.
    out = SignSheet();
    bool sized = false;
    // Tracks whether the frame, field and letter colours (in that order) have been given; all
    // three are required at the end.
    bool coloured[3] = {};
    for (size_t index = 0; index < lines.size(); ++index) {
        const int lineNumber = int(index) + 1;
        const std::string line = Trim(lines[index]);
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> words = SplitWords(line);
        if (words[0] == "size") {
            if (words.size() != 3 || !ParseInt(words[1], out.width) || !ParseInt(words[2], out.height) ||
                out.width <= 0 || out.height <= 0 || out.width > kMaxSheetSide || out.height > kMaxSheetSide)
                return problem.Set(path, lineNumber, "size takes a width and a height of 1 to 2048 pixels");
            sized = true;
        } else if (words[0] == "frame" || words[0] == "field" || words[0] == "letter") {
            // Maps the keyword to index 0, 1 or 2, which selects both its flag in coloured and its
            // colour field.
            const int which = words[0] == "frame" ? 0 : words[0] == "field" ? 1 : 2;
            uint32_t* colours[3] = {&out.frame, &out.field, &out.letter};
            if (!ParseColour(words, *colours[which]))
                return problem.Set(path, lineNumber, words[0] + " takes one colour RRGGBB");
            coloured[which] = true;
        } else if (words[0] == "sign") {
            // The size must come first because each sign is bounds-checked against the sheet as
            // soon as it is read.
            if (!sized)
                return problem.Set(path, lineNumber, "a sign before the sheet's size");
            PaintedSign sign;
            sign.sourceLine = lineNumber;
            if (words.size() < 4 || !ParseInt(words[1], sign.x) || !ParseInt(words[2], sign.y))
                return problem.Set(path, lineNumber, "a sign takes its corner X Y and its words");
            // The words as written, blanks between them kept single.
            std::string text = words[3];
            for (size_t word = 4; word < words.size(); ++word)
                text += " " + words[word];
            // Splits the text at each '/' and trims each piece. An empty piece, as in "A//B" or a
            // trailing slash, is refused.
            size_t start = 0;
            int widest = 0;
            while (true) {
                const size_t slash = text.find('/', start);
                const std::string signLine =
                    Trim(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
                const int width = LineWidth(signLine, letters);
                if (signLine.empty() || width < 0)
                    return problem.Set(path, lineNumber,
                                       "\"" + signLine + "\": a sign's lines hold the letters A to Z and blanks");
                widest = std::max(widest, width);
                sign.lines.push_back(signLine);
                if (slash == std::string::npos)
                    break;
                start = slash + 1;
            }
            // Even sizes: a sign centred on a whole pixel then has its edges on
            // whole pixels too. The spare column goes right, the spare row
            // under the last line.
            sign.width = widest + 2 * kBorder;
            // Rounds up to even. For example, a widest line of 25 gives 25 + 4 = 29, which becomes
            // 30.
            sign.width += sign.width % 2;
            sign.height = int(sign.lines.size()) * kLinePitch - 1 + 2 * kBorder;
            // For example, two lines give 2*8 - 1 + 4 = 19, which becomes 20.
            sign.height += sign.height % 2;
            if (sign.x < 0 || sign.y < 0 || sign.x + sign.width > out.width || sign.y + sign.height > out.height)
                return problem.Set(path, lineNumber,
                                   "the sign (" + std::to_string(sign.width) + " x " + std::to_string(sign.height) +
                                       ") runs off the sheet");
            // Each new sign is checked only against the ones before it, so every pair is checked
            // once. The message names the earlier sign's line.
            for (const PaintedSign& other : out.signs) {
                if (TooClose(sign, other))
                    return problem.Set(path, lineNumber,
                                       "the sign touches the sign of line " + std::to_string(other.sourceLine));
            }
            out.signs.push_back(sign);
        } else {
            return problem.Set(path, lineNumber, "unknown word \"" + words[0] + "\"");
        }
    }
    if (!sized || !coloured[0] || !coloured[1] || !coloured[2])
        return problem.Set(path, 0, "needs the sheet's size and the frame, field and letter colours");
    return true;
}

contentgen::Picture DrawSignSheet(const SignSheet& sheet, const SignLetters& letters) {
    // The picture starts fully transparent (0), so everything outside the signs stays clear.
    contentgen::Picture picture(sheet.width, sheet.height, 0);
    for (const PaintedSign& sign : sheet.signs) {
        picture.FillRect(sign.x, sign.y, sign.width, sign.height, sheet.frame);
        // The field is inset one pixel, which leaves a one-pixel frame rim. The second border
        // pixel (the margin) is painted in the field colour.
        picture.FillRect(sign.x + 1, sign.y + 1, sign.width - 2, sign.height - 2, sheet.field);
        const int innerWidth = sign.width - 2 * kBorder;
        for (size_t row = 0; row < sign.lines.size(); ++row) {
            const std::string& line = sign.lines[row];
            // Centred; an odd spare pixel goes to the right.
            int x = sign.x + kBorder + (innerWidth - LineWidth(line, letters)) / 2;
            const int top = sign.y + kBorder + int(row) * kLinePitch;
            for (char c : line) {
                if (c == ' ') {
                    x += kSpaceWidth + kLetterGap;
                    continue;
                }
                // Lines hold only A to Z and blanks, because ReadSignSheet refuses anything else.
                const int index = c - 'A';
                for (int y = 0; y < kLetterHeight; ++y) {
                    // Only columns within the letter's measured width are copied. Undrawn pixels
                    // leave the field colour showing.
                    for (int column = 0; column < letters.widths[index]; ++column) {
                        if ((letters.cells.Get(CellLeft(index) + column, CellTop(index) + y) >> 24) != 0)
                            picture.Set(x + column, top + y, sheet.letter);
                    }
                }
                // Advances by the letter's own width plus the one-pixel gap, matching how
                // LineWidth measures.
                x += letters.widths[index] + kLetterGap;
            }
        }
    }
    return picture;
}

}  // namespace gamecontent
