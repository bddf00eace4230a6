#version 120
// The title quad spans -1..1; the material's transform sizes and places it in
// clip space. The title page may add a zoom (ExtraScaleMat, about the
// picture's centre) and a shift (ExtraTransMat, on the screen); a page that
// gives neither leaves both all zero, which counts as no change.
attribute vec3 inPos;
attribute vec2 inUV;
uniform mat4 wvpMat;
uniform mat4 ExtraScaleMat;
uniform mat4 ExtraTransMat;
varying vec2 uv;

mat4 OrIdentity(mat4 m)
{
    return m[3][3] == 0.0 ? mat4(1.0) : m;
}

void main()
{
    uv = inUV;
    // Row-major matrices arrive untransposed, so the chain position x scale x
    // wvp x shift reads right to left here.
    gl_Position = OrIdentity(ExtraTransMat) * wvpMat * OrIdentity(ExtraScaleMat) * vec4(inPos, 1.0);
}
