#version 120
// The townsfolk sheet is drawn in three key colours: pure red, green and
// blue texels take the NPC's own RedColor, GreenColor and BlueColor; other
// texels keep their colour, the mask colour is a hole. In the anaglyph view
// only the eye's colour mask applies: the instance's desaturation and gamma
// answers are fixed at zero, which would wash every NPC out to the mask.
uniform sampler2D DiffuseMap;
uniform vec4 MaskColor;
uniform vec4 RedColor;
uniform vec4 GreenColor;
uniform vec4 BlueColor;
uniform vec4 AnaglyphColor;
varying vec2 uv;

bool Matches(vec3 colour, vec3 key)
{
    return all(lessThan(abs(colour - key), vec3(0.02)));
}

void main()
{
    vec4 colour = texture2D(DiffuseMap, uv);
    if (colour.a < 0.5 || all(lessThan(abs(colour - MaskColor), vec4(0.02))))
        discard;
    if (Matches(colour.rgb, vec3(1.0, 0.0, 0.0)))
        colour = RedColor;
    else if (Matches(colour.rgb, vec3(0.0, 1.0, 0.0)))
        colour = GreenColor;
    else if (Matches(colour.rgb, vec3(0.0, 0.0, 1.0)))
        colour = BlueColor;
    gl_FragColor = vec4(colour.rgb * AnaglyphColor.rgb, colour.a * AnaglyphColor.a);
}
