#version 120
// Pre-HUD pass, anti-aliasing level Medium. The game's picture, before the HUD
// is drawn on it, has its edges smoothed by an edge search of 5 steps each way,
// then darkened by the fade-out (1: none).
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

// Finds the edge through the pixel, walks along it both ways to its ends and
// moves the look-up across the edge by how near the pixel is to the end where
// the edge turns the centre's way; lone pixels that stand out from their 3 x 3
// neighbourhood are softened as well.
const float kEdgeThreshold = 0.166;     // contrast needed, relative to the brightest neighbour
const float kEdgeThresholdMin = 0.0833;  // and in absolute luma, so dark areas stay untouched
const float kSubpixel = 0.50;          // how much lone-pixel detail is softened (0..1)
const int kSearchSteps = 5;              // steps along the edge each way

// Length of search step i, in texels: fine near the pixel, coarser further out.
float SearchStep(int i)
{
    if (i < 4)
        return 1.0;
    if (i < 6)
        return 1.5;
    if (i < 10)
        return 2.0;
    return 4.0;
}

vec3 Antialias(vec2 position)
{
    vec3 centre = Fetch(position);
    float lumaM = Luma(centre);
    // Texture y runs upwards: north is +y.
    float lumaN = LumaAt(position + vec2(0.0, rcpFrame.y));
    float lumaS = LumaAt(position - vec2(0.0, rcpFrame.y));
    float lumaE = LumaAt(position + vec2(rcpFrame.x, 0.0));
    float lumaW = LumaAt(position - vec2(rcpFrame.x, 0.0));
    float lumaMin = min(lumaM, min(min(lumaN, lumaS), min(lumaE, lumaW)));
    float lumaMax = max(lumaM, max(max(lumaN, lumaS), max(lumaE, lumaW)));
    float contrast = lumaMax - lumaMin;
    if (contrast < max(kEdgeThresholdMin, lumaMax * kEdgeThreshold))
        return centre;

    float lumaNE = LumaAt(position + rcpFrame);
    float lumaSW = LumaAt(position - rcpFrame);
    float lumaNW = LumaAt(position + vec2(-rcpFrame.x, rcpFrame.y));
    float lumaSE = LumaAt(position + vec2(rcpFrame.x, -rcpFrame.y));

    // A horizontal edge changes most from row to row, a vertical one from
    // column to column: compare the second differences, the centre's doubled.
    float acrossRows = abs(lumaN + lumaS - 2.0 * lumaM) * 2.0 + abs(lumaNE + lumaSE - 2.0 * lumaE) +
                       abs(lumaNW + lumaSW - 2.0 * lumaW);
    float acrossColumns = abs(lumaE + lumaW - 2.0 * lumaM) * 2.0 + abs(lumaNE + lumaNW - 2.0 * lumaN) +
                          abs(lumaSE + lumaSW - 2.0 * lumaS);
    bool horizontal = acrossRows >= acrossColumns;

    // The neighbour across the edge with the stronger change lies on its far side.
    float lumaPlus = horizontal ? lumaN : lumaE;
    float lumaMinus = horizontal ? lumaS : lumaW;
    float changePlus = abs(lumaPlus - lumaM);
    float changeMinus = abs(lumaMinus - lumaM);
    float across = horizontal ? rcpFrame.y : rcpFrame.x;
    float lumaFar = lumaPlus;
    if (changeMinus > changePlus) {
        across = -across;
        lumaFar = lumaMinus;
    }
    float edgeLuma = 0.5 * (lumaM + lumaFar);
    float endChange = 0.25 * max(changePlus, changeMinus);

    // Walk along the edge, half a texel across from the centre, until the luma
    // leaves the edge's own.
    vec2 along = horizontal ? vec2(rcpFrame.x, 0.0) : vec2(0.0, rcpFrame.y);
    vec2 acrossStep = horizontal ? vec2(0.0, across) : vec2(across, 0.0);
    vec2 edgeStart = position + acrossStep * 0.5;
    vec2 endA = edgeStart - along;
    vec2 endB = edgeStart + along;
    float deltaA = LumaAt(endA) - edgeLuma;
    float deltaB = LumaAt(endB) - edgeLuma;
    bool doneA = abs(deltaA) >= endChange;
    bool doneB = abs(deltaB) >= endChange;
    for (int i = 1; i < kSearchSteps; ++i) {
        if (doneA && doneB)
            break;
        float stepLength = SearchStep(i);
        if (!doneA) {
            endA -= along * stepLength;
            deltaA = LumaAt(endA) - edgeLuma;
            doneA = abs(deltaA) >= endChange;
        }
        if (!doneB) {
            endB += along * stepLength;
            deltaB = LumaAt(endB) - edgeLuma;
            doneB = abs(deltaB) >= endChange;
        }
    }
    float distanceA = horizontal ? position.x - endA.x : position.y - endA.y;
    float distanceB = horizontal ? endB.x - position.x : endB.y - position.y;
    bool nearerA = distanceA < distanceB;
    float nearest = min(distanceA, distanceB);
    // Blend only when the nearer end turns away from the edge the same way the
    // centre does; the pixel then lies on the stair step the end closes.
    bool centreBelow = lumaM < edgeLuma;
    bool endBelow = (nearerA ? deltaA : deltaB) < 0.0;
    float edgeOffset = endBelow != centreBelow ? 0.5 - nearest / (distanceA + distanceB) : 0.0;

    // Lone pixels: how far the centre stands out from the 3 x 3 average.
    float average = (2.0 * (lumaN + lumaS + lumaE + lumaW) + lumaNE + lumaNW + lumaSE + lumaSW) / 12.0;
    float standOut = clamp(abs(average - lumaM) / contrast, 0.0, 1.0);
    float eased = (-2.0 * standOut + 3.0) * standOut * standOut;
    float subpixelOffset = eased * eased * kSubpixel;

    return Fetch(position + acrossStep * max(edgeOffset, subpixelOffset));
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
