#version 120
// The logo quad spans -1..1; wvpMat scales it to its share of the frame.
// Row-major matrices arrive untransposed, so the matrix goes on the left.
attribute vec3 inPos;
attribute vec2 inUV;
uniform mat4 wvpMat;
varying vec2 uv;

void main()
{
    uv = inUV;
    gl_Position = wvpMat * vec4(inPos, 1.0);
}
