#version 120
// The backdrop quad spans x -1..1 and, after its transform, y from 0 down to
// minus the covered height in pixels. x is already in clip units; y is
// measured from the top edge of the screen.
attribute vec3 inPos;
attribute vec4 inColor;
uniform mat4 wvpMat;
uniform float invHalfScreenHeight;
varying vec4 colour;

void main()
{
    // 0xAARRGGBB words reach the attribute as their bytes B, G, R, A.
    colour = inColor.bgra;
    vec4 placed = wvpMat * vec4(inPos, 1.0);
    gl_Position = vec4(placed.x, 1.0 + placed.y * invHalfScreenHeight, 0.0, 1.0);
}
