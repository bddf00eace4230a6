#version 120
// A full-screen quad: positions already in clip units, texture coordinates
// 0..1 from the bottom-left corner.
attribute vec3 inPos;
attribute vec2 inUV;
varying vec2 uv;

void main()
{
    uv = inUV;
    gl_Position = vec4(inPos.xy, 0.0, 1.0);
}
