// quorvane-scripted: the game program for end-to-end tests. It runs the game
// as the game program does, with a "QuickStart" command line, plays an input
// recording from the first fixed step in which the player may move (the
// recorder holds the fixed step at 1/60 s while it plays), writes one CSV
// line about the player after each fixed step played and ends the game after
// a given step.
//
//   quorvane-scripted <recording.yir> <trace.csv> <last step> [-console <line>]... QuickStart <campaign> <map>
//                     <room x> <room y> ...
//
// Each "-console" line runs on the game's console once the quick start has
// placed the player (a run that starts with a powerup the way to its spot
// would have given: "power 60001"). Steps count from 1, the first fixed step
// played. The trace's columns are named on its first line: beside the
// player's place and state, facing_door is 1 while the player stands at a
// door it may enter (its "Enter" prompt shows), hidden_shown counts the
// room's hidden things drawn, then the speedrun course's state and timer and
// the ghost's room, place and visibility. The status is the game's, or 2 for
// wrong arguments or a recording or trace that cannot be opened.
//
// At shutdown the randomizer's location map and critical-path log are
// written beside the trace, as "RandomizerMap.txt" (DescribeLocationMap) and
// "RandomizerCriticalPath.txt".
//
// What a recording cannot hold (it leaves out the "Menus" controls) comes
// from the steps file beside it, "<recording.yir>.steps", when there is one:
// one "<step> <kind> <argument>" a line, run before that step's tick:
//   <step> menu <event code>   handed to the top menu page (NMenuMgr::SendMenuEvent)

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Core.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Renderable.h"
#include "engine/shell/InputRecorder.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/RandomizerState.h"
#include "game/world/DoorComponent.h"
#include "game/world/HiddenComponent.h"
#include "game/modes/Ghost.h"
#include "game/modes/SpeedrunComponent.h"
#include "game/render/GameSprites.h"

namespace {

// Set when the recording could not be played; the game object is gone by
// the time the status is chosen.
bool gRecordingFailed = false;

// Fixed steps the script waits at most for the player to be free to move.
constexpr long kMostStepsWaited = 600;

constexpr const char* kTraceHeader =
    "step,map,room_x,room_y,x,y,vx,vy,grounded,death_timer,deaths,last_save_time,facing_door,hidden_shown,on_course,"
    "timer_active,elapsed,ghost,ghost_room_x,ghost_room_y,ghost_x,ghost_y,ghost_visible";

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

// A step of the steps file.
struct StepEvent {
    long step = 0;
    int menuEvent = 0;
};

// The steps file's lines in file order; a missing file gives none, a line
// that is not "<step> menu <code>" is reported and skipped.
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
        if (sscanf(line, "%ld %31s %d", &event.step, kind, &event.menuEvent) == 3 && strcmp(kind, "menu") == 0)
            events.push_back(event);
        else if (line[strspn(line, " \t\r\n")] != '\0')
            fprintf(stderr, "quorvane-scripted: %s: not a step: %s", path.c_str(), line);
    }
    fclose(file);
    return events;
}

class ScriptedGame : public QuorvaneGame {
public:
    ScriptedGame(const char* recordingPath, FILE* traceFile, const std::string& traceFolder, long lastStep,
                 std::vector<std::string> consoleLines)
        : recordingPath(recordingPath), trace(traceFile), traceFolder(traceFolder), lastStep(lastStep),
          consoleLines(std::move(consoleLines)), stepEvents(ReadStepEvents(std::string(recordingPath) + ".steps"))
    {
    }

    void Shutdown() override
    {
        WriteText("RandomizerMap.txt", DescribeLocationMap(locationMap));
        WriteText("RandomizerCriticalPath.txt", RandomizerCriticalPath);
        QuorvaneGame::Shutdown();
    }

    void postinit() override
    {
        QuorvaneGame::postinit();
        // The quick start of the command line has run: the player stands at
        // its start.
        for (const std::string& line : consoleLines)
            ExecuteConsoleLine(line.c_str());
        if (!NInputRecorder::GetInstance()->LoadRecording(recordingPath)) {
            fprintf(stderr, "quorvane-scripted: cannot play %s\n", recordingPath);
            gRecordingFailed = true;
            Exit();
        }
    }

    void FixedTick() override
    {
        for (const StepEvent& event : stepEvents) {
            if (playing && event.step == step + 1) {
                int code = event.menuEvent;
                NMenuMgr::GetInstance()->SendMenuEvent(&code, nullptr);
            }
        }
        QuorvaneGame::FixedTick();
        if (!playing) {
            // Game time stands still while the start fades in, for as many
            // (empty) steps as frames come in that real time: the script
            // starts once a step moves the game and the player may move, its
            // steps the same on every machine.
            const bool waiting = GetStepLength() <= 0.0f || (player != nullptr && player->IsInputBlocked());
            if (waiting && ++waitedSteps < kMostStepsWaited)
                return;
            NInputRecorder::GetInstance()->TogglePlayback();
            playing = true;
            return;
        }
        if (step >= lastStep)
            return;
        ++step;
        WriteTraceLine();
        if (step == lastStep)
            Exit();
    }

private:
    void WriteTraceLine()
    {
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
        RoomCoords ghostRoom = worldMap.currentRoom;
        NVec3 ghostPosition;
        bool ghostVisible = false;
        if (player != nullptr) {
            if (NSpatialComponent* spatial = player->GetComponent<NSpatialComponent>()) {
                position = spatial->GetCurrentState().position;
                velocity = spatial->GetCurrentState().velocity;
            }
            if (NPhysicsComponent* physics = player->GetComponent<NPhysicsComponent>())
                grounded = physics->IsGrounded();
            deathTimer = player->deathTimer;
            deaths = player->GetDeathsCount();
            lastSave = player->lastSaveTime;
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
                    ghostRoom = RoomCoords{worldMap.currentRoom.x + roomsX, worldMap.currentRoom.y + roomsY};
                    ghostPosition.x -= float(roomsX) * 256.0f;
                    ghostPosition.y -= float(roomsY) * 224.0f;
                    ghostVisible = speedrun->ghost->sprite != nullptr && speedrun->ghost->sprite->visible;
                }
            }
        }
        fprintf(trace, "%ld,%s,%d,%d,%.4f,%.4f,%.4f,%.4f,%d,%.4f,%d,%.4f,%d,%d,%d,%d,%.6f,%d,%d,%d,%.4f,%.4f,%d\n",
                step, map != nullptr ? map : "", worldMap.currentRoom.x, worldMap.currentRoom.y, double(position.x),
                double(position.y), double(velocity.x), double(velocity.y), int(grounded), double(deathTimer), deaths,
                double(lastSave), int(facingDoor), CountShownHiddenThings(*this), int(onCourse), int(timerActive),
                double(elapsed), int(ghost), ghostRoom.x, ghostRoom.y, double(ghostPosition.x), double(ghostPosition.y),
                int(ghostVisible));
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

    const char* recordingPath;
    FILE* trace;
    // The trace's folder, ending in "/".
    std::string traceFolder;
    long lastStep;
    std::vector<std::string> consoleLines;
    bool playing = false;
    long waitedSteps = 0;
    long step = 0;
    std::vector<StepEvent> stepEvents;
};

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
    if (argc < 5) {
        fprintf(stderr, "usage: %s <recording.yir> <trace.csv> <last step> [-console <line>]... QuickStart "
                        "<campaign> <map> <room x> <room y> [...]\n",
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
    FILE* trace = fopen(argv[2], "wb");
    if (trace == nullptr) {
        fprintf(stderr, "quorvane-scripted: cannot write %s\n", argv[2]);
        return 2;
    }
    fprintf(trace, "%s\n", kTraceHeader);

    std::vector<std::string> consoleLines;
    int first = 4;
    while (first + 1 < argc && strcmp(argv[first], "-console") == 0) {
        consoleLines.push_back(argv[first + 1]);
        first += 2;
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
    ScriptedGame* game = new ScriptedGame(recordingPath.c_str(), trace, traceFolder, lastStep, std::move(consoleLines));
    NCore* bare = NCore::PeekInstance();
    NCore::SetInstance(game);
    delete bare;
    const int status = RunQuorvane(nullptr, 0, commandLine.c_str(), 1);
    fclose(trace);
    return gRecordingFailed ? 2 : status;
}
