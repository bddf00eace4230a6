#pragma once
// The collision module's host where no game runs: no fixed step is being
// taken. The slot's default; a test derives from it to change one answer.

#include "engine/collision/CollisionHost.h"

class NDefaultCollisionHost : public NCollisionHost {
public:
    float GetFixedClock() const override { return 0.0f; }
    float GetStepLength() const override { return 0.0f; }
};
