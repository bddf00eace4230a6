#version 120
// A glyph keeps the colours of its picture; it takes only the opacity of the
// text it stands in, so it fades with that text.
uniform sampler2D elemTex;
uniform sampler2D modTex;
uniform vec4 modColor;
varying vec2 uv;
varying vec2 modUV;
varying vec4 colour;

void main()
{
    vec4 picture = texture2D(elemTex, uv) * texture2D(modTex, modUV) * modColor;
    gl_FragColor = vec4(picture.rgb, picture.a * colour.a);
}
