#version 120
// The finished picture with the player's brightness applied as an exponent
// (2 to the power of minus the setting: below 1 brightens, above 1 darkens).
// The lens-warp values reshape the look-up for a head-mounted display; with
// the neutral values (centre 0, scales 1, offset 0, warp (1, 0, 0, 0)) the
// look-up is the plain texture coordinate.
uniform sampler2D FinalPassBackbuffer;
uniform float Brightness;
uniform float LensCenter;
uniform float Rift_Scale;
uniform float Rift_Offset;
uniform float VertScale;
uniform float FOVScale;
uniform vec4 HmdWarpParam;
varying vec2 uv;

vec2 LensWarp(vec2 coord)
{
    float vertScale = VertScale == 0.0 ? 1.0 : VertScale;
    vec2 theta = vec2(coord.x * 2.0 - 1.0 - LensCenter, (coord.y * 2.0 - 1.0) * vertScale) * FOVScale;
    float r2 = dot(theta, theta);
    float k = HmdWarpParam.x + r2 * (HmdWarpParam.y + r2 * (HmdWarpParam.z + r2 * HmdWarpParam.w));
    vec2 warped = theta * k * Rift_Scale;
    return vec2(warped.x + LensCenter + Rift_Offset, warped.y / vertScale) * 0.5 + 0.5;
}

void main()
{
    vec2 source = LensWarp(uv);
    vec3 colour = texture2D(FinalPassBackbuffer, source).rgb;
    // Outside the picture (only under a lens warp): black.
    if (any(lessThan(source, vec2(0.0))) || any(greaterThan(source, vec2(1.0))))
        colour = vec3(0.0);
    gl_FragColor = vec4(pow(max(colour, vec3(0.0)), vec3(Brightness)), 1.0);
}
