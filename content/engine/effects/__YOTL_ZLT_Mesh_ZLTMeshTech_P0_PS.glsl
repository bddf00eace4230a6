#version 120
// The grid texture under a key light from the upper left in front (the
// camera's up is world +x, its left world +y), a dim fill from behind, and a
// highlight toward the camera (camPos) that slides over the faces while the
// camera swings round. The fade colour is grey (v, v, v, 1): v darkens the
// emblem and thins its cover alike, so it fades out over whatever lies behind.
// Premultiplied output, blended with One / InvSrcAlpha.
uniform sampler2D ZLTMeshTexture;
uniform vec4 camPos;
uniform vec4 MeshModColor;
varying vec3 worldPos;
varying vec3 worldNormal;
varying vec2 uv;

const vec3 keyDirection = vec3(0.45, 0.35, 0.82);
const vec3 fillDirection = vec3(-0.3, -0.5, -0.8);
const vec3 highlightColour = vec3(0.8, 0.95, 1.0);

void main()
{
    vec3 normal = normalize(worldNormal);
    vec3 toKey = normalize(keyDirection);
    vec3 toEye = normalize(camPos.xyz - worldPos);
    float key = max(dot(normal, toKey), 0.0);
    float fill = max(dot(normal, normalize(fillDirection)), 0.0);
    float highlight = pow(max(dot(normal, normalize(toKey + toEye)), 0.0), 24.0);

    vec3 surface = texture2D(ZLTMeshTexture, uv).rgb;
    vec3 lit = surface * (0.3 + 0.8 * key + 0.3 * fill) + highlight * 0.6 * highlightColour;
    float fade = clamp(dot(MeshModColor.rgb, vec3(1.0 / 3.0)), 0.0, 1.0) * MeshModColor.a;
    gl_FragColor = vec4(lit * MeshModColor.rgb, fade);
}
