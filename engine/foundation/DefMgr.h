#pragma once
// NDefMgr: the definition cache. Each ".ydd" file is read once, on its first
// request, and kept until Clear or DestroyInstance; a file that is missing is
// cached as an empty node too, so it is looked for only once. Paths are keyed
// as hashed names without case, so paths differing only in letter case share
// one entry. References handed out stay valid until the cache is cleared.
//
// The post-load callback, when set, sees every freshly loaded node before it
// is cached and may change it in place (the game's randomizer rewrites
// entity-instance definitions this way).
//
// Main thread only.

#include "engine/foundation/DefFile.h"

typedef void (*NDefPostLoadCallback)(NDefFileNode& node, NHashedString path);

class NDefMgr {
public:
    static NDefMgr* GetInstance();
    static void DestroyInstance();

    NDefFile& GetDefFile(NHashedString path);
    // Drops every cached file; the next request loads again.
    void Clear();

    // Set directly by its user; null by default.
    NDefPostLoadCallback postLoadCallback;
    NUtilMap<NDefFile, NHashedString> cache;

private:
    NDefMgr();
    ~NDefMgr();
    NDefMgr(const NDefMgr&) = delete;
    NDefMgr& operator=(const NDefMgr&) = delete;
};
