#version 120
// The whole-frame quad moved up or down by Offset.y clip units: 0 covers the
// frame, -2 and 2 put it just beyond an edge, 100 parks it far away.
attribute vec3 inPos;
uniform vec4 Offset;

void main()
{
    gl_Position = vec4(inPos.x + Offset.x, inPos.y + Offset.y, 0.0, 1.0);
}
