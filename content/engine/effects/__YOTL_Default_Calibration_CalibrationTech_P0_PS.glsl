#version 120
// The calibration picture as it is: the final pass applies the brightness, so
// the player sees the steps of the picture change while adjusting it.
uniform sampler2D CalibrationTex;
uniform vec4 OpacityColor;
varying vec2 uv;

void main()
{
    gl_FragColor = texture2D(CalibrationTex, uv) * OpacityColor;
}
