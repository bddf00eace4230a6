#version 120
// The composite signal. Along each line the picture is sharpened against its
// neighbours and its colour bleeds to the right, as a narrow chroma band does;
// where the colour changes, the artefact pattern shimmers in luminance, its
// two phases blended by NTSCLerp. Last frame's composite, scaled by
// Tuning_Persistence, lingers where this frame is darker, and fades out.
uniform sampler2D curFrameMap;
uniform sampler2D prevFrameMap;
uniform sampler2D NTSCHackTex;
uniform float NTSCLerp;
uniform float Tuning_Sharp;
uniform float Tuning_Bleed;
uniform float Tuning_NTSC;
uniform vec4 Tuning_Persistence;
varying vec2 uv;

const vec2 kFrameSize = vec2(256.0, 224.0);
const vec2 kHackSize = vec2(64.0, 64.0);
const vec3 kLuma = vec3(0.299, 0.587, 0.114);

vec3 Tap(float offset)
{
    return texture2D(curFrameMap, uv + vec2(offset / kFrameSize.x, 0.0)).rgb;
}

void main()
{
    vec3 centre = Tap(0.0);
    vec3 left = Tap(-1.0);
    vec3 right = Tap(1.0);
    vec3 farLeft = Tap(-2.0);

    vec3 sharpened = centre + (centre - 0.5 * (left + right)) * (0.5 * Tuning_Sharp);

    // Chroma smears rightward; luminance stays with the pixel.
    vec3 trail = (left * 2.0 + farLeft) / 3.0;
    float bleed = clamp(Tuning_Bleed * 0.35, 0.0, 1.0);
    vec3 chroma = mix(sharpened - dot(sharpened, kLuma), trail - dot(trail, kLuma), bleed);
    vec3 colour = dot(sharpened, kLuma) + chroma;

    // The artefact pattern, one texel per frame pixel, its second phase two
    // pixels along; it shows only where the colour changes along the line.
    vec2 hackPosition = uv * kFrameSize / kHackSize;
    float phaseA = texture2D(NTSCHackTex, hackPosition).r;
    float phaseB = texture2D(NTSCHackTex, hackPosition + vec2(2.0 / kHackSize.x, 0.0)).r;
    float pattern = mix(phaseA, phaseB, NTSCLerp) - 0.5;
    float change = length(centre - left) + length(centre - right);
    colour += pattern * change * Tuning_NTSC * 0.5;

    // The frame is stored in 8 bits, which round a faint afterglow scaled
    // by less than one back up to the level it had (1/255 at the default
    // tuning, far more near full persistence): below full persistence it
    // loses at least one level a frame, so a trail dies out.
    vec3 last = texture2D(prevFrameMap, uv).rgb;
    vec3 previous = last * Tuning_Persistence.rgb;
    previous = mix(min(previous, last - 1.0 / 255.0), previous, step(1.0, Tuning_Persistence.rgb));
    gl_FragColor = vec4(max(clamp(colour, 0.0, 1.0), previous), 1.0);
}
