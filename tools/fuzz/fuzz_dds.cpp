// libFuzzer target for the DDS header reader. Whatever it accepts must
// describe levels that lie wholly inside the input: every byte of every
// level it would upload is read here, so a wrong size shows as an over-read.

#include <cstddef>
#include <cstdint>

#include "engine/renderer/DDS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NDDSInfo info;
    if (ParseDDSHeader(data, size, info) != DDS_OK)
        return 0;
    if (info.width < 1 || info.height < 1 || info.width > kDDSMaxDimension || info.height > kDDSMaxDimension ||
        info.uploadLevels < 1 || info.uploadLevels > GetFullMipChainLength(info.width, info.height) ||
        info.dataOffset + info.dataSize > size)
        __builtin_trap();

    size_t offset = info.dataOffset;
    volatile uint8_t sum = 0;
    for (int level = 0; level < info.uploadLevels; ++level) {
        const uint64_t levelSize = GetDDSLevelSize(info.width, info.height, level, info.bytesPerUnit, info.compressed);
        if (levelSize == 0 || offset + levelSize > size)
            __builtin_trap();
        for (uint64_t i = 0; i < levelSize; ++i)
            sum = uint8_t(sum + data[offset + i]);
        offset += size_t(levelSize);
    }
    if (offset - info.dataOffset != info.dataSize)
        __builtin_trap();
    return 0;
}
