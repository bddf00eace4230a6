#pragma once
// Where this platform keeps the two folders the engine needs from the system:
// the root of per-user application data and the folder of shipped resources.
//
// Per-user root: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share. The publisher's and application's folders go below it.
// Resources: $QV_RESOURCE_DIR when set (tests and installs), else the folder
// that holds the running executable.
//
// Folder look-ups are case-sensitive here: content names must match exactly.

#include <string>

// The per-user data root without a trailing '/'; empty when the process has
// no home folder at all (neither variable usable), after one clear message
// on standard error.
std::string PlatformGetUserDataRoot();

// The resources folder without a trailing '/'; empty when it cannot be found.
std::string PlatformGetResourcesFolder();
