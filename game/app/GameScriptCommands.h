#pragma once
// The game's script commands: the action handler that QuorvaneGame's
// preinit registers after the engine's, so it is asked only for the words the
// engine does not know. Each command finds what it acts on through the self
// and other handles or the player; a command whose targets or required words
// are missing does nothing, and still counts as handled.

#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

// True when the word is one of the game's commands, whatever the command
// achieved; words[0] is the command word.
bool RunGameScriptCommand(const NHashedString& name, const NUtilVector<NString>& words, NHandle self, NHandle other);
// Fills the command table; does nothing once it holds an entry.
void BuildGameScriptCommandTable();
// Registers the commands that swap the room ("teleport", "restartcourse")
// as safe-point words: run by a script in the middle of a walk (a touch, a
// timer, a frob, a dialogue action) they wait for the end of the fixed step.
void RegisterGameSafePointWords();
