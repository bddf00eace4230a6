#pragma once
// Entities' places where collision has handed in no answerer: no entity has a
// place, a velocity or ground under it. The slot's default; a test derives
// from it to change one answer.

#include "engine/entities/EntityPlacement.h"

class NDefaultEntityPlacement : public NEntityPlacement {
public:
    bool IsPlaced(NEntity*) override { return false; }
    bool GetVelocity(NEntity*, NVec3&) override { return false; }
    NMatrix GetSnappedWorldMatrix(NEntity*, bool, const NVec3&) override { return NMatrix(); }
    bool IsGrounded(NEntity*) override { return false; }
};
