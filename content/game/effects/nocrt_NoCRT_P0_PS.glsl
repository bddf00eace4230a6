#version 120
// The clean frame without the tube: stretched to keep its aspect on the
// screen (UVScalar, UVOffset), the overscan trimming its edges, black outside.
// Picture coordinates run from the top-left corner; the frame's texture rows
// run from the bottom.
uniform sampler2D compFrameMap;
uniform float overscan;
uniform vec4 UVScalar;
uniform vec4 UVOffset;
varying vec2 uv;

void main()
{
    vec2 picture = vec2(uv.x, 1.0 - uv.y) * UVScalar.xy + UVOffset.xy;
    picture = (picture - 0.5) * overscan + 0.5;
    if (any(lessThan(picture, vec2(0.0))) || any(greaterThan(picture, vec2(1.0)))) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    gl_FragColor = vec4(texture2D(compFrameMap, vec2(picture.x, 1.0 - picture.y)).rgb, 1.0);
}
