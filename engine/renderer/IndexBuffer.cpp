// 16-bit index buffer holders.

#include "engine/renderer/IndexBuffer.h"

#include <climits>
#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Renderer.h"

// Manages 16-bit GL element buffers through the NRenderer singleton, using holders that record the
// buffer, its index count, any open mapping and the largest index stored. Creation fills a new
// buffer once through a lock and unlock pair. Lock refuses while a mapping is open. Unlock rescans
// the mapped indices so that maxIndex matches whatever the caller wrote. Release works even after
// the renderer is gone and leaves the holder in the same empty state that creation starts from.
// FindMaxIndex16 returns -1 for a null array or a count below 1.
int FindMaxIndex16(const uint16_t* indices, int count) {
    int largest = -1;
    for (int i = 0; indices != nullptr && i < count; ++i) {
        if (indices[i] > largest)
            largest = indices[i];
    }
    return largest;
}

bool CreateIndexBuffer16(NIndexBuffer16& holder, const uint16_t* indices, int count, bool dynamic) {
    holder.buffer = nullptr;
    holder.indexCount = 0;
    holder.maxIndex = -1;
    holder.locked = nullptr;
    // The byte size count × 2 must fit an int: INT_MAX / 2 is 1073741823, which is 2147483646
    // bytes.
    if (indices == nullptr || count < 1 || count > INT_MAX / 2) {
        NLogger::Log(FormatTempString("CreateIndexBuffer16: %d indices refused", count));
        return false;
    }
    NRenderer* renderer = NRenderer::GetInstance();
    if (!renderer->CreateIndexBuffer(count * 2, 0, dynamic, holder))
        return false;
    holder.indexCount = count;
    void* data = renderer->LockIndexBuffer(holder.buffer, 0, count * 2);
    if (data == nullptr) {
        NLogger::Log("CreateIndexBuffer16: the buffer could not be filled");
        // Frees the buffer the renderer just created, so a failed fill leaves the holder empty.
        ReleaseIndexBuffer16(holder);
        return false;
    }
    memcpy(data, indices, size_t(count) * 2);
    renderer->UnlockIndexBuffer(holder.buffer);
    // Taken from the caller's array after the unlock, so it is not read back through the mapping.
    holder.maxIndex = FindMaxIndex16(indices, count);
    return true;
}

uint16_t* LockIndexBuffer16(NIndexBuffer16& holder) {
    if (holder.buffer == nullptr || holder.locked != nullptr)
        return nullptr;
    // If the map fails, locked stays null, so a later lock can try again.
    holder.locked = static_cast<uint16_t*>(NRenderer::GetInstance()->LockIndexBuffer(holder.buffer, 0,
                                                                                       holder.indexCount * 2));
    return holder.locked;
}

void UnlockIndexBuffer16(NIndexBuffer16& holder) {
    if (holder.buffer == nullptr)
        return;
    // The caller may have written any index: draws check the largest.
    if (holder.locked != nullptr)
        holder.maxIndex = FindMaxIndex16(holder.locked, holder.indexCount);
    holder.locked = nullptr;
    NRenderer::GetInstance()->UnlockIndexBuffer(holder.buffer);
}

void ReleaseIndexBuffer16(NIndexBuffer16& holder) {
    // After the renderer is gone (late in shutdown) only the wrapper is left.
    if (NRenderer* renderer = NRenderer::PeekInstance())
        renderer->ReleaseIndexBuffer(holder);
    else if (holder.buffer != nullptr)
        NGLObjMgr::DestroyObject(holder.buffer);
    holder.buffer = nullptr;
    holder.indexCount = 0;
    holder.maxIndex = -1;
    holder.locked = nullptr;
}
