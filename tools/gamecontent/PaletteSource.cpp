// Palette sources and indexed pixel art (see PaletteSource.h).

#include "tools/gamecontent/PaletteSource.h"

#include "engine/renderer/Image.h"
#include "tools/contentgen/PixelArt.h"

namespace gamecontent {

// Linear scan returning the first index whose 0xRRGGBB colour matches, or -1.
int PaletteSource::Find(uint32_t rgb) const {
    for (size_t index = 0; index < entries.size(); ++index) {
        if (entries[index] == rgb)
            return int(index);
    }
    return -1;
}

bool LoadPaletteSource(const std::string& path, PaletteSource& out, SourceProblem& problem) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return problem.Set(path, 0, "cannot be read");
    out.entries.clear();
    std::vector<bool> named;
    for (size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const int lineNumber = int(lineIndex) + 1;
        const std::vector<std::string> words = SplitWords(lines[lineIndex]);
        // Blank lines and lines whose first word starts with '#' are skipped.
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words[0] == "entries") {
            int count = 0;
            // Exactly one "entries" line is allowed, before any colour, and its count must equal
            // kPaletteEntries; every entry starts at 0 until named.
            if (!out.entries.empty() || words.size() != 2 || !ParseInt(words[1], count) || count != kPaletteEntries)
                return problem.Set(path, lineNumber, "expected one \"entries 256\" before the colours");
            out.entries.assign(size_t(count), 0);
            named.assign(size_t(count), false);
            continue;
        }
        uint32_t index = 0;
        uint32_t colour = 0;
        // A colour line is "INDEX RRGGBB" in hex, e.g. "1F 5C94FC" sets entry 31 to 0x5C94FC;
        // further words are ignored, and the format is checked before the "entries first" rule.
        if (words.size() < 2 || words[1].size() != 6 || !ParseHex32(words[0], index) || !ParseHex32(words[1], colour))
            return problem.Set(path, lineNumber, "expected \"INDEX RRGGBB\" in hexadecimal");
        if (out.entries.empty())
            return problem.Set(path, lineNumber, "\"entries N\" must come first");
        if (index >= out.entries.size())
            return problem.Set(path, lineNumber, "index beyond the entry count");
        // named tracks which indices are set, so a repeated index fails instead of overwriting.
        if (named[index])
            return problem.Set(path, lineNumber, "entry named twice");
        named[index] = true;
        out.entries[index] = colour;
    }
    if (out.entries.empty())
        return problem.Set(path, 0, "no \"entries N\" line");
    return true;
}

bool MakeIndexedImage(const PaletteSource& palette, int width, int height, NBitmapImage& image) {
    if (!image.Create(width, height, 1, -1))
        return false;
    // Copies no more entries than the image holds, four bytes each with the lowest byte first:
    // 0x5C94FC gives FC, 94, 5C, then 0.
    for (size_t index = 0; index < palette.entries.size() && int(index) < image.paletteEntryCount; ++index) {
        const uint32_t rgb = palette.entries[index];
        image.palette[index * 4 + 0] = uint8_t(rgb);
        image.palette[index * 4 + 1] = uint8_t(rgb >> 8);
        image.palette[index * 4 + 2] = uint8_t(rgb >> 16);
        image.palette[index * 4 + 3] = 0;
    }
    return true;
}

namespace {

// The line of the pixel art that declares the colour (0 when none does).
int FindColourLine(const std::string& pxaPath, uint32_t argb) {
    // Scans only up to the "pixels" line; a match needs at least three words, "color" first and
    // the colour in hex last, and the result is 1-based.
    std::vector<std::string> lines;
    if (!ReadLines(pxaPath, lines))
        return 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::vector<std::string> words = SplitWords(lines[index]);
        uint32_t value = 0;
        if (words.size() >= 3 && words[0] == "color" && ParseHex32(words.back(), value) && value == argb)
            return int(index) + 1;
        if (!words.empty() && words[0] == "pixels")
            break;
    }
    return 0;
}

}  // namespace

bool IndexPicture(const contentgen::Picture& picture, const PaletteSource& palette, NBitmapImage& image,
                  std::string& error, uint32_t& refused) {
    // The mask index is the entry for kMaskColour, -1 when the palette has none.
    const int mask = palette.Find(kMaskColour);
    refused = 0;
    if (!MakeIndexedImage(palette, picture.width, picture.height, image)) {
        error = "the picture is too large";
        return false;
    }
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t argb = picture.Get(x, y);
            int index = -1;
            // Fully transparent pixels map to the mask entry and fully opaque ones to the entry of
            // their colour; a partly transparent pixel such as 0x80FF0000 finds no index and
            // fails.
            if ((argb >> 24) == 0)
                index = mask;
            else if ((argb >> 24) == 0xFF)
                index = palette.Find(argb & 0xFFFFFF);
            if (index < 0) {
                char text[96];
                snprintf(text, sizeof(text), "colour %08X is no entry of the palette%s", argb,
                         (argb >> 24) == 0 ? " (it has no mask entry FF00FF)" : "");
                error = text;
                // The first refused pixel stops indexing, and its colour goes back so the caller
                // can find the line declaring it.
                refused = argb;
                return false;
            }
            image.SetPixel8(x, y, uint8_t(index));
        }
    }
    return true;
}

bool IndexPixelArt(const std::string& pxaPath, const PaletteSource& palette, NBitmapImage& image,
                   SourceProblem& problem) {
    contentgen::Picture picture;
    std::string error;
    if (!contentgen::LoadPixelArt(pxaPath, picture, error))
        return problem.Set(pxaPath, 0, error);
    uint32_t refused = 0;
    if (!IndexPicture(picture, palette, image, error, refused))
        return problem.Set(pxaPath, refused != 0 ? FindColourLine(pxaPath, refused) : 0, error);
    return true;
}

}  // namespace gamecontent
