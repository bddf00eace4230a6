// libFuzzer target for the ".m3d" reader. Besides not crashing: a model that
// reads must hold indices below its vertex count and sized streams, and
// writing it back and reading that again must give the same streams and
// indices. Seed it with engine/renderer/tests/fixtures/m3d/.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/foundation/UtilVector.h"
#include "engine/renderer/M3D.h"

namespace {

bool SameModel(const NM3DModel& a, const NM3DModel& b, uint32_t streamCount)
{
    if (a.vertexCount != b.vertexCount || a.indexCount != b.indexCount || b.streams.count < streamCount)
        return false;
    if (a.indexCount > 0 && memcmp(a.indices, b.indices, size_t(a.indexCount) * 2) != 0)
        return false;
    for (uint32_t i = 0; i < streamCount; ++i)
    {
        const NVertStr& x = a.streams[i];
        const NVertStr& y = b.streams[i];
        if (x.stride != y.stride || x.usage != y.usage)
            return false;
        const size_t bytes = size_t(x.stride) * size_t(a.vertexCount);
        if (bytes > 0 && memcmp(x.data, y.data, bytes) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NM3DModel model;
    if (ParseM3D(data, size, model) != M3D_OK)
    {
        if (model.streams.count != 0 || model.indices != nullptr)
            __builtin_trap();
        return 0;
    }
    for (int i = 0; i < model.indexCount; ++i)
    {
        if (model.indices[i] >= model.vertexCount)
            __builtin_trap();
    }
    if (model.streams.count > uint32_t(NVertexStreamSet::kMaxStreams))
        __builtin_trap();

    // Written back, the streams the reader took (empty ones dropped, since
    // the writer has nothing to say for them) read the same.
    NUtilVector<NVertStr> taken;
    for (uint32_t i = 0; i < model.streams.count; ++i)
    {
        if (model.streams[i].stride > 0)
            taken.push(model.streams[i]);
    }
    NM3DHeader record;
    if (!FillM3DHeaderFromData(taken.items, int(taken.count), model.vertexCount, model.indices, model.indexCount,
                               record))
        __builtin_trap();
    NUtilVector<uint8_t> bytes;
    if (!EncodeM3D(record, bytes))
        __builtin_trap();
    NM3DModel again;
    if (ParseM3D(bytes.items, bytes.count, again) != M3D_OK || again.streams.count != taken.count)
        __builtin_trap();
    NM3DModel compacted;
    compacted.vertexCount = model.vertexCount;
    compacted.indexCount = model.indexCount;
    compacted.indices = model.indices;
    for (uint32_t i = 0; i < taken.count; ++i)
        compacted.streams.push(taken[i]);
    const bool same = SameModel(compacted, again, taken.count);
    compacted.indices = nullptr;  // borrowed from model
    if (!same)
        __builtin_trap();
    return 0;
}
