#version 120
// Text quads in layout space: pixels of the game picture for the HUD, units of
// the 1024 x 768 menu space for the menu layout. x runs right from the left
// edge of the layout area, y is negated screen y (0 at the top edge, going
// negative downwards). The material's scale and offsets place the layout area
// on the screen (offsets are the bars beside or above it, in clip units).
attribute vec3 inPos;
attribute vec2 inUV;
attribute vec2 inModUV;
attribute vec4 inColor;
uniform float invHalfScreenWidth;
uniform float invHalfScreenHeight;
uniform float xOffset;
uniform float yOffset;
varying vec2 uv;
varying vec2 modUV;
varying vec4 colour;

void main()
{
    uv = inUV;
    modUV = inModUV;
    // 0xAARRGGBB words reach the attribute as their bytes B, G, R, A.
    colour = inColor.bgra;
    gl_Position = vec4(inPos.x * invHalfScreenWidth - 1.0 + xOffset,
                       inPos.y * invHalfScreenHeight + 1.0 - yOffset, 0.0, 1.0);
}
