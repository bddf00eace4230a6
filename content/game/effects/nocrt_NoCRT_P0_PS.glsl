#version 120
// The clean frame without the tube: stretched to keep its aspect on the
// screen (UVScalar, UVOffset), the overscan trimming its edges, black outside.
// Picture coordinates run from the top-left corner; the frame's texture rows
// run from the bottom. The picture is finished here: dimmed while a menu
// covers the game (PauseOpacity) and faded (FadeOut), as the pre-HUD pass
// finishes the tube's.
//
// Each screen pixel takes the frame pixel under its centre, worked out from
// the pixel's place (ScreenSize: the pixels of the target drawn into), not
// from an interpolated coordinate: at some sizes a centre falls exactly on
// the edge between two frame rows, and interpolation's rounding would take
// one row or the other by where the triangle lies and which way up the
// target is. Such a tie goes to the frame pixel above (or to the left).
uniform sampler2D compFrameMap;
uniform float overscan;
uniform vec4 UVScalar;
uniform vec4 UVOffset;
uniform vec4 ScreenSize;
uniform float PauseOpacity;
uniform float FadeOut;

const vec2 kFrameSize = vec2(256.0, 224.0);
// A centre this close to an edge (in frame pixels) is on it: the sums above
// stay well within it, and at the usual window sizes no centre that is off
// an edge comes nearer.
const float kOnEdge = 1.0 / 4096.0;

vec4 Finish(vec3 colour)
{
    return vec4(clamp(colour * (1.0 - 0.5 * PauseOpacity), 0.0, 1.0) * FadeOut, 1.0);
}

void main()
{
    vec2 screen = vec2(gl_FragCoord.x, ScreenSize.y - gl_FragCoord.y) / ScreenSize.xy;
    vec2 picture = screen * UVScalar.xy + UVOffset.xy;
    picture = (picture - 0.5) * overscan + 0.5;
    if (any(lessThan(picture, vec2(0.0))) || any(greaterThan(picture, vec2(1.0)))) {
        gl_FragColor = Finish(vec3(0.0));
        return;
    }
    vec2 texel = clamp(floor(picture * kFrameSize - kOnEdge), vec2(0.0), kFrameSize - 1.0);
    vec2 centre = (texel + 0.5) / kFrameSize;
    gl_FragColor = Finish(texture2D(compFrameMap, vec2(centre.x, 1.0 - centre.y)).rgb);
}
