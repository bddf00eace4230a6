// packtool: command-line front of RunPackTool (see PackTool.h).

#include "tools/packtool/PackTool.h"

int main(int argc, char** argv)
{
    return RunPackTool(argc, argv, stdout, stderr);
}
