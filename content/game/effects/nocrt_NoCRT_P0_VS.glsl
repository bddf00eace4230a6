#version 120
// The no-CRT quad (-1..1) placed over the frame's area of the screen
// (PictureQuad: left, bottom, right, top in clip units): the letterbox bars
// around it are cleared, not shaded.
attribute vec3 inPos;
attribute vec2 inUV;
uniform vec4 PictureQuad;

void main()
{
    gl_Position = vec4(mix(PictureQuad.xy, PictureQuad.zw, inPos.xy * 0.5 + 0.5), 0.0, 1.0);
}
