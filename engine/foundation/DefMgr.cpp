// The definition cache.

#include "engine/foundation/DefMgr.h"

#include <utility>

static NDefMgr* gDefMgr = nullptr;

NDefMgr* NDefMgr::GetInstance()
{
    if (gDefMgr == nullptr)
        gDefMgr = new NDefMgr();
    return gDefMgr;
}

void NDefMgr::DestroyInstance()
{
    delete gDefMgr;
    gDefMgr = nullptr;
}

NDefMgr::NDefMgr() : postLoadCallback(nullptr)
{
}

NDefMgr::~NDefMgr()
{
    Clear();
}

NDefFile& NDefMgr::GetDefFile(NHashedString path)
{
    if (cache.root != nullptr)
    {
        if (NUtilMap<NDefFile, NHashedString>::Node* cached = cache.root->find(path))
            return cached->value;
    }

    // A missing file is cached as an empty node as well, so it is looked for
    // only once.
    NDefFileNode loaded;
    if (const char* pathText = path.GetString())
        LoadBinaryDefFile(loaded, pathText);
    if (postLoadCallback != nullptr)
        postLoadCallback(loaded, path);

    NDefFile& entry = cache[path];
    static_cast<NDefFileNode&>(entry) = std::move(loaded);
    return entry;
}

void NDefMgr::Clear()
{
    cache.clear();
}
