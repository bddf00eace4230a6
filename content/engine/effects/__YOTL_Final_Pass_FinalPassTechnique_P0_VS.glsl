#version 120
// A full-screen quad (-1..1, texture 0..1 from the bottom-left corner) turned
// by quarter turns of the screen: tateMat is row-major and arrives
// untransposed, so it multiplies from the left.
attribute vec3 inPos;
attribute vec2 inUV;
uniform mat4 tateMat;
varying vec2 uv;

void main()
{
    uv = inUV;
    gl_Position = tateMat * vec4(inPos.xy, 0.0, 1.0);
}
