// quorvane-scripted: the game program for end-to-end tests. It runs the game
// as the game program does, with a "QuickStart" command line, plays an input
// recording from the first fixed step on (the recorder holds the fixed step
// at 1/60 s while it plays), writes one CSV line about the player after each
// fixed step and ends the game after a given step. The steps count from the
// frame in which the start-up throttle lets time run: the empty ticks before
// it, as many as the machine's speed makes them, are no steps.
//
//   quorvane-scripted <recording.yir> <trace.csv> <last step> [--shots <folder> <step>[,<step>...]]
//                     [--set <step> <variable> <value>]... QuickStart <campaign> <map> <room x> <room y> ...
//
// Steps count from 1, the first fixed step once time runs. The trace's
// columns are named on its first line. With "--shots", the picture as the
// player sees it after a listed step is written into the folder with the
// CRT simulation on and off, from that frame and the next:
// "step<N>_crt_on.bmp" and "step<N>_crt_off.bmp" (the setting is put back
// afterwards). A listed step needs a frame or two before the last. Each
// "--set" changes a configuration variable ("Name" or "Section:Name") as the
// console's "set" would, once that step has run. The status is the game's,
// or 2 for wrong arguments or a recording or trace that cannot be opened.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/foundation/Core.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/InputRecorder.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/render/RenderPipeline.h"

namespace {

// Set when the recording could not be played; the game object is gone by
// the time the status is chosen.
bool gRecordingFailed = false;

constexpr const char* kTraceHeader = "step,map,room_x,room_y,x,y,vx,vy,grounded,death_timer,deaths,last_save_time";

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
    ScriptedGame(const char* recordingPath, FILE* traceFile, long lastStep, RunPlan plan)
        : recordingPath(recordingPath), trace(traceFile), lastStep(lastStep), plan(std::move(plan))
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
        }
    }

    void OnStartupThrottleReached() override
    {
        QuorvaneGame::OnStartupThrottleReached();
        if (gRecordingFailed)
            return;
        NInputRecorder::GetInstance()->TogglePlayback();
        running = true;
    }

    void FixedTick() override
    {
        QuorvaneGame::FixedTick();
        if (!running || step >= lastStep)
            return;
        ++step;
        WriteTraceLine();
        if (plan.steps.count(step) != 0 && shotStep == 0)
            shotStep = step;
        for (const RunPlan::Setting& setting : plan.settings) {
            if (setting.step != step)
                continue;
            // Unsectioned variables sit under the null name.
            const NHashedString section =
                setting.section.empty() ? NHashedString() : NHashedString(setting.section.c_str());
            if (!NConfigFile::SetConfigFromText(section, NHashedString(setting.name.c_str()), setting.value.c_str()))
                fprintf(stderr, "quorvane-scripted: no setting %s\n", setting.name.c_str());
        }
        if (step == lastStep)
            Exit();
    }

    // The frame after a listed step is written as it is drawn; the next
    // frame is drawn with the CRT simulation switched the other way and
    // written too, then the setting goes back. (One frame cannot be drawn
    // twice: the HUD glyphs are used up by their first drawing.)
    void Render() override
    {
        QuorvaneGame::Render();
        if (shotStep == 0)
            return;
        WriteShot(settings.crtSim);
        settings.crtSim = !settings.crtSim;
        OnCRTSimChanged();
        if (++shotsWritten == 2) {
            shotStep = 0;
            shotsWritten = 0;
        }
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

    void WriteShot(bool crt)
    {
        const std::string path =
            plan.folder + "/step" + std::to_string(shotStep) + (crt ? "_crt_on.bmp" : "_crt_off.bmp");
        if (!WriteFinalPicture(path.c_str()))
            fprintf(stderr, "quorvane-scripted: cannot write %s\n", path.c_str());
    }

    const char* recordingPath;
    FILE* trace;
    long lastStep;
    long step = 0;
    bool running = false;  // time runs and the recording plays
    RunPlan plan;
    long shotStep = 0;  // the listed step whose pictures are due, 0 for none
    int shotsWritten = 0;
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
    if (argc < 5) {
        fprintf(stderr, "usage: %s <recording.yir> <trace.csv> <last step> [--shots <folder> <steps>] [--set <step> "
                        "<variable> <value>]... QuickStart <campaign> <map> <room x> <room y> [...]\n",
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
    int firstWord = 4;
    RunPlan plan;
    while (firstWord < argc && argv[firstWord][0] == '-') {
        const std::string option = argv[firstWord];
        if (option == "--shots" && firstWord + 2 < argc && ParseSteps(argv[firstWord + 2], plan.steps)) {
            plan.folder = AbsolutePath(argv[firstWord + 1]);
            firstWord += 3;
            continue;
        }
        std::set<long> at;
        if (option == "--set" && firstWord + 3 < argc && ParseSteps(argv[firstWord + 1], at) && at.size() == 1) {
            RunPlan::Setting setting;
            setting.step = *at.begin();
            setting.name = argv[firstWord + 2];
            const size_t colon = setting.name.find(':');
            if (colon != std::string::npos) {
                setting.section = setting.name.substr(0, colon);
                setting.name.erase(0, colon + 1);
            }
            setting.value = argv[firstWord + 3];
            plan.settings.push_back(setting);
            firstWord += 4;
            continue;
        }
        fprintf(stderr, "quorvane-scripted: \"%s\" wants --shots <folder> <steps such as 30,120> or --set <step> "
                        "<variable> <value>\n",
                option.c_str());
        return 2;
    }
    const std::string recordingPath = AbsolutePath(argv[1]);
    FILE* trace = fopen(argv[2], "wb");
    if (trace == nullptr) {
        fprintf(stderr, "quorvane-scripted: cannot write %s\n", argv[2]);
        return 2;
    }
    fprintf(trace, "%s\n", kTraceHeader);

    // The command line as the run wrapper takes it: the remaining words.
    std::string commandLine;
    for (int i = firstWord; i < argc; ++i) {
        if (!commandLine.empty())
            commandLine += ' ';
        commandLine += argv[i];
    }

    // The game object of the core slot is this one; the run wrapper finds it
    // there as it would find the plain game.
    ScriptedGame* game = new ScriptedGame(recordingPath.c_str(), trace, lastStep, std::move(plan));
    NCore* bare = NCore::PeekInstance();
    NCore::SetInstance(game);
    delete bare;
    const int status = RunQuorvane(nullptr, 0, commandLine.c_str(), 1);
    fclose(trace);
    return gRecordingFailed ? 2 : status;
}
