#version 120
// Nine-slice panel. The texture is split at TexSplit from each edge into
// corners, edges and a centre. On the panel the corners keep a fixed size
// (CornerScale of the panel's height, CornerScale / AspectRatio of its width),
// and the edges and the centre repeat their texture section every CenterScale
// corner sizes, so a panel of any size keeps its border crisp.
uniform sampler2D elemTex;
uniform vec4 OpacityColor;
uniform vec4 modColor;
uniform float TexSize;
uniform float TexSplit;
uniform float CenterScale;
uniform float AspectRatio;
uniform float CornerScale;
varying vec2 uv;

// Texture coordinate along one axis for panel coordinate t (0..1); corner is
// the corner's share of the panel along that axis.
float SliceAxis(float t, float corner)
{
    float split = clamp(TexSplit, 0.0, 0.5);
    corner = clamp(corner, 0.0001, 0.5);
    if (t < corner)
        return t / corner * split;
    if (t > 1.0 - corner)
        return 1.0 - (1.0 - t) / corner * split;
    // Keep half a texel away from the corner sections, so filtering does not
    // bleed them into the repeated middle.
    float halfTexel = 0.5 / max(TexSize, 1.0);
    float repeat = fract((t - corner) / (corner * max(CenterScale, 0.0001)));
    return mix(split + halfTexel, 1.0 - split - halfTexel, repeat);
}

void main()
{
    float cornerV = CornerScale;
    float cornerU = CornerScale / max(AspectRatio, 0.0001);
    vec2 texUV = vec2(SliceAxis(uv.x, cornerU), SliceAxis(uv.y, cornerV));
    gl_FragColor = texture2D(elemTex, texUV) * OpacityColor * modColor;
}
