#pragma once
// The engine's configuration variables: NBaseGame::registerConfigVars
// (EngineConfig.cpp) registers them with NConfigFile, bound to members of the
// game object.

// The input handler's mouse scale for a "MouseScalar" value: scalar + 1 from
// 0 up, 1 / (1 - scalar) below 0, so -5 to 5 gives 1/6 to 6 and 0 gives 1.
float MouseScaleFromScalar(float scalar);
