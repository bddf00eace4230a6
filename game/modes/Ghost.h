#pragma once
// Ghost: the actor that replays a recorded run of a speedrun course beside
// the player. The speedrun component makes one when a course is entered or
// a run restored, links itself to it and deletes it when the course is left,
// when the timer stops at the finish, and in its own destructor.
//
// For now it only exists while it should: it draws and moves nothing.

#include <cstdint>

#include "engine/entities/ActorEntity.h"

class SpeedrunComponent;

class Ghost : public NActorEntity {
    DECLARE_RTTI(Ghost, NActorEntity)
public:
    Ghost();
    ~Ghost() override;

    void PreTick(uint8_t mask, float timeStep) override {}
    void Tick(uint8_t mask, float timeStep) override {}
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // The component it replays for; null until the component links itself.
    SpeedrunComponent* speedrun = nullptr;
};
