#version 120
// Black: the picture goes dark behind the door.
void main()
{
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
