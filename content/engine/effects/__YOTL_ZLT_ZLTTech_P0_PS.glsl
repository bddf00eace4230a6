#version 120
// The logo picture over what is already drawn. The fade colour is grey
// (v, v, v, 1): v darkens the picture and thins its cover alike, so the logo
// cross-fades with the 3D logo behind it instead of blacking it out.
// Premultiplied output, blended with One / InvSrcAlpha.
uniform sampler2D ZLTTexture;
uniform vec4 ModColor;
varying vec2 uv;

void main()
{
    vec4 picture = texture2D(ZLTTexture, uv);
    float fade = clamp(dot(ModColor.rgb, vec3(1.0 / 3.0)), 0.0, 1.0) * ModColor.a;
    float cover = picture.a * fade;
    gl_FragColor = vec4(picture.rgb * ModColor.rgb * picture.a, cover);
}
