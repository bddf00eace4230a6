#version 120
// The emblem in world space (worldMat), then through the splash camera's
// view-projection (wvpMat). Row-major matrices arrive untransposed, so each
// matrix goes on the left of what it transforms.
attribute vec3 inPos;
attribute vec3 inNormal;
attribute vec2 inUV;
uniform mat4 worldMat;
uniform mat4 wvpMat;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;

void main()
{
    vec4 world = worldMat * vec4(inPos, 1.0);
    worldPos = world.xyz;
    worldNormal = (worldMat * vec4(inNormal, 0.0)).xyz;
    uv = inUV;
    gl_Position = wvpMat * world;
}
