#pragma once
// The engine's own action words: the first action handler, registered by the
// game object's pre-initialisation. A word that is not in the engine's table
// is answered false so that the next handler (the game's) is asked.

#include "engine/entities/LogicActions.h"

// words[0] is the command word.
typedef void (*ScriptCommandHandler)(const NUtilVector<NString>& words, NHandle self, NHandle other);

// True when the word is an engine command, whatever the command achieved.
bool RunEngineScriptCommand(const NHashedString& name, const NUtilVector<NString>& words, NHandle self,
                            NHandle other);
// Fills the command table; does nothing once it holds an entry.
void BuildEngineScriptCommandTable();
