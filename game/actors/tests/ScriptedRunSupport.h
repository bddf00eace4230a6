#pragma once
// Scripted runs of the game for the player's end-to-end tests. A test writes
// its input as a readable script, one change a line:
//
//     # step, group, control, value
//     1, Gameplay, MoveRight, 1
//     61, Gameplay, MoveRight, 0
//
// (commas or blanks between the four fields; '#' starts a comment). The
// script becomes a ".yir" input recording on the game's own control
// channels, which quorvane-scripted plays at 1/60 s steps after a
// "QuickStart" into the campaign, from the first fixed step in which the
// player may move; the program writes one CSV line per step played and ends
// after the last step the test asks for.
// Step n of the script is step n of the trace: the value holds from that
// step on. Console lines given to a run are typed once the quick start has
// placed the player, before the first step.
//
// The menu pages read controls that recordings leave out; a line of the
// group "MenuEvent" hands the top page one event before that step instead
// (the control is the event's name, the value is not used):
//
//     700, MenuEvent, Accept, 0
//
// and a line of the group "Console" types the rest of its line on the
// console before that step:
//
//     120, Console, power 30001

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/menus/GameMenu.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputRecorder.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/app/QuorvaneGame.h"
#include "game/app/tests/AppTestSupport.h"

namespace scriptedrun {

constexpr const char* kConsoleGroup = "Console";

// The way from the town's QuickStart place to the cave: right, over the pool
// from the edge of its bank and over the spikes, landing by the cave door
// (Right let go at step 140), and Up there (the key gives both "Enter" and
// "Jump") at step kUpAtTheCaveDoor; the wipe into the cave follows. A run
// into the cave adds its own lines after these.
constexpr const char* kTownToBesideTheCaveDoor =
    "1, Gameplay, MoveRight, 1\n"
    "42, Gameplay, Jump, 1\n"
    "66, Gameplay, Jump, 0\n"
    "92, Gameplay, Jump, 1\n"
    "116, Gameplay, Jump, 0\n"
    "140, Gameplay, MoveRight, 0\n";
constexpr int kUpAtTheCaveDoor = 150;
inline const std::string kTownToTheCaveDoor = std::string(kTownToBesideTheCaveDoor) +
                                              "150, Gameplay, Enter, 1\n"
                                              "150, Gameplay, Jump, 1\n"
                                              "156, Gameplay, Enter, 0\n"
                                              "156, Gameplay, Jump, 0\n";

// The way from the town's QuickStart place to the street's gate: right over
// the pool, the spikes and the street's toxic water (taking the aura and the
// snorkel on the way) and over the heavy block, against the gate, shut, from
// about step 311; Right is let go at kAtTheShutGate.
constexpr int kAtTheShutGate = 330;
constexpr const char* kTownToTheShutGate =
    "1, Gameplay, MoveRight, 1\n"
    "42, Gameplay, Jump, 1\n"
    "66, Gameplay, Jump, 0\n"
    "94, Gameplay, Jump, 1\n"
    "118, Gameplay, Jump, 0\n"
    "212, Gameplay, Jump, 1\n"
    "236, Gameplay, Jump, 0\n"
    "278, Gameplay, Jump, 1\n"
    "302, Gameplay, Jump, 0\n"
    "330, Gameplay, MoveRight, 0\n";

// From there through the gate: back west over the block, the toxic water
// and the spikes, down through the boardwalk into the pool and its shaft to
// the floor of the pool room and left onto the gate's switch; up its planks
// and out of the shaft's top onto the square's east bank, then right again,
// the gate open
// now, into the edge of town (2, 0), reached at about step 1801. Right
// stays held from step 1562 on.
constexpr const char* kShutGateThroughTheGate =
    "331, Gameplay, MoveLeft, 1\n"
    "332, Gameplay, Jump, 1\n"
    "356, Gameplay, Jump, 0\n"
    "386, Gameplay, Jump, 1\n"
    "410, Gameplay, Jump, 0\n"
    "500, Gameplay, Jump, 1\n"
    "524, Gameplay, Jump, 0\n"
    "# through the boardwalk into the pool, sinking down the shaft\n"
    "553, Gameplay, MoveLeft, 0\n"
    "553, Gameplay, JumpDown, 1\n"
    "557, Gameplay, JumpDown, 0\n"
    "# along the floor onto the switch\n"
    "755, Gameplay, MoveLeft, 1\n"
    "872, Gameplay, MoveLeft, 0\n"
    "# up the two planks, then right and up the shaft\n"
    "878, Gameplay, Jump, 1\n"
    "938, Gameplay, Jump, 0\n"
    "1015, Gameplay, Jump, 1\n"
    "1075, Gameplay, Jump, 0\n"
    "1135, Gameplay, MoveRight, 1\n"
    "1195, Gameplay, MoveRight, 0\n"
    "1196, Gameplay, Jump, 1\n"
    "1260, Gameplay, Jump, 0\n"
    "1410, Gameplay, MoveRight, 1\n"
    "1429, Gameplay, Jump, 1\n"
    "# out of the water onto the bank, short of the spikes\n"
    "1545, Gameplay, MoveRight, 0\n"
    "1560, Gameplay, Jump, 0\n"
    "1562, Gameplay, MoveRight, 1\n"
    "1563, Gameplay, Jump, 1\n"
    "1587, Gameplay, Jump, 0\n"
    "1676, Gameplay, Jump, 1\n"
    "1700, Gameplay, Jump, 0\n"
    "1732, Gameplay, Jump, 1\n"
    "1756, Gameplay, Jump, 0\n";

struct ScriptLine {
    int step = 0;
    std::string group;
    std::string control;
    float value = 0.0f;
    // For the group "Console": the words typed.
    std::string console;
};

// False, with the line in error, for a line that is not four fields (or a
// step, "Console" and words) with a step of 1 or more.
inline bool ParseScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        for (char& c : line) {
            if (c == ',' || c == '\t' || c == '\r')
                c = ' ';
        }
        std::istringstream fields(line);
        ScriptLine entry;
        std::string extra;
        if (!(fields >> entry.step)) {
            if (line.find_first_not_of(' ') == std::string::npos)
                continue;
            error = "not a step: " + line;
            return false;
        }
        if ((fields >> entry.group) && entry.group == kConsoleGroup) {
            std::getline(fields, entry.console);
            const size_t first = entry.console.find_first_not_of(' ');
            if (first == std::string::npos || entry.step < 1) {
                error = "not step, Console, words: " + line;
                return false;
            }
            entry.console = entry.console.substr(first, entry.console.find_last_not_of(' ') - first + 1);
            out.push_back(entry);
            continue;
        }
        if (entry.group.empty() || !(fields >> entry.control >> entry.value) || (fields >> extra) ||
            entry.step < 1) {
            error = "not step, group, control, value: " + line;
            return false;
        }
        out.push_back(entry);
    }
    return true;
}

// The menu event of a name (MenuEvent in GameMenu.h), or 0.
inline int MenuEventCode(const std::string& name)
{
    static const struct {
        const char* name;
        int code;
    } kEvents[] = {{"Up", MenuEvent_Up},         {"Down", MenuEvent_Down},     {"Left", MenuEvent_Left},
                   {"Right", MenuEvent_Right},   {"Next", MenuEvent_Next},     {"Accept", MenuEvent_Accept},
                   {"Back", MenuEvent_Back}};
    for (const auto& event : kEvents) {
        if (name == event.name)
            return event.code;
    }
    return 0;
}

// The script's "MenuEvent" and "Console" lines as the steps file beside the
// recording, "<recording>.steps", read by quorvane-scripted.
inline bool WriteStepsFile(const std::vector<ScriptLine>& script, const std::string& path, std::string& error)
{
    std::string text;
    for (const ScriptLine& line : script) {
        if (line.group == kConsoleGroup)
            text += std::to_string(line.step) + " console " + line.console + "\n";
        if (line.group != "MenuEvent")
            continue;
        const int code = MenuEventCode(line.control);
        if (code == 0) {
            error = "no menu event " + line.control;
            return false;
        }
        text += std::to_string(line.step) + " menu " + std::to_string(code) + "\n";
    }
    FILE* file = fopen((path + ".steps").c_str(), "wb");
    const bool written = file != nullptr && fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file != nullptr)
        fclose(file);
    if (!written)
        error = "cannot write " + path + ".steps";
    return written;
}

// The recording of the script on the channels the game's controls give the
// recorder, and its steps file. Builds the game's controls in this process
// (the game object must be in the core slot) and takes them down again.
inline bool WriteRecording(QuorvaneGame* game, const std::vector<ScriptLine>& script, const std::string& path,
                           std::string& error)
{
    if (!WriteStepsFile(script, path, error))
        return false;
    game->CreateControls();
    NInputRecorder* recorder = NInputRecorder::GetInstance();
    recorder->SetUpChannels();
    const NUtilVector<RecChannel>& channels = recorder->GetChannels();
    NControlConfig* config = NControlConfig::GetInstance();
    NUtilVector<RecEvent> events;
    // Playback walks the events in step order.
    std::vector<ScriptLine> ordered = script;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.step < b.step; });
    for (const ScriptLine& line : ordered) {
        if (line.group == "MenuEvent" || line.group == kConsoleGroup)
            continue;
        const int32_t group = config->FindGroupIndex(NHashedString(line.group.c_str()));
        const int32_t control = config->FindControlIndex(NHashedString(line.group.c_str()),
                                                         NHashedString(line.control.c_str()));
        int32_t channel = -1;
        for (uint32_t i = 0; i < channels.count; ++i) {
            if (int32_t(channels[i].group) == group && int32_t(channels[i].control) == control)
                channel = int32_t(i);
        }
        if (group < 0 || control < 0 || channel < 0) {
            error = "no recorded control " + line.group + "/" + line.control;
            break;
        }
        RecEvent event;
        event.channel = channel;
        event.frame = line.step - 1;
        event.value = line.value;
        events.push(event);
    }
    NInputRecorder::DestroyInstance();
    NControlConfig::DestroyInstance();
    if (!error.empty())
        return false;
    NUtilVector<uint8_t> bytes;
    EncodeRecording(events, bytes);
    FILE* file = fopen(path.c_str(), "wb");
    const bool written = file != nullptr && fwrite(bytes.items, 1, bytes.count, file) == bytes.count;
    if (file != nullptr)
        fclose(file);
    if (!written)
        error = "cannot write " + path;
    return written;
}

// One line of the program's trace.
struct TraceRow {
    int step = 0;
    std::string map;
    int roomX = 0;
    int roomY = 0;
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    bool grounded = false;
    float deathTimer = 0.0f;
    int deaths = 0;
    float lastSaveTime = 0.0f;
    bool facingDoor = false;   // the "Enter" prompt of a door shows
    int hiddenShown = 0;       // hidden things of the room drawn
    bool onCourse = false;
    bool timerActive = false;
    float elapsed = 0.0f;  // of the speedrun course's timer
    // The speedrun ghost: whether there is one, its room and its place in
    // that room, and whether it shows.
    bool ghost = false;
    int ghostRoomX = 0;
    int ghostRoomY = 0;
    float ghostX = 0.0f;
    float ghostY = 0.0f;
    bool ghostVisible = false;
    std::string powerups;  // held powerups in hex, joined by "+"

    bool Holds(uint32_t powerupId) const
    {
        std::istringstream ids(powerups);
        std::string id;
        while (std::getline(ids, id, '+')) {
            if (std::strtoul(id.c_str(), nullptr, 16) == powerupId)
                return true;
        }
        return false;
    }
};

constexpr const char* kTraceHeader =
    "step,map,room_x,room_y,x,y,vx,vy,grounded,death_timer,deaths,last_save_time,facing_door,hidden_shown,on_course,"
    "timer_active,elapsed,"
    "ghost,ghost_room_x,ghost_room_y,ghost_x,ghost_y,ghost_visible,powerups";
constexpr size_t kTraceColumns = 24;

// The rows of a trace, or none when its header is not the program's.
inline std::vector<TraceRow> ReadTrace(const std::string& text)
{
    std::vector<TraceRow> rows;
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kTraceHeader)
        return rows;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ','))
            fields.push_back(cell);
        // The last column may be empty, which getline does not return.
        if (!line.empty() && line.back() == ',')
            fields.push_back(std::string());
        if (fields.size() != kTraceColumns)
            break;
        TraceRow row;
        row.step = std::atoi(fields[0].c_str());
        row.map = fields[1];
        row.roomX = std::atoi(fields[2].c_str());
        row.roomY = std::atoi(fields[3].c_str());
        row.x = std::strtof(fields[4].c_str(), nullptr);
        row.y = std::strtof(fields[5].c_str(), nullptr);
        row.vx = std::strtof(fields[6].c_str(), nullptr);
        row.vy = std::strtof(fields[7].c_str(), nullptr);
        row.grounded = fields[8] == "1";
        row.deathTimer = std::strtof(fields[9].c_str(), nullptr);
        row.deaths = std::atoi(fields[10].c_str());
        row.lastSaveTime = std::strtof(fields[11].c_str(), nullptr);
        row.facingDoor = fields[12] == "1";
        row.hiddenShown = std::atoi(fields[13].c_str());
        row.onCourse = fields[14] == "1";
        row.timerActive = fields[15] == "1";
        row.elapsed = std::strtof(fields[16].c_str(), nullptr);
        row.ghost = fields[17] == "1";
        row.ghostRoomX = std::atoi(fields[18].c_str());
        row.ghostRoomY = std::atoi(fields[19].c_str());
        row.ghostX = std::strtof(fields[20].c_str(), nullptr);
        row.ghostY = std::strtof(fields[21].c_str(), nullptr);
        row.ghostVisible = fields[22] == "1";
        row.powerups = fields[23];
        rows.push_back(row);
    }
    return rows;
}

inline programtest::ProgramIdentity ScriptedProgram()
{
    programtest::ProgramIdentity identity = apptest::GameProgram();
    identity.programName = "quorvane-scripted";
    return identity;
}

inline std::string TubeOffConfig()
{
    std::string text = programtest::kSmallWindowConfig;
    text += "CRTSim: false\r\n";
    return text;
}

// One run of quorvane-scripted on an X server of its own, with a per-user
// folder of its own.
class ScriptedRun {
public:
    static bool CanRun() { return programtest::EngineProgramRun::CanRun("quorvane-scripted"); }

    // Writes the recording, runs the program to its end and reads the trace.
    // The exit status is in status (-1 when it had to be killed). The
    // options ("--shots", "--set") go before the console lines and the
    // command line.
    bool Run(QuorvaneGame* game, const std::string& script, int lastStep, const std::vector<std::string>& quickStart,
             const std::vector<std::string>& consoleLines = {}, const std::vector<std::string>& options = {})
    {
        std::vector<ScriptLine> lines;
        if (!ParseScript(script, lines, error))
            return false;
        const std::string recording = run.folder.path + "/script.yir";
        tracePath = run.folder.path + "/trace.csv";
        if (!WriteRecording(game, lines, recording, error))
            return false;
        run.SeedConfig(config);
        std::vector<std::string> arguments = {recording, tracePath, std::to_string(lastStep)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        for (const std::string& line : consoleLines) {
            arguments.push_back("-console");
            arguments.push_back(line);
        }
        arguments.push_back("QuickStart");
        arguments.insert(arguments.end(), quickStart.begin(), quickStart.end());
        std::vector<std::pair<std::string, std::string>> environment = {{"SDL_AUDIODRIVER", "dummy"}};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        if (!run.Start(environment, arguments)) {
            error = "the program did not start";
            return false;
        }
        // The steps come at whatever pace the frames do; only a hang ends the wait.
        status = run.WaitForExit(UINT64_MAX / 2);
        trace = ReadTrace(programtest::ReadTextFile(tracePath));
        return true;
    }

    // Why the last Run failed, or the program's error output, and the signal
    // that ended it, if one did.
    std::string Explain() const
    {
        char ended[96] = "";
        if (status != -1 && WIFSIGNALED(status))
            std::snprintf(ended, sizeof(ended), "the program was ended by signal %d (%s)\n", WTERMSIG(status),
                          strsignal(WTERMSIG(status)));
        return error + "\n" + ended + run.waitFailure + run.Stderr();
    }

    programtest::EngineProgramRun run{ScriptedProgram()};
    // More variables for the program (QV_TICK_ORDER_FILE, say).
    std::vector<std::pair<std::string, std::string>> extraEnvironment;
    // The "Config.ini" the run starts with: the tube off, as a trace does not
    // depend on it (the fixed steps are the same at any frame rate) and the
    // software GL draws its passes at four times the cost of the plain
    // picture. Runs that look at pictures set their own.
    std::string config = TubeOffConfig();
    std::string tracePath;
    std::vector<TraceRow> trace;
    int status = -1;
    std::string error;
};

// The fixture of the scripted runs: the game object in the core slot (the
// recording is written with its controls) and a run, skipped where the
// program, Xvfb or xdotool is missing.
class ScriptedRunFixture : public apptest::QuorvaneGameTest {
protected:
    void SetUp() override
    {
        apptest::QuorvaneGameTest::SetUp();
        if (!ScriptedRun::CanRun())
            GTEST_SKIP() << "needs the built quorvane-scripted, Xvfb and xdotool";
    }

    // Runs the script to lastStep; a fatal failure (with the reason) when the
    // program did not run to its end.
    void Play(const char* script, int lastStep, const std::vector<std::string>& quickStart,
              const std::vector<std::string>& consoleLines = {})
    {
        ASSERT_TRUE(scripted.Run(game, script, lastStep, quickStart, consoleLines)) << scripted.Explain();
        // Set when re-timing a script: every step's place, as the run went.
        if (std::getenv("QV_DUMP_TRACE") != nullptr) {
            for (const TraceRow& r : scripted.trace)
                std::printf("TRACE %d %s (%d, %d) %.3f %.3f v %.3f %.3f grounded %d deaths %d\n", r.step,
                            r.map.c_str(), r.roomX, r.roomY, r.x, r.y, r.vx, r.vy, int(r.grounded), r.deaths);
        }
        ASSERT_TRUE(WIFEXITED(scripted.status)) << scripted.Explain();
        ASSERT_EQ(WEXITSTATUS(scripted.status), 0) << scripted.Explain();
        ASSERT_EQ(scripted.trace.size(), size_t(lastStep)) << scripted.Explain();
    }

    const TraceRow& Row(int step) const { return scripted.trace[size_t(step - 1)]; }
    const TraceRow& Last() const { return scripted.trace.back(); }

    // The first step from from on whose row matches, or 0.
    int FirstStep(int from, const std::function<bool(const TraceRow&)>& matches) const
    {
        for (int step = from; step <= int(scripted.trace.size()); ++step) {
            if (matches(Row(step)))
                return step;
        }
        return 0;
    }

    void ExpectNoDeath() const
    {
        for (const TraceRow& row : scripted.trace)
            ASSERT_EQ(row.deaths, 0) << "died at step " << row.step;
    }

    ScriptedRun scripted;
};

}  // namespace scriptedrun
