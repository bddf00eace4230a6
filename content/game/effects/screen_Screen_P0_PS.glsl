#version 120
// The picture on the tube's face. uv runs from the face's top-left corner.
// The face bulges, so the picture is drawn smaller toward its edges (barrel)
// and sits wholly on the face, bowed, with the dark tube around it; it is
// trimmed by the overscan and squeezed to the pixel aspect, then drawn with
// its scanlines, dimmed toward the edges, saturated and lit as phosphor
// glows; the glass on top catches the light (diffuse, specular and a
// Fresnel rim). The glass's light changes only with the lighting tunings
// and the camera, so it is baked over the face's u, v (glassMap, scaled by
// GlassScale) when one of them changes.
//
// Scanlines: CRTMask_Scale.y lines over the picture's height, each lit by
// the profile of scanlinesMap's column (bright in the middle of a line,
// dark between lines). The profile is one smooth swell a line, and its
// swing is faded out as a window pixel covers more of a line, so the lines
// never beat against the window's pixels: a flat area stays flat apart from
// the lines themselves.
uniform sampler2D compFrameMap;
uniform sampler2D scanlinesMap;
uniform vec4 CRTMask_Scale;
uniform vec4 CRTMask_Offset;
uniform float Tuning_Overscan;
uniform float Tuning_Dimming;
uniform float Tuning_Satur;
uniform float Tuning_Barrel;
uniform float Tuning_Scanline_Brightness;
uniform float Tuning_Scanline_Opacity;
uniform vec4 UVScalar;
uniform vec4 UVOffset;
uniform sampler2D glassMap;
uniform float GlassScale;
varying vec2 uv;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);
// A phosphor's glow rises faster than the signal at the dark end: the dark
// rows of the palette, which the signal model makes darker than the flat
// picture draws them, come back up to about their flat brightness, while
// the bright end keeps its level (the exponent runs from this to 1).
const float kPhosphorToe = 0.7;
// The profile's mean: what a line looks like from too far to tell lines apart.
const float kProfileMean = 0.5;

float Scanline(float picturePosition)
{
    float line = picturePosition * CRTMask_Scale.y + CRTMask_Offset.y;
    // Lines per window pixel; from about 0.3 on (3.3 pixels a line) the
    // swing shrinks, and at 0.45 it is gone.
    float footprint = fwidth(line);
    float swing = clamp((0.45 - footprint) / 0.15, 0.0, 1.0);
    float profile = texture2D(scanlinesMap, vec2(0.5, fract(line))).g;
    return mix(kProfileMean, profile, swing);
}

void main()
{
    vec2 centred = uv * 2.0 - 1.0;
    float radius2 = dot(centred, centred);
    vec2 picture = centred * (1.0 - Tuning_Barrel * radius2) * 0.5 + 0.5;
    picture = (picture - 0.5) * Tuning_Overscan + 0.5;
    picture = picture * UVScalar.xy + UVOffset.xy;
    bool inside = all(greaterThanEqual(picture, vec2(0.0))) && all(lessThanEqual(picture, vec2(1.0)));

    vec3 colour = texture2D(compFrameMap, vec2(picture.x, 1.0 - picture.y)).rgb;
    float scanline = Scanline(picture.y);
    colour *= mix(1.0, scanline + Tuning_Scanline_Brightness, Tuning_Scanline_Opacity);
    colour *= clamp(1.0 - Tuning_Dimming * 0.25 * radius2, 0.0, 1.0);
    colour = mix(vec3(dot(colour, kLuma)), colour, Tuning_Satur);
    colour = clamp(colour, 0.0, 1.0);
    colour = inside ? pow(colour, mix(vec3(kPhosphorToe), vec3(1.0), colour)) : vec3(0.0);

    gl_FragColor = vec4(colour + texture2D(glassMap, uv).rgb * GlassScale, 1.0);
}
