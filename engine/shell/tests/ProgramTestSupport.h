#pragma once
// Runs the built engine program end to end: on an X server of its own (Xvfb,
// so that keys sent with xdotool reach no window of another test), with a
// temporary per-user folder, a seeded "Config.ini" and its output kept in
// files. The program is found in the build folder's bin/. The program
// reports its frames (QV_TEST_REPORT), and the tests follow them: a key is
// pressed and let go while the program waits at its gate between two frames
// (engine/shell/TestReport.h), so it is down for the frames asked and no
// more; a wait is for what it reports, and the clock only tells a hang.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL_keyboard.h>

#include "engine/shell/tests/XvfbSupport.h"

// A namespace of their own: other test helpers of this program have classes
// and functions of the same names.
namespace programtest {

inline bool IsExecutableFile(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline bool PathExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A temporary folder, removed with its contents at the end.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/qv_shell_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~TempFolder()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

// Seeded "Config.ini" of the program tests: logging on, a small window and
// a fixed engine step, so that the program's clock (fades, key repeats, the
// menus' timers) follows its frames however slowly the machine draws them.
inline const char* const kSmallWindowConfig =
    "DoLogging: true\r\n"
    "ShowInitWarnings: true\r\n"
    "FixedEngineFPS: 30\r\n"
    "\r\n"
    "[Video]\r\n"
    "WidthWindowed: 640\r\n"
    "HeightWindowed: 480\r\n"
    "Fullscreen: false\r\n"
    "FullscreenWindowed: false\r\n"
    "VSync: false\r\n";

// Waits follow the program's frames; the clock only tells a hang. A run that
// draws no new frame for this long has hung (seconds: an idle machine starts
// the program under the sanitizers in about ten and draws a frame in a
// fraction of one).
constexpr double kHangSeconds = 600.0;
// A wait for a state gives up once the program has drawn this many frames
// without it.
constexpr uint64_t kWaitFrames = 3000;
// Frames a key stays down before it is let go: enough for a press to be read
// once, too few for the menus' repeat (0.35 s of the program's clock, about
// ten frames at the fixed step above).
constexpr uint32_t kHoldFrames = 2;

// The program has drawn frames once the start-up throttle let time run.
inline const char* const kFramesRunning = "#### Startup throttling threshold reached.";

// What the program reported after its last frame (QV_TEST_REPORT, see
// engine/shell/TestReport.h); valid is false before the first frame.
struct ProgramReport {
    bool valid = false;
    uint64_t frame = 0;
    uint64_t steps = 0;
    double clock = 0.0;
    bool paused = false;
    bool console = false;
    int menus = 0;
    int fade = 0;
    int selected = -1;  // the top page's selected widget
    std::map<int, uint32_t> keysDown;  // scancode, frames down
    bool gated = false;                // waiting at the gate after this frame
    std::map<std::string, double> extra;  // the lines a layer above adds
    std::string text;

    uint32_t KeyFrames(int scancode) const
    {
        const auto found = keysDown.find(scancode);
        return found == keysDown.end() ? 0 : found->second;
    }
    // No page fading (pages take no input while they fade).
    bool MenusSettled() const { return valid && fade == 0; }
    // The value of a line that a layer above adds ("player_x 40.000"), or
    // fallback when the report has none.
    double ReportValue(const std::string& name, double fallback) const
    {
        const auto found = extra.find(name);
        return found == extra.end() ? fallback : found->second;
    }
};

inline ProgramReport ParseReport(const std::string& text)
{
    ProgramReport report;
    report.text = text;
    std::istringstream lines(text);
    std::string name;
    int fields = 0;
    while (lines >> name) {
        if (name == "keys") {
            std::string rest;
            std::getline(lines, rest);
            std::istringstream keys(rest);
            std::string key;
            while (keys >> key) {
                const size_t colon = key.find(':');
                if (colon != std::string::npos)
                    report.keysDown[std::atoi(key.c_str())] = uint32_t(std::strtoul(key.c_str() + colon + 1, nullptr, 10));
            }
            ++fields;
            continue;
        }
        double value = 0.0;
        if (!(lines >> value))
            break;
        if (name == "frame")
            report.frame = uint64_t(value);
        else if (name == "steps")
            report.steps = uint64_t(value);
        else if (name == "clock")
            report.clock = value;
        else if (name == "paused")
            report.paused = value != 0.0;
        else if (name == "console")
            report.console = value != 0.0;
        else if (name == "menus")
            report.menus = int(value);
        else if (name == "fade")
            report.fade = int(value);
        else if (name == "selected")
            report.selected = int(value);
        else if (name == "gated")
            report.gated = value != 0.0;
        else {
            report.extra[name] = value;
            continue;
        }
        ++fields;
    }
    report.valid = fields == 10;
    return report;
}

// The SDL scancode of an xdotool key name ("Return", "alt", "F4", "a", "-"),
// or 0 for one it does not know.
inline int KeyScancode(const std::string& xdotoolName)
{
    static const struct {
        const char* xdotool;
        const char* sdl;
    } kNames[] = {{"alt", "Left Alt"},     {"ctrl", "Left Ctrl"}, {"shift", "Left Shift"}, {"grave", "`"},
                  {"Print", "PrintScreen"}, {"space", "Space"},    {"minus", "-"},          {"period", "."},
                  {"slash", "/"},           {"BackSpace", "Backspace"}};
    for (const auto& name : kNames) {
        if (xdotoolName == name.xdotool)
            return int(SDL_GetScancodeFromName(name.sdl));
    }
    return int(SDL_GetScancodeFromName(xdotoolName.c_str()));
}

class ProgramXServer {
public:
    // Starts Xvfb with one screen of that size and depth and waits until it
    // names its display; false when it cannot.
    bool Start(const char* screen = "1280x1024x24", const std::vector<std::string>& extraArguments = {})
    {
        serverPid = xvfbtest::StartXvfb(screen, display, extraArguments);
        return serverPid > 0;
    }

    ~ProgramXServer() { xvfbtest::StopXvfb(serverPid); }

    bool Xdotool(const std::string& arguments) const
    {
        const std::string command = "DISPLAY=" + display + " /usr/bin/xdotool " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    pid_t serverPid = -1;
    std::string display;
};

// Which program a run starts, the per-user folder it keeps its files in
// (below "<data home>/YOTL/") and its window's title.
struct ProgramIdentity {
    std::string programName = "quorvane-engine";
    std::string appFolderName = "YOTL Base Game";
    std::string windowTitle = "YOTL Base Game";
};

class EngineProgramRun {
public:
    static std::string ProgramPath(const std::string& programName = ProgramIdentity().programName)
    {
        return std::string(QV_BINARY_DIR "/bin/") + programName;
    }
    static bool CanRun(const std::string& programName = ProgramIdentity().programName)
    {
        return IsExecutableFile(ProgramPath(programName)) && IsExecutableFile("/usr/bin/Xvfb") &&
               IsExecutableFile("/usr/bin/xdotool");
    }

    explicit EngineProgramRun(const ProgramIdentity& program = ProgramIdentity())
        : identity(program),
          dataHome(folder.path + "/data"),
          userFolder(dataHome + "/YOTL/" + program.appFolderName + "/"),
          reportPath(folder.path + "/report.txt")
    {
        std::system(("mkdir -p '" + userFolder + "Config'").c_str());
    }

    ~EngineProgramRun()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    void SeedConfig(const std::string& text)
    {
        std::ofstream(userFolder + "Config/Config.ini", std::ios::binary) << text;
    }

    // Starts the X server (with serverArguments) and the program with the
    // extra environment and its arguments. The program reports its frames.
    bool Start(const std::vector<std::pair<std::string, std::string>>& environment,
               const std::vector<std::string>& arguments = {})
    {
        if (!server.Start("1280x1024x24", serverArguments))
            return false;
        pid = fork();
        if (pid == 0) {
            const int out = open((folder.path + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open((folder.path + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            setenv("DISPLAY", server.display.c_str(), 1);
            setenv("HOME", folder.path.c_str(), 1);
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            setenv("QV_HEADLESS", "1", 1);
            setenv("QV_TEST_REPORT", reportPath.c_str(), 1);
            unsetenv("QV_RESOURCE_DIR");
            for (const auto& variable : environment)
                setenv(variable.first.c_str(), variable.second.c_str(), 1);
            const std::string program = ProgramPath(identity.programName);
            std::vector<char*> argv = {const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        return pid > 0;
    }

    std::string Log() const { return ReadTextFile(userFolder + "Logs/Log.txt"); }
    std::string Stdout() const { return ReadTextFile(folder.path + "/stdout.txt"); }
    std::string Stderr() const { return ReadTextFile(folder.path + "/stderr.txt"); }
    ProgramReport Report() const { return ParseReport(ReadTextFile(reportPath)); }

    // Polls until the test holds, the program ends, the program has drawn
    // frames frames without it, or it has drawn none for kHangSeconds. A
    // failed wait says why, with the program's last report, in waitFailure
    // and on standard error.
    template <typename Test>
    bool WaitFor(Test test, uint64_t frames = kWaitFrames)
    {
        const ProgramReport first = Report();
        uint64_t lastFrame = first.frame;
        auto lastProgress = std::chrono::steady_clock::now();
        for (;;) {
            if (test())
                return true;
            if (!IsRunning()) {
                if (test())
                    return true;
                return Failed("the program ended (" + HowItEnded() + ") before the wait was over");
            }
            const ProgramReport now = Report();
            if (now.frame != lastFrame) {
                lastFrame = now.frame;
                lastProgress = std::chrono::steady_clock::now();
            }
            if (now.frame >= first.frame + frames)
                return Failed(std::to_string(frames) + " frames went by without it");
            if (std::chrono::steady_clock::now() - lastProgress > std::chrono::duration<double>(kHangSeconds))
                return Failed("hang: no new frame for " + std::to_string(int(kHangSeconds)) + " s");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    bool WaitForLogLine(const std::string& text)
    {
        return WaitFor([&] { return Log().find(text) != std::string::npos; });
    }

    // Waits until the program has drawn that many more frames.
    bool WaitForFrames(uint64_t frames)
    {
        const uint64_t from = Report().frame;
        return WaitFor([&] { return Report().frame >= from + frames; }, frames + 1);
    }

    // How the ended program ended, from its wait status: a crash names its
    // signal.
    std::string HowItEnded() const
    {
        if (exitStatus == -1)
            return "not waited for";
        if (WIFEXITED(exitStatus))
            return "exit status " + std::to_string(WEXITSTATUS(exitStatus));
        if (WIFSIGNALED(exitStatus))
            return "signal " + std::to_string(WTERMSIG(exitStatus)) + ", " + strsignal(WTERMSIG(exitStatus));
        return "wait status " + std::to_string(exitStatus);
    }

    bool IsRunning()
    {
        if (pid <= 0)
            return false;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exitStatus = status;
            pid = -1;
            return false;
        }
        return true;
    }

    // Gives the program's window the keyboard focus (there is no window
    // manager to do it).
    bool FocusWindow()
    {
        return server.Xdotool("search --sync --onlyvisible --name '" + identity.windowTitle +
                              "' windowfocus --sync");
    }

    // Presses the keys ("alt+F4"), holds them until the program has seen them
    // all down for that many frames, lets them go and waits until it has seen
    // them up. A key the program does not know by name is held for that many
    // frames instead. The program waits at its gate while a key goes down or
    // up and is stepped a frame at a time until it has seen it, so a slow
    // test (or xdotool) cannot leave a key down long enough to repeat. A
    // program that ends on the keys has seen them.
    bool HoldKeys(const std::string& keys, uint32_t frames = kHoldFrames)
    {
        std::vector<int> scancodes;
        bool allKnown = true;
        std::stringstream names(keys);
        std::string name;
        while (std::getline(names, name, '+')) {
            const int scancode = KeyScancode(name);
            allKnown = allKnown && scancode != 0;
            if (scancode != 0)
                scancodes.push_back(scancode);
        }
        const GateOpener opener(*this);
        if (!HoldAtNextFrame())
            return !IsRunning();
        const uint64_t pressedAt = Report().frame;
        if (!server.Xdotool("keydown " + keys))
            return false;
        const bool seenDown = StepUntil([&](const ProgramReport& report) {
            if (!allKnown)
                return report.frame >= pressedAt + frames;
            for (int scancode : scancodes) {
                if (report.KeyFrames(scancode) < frames)
                    return false;
            }
            return true;
        });
        server.Xdotool("keyup " + keys);
        return seenDown && StepUntil([&](const ProgramReport& report) {
            for (int scancode : scancodes) {
                if (report.KeyFrames(scancode) != 0)
                    return false;
            }
            return true;
        });
    }

    // The gate (engine/shell/TestReport.h). Lets the program run to the end
    // of its next frame and wait there; false when it ended or did not get
    // there. The report's frame is then the one it waits after.
    bool HoldAtNextFrame()
    {
        const uint64_t next = Report().frame + 1;
        const std::string gatePath = GatePath();
        // Written beside and renamed over: the program never reads half a number.
        std::ofstream(gatePath + ".tmp", std::ios::binary) << next << "\n";
        std::rename((gatePath + ".tmp").c_str(), gatePath.c_str());
        const bool held = WaitFor([&] {
            if (!IsRunning())
                return true;
            const ProgramReport report = Report();
            return report.gated && report.frame >= next;
        });
        return held && IsRunning();
    }
    // Lets the program run freely again.
    void OpenGate() const { std::remove(GatePath().c_str()); }
    // Steps the held program one frame at a time until its report passes
    // the test (a ProgramReport), or it ends (which counts as passing).
    template <typename Test>
    bool StepUntil(Test test)
    {
        for (uint64_t step = 0; step < kWaitFrames; ++step) {
            if (!HoldAtNextFrame())
                return !IsRunning();
            if (test(Report()))
                return true;
        }
        return Failed("the report did not pass in " + std::to_string(kWaitFrames) + " steps");
    }

    // Types text key by key, each held until the program has read it.
    bool TypeText(const std::string& text)
    {
        for (char c : text) {
            std::string key;
            if (c == ' ')
                key = "space";
            else if (c >= 'A' && c <= 'Z')
                key = std::string("shift+") + char(c - 'A' + 'a');
            else
                key = std::string(1, c);
            if (!HoldKeys(key, 1))
                return false;
        }
        return true;
    }

    // Opens the console with its key, types each line and enters it.
    bool EnterConsoleLines(const std::vector<std::string>& lines)
    {
        // The console's default key ("OpenConsole" of "Utility"): the grave accent.
        if (!HoldKeys("grave", 1) || !WaitFor([&] { return Report().console; }))
            return false;
        for (const std::string& line : lines) {
            if (!TypeText(line) || !HoldKeys("Return", 1))
                return false;
        }
        return true;
    }

    // Waits for the end, for at most that many of the program's frames (a
    // step that should have ended it and did not leaves it playing on), and
    // cut short by a hang; the raw wait status, or -1 when the program was
    // still running (it is killed then).
    int WaitForExit(uint64_t frames = kWaitFrames)
    {
        WaitFor([&] { return !IsRunning(); }, frames);
        if (IsRunning()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
            return -1;
        }
        return exitStatus;
    }

    ProgramIdentity identity;
    TempFolder folder;
    std::string dataHome;
    std::string userFolder;  // "<data home>/YOTL/<application folder>/"
    std::string reportPath;
    std::vector<std::string> serverArguments;
    ProgramXServer server;
    pid_t pid = -1;
    int exitStatus = -1;
    // Why the last wait failed, with the program's last report.
    std::string waitFailure;

private:
    // Opens the gate when it goes, whatever way the test left.
    class GateOpener {
    public:
        explicit GateOpener(const EngineProgramRun& program) : run(program) {}
        ~GateOpener() { run.OpenGate(); }

    private:
        const EngineProgramRun& run;
    };

    std::string GatePath() const { return reportPath + ".gate"; }

    bool Failed(const std::string& why)
    {
        waitFailure = why + "; the program's last report:\n" + ReadTextFile(reportPath);
        std::fprintf(stderr, "%s\n", waitFailure.c_str());
        return false;
    }
};

// A frame cap from outside, for tests that press keys as a player does: a
// thread lets the started program draw one frame, holds it at its gate for
// the rest of the frame's period, and so on, so it runs at about that many
// frames a second however fast it could draw. Keys pressed meanwhile wait in
// the X server's queue as they would behind a slow frame. The period is the
// clock's, as a slow machine's would be; what a test decides still follows
// the program's reports.
class FramePacer {
public:
    FramePacer(const EngineProgramRun& run, double framesPerSecond)
        : reportPath(run.reportPath), gatePath(run.reportPath + ".gate"), pid(run.pid),
          period(1.0 / framesPerSecond)
    {
        worker = std::thread([this] { Loop(); });
    }
    ~FramePacer() { Stop(); }

    // Lets the program run freely again.
    void Stop()
    {
        stopping = true;
        if (worker.joinable())
            worker.join();
        std::remove(gatePath.c_str());
    }

private:
    void Loop()
    {
        while (!stopping && kill(pid, 0) == 0) {
            const auto begun = std::chrono::steady_clock::now();
            const uint64_t next = ParseReport(ReadTextFile(reportPath)).frame + 1;
            std::ofstream(gatePath + ".tmp", std::ios::binary) << next << "\n";
            std::rename((gatePath + ".tmp").c_str(), gatePath.c_str());
            while (!stopping && kill(pid, 0) == 0) {
                const ProgramReport report = ParseReport(ReadTextFile(reportPath));
                if (report.gated && report.frame >= next)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_until(begun + std::chrono::duration<double>(period));
        }
    }

    std::string reportPath;
    std::string gatePath;
    pid_t pid;
    double period;  // seconds
    std::atomic<bool> stopping{false};
    std::thread worker;
};

// A player's tap: the key down for that many milliseconds of the clock,
// whatever frames the program draws meanwhile.
inline bool TapLikeAPlayer(const ProgramXServer& server, const std::string& key, int milliseconds)
{
    char pause[32];
    std::snprintf(pause, sizeof(pause), "%.3f", double(milliseconds) / 1000.0);
    return server.Xdotool("keydown " + key + " sleep " + pause + " keyup " + key);
}

// The positions of the lines in the log, in the order given; -1 for a line
// not found after the previous one.
inline std::vector<long> FindInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    std::vector<long> positions;
    size_t from = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, from);
        if (found == std::string::npos) {
            positions.push_back(-1);
            continue;
        }
        positions.push_back(long(found));
        from = found + line.size();
    }
    return positions;
}

}  // namespace programtest
