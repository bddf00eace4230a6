#version 120
// The reference picture over the whole frame, its top row at the top. A
// one-pixel marker column sweeps across once every 4.27 seconds (Scroll is
// the game's fixed-step clock), showing how the tube smears motion.
uniform sampler2D CRTRefTex;
uniform float Scroll;
varying vec2 uv;

void main()
{
    vec3 colour = texture2D(CRTRefTex, vec2(uv.x, 1.0 - uv.y)).rgb;
    float column = floor(uv.x * 256.0);
    float marker = mod(floor(Scroll * 60.0), 256.0);
    if (column == marker)
        colour = vec3(1.0);
    gl_FragColor = vec4(colour, 1.0);
}
