// Achievements through a listener on the online-services interface, which
// has no service behind it here: the 33 ids declared in order, and what the
// evaluation unlocks for a table of progress states.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/DataComponent.h"
#include "engine/foundation/Steamworks.h"
#include "game/app/QuorvaneGameInternal.h"
#include "game/modes/CoffeeComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "game/actors/Player.h"
#include "game/app/tests/AppTestSupport.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/SpeedrunComponent.h"

namespace {

using namespace apptest;

// The 33 ids in the exact order RegisterAchievements must declare them; the test compares the
// whole recorded sequence, so a reordered, missing or doubled id fails it.
const char* const kDeclarationOrder[] = {
    "ACH_GEMS_1",      "ACH_GEMS_2",       "ACH_GEMS_3",        "ACH_GEMS_4",        "ACH_GEMS_5",
    "ACH_HEARTS",      "ACH_DREAMS_1",     "ACH_DREAMS_2",      "ACH_DREAMS_3",      "ACH_DREAMS_4",
    "ACH_DREAMS_5",    "ACH_PU_AURARED",   "ACH_PU_AURABLUE",   "ACH_PU_BOOTS",      "ACH_PU_GLOVES",
    "ACH_PU_BADGE",    "ACH_PU_SNORKEL",   "ACH_PU_TOXICSUIT",  "ACH_PU_KEY",        "ACH_PU_PENDANT",
    "ACH_PU_MASK",     "ACH_PU_ARCPASS",   "ACH_PU_STYXPASS",   "ACH_DIED",          "ACH_WONGAME",
    "ACH_SECRETQUEST_1", "ACH_SECRETQUEST_2", "ACH_SECRETQUEST_3", "ACH_PU_COFFEE",  "ACH_SPEEDRUN_1",
    "ACH_SPEEDRUN_2",  "ACH_SPEEDRUN_GHOST", "ACH_WONGAME_RANDO",
};

// Registrations are kept as a vector, so their order and any repeats show. Unlocks are kept as a
// set, so an id unlocked twice counts once and the comparison ignores order.
class RecordingListener : public NSteamworksListener {
public:
    void OnRegisterAchievement(const NHashedString& id) override { registered.push_back(NameText(id)); }
    void OnUnlockAchievement(const NHashedString& id) override { unlocked.insert(NameText(id)); }

    std::vector<std::string> registered;
    std::set<std::string> unlocked;
};

// SetUp installs the listener after the base set-up and then builds the game objects, because
// GetPlayer answers null until the pipeline's build has made the player.
class AchievementsTest : public QuorvaneGameTest {
protected:
    void SetUp() override
    {
        QuorvaneGameTest::SetUp();
        NSteamworks::SetListener(&listener);
        BuildGameObjects();
    }
    void TearDown() override
    {
        // The listener is a member of the fixture and goes with it, so it is removed before the
        // base teardown runs.
        NSteamworks::SetListener(nullptr);
        QuorvaneGameTest::TearDown();
    }

    RecordingListener listener;
};

TEST_F(AchievementsTest, TheThirtyThreeIdsAreDeclaredInOrder)
{
    game->RegisterAchievements();
    const std::vector<std::string> expected(std::begin(kDeclarationOrder), std::end(kDeclarationOrder));
    // This checks the table itself, so an edited table cannot pass merely by matching an equally
    // wrong declaration list.
    EXPECT_EQ(expected.size(), 33u);
    EXPECT_EQ(listener.registered, expected);
}

// One datum of the player's progress.
struct Datum {
    const char* name;
    GenericData value;
};

GenericData Int(int32_t value) { return GenericData::MakeInt(value); }
GenericData True() { return GenericData::MakeBool(true); }

// In these cases the main campaign is the one with the "HXB_" prefix. Powerups are numeric ids
// held by the player, while course gear is text handed to the speedrun course.
struct ProgressCase {
    const char* name;
    const char* campaignPrefix;
    const char* scope;
    std::vector<Datum> data;
    std::vector<uint32_t> powerups;        // held by the player
    std::vector<const char*> courseGear;   // lent by the speedrun course being run
    std::set<std::string> expected;
};

TEST_F(AchievementsTest, ProgressUnlocksWhatItHasEarned)
{
    const std::vector<Datum> everything = {{"EnteredCode", True()}, {"wongame", True()}, {"clever", True()},
                                           {"DeathsCount", Int(3)}, {"bgcubes", Int(9)}};
    // The gem cases show the tiers: 10 of 40 unlocks two, 39 of 40 unlocks four, and only 40 of 40
    // unlocks all five. A maximum of 0 unlocks nothing, even with 3 gems. Hearts need at least 6,
    // so 5 gives nothing. 4 dreams unlock two tiers and 9 unlock all five.
    const std::vector<ProgressCase> cases = {
        {"outside the main campaign only the code counts, with its scope", "Side_", "AnyCampaign", everything,
         {0x20002}, {}, {"ACH_SECRETQUEST_2"}},
        {"the scope is any case", "Side_", "anycampaign", everything, {}, {}, {"ACH_SECRETQUEST_2"}},
        {"outside the main campaign without the scope", "Side_", "", everything, {0x20002}, {}, {}},
        {"10 of 40 gems", "HXB_", "", {{"smcubes_total", Int(10)}, {"smcubes_max", Int(40)}}, {}, {},
         {"ACH_GEMS_1", "ACH_GEMS_2"}},
        {"39 of 40 gems", "HXB_", "", {{"smcubes_total", Int(39)}, {"smcubes_max", Int(40)}}, {}, {},
         {"ACH_GEMS_1", "ACH_GEMS_2", "ACH_GEMS_3", "ACH_GEMS_4"}},
        {"40 of 40 gems", "HXB_", "", {{"smcubes_total", Int(40)}, {"smcubes_max", Int(40)}}, {}, {},
         {"ACH_GEMS_1", "ACH_GEMS_2", "ACH_GEMS_3", "ACH_GEMS_4", "ACH_GEMS_5"}},
        {"no gems yet", "HXB_", "", {{"smcubes_total", Int(0)}, {"smcubes_max", Int(40)}}, {}, {}, {}},
        {"gems without a maximum", "HXB_", "", {{"smcubes_total", Int(3)}, {"smcubes_max", Int(0)}}, {}, {}, {}},
        {"5 hearts", "HXB_", "", {{"bgcubes", Int(5)}}, {}, {}, {}},
        {"6 hearts", "HXB_", "", {{"bgcubes", Int(6)}}, {}, {}, {"ACH_HEARTS"}},
        {"4 dreams", "HXB_", "", {{"dreams", Int(4)}}, {}, {}, {"ACH_DREAMS_1", "ACH_DREAMS_2"}},
        {"9 dreams", "HXB_", "", {{"dreams", Int(9)}}, {}, {},
         {"ACH_DREAMS_1", "ACH_DREAMS_2", "ACH_DREAMS_3", "ACH_DREAMS_4", "ACH_DREAMS_5"}},
        {"boots only lent by the course", "HXB_", "", {}, {}, {"20002"}, {}},
        {"own boots and gloves on a course lending a suit", "HXB_", "", {}, {0x20002, 0x30001}, {"60002"},
         {"ACH_PU_BOOTS", "ACH_PU_GLOVES"}},
        {"every powerup", "HXB_", "", {},
         {0x10001, 0x10002, 0x20002, 0x30001, 0x50001, 0x60001, 0x60002, 0x70001, 0x90001, 0x40001, 0x80001,
          0x80002},
         {},
         {"ACH_PU_AURARED", "ACH_PU_AURABLUE", "ACH_PU_BOOTS", "ACH_PU_GLOVES", "ACH_PU_BADGE", "ACH_PU_SNORKEL",
          "ACH_PU_TOXICSUIT", "ACH_PU_KEY", "ACH_PU_PENDANT", "ACH_PU_MASK", "ACH_PU_ARCPASS",
          "ACH_PU_STYXPASS"}},
        {"flags of the main campaign", "HXB_", "",
         {{"DeathsCount", Int(1)}, {"wongame", True()}, {"clever", True()}, {"EnteredCode", True()},
          {"smelly", True()}},
         {}, {},
         {"ACH_DIED", "ACH_WONGAME", "ACH_SECRETQUEST_1", "ACH_SECRETQUEST_2", "ACH_SECRETQUEST_3"}},
        {"no deaths", "HXB_", "", {{"DeathsCount", Int(0)}}, {}, {}, {}},
    };
    // Each case strips the player down to a fresh data component, so no datum, powerup or course
    // left by an earlier case can leak into the next.
    for (const ProgressCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The player's sprite goes with its renderables, as when it is deleted.
        if (NRenderableComponent* renderables = game->GetPlayer()->GetComponent<NRenderableComponent>())
            renderables->DestroyRenderables();
        game->GetPlayer()->DeleteComponents();
        NDataComponent* data = game->GetPlayer()->AddComponent<NDataComponent>();
        for (const Datum& datum : entry.data) {
            data->AddDatum(NHashedString(datum.name));
            data->SetDatum(NHashedString(datum.name), datum.value);
        }
        for (uint32_t powerup : entry.powerups)
            game->GetPlayer()->GrantPowerup(powerup, true);
        // Gear is only lent while a course is being run, which is the state set by the first call.
        // The "boots only lent by the course" case expects nothing, so lent gear never earns a
        // powerup achievement; only the player's own powerups do.
        if (!entry.courseGear.empty()) {
            SpeedrunComponent* speedrun = game->GetPlayer()->AddComponent<SpeedrunComponent>();
            speedrun->SetCourseState(true, false, NHashedString("Course"));
            for (const char* gear : entry.courseGear)
                speedrun->GrantCoursePowerup(NString(gear));
        }
        // The player's data hooks, through which the course lends its gear.
        game->GetPlayer()->RefreshProgressState();
        // Evaluation reads the campaign prefix from the game's state. It is written straight
        // through QuorvaneGameInternal, with no campaign loaded.
        QuorvaneGameInternal::State(*game).campaignPrefix = entry.campaignPrefix;
        // Cleared before each evaluation, so the comparison sees only what this case unlocked.
        listener.unlocked.clear();
        game->UpdateAchievements(NString(entry.scope));
        EXPECT_EQ(listener.unlocked, entry.expected);
    }
}

// The unlocked set is not cleared between the two evaluations. ACH_WONGAME must therefore appear
// alone before the seed and still be there after it, when ACH_WONGAME_RANDO joins it.
TEST_F(AchievementsTest, TheRandomizerWinNeedsTheRandomizerOn)
{
    QuorvaneGameInternal::State(*game).campaignPrefix = "HXB_";
    NDataComponent* data = game->GetPlayer()->GetDataComponent();
    data->AddDatum(NHashedString("wongame"));
    data->SetDatum(NHashedString("wongame"), GenericData::MakeBool(true));
    RandomizerComponent* randomizer = game->GetPlayer()->AddComponent<RandomizerComponent>();
    game->UpdateAchievements(NString());
    EXPECT_EQ(listener.unlocked, std::set<std::string>({"ACH_WONGAME"}));
    // Applying a seed is what turns the randomizer on; merely adding the component, as above, does
    // not count.
    randomizer->ApplySeed(true, NString("SEED"));
    game->UpdateAchievements(NString());
    EXPECT_EQ(listener.unlocked, std::set<std::string>({"ACH_WONGAME", "ACH_WONGAME_RANDO"}));
}

// The data component is deleted along with the rest, so these unlocks must come from the speedrun
// and coffee components alone. An evaluation with neither a run nor a drink unlocks nothing.
TEST_F(AchievementsTest, SpeedrunsAndCoffeeCountEvenWithoutProgressData)
{
    QuorvaneGameInternal::State(*game).campaignPrefix = "HXB_";
    if (NRenderableComponent* renderables = game->GetPlayer()->GetComponent<NRenderableComponent>())
        renderables->DestroyRenderables();
    game->GetPlayer()->DeleteComponents();
    SpeedrunComponent* speedrun = game->GetPlayer()->AddComponent<SpeedrunComponent>();
    CoffeeComponent* coffee = game->GetPlayer()->AddComponent<CoffeeComponent>();
    const char* const courses[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};

    game->UpdateAchievements(NString());
    EXPECT_TRUE(listener.unlocked.empty());
    // A finished run committed on each course: each commit evaluates.
    for (int i = 0; i < 5; ++i) {
        // One run per course: the course starts, an elapsed time of 30 to 34 seconds is set, the
        // course state moves out of its first phase, and then the run is committed.
        speedrun->SetCourseState(true, true, NHashedString(courses[i]));
        speedrun->elapsed = 30.0f + float(i);
        speedrun->SetCourseState(true, false, NHashedString(courses[i]));
        speedrun->CommitRun();
        // Leaving the course here lets the next iteration start a different course from a clean
        // state.
        speedrun->SetCourseState(false, false, NHashedString(""));
        if (i == 0) {
            // The first committed run unlocks ACH_SPEEDRUN_1 by itself, without any call to
            // UpdateAchievements.
            EXPECT_EQ(listener.unlocked, std::set<std::string>({"ACH_SPEEDRUN_1"}));
        }
        if (i == 3) {
            // After four courses ACH_SPEEDRUN_2 is still locked; it needs the fifth, which the
            // check after the loop confirms.
            EXPECT_EQ(listener.unlocked.count("ACH_SPEEDRUN_2"), 0u) << "four courses";
        }
    }
    EXPECT_EQ(listener.unlocked.count("ACH_SPEEDRUN_2"), 1u);

    // Drinking evaluates at once.
    listener.unlocked.clear();
    coffee->Caffeinate();
    // Drinking sets a 12-second boost and unlocks ACH_PU_COFFEE in the same call.
    EXPECT_FLOAT_EQ(coffee->boostTimer, 12.0f);
    EXPECT_EQ(listener.unlocked.count("ACH_PU_COFFEE"), 1u);
}

}  // namespace
