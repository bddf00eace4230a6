#pragma once
// The engine's global up vector, read at every use; (0, 0, 1) at start. The
// cameras and the movement physics both follow it.

#include "engine/foundation/Vector.h"

extern NVec3 GlobalUpVector;
