// libFuzzer target for the save-file reader. A load is all or nothing: a
// rejected file leaves the store empty and is moved aside as "<name>.bad";
// an accepted one must save and load back to the same entries.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/entities/SerialResource.h"
#include "tools/fuzz/FuzzScratch.h"

namespace {

const std::string& SavePath()
{
    static const std::string path = fuzzscratch::File("ysd", "autosave.ysd");
    return path;
}

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof(chunk), file)) > 0;)
        bytes.append(chunk, got);
    fclose(file);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = SavePath();
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        abort();
    if (size > 0)
        fwrite(data, 1, size, file);
    fclose(file);

    NSerialResource* store = NSerialResource::GetInstance();
    store->Load(path.c_str());
    const bool rejected = access(path.c_str(), F_OK) != 0;
    if (rejected) {
        if (store->GetCount() != 0 || access((path + ".bad").c_str(), F_OK) != 0)
            __builtin_trap();
        // Otherwise every rejected input would keep a numbered copy.
        unlink((path + ".bad").c_str());
        return 0;
    }

    // What was accepted saves, loads back whole and saves to the same bytes.
    const std::string first = path + ".first";
    const std::string second = path + ".second";
    if (!store->Save(first.c_str()))
        __builtin_trap();
    store->Load(first.c_str());
    if (access(first.c_str(), F_OK) != 0 || !store->Save(second.c_str()) || ReadAll(first) != ReadAll(second))
        __builtin_trap();
    return 0;
}
