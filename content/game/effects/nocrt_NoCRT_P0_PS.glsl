#version 120
// The clean frame without the tube, letterboxed to keep its aspect on the
// screen, the overscan trimming its edges, black outside; the quad covers
// only the frame's area (see the vertex shader) and the bars are cleared.
// The picture is finished here: dimmed while a menu covers the game
// (PauseOpacity) and faded (FadeOut), as the pre-HUD pass finishes the
// tube's.
//
// Each screen pixel takes the frame pixel under its centre, worked out from
// the pixel's place (PixelToFrame: frame pixels from the frame's top-left
// corner), not from an interpolated coordinate: at some sizes a centre falls
// exactly on the edge between two frame rows, and interpolation's rounding
// would take one row or the other by where the triangle lies and which way
// up the target is. Such a tie goes to the frame pixel above (or to the
// left).
uniform sampler2D compFrameMap;
uniform vec4 PixelToFrame;
uniform float PauseOpacity;
uniform float FadeOut;

const vec2 kFrameSize = vec2(256.0, 224.0);
// A centre this close to an edge (in frame pixels) is on it: the sum above
// stays well within it, and at the usual window sizes no centre that is off
// an edge comes nearer.
const float kOnEdge = 1.0 / 4096.0;

void main()
{
    vec2 place = gl_FragCoord.xy * PixelToFrame.xy + PixelToFrame.zw;
    vec3 colour = vec3(0.0);
    if (all(greaterThanEqual(place, vec2(0.0))) && all(lessThanEqual(place, kFrameSize))) {
        vec2 texel = clamp(floor(place - kOnEdge), vec2(0.0), kFrameSize - 1.0);
        vec2 centre = (texel + 0.5) / kFrameSize;
        colour = texture2D(compFrameMap, vec2(centre.x, 1.0 - centre.y)).rgb;
    }
    gl_FragColor = vec4(clamp(colour * (1.0 - 0.5 * PauseOpacity), 0.0, 1.0) * FadeOut, 1.0);
}
