#version 120
// The panel or ball picture; magenta texels are holes.
uniform sampler2D DiffuseMap;
varying vec2 uv;

void main()
{
    vec4 colour = texture2D(DiffuseMap, uv);
    if (all(lessThan(abs(colour.rgb - vec3(1.0, 0.0, 1.0)), vec3(0.02))))
        discard;
    gl_FragColor = vec4(colour.rgb, 1.0);
}
