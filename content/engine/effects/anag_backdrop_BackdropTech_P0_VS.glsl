#version 120
// The panel quad spans -1..1 with the texture's top-left corner at (-1, 1);
// wvpMat scales it and places it straight in clip space, no camera. In the
// anaglyph passes each eye sees it shifted sideways by its distance (0
// otherwise).
attribute vec3 inPos;
attribute vec2 inUV;
uniform mat4 wvpMat;
uniform float AnaglyphDistance;
uniform float AnaglyphDistanceOffset;
varying vec2 uv;

void main()
{
    uv = inUV;
    vec4 placed = wvpMat * vec4(inPos, 1.0);
    placed.x += (AnaglyphDistance + AnaglyphDistanceOffset) * placed.w;
    gl_Position = placed;
}
