// Text pixel art reader (see PixelArt.h).

#include "tools/contentgen/PixelArt.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace contentgen {

namespace {

// A picture may be at most 4096 characters on each side and each character at most 16 x 16 pixels.
constexpr int kMaxScale = 16;
constexpr size_t kMaxSide = 4096;

// Accepts exactly eight hex digits in either case, shifting in four bits per digit with the most
// significant first, so "FF000080" becomes 0xFF000080; out is untouched on failure.
bool ParseHexColor(const std::string& text, uint32_t& out) {
    if (text.size() != 8)
        return false;
    uint32_t value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value << 4 | uint32_t(digit);
    }
    out = value;
    return true;
}

// Trailing carriage returns, spaces and tabs go, so lines with CRLF endings parse; leading spaces
// are kept, as in a pixel row they count as characters.
std::string StripLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

}  // namespace

// Keyword lines come first; after "pixels" every non-blank line is a picture row, so neither
// comments nor keywords are recognised there and '#' is just a pixel character.
bool ParsePixelArt(const std::string& text, Picture& out, std::string& error) {
    std::map<char, uint32_t> colors;
    std::vector<std::string> rows;
    int scale = 1;
    bool inPixels = false;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        line = StripLineEnd(line);
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (inPixels) {
            if (line.empty())
                continue;
            for (const char c : line) {
                if (colors.count(c) == 0) {
                    error = where + "the character '" + std::string(1, c) + "' has no colour";
                    return false;
                }
            }
            // Every row must match the first one's length.
            if (!rows.empty() && line.size() != rows.front().size()) {
                error = where + "the row is " + std::to_string(line.size()) + " characters long, not " +
                        std::to_string(rows.front().size());
                return false;
            }
            // The check comes before the push, so the 4097th row is refused.
            if (line.size() > kMaxSide || rows.size() >= kMaxSide) {
                error = where + "the picture is too large";
                return false;
            }
            rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "pixels") {
            inPixels = true;
        } else if (keyword == "scale") {
            // A later scale line replaces an earlier one.
            if (!(words >> scale) || scale < 1 || scale > kMaxScale) {
                error = where + "the scale must be 1 to " + std::to_string(kMaxScale);
                return false;
            }
        } else if (keyword == "color") {
            // "color C AARRGGBB": the character is the one after "color ", so
            // '#' and '.' serve as well as letters.
            uint32_t value = 0;
            // "color" takes indices 0 to 4, so index 5 must be a space, index 6 is the character,
            // and the hex starts after any further spaces. Example: "color w FFFFFFFF" gives 'w'
            // and hex " FFFFFFFF" with digits at 1. Redeclaring a character overwrites its colour.
            const std::string hex = line.size() > 7 ? line.substr(7) : std::string();
            const size_t digits = hex.find_first_not_of(' ');
            if (line.size() < 8 || line[5] != ' ' || digits == std::string::npos ||
                !ParseHexColor(hex.substr(digits), value)) {
                error = where + "expected \"color C AARRGGBB\"";
                return false;
            }
            colors[line[6]] = value;
        } else {
            error = where + "unknown word \"" + keyword + "\"";
            return false;
        }
    }
    if (rows.empty()) {
        error = "no pixels";
        return false;
    }
    const int width = int(rows.front().size());
    const int height = int(rows.size());
    out = Picture(width * scale, height * scale, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Every character was checked against colors when its row was read, so this lookup
            // finds its colour.
            const uint32_t color = colors[rows[size_t(y)][size_t(x)]];
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx)
                    out.Set(x * scale + dx, y * scale + dy, color);
            }
        }
    }
    return true;
}

// Binary mode hands carriage returns through unchanged for the parser to strip; parse errors get
// the path in front.
bool LoadPixelArt(const std::string& path, Picture& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!ParsePixelArt(text.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace contentgen
