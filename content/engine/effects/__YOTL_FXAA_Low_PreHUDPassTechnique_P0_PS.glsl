#version 120
// Pre-HUD pass, anti-aliasing level Low. The game's picture, before the HUD is
// drawn on it, is smoothed along its edges by a quick directional blend, then
// darkened by the fade-out (1: none).
// The lens-warp values reshape the look-up for a head-mounted display; with
// the neutral values (centre 0, scales 1, offset 0, warp (1, 0, 0, 0)) the
// look-up is the plain texture coordinate.
uniform sampler2D PreHUDPassBackbuffer;
uniform vec2 rcpFrame;
uniform bool bUseFXAA;
uniform float FadeOut;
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

vec3 Fetch(vec2 position)
{
    return texture2D(PreHUDPassBackbuffer, position).rgb;
}

float Luma(vec3 colour)
{
    return dot(colour, vec3(0.299, 0.587, 0.114));
}

float LumaAt(vec2 position)
{
    return Luma(Fetch(position));
}

// Smooths along the edge through the pixel: the edge's direction comes from
// four 2 x 2 averages around the pixel (bilinear taps between the texels),
// and two short and two long taps along it are blended. The long blend is
// refused when it leaves the local luma range (it crossed another edge).
const float kEdgeThreshold = 0.25;     // contrast needed, relative to the brightest tap
const float kEdgeThresholdMin = 0.0625; // and in absolute luma, so dark areas stay untouched
const float kSpanMax = 4.0;            // longest tap distance, texels
const float kDirReduce = 0.125;
const float kDirReduceMin = 0.0078125;

vec3 Antialias(vec2 position)
{
    vec3 centre = Fetch(position);
    float lumaM = Luma(centre);
    float lumaNW = LumaAt(position + vec2(-0.5, 0.5) * rcpFrame);
    float lumaNE = LumaAt(position + vec2(0.5, 0.5) * rcpFrame);
    float lumaSW = LumaAt(position + vec2(-0.5, -0.5) * rcpFrame);
    float lumaSE = LumaAt(position + vec2(0.5, -0.5) * rcpFrame);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
    if (lumaMax - lumaMin < max(kEdgeThresholdMin, lumaMax * kEdgeThreshold))
        return centre;

    // Texture y runs upwards: north is +y. The edge runs across the gradient.
    float northMinusSouth = (lumaNW + lumaNE) - (lumaSW + lumaSE);
    float eastMinusWest = (lumaNE + lumaSE) - (lumaNW + lumaSW);
    vec2 direction = vec2(-northMinusSouth, eastMinusWest);
    // Stretch the direction so its smaller component is about one texel; the
    // reduce term keeps near-flat gradients from stretching without bound.
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * kDirReduce, kDirReduceMin);
    float stretch = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
    direction = clamp(direction * stretch, vec2(-kSpanMax), vec2(kSpanMax)) * rcpFrame;

    vec3 inner = 0.5 * (Fetch(position - direction / 6.0) + Fetch(position + direction / 6.0));
    vec3 outer = 0.5 * inner + 0.25 * (Fetch(position - direction * 0.5) + Fetch(position + direction * 0.5));
    float lumaOuter = Luma(outer);
    return (lumaOuter < lumaMin || lumaOuter > lumaMax) ? inner : outer;
}

void main()
{
    vec2 source = LensWarp(uv);
    vec3 colour = bUseFXAA ? Antialias(source) : Fetch(source);
    // Outside the picture (only under a lens warp): black.
    if (any(lessThan(source, vec2(0.0))) || any(greaterThan(source, vec2(1.0))))
        colour = vec3(0.0);
    gl_FragColor = vec4(colour * FadeOut, 1.0);
}
