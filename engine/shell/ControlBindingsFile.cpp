// "ControlBindings.bnd": the player's bindings, every group, control and
// binding stored by name.
//
// Little-endian, no padding, no checksum:
//   "xbnd", version 3 (s32), "nqel", group count (s32), then per group:
//   name length with its zero byte (s32), name, control count (s32), then per
//   control: name length (s32), name, binding count (s32), then per binding
//   kind, device or axis, code or direction (4 bytes each).
//
// The whole file is checked before anything of it is applied: a file of
// another kind or version, one that ends inside a record, or one larger than
// any real configuration could be, leaves the defaults in place and is kept
// aside as "ControlBindings.bnd.bad" (numbered after earlier copies), said on
// standard error and in the log. Key codes outside the key array are dropped.

#include <cstdio>
#include <cstring>

#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/String.h"
#include "engine/foundation/StringUtil.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"

namespace {

constexpr char kBindingsMagic[4] = {'x', 'b', 'n', 'd'};
// An older magic whose files are never read.
constexpr char kRefusedMagic[4] = {'.', 'b', 'n', 'd'};
constexpr int32_t kBindingsVersion = 3;
constexpr char kBindingsTag[4] = {'n', 'q', 'e', 'l'};
constexpr uint32_t kBindingRecordSize = 12;
// A few dozen groups of a few dozen controls need a few tens of kilobytes.
constexpr uint32_t kMaxBindingsFileSize = 1024 * 1024;

// Bounds-checked little-endian reads over the file's bytes.
class BindingsReader {
public:
    BindingsReader(const uint8_t* bytes, uint32_t size) : data(bytes), length(size) {}

    uint32_t Remaining() const { return length - position; }

    bool ReadBytes(void* out, uint32_t count)
    {
        if (count > Remaining())
            return false;
        std::memcpy(out, data + position, count);
        position += count;
        return true;
    }

    bool ReadS32(int32_t& out)
    {
        uint8_t bytes[4];
        if (!ReadBytes(bytes, 4))
            return false;
        out = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                      uint32_t(bytes[3]) << 24);
        return true;
    }

    // A name of the stored length, taken up to its first zero byte.
    bool ReadName(NHashedString& out)
    {
        int32_t nameLength = 0;
        if (!ReadS32(nameLength) || nameLength < 0 || uint32_t(nameLength) > Remaining())
            return false;
        const char* text = reinterpret_cast<const char*>(data + position);
        const void* zero = std::memchr(text, 0, uint32_t(nameLength));
        const int textLength = zero != nullptr ? int(static_cast<const char*>(zero) - text) : nameLength;
        out = NHashedString(NString(text, textLength).c_str());
        position += uint32_t(nameLength);
        return true;
    }

private:
    const uint8_t* data;
    uint32_t length;
    uint32_t position = 0;
};

struct StagedControl {
    NHashedString group;
    NHashedString control;
    NUtilVector<NDefinedInput> bindings;
    bool operator==(const StagedControl& other) const
    {
        return group == other.group && control == other.control;
    }
};

// Reads every record after the header. False when the file ends inside a
// record or a name runs past it; droppedKeys counts key codes that no key has.
bool ReadRecords(BindingsReader& reader, NUtilVector<StagedControl>& staged, uint32_t& droppedKeys)
{
    int32_t groupCount = 0;
    if (!reader.ReadS32(groupCount))
        return false;
    for (int32_t groupIndex = 0; groupIndex < groupCount; ++groupIndex) {
        NHashedString groupName;
        int32_t controlCount = 0;
        if (!reader.ReadName(groupName) || !reader.ReadS32(controlCount))
            return false;
        for (int32_t controlIndex = 0; controlIndex < controlCount; ++controlIndex) {
            StagedControl entry;
            entry.group = groupName;
            int32_t bindingCount = 0;
            if (!reader.ReadName(entry.control) || !reader.ReadS32(bindingCount))
                return false;
            if (bindingCount > 0 && uint64_t(bindingCount) * kBindingRecordSize > reader.Remaining())
                return false;
            for (int32_t bindingIndex = 0; bindingIndex < bindingCount; ++bindingIndex) {
                NDefinedInput input;
                int32_t codeBits = 0;
                reader.ReadS32(input.kind);
                reader.ReadS32(input.deviceOrAxis);
                reader.ReadS32(codeBits);
                input.SetCodeBits(uint32_t(codeBits));
                input.lastChangeTime = 0.0f;
                if (input.kind == DefinedInput_Button && input.deviceOrAxis == InputDevice_Keyboard &&
                    (input.code < 0 || input.code >= CompleteInputState::kNumKeys)) {
                    ++droppedKeys;
                    continue;
                }
                entry.bindings.push(input);
            }
            staged.push(entry);
        }
    }
    return true;
}

void WriteBytes(FILE* file, const void* bytes, size_t count) { std::fwrite(bytes, 1, count, file); }

void WriteS32(FILE* file, int32_t value)
{
    const uint32_t bits = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    WriteBytes(file, bytes, 4);
}

void WriteName(FILE* file, const NHashedString& name)
{
    const char* text = NameText(name);
    const size_t textLength = std::strlen(text);
    WriteS32(file, int32_t(textLength + 1));
    WriteBytes(file, text, textLength + 1);
}

// A bindings file that did not load is kept aside and said, whatever the
// logging switch: the shutdown writes the defaults over its name.
void KeepUnreadBindings(const char* path, const char* problem)
{
    const NString keptPath = KeepDamagedFile(path);
    if (!keptPath.IsEmpty())
        NLogger::Report(FormatTempString("The control bindings file %s %s: the default bindings are used, and the file "
                                         "is kept as %s", path, problem, keptPath.c_str()));
    else
        NLogger::Report(FormatTempString("The control bindings file %s %s: the default bindings are used, and the file "
                                         "could not be kept aside", path, problem));
}

}  // namespace

void NControlConfig::SaveBindings(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return;
    NString tempPath;
    FILE* file = BeginReplaceFile(path, tempPath);
    if (file == nullptr) {
        NLogger::Log(FormatTempString("Could not write the control bindings to %s", path));
        return;
    }
    WriteBytes(file, kBindingsMagic, 4);
    WriteS32(file, kBindingsVersion);
    WriteBytes(file, kBindingsTag, 4);
    WriteS32(file, int32_t(groups.count));
    for (uint32_t groupIndex = 0; groupIndex < groups.count; ++groupIndex) {
        const NControlGroup* group = groups[groupIndex];
        WriteName(file, group->name);
        WriteS32(file, int32_t(group->controls.count));
        for (uint32_t controlIndex = 0; controlIndex < group->controls.count; ++controlIndex) {
            const NNamedControl* control = group->controls[controlIndex];
            WriteName(file, control->name);
            WriteS32(file, int32_t(control->inputs.count));
            for (uint32_t inputIndex = 0; inputIndex < control->inputs.count; ++inputIndex) {
                const NDefinedInput& input = control->inputs[inputIndex];
                WriteS32(file, input.kind);
                WriteS32(file, input.deviceOrAxis);
                WriteS32(file, int32_t(input.GetCodeBits()));
            }
        }
    }
    if (!CommitReplaceFile(file, tempPath, path))
        NLogger::Log(FormatTempString("Could not write the control bindings to %s", path));
}

void NControlConfig::LoadBindings(const char* path)
{
    ClearBindings(false);
    FILE* file = OpenRegularFile(path);
    // Every control starts from its defaults; the file then replaces the
    // bindings of the controls it lists.
    ClearBindings(false);
    if (NBaseGame* game = NBaseGame::GetInstance())
        game->SetUpDefaultControlBindings();
    if (file == nullptr) {
        // A first run: the file starts out holding the defaults.
        SaveBindings(path);
        return;
    }

    const uint32_t fileSize = GetFileSize(file);
    if (fileSize > kMaxBindingsFileSize) {
        std::fclose(file);
        KeepUnreadBindings(path, "is too large");
        return;
    }
    char* bytes = nullptr;
    const uint32_t byteCount = ReadWholeFile(file, &bytes);
    std::fclose(file);
    BindingsReader reader(reinterpret_cast<const uint8_t*>(bytes), bytes != nullptr ? byteCount : 0);

    char magic[4];
    char tag[4];
    int32_t version = 0;
    const char* problem = nullptr;
    if (!reader.ReadBytes(magic, 4))
        problem = "is truncated";
    else if (std::memcmp(magic, kRefusedMagic, 4) == 0)
        problem = "is of an older kind that is no longer read";
    else if (!reader.ReadS32(version))
        problem = "is truncated";
    else if (version != kBindingsVersion)
        problem = FormatTempString("has the unknown version %d", int(version));
    else if (!reader.ReadBytes(tag, 4))
        problem = "is truncated";
    else if (std::memcmp(tag, kBindingsTag, 4) != 0)
        problem = "is not a bindings file";

    NUtilVector<StagedControl> staged;
    uint32_t droppedKeys = 0;
    if (problem == nullptr && !ReadRecords(reader, staged, droppedKeys))
        problem = "is truncated";
    delete[] bytes;
    if (problem != nullptr) {
        KeepUnreadBindings(path, problem);
        return;
    }
    if (droppedKeys > 0)
        NLogger::Log(FormatTempString("Control bindings file %s: dropped %u key codes outside 0-255", path,
                                      droppedKeys));

    // Names the configuration does not have are skipped by the clear and the adds.
    for (uint32_t i = 0; i < staged.count; ++i) {
        const StagedControl& entry = staged[i];
        ClearControlBindings(entry.group, entry.control);
        for (uint32_t bindingIndex = 0; bindingIndex < entry.bindings.count; ++bindingIndex)
            AddBinding(entry.group, entry.control, entry.bindings[bindingIndex]);
    }
}
