// The engine program: runs the base game object until it asks to quit. The
// arguments are ignored; the run gets an empty command line.
#include "engine/foundation/Core.h"
#include "engine/shell/BaseGame.h"

int main(int, char**)
{
    NBaseGame* game = NBaseGame::GetInstance();
    game->Run(nullptr, 0, "", 1);
    delete game;
    // The quit flag is set: nothing asks for a new core from here on.
    NCore::SetInstance(nullptr);
    return 0;
}
