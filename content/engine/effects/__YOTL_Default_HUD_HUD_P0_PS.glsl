#version 120
// A font glyph: the sheet's cell, shaped by the modulation texture, in the
// text colour (top and bottom colours blend down the cell).
uniform sampler2D elemTex;
uniform sampler2D modTex;
uniform vec4 modColor;
varying vec2 uv;
varying vec2 modUV;
varying vec4 colour;

void main()
{
    gl_FragColor = texture2D(elemTex, uv) * texture2D(modTex, modUV) * colour * modColor;
}
