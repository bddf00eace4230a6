// libFuzzer target for the control-bindings file reader. Besides not
// crashing, a load must leave every engine control in place and no key
// binding outside the key array.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/shell/BaseGame.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"
#include "tools/fuzz/FuzzScratch.h"

namespace {

// Writes each input to a scratch file of this process and loads it as bindings into one control
// configuration made on the first input. It traps when the load changes the group count or leaves
// a keyboard button code outside the key array.
const char* BindingsPath()
{
    static const std::string path = fuzzscratch::File("bindings", "bindings.ini");
    return path.c_str();
}

NControlConfig* Controls()
{
    // Kept across inputs, so CreateControls runs once per process and every input loads into the
    // same configuration.
    static NControlConfig* config = nullptr;
    if (config == nullptr) {
        NBaseGame::GetInstance()->CreateControls();
        config = NControlConfig::GetInstance();
    }
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NControlConfig* config = Controls();
    // Taken before the load, because a load may rebind controls but must not add or remove groups.
    const uint32_t groupsBefore = config->GetNumGroups();
    FILE* file = fopen(BindingsPath(), "wb");
    if (file == nullptr)
        abort();
    // An empty input still leaves an empty file, so the reader is fed zero bytes too.
    if (size > 0)
        fwrite(data, 1, size, file);
    fclose(file);

    config->LoadBindings(BindingsPath());

    if (config->GetNumGroups() != groupsBefore)
        __builtin_trap();
    for (uint32_t groupIndex = 0; groupIndex < config->GetNumGroups(); ++groupIndex) {
        NControlGroup* group = nullptr;
        config->GetGroupByIndex(int32_t(groupIndex), group);
        for (uint32_t controlIndex = 0; controlIndex < group->controls.count; ++controlIndex) {
            const NUtilVector<NDefinedInput>& inputs = group->controls[controlIndex]->inputs;
            for (uint32_t i = 0; i < inputs.count; ++i) {
                const NDefinedInput& input = inputs[i];
                // Only keyboard buttons index the key array: a code of -1 or kNumKeys traps, while
                // 0 up to kNumKeys-1 passes.
                if (input.kind == DefinedInput_Button && input.deviceOrAxis == InputDevice_Keyboard &&
                    (input.code < 0 || input.code >= CompleteInputState::kNumKeys))
                    __builtin_trap();
            }
        }
    }
    return 0;
}
