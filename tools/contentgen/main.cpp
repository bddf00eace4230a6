// contentgen: makes the engine's generated content files at build time.
//
//   contentgen engine REGULAR_FONT BOLD_FONT SOURCE_DIR OUT_DIR
//
// REGULAR_FONT and BOLD_FONT are the bitmap fonts the font sheet and the
// texture labels come from; SOURCE_DIR is content/engine (its pixel art
// sources: the menu glyphs and the dialogue box's frame); every file is
// written into OUT_DIR under the name the engine loads it by. Exit code 0
// when all were written, 1 on a failure, 2 on a usage error.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/contentgen/BitmapFont.h"
#include "tools/contentgen/EngineTextures.h"
#include "tools/contentgen/FontSheet.h"
#include "tools/contentgen/PixelArt.h"
#include "tools/contentgen/Picture.h"

namespace {

using namespace contentgen;

// The engine font: the sheet and glyph file of the names its font and font
// materials load.
constexpr const char* kFontSheetName = "Font_Tahoma_8_256.dds";
constexpr const char* kGlyphFileName = "Font_Tahoma_8_256.uv";
constexpr int kFontPixelHeight = 16;
constexpr int kFontSheetSize = 256;
// Labels on the glyph atlases and pictures.
constexpr int kSmallLabelPixelHeight = 12;

bool WritePicture(const std::string& folder, const char* name, const Picture& picture) {
    return WriteFileAtomically(folder + "/" + name, EncodeDDS(picture));
}

int MakeEngineContent(const std::string& regularPath, const std::string& boldPath, const std::string& sourceFolder,
                      const std::string& outFolder) {
    BitmapFont regular;
    BitmapFont bold;
    BitmapFont small;
    if (!regular.Open(regularPath, kFontPixelHeight) || !bold.Open(boldPath, kFontPixelHeight) ||
        !small.Open(regularPath, kSmallLabelPixelHeight))
        return 1;
    if (!WriteFontFiles(regular, DefaultFontCodes(), kFontSheetSize, kFontSheetSize, outFolder, kFontSheetName,
                        kGlyphFileName))
        return 1;

    Picture menuGlyphs;
    std::string error;
    if (!LoadPixelArt(sourceFolder + "/textures/uiglyphs.pxa", menuGlyphs, error)) {
        fprintf(stderr, "contentgen: %s\n", error.c_str());
        return 1;
    }
    if (menuGlyphs.width != 128 || menuGlyphs.height != 128) {
        fprintf(stderr, "contentgen: uiglyphs.pxa must make a 128 x 128 picture, not %d x %d\n", menuGlyphs.width,
                menuGlyphs.height);
        return 1;
    }

    Picture textBox;
    if (!LoadPixelArt(sourceFolder + "/textures/quor_textbox.pxa", textBox, error)) {
        fprintf(stderr, "contentgen: %s\n", error.c_str());
        return 1;
    }
    // The dialogue backdrop's effect is told the frame is 32 pixels square.
    if (textBox.width != 32 || textBox.height != 32) {
        fprintf(stderr, "contentgen: quor_textbox.pxa must make a 32 x 32 picture, not %d x %d\n", textBox.width,
                textBox.height);
        return 1;
    }

    const bool written = WriteFileAtomically(outFolder + "/quor_textbox.bmp", EncodeBMP(textBox)) &&
                         WritePicture(outFolder, "mod_white.dds", MakeModWhite()) &&
                         WritePicture(outFolder, "xbox_dxt5.dds", MakePadGlyphAtlas(PadFamily::Xbox, bold, small)) &&
                         WritePicture(outFolder, "gen_dxt5.dds", MakePadGlyphAtlas(PadFamily::Generic, bold, small)) &&
                         WritePicture(outFolder, "uiglyphs.dds", menuGlyphs) &&
                         WritePicture(outFolder, "menu_underlay.dds", MakeMenuUnderlay()) &&
                         WritePicture(outFolder, "menu_quad.dds", MakeMenuQuad()) &&
                         WritePicture(outFolder, "default_title.dds", MakeDefaultTitle(bold, small)) &&
                         WritePicture(outFolder, "default_calibration.dds", MakeDefaultCalibration()) &&
                         WritePicture(outFolder, "zlt.dds", MakeSplashLogo(bold)) &&
                         WritePicture(outFolder, "zlt_grid.dds", MakeSplashGrid());
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && strcmp(argv[1], "engine") == 0)
        return MakeEngineContent(argv[2], argv[3], argv[4], argv[5]);
    fprintf(stderr, "usage: contentgen engine REGULAR_FONT BOLD_FONT SOURCE_DIR OUT_DIR\n");
    return 2;
}
