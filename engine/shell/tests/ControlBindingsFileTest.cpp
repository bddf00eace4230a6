// "ControlBindings.bnd": the first run's file against the committed expected
// bytes, a save and load round trip, hand-made files of other versions, tags
// and names, and damaged files that must leave the defaults in place and be
// kept aside with a message on standard error.
// Files live in a temporary per-user folder (HOME and XDG_DATA_HOME point
// there).

#include <ftw.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/tests/HashedNameSupport.h"
#include "engine/shell/tests/InputTestSupport.h"

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

using Bytes = std::vector<char>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

std::string Fixture(const char* name) { return std::string(QV_TEST_FIXTURES "/") + name; }

// The bytes with ASCII letters in lower case. The file holds group and control
// names as the table spells them: in the case of the first spelling the
// process interned, which may be another test's ("screenshot", a console word).
Bytes CaseFolded(Bytes bytes)
{
    for (char& byte : bytes)
        byte = char(std::tolower(static_cast<unsigned char>(byte)));
    return bytes;
}

using qvtest::Name;

// One binding as "kind device code" for comparisons.
using Binding = std::vector<int32_t>;

class BindingsFileTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        char pattern[] = "/tmp/qv-bindings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* variable : {"HOME", "XDG_DATA_HOME"}) {
            const char* value = getenv(variable);
            saved.push_back({variable, value != nullptr ? value : ""});
        }
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        ASSERT_EQ(NCore::PeekInstance(), nullptr);
        NCore::SetQuitting(false);
        game = NBaseGame::GetInstance();
        char folder[kMaxPathBufferSize];
        ASSERT_TRUE(GetUserFolderPath(folder, sizeof(folder), game->GetLocalAppDataPathName(),
                                      game->GetConfigFolderName(), true));
        path = std::string(folder) + game->GetControlBindingsFileName();
        ASSERT_EQ(path.rfind(root, 0), 0u) << "the bindings must stay in the temporary folder";
        game->CreateControls();
    }

    void TearDown() override
    {
        delete NCore::PeekInstance();
        NCore::SetInstance(nullptr);
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
        nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        InputTest::TearDown();
    }

    // Loads the bindings; what went to standard error.
    std::string LoadSayingWhat()
    {
        testing::internal::CaptureStderr();
        game->LoadControlBindings();
        return testing::internal::GetCapturedStderr();
    }

    // A file that did not load: it is gone from its name, kept whole as
    // ".bad", and said once. The copy is removed for the next case.
    void ExpectKeptAside(const Bytes& bytes, const std::string& said)
    {
        EXPECT_FALSE(FileExists(path.c_str()));
        EXPECT_EQ(ReadBytes(path + ".bad"), bytes);
        EXPECT_EQ(said.find("The control bindings file " + path + " "), 0u) << said;
        EXPECT_NE(said.find("the default bindings are used, and the file is kept as " + path + ".bad\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        remove((path + ".bad").c_str());
    }

    std::vector<Binding> Bindings(const char* group, const char* control)
    {
        std::vector<Binding> result;
        const NUtilVector<NDefinedInput>* inputs =
            NControlConfig::GetInstance()->GetControlInputs(Name(group), Name(control));
        for (uint32_t i = 0; inputs != nullptr && i < inputs->count; ++i)
            result.push_back({(*inputs)[i].kind, (*inputs)[i].deviceOrAxis, int32_t((*inputs)[i].GetCodeBits())});
        return result;
    }

    // Every binding of every control, in order, with its change time.
    std::vector<std::vector<double>> Everything()
    {
        std::vector<std::vector<double>> result;
        NControlConfig* config = NControlConfig::GetInstance();
        for (uint32_t g = 0; g < config->GetNumGroups(); ++g) {
            NControlGroup* group = nullptr;
            config->GetGroupByIndex(int32_t(g), group);
            for (uint32_t c = 0; c < group->controls.count; ++c) {
                const NNamedControl* control = group->controls[c];
                std::vector<double> row = {double(g), double(c)};
                for (uint32_t i = 0; i < control->inputs.count; ++i) {
                    const NDefinedInput& input = control->inputs[i];
                    row.insert(row.end(), {double(input.kind), double(input.deviceOrAxis),
                                           double(input.GetCodeBits()), double(input.lastChangeTime)});
                }
                result.push_back(row);
            }
        }
        return result;
    }

    std::string root;
    std::string path;
    std::vector<std::pair<std::string, std::string>> saved;
    NBaseGame* game = nullptr;
};

const std::vector<Binding> kDefaultAccept = {{1, 1, 40}, {1, 1, 88}, {1, 4, 0}, {1, 4, 6}, {1, 3, 1}, {1, 3, 9}};
const std::vector<Binding> kDefaultCancel = {{1, 1, 41}, {1, 4, 1}, {1, 3, 2}};
const std::vector<Binding> kAcceptOnA = {{1, 1, 4}};

TEST_F(BindingsFileTest, AFirstRunWritesTheDefaultsAndASavedFileReadsBackTheSame)
{
    ASSERT_FALSE(FileExists(path.c_str()));
    game->LoadControlBindings();
    ASSERT_TRUE(FileExists(path.c_str()));
    EXPECT_EQ(CaseFolded(ReadBytes(path)), CaseFolded(ReadBytes(Fixture("ControlBindings.expected.bnd"))));
    EXPECT_EQ(Bindings("Menus", "Accept"), kDefaultAccept);
    EXPECT_FALSE(FileExists((path + ".tmp").c_str()));

    // Change a few: a control listed with no bindings must stay unbound.
    NControlConfig* config = NControlConfig::GetInstance();
    config->ClearAllBindings();  // "Utility" is rebindable
    config->AddBinding(Name("Menus"), Name("Accept"), NDefinedInput::Axis(35, -1.0f));
    config->AddBinding(Name("Menus"), Name("Accept"), NDefinedInput::Button(1, 4));
    config->GetControlInputs(Name("Menus"), Name("Accept"))->items[0].lastChangeTime = 12.5f;
    config->SaveBindings(path.c_str());
    std::vector<std::vector<double>> before = Everything();
    for (auto& row : before) {
        for (size_t i = 5; i < row.size(); i += 4)
            row[i] = 0.0;  // change times are not stored
    }

    NControlConfig::DestroyInstance();
    game->CreateControls();
    game->LoadControlBindings();
    EXPECT_EQ(Everything(), before);
    EXPECT_TRUE(Bindings("Utility", "Screenshot").empty());
    EXPECT_TRUE(Bindings("Utility", "DeviceRecognition").empty());
    const NDefinedInput& axis = NControlConfig::GetInstance()->GetControlInputs(Name("Menus"), Name("Accept"))->items[6];
    EXPECT_EQ(axis.deviceOrAxis, 35);
    EXPECT_EQ(axis.direction, -1.0f);
}

TEST_F(BindingsFileTest, HandMadeFilesLoadOrAreIgnoredAsTheirHeadersSay)
{
    struct Case {
        const char* fixture;
        std::vector<Binding> accept;
        std::vector<Binding> cancel;
        const char* refusal;  // null: the file loads
    };
    const Case cases[] = {
        {"bindings_version2.bnd", kDefaultAccept, kDefaultCancel, "has the unknown version 2"},
        {"bindings_badtag.bnd", kDefaultAccept, kDefaultCancel, "is not a bindings file"},
        {"bindings_oldmagic.bnd", kDefaultAccept, kDefaultCancel, "is of an older kind that is no longer read"},
        {"bindings_othermagic.bnd", kAcceptOnA, kDefaultCancel, nullptr},
        // Skips the unknown group and its controls; "Cancel" is listed empty.
        {"bindings_unknown_group.bnd", kAcceptOnA, {}, nullptr},
        // Key codes outside 0-255 are dropped, the rest of the record kept.
        {"bindings_bad_keycodes.bnd", kAcceptOnA, kDefaultCancel, nullptr},
        // Cut inside a record: none of the file applies, not even "Cancel" before the cut.
        {"bindings_truncated.bnd", kDefaultAccept, kDefaultCancel, "is truncated"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.fixture);
        const Bytes bytes = ReadBytes(Fixture(row.fixture));
        ASSERT_FALSE(bytes.empty());
        WriteBytes(path, bytes);
        const std::string said = LoadSayingWhat();
        EXPECT_EQ(Bindings("Menus", "Accept"), row.accept);
        EXPECT_EQ(Bindings("Menus", "Cancel"), row.cancel);
        // Controls the file does not list keep their defaults.
        EXPECT_EQ(Bindings("General", "Pause"), std::vector<Binding>({{1, 1, 41}, {1, 4, 6}, {1, 3, 9}}));
        EXPECT_EQ(Bindings("GameTimeSubs", "Accept"), kDefaultAccept);
        if (row.refusal == nullptr) {
            // Left as it was until the next save.
            EXPECT_EQ(ReadBytes(path), bytes);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(std::string(" ") + row.refusal + ": "), std::string::npos) << said;
            ExpectKeptAside(bytes, said);
        }
    }

    // A name is taken up to its zero byte, never beyond its stored length.
    WriteBytes(path, ReadBytes(Fixture("bindings_name_with_tail.bnd")));
    game->LoadControlBindings();
    EXPECT_EQ(Bindings("Utility", "OpenConsole"), std::vector<Binding>({{1, 1, 10}}));
}

TEST_F(BindingsFileTest, DamagedFilesKeepEveryDefault)
{
    // A file that would bind the A key to "Menus" "Accept", cut at every length.
    const Bytes whole = ReadBytes(Fixture("bindings_othermagic.bnd"));
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(whole.begin(), whole.begin() + long(length));
        WriteBytes(path, cut);
        const std::string said = LoadSayingWhat();
        EXPECT_EQ(Bindings("Menus", "Accept"), kDefaultAccept);
        ExpectKeptAside(cut, said);
    }

    auto s32 = [](Bytes& bytes, int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((uint32_t(value) >> (8 * i)) & 0xFF));
    };
    const Bytes header = {'x', 'b', 'n', 'd', 3, 0, 0, 0, 'n', 'q', 'e', 'l'};
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        Bytes bytes = header;
        s32(bytes, 1);
        s32(bytes, -6);  // a negative name length
        cases.push_back({"negative name length", bytes});
    }
    {
        Bytes bytes = header;
        s32(bytes, 1);
        s32(bytes, 0x7FFFFFFF);  // a name longer than the file
        cases.push_back({"name past the end", bytes});
    }
    {
        Bytes bytes = header;
        s32(bytes, 0x7FFFFFFF);  // two billion groups, none there
        cases.push_back({"group count past the end", bytes});
    }
    {
        Bytes bytes = header;
        s32(bytes, 1);
        s32(bytes, 6);
        bytes.insert(bytes.end(), {'M', 'e', 'n', 'u', 's', 0});
        s32(bytes, 1);
        s32(bytes, 7);
        bytes.insert(bytes.end(), {'A', 'c', 'c', 'e', 'p', 't', 0});
        s32(bytes, 0x40000000);  // bindings that would need 12 GB
        s32(bytes, 1);
        s32(bytes, 1);
        s32(bytes, 4);
        cases.push_back({"binding count past the end", bytes});
    }
    {
        // Well formed, but larger than any configuration could be.
        Bytes bytes = whole;
        bytes.resize(1024 * 1024 + 1, 0);
        cases.push_back({"oversized", bytes});
    }
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        WriteBytes(path, row.bytes);
        const std::string said = LoadSayingWhat();
        EXPECT_EQ(Bindings("Menus", "Accept"), kDefaultAccept);
        EXPECT_EQ(Bindings("Menus", "Cancel"), kDefaultCancel);
        ExpectKeptAside(row.bytes, said);
    }

    // Trailing bytes after the last record are not a reason to refuse.
    Bytes trailing = whole;
    trailing.insert(trailing.end(), {1, 2, 3});
    WriteBytes(path, trailing);
    game->LoadControlBindings();
    EXPECT_EQ(Bindings("Menus", "Accept"), kAcceptOnA);
}

TEST_F(BindingsFileTest, AFailedSaveLeavesTheOldFile)
{
    game->LoadControlBindings();
    const Bytes first = ReadBytes(path);
    // The temporary file cannot be made where a folder of its name stands.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    NControlConfig::GetInstance()->ClearBindings(false);
    NControlConfig::GetInstance()->SaveBindings(path.c_str());
    EXPECT_EQ(ReadBytes(path), first);
    rmdir((path + ".tmp").c_str());
    NControlConfig::GetInstance()->SaveBindings((root + "/no such folder/x.bnd").c_str());
    EXPECT_FALSE(FileExists((root + "/no such folder/x.bnd").c_str()));
}

}  // namespace
