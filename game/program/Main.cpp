// The game program. Its arguments are ignored: the run always gets an empty
// command line. The status is 1 when the game could not start (no window or
// renderer), else 0.
#include "game/app/QuorvaneGame.h"

int main(int, char**)
{
    return RunQuorvane(nullptr, 0, "", 1);
}
