#version 120
// A nine-slice of the TexSize-pixel frame texture. Its corners (TexSplit of
// the texture each way) keep their size whatever the panel's: CornerScale is
// a corner's share of the panel's height and AspectRatio the panel's width
// over its height, so positions are measured in corner lengths on both axes.
// The texels between the corners repeat along the edges and over the centre,
// once every CenterScale corner lengths. Texels of MaskColor are keyed out.
// The fill's own alpha makes the panel translucent; BackdropOpacity 1 makes
// it opaque. In the anaglyph passes the colour goes through the eye's filter
// (desaturation, gamma, the eye's colour mask); an all-zero eye colour (the
// engine's own answers) leaves it as it is.
uniform sampler2D BackdropTexture;
uniform float TexSize;
uniform float TexSplit;
uniform float CornerScale;
uniform float CenterScale;
uniform float AspectRatio;
uniform vec4 MaskColor;
uniform float BackdropOpacity;
uniform vec4 AnaglyphColor;
uniform float AnaglyphSilhFix;
uniform float AnaglyphDesat;
uniform vec4 AnaglyphGamma;
varying vec2 uv;

// The texture coordinate along one axis at position, both it and the
// panel's length in corner lengths.
float Slice(float position, float panelLength)
{
    if (position < 1.0 && position < panelLength * 0.5)
        return position * TexSplit;
    if (panelLength - position < 1.0)
        return 1.0 - (panelLength - position) * TexSplit;
    float band = 1.0 - 2.0 * TexSplit;
    return TexSplit + fract((position - 1.0) / max(CenterScale, 0.001)) * band;
}

void main()
{
    vec2 panelLength = vec2(AspectRatio, 1.0) / max(CornerScale, 0.000001);
    vec2 position = uv * panelLength;
    vec2 texel = vec2(Slice(position.x, panelLength.x), Slice(position.y, panelLength.y));
    // Whole texels: the pixel art stays crisp at any size.
    texel = (floor(texel * TexSize) + 0.5) / TexSize;
    vec4 colour = texture2D(BackdropTexture, texel);
    if (distance(colour.rgb, MaskColor.rgb) < 0.02)
        discard;
    colour.a = mix(colour.a, 1.0, BackdropOpacity);

    if (any(notEqual(AnaglyphColor, vec4(0.0)))) {
        float luma = 0.333 * (colour.r + colour.g + colour.b);
        vec3 kept = max((colour.rgb - luma) * AnaglyphDesat + luma, 0.00001);
        colour.rgb = pow(kept, AnaglyphGamma.rgb) * AnaglyphColor.rgb;
        colour.rgb = mix(colour.rgb, AnaglyphColor.rgb, AnaglyphSilhFix);
        colour.a *= AnaglyphColor.a;
    }
    gl_FragColor = colour;
}
