// Fails a test that leaves the engine's process-wide state filled after it
// ends: a game object in the core slot, the quit flag, the handle table's
// teardown mark, a hashed-name table destroyed under the names the code keeps
// in statics, component creators or logic-action handlers still registered
// (or actions queued), or a variable of the test environment changed. The tests of one
// program share a process (a whole program run, a suite under ctest, a
// shuffled order), so what one test leaves decides how the next one starts;
// the failure names the test that left it, not the one that trips over it.
// Each finding is also put right, so the tests after it start as they would
// alone.
//
// Linked into the engine's and the game's test programs (cmake/Modules.cmake);
// the listener installs itself before main runs.

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/LogicActions.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"

namespace {

// A text no code interns: while the table that holds it lives, its id names it.
constexpr const char* kProbeText = "__qv_state_guard_probe__";

class StateGuard : public testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const testing::UnitTest&) override
    {
        probe = NHashedString(kProbeText);
        for (Variable& variable : variables)
            variable.atStart = Read(variable.name);
    }

    // Runs after the test's fixture is torn down and before its result is
    // printed, so a failure added here counts against this test.
    void OnTestEnd(const testing::TestInfo& test) override
    {
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        if (NCore* core = NCore::PeekInstance()) {
            // The foundation fills an empty slot with a bare core whenever it
            // asks a question (a folder name, a text setting) with no game
            // object there; it holds nothing, and taking it away here spares
            // every test that reads a file from doing it.
            if (typeid(*core) != typeid(NCore))
                ADD_FAILURE() << name << " left a game object in the core slot; its fixture must delete it";
            delete core;
            NCore::SetInstance(nullptr);
        }
        if (NCore::IsQuitting()) {
            ADD_FAILURE() << name << " left the quit flag set";
            NCore::SetQuitting(false);
        }
        if (NHandleTable::IsTearingDown()) {
            ADD_FAILURE() << name << " left the handle table marked as torn down";
            NHandleTable::SetTeardown(false);
        }
        const char* probeText = probe.GetString();
        if (probeText == nullptr || std::strcmp(probeText, kProbeText) != 0) {
            ADD_FAILURE() << name << " destroyed the hashed-name table: names held in statics now name nothing "
                          << "(a test that runs the engine's shutdown keeps it with QV_TEST_KEEP_NAMES)";
            // The names made before are lost for good; the probe at least
            // names its text again, so the next test is judged on its own.
            probe = NHashedString(kProbeText);
        }
        // A start registers these and its shutdown clears them. Left
        // registered, a creator or handler of this test answers before the
        // next test's own, and a queued action runs in the next test.
        if (const uint32_t creators = GetComponentCreatorCount()) {
            ADD_FAILURE() << name << " left " << creators << " component creators registered";
            ClearComponentCreators();
        }
        const uint32_t handlers = GetLogicActionHandlerCount();
        const uint32_t words = GetSafePointWordCount();
        const uint32_t queued = GetQueuedLogicActionCount() + GetQueuedRespawnCount();
        if (handlers + words + queued != 0) {
            ADD_FAILURE() << name << " left logic actions behind: " << handlers << " handlers, " << words
                          << " safe-point words, " << queued << " queued actions and respawns";
            ClearLogicActions();
        }
        for (const Variable& variable : variables) {
            const std::optional<std::string> now = Read(variable.name);
            if (now == variable.atStart)
                continue;
            ADD_FAILURE() << name << " changed " << variable.name << " from " << Quoted(variable.atStart) << " to "
                          << Quoted(now);
            if (variable.atStart)
                setenv(variable.name, variable.atStart->c_str(), 1);
            else
                unsetenv(variable.name);
        }
    }

private:
    static std::optional<std::string> Read(const char* name)
    {
        const char* value = getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static std::string Quoted(const std::optional<std::string>& value)
    {
        return value ? "\"" + *value + "\"" : std::string("unset");
    }

    NHashedString probe;
    // The test environment's variables (cmake/Modules.cmake) and the
    // engine's test-only switches, which tests may change for a while.
    struct Variable {
        const char* name;
        std::optional<std::string> atStart;
    };
    Variable variables[8] = {{"SDL_AUDIODRIVER", {}},    {"QV_HEADLESS", {}},
                             {"LP_NUM_THREADS", {}},     {"MESA_SHADER_CACHE_DIR", {}},
                             {"QV_TEST_KEEP_NAMES", {}}, {"QV_RESOURCE_DIR", {}},
                             {"QV_TEST_REPORT", {}},     {"QV_TICK_ORDER_FILE", {}}};
};

const bool gInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new StateGuard);
    return true;
}();

}  // namespace
