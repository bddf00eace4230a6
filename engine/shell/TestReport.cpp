// The test-only frame report (TestReport.h).

#include "engine/shell/TestReport.h"

#include <SDL_scancode.h>
#include <SDL_timer.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/menus/MenuMgr.h"
#include "engine/shell/InputHandler.h"

namespace {

// One instance for the whole run, made by State: the three paths are fixed when it is made, while
// the counters and keyFrames grow with each EndFrame and are never reset.
struct ReportState {
    std::string path;
    std::string temporaryPath;
    std::string gatePath;
    uint64_t frames = 0;
    uint64_t fixedSteps = 0;
    // Per SDL scancode, the number of frames in a row the key has been down; a frame with the key
    // up sets it back to 0.
    uint32_t keyFrames[SDL_NUM_SCANCODES] = {};
    NTestReport::ExtraLines extraLines = nullptr;
};

// Null unless QV_TEST_REPORT names a file, which turns every NTestReport call into a no-op; the
// lambda runs only once, as the function-local static is initialised.
ReportState* State()
{
    // Read once: the variable does not change while the program runs.
    static ReportState* state = [] {
        const char* path = std::getenv("QV_TEST_REPORT");
        if (path == nullptr || path[0] == '\0')
            return static_cast<ReportState*>(nullptr);
        static ReportState made;
        made.path = path;
        // A report at "run/report" is written as "run/report.tmp" and gated by "run/report.gate".
        made.temporaryPath = made.path + ".tmp";
        made.gatePath = made.path + ".gate";
        return &made;
    }();
    return state;
}

// True while the gate file names a frame the program has reached. A file
// without a number is no gate (the test writes it whole, by a rename).
bool IsGateClosed(const ReportState& state)
{
    FILE* file = std::fopen(state.gatePath.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned long long gateFrame = 0;
    const bool read = std::fscanf(file, "%llu", &gateFrame) == 1;
    std::fclose(file);
    // Closed once frames has reached the number: with "412" in the gate the program runs through
    // frame 411, holds after frame 412, and goes on when the file goes or holds 413.
    return read && state.frames >= gateFrame;
}

void WriteReport(const ReportState& state, const std::string& text)
{
    // A failed open, short write or failed close leaves the temporary file unrenamed, so the last
    // whole report stays in place.
    FILE* file = std::fopen(state.temporaryPath.c_str(), "wb");
    if (file == nullptr)
        return;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) == 0 && written)
        std::rename(state.temporaryPath.c_str(), state.path.c_str());
}

}  // namespace

bool NTestReport::IsEnabled()
{
    return State() != nullptr;
}

void NTestReport::SetExtraLines(ExtraLines source)
{
    if (ReportState* state = State())
        state->extraLines = source;
}

void NTestReport::EndFrame(const NTestReportFrame& frame)
{
    ReportState* state = State();
    if (state == nullptr)
        return;
    ++state->frames;
    // A frame reporting a negative step count adds nothing.
    state->fixedSteps += uint64_t(frame.fixedSteps > 0 ? frame.fixedSteps : 0);

    std::string keys;
    const NInputHandler* input = NInputHandler::PeekInstance();
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        // With no input handler every key counts as up, which resets all the counters.
        const bool down = input != nullptr && input->IsKeyDown(scancode);
        state->keyFrames[scancode] = down ? state->keyFrames[scancode] + 1 : 0;
        if (down) {
            char key[32];
            // Each entry carries its own leading space, so key 40 held for three frames adds "
            // 40:3" after "keys".
            std::snprintf(key, sizeof(key), " %d:%u", scancode, state->keyFrames[scancode]);
            keys += key;
        }
    }
    const NMenuMgr* menus = NMenuMgr::PeekInstance();
    const NGameMenu* top = menus != nullptr ? menus->GetTopMenu() : nullptr;

    char head[256];
    std::snprintf(head, sizeof(head),
                  "frame %llu\nsteps %llu\nclock %.4f\npaused %d\nconsole %d\nmenus %u\nfade %d\nselected %d\nkeys",
                  static_cast<unsigned long long>(state->frames), static_cast<unsigned long long>(state->fixedSteps),
                  double(frame.engineClock), frame.paused ? 1 : 0, frame.consoleOpen ? 1 : 0,
                  menus != nullptr ? menus->GetStackSize() : 0u,
                  menus != nullptr ? int(menus->GetTransitionState()) : 0,
                  top != nullptr ? int(top->selectedIndex) : -1);
    std::string report = std::string(head) + keys + "\n";
    if (state->extraLines != nullptr)
        state->extraLines(report);
    // The gate is checked after the extra lines are in, so "gated" is the last line in both
    // branches.
    if (!IsGateClosed(*state)) {
        WriteReport(*state, report + "gated 0\n");
        return;
    }
    // The report says the program waits only once it does: a test that saw
    // "gated 1" knows the frame it holds at.
    WriteReport(*state, report + "gated 1\n");
    // Rechecks the gate file about every millisecond and returns only once it opens; the report on
    // disk keeps saying "gated 1" meanwhile.
    while (IsGateClosed(*state))
        SDL_Delay(1);
}
