#version 120
// The shared unit quad (0..1, y down), placed by its underlay's transform in
// the 1024 x 768 menu space (y down), then put on the screen by the menu
// layout's scale and offsets.
attribute vec3 inPos;
attribute vec2 inUV;
uniform mat4 wvpMat;
uniform float invHalfScreenWidth;
uniform float invHalfScreenHeight;
uniform float xOffset;
uniform float yOffset;
varying vec2 uv;

void main()
{
    uv = inUV;
    // Row-major matrices arrive untransposed: the matrix multiplies from the left.
    vec4 menuPos = wvpMat * vec4(inPos, 1.0);
    gl_Position = vec4(menuPos.x * invHalfScreenWidth - 1.0 + xOffset,
                       1.0 - yOffset - menuPos.y * invHalfScreenHeight, 0.0, 1.0);
}
