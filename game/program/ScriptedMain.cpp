// quorvane-scripted: the game program for end-to-end tests. It runs the game
// as the game program does, with a "QuickStart" command line, plays an input
// recording from the first fixed step in which the player may move (the
// recorder holds the fixed step at 1/60 s while it plays), writes one CSV
// line about the player after each fixed step played and ends the game after
// a given step.
//
//   quorvane-scripted <recording.yir> <trace.csv> <last step> [-console <line>]...
//                     [-console-at <step> <line>]... QuickStart <campaign> <map> <room x> <room y> ...
//
// Each "-console" line runs on the game's console once the quick start has
// placed the player (a run that starts with a powerup the way to its spot
// would have given: "power 60001"); each "-console-at" line runs before the
// fixed step it names (a powerup picked up on the way). Steps count from 1,
// the first fixed step played. The trace's columns are named on its first line: beside the
// player's place and state, facing_door is 1 while the player stands at a
// door it may enter (its "Enter" prompt shows), hidden_shown counts the
// room's hidden things drawn, powerups lists the powerups the player holds
// (the ids of its "Powerup_" keys, as its checks answer them, in hex, joined
// by "+"). The status is the game's, or 2 for wrong
// arguments or a recording or trace that cannot be opened.
//
// At shutdown the randomizer's location map and critical-path log are
// written beside the trace, as "RandomizerMap.txt" (DescribeLocationMap) and
// "RandomizerCriticalPath.txt".

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Renderable.h"
#include "engine/shell/InputRecorder.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/RandomizerState.h"
#include "game/world/DoorComponent.h"
#include "game/world/HiddenComponent.h"

namespace {

// Set when the recording could not be played; the game object is gone by
// the time the status is chosen.
bool gRecordingFailed = false;

// Fixed steps the script waits at most for the player to be free to move.
constexpr long kMostStepsWaited = 600;

constexpr const char* kTraceHeader =
    "step,map,room_x,room_y,x,y,vx,vy,grounded,death_timer,deaths,last_save_time,facing_door,hidden_shown,powerups";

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

// A console line typed before a given step.
struct TimedConsoleLine {
    long step = 0;
    std::string line;
};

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
        if (player.HasPowerup(id, false))
            held += (held.empty() ? "" : "+") + std::string(FormatTempString("%x", id));
    }
    return held;
}

class ScriptedGame : public QuorvaneGame {
public:
    ScriptedGame(const char* recordingPath, FILE* traceFile, const std::string& traceFolder, long lastStep,
                 std::vector<std::string> consoleLines, std::vector<TimedConsoleLine> timedLines)
        : recordingPath(recordingPath), trace(traceFile), traceFolder(traceFolder), lastStep(lastStep),
          consoleLines(std::move(consoleLines)), timedLines(std::move(timedLines))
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
        if (playing && step < lastStep) {
            for (const TimedConsoleLine& timed : timedLines) {
                if (timed.step == step + 1)
                    ExecuteConsoleLine(timed.line.c_str());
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
        std::string powerups;
        if (player != nullptr) {
            powerups = HeldPowerups(*player);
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
        }
        fprintf(trace, "%ld,%s,%d,%d,%.4f,%.4f,%.4f,%.4f,%d,%.4f,%d,%.4f,%d,%d,%s\n", step, map != nullptr ? map : "",
                worldMap.currentRoom.x, worldMap.currentRoom.y, double(position.x), double(position.y),
                double(velocity.x), double(velocity.y), int(grounded), double(deathTimer), deaths, double(lastSave),
                int(facingDoor), CountShownHiddenThings(*this), powerups.c_str());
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
    std::vector<TimedConsoleLine> timedLines;
    bool playing = false;
    long waitedSteps = 0;
    long step = 0;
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
        fprintf(stderr, "usage: %s <recording.yir> <trace.csv> <last step> [-console <line>]... "
                        "[-console-at <step> <line>]... QuickStart <campaign> <map> <room x> <room y> [...]\n",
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
    std::vector<TimedConsoleLine> timedLines;
    int first = 4;
    for (;;) {
        if (first + 1 < argc && strcmp(argv[first], "-console") == 0) {
            consoleLines.push_back(argv[first + 1]);
            first += 2;
        } else if (first + 2 < argc && strcmp(argv[first], "-console-at") == 0) {
            TimedConsoleLine timed;
            timed.step = strtol(argv[first + 1], &end, 10);
            if (*end != '\0' || timed.step < 1) {
                fprintf(stderr, "quorvane-scripted: a console line's step must be a whole number above 0, not "
                                "\"%s\"\n",
                        argv[first + 1]);
                fclose(trace);
                return 2;
            }
            timed.line = argv[first + 2];
            timedLines.push_back(timed);
            first += 3;
        } else {
            break;
        }
    }
    // The command line as the run wrapper takes it: the remaining words, a
    // word with blanks ("Overworld Map") in quotes.
    std::string commandLine;
    for (int i = first; i < argc; ++i) {
        if (!commandLine.empty())
            commandLine += ' ';
        const bool blanks = strchr(argv[i], ' ') != nullptr;
        commandLine += blanks ? std::string("\"") + argv[i] + "\"" : std::string(argv[i]);
    }

    // The game object of the core slot is this one; the run wrapper finds it
    // there as it would find the plain game.
    const std::string tracePath = AbsolutePath(argv[2]);
    const size_t slash = tracePath.rfind('/');
    const std::string traceFolder = tracePath.substr(0, slash + 1);
    ScriptedGame* game = new ScriptedGame(recordingPath.c_str(), trace, traceFolder, lastStep, std::move(consoleLines),
                                          std::move(timedLines));
    NCore* bare = NCore::PeekInstance();
    NCore::SetInstance(game);
    delete bare;
    const int status = RunQuorvane(nullptr, 0, commandLine.c_str(), 1);
    fclose(trace);
    return gRecordingFailed ? 2 : status;
}
