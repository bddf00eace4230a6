#pragma once
// Runs the built engine program end to end: on an X server of its own (Xvfb,
// so that keys sent with xdotool reach no window of another test), with a
// temporary per-user folder, a seeded "Config.ini" and its output kept in
// files. The program is found in the build folder's bin/.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// Seeded "Config.ini" of the program tests: logging on, a small window.
inline const char* const kSmallWindowConfig =
    "DoLogging: true\r\n"
    "ShowInitWarnings: true\r\n"
    "\r\n"
    "[Video]\r\n"
    "WidthWindowed: 640\r\n"
    "HeightWindowed: 480\r\n"
    "Fullscreen: false\r\n"
    "FullscreenWindowed: false\r\n"
    "VSync: false\r\n";

// Seconds: start-up under the sanitizers on a software renderer is slow.
constexpr double kStartTimeout = 120.0;
constexpr double kExitTimeout = 60.0;

// The program has drawn frames once the start-up throttle let time run.
inline const char* const kFramesRunning = "#### Startup throttling threshold reached.";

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
        return std::string(QV_BINARY_DIR) + "/bin/" + programName;
    }
    static bool CanRun(const std::string& programName = ProgramIdentity().programName)
    {
        return IsExecutableFile(ProgramPath(programName)) && IsExecutableFile("/usr/bin/Xvfb") &&
               IsExecutableFile("/usr/bin/xdotool");
    }

    explicit EngineProgramRun(const ProgramIdentity& program = ProgramIdentity())
        : identity(program),
          dataHome(folder.path + "/data"),
          userFolder(dataHome + "/YOTL/" + program.appFolderName + "/")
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
    // extra environment and its arguments.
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

    // Polls until the test holds, the program ends or the time is up.
    template <typename Test>
    bool WaitFor(Test test, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (test())
                return true;
            if (!IsRunning())
                return test();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool WaitForLogLine(const std::string& text, double seconds)
    {
        return WaitFor([&] { return Log().find(text) != std::string::npos; }, seconds);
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

    // Holds the keys for a while, so that several frames see them down.
    bool HoldKeys(const std::string& keys)
    {
        if (!server.Xdotool("keydown " + keys))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        server.Xdotool("keyup " + keys);
        return true;
    }

    // Types text key by key at a slow pace: "xdotool type" drops keys when
    // the machine is busy.
    bool TypeText(const std::string& text)
    {
        std::string keys;
        for (char c : text) {
            if (c == ' ')
                keys += " space";
            else if (c >= 'A' && c <= 'Z')
                keys += std::string(" shift+") + char(c - 'A' + 'a');
            else
                keys += std::string(" ") + c;
        }
        return server.Xdotool("key --delay 120" + keys);
    }

    // Opens the console with its key, types each line and enters it (the
    // pauses let the frames read every key).
    bool EnterConsoleLines(const std::vector<std::string>& lines)
    {
        const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); };
        // The console's default key ("OpenConsole" of "Utility"): the grave accent.
        if (!HoldKeys("grave"))
            return false;
        for (const std::string& line : lines) {
            pause();
            if (!TypeText(line))
                return false;
            pause();
            if (!HoldKeys("Return"))
                return false;
        }
        return true;
    }

    // Waits for the end; the raw wait status, or -1 when the program was
    // still running (it is killed then).
    int WaitForExit(double seconds)
    {
        WaitFor([] { return false; }, seconds);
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
    std::vector<std::string> serverArguments;
    ProgramXServer server;
    pid_t pid = -1;
    int exitStatus = -1;
};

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
