#version 120
// The title picture, faded in by OpacityColor and tinted by the page's
// BackdropColor (all zero when the page gives none: no tint). Once the page
// counts time (TimeIn, seconds), a faint band of light crosses the picture
// every six seconds; at time 0 the band lies outside the picture.
uniform sampler2D TitleTex;
uniform vec4 OpacityColor;
uniform vec4 BackdropColor;
uniform float TimeIn;
varying vec2 uv;

void main()
{
    vec4 tint = any(notEqual(BackdropColor, vec4(0.0))) ? BackdropColor : vec4(1.0);
    vec4 picture = texture2D(TitleTex, uv) * OpacityColor * tint;
    float bandCentre = fract(TimeIn / 6.0) * 3.0 - 1.0;
    float band = max(0.0, 1.0 - abs(uv.x + uv.y * 0.5 - bandCentre) * 8.0);
    picture.rgb += band * 0.2 * picture.a * OpacityColor.rgb;
    gl_FragColor = picture;
}
