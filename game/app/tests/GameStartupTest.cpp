// The game's start-up in process: its data sources in search order (the
// first source holding a name wins; an extra pack in a folder source is
// opened from that folder, one inside a pack is left out with a log line);
// init reading the save file before the player is built; a damaged save
// starting the game empty; the sounds the game registers at start.

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMgr.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/foundation/StreamMgr.h"
#include "game/actors/Player.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/render/tests/RenderTestSupport.h"

namespace {

using namespace apptest;
using programtest::FindInOrder;
using programtest::PathExists;
using programtest::ReadTextFile;

std::string ReadData(const char* path)
{
    char* bytes = nullptr;
    int size = 0;
    if (!NStreamMgr::GetInstance()->ReadFile(path, &bytes, &size, NStreamMgr::LOOKUP_SOURCES, true))
        return "<none>";
    std::string text(bytes, size_t(size));
    delete[] bytes;
    return text;
}

// A source as the log names it.
std::string Describe(const NStreamMgr::StreamSource& source)
{
    return source.pack != nullptr ? std::string("pack ") + source.pack->GetPath()
                                  : std::string("folder ") + source.prefix;
}

TEST_F(QuorvaneGameTest, DataSourcesMountInSearchOrderAndExtraPacksOpenFromTheirFolder)
{
    const std::string mods = userFolder + "Mods/";
    const std::string saves = userFolder + "Saves/";
    ASSERT_EQ(std::system(("mkdir -p '" + mods + "' '" + saves + "' '" + userFolder + "Config'").c_str()), 0);
    ASSERT_TRUE(WriteFile(userFolder + "Config/Config.ini", "DoLogging: true\r\n"));
    ASSERT_TRUE(WriteFile(mods + "probe.txt", "mods"));
    ASSERT_TRUE(WritePack(resources + "Engine.ypk", {{"probe.txt", "engine"}, {"engine.txt", "engine"}}));
    ASSERT_TRUE(WritePack(resources + "Quorvane.ypk",
                          {{"probe.txt", "quorvane"}, {"game.txt", "quorvane"}, {"inner.qpk", "a pack in a pack"}}));
    // No "QuorvaneHeavy.ypk": it is skipped.
    ASSERT_TRUE(WritePack(resources + "QuorvaneVersion.ypk", {{"game.txt", "version"}, {"version.txt", "version"}}));
    ASSERT_TRUE(WritePack(resources + "loose.qpk", {{"loose.txt", "loose"}}));
    ASSERT_TRUE(WritePack(saves + "extra.qpk", {{"game.txt", "extra"}, {"extra.txt", "extra"}}));

    game->preinit();

    const std::vector<std::string> expected = {
        "folder ",  // the resources folder, which the start-up made the working folder
        "folder " + mods,
        "pack Engine.ypk",
        "folder " + saves,
        "pack Quorvane.ypk",
        "pack QuorvaneVersion.ypk",
        "pack loose.qpk",
        "pack " + saves + "extra.qpk",
    };
    NStreamMgr* streams = NStreamMgr::GetInstance();
    std::vector<std::string> mounted;
    for (int index = 0; index < streams->GetSourceCount(); ++index)
        mounted.push_back(Describe(*streams->GetSource(index)));
    EXPECT_EQ(mounted, expected);

    struct Lookup {
        const char* path;
        const char* expected;
    };
    const Lookup lookups[] = {
        {"probe.txt", "mods"},   {"engine.txt", "engine"}, {"game.txt", "quorvane"}, {"version.txt", "version"},
        {"loose.txt", "loose"}, {"extra.txt", "extra"},
    };
    for (const Lookup& lookup : lookups)
        EXPECT_EQ(ReadData(lookup.path), lookup.expected) << lookup.path;

    const std::string log = ReadTextFile(userFolder + "Logs/Log.txt");
    EXPECT_NE(log.find("\"inner.qpk\" lies inside the pack \"Quorvane.ypk\"; a pack is mounted only from a folder: "
                       "skipped"),
              std::string::npos)
        << log;
    std::vector<std::string> lines = {"Data sources, first found first used:"};
    for (const std::string& source : mounted) {
        const size_t blank = source.find(' ');
        lines.push_back("  " + source.substr(0, blank) + " \"" + source.substr(blank + 1) + "\"\r\n");
    }
    const std::vector<long> positions = FindInOrder(log, lines);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(positions[i], -1) << lines[i] << "\n" << log;
}

TEST_F(QuorvaneGameTest, InitReadsTheSaveFileBeforeThePlayerIsBuilt)
{
    if (getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display for the window";
    ASSERT_EQ(std::system(("mkdir -p '" + userFolder + "Saves' '" + userFolder + "Config'").c_str()), 0);
    ASSERT_TRUE(WriteFile(userFolder + "Config/Config.ini", programtest::kSmallWindowConfig));
    {
        // The player's progress, saved as a run would save it.
        Player saved;
        saved.GetDataComponent()->AddDatum(NHashedString("Coins"));
        saved.GetDataComponent()->SetDatum(NHashedString("Coins"), GenericData::MakeInt(12));
        NEntityFactory::SaveEntity(&saved);
        ASSERT_TRUE(NSerialResource::GetInstance()->Save(SavePath().c_str()));
        NSerialResource::GetInstance()->Clear();
    }

    game->preinit();
    game->init();
    ASSERT_FALSE(game->StartFailed());
    ASSERT_NE(game->GetPlayer(), nullptr);
    GenericData coins;
    EXPECT_TRUE(game->GetPlayer()->GetDataComponent()->GetDatum(NHashedString("Coins"), coins));
    EXPECT_EQ(coins.data.intValue, 12);
    EXPECT_NE(game->GetZuvuvEvedo(), nullptr);
    game->Shutdown();
}

// The menus' sound and the dialogue's typing blip come from the built packs
// at start: without the blip registered the typewriter is silent.
class GameSoundsTest : public rendertest::GameStartTest {};

TEST_F(GameSoundsTest, TheMenuSoundAndTheTypingBlipAreLoadedAtStart)
{
    StartGame(320, 240);
    if (IsSkipped() || HasFatalFailure())
        return;
    NAudioMgr* audio = NAudioMgr::GetInstance();
    const NHashedString names[] = {NHashedString("Boop"), QuorvaneGame::DialogueBlipName()};
    // A sound is registered only once its file has been opened.
    for (const NHashedString& name : names)
        EXPECT_NE(audio->FindSound(name), nullptr) << name.GetString();
}

TEST_F(QuorvaneGameTest, ADamagedSaveStartsTheGameEmptyAndIsKept)
{
    ASSERT_EQ(std::system(("mkdir -p '" + userFolder + "Saves'").c_str()), 0);
    ASSERT_TRUE(WriteFile(SavePath(), ".ysd\x01\x00\x01\x00\xff\xff\xff\x7f cut short"));
    BuildGameObjects();
    ASSERT_NE(game->GetPlayer(), nullptr);
    // Nothing of the damaged file: only the keys of the new Player's reset
    // (14 powerups, 12 checkpoint keys, play time, deaths, the entered code
    // and the two tiers).
    EXPECT_EQ(game->GetPlayer()->GetDataComponent()->data.count, 31u);
    EXPECT_TRUE(game->GetPlayer()->GetDataComponent()->HasDatum(NHashedString("EnteredCode")));
    EXPECT_EQ(game->GetPlayer()->GetDeathsCount(), 0);
    EXPECT_EQ(NSerialResource::GetInstance()->GetCount(), 0u);
    EXPECT_TRUE(PathExists(SavePath() + ".bad")) << "the damaged file is kept for the user";
}

}  // namespace
