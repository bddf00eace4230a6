// The game's fixed step over a long stay: the game started as the program
// starts it, a "QuickStart" into the demo town, then ten minutes of game time
// (by default) of fixed steps with no input, the player standing where it
// landed while the town goes on around it (the cannon fires, the townsfolk
// stroll). Each step is timed on its own, in the thread's CPU time (so that
// a loaded machine's preemption does not count); the figures compare the
// mean and the median of the first and the last ten seconds of game time,
// which should match, and count the listed entities and the tickables of the
// fixed-step group, which should stay bounded.
//
// Only the fixed steps run (no frames are drawn), as the run loop makes
// them: the step's length, the fixed clock, the fixed tick. The length is
// the game's fixed step, or 1/60 s when it has none (it then takes one step
// per frame of the display, as a recording plays at).
//
// A map and a room may be named to stand in instead of the town's first room
// (the busy rooms: "Town 1 0", "Meadow 2 0"); each window then also says how
// many times real time the steps ran (game time over CPU time), and the whole
// run counts the steps over 1 ms.
//
// Usage: stepbench [seconds of game time] [map x y] (default 600, Town 0 0),
// under xvfb-run.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/TickMgr.h"
#include "game/app/QuorvaneGame.h"
#include "tools/benchsupport/BenchGame.h"

namespace {

constexpr float kDisplayStep = 1.0f / 60.0f;

class StepBenchGame : public QuorvaneGame {
public:
    float GetStep() const { return GetFixedGameStep() > 0.0f ? GetFixedGameStep() : kDisplayStep; }

    // One fixed step as the run loop makes it.
    void Step()
    {
        stepLength = GetStep();
        fixedClock += stepLength;
        FixedTick();
    }
};

double ThreadMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
}

struct Window {
    double microseconds = 0.0;  // mean per step
    double median = 0.0;
    double worst = 0.0;
    uint32_t entities = 0;      // at its end
    uint32_t tickables = 0;
};

// The figures of steps [first, first + count).
Window Summarise(const std::vector<double>& times, const std::vector<uint32_t>& entities,
                 const std::vector<uint32_t>& tickables, size_t first, size_t count)
{
    Window window;
    for (size_t i = first; i < first + count; ++i) {
        window.microseconds += times[i];
        window.worst = std::max(window.worst, times[i]);
    }
    window.microseconds /= double(count);
    std::vector<double> sorted(times.begin() + long(first), times.begin() + long(first + count));
    std::sort(sorted.begin(), sorted.end());
    window.median = sorted[count / 2];
    window.entities = entities[first + count - 1];
    window.tickables = tickables[first + count - 1];
    return window;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(30.0, atof(argv[1])) : 600.0;
    // The game object of the core slot is this one, as the program's own.
    StepBenchGame* owned = new StepBenchGame();
    NCore* bare = NCore::PeekInstance();
    NCore::SetInstance(owned);
    delete bare;
    QuorvaneGame* started = StartBenchGame("stepbench", 640, 480);
    if (started == nullptr || started->GetWorldEntity() == nullptr) {
        fprintf(stderr, "stepbench: the game did not start\n");
        return 1;
    }
    StepBenchGame* game = static_cast<StepBenchGame*>(started);
    char quickStart[] = "QuickStart";
    char campaign[] = "HXB.qdd";
    char town[] = "Town";
    char firstRoom[] = "0";
    char* map = argc > 4 ? argv[2] : town;
    char* roomX = argc > 4 ? argv[3] : firstRoom;
    char* roomY = argc > 4 ? argv[4] : firstRoom;
    NUtilVector<char*> words;
    for (char* word : {quickStart, campaign, map, roomX, roomY})
        words.push(word);
    game->RunCommandLineArguments(words, true);
    if (game->GetPlayer() == nullptr) {
        fprintf(stderr, "stepbench: no player after the QuickStart into %s (%s, %s)\n", map, roomX, roomY);
        return 1;
    }

    const float step = game->GetStep();
    const size_t steps = size_t(seconds / double(step));
    const size_t window = size_t(10.0 / double(step));
    std::vector<double> times(steps);
    std::vector<uint32_t> entities(steps);
    std::vector<uint32_t> tickables(steps);
    uint32_t mostEntities = 0;
    NTickableManager* ticks = NTickableManager::GetInstance();
    for (size_t i = 0; i < steps; ++i) {
        const double start = ThreadMicroseconds();
        game->Step();
        times[i] = ThreadMicroseconds() - start;
        entities[i] = game->GetListedEntities().count;
        tickables[i] = ticks->GetTickList(TICKGROUP_GAME_FIXED).count;
        mostEntities = std::max(mostEntities, entities[i]);
    }

    // The first window starts after a second of settling (the landing, the
    // first spawns).
    const size_t settle = size_t(1.0 / double(step));
    const Window first = Summarise(times, entities, tickables, settle, window);
    const Window last = Summarise(times, entities, tickables, steps - window, window);
    size_t overOneMs = 0;
    for (size_t i = settle; i < steps; ++i)
        overOneMs += times[i] > 1000.0 ? 1 : 0;
    printf("stepbench: %zu fixed steps of %.4f s (%.0f s of game time) in %s (%s, %s), standing still\n", steps,
           double(step), seconds, map, roomX, roomY);
    for (const Window* w : {&first, &last}) {
        const size_t from = w == &first ? settle : steps - window;
        printf("  seconds %5.0f-%-5.0f  CPU us per step: mean %7.1f, median %7.1f, worst %8.1f;  times real time %6.0f / %6.0f "
               "(mean / median);  %4u entities, %4u fixed-step tickables\n",
               double(from) * step, double(from + window) * step, w->microseconds, w->median, w->worst,
               double(step) * 1e6 / w->microseconds, double(step) * 1e6 / w->median, w->entities, w->tickables);
    }
    printf("  end / start: mean %.2f, median %.2f; most entities at once: %u; steps over 1 ms: %zu\n",
           last.microseconds / first.microseconds, last.median / first.median, mostEntities, overOneMs);
    FinishBenchGame(game);
    return 0;
}
