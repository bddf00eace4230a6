#version 120
// The vertex colours, with their opacity scaled by the backdrop's own.
uniform float BackdropOpacity;
varying vec4 colour;

void main()
{
    gl_FragColor = vec4(colour.rgb, colour.a * BackdropOpacity);
}
