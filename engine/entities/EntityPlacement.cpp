// The answerer of entities' places (see EntityPlacement.h).

#include "engine/entities/EntityPlacement.h"

namespace {

NEntityPlacement* gPlacement = nullptr;

}  // namespace

NEntityPlacement* NEntityPlacement::PeekInstance()
{
    return gPlacement;
}

void NEntityPlacement::Install(NEntityPlacement* placement)
{
    gPlacement = placement;
}
