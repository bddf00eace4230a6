// The game's fonts and drawn pictures (see GamePictures.h).

#include "tools/gamecontent/GamePictures.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/renderer/Image.h"
#include "tools/contentgen/BitmapFont.h"
#include "tools/contentgen/EngineTextures.h"
#include "tools/contentgen/FontSheet.h"
#include "tools/contentgen/Picture.h"
#include "tools/contentgen/PixelArt.h"
#include "tools/gamecontent/PaletteSource.h"

namespace gamecontent {

namespace {

using contentgen::BitmapFont;
using contentgen::Picture;

constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 224;
constexpr int kTile = 8;
constexpr int kSmallFontHeight = 8;
constexpr int kGuillemetWidth = 5;
constexpr int kLargeFontHeight = 32;
constexpr int kAttractPictures = 7;
// The attract pictures' caption row: below the title logo, which covers
// frame rows 26 to 108, and above the "Press Enter" prompt from row 176. The
// caption is written twice the font's size on a black band, which stays
// black where the snow and the menus' backdrop grey the picture, so the
// white letters keep their contrast while the picture fades in and out.
constexpr int kCaptionY = 114;
constexpr int kCaptionScale = 2;
constexpr int kCaptionPadding = 3;

// Colours of the art palette the drawings use (0xAARRGGBB).
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kSky = 0xFF47ACFF;
constexpr uint32_t kYellow = 0xFFFFA200;
constexpr uint32_t kRed = 0xFFF32A00;

// A fixed pseudo-random sequence: the same pictures on every run.
struct Noise {
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int limit) { return int(Next() % uint32_t(limit)); }
};

struct Writer {
    const std::string& outFolder;
    const PaletteSource& palette;
    SourceProblem& problem;

    bool Dds(const char* name, const Picture& picture) {
        if (!contentgen::WriteFileAtomically(outFolder + "/" + name, contentgen::EncodeDDS(picture)))
            return problem.Set(outFolder + "/" + name, 0, "cannot be written");
        return true;
    }

    bool Bytes(const char* name, const NUtilVector<uint8_t>& bytes) {
        if (!WriteOutput(outFolder + "/" + name, bytes))
            return problem.Set(outFolder + "/" + name, 0, "cannot be written");
        return true;
    }

    // A 24-bit BMP of the picture (alpha dropped).
    bool Bmp24(const char* name, const Picture& picture) {
        NBitmapImage image;
        NUtilVector<uint8_t> bytes;
        if (!image.Create(picture.width, picture.height, 3, -1))
            return problem.Set(name, 0, "the picture is too large");
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t argb = picture.Get(x, y);
                // The image keeps 0x00BBGGRR for 3-byte pixels.
                image.SetPixel(x, y, ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
            }
        }
        return image.EncodeBMP(bytes) && Bytes(name, bytes);
    }

    // An 8-bit BMP: every opaque colour must be a palette entry; clear
    // pixels take the mask entry.
    bool Bmp8(const char* name, const Picture& picture) {
        NBitmapImage image;
        NUtilVector<uint8_t> bytes;
        if (!MakeIndexedImage(palette, picture.width, picture.height, image))
            return problem.Set(name, 0, "the picture is too large");
        const int mask = palette.Find(kMaskColour);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t argb = picture.Get(x, y);
                const int index = (argb >> 24) == 0 ? mask : palette.Find(argb & 0xFFFFFF);
                if (index < 0) {
                    char text[80];
                    snprintf(text, sizeof(text), "drawn colour %08X is no entry of the palette", argb);
                    return problem.Set(name, 0, text);
                }
                image.SetPixel8(x, y, uint8_t(index));
            }
        }
        return image.EncodeBMP(bytes) && Bytes(name, bytes);
    }
};

// One 8 x 8 tile (or any cell) of a sheet drawn at (x, y).
void DrawCell(Picture& target, const Picture& sheet, int column, int row, int width, int height, int x, int y) {
    for (int dy = 0; dy < height; ++dy) {
        for (int dx = 0; dx < width; ++dx) {
            const uint32_t argb = sheet.Get(column * width + dx, row * height + dy);
            if ((argb >> 24) != 0)
                target.Set(x + dx, y + dy, argb);
        }
    }
}

void TileRow(Picture& target, const Picture& tiles, int column, int row, int tileY, int fromX = 0, int toX = 32) {
    for (int tileX = fromX; tileX < toX; ++tileX)
        DrawCell(target, tiles, column, row, kTile, kTile, tileX * kTile, tileY * kTile);
}

// Text in the small font, centred, white on a black band.
void Caption(Picture& target, const BitmapFont& font, const char* text) {
    const int width = font.TextWidth(text, kCaptionScale);
    const int x = (target.width - width) / 2;
    const int height = kSmallFontHeight * kCaptionScale;
    for (int y = kCaptionY - kCaptionPadding; y < kCaptionY + height + kCaptionPadding; ++y) {
        for (int bandX = x - kCaptionPadding - 1; bandX < x + width + kCaptionPadding; ++bandX)
            target.Set(bandX, y, kBlack);
    }
    font.DrawText(target, x, kCaptionY, text, kWhite, kCaptionScale);
}

struct Art {
    Picture tiles;    // tilesets/TownTiles.pxa, 8 x 8 tiles
    Picture player;   // textures/rozavosheetredux.pxa, 16 x 24 frames
    Picture objects;  // textures/objects.pxa, 16 x 16 cells
};

// The seven attract pictures: small scenes of the game from its own art.
Picture AttractPicture(int number, const Art& art, const BitmapFont& font) {
    Picture picture(kFrameWidth, kFrameHeight, kSky);
    // Clouds and the ground common to most scenes.
    for (int cloud = 0; cloud < 3; ++cloud)
        DrawCell(picture, art.tiles, 3, 1, kTile, kTile, 40 + cloud * 72 + number * 8, 32 + (cloud % 2) * 16);
    auto ground = [&](int fromX, int toX) {
        TileRow(picture, art.tiles, 1, 0, 24, fromX, toX);
        for (int row = 25; row < 28; ++row)
            TileRow(picture, art.tiles, 2, 0, row, fromX, toX);
    };
    auto player = [&](int column, int row, int x, int y) {
        DrawCell(picture, art.player, column, row, 16, 24, x, y);
    };
    switch (number) {
    case 1:
        ground(0, 32);
        player(0, 0, 120, 168);
        Caption(picture, font, "MIGHTY LEAP QUEST");
        break;
    case 2:
        ground(0, 12);
        ground(20, 32);
        TileRow(picture, art.tiles, 4, 0, 27, 12, 20);
        player(1, 3, 120, 136);
        Caption(picture, font, "LEAP THE GAPS");
        break;
    case 3:
        ground(0, 32);
        for (int row = 18; row < 24; ++row)
            TileRow(picture, art.tiles, row == 18 ? 10 : 14, 0, row, 4, 28);
        player(0, 3, 110, 160);
        DrawCell(picture, art.objects, 6, 2, 16, 16, 132, 150);
        Caption(picture, font, "SWIM DEEP");
        break;
    case 4:
        ground(0, 32);
        for (int row = 4; row < 24; ++row)
            DrawCell(picture, art.tiles, 9, 0, kTile, kTile, 24 * kTile, row * kTile);
        player(2, 1, 24 * kTile - 16, 136);
        Caption(picture, font, "CLING TO WALLS");
        break;
    case 5:
        ground(0, 32);
        for (int gem = 0; gem < 5; ++gem)
            DrawCell(picture, art.objects, gem % 2, 0, 16, 16, 56 + gem * 32, 140);
        player(3, 2, 24, 168);
        Caption(picture, font, "GATHER GEMS");
        break;
    case 6:
        ground(0, 8);
        ground(24, 32);
        DrawCell(picture, art.objects, 0, 1, 16, 16, 112, 158);
        DrawCell(picture, art.objects, 0, 1, 16, 16, 128, 158);
        player(0, 0, 116, 134);
        Caption(picture, font, "RIDE THE LIFTS");
        break;
    default:
        ground(0, 32);
        DrawCell(picture, art.objects, 6, 1, 16, 16, 180, 176);
        DrawCell(picture, art.tiles, 2, 1, kTile, kTile, 40, 184);
        DrawCell(picture, art.tiles, 5, 1, kTile, kTile, 64, 184);
        player(1, 2, 140, 168);
        Caption(picture, font, "FIND EVERY DOOR");
        break;
    }
    return picture;
}

// The CRT reference: the 56 palette candidates as swatches (rows 0-3,
// columns 0-13), a grey ramp from the four greys, and a grid of white lines.
bool CrtReference(Writer& writer, const BitmapFont& font) {
    NBitmapImage image;
    NUtilVector<uint8_t> bytes;
    if (!MakeIndexedImage(writer.palette, kFrameWidth, kFrameHeight, image))
        return writer.problem.Set("crtref.bmp", 0, "cannot be made");
    const int black = writer.palette.Find(0x000000);
    const int white = writer.palette.Find(0xFFFFFF);
    if (black < 0 || white < 0)
        return writer.problem.Set("crtref.bmp", 0, "the palette needs black and white");
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x)
            image.SetPixel8(x, y, uint8_t(black));
    }
    constexpr int kSwatchWidth = 16;
    constexpr int kSwatchHeight = 24;
    constexpr int kLeft = (kFrameWidth - 14 * kSwatchWidth) / 2;
    constexpr int kTop = 32;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 14; ++column) {
            for (int y = 0; y < kSwatchHeight; ++y) {
                for (int x = 0; x < kSwatchWidth; ++x)
                    image.SetPixel8(kLeft + column * kSwatchWidth + x, kTop + row * kSwatchHeight + y,
                                    uint8_t(16 * row + column));
            }
        }
    }
    // Grey ramp: the light greys of rows 3 .. 0 and the dark greys.
    const int ramp[8] = {0x30, 0x20, 0x10, 0x00, 0x3D, 0x2D, 0x1D, 0x0D};
    for (int step = 0; step < 8; ++step) {
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 28; ++x)
                image.SetPixel8(16 + step * 28 + x, 144 + y, uint8_t(ramp[step]));
        }
    }
    // Grid lines every 32 pixels, for judging curvature and convergence.
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            if (x % 32 == 0 || y % 32 == 0 || x == kFrameWidth - 1 || y == kFrameHeight - 1)
                image.SetPixel8(x, y, uint8_t(white));
        }
    }
    // The caption, drawn white over the black band at the bottom.
    Picture caption(kFrameWidth, 16, 0);
    const char* text = "CRT REFERENCE";
    font.DrawText(caption, (kFrameWidth - font.TextWidth(text, 1)) / 2, 4, text, kWhite, 1);
    for (int y = 0; y < caption.height; ++y) {
        for (int x = 0; x < caption.width; ++x) {
            if ((caption.Get(x, y) >> 24) != 0)
                image.SetPixel8(x, 186 + y, uint8_t(white));
        }
    }
    return image.EncodeBMP(bytes) && writer.Bytes("crtref.bmp", bytes);
}

Picture TitleText(const BitmapFont& large) {
    Picture title(256, 128, 0);
    const char* lines[2] = {"MIGHTY LEAP", "QUEST"};
    for (int line = 0; line < 2; ++line) {
        const int width = large.TextWidth(lines[line], 1);
        const int x = (title.width - width) / 2;
        const int y = 18 + line * 48;
        // A drop shadow, a red outline and yellow letters.
        large.DrawText(title, x + 3, y + 3, lines[line], kBlack, 1);
        contentgen::DrawOutlinedText(title, large, x, y, lines[line], kYellow, kRed, 1);
    }
    return title;
}

Picture Calibration() {
    Picture picture(256, 128, kBlack);
    // A gem that should be barely visible when the brightness is right.
    for (int y = 0; y < 60; ++y) {
        const int half = y < 20 ? y + 10 : 30 - (y - 20) * 3 / 4;
        picture.FillRect(128 - half, 20 + y, 2 * half, 1, 0xFF0C0C0C);
    }
    for (int step = 0; step < 8; ++step)
        picture.FillRect(step * 32, 100, 32, 28, 0xFF000000 | uint32_t(step * 4) * 0x010101u);
    return picture;
}

// A nine-slice menu panel: 16-pixel corners, a two-pixel light rim with
// notched pixel corners, a translucent navy face.
Picture Underlay() {
    Picture panel(64, 64, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int edgeX = x < 32 ? x : 63 - x;
            const int edgeY = y < 32 ? y : 63 - y;
            if (edgeX + edgeY < 3)
                continue;  // the notched corner
            const bool rim = edgeX < 2 || edgeY < 2 || edgeX + edgeY < 5;
            panel.Set(x, y, rim ? 0xFFB2DDFF : 0xE00031D7);
        }
    }
    return panel;
}

Picture StaticNoise(Noise& noise) {
    Picture picture(256, 256, 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t level = uint32_t(noise.Below(256));
            picture.Set(x, y, 0xFF000000 | level * 0x010101u);
        }
    }
    return picture;
}

// The rolling interference band: brightest along its middle row, noisy.
Picture StaticLine(Noise& noise) {
    Picture picture(256, 32, 0);
    for (int y = 0; y < picture.height; ++y) {
        const float along = 1.0f - std::fabs(float(y) - 15.5f) / 16.0f;
        for (int x = 0; x < picture.width; ++x) {
            const float grain = 0.6f + 0.4f * float(noise.Below(1000)) / 999.0f;
            const uint32_t level = uint32_t(255.0f * along * along * grain);
            picture.Set(x, y, (level << 24) | 0xFFFFFFu);
        }
    }
    return picture;
}

// Barrel distortion offsets: red and green hold the x and y shift around 128.
Picture CrtDistortion() {
    Picture picture(128, 128, 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const float u = (float(x) + 0.5f) / 64.0f - 1.0f;
            const float v = (float(y) + 0.5f) / 64.0f - 1.0f;
            const float pull = 0.12f * (u * u + v * v);
            const uint32_t red = uint32_t(std::lround(127.5f + 127.0f * u * pull));
            const uint32_t green = uint32_t(std::lround(127.5f + 127.0f * v * pull));
            picture.Set(x, y, 0xFF000000 | red << 16 | green << 8);
        }
    }
    return picture;
}

// One scanline down the picture's 64 rows: a single smooth swell, dark at
// the line's edges and full in its middle, grey (the screen shader reads
// one channel). The tube repeats it once a frame line, so it holds no finer
// detail that could beat against the window's pixels.
Picture Scanlines() {
    Picture picture(48, 64, 0);
    constexpr float kTwoPi = 6.2831853f;
    for (int y = 0; y < picture.height; ++y) {
        const float phase = (float(y) + 0.5f) / float(picture.height);
        const uint32_t level = uint32_t(255.0f * (0.5f - 0.5f * std::cos(kTwoPi * phase)) + 0.5f);
        for (int x = 0; x < picture.width; ++x)
            picture.Set(x, y, 0xFF000000 | level * 0x010101u);
    }
    return picture;
}

// The composite artefact pattern: luminance steps that walk diagonally.
Picture NtscHack() {
    Picture picture(64, 64, 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t level = uint32_t(96 + 32 * ((x + 2 * y) % 4));
            picture.Set(x, y, 0xFF000000 | level * 0x010101u);
        }
    }
    return picture;
}

Picture TunerBack(const BitmapFont& font) {
    Picture panel(64, 128, 0xFF000000);
    panel.FillRect(0, 0, 64, 128, 0xFF545454);
    panel.FillRect(2, 2, 60, 124, 0xFF101010);
    for (int y = 8; y < 122; y += 16)
        panel.FillRect(6, y, 52, 1, 0xFF0031D7);
    for (int x = 8; x < 60; x += 12)
        panel.FillRect(x, 6, 1, 112, 0xFF0031D7);
    const char* label = "TUNE";
    font.DrawText(panel, (64 - font.TextWidth(label, 1)) / 2, 118, label, 0xFFB2DDFF, 1);
    return panel;
}

bool LoadArt(const std::string& path, Picture& out, SourceProblem& problem) {
    std::string error;
    if (!contentgen::LoadPixelArt(path, out, error))
        return problem.Set(path, 0, error);
    return true;
}

}  // namespace

bool WriteGamePictures(const std::string& sourceFolder, const std::string& palettePath,
                       const std::string& smallFontPath, const std::string& largeFontPath,
                       const std::string& outFolder, SourceProblem& problem) {
    PaletteSource palette;
    if (!LoadPaletteSource(palettePath, palette, problem))
        return false;
    BitmapFont small;
    BitmapFont large;
    if (!small.Open(smallFontPath, kSmallFontHeight))
        return problem.Set(smallFontPath, 0, "has no 8-pixel size");
    if (!large.Open(largeFontPath, kLargeFontHeight))
        return problem.Set(largeFontPath, 0, "has no 32-pixel size");
    Art art;
    Picture statusGlyphs;
    Picture guillemets;
    if (!LoadArt(sourceFolder + "/tilesets/TownTiles.pxa", art.tiles, problem) ||
        !LoadArt(sourceFolder + "/textures/rozavosheetredux.pxa", art.player, problem) ||
        !LoadArt(sourceFolder + "/textures/objects.pxa", art.objects, problem) ||
        !LoadArt(sourceFolder + "/textures/status_glyphs.pxa", statusGlyphs, problem) ||
        !LoadArt(sourceFolder + "/fonts/small_guillemets.pxa", guillemets, problem))
        return false;
    // The small pixel font draws « and » blank; the dialogue box marks the
    // selected option with ».
    if (guillemets.width != 2 * kGuillemetWidth || guillemets.height != kSmallFontHeight)
        return problem.Set(sourceFolder + "/fonts/small_guillemets.pxa", 0, "is not two 5 x 8 cells");
    for (const uint32_t code : {0xABu, 0xBBu}) {
        Picture cell(kGuillemetWidth, kSmallFontHeight, 0);
        cell.Draw(guillemets, code == 0xABu ? 0 : -kGuillemetWidth, 0);
        small.SetDrawnGlyph(code, cell);
    }

    if (!contentgen::WriteFontFiles(small, contentgen::DefaultFontCodes(), 128, 128, outFolder, "PressStart2P_6.dds",
                                    "PressStart2P_6.uv") ||
        !contentgen::WriteFontFiles(large, contentgen::DefaultFontCodes(), 512, 512, outFolder,
                                    "ProbaPro_40_1024.dds", "ProbaPro_40_1024.uv"))
        return problem.Set(outFolder, 0, "the font sheets could not be made");

    Writer writer{outFolder, palette, problem};
    Noise noise;
    if (!writer.Dds("title_text.dds", TitleText(large)) || !writer.Dds("calibration.dds", Calibration()) ||
        !writer.Dds("status_glyphs.dds", statusGlyphs) ||
        !writer.Dds("xbox_pixel.dds", contentgen::MakePadGlyphAtlas(contentgen::PadFamily::Xbox, small, small)) ||
        !writer.Dds("gen_pixel.dds", contentgen::MakePadGlyphAtlas(contentgen::PadFamily::Generic, small, small)) ||
        !writer.Dds("quor_underlay.dds", Underlay()) || !writer.Dds("static.dds", StaticNoise(noise)) ||
        !writer.Dds("static_line.dds", StaticLine(noise)) || !writer.Dds("crt_dist_1.dds", CrtDistortion()) ||
        !writer.Dds("scanlines_tall_crt_wide.dds", Scanlines()))
        return false;
    if (!writer.Bmp8("blank.bmp", Picture(8, 8, 0)) || !writer.Bmp24("ntschack.bmp", NtscHack()) ||
        !writer.Bmp24("crttuner_back.bmp", TunerBack(small)) || !CrtReference(writer, small))
        return false;
    for (int number = 1; number <= kAttractPictures; ++number) {
        char name[32];
        snprintf(name, sizeof(name), "demo_attr_%d.bmp", number);
        if (!writer.Bmp8(name, AttractPicture(number, art, small)))
            return false;
    }
    return true;
}

}  // namespace gamecontent
