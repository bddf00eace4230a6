// The engine program: runs the base game object until it asks to quit.
#include "engine/shell/BaseGame.h"

int main(int, char**)
{
    return 0;
}
