#pragma once
// The game's fonts and the pictures drawn in code rather than as pixel art:
// noise, test patterns, the attract pictures composed from the tile and
// sprite pixel art, the title and calibration pictures.
//
// Written into the output folder under the names the game loads:
//   fonts      "PressStart2P_6.dds/.uv" (small font, 128 x 128 sheet) and
//              "ProbaPro_40_1024.dds/.uv" (large font, 512 x 512 sheet)
//   DDS        "title_text.dds" 256 x 128, "calibration.dds" 256 x 128,
//              "status_glyphs.dds" 32 x 32 (from textures/status_glyphs.pxa),
//              "xbox_pixel.dds" and "gen_pixel.dds" 128 x 256 (the engine's
//              pad glyph layout in the small font), "quor_underlay.dds"
//              64 x 64, "static.dds" 256 x 256, "static_line.dds" 256 x 32,
//              "crt_dist_1.dds" 128 x 128, "scanlines_tall_crt_wide.dds"
//              48 x 64
//   BMP        "blank.bmp" 8 x 8 (8 bits, mask colour), "ntschack.bmp"
//              64 x 64, "crttuner_back.bmp" 64 x 128, "demo_attr_1.bmp" to
//              "demo_attr_7.bmp" 256 x 224 (8 bits), "crtref.bmp" 256 x 224
//              (8 bits: the 56 palette candidates, a grey ramp and a grid)
//
// Every picture is the same on every run: the noise comes from a fixed
// sequence.

#include <string>

#include "tools/gamecontent/SourceText.h"

namespace gamecontent {

// sourceFolder is content/game (its tilesets/ and textures/ pixel art);
// palettePath the art palette source; the two fonts are FreeType-readable
// bitmap fonts at pixel heights 8 and 32.
bool WriteGamePictures(const std::string& sourceFolder, const std::string& palettePath,
                       const std::string& smallFontPath, const std::string& largeFontPath,
                       const std::string& outFolder, SourceProblem& problem);

}  // namespace gamecontent
