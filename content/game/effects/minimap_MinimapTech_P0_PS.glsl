#version 120
// A map overlay's texel as it is, except where the picture leaves it out:
// its mask colour, or a texel painted transparent. The anaglyph mode passes
// it through the eye's filter: desaturated toward its grey, raised to the
// gamma, multiplied by the eye's colour (all neutral with the mode off).
uniform sampler2D DiffuseMap;
uniform vec4 MaskColor;
uniform vec4 AnaglyphColor;
uniform float AnaglyphDesat;
uniform vec4 AnaglyphGamma;
varying vec2 uv;

void main()
{
    vec4 texel = texture2D(DiffuseMap, uv);
    if (texel.a < 0.5 || distance(texel.rgb, MaskColor.rgb) < 0.01)
        discard;
    float grey = dot(texel.rgb, vec3(0.333));
    vec3 colour = mix(vec3(grey), texel.rgb, AnaglyphDesat);
    colour = pow(max(colour, vec3(0.0)), AnaglyphGamma.rgb) * AnaglyphColor.rgb;
    gl_FragColor = vec4(colour, 1.0);
}
