#include "game/modes/Ghost.h"

Ghost::Ghost() {}

Ghost::~Ghost() {}

bool Ghost::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId, NShaderParamInformant* requester)
{
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}
