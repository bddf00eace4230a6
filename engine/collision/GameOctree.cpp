#include "engine/collision/GameOctree.h"

namespace {
NGameOctree* gGameOctree = nullptr;
}

NGameOctree* NGameOctree::GetInstance()
{
    if (gGameOctree == nullptr)
        gGameOctree = new NGameOctree();
    return gGameOctree;
}

void NGameOctree::DestroyInstance()
{
    NGameOctree* tree = gGameOctree;
    gGameOctree = nullptr;
    delete tree;
}

NGameOctree* NGameOctree::PeekInstance()
{
    return gGameOctree;
}
