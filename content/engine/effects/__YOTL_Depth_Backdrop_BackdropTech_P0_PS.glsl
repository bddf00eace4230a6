#version 120
// One colour, blended by its own opacity.
uniform vec4 BackdropColor;

void main()
{
    gl_FragColor = BackdropColor;
}
