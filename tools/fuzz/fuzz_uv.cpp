// libFuzzer target for the ".uv" glyph file reader. Besides not crashing: a
// file that reads holds at most as many records as its bytes allow, and one
// that does not read stores nothing.

#include <cstddef>
#include <cstdint>

#include "engine/foundation/UtilMap.h"
#include "engine/renderer/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t metrics[kGlyphFileMetricsWords] = {};
    NUtilMap<NFontMapping, unsigned short> glyphs;
    const NGlyphFileResult result = ParseGlyphFileBytes(data, size, metrics, glyphs);
    if (result != GLYPH_FILE_OK && (glyphs.count != 0 || metrics[0] != 0))
        __builtin_trap();
    if (result == GLYPH_FILE_OK && glyphs.count > size / kGlyphFileOldRecordSize)
        __builtin_trap();
    return 0;
}
