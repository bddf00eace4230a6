// quorvane-scripted: the game program for end-to-end tests. It runs the game
// as the game program does, with a "QuickStart" command line, plays an input
// recording from the first fixed step on (the recorder holds the fixed step
// at 1/60 s while it plays, and the start-up throttle is passed at once, so
// the world's clock is the recording's on every machine), writes one CSV
// line about the player after each fixed step and ends the game after a
// given step.
//
//   quorvane-scripted <recording.yir> <trace.csv> <last step> [-console <line>]...
//                     [--shots <folder> <step>[,<step>...]] [--set <step> <variable> <value>]...
//                     QuickStart <campaign> <map> <room x> <room y> ...
//
// Each "-console" line runs on the game's console once the quick start has
// placed the player (a run that starts with a powerup the way to its spot
// would have given: "power 60001"). Steps count from 1, the first fixed
// step. The trace's columns are named on its first line: beside the
// player's place and state, facing_door is 1 while the player stands at a
// door it may enter (its "Enter" prompt shows), hidden_shown counts the
// room's hidden things drawn, then the speedrun course's state and timer, the
// ghost's room, place and visibility, and the powerups the player holds (the
// ids of its "Powerup_" keys, as its checks answer them, in hex, joined by
// "+"). The status is the game's, 2 for wrong arguments or a recording or
// trace that cannot be opened, or 3 when a listed step's pictures were not
// all written (each one missing is named on standard error).
//
// With "--shots", the picture after a listed step is written into the folder
// with the CRT simulation on and off, from the next two frames drawn:
// "step<N>_crt_on.bmp" and "step<N>_crt_off.bmp" (the setting is put back
// afterwards). A listed step ends its frame's fixed steps, and no step runs
// until both pictures are written, so each shows the world after exactly its
// step (not blended with the step before) however many steps a slow frame
// would have run; the steps held back run in the frames after. The run ends
// only once the last listed step's pictures are written.
// Each "--set" changes a configuration variable ("Name" or "Section:Name") as
// the console's "set" would, once that step has run. A listed step past the
// last step is refused before the run.
//
// At shutdown the randomizer's location map and critical-path log are
// written beside the trace, as "RandomizerMap.txt" (DescribeLocationMap) and
// "RandomizerCriticalPath.txt".
//
// What a recording cannot hold (it leaves out the "Menus" controls) comes
// from the steps file beside it, "<recording.yir>.steps", when there is one:
// one "<step> <kind> <argument>" a line, run before that step's tick:
//   <step> menu <event code>   handed to the top menu page (NMenuMgr::SendMenuEvent)
//   <step> console <line>      typed on the game's console (a powerup picked
//                              up on the way: "power 30001")
//
// With QV_TICK_ORDER_FILE naming a file, the program also writes there, after
// each fixed step, "step,count,hash": the fixed-step group's tickables in
// their order, each by its class and its place in the order of making,
// folded into one 64-bit FNV-1a hash, so that two runs can be compared.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <typeinfo>

#include <execinfo.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Renderable.h"
#include "engine/foundation/TickMgr.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/InputRecorder.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/RandomizerState.h"
#include "game/render/PipelineGraph.h"
#include "game/world/DoorComponent.h"
#include "game/world/HiddenComponent.h"
#include "game/modes/Ghost.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/render/GameSprites.h"

namespace {

// Set when the recording could not be played, and when a listed step's
// pictures were not all written; the game object is gone by the time the
// status is chosen.
bool gRecordingFailed = false;
bool gPicturesMissing = false;

// The last step traced, for the crash report.
volatile sig_atomic_t gLastStep = 0;

// The sanitizer builds keep their own reports.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A crash in a test's run is rare and seldom comes back when run again: the
// report on standard error (which the tests print when a run fails) says where
// it was. Only what is safe in a signal handler is used; the signal is then
// raised again with its default action, so the exit status stays the crash's.
void ReportCrash(int signal)
{
    char line[96];
    const char* name = sigabbrev_np(signal);
    const int length = snprintf(line, sizeof(line), "quorvane-scripted: SIG%s after step %ld; the stack:\n",
                                name != nullptr ? name : "?", long(gLastStep));
    if (length > 0)
        (void)!write(STDERR_FILENO, line, size_t(length) < sizeof(line) ? size_t(length) : sizeof(line) - 1);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void CatchCrashes()
{
    // backtrace loads its unwinder on first use, which is not safe inside
    // the handler: load it now.
    void* frame = nullptr;
    backtrace(&frame, 1);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::signal(signal, ReportCrash);
}
#else
void CatchCrashes() {}
#endif

constexpr const char* kTraceHeader =
    "step,map,room_x,room_y,x,y,vx,vy,grounded,death_timer,deaths,last_save_time,facing_door,hidden_shown,on_course,"
    "timer_active,elapsed,ghost,ghost_room_x,ghost_room_y,ghost_x,ghost_y,ghost_visible,powerups";

// The listed entities with a hidden component whose pictures are drawn.
int CountShownHiddenThings(QuorvaneGame& game)
{
    int shown = 0;
    const NUtilVector<NEntity*>& listed = game.GetListedEntities();
    for (uint32_t i = 0; i < listed.count; ++i) {
        if (listed[i] == nullptr || listed[i]->GetComponent<HiddenComponent>() == nullptr)
            continue;
        NRenderableComponent* renderables = listed[i]->GetComponent<NRenderableComponent>();
        NRenderableInterface* picture = renderables != nullptr ? renderables->GetRenderable(NHashedString()) : nullptr;
        if (picture != nullptr && picture->visible)
            ++shown;
    }
    return shown;
}

// A step of the steps file: a menu event, or a console line when it has one.
struct StepEvent {
    long step = 0;
    int menuEvent = 0;
    std::string console;
};

// The steps file's lines in file order; a missing file gives none, a line
// that is not "<step> menu <code>" or "<step> console <line>" is reported
// and skipped.
std::vector<StepEvent> ReadStepEvents(const std::string& path)
{
    std::vector<StepEvent> events;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return events;
    char line[256];
    while (fgets(line, sizeof(line), file) != nullptr) {
        StepEvent event;
        char kind[32] = "";
        int consumed = 0;
        const bool stepAndKind = sscanf(line, "%ld %31s %n", &event.step, kind, &consumed) == 2;
        const std::string rest = stepAndKind ? std::string(line + consumed, strcspn(line + consumed, "\r\n")) : "";
        if (stepAndKind && strcmp(kind, "menu") == 0 && sscanf(rest.c_str(), "%d", &event.menuEvent) == 1) {
            events.push_back(event);
        } else if (stepAndKind && strcmp(kind, "console") == 0 && !rest.empty()) {
            event.console = rest;
            events.push_back(event);
        } else if (line[strspn(line, " \t\r\n")] != '\0') {
            fprintf(stderr, "quorvane-scripted: %s: not a step: %s", path.c_str(), line);
        }
    }
    fclose(file);
    return events;
}

// The powerups the player holds: "20002+30001", or "" for none.
std::string HeldPowerups(Player& player)
{
    static const char kPrefix[] = "Powerup_";
    std::string held;
    NDataComponent* data = player.GetDataComponent();
    if (data == nullptr)
        return held;
    for (NUtilMapIter<GenericData, NHashedString> it(data->data); it.isValid(); it.next()) {
        const char* key = it.current->key.GetString();
        if (key == nullptr || strncasecmp(key, kPrefix, sizeof(kPrefix) - 1) != 0)
            continue;
        const uint32_t id = uint32_t(strtoul(key + sizeof(kPrefix) - 1, nullptr, 16));
        if (!player.HasPowerup(id, false))
            continue;
        if (!held.empty())
            held += '+';
        held += FormatTempString("%x", id);
    }
    return held;
}

// Where and after which steps the pictures are written (no steps, none),
// and the settings changed on the way.
struct RunPlan {
    struct Setting {
        long step = 0;
        std::string section;
        std::string name;
        std::string value;
    };
    std::string folder;
    std::set<long> steps;
    std::vector<Setting> settings;
};

class ScriptedGame : public QuorvaneGame {
public:
    ScriptedGame(const char* recordingPath, FILE* traceFile, FILE* tickOrderFile, const std::string& traceFolder,
                 long lastStep, std::vector<std::string> consoleLines, RunPlan plan)
        : recordingPath(recordingPath), trace(traceFile), tickOrder(tickOrderFile), traceFolder(traceFolder),
          lastStep(lastStep), consoleLines(std::move(consoleLines)),
          stepEvents(ReadStepEvents(std::string(recordingPath) + ".steps")), plan(std::move(plan)),
          unshotSteps(this->plan.steps)
    {
    }

    void Shutdown() override
    {
        WriteText("RandomizerMap.txt", DescribeLocationMap(GetLocationMap()));
        WriteText("RandomizerCriticalPath.txt", RandomizerCriticalPath);
        // The run ended before these steps, or before their frames (the game
        // quit, or the window was closed).
        for (const long missing : unshotSteps) {
            fprintf(stderr, "quorvane-scripted: no pictures of step %ld: the run ended after step %ld\n", missing,
                    step);
            gPicturesMissing = true;
        }
        QuorvaneGame::Shutdown();
    }

    void postinit() override
    {
        QuorvaneGame::postinit();
        // The quick start of the command line has run: the player stands at
        // its start.
        for (const std::string& line : consoleLines)
            ExecuteConsoleLine(line.c_str());
        NInputRecorder* recorder = NInputRecorder::GetInstance();
        if (!recorder->LoadRecording(recordingPath)) {
            fprintf(stderr, "quorvane-scripted: cannot play %s\n", recordingPath);
            gRecordingFailed = true;
            Exit();
            return;
        }
        recorder->TogglePlayback();
        // The recording counts fixed steps from the first: the start-up
        // throttle's empty steps, and the one step of real time that ends
        // them, would shift the world's clock against it as the machine's
        // speed makes them.
        SetStartupThrottleReached(true);
        playing = true;
    }

    void BeginFrame() override
    {
        QuorvaneGame::BeginFrame();
        ticksThisFrame = 0;
        if (shotStep != 0)
            HoldBackSteps();
    }

    void FixedTick() override
    {
        ++ticksThisFrame;
        for (const StepEvent& event : stepEvents) {
            if (!playing || event.step != step + 1)
                continue;
            if (!event.console.empty()) {
                ExecuteConsoleLine(event.console.c_str());
                continue;
            }
            int code = event.menuEvent;
            NMenuMgr::GetInstance()->SendMenuEvent(&code, nullptr);
        }
        QuorvaneGame::FixedTick();
        if (!playing || step >= lastStep)
            return;
        ++step;
        gLastStep = sig_atomic_t(step);
        WriteTraceLine();
        WriteTickOrderLine();
        if (plan.steps.count(step) != 0) {
            shotStep = step;
            HoldBackSteps();
        }
        for (const RunPlan::Setting& setting : plan.settings) {
            if (setting.step != step)
                continue;
            // Unsectioned variables sit under the null name.
            const NHashedString section =
                setting.section.empty() ? NHashedString() : NHashedString(setting.section.c_str());
            if (!NConfigFile::SetConfigFromText(section, NHashedString(setting.name.c_str()), setting.value.c_str()))
                fprintf(stderr, "quorvane-scripted: no setting %s\n", setting.name.c_str());
        }
        // A last step that is listed ends the run once its pictures are written.
        if (step == lastStep && shotStep == 0)
            Exit();
    }

    // A listed step's pictures come from the next two frames drawn, one with
    // the CRT simulation as the settings have it and one with it switched
    // the other way; the setting goes back after the second. (One frame
    // cannot be drawn twice: the HUD glyphs are used up by their first
    // drawing.) The switch is applied before each of the two frames, so
    // each is drawn as its file's name says whatever the pipeline showed
    // before.
    void Render() override
    {
        if (shotStep == 0) {
            QuorvaneGame::Render();
            return;
        }
        if (shotsWritten == 0)
            settingBefore = GetSettings().crtSim;
        const bool crt = shotsWritten == 0 ? settingBefore : !settingBefore;
        GetSettings().crtSim = crt;
        OnCRTSimChanged();
        WantFinalPicture();
        QuorvaneGame::Render();
        // A frame of quitting is not drawn.
        if (NCore::IsQuitting())
            return;
        WriteShot(shotStep, crt);
        if (++shotsWritten == 2) {
            GetSettings().crtSim = settingBefore;
            OnCRTSimChanged();
            unshotSteps.erase(shotStep);
            shotStep = 0;
            shotsWritten = 0;
            if (step == lastStep)
                Exit();
        }
    }

private:
    // Ends this frame's fixed steps with the one that has run (all of them
    // before the first): the time of the rest stays in the accumulator for
    // the frames after. The frame shows the state after that step itself,
    // not blended with the step before, so its picture does not depend on
    // how far the frame's time reached past the step.
    void HoldBackSteps()
    {
        accumulator += float(stepCount - ticksThisFrame) * stepLength;
        stepCount = ticksThisFrame;
        blendFactor = 1.0f;
    }

    void WriteTraceLine()
    {
        const WorldMap& worldMap = GetWorldMap();
        Player* player = GetPlayer();
        const char* map = worldMap.mapId.GetString();
        NVec3 position;
        NVec3 velocity;
        bool grounded = false;
        float deathTimer = 0.0f;
        int32_t deaths = 0;
        float lastSave = -1.0f;
        bool facingDoor = false;
        bool onCourse = false;
        bool timerActive = false;
        float elapsed = 0.0f;
        // The ghost's place from the corner of its room.
        bool ghost = false;
        RoomCoords ghostRoom = worldMap.GetCurrentRoom();
        NVec3 ghostPosition;
        bool ghostVisible = false;
        std::string powerups;
        if (player != nullptr) {
            powerups = HeldPowerups(*player);
            if (NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>()) {
                position = spatial->GetCurrentState().position;
                velocity = spatial->GetCurrentState().velocity;
            }
            if (NPhysicsComponent* physics = player->GetComponent<NPhysicsComponent>())
                grounded = physics->IsGrounded();
            deathTimer = player->GetDeathTimer();
            deaths = player->GetDeathsCount();
            lastSave = player->GetLastSaveTime();
            if (DoorComponent* door = player->GetComponent<DoorComponent>())
                facingDoor = door->GetFacingDoor().Get() != nullptr;
            if (const SpeedrunComponent* speedrun = player->GetComponent<SpeedrunComponent>()) {
                onCourse = speedrun->onCourse;
                timerActive = speedrun->timerActive;
                elapsed = speedrun->elapsed;
                const NSpatialComponent* spatial =
                    speedrun->ghost != nullptr ? speedrun->ghost->GetComponent<NSpatialComponent>() : nullptr;
                if (spatial != nullptr) {
                    ghost = true;
                    ghostPosition = spatial->GetCurrentState().position;
                    const int32_t roomsX = int32_t(floorf(ghostPosition.x / 256.0f));
                    const int32_t roomsY = int32_t(floorf(ghostPosition.y / 224.0f));
                    ghostRoom = RoomCoords{worldMap.GetCurrentRoom().x + roomsX, worldMap.GetCurrentRoom().y + roomsY};
                    ghostPosition.x -= float(roomsX) * 256.0f;
                    ghostPosition.y -= float(roomsY) * 224.0f;
                    ghostVisible = speedrun->ghost->sprite != nullptr && speedrun->ghost->sprite->visible;
                }
            }
        }
        fprintf(trace, "%ld,%s,%d,%d,%.4f,%.4f,%.4f,%.4f,%d,%.4f,%d,%.4f,%d,%d,%d,%d,%.6f,%d,%d,%d,%.4f,%.4f,%d,%s\n",
                step, map != nullptr ? map : "", worldMap.GetCurrentRoom().x, worldMap.GetCurrentRoom().y, double(position.x),
                double(position.y), double(velocity.x), double(velocity.y), int(grounded), double(deathTimer), deaths,
                double(lastSave), int(facingDoor), CountShownHiddenThings(*this), int(onCourse), int(timerActive),
                double(elapsed), int(ghost), ghostRoom.x, ghostRoom.y, double(ghostPosition.x), double(ghostPosition.y),
                int(ghostVisible), powerups.c_str());
        fflush(trace);
    }

    void WriteText(const char* name, const NString& text) const
    {
        const std::string path = traceFolder + name;
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr) {
            fprintf(stderr, "quorvane-scripted: cannot write %s\n", path.c_str());
            return;
        }
        fwrite(text.c_str(), 1, size_t(text.Length()), file);
        fclose(file);
    }

    void WriteShot(long shotStep, bool crt)
    {
        const std::string path =
            plan.folder + "/step" + std::to_string(shotStep) + (crt ? "_crt_on.bmp" : "_crt_off.bmp");
        if (WriteFinalPicture(path.c_str()))
            return;
        fprintf(stderr, "quorvane-scripted: cannot write %s\n", path.c_str());
        gPicturesMissing = true;
    }

    void WriteTickOrderLine()
    {
        if (tickOrder == nullptr)
            return;
        const NUtilVector<NTickableBase*>& list = NTickableManager::GetInstance()->GetTickList(TICKGROUP_GAME_FIXED);
        uint64_t hash = 0xcbf29ce484222325ull;
        auto fold = [&hash](const void* bytes, size_t size) {
            for (size_t i = 0; i < size; ++i) {
                hash ^= static_cast<const unsigned char*>(bytes)[i];
                hash *= 0x100000001b3ull;
            }
        };
        for (uint32_t i = 0; i < list.count; ++i) {
            const NTickableBase& tickable = *list[i];
            const char* name = typeid(tickable).name();
            const uint64_t made = tickable.GetTickOrder();
            fold(name, strlen(name));
            fold(&made, sizeof(made));
        }
        fprintf(tickOrder, "%ld,%u,%016llx\n", step, list.count, static_cast<unsigned long long>(hash));
        fflush(tickOrder);
    }

    const char* recordingPath;
    FILE* trace;
    FILE* tickOrder;
    // The trace's folder, ending in "/".
    std::string traceFolder;
    long lastStep;
    std::vector<std::string> consoleLines;
    bool playing = false;  // the recording plays
    long step = 0;
    std::vector<StepEvent> stepEvents;
    RunPlan plan;
    std::set<long> unshotSteps;   // listed steps whose pictures have not been drawn
    long shotStep = 0;            // the listed step that has run, its pictures due; 0: none
    int shotsWritten = 0;         // of its pair
    bool settingBefore = false;   // the CRT setting the pair's first picture takes
    int32_t ticksThisFrame = 0;   // fixed steps run in this frame
};

// "12,40,300" into steps of 1 or more; false for anything else.
bool ParseSteps(const char* text, std::set<long>& steps)
{
    const char* at = text;
    while (*at != '\0') {
        char* end = nullptr;
        errno = 0;
        const long value = strtol(at, &end, 10);
        if (errno != 0 || end == at || value < 1 || (*end != ',' && *end != '\0'))
            return false;
        steps.insert(value);
        at = *end == ',' ? end + 1 : end;
    }
    return !steps.empty();
}

// The game changes its working folder to its resources: paths given
// relative to the caller's folder are made absolute first.
std::string AbsolutePath(const char* path)
{
    if (path[0] == '/')
        return path;
    char folder[4096];
    if (getcwd(folder, sizeof(folder)) == nullptr)
        return path;
    return std::string(folder) + "/" + path;
}

}  // namespace

int main(int argc, char** argv)
{
    CatchCrashes();
    if (argc < 5) {
        fprintf(stderr, "usage: %s <recording.yir> <trace.csv> <last step> [-console <line>]... [--shots <folder> "
                        "<steps>] [--set <step> <variable> <value>]... QuickStart <campaign> <map> <room x> <room y> "
                        "[...]\n",
                argv[0]);
        return 2;
    }
    char* end = nullptr;
    errno = 0;
    const long lastStep = strtol(argv[3], &end, 10);
    if (errno != 0 || end == argv[3] || *end != '\0' || lastStep < 1) {
        fprintf(stderr, "quorvane-scripted: the last step must be a whole number above 0, not \"%s\"\n", argv[3]);
        return 2;
    }
    const std::string recordingPath = AbsolutePath(argv[1]);

    std::vector<std::string> consoleLines;
    RunPlan plan;
    int first = 4;
    while (first < argc && argv[first][0] == '-') {
        const std::string option = argv[first];
        if (option == "-console" && first + 1 < argc) {
            consoleLines.push_back(argv[first + 1]);
            first += 2;
            continue;
        }
        if (option == "--shots" && first + 2 < argc && ParseSteps(argv[first + 2], plan.steps)) {
            plan.folder = AbsolutePath(argv[first + 1]);
            first += 3;
            continue;
        }
        std::set<long> at;
        if (option == "--set" && first + 3 < argc && ParseSteps(argv[first + 1], at) && at.size() == 1) {
            RunPlan::Setting setting;
            setting.step = *at.begin();
            setting.name = argv[first + 2];
            const size_t colon = setting.name.find(':');
            if (colon != std::string::npos) {
                setting.section = setting.name.substr(0, colon);
                setting.name.erase(0, colon + 1);
            }
            setting.value = argv[first + 3];
            plan.settings.push_back(setting);
            first += 4;
            continue;
        }
        fprintf(stderr, "quorvane-scripted: \"%s\" wants -console <line>, --shots <folder> <steps such as 30,120> or "
                        "--set <step> <variable> <value>\n",
                option.c_str());
        return 2;
    }
    // What the run could never do is refused before it starts, not found
    // missing after it.
    for (const long shot : plan.steps) {
        if (shot > lastStep) {
            fprintf(stderr, "quorvane-scripted: --shots step %ld lies past the last step, %ld\n", shot, lastStep);
            return 2;
        }
    }
    for (const RunPlan::Setting& setting : plan.settings) {
        if (setting.step > lastStep) {
            fprintf(stderr, "quorvane-scripted: --set step %ld lies past the last step, %ld\n", setting.step,
                    lastStep);
            return 2;
        }
    }
    struct stat folder;
    if (!plan.steps.empty() && (stat(plan.folder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))) {
        fprintf(stderr, "quorvane-scripted: no folder %s for the pictures\n", plan.folder.c_str());
        return 2;
    }

    FILE* trace = fopen(argv[2], "wb");
    if (trace == nullptr) {
        fprintf(stderr, "quorvane-scripted: cannot write %s\n", argv[2]);
        return 2;
    }
    fprintf(trace, "%s\n", kTraceHeader);
    FILE* tickOrder = nullptr;
    if (const char* tickOrderPath = getenv("QV_TICK_ORDER_FILE")) {
        tickOrder = fopen(tickOrderPath, "wb");
        if (tickOrder == nullptr) {
            fprintf(stderr, "quorvane-scripted: cannot write %s\n", tickOrderPath);
            fclose(trace);
            return 2;
        }
    }
    // The command line as the run wrapper takes it: the remaining words, a
    // word with blanks ("Overworld Map") in quotes unless it brings its own.
    std::string commandLine;
    for (int i = first; i < argc; ++i) {
        if (!commandLine.empty())
            commandLine += ' ';
        const bool blanks = strchr(argv[i], ' ') != nullptr && argv[i][0] != '"';
        commandLine += blanks ? std::string("\"") + argv[i] + "\"" : std::string(argv[i]);
    }

    // The game object of the core slot is this one; the run wrapper finds it
    // there as it would find the plain game.
    const std::string tracePath = AbsolutePath(argv[2]);
    const size_t slash = tracePath.rfind('/');
    const std::string traceFolder = tracePath.substr(0, slash + 1);
    ScriptedGame* game = new ScriptedGame(recordingPath.c_str(), trace, tickOrder, traceFolder, lastStep,
                                          std::move(consoleLines), std::move(plan));
    NCore* bare = NCore::PeekInstance();
    NCore::SetInstance(game);
    delete bare;
    const int status = RunQuorvane(nullptr, 0, commandLine.c_str(), 1);
    fclose(trace);
    if (tickOrder != nullptr)
        fclose(tickOrder);
    if (gRecordingFailed)
        return 2;
    return gPicturesMissing && status == 0 ? 3 : status;
}
