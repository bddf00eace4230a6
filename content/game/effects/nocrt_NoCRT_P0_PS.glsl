#version 120
// The clean frame without the tube: stretched to keep its aspect on the
// screen (UVScalar, UVOffset), the overscan trimming its edges, black outside.
// Picture coordinates run from the top-left corner; the frame's texture rows
// run from the bottom. The picture is finished here: dimmed while a menu
// covers the game (PauseOpacity) and faded (FadeOut), as the pre-HUD pass
// finishes the tube's.
uniform sampler2D compFrameMap;
uniform float overscan;
uniform vec4 UVScalar;
uniform vec4 UVOffset;
uniform float PauseOpacity;
uniform float FadeOut;
varying vec2 uv;

vec4 Finish(vec3 colour)
{
    return vec4(clamp(colour * (1.0 - 0.5 * PauseOpacity), 0.0, 1.0) * FadeOut, 1.0);
}

void main()
{
    vec2 picture = vec2(uv.x, 1.0 - uv.y) * UVScalar.xy + UVOffset.xy;
    picture = (picture - 0.5) * overscan + 0.5;
    if (any(lessThan(picture, vec2(0.0))) || any(greaterThan(picture, vec2(1.0)))) {
        gl_FragColor = Finish(vec3(0.0));
        return;
    }
    gl_FragColor = Finish(texture2D(compFrameMap, vec2(picture.x, 1.0 - picture.y)).rgb);
}
