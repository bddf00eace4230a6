// The engine program: runs the base game object until it asks to quit. The
// arguments are ignored; the run gets an empty command line. The status is
// 1 when the program could not start (no window or renderer), else 0.
#include "engine/foundation/Core.h"
#include "engine/shell/BaseGame.h"

int main(int, char**)
{
    NBaseGame* game = NBaseGame::GetInstance();
    game->Run(nullptr, 0, "", 1);
    const int status = game->GetExitStatus();
    // Out of the core slot, so every host lets it go, before it is destroyed.
    // The quit flag is set: nothing asks for a new core from here on.
    NCore::SetInstance(nullptr);
    delete game;
    return status;
}
