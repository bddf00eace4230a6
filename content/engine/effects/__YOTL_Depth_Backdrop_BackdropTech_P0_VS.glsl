#version 120
// The quad's corners are already clip positions at depth 1, the far plane.
attribute vec3 inPos;

void main()
{
    gl_Position = vec4(inPos, 1.0);
}
