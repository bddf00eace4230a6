#version 120
// The housing: plastic of MonitorColor lit by the same light as the glass,
// its bezel catching a soft reflection of the picture it frames.
uniform sampler2D compFrameMap;
uniform float Tuning_ReflScalar;
uniform float Tuning_Diff_Brightness;
uniform float Tuning_Spec_Brightness;
uniform float Tuning_Spec_Power;
uniform vec4 Tuning_LightPos;
uniform vec4 MonitorColor;
uniform vec4 camPos;
varying vec2 uv;
varying vec3 worldPos;
varying vec3 worldNormal;

void main()
{
    vec3 normal = normalize(worldNormal);
    vec3 toEye = normalize(camPos.xyz - worldPos);
    vec3 toLight = normalize(Tuning_LightPos.xyz - worldPos);
    float diffuse = 0.35 + max(dot(normal, toLight), 0.0) * Tuning_Diff_Brightness;
    float specular = pow(max(dot(reflect(-toLight, normal), toEye), 0.0), max(Tuning_Spec_Power, 1.0));

    // The picture seen in the bezel, where the bezel's u, v meet the face's.
    vec2 reflected = clamp(vec2(uv.x, 1.0 - uv.y), 0.0, 1.0);
    vec3 reflection = texture2D(compFrameMap, reflected).rgb * 0.08 * Tuning_ReflScalar;

    vec3 colour = MonitorColor.rgb * diffuse + reflection + vec3(specular * Tuning_Spec_Brightness * 0.1);
    gl_FragColor = vec4(colour, 1.0);
}
