// layercheck: command-line front of CheckLayers (see LayerCheck.h).
//   layercheck <source root> <layers.txt> <exceptions.txt>

#include <cstdio>

#include "tools/layercheck/LayerCheck.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: layercheck <source root> <layers.txt> <exceptions.txt>\n");
        return 2;
    }
    const int faults = CheckLayers(argv[1], argv[2], argv[3], stderr);
    if (faults > 0) {
        std::fprintf(stderr, "%d layer fault(s)\n", faults);
        return 1;
    }
    return 0;
}
