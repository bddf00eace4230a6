// libFuzzer target for the input-recording reader. Whatever it accepts must
// hold exactly the events its count promises, all inside the input and all
// finite, and must write back to a file that reads the same.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/foundation/UtilVector.h"
#include "engine/shell/InputRecorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NUtilVector<RecEvent> events;
    if (ParseRecording(data, size, events) != RECORDING_OK) {
        if (events.count != 0)
            __builtin_trap();
        return 0;
    }
    if (kRecordingHeaderSize + size_t(events.count) * kRecordingEventSize > size)
        __builtin_trap();
    for (uint32_t i = 0; i < events.count; ++i) {
        if (!std::isfinite(events[i].value))
            __builtin_trap();
    }

    NUtilVector<uint8_t> written;
    EncodeRecording(events, written);
    NUtilVector<RecEvent> reread;
    if (ParseRecording(written.items, written.count, reread) != RECORDING_OK || reread.count != events.count)
        __builtin_trap();
    for (uint32_t i = 0; i < events.count; ++i) {
        if (!(reread[i] == events[i]))
            __builtin_trap();
    }
    return 0;
}
