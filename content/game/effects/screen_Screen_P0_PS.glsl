#version 120
// The picture on the tube's face. uv runs from the face's top-left corner.
// The picture is bent by the barrel, trimmed by the overscan and squeezed to
// the pixel aspect, then drawn through the scanline mask, dimmed toward the
// edges and saturated; the glass on top catches the light (diffuse, specular
// and a Fresnel rim). Outside the picture the tube is black.
uniform sampler2D compFrameMap;
uniform sampler2D scanlinesMap;
uniform vec4 CRTMask_Scale;
uniform vec4 CRTMask_Offset;
uniform float Tuning_Overscan;
uniform float Tuning_Dimming;
uniform float Tuning_Satur;
uniform float Tuning_ReflScalar;
uniform float Tuning_Barrel;
uniform float Tuning_Scanline_Brightness;
uniform float Tuning_Scanline_Opacity;
uniform float Tuning_Diff_Brightness;
uniform float Tuning_Spec_Brightness;
uniform float Tuning_Spec_Power;
uniform float Tuning_Fres_Brightness;
uniform vec4 Tuning_LightPos;
uniform vec4 UVScalar;
uniform vec4 UVOffset;
uniform vec4 camPos;
varying vec2 uv;
varying vec3 worldPos;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);
const vec3 kGlass = vec3(0.05, 0.055, 0.06);

void main()
{
    vec2 centred = uv * 2.0 - 1.0;
    float radius2 = dot(centred, centred);
    vec2 picture = centred * (1.0 + Tuning_Barrel * radius2) * 0.5 + 0.5;
    picture = (picture - 0.5) * Tuning_Overscan + 0.5;
    picture = picture * UVScalar.xy + UVOffset.xy;
    bool inside = all(greaterThanEqual(picture, vec2(0.0))) && all(lessThanEqual(picture, vec2(1.0)));

    vec3 colour = texture2D(compFrameMap, vec2(picture.x, 1.0 - picture.y)).rgb;
    vec3 mask = texture2D(scanlinesMap, picture * CRTMask_Scale.xy + CRTMask_Offset.xy).rgb;
    colour *= mix(vec3(1.0), mask + Tuning_Scanline_Brightness, Tuning_Scanline_Opacity);
    colour *= clamp(1.0 - Tuning_Dimming * 0.25 * radius2, 0.0, 1.0);
    colour = mix(vec3(dot(colour, kLuma)), colour, Tuning_Satur);
    colour = inside ? clamp(colour, 0.0, 1.0) : vec3(0.0);

    // The glass: its normal from the face's own slope, turned to the viewer.
    vec3 normal = normalize(cross(dFdx(worldPos), dFdy(worldPos)));
    vec3 toEye = normalize(camPos.xyz - worldPos);
    if (dot(normal, toEye) < 0.0)
        normal = -normal;
    vec3 toLight = normalize(Tuning_LightPos.xyz - worldPos);
    float diffuse = max(dot(normal, toLight), 0.0) * Tuning_Diff_Brightness;
    float specular = pow(max(dot(reflect(-toLight, normal), toEye), 0.0), max(Tuning_Spec_Power, 1.0));
    float fresnel = pow(1.0 - max(dot(normal, toEye), 0.0), 5.0) * Tuning_Fres_Brightness;
    vec3 glass = kGlass * (diffuse + fresnel) + vec3(0.15 * specular * Tuning_Spec_Brightness);
    gl_FragColor = vec4(colour + glass * Tuning_ReflScalar, 1.0);
}
