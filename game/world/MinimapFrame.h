#pragma once
// Where the HUD minimap's frame picture lies in the 256 x 224 frame, in frame
// pixels from the bottom-left corner (y upwards), as MinimapBackMaterial
// places it; the content tool's reach check keeps what a player needs out
// from under it. The box in room pixels (y down from the top) is
// MinimapFrameTop() and the frame's left and width.

namespace MinimapFrame {

constexpr float kLeft = 200.0f;
constexpr float kBottom = 176.0f;
constexpr float kWidth = 40.0f;
constexpr float kHeight = 32.0f;
constexpr float kFrameHeight = 224.0f;

// The frame's top edge, y down from the top of the picture.
constexpr float Top() { return kFrameHeight - kBottom - kHeight; }

}  // namespace MinimapFrame
