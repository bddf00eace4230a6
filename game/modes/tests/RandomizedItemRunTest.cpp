// Randomized items end to end: quorvane-scripted under Xvfb quick-starts
// into the room of a location that a seed gives another home's item (the
// seed and the location chosen from the same generation in this process),
// walks into it, and the save file it leaves tells which item the player
// got; the same run without a seed gets the location's own item.
//
// Two campaigns: a one-room field under the main campaign's ID with the
// fixture manifest in the user's "Mods/" (always), and the main campaign of
// the built pack (once the pack carries its manifest).

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/tests/TempFolderSupport.h"
#include "game/actors/PowerupComponent.h"
#include "game/actors/tests/ActorTestSupport.h"
#include "game/actors/tests/ScriptedRunSupport.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/RandomizerDefLoad.h"
#include "game/modes/RandomizerGeneration.h"
#include "game/modes/tests/RandomizerTestSupport.h"

namespace {

constexpr const char* kScriptedContent = QV_MODES_SCRIPTED_CONTENT;
using randomizertest::kGamePack;
constexpr const char* kManifest = "HXB_RndMnfst.txt";
constexpr float kTileSize = 8.0f;
constexpr float kRoomMiddle = 128.0f;
constexpr int kApproachTiles = 3;

// Seed words tried in turn until one gives what a test needs.
const char* const kSeedWords[] = {"BCDF GHJK", "LMNP QRST", "VWXY ZBCD", "FGHJ KLMN", "PQRS TVWX",
                                  "YZBC DFGH", "JKLM NPQR", "STVW XYZB", "CDFG HJKL", "MNPQ RSTV"};

uint32_t SeedHash(const char* word)
{
    return HashStringPJW(RandomizerComponent::NormalizeSeed(NString(word)).c_str());
}

// The progress datum of the powerup a location's definition hands over:
// its pickup's "Powerup" make and model, or the "set Player Powerup_..."
// action of its grant's function; "" when neither says.
std::string GrantedPowerupDatum(const NDefFileNode& definition)
{
    static const NHashedString PowerupTag("Powerup");
    const NDefFileNode& powerup = definition.GetChildByName(PowerupTag);
    const uint32_t id = PowerupIdFromNames(powerup.GetKeyValue(NHashedString("Make")),
                                           powerup.GetKeyValue(NHashedString("Model")));
    if (id != 0)
        return FormatTempString("Powerup_%08x", id);

    NUtilVector<RandomizerNodeInfo> record;
    ReadRandomizerNodes(definition, record, NHashedString());
    if (record.count == 0 || record[0].opportunities.count == 0)
        return "";
    const RandomizerOpportunity& offer = NUtilMapIter<RandomizerOpportunity, NHashedString>(record[0].opportunities)
                                             .current->value;
    if (offer.grants.count == 0)
        return "";
    const NDefFileNode& function =
        FindDefNodeByKeyValue(definition, NHashedString("function"), NHashedString("name"), offer.grants[0].function);
    const std::string setter = "set Player ";
    const std::string datum = "Powerup_00000000";
    for (NDefFileChildIter action(function, NHashedString("Action")); action.IsValid(); action.Next()) {
        const std::string text = action.Get().GetKeyValue(NHashedString("Text")).c_str();
        if (text.compare(0, setter.size() + 8, setter + "Powerup_") == 0)
            return text.substr(setter.size(), datum.size());
    }
    return "";
}

// A pickup: it hands its item over itself and stands somewhere.
bool IsPickup(const NDefFileNode& definition)
{
    NUtilVector<RandomizerNodeInfo> record;
    ReadRandomizerNodes(definition, record, NHashedString());
    return record.count == 1 && !record[0].stable && !GrantedPowerupDatum(definition).empty();
}

// Its position, from "Space" (or "Spatial").
bool ReadPosition(const NDefFileNode& definition, float& x, float& y)
{
    for (const char* tag : {"Space", "Spatial"}) {
        const NDefFileNode& vector =
            definition.GetChildByName(NHashedString(tag)).GetChildByName(NHashedString("Position")).GetChildByName(
                NHashedString("Vector"));
        if (!vector.dummy) {
            x = vector.GetKeyValue(NHashedString("X")).ToFloat();
            y = vector.GetKeyValue(NHashedString("Y")).ToFloat();
            return true;
        }
    }
    return false;
}

// What one run of the program is to do.
struct ItemRun {
    std::string seed;  // "" plays the designed game
    std::vector<std::string> quickStart;
    std::string script;
    int lastStep = 0;
};

}  // namespace

class RandomizedItemRunTest : public randomizertest::RandomizerTest {
protected:
    void SetUp() override
    {
        randomizertest::RandomizerTest::SetUp();
        if (!scriptedrun::ScriptedRun::CanRun())
            GTEST_SKIP() << "needs the built quorvane-scripted, Xvfb and xdotool";
    }

    // A seed under which target holds another pickup's item, that origin;
    // false when none of the words gives one.
    bool FindSeed(const LocationKey& target, std::string& seed, LocationKey& origin)
    {
        for (const char* word : kSeedWords) {
            ResetRandomizer(game->GetLocationMap());
            GenerateRandomizedWorld(game->GetLocationMap(), SeedHash(word));
            if (!game->GetLocationMap().exists(target))
                continue;
            origin = game->GetLocationMap()[target];
            if (origin != target && NameText(origin.opportunity)[0] == '\0') {
                seed = word;
                return true;
            }
        }
        return false;
    }

    // Runs the program with mods in the user's "Mods/" (name -> bytes) and
    // reads its save back into the store.
    void Run(const ItemRun& item, const std::vector<std::pair<std::string, std::string>>& mods)
    {
        scriptedrun::ScriptedRun scripted;
        const std::string folder = scripted.run.userFolder + "Mods/";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        for (const auto& file : mods)
            qvtest::WriteBytes(folder + file.first, file.second);
        std::vector<std::string> quickStart = item.quickStart;
        if (!item.seed.empty())
            quickStart.push_back(item.seed);
        ASSERT_TRUE(scripted.Run(game, item.script, item.lastStep, quickStart)) << scripted.Explain();
        ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
        ASSERT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
        NSerialResource::GetInstance()->Clear();
        NSerialResource::GetInstance()->Load((scripted.run.userFolder + "Saves/autosave.ysd").c_str());
    }
};

namespace {

std::string Compiled(const std::string& path) { return qvtest::ReadBytes(std::string(kScriptedContent) + "/" + path); }

}  // namespace

// The field holds the red aura's home; the seed gives it another location's
// item, the mask (the fixture stands in for that location's file).
TEST_F(RandomizedItemRunTest, OnTheFieldTheSeedsItemIsGivenAndWithoutASeedTheHomeItem)
{
    UseFixture();
    const LocationKey field("HXB_EntInst_286b357a.ydd", "");
    std::string seed;
    LocationKey origin;
    ASSERT_TRUE(FindSeed(field, seed, origin)) << "no seed word moves the red aura's home";

    std::vector<std::pair<std::string, std::string>> mods = {
        {"HXBRando.qdd", Compiled("campaigns/HXBRando.qdd")},
        {"RandoField.map", Compiled("maps/RandoField.map")},
        {"HXB_EntInst_286b357a.ydd", Compiled("definitions/HXB_EntInst_286b357a.ydd")},
        {NameText(origin.file), Compiled("definitions/MaskLocation.ydd")},
        {kManifest, qvtest::ReadBytes(randomizertest::FixturePath("randomizer/HXB_RndMnfst.txt"))},
        {"QuorvaneGame.txt", qvtest::ReadBytes(randomizertest::FixturePath("randomizer/QuorvaneGame.txt"))},
        {"Minimaps.ydd", qvtest::ReadBytes(QV_MODES_TEST_DEFINITIONS "/Minimaps.ydd")},
    };
    // From the field's left, right over the location at x 96.
    ItemRun run;
    run.quickStart = {"HXBRando.qdd", "Field", "0", "0", "4", "22"};
    run.script = "1, Gameplay, MoveRight, 1\n50, Gameplay, MoveRight, 0\n";
    run.lastStep = 60;

    struct Case {
        const char* what;
        std::string seed;
        const char* given;
        const char* notGiven;
    } cases[] = {
        {"with the seed: the mask", seed, "Powerup_00040001", "Powerup_00010001"},
        {"without a seed: the red aura", "", "Powerup_00010001", "Powerup_00040001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.seed = c.seed;
        Run(run, mods);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(actortest::SavedDatum(c.given), "true");
        EXPECT_EQ(actortest::SavedDatum(c.notGiven), "false");
    }
}

// The same on the main campaign, at a location of the pack's manifest whose
// "Location" names its map and room ("... {<map> x, y}").
TEST_F(RandomizedItemRunTest, OnTheCampaignTheSeedsItemIsGivenAndWithoutASeedTheHomeItem)
{
    NStreamMgr* streams = NStreamMgr::GetInstance();
    ASSERT_TRUE(streams->AddPackFile(kGamePack)) << "no game pack at " << kGamePack;
    ASSERT_TRUE(streams->Exists(kManifest, NStreamMgr::LOOKUP_PACKS))
        << "the campaign pack has no randomizer manifest \"" << kManifest << "\"";
    NINIFile manifest;
    LoadINIFile(manifest, kManifest, false, false, false);

    // A pickup location whose seed item is another pickup's.
    NUtilVector<LocationKey> table;
    BuildRandomizerLocationTable(table);
    std::string seed;
    LocationKey target;
    LocationKey origin;
    NDefFileNode targetDefinition;
    NDefFileNode originDefinition;
    for (const char* word : kSeedWords) {
        ResetRandomizer(game->GetLocationMap());
        GenerateRandomizedWorld(game->GetLocationMap(), SeedHash(word));
        for (uint32_t i = 0; i < table.count && seed.empty(); ++i) {
            if (NameText(table[i].opportunity)[0] != '\0' || !game->GetLocationMap().exists(table[i]))
                continue;
            const LocationKey& moved = game->GetLocationMap()[table[i]];
            if (moved == table[i] || NameText(moved.opportunity)[0] != '\0')
                continue;
            if (!LoadBinaryDefFile(targetDefinition, NameText(table[i].file)) || !IsPickup(targetDefinition) ||
                !LoadBinaryDefFile(originDefinition, NameText(moved.file)) || !IsPickup(originDefinition) ||
                GrantedPowerupDatum(targetDefinition) == GrantedPowerupDatum(originDefinition))
                continue;
            seed = word;
            target = table[i];
            origin = moved;
        }
        if (!seed.empty())
            break;
    }
    ASSERT_FALSE(seed.empty()) << "no seed word gives a pickup location another pickup's item";

    // Its map and room from the manifest, its tile from its position.
    const RandomizerManifestEntry entry = ReadManifestEntry(manifest, target);
    const std::string location = entry.location.c_str();
    const size_t open = location.rfind('{');
    char mapName[256] = "";
    int roomX = 0;
    int roomY = 0;
    ASSERT_TRUE(open != std::string::npos &&
                sscanf(location.c_str() + open, "{%255[^0-9-] %d, %d}", mapName, &roomX, &roomY) == 3)
        << "no map and room in \"" << location << "\"";
    std::string map = mapName;
    map.erase(map.find_last_not_of(' ') + 1);
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(ReadPosition(targetDefinition, x, y)) << NameText(target.file);

    // Three tiles off, on the room's inner side, walking through it: a
    // pickup the player is placed on is never touched. A death afterwards
    // makes the respawn save what the player holds.
    const bool fromLeft = x >= kRoomMiddle;
    const int tileX = int(x / kTileSize) + (fromLeft ? -kApproachTiles : kApproachTiles);
    const std::string walk = fromLeft ? "MoveRight" : "MoveLeft";
    ItemRun run;
    run.quickStart = {"HXB.qdd", map, std::to_string(roomX), std::to_string(roomY), std::to_string(tileX),
                      std::to_string(int(y / kTileSize))};
    run.script = "1, Gameplay, " + walk + ", 1\n30, Gameplay, " + walk + ", 0\n35, Console, die\n";
    run.lastStep = 90;
    const std::string home = GrantedPowerupDatum(targetDefinition);
    const std::string moved = GrantedPowerupDatum(originDefinition);
    SCOPED_TRACE(std::string(NameText(target.file)) + " in " + map + " holds " + NameText(origin.file) +
                 "'s item under \"" + seed + "\"");
    for (const bool seeded : {true, false}) {
        SCOPED_TRACE(seeded ? "with the seed" : "without a seed");
        run.seed = seeded ? seed : "";
        Run(run, {});
        if (HasFatalFailure())
            return;
        EXPECT_EQ(actortest::SavedDatum((seeded ? moved : home).c_str()), "true");
        EXPECT_EQ(actortest::SavedDatum((seeded ? home : moved).c_str()), "false");
    }
}
