// The engine's pictures drawn in code (see EngineTextures.h).

#include "tools/contentgen/EngineTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace contentgen {

namespace {

// Side of every square cell in pixels; the pad atlas puts cell (column, row) at (column * kCell,
// row * kCell).
constexpr int kCell = 32;

enum class Direction { Up, Down, Left, Right };

// A filled arrow head whose tip is at (tipX, tipY), size pixels long.
void FillArrow(Picture& picture, int tipX, int tipY, Direction direction, int size, uint32_t color) {
    // Row step lies step pixels back from the tip and spans 2 * step + 1 pixels, so size 5 gives
    // rows of 1, 3, 5, 7 and 9 pixels; the tip points in direction and the head widens behind it.
    for (int step = 0; step < size; ++step) {
        for (int across = -step; across <= step; ++across) {
            switch (direction) {
            case Direction::Up: picture.Blend(tipX + across, tipY + step, color); break;
            case Direction::Down: picture.Blend(tipX + across, tipY - step, color); break;
            case Direction::Left: picture.Blend(tipX + step, tipY + across, color); break;
            case Direction::Right: picture.Blend(tipX - step, tipY + across, color); break;
            }
        }
    }
}

// Text centred on (centreX, centreY).
void DrawCentredText(Picture& picture, const BitmapFont& font, int centreX, int centreY, const char* text,
                     uint32_t color) {
    // Integer halving: a 6-pixel string centred on x 16 covers x 13 to 18. The vertical placement
    // uses the line height, not the inked part of the glyphs.
    const int width = font.TextWidth(text);
    font.DrawText(picture, centreX - width / 2, centreY - font.LineHeight() / 2, text, color);
}

struct FaceButton {
    uint32_t rim;
    uint32_t body;
    const char* label;
    uint32_t labelColor;
};

// The rim disc of radius 14 goes down first and the body of radius 12 over it, leaving a two-pixel
// rim; the shine's alpha byte 0x50 makes it translucent.
void DrawFaceButton(Picture& atlas, const BitmapFont& font, int cellX, int cellY, const FaceButton& button) {
    const float centreX = float(cellX + kCell / 2);
    const float centreY = float(cellY + kCell / 2);
    atlas.FillCircle(centreX, centreY, 14.0f, button.rim);
    atlas.FillCircle(centreX, centreY, 12.0f, button.body);
    atlas.FillCircle(centreX - 4.0f, centreY - 5.0f, 4.0f, 0x50FFFFFF);  // a little shine
    DrawCentredText(atlas, font, cellX + kCell / 2, cellY + kCell / 2, button.label, button.labelColor);
}

void DrawDPad(Picture& atlas, int cellX, int cellY, Direction pressed, uint32_t body, uint32_t lit) {
    const int centre = kCell / 2;
    const int arm = 5;     // half the arm's width
    const int reach = 13;  // centre to the end of an arm
    // Each bar is first drawn one pixel larger on every side in the outline colour, so a one-pixel
    // outline rings the cross: with centre 16, arm 5 and reach 13 the vertical outline spans x 10
    // to 21 and y 2 to 29, its body x 11 to 20 and y 3 to 28.
    atlas.FillRect(cellX + centre - arm - 1, cellY + centre - reach - 1, 2 * arm + 2, 2 * reach + 2, 0xFF181818);
    atlas.FillRect(cellX + centre - reach - 1, cellY + centre - arm - 1, 2 * reach + 2, 2 * arm + 2, 0xFF181818);
    atlas.FillRect(cellX + centre - arm, cellY + centre - reach, 2 * arm, 2 * reach, body);
    atlas.FillRect(cellX + centre - reach, cellY + centre - arm, 2 * reach, 2 * arm, body);
    switch (pressed) {
    // Only the pressed arm is relit, from its tip to the edge of the central square: reach - arm
    // is 8 pixels, so Up covers rows 3 to 10 and the 10 x 10 centre keeps the body colour.
    case Direction::Up: atlas.FillRect(cellX + centre - arm, cellY + centre - reach, 2 * arm, reach - arm, lit); break;
    case Direction::Down: atlas.FillRect(cellX + centre - arm, cellY + centre + arm, 2 * arm, reach - arm, lit); break;
    case Direction::Left: atlas.FillRect(cellX + centre - reach, cellY + centre - arm, reach - arm, 2 * arm, lit); break;
    case Direction::Right: atlas.FillRect(cellX + centre + arm, cellY + centre - arm, reach - arm, 2 * arm, lit); break;
    }
}

void DrawStick(Picture& atlas, const BitmapFont& font, int cellX, int cellY, const char* label, uint32_t body,
               bool clicked) {
    const float centreX = float(cellX + kCell / 2);
    const float centreY = float(cellY + kCell / 2);
    // The clicked ring of radius 15.5 is mostly covered by the discs drawn after it, leaving a
    // band about two and a half pixels wide outside the radius-13 outline.
    if (clicked)
        atlas.FillCircle(centreX, centreY, 15.5f, 0xFFF0F0F0);
    // Discs go largest first so each smaller one covers the middle of the one before: outline to
    // radius 13, body to 11, and a cap of radius 7 under the label.
    atlas.FillCircle(centreX, centreY, 13.0f, 0xFF181818);
    atlas.FillCircle(centreX, centreY, 11.0f, body);
    atlas.FillCircle(centreX, centreY, 7.0f, 0xFF303030);
    DrawCentredText(atlas, font, cellX + kCell / 2, cellY + kCell / 2, label, 0xFFFFFFFF);
}

void DrawStickWithArrow(Picture& atlas, const BitmapFont& font, int cellX, int cellY, const char* label,
                        uint32_t body, Direction direction) {
    DrawStick(atlas, font, cellX, cellY, label, body, false);
    const int centre = kCell / 2;
    // The tip sits on the cell edge in the pushed direction and the head grows back toward the
    // stick; Down and Right use kCell - 1, the cell's last pixel, so the arrow stays inside the
    // cell.
    switch (direction) {
    case Direction::Up: FillArrow(atlas, cellX + centre, cellY, direction, 5, 0xFFFFFFFF); break;
    case Direction::Down: FillArrow(atlas, cellX + centre, cellY + kCell - 1, direction, 5, 0xFFFFFFFF); break;
    case Direction::Left: FillArrow(atlas, cellX, cellY + centre, direction, 5, 0xFFFFFFFF); break;
    case Direction::Right: FillArrow(atlas, cellX + kCell - 1, cellY + centre, direction, 5, 0xFFFFFFFF); break;
    }
}

void DrawPill(Picture& atlas, int cellX, int cellY, uint32_t body, Direction arrow) {
    // A one-pixel outline around the body: 28 x 16 from (2, 8), then 26 x 14 from (3, 9).
    atlas.FillRoundRect(cellX + 2, cellY + 8, 28, 16, 7, 0xFF181818);
    atlas.FillRoundRect(cellX + 3, cellY + 9, 26, 14, 6, body);
    const int centreY = cellY + kCell / 2;
    // Both heads end beside the cell's middle: the Left head spans x 11 to 15 and the Right head x
    // 16 to 20, on row 15.
    if (arrow == Direction::Left)
        FillArrow(atlas, cellX + 11, centreY - 1, Direction::Left, 5, 0xFFFFFFFF);
    else
        FillArrow(atlas, cellX + 20, centreY - 1, Direction::Right, 5, 0xFFFFFFFF);
}

void DrawBumper(Picture& atlas, const BitmapFont& font, int cellX, int cellY, const char* label, uint32_t body) {
    atlas.FillRoundRect(cellX + 1, cellY + 9, 30, 15, 5, 0xFF181818);
    atlas.FillRoundRect(cellX + 2, cellY + 10, 28, 13, 4, body);
    DrawCentredText(atlas, font, cellX + kCell / 2, cellY + 16, label, 0xFFFFFFFF);
}

void DrawTrigger(Picture& atlas, const BitmapFont& font, int cellX, int cellY, const char* label, uint32_t body) {
    atlas.FillRoundRect(cellX + 5, cellY + 1, 22, 30, 8, 0xFF181818);
    atlas.FillRoundRect(cellX + 6, cellY + 2, 20, 28, 7, body);
    DrawCentredText(atlas, font, cellX + kCell / 2, cellY + 17, label, 0xFFFFFFFF);
}

struct Corner {
    float x, y;
};

// True when the point lies inside the convex polygon (corners in order,
// either direction).
bool InsideConvex(const std::vector<Corner>& corners, float x, float y) {
    // The sign of each edge's cross product tells the point's side; it is outside only when both
    // signs occur, so a point on an edge (cross 0) counts as inside and the corners may run either
    // way. With no corners every point counts as inside.
    bool anyPositive = false;
    bool anyNegative = false;
    for (size_t index = 0; index < corners.size(); ++index) {
        const Corner& a = corners[index];
        const Corner& b = corners[(index + 1) % corners.size()];
        const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        anyPositive = anyPositive || cross > 0.0f;
        anyNegative = anyNegative || cross < 0.0f;
    }
    return !(anyPositive && anyNegative);
}

// A hexagon pointed at its left and right ends.
std::vector<Corner> LongHexagon(float centreX, float centreY, float halfWidth, float halfHeight, float point) {
    // Corners run left tip, top-left, top-right, right tip, bottom-right, bottom-left, with y
    // growing downward; point is how far each flat side stops short of the tips. For (128, 64,
    // 124, 58, 40) the tips are at x 4 and 252 and the flat sides run from x 44 to 212 at y 6 and
    // 122.
    return {{centreX - halfWidth, centreY},         {centreX - halfWidth + point, centreY - halfHeight},
            {centreX + halfWidth - point, centreY - halfHeight}, {centreX + halfWidth, centreY},
            {centreX + halfWidth - point, centreY + halfHeight}, {centreX - halfWidth + point, centreY + halfHeight}};
}

}  // namespace

Picture MakeModWhite() { return Picture(4, 4, 0xFFFFFFFF); }

Picture MakePadGlyphAtlas(PadFamily family, const BitmapFont& labelFont, const BitmapFont& smallFont) {
    // Rows 0 to 5 are drawn below; rows 6 and 7 stay transparent.
    Picture atlas(4 * kCell, 8 * kCell, 0);
    const bool xbox = family == PadFamily::Xbox;
    const uint32_t grey = xbox ? 0xFF4A4A52 : 0xFF585858;
    const uint32_t lit = 0xFFF0F0F0;

    // Row 0: "a", "b", "x", "y".
    const FaceButton xboxButtons[4] = {{0xFF1E5A1E, 0xFF3CA83C, "A", 0xFFFFFFFF},
                                       {0xFF6A1818, 0xFFD03434, "B", 0xFFFFFFFF},
                                       {0xFF1A3470, 0xFF3A70D8, "X", 0xFFFFFFFF},
                                       {0xFF6A5410, 0xFFE8BC28, "Y", 0xFF202020}};
    const FaceButton genericButtons[4] = {{0xFF202020, 0xFF707070, "1", 0xFFFFFFFF},
                                          {0xFF202020, 0xFF707070, "2", 0xFFFFFFFF},
                                          {0xFF202020, 0xFF707070, "3", 0xFFFFFFFF},
                                          {0xFF202020, 0xFF707070, "4", 0xFFFFFFFF}};
    for (int column = 0; column < 4; ++column)
        DrawFaceButton(atlas, labelFont, column * kCell, 0, xbox ? xboxButtons[column] : genericButtons[column]);

    // Row 1: "dp_up", "dp_down", "dp_left", "dp_right".
    const Direction pads[4] = {Direction::Up, Direction::Down, Direction::Left, Direction::Right};
    for (int column = 0; column < 4; ++column)
        DrawDPad(atlas, column * kCell, kCell, pads[column], grey, lit);

    // Rows 2 and 3: "lsy+", "lsy-", "lsx-", "lsx+" and the same for the right stick.
    const Direction sticks[4] = {Direction::Up, Direction::Down, Direction::Left, Direction::Right};
    for (int column = 0; column < 4; ++column) {
        DrawStickWithArrow(atlas, labelFont, column * kCell, 2 * kCell, "L", grey, sticks[column]);
        DrawStickWithArrow(atlas, labelFont, column * kCell, 3 * kCell, "R", grey, sticks[column]);
    }

    // Row 4: "lsb", "rsb", "back", "start".
    DrawStick(atlas, labelFont, 0, 4 * kCell, "L", grey, true);
    DrawStick(atlas, labelFont, kCell, 4 * kCell, "R", grey, true);
    // Back's pill points left and start's right; the two cells before them are the stick glyphs
    // with the clicked ring.
    DrawPill(atlas, 2 * kCell, 4 * kCell, grey, Direction::Left);
    DrawPill(atlas, 3 * kCell, 4 * kCell, grey, Direction::Right);

    // Row 5: "lb", "rb", "lt", "rt".
    DrawBumper(atlas, smallFont, 0, 5 * kCell, xbox ? "LB" : "L1", grey);
    // The two-letter shoulder and trigger labels use smallFont; labelFont only draws single
    // characters.
    DrawBumper(atlas, smallFont, kCell, 5 * kCell, xbox ? "RB" : "R1", grey);
    DrawTrigger(atlas, smallFont, 2 * kCell, 5 * kCell, xbox ? "LT" : "L2", grey);
    DrawTrigger(atlas, smallFont, 3 * kCell, 5 * kCell, xbox ? "RT" : "R2", grey);
    return atlas;
}

Picture MakeMenuUnderlay() {
    Picture panel(64, 64, 0);
    // Filling the whole panel first leaves opaque border wherever the inset inside shapes do not
    // reach: the two outer rows and columns and the rounded corners.
    panel.FillRoundRect(0, 0, 64, 64, 8, 0xFFA8B8D0);  // opaque border
    // The translucent inside replaces the border's pixels rather than
    // blending over them.
    Picture inside(64, 64, 0);
    // Three shapes each inset one pixel: a one-pixel ring of the second colour sits one pixel in
    // from the edge of the first, all with alpha 0xC8.
    inside.FillRoundRect(2, 2, 60, 60, 6, 0xC8141C2C);
    inside.FillRoundRect(3, 3, 58, 58, 5, 0xC8202A40);
    inside.FillRoundRect(4, 4, 56, 56, 4, 0xC8141C2C);
    for (int y = 2; y < 62; ++y) {
        for (int x = 2; x < 62; ++x) {
            // Only pixels the inside shapes reached are copied, so the opaque border stays in the
            // corners outside their rounding.
            if (inside.Get(x, y) != 0)
                panel.Set(x, y, inside.Get(x, y));
        }
    }
    return panel;
}

Picture MakeMenuQuad() {
    constexpr int kWidth = 64;
    constexpr int kHeight = 32;
    // The widget covers the middle two thirds of its quad on each axis.
    constexpr float kInner = 1.0f / 6.0f;
    // Alpha wherever falloff is 1, inside the widget's area; glow has a zero alpha byte and the
    // computed alpha is OR-ed into it.
    constexpr float kPeakAlpha = 150.0f;
    const uint32_t glow = 0x0060A0FF;
    Picture quad(kWidth, kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // How far outside the widget's part the pixel lies, 1 at the edge.
            const float u = (float(x) + 0.5f) / float(kWidth);
            const float v = (float(y) + 0.5f) / float(kHeight);
            // Distance past the middle two thirds, from pixel centres, scaled so the texture edge
            // is 1: (|u - 0.5| - 1/3) / (1/6). At x 0, u is 0.0078 and outsideU about 0.95.
            const float outsideU = std::max(0.0f, std::fabs(u - 0.5f) - (0.5f - kInner)) / kInner;
            const float outsideV = std::max(0.0f, std::fabs(v - 0.5f) - (0.5f - kInner)) / kInner;
            // Taking the length of both axes rounds the glow off at the corners; the clamp keeps
            // corners whose length passes 1 at zero.
            const float reach = std::min(1.0f, std::sqrt(outsideU * outsideU + outsideV * outsideV));
            const float falloff = (1.0f - reach) * (1.0f - reach);
            // Adding 0.5 before truncation rounds: with outsideU 0.95 and outsideV 0, falloff is
            // about 0.0022 and alpha 0.33 rounds to 0.
            quad.Set(x, y, uint32_t(kPeakAlpha * falloff + 0.5f) << 24 | glow);
        }
    }
    return quad;
}

Picture MakeDefaultTitle(const BitmapFont& titleFont, const BitmapFont& smallFont) {
    Picture title(256, 128, 0);
    const int scale = 4;
    const char* name = "YOTL";
    const int nameWidth = titleFont.TextWidth(name, scale);
    const int nameX = (title.width - nameWidth) / 2;
    const int nameY = 14;
    // White letters first, coloured afterwards with a vertical gradient.
    Picture letters(title.width, title.height, 0);
    // The outline colour 0xFF000001 serves only as a marker distinct from white and from the
    // transparent ground, so the loop below can tell letters and outline apart by exact
    // comparison.
    DrawOutlinedText(letters, titleFont, nameX, nameY, name, 0xFFFFFFFF, 0xFF000001, scale);
    // The gradient runs from two scaled pixels below the cell top to two above its bottom; rows
    // outside clamp to the end colours.
    const int gradientTop = nameY + 2 * scale;
    const int gradientBottom = nameY + titleFont.LineHeight() * scale - 2 * scale;
    for (int y = 0; y < letters.height; ++y) {
        float t = float(y - gradientTop) / float(gradientBottom - gradientTop);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const uint32_t red = 0xFF;
        // As t goes from 0 to 1 green falls from 0xE8 to 0x60 and blue from 0x70 to 0x10; at t 0.5
        // green is 0xA4 and blue 0x40.
        const uint32_t green = uint32_t(0xE8 - t * (0xE8 - 0x60));
        const uint32_t blue = uint32_t(0x70 - t * (0x70 - 0x10));
        for (int x = 0; x < letters.width; ++x) {
            const uint32_t pixel = letters.Get(x, y);
            if (pixel == 0xFFFFFFFF)
                title.Set(x, y, 0xFF000000 | red << 16 | green << 8 | blue);
            else if (pixel == 0xFF000001)
                title.Set(x, y, 0xFF200808);
        }
    }
    const char* subtitle = "ENGINE";
    const int subtitleWidth = smallFont.TextWidth(subtitle, 2);
    // Drawn straight onto title after the recolouring, so the subtitle keeps its own colours.
    DrawOutlinedText(title, smallFont, (title.width - subtitleWidth) / 2, 90, subtitle, 0xFFE0E0E8, 0xFF200808, 2);
    return title;
}

Picture MakeDefaultCalibration() {
    Picture picture(256, 128, 0xFF000000);
    // The emblem should be barely visible when the brightness is right.
    picture.FillCircle(128.0f, 50.0f, 30.0f, 0xFF0C0C0C);
    picture.FillCircle(128.0f, 50.0f, 22.0f, 0xFF000000);
    picture.FillCircle(128.0f, 50.0f, 14.0f, 0xFF0C0C0C);
    // Steps from black upwards: the first ones should stay apart from black.
    for (int step = 0; step < 8; ++step)
        picture.FillRect(step * 32, 100, 32, 28, 0xFF000000 | uint32_t(step * 4) * 0x010101u);
    return picture;
}


Picture MakeSplashLogo(const BitmapFont& letterFont) {
    Picture logo(256, 128, 0);
    const std::vector<Corner> outer = LongHexagon(128.0f, 64.0f, 124.0f, 58.0f, 40.0f);
    const std::vector<Corner> rim = LongHexagon(128.0f, 64.0f, 118.0f, 53.0f, 37.0f);
    const std::vector<Corner> inner = LongHexagon(128.0f, 64.0f, 108.0f, 45.0f, 33.0f);
    for (int y = 0; y < logo.height; ++y) {
        for (int x = 0; x < logo.width; ++x) {
            const float px = float(x) + 0.5f;
            const float py = float(y) + 0.5f;
            // Tested innermost first, so each pixel takes the colour of the smallest hexagon
            // holding its centre; pixels outside all three stay transparent.
            if (InsideConvex(inner, px, py))
                logo.Set(x, y, 0xE0101820);  // the emblem's dark face
            else if (InsideConvex(rim, px, py))
                logo.Set(x, y, 0xFF38C8F0);  // the frame
            else if (InsideConvex(outer, px, py))
                logo.Set(x, y, 0xFF0C3850);  // the frame's dark edge
        }
    }
    const int scale = 4;
    const char* letters = "ZLT";
    const int width = letterFont.TextWidth(letters, scale);
    DrawOutlinedText(logo, letterFont, (logo.width - width) / 2, (logo.height - letterFont.LineHeight() * scale) / 2,
                     letters, 0xFFF4F8FF, 0xFF0C3850, scale);
    return logo;
}

Picture MakeSplashGrid() {
    Picture grid(64, 64, 0);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            // Lines every 16 pixels, on the tile's edges too, so repeats meet.
            const int lineX = x % 16;
            const int lineY = y % 16;
            // Lines fall at x or y 0, 16, 32 and 48, with glow at offsets 1 and 15; the line test
            // comes last, so it wins where the two meet.
            const bool line = lineX == 0 || lineY == 0;
            const bool glow = lineX == 1 || lineX == 15 || lineY == 1 || lineY == 15;
            // (x + y) / 8 runs 0 to 15, so shade goes 24 to 39 diagonally. Its jump between x 63
            // and x 0 never shows: column 63 is always glow and column 0 always line, and the same
            // holds for rows.
            const uint32_t shade = uint32_t(24 + (x + y) / 8);
            uint32_t color = 0xFF000000 | (shade / 2) << 16 | shade << 8 | (shade + 16);
            if (glow)
                color = 0xFF1C5A78;
            if (line)
                color = 0xFF70E0FF;
            grid.Set(x, y, color);
        }
    }
    return grid;
}

}  // namespace contentgen
