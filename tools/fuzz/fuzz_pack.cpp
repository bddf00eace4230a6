// Fuzz target for the pack reader and writer: the input is taken as a whole
// pack file. It is opened and every entry looked up, read, listed and opened;
// then mounted as a data source and read through the stream manager and a
// data stream; then opened for update, changed and finalised (compaction of
// whatever directory the input holds), and the result read back.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/PackFile.h"
#include "engine/foundation/Stream.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "tools/fuzz/FuzzScratch.h"

namespace {

// Per-process scratch files (parallel fuzzing jobs must not share them).
struct ScratchPaths {
    std::string inputPath = fuzzscratch::File("pack", "input.ypk");
    std::string outputPath = fuzzscratch::File("pack", "output.ypk");
    const char* input = inputPath.c_str();
    const char* output = outputPath.c_str();
};

const ScratchPaths& Paths() {
    static const ScratchPaths paths;
    return paths;
}

bool WriteInput(const char* path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && written;
}

// Every way of reading an open pack.
void ReadEverything(NPackFile& pack) {
    NUtilVector<NString> names;
    pack.ListEntries(names, "*.txt");
    pack.ListEntries(names, "*");
    for (int index = 0; index < pack.GetEntryCount(); ++index) {
        char* name = nullptr;
        int64_t size = 0;
        pack.GetEntryNameByIndex(index, &name, &size);
        char* bytes = nullptr;
        pack.ReadEntryByIndex(index, &bytes, &size);
        delete[] bytes;
        if (name == nullptr) {
            continue;
        }
        pack.FindEntry(name);
        pack.GetEntrySize(name);
        if (pack.ReadEntry(name, &bytes, &size)) {
            delete[] bytes;
        }
        int64_t offset = 0;
        const char* packPath = nullptr;
        pack.GetEntrySpan(name, &size, &offset, &packPath);
        FILE* file = nullptr;
        if (pack.OpenEntry(&file, name) == 0) {
            char head[16];
            fread(head, 1, sizeof(head), file);
            fclose(file);
        }
        delete[] name;
    }
}

// The pack as a data source, and a data stream over each entry.
void ReadThroughSources(const char* packPath) {
    NStreamMgr* mgr = NStreamMgr::GetInstance();
    mgr->AddPackFile(packPath);
    NUtilVector<NString> names;
    mgr->ListFiles(names, "*", false);
    for (uint32_t index = 0; index < names.count && index < 64; ++index) {
        const char* name = names[index].c_str();
        char* buffer = nullptr;
        int size = 0;
        if (mgr->ReadFile(name, &buffer, &size, NStreamMgr::LOOKUP_SOURCES, true)) {
            delete[] buffer;
        }
        mgr->GetFileSize(name, NStreamMgr::LOOKUP_SOURCES);
        // Entries read as streams of counted texts: counts come from the input.
        NStream stream(name, NStream::MODE_READ);
        for (int text = 0; text < 4; ++text) {
            NString value;
            stream.ReadString(value);
            NHashedString hashed;
            stream.ReadHashedString(hashed);
        }
    }
    mgr->Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScratchPaths& paths = Paths();
    if (!WriteInput(paths.input, data, size)) {
        return 0;
    }

    {
        NPackFile pack;
        if (pack.Open(paths.input)) {
            ReadEverything(pack);
            pack.Close();
        }
    }

    ReadThroughSources(paths.input);

    {
        NPackFile pack;
        if (pack.OpenForUpdate(paths.input)) {
            if (pack.GetEntryCount() > 0) {
                char* name = nullptr;
                int64_t entrySize = 0;
                pack.GetEntryNameByIndex(0, &name, &entrySize);
                pack.RemoveEntry(name);
                delete[] name;
            }
            pack.AddData("fuzz/added.txt", "added", 5);
            if (pack.SaveAs(paths.output)) {
                NPackFile result;
                if (!result.Open(paths.output) || !result.HasEntry("fuzz/added.txt")) {
                    __builtin_trap();  // a finalised pack must read back
                }
                ReadEverything(result);
            }
        }
    }
    unlink(paths.output);
    return 0;
}
