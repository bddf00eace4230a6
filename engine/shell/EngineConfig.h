#pragma once
// The engine's configuration variables: NBaseGame::registerConfigVars
// (EngineConfig.cpp) registers them with NConfigFile, bound to members of the
// game object. The helpers here are shared with the console's video words.

// The input handler's mouse scale for a "MouseScalar" value: scalar + 1 from
// 0 up, 1 / (1 - scalar) below 0, so -5 to 5 gives 1/6 to 6 and 0 gives 1.
float MouseScaleFromScalar(float scalar);

// Applies the video options with the stored size of the current mode (full
// screen or windowed) and every stored flag, as the video variables do when
// they change.
void ApplyConfiguredVideoOptions();
