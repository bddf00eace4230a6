#version 120
// The NTSC encoding of the clean frame. Each pixel's colour is rounded to the
// palette cube's levels and looked up (red across a slice, one slice of 32
// texels per blue level, green down); Tuning_Strength mixes the looked-up
// colour (1) with the clean one (0).
uniform sampler2D cleanFrameTexture;
uniform sampler2D lutTexture;
uniform float Tuning_Strength;
uniform float GradingRes;
varying vec2 uv;

void main()
{
    vec3 clean = texture2D(cleanFrameTexture, uv).rgb;
    float levels = max(GradingRes, 2.0);
    vec3 level = floor(clean * (levels - 1.0) + 0.5);
    vec2 texel = vec2(level.r + level.b * levels + 0.5, level.g + 0.5);
    vec3 graded = texture2D(lutTexture, texel / vec2(levels * levels, levels)).rgb;
    gl_FragColor = vec4(mix(clean, graded, Tuning_Strength), 1.0);
}
