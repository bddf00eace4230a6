#pragma once
// The engine's own pictures, drawn in code: the modulation texture, the two
// controller glyph atlases, the menu underlay, the default title and
// brightness calibration pictures, the menu highlight, and the studio splash's
// logo pictures. The menu glyph atlas is text pixel art
// (content/engine/textures/uiglyphs.pxa) and the font sheet comes from the
// font (FontSheet.h).

#include "tools/contentgen/BitmapFont.h"
#include "tools/contentgen/Picture.h"

namespace contentgen {

// The two pad families share glyph names and atlas cells and differ in
// colours and labels.
enum class PadFamily { Xbox, Generic };

// 4 x 4 opaque white: the modulation texture that leaves colours as they are.
Picture MakeModWhite();
// 128 x 256 atlas of 32 x 32 cells, four to a row, rows in the order of the
// glyph table: face buttons, d-pad, left stick, right stick, stick clicks
// with back and start, shoulder buttons and triggers.
Picture MakePadGlyphAtlas(PadFamily family, const BitmapFont& labelFont, const BitmapFont& smallFont);
// 64 x 64 nine-slice panel (corners 16 pixels: a quarter of the texture).
Picture MakeMenuUnderlay();
// 64 x 32 highlight behind a menu widget: a soft glow over the middle two
// thirds of each axis (where the widget sits inside its quad), fading to
// nothing at the edges.
Picture MakeMenuQuad();
// 256 x 128 stand-in title: the engine's name over a transparent ground.
Picture MakeDefaultTitle(const BitmapFont& titleFont, const BitmapFont& smallFont);
// 256 x 128 brightness calibration picture: a faint emblem on black above a
// row of near-black steps.
Picture MakeDefaultCalibration();
// 256 x 128 flat studio logo: the letters Z, L and T in an elongated hexagon
// (the emblem the splash's 3D logo mesh shows), over a transparent ground.
Picture MakeSplashLogo(const BitmapFont& letterFont);
// 64 x 64 tile for the 3D logo's faces: a glowing grid, seamless when
// repeated.
Picture MakeSplashGrid();

}  // namespace contentgen
