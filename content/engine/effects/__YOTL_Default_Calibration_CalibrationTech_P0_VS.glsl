#version 120
// The calibration quad spans -1..1; the material's transform sizes and places
// it in clip space (row-major, untransposed: it multiplies from the left).
attribute vec3 inPos;
attribute vec2 inUV;
uniform mat4 wvpMat;
varying vec2 uv;

void main()
{
    uv = inUV;
    gl_Position = wvpMat * vec4(inPos, 1.0);
}
