// The dialogue module's host (see DialogueHost.h).

#include "engine/dialogue/DialogueHost.h"

#include "engine/foundation/Core.h"

NDialogueHost* NDialogueHost::PeekInstance()
{
    return dynamic_cast<NDialogueHost*>(NCore::PeekInstance());
}
