// The engine's global up vector (see UpVector.h).

#include "engine/foundation/UpVector.h"

NVec3 GlobalUpVector(0.0f, 0.0f, 1.0f);
