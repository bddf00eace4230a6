#pragma once
// The collision world's spatial tree, one per process. Only its lifetime is
// here so far: the shutdown destroys it in its fixed place in the order.

class NGameOctree {
public:
    static NGameOctree* GetInstance();
    // Deletes the tree; safe to call again or when none was made.
    static void DestroyInstance();
    // The tree if it exists; creates nothing.
    static NGameOctree* PeekInstance();

private:
    NGameOctree() = default;
    ~NGameOctree() = default;
    NGameOctree(const NGameOctree&) = delete;
    NGameOctree& operator=(const NGameOctree&) = delete;
};
