#version 120
// The backdrop quad's corners are already clip positions at the far plane.
attribute vec3 inPos;

void main()
{
    gl_Position = vec4(inPos, 1.0);
}
