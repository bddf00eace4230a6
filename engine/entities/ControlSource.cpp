// The source of the player's controls (see ControlSource.h).

#include "engine/entities/ControlSource.h"

namespace {

NControlSource* gControlSource = nullptr;

}  // namespace

NControlSource* NControlSource::PeekInstance() { return gControlSource; }

NControlSource::NControlSource() { gControlSource = this; }

NControlSource::~NControlSource()
{
    if (gControlSource == this)
        gControlSource = nullptr;
}
