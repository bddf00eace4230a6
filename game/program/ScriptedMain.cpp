// quorvane-scripted: the game program for end-to-end tests. It runs the game
// as the game program does, with a "QuickStart" command line, plays an input
// recording from the first fixed step on (the recorder holds the fixed step
// at 1/60 s while it plays), writes one CSV line about the player after each
// fixed step and ends the game after a given step.
//
//   quorvane-scripted <recording.yir> <trace.csv> <last step> QuickStart <campaign> <map> <room x> <room y> ...
//
// Steps count from 1, the first fixed step after start-up. The trace's
// columns are named on its first line. The status is the game's, or 2 for
// wrong arguments or a recording or trace that cannot be opened.
//
// With QV_TICK_ORDER_FILE naming a file, the program also writes there, after
// each fixed step, "step,count,hash": the fixed-step group's tickables in
// their order, each by its class and its place in the order of making,
// folded into one 64-bit FNV-1a hash, so that two runs can be compared.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include <unistd.h>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/TickMgr.h"
#include "engine/shell/InputRecorder.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"

namespace {

// Set when the recording could not be played; the game object is gone by
// the time the status is chosen.
bool gRecordingFailed = false;

constexpr const char* kTraceHeader = "step,map,room_x,room_y,x,y,vx,vy,grounded,death_timer,deaths,last_save_time";

class ScriptedGame : public QuorvaneGame {
public:
    ScriptedGame(const char* recordingPath, FILE* traceFile, FILE* tickOrderFile, long lastStep)
        : recordingPath(recordingPath), trace(traceFile), tickOrder(tickOrderFile), lastStep(lastStep)
    {
    }

    void postinit() override
    {
        QuorvaneGame::postinit();
        NInputRecorder* recorder = NInputRecorder::GetInstance();
        if (!recorder->LoadRecording(recordingPath)) {
            fprintf(stderr, "quorvane-scripted: cannot play %s\n", recordingPath);
            gRecordingFailed = true;
            Exit();
            return;
        }
        recorder->TogglePlayback();
        // The recording counts fixed steps from the first: the start-up
        // throttle's empty steps, as many as the machine's first frames are
        // slow, would shift the world's clock against it from run to run.
        SetStartupThrottleReached(true);
    }

    void FixedTick() override
    {
        QuorvaneGame::FixedTick();
        if (step >= lastStep)
            return;
        ++step;
        WriteTraceLine();
        WriteTickOrderLine();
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
        }
        fprintf(trace, "%ld,%s,%d,%d,%.4f,%.4f,%.4f,%.4f,%d,%.4f,%d,%.4f\n", step, map != nullptr ? map : "",
                worldMap.currentRoom.x, worldMap.currentRoom.y, double(position.x), double(position.y),
                double(velocity.x), double(velocity.y), int(grounded), double(deathTimer), deaths, double(lastSave));
        fflush(trace);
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
            const char* name = typeid(*list[i]).name();
            const uint64_t made = list[i]->GetTickOrder();
            fold(name, strlen(name));
            fold(&made, sizeof(made));
        }
        fprintf(tickOrder, "%ld,%u,%016llx\n", step, list.count, static_cast<unsigned long long>(hash));
        fflush(tickOrder);
    }

    const char* recordingPath;
    FILE* trace;
    FILE* tickOrder;
    long lastStep;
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
        fprintf(stderr, "usage: %s <recording.yir> <trace.csv> <last step> QuickStart <campaign> <map> <room x> "
                        "<room y> [...]\n",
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
    FILE* tickOrder = nullptr;
    if (const char* tickOrderPath = getenv("QV_TICK_ORDER_FILE")) {
        tickOrder = fopen(tickOrderPath, "wb");
        if (tickOrder == nullptr) {
            fprintf(stderr, "quorvane-scripted: cannot write %s\n", tickOrderPath);
            fclose(trace);
            return 2;
        }
    }

    // The command line as the run wrapper takes it: the remaining words.
    std::string commandLine;
    for (int i = 4; i < argc; ++i) {
        if (!commandLine.empty())
            commandLine += ' ';
        commandLine += argv[i];
    }

    // The game object of the core slot is this one; the run wrapper finds it
    // there as it would find the plain game.
    ScriptedGame* game = new ScriptedGame(recordingPath.c_str(), trace, tickOrder, lastStep);
    NCore* bare = NCore::PeekInstance();
    NCore::SetInstance(game);
    delete bare;
    const int status = RunQuorvane(nullptr, 0, commandLine.c_str(), 1);
    fclose(trace);
    if (tickOrder != nullptr)
        fclose(tickOrder);
    return gRecordingFailed ? 2 : status;
}
