#pragma once
// The two CRT models, made in code and written with the engine's M3D writer.
//
// "Screen.m3d": the picture tube's face, a grid of 32 x 24 quads in the y-z
// plane around x = 0, y from -1.3333 to 1.3333 and z from -1 to 1, bulging
// toward the camera (which looks along +x from negative x, up +z): the
// corners lie 0.12 further back than the centre. Streams POSITION and
// TEXCOORD0; u grows toward -y (the camera's right), v with z, so that once
// the game flips v (1 - v) frame row 0 shows at the top.
//
// "Monitor2.m3d": the housing around the face: a bezel ring in front and a
// box running back from it, with POSITION, NORMAL and TEXCOORD0 (the bezel's
// u, v follow the picture's, so reflections of the frame can be sampled).

#include <string>

namespace gamecontent {

bool WriteScreenMesh(const std::string& path);
bool WriteMonitorMesh(const std::string& path);

}  // namespace gamecontent
