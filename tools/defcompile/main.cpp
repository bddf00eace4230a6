// defcompile: command-line front of RunDefCompile (see DefCompile.h).

#include "tools/defcompile/DefCompile.h"

int main(int argc, char** argv)
{
    return RunDefCompile(argc, argv, stderr);
}
