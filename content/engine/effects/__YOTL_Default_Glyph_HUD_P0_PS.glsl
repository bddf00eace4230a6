#version 120
// A glyph keeps the hues of its picture (a pad button stays its colour in
// yellow text) but takes the text's brightness and opacity, so it dims with
// an unselected or dimmed menu row and fades with its text.
uniform sampler2D elemTex;
uniform sampler2D modTex;
uniform vec4 modColor;
varying vec2 uv;
varying vec2 modUV;
varying vec4 colour;

void main()
{
    vec4 picture = texture2D(elemTex, uv) * texture2D(modTex, modUV) * modColor;
    float brightness = max(colour.r, max(colour.g, colour.b));
    gl_FragColor = vec4(picture.rgb * brightness, picture.a * colour.a);
}
