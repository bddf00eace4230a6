#version 120
// A unit quad of the map overlays. wvpMat places it in the frame (row-major
// matrices arrive untransposed, so each goes on the left of what it
// transforms); uvMat picks the texels it shows, (0, 0) at the quad's top-left
// corner. In the anaglyph mode the whole layer moves sideways by the eye's
// distance, in clip units.
attribute vec3 inPos;
attribute vec2 inUV;
uniform mat4 wvpMat;
uniform mat4 uvMat;
uniform float AnaglyphDistance;
uniform float AnaglyphDistanceOffset;
varying vec2 uv;

void main()
{
    uv = (uvMat * vec4(inUV, 0.0, 1.0)).xy;
    vec4 position = wvpMat * vec4(inPos, 1.0);
    position.x += (AnaglyphDistance + AnaglyphDistanceOffset) * position.w;
    gl_Position = position;
}
