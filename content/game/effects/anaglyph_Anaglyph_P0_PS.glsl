#version 120
// Each eye's picture went through its own colour mask (red for "Clean
// Frame", cyan for "Cln3D Frame"), so adding them gives the glasses' view.
uniform sampler2D anaglyphFrameMap;
varying vec2 uv;

void main()
{
    gl_FragColor = vec4(texture2D(anaglyphFrameMap, uv).rgb, 1.0);
}
