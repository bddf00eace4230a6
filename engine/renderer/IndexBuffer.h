#pragma once
// 16-bit index buffers: the holder a mesh owns, and the free functions that
// make, map and free its GL element buffer through NRenderer.
//
// The holder also remembers the largest index it holds, so that a draw call
// can refuse indices that point past the vertices of the bound stream set.

#include <cstdint>

class NGLObjectIndexBuffer;

struct NIndexBuffer16 {
    NGLObjectIndexBuffer* buffer = nullptr;
    int indexCount = 0;
    // Largest index written, -1 while empty; refreshed by every unlock.
    int maxIndex = -1;
    uint16_t* locked = nullptr;  // the mapped indices between lock and unlock
};

// holder's count = count; a buffer of count x 2 bytes filled with the
// indices. False (holder left empty) for a count below 1, null indices or a
// size that does not fit an int.
bool CreateIndexBuffer16(NIndexBuffer16& holder, const uint16_t* indices, int count, bool dynamic);
// Maps all count x 2 bytes read-write; null when the holder is empty or GL
// refuses the map.
uint16_t* LockIndexBuffer16(NIndexBuffer16& holder);
void UnlockIndexBuffer16(NIndexBuffer16& holder);
// Frees the buffer; the holder is empty afterwards.
void ReleaseIndexBuffer16(NIndexBuffer16& holder);

// Largest of count indices, -1 for none.
int FindMaxIndex16(const uint16_t* indices, int count);
