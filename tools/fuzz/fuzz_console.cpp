// Outside text the console layer reads: "Config.ini" (applied to one
// variable of every type), a typed or command-line line (the tokenizer) and
// a resolution ("setres"). The input is split at its first NUL: the part
// before is the config text, the rest a line for the tokenizer and the
// resolution reader.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/foundation/Vector.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/ConsoleCommands.h"
#include "tools/fuzz/FuzzScratch.h"

namespace {

int32_t gInt;
float gFloat;
bool gBool;
NHashedString gString;
NVec4 gVec4;

const std::string& ConfigPath()
{
    static const std::string path = fuzzscratch::File("console", "Config.ini");
    return path;
}

// Afresh for every input, so sections an input names do not pile up.
void Register()
{
    NConfigFile::Clear();
    NConfigFile::RegisterInt(NHashedString(), NHashedString("FuzzInt"), &gInt, 1, nullptr);
    NConfigFile::RegisterFloat(NHashedString(), NHashedString("FuzzFloat"), &gFloat, 1.0f, nullptr);
    NConfigFile::RegisterBool(NHashedString("Fuzz"), NHashedString("FuzzBool"), &gBool, true, nullptr);
    NConfigFile::RegisterString(NHashedString("Fuzz"), NHashedString("FuzzString"), &gString, NHashedString("a"),
                                nullptr);
    NConfigFile::RegisterVec4(NHashedString("Fuzz"), NHashedString("FuzzVec4"), &gVec4, 0, 0, 0, 1, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Register();
    const char* bytes = reinterpret_cast<const char*>(data);
    const size_t configLength = strnlen(bytes, size);

    if (FILE* file = fopen(ConfigPath().c_str(), "wb")) {
        fwrite(bytes, 1, configLength, file);
        fclose(file);
        NConfigFile::Load(ConfigPath().c_str());
    }

    if (configLength < size) {
        const std::string line(bytes + configLength + 1, size - configLength - 1);
        NUtilVector<char*> words;
        TokenizeCommandLine(line.c_str(), words);
        TokenizeCommandLine("", words);
        int width = 0;
        int height = 0;
        ParseResolution(line.c_str(), width, height);
    }
    return 0;
}
