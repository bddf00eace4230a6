#pragma once
// What the randomizer's tests share: the game object in the core slot with a
// data folder that holds the fixture manifest, "Minimaps.ydd" (compiled from
// its source by the build) and the "QuorvaneGame" strings, the string file
// registered with the localisation, and the randomizer's state emptied again
// at the end.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/tests/TempFolderSupport.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/modes/RandomizerState.h"

namespace randomizertest {

constexpr const char* kFixtures = QV_TEST_FIXTURES;
constexpr const char* kGamePack = QV_BINARY_DIR "/bin/Quorvane.ypk";

// An engine string as a standard one, for comparisons and messages.
inline std::string Text(const NString& text) { return std::string(text.c_str(), size_t(text.Length())); }

inline std::string FixturePath(const std::string& name) { return QV_TEST_FIXTURES "/" + name; }

// Copies the fixture files a generation reads into folder: the manifest
// (from manifestFolder under the fixtures), the strings and Minimaps.ydd.
inline void CopyRandomizerData(const std::string& folder, const char* manifestFolder = "randomizer")
{
    const std::string manifest = FixturePath(std::string(manifestFolder) + "/HXB_RndMnfst.txt");
    qvtest::WriteBytes(folder + "HXB_RndMnfst.txt", qvtest::ReadBytes(manifest));
    qvtest::WriteBytes(folder + "QuorvaneGame.txt", qvtest::ReadBytes(FixturePath("randomizer/QuorvaneGame.txt")));
    qvtest::WriteBytes(folder + "Minimaps.ydd",
                       qvtest::ReadBytes(QV_MODES_TEST_DEFINITIONS "/Minimaps.ydd"));
}

class RandomizerTest : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        dataFolder = temp.path + "/randomizer-data/";
        ASSERT_EQ(mkdir(dataFolder.c_str(), 0700), 0);
        NStreamMgr::GetInstance()->AddFolder(dataFolder.c_str());
    }

    void TearDown() override
    {
        ResetRandomizer(game->GetLocationMap());
        apptest::QuorvaneGameTest::TearDown();
    }

    // The fixture's files in the data folder and its strings loaded.
    void UseFixture(const char* manifestFolder = "randomizer")
    {
        CopyRandomizerData(dataFolder, manifestFolder);
        LoadStrings();
    }

    void LoadStrings()
    {
        NLocMgr* strings = NLocMgr::GetInstance();
        strings->AddStringFile("QuorvaneGame.txt");
        strings->SetDefaultPath("", false);
    }

    void Write(const std::string& name, const std::string& bytes) { qvtest::WriteBytes(dataFolder + name, bytes); }
    void Remove(const std::string& name) { std::remove((dataFolder + name).c_str()); }

    std::string dataFolder;
};

}  // namespace randomizertest
