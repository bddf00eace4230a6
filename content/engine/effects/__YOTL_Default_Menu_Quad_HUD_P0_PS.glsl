#version 120
// A widget's highlight: the glow texture tinted by the widget's state colour,
// faded with the menus. Only a widget in full white (the selected one, or the
// one being edited) lights up; the greys and the pale yellow of the other
// states leave their quads clear.
uniform sampler2D elemTex;
uniform vec4 SelectionColor;
uniform vec4 OpacityColor;
uniform vec4 modColor;
varying vec2 uv;

void main()
{
    float lit = smoothstep(0.8, 1.0, min(SelectionColor.r, min(SelectionColor.g, SelectionColor.b)));
    vec4 glow = texture2D(elemTex, uv);
    gl_FragColor = vec4(glow.rgb * SelectionColor.rgb, glow.a * SelectionColor.a * lit) * OpacityColor * modColor;
}
