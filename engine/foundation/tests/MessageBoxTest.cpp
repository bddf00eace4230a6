// Message boxes never block a run nobody watches: headless, or without a
// display, a box goes to the log and standard error instead.
//
// Each box is shown in a forked child with its standard error on a pipe, so a
// box that does block (under the virtual display it would wait for a click
// forever) fails the test after a timeout instead of hanging it.

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/foundation/Core.h"
#include "engine/foundation/MessageBox.h"

namespace {

struct ChildRun {
    bool finished = false;  // exited on its own, with status 0
    std::string errorOutput;
};

// The time-out only tells a child that hangs on a box; a busy machine runs
// the child in well under it.
ChildRun RunInChild(const std::function<void()>& body, int timeoutSeconds = 300) {
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        close(fds[1]);
        body();
        fflush(stderr);
        _exit(0);
    }
    close(fds[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            break;
        }
        pollfd entry = {fds[0], POLLIN, 0};
        if (poll(&entry, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t got = read(fds[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        run.errorOutput.append(buffer, (size_t)got);
    }
    close(fds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    run.finished = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void SetOrUnset(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

const char* const kInherit = "(inherit)";

struct BoxCase {
    const char* what;
    bool headlessSwitch;
    const char* headlessVariable;  // QV_HEADLESS, null to unset
    const char* display;           // DISPLAY, null to unset, kInherit to keep
    const char* videoDriver;       // SDL_VIDEODRIVER, null to unset
    const char* message;
    const char* title;
    int type;
    const char* expectedError;  // full standard-error text
};

// What standard error shows when SDL was asked and failed: the box's line,
// then a second line with SDL's reason.
const char* const kBoxNotShown = "The message box could not be shown: ";

TEST(MessageBoxTest, NeverBlocksAHeadlessRun) {
    const BoxCase cases[] = {
        {"headless switch", true, nullptr, kInherit, nullptr, "bad shader", "GLSL Shader Compile Error",
         MESSAGEBOX_ERROR, "Message box (error) \"GLSL Shader Compile Error\": bad shader\n"},
        {"QV_HEADLESS=1", false, "1", kInherit, nullptr, "Audio failed.", "Warning", MESSAGEBOX_WARNING,
         "Message box (warning) \"Warning\": Audio failed.\n"},
        {"no display", false, nullptr, nullptr, nullptr, "Line one\nline two", "Info", MESSAGEBOX_INFORMATION,
         "Message box (information) \"Info\": Line one\nline two\n"},
        {"no display, QV_HEADLESS=0", false, "0", nullptr, nullptr, "m", "t", 7, "Message box (message) \"t\": m\n"},
        {"dummy video driver", false, nullptr, kInherit, "dummy", "100%d done", "Dev Error", 0,
         "Message box (message) \"Dev Error\": 100%d done\n"},
        {"offscreen video driver", false, nullptr, kInherit, "offscreen", "x", "y", 1,
         "Message box (error) \"y\": x\n"},
        // Null texts show nothing at all, not even on a real display.
        {"null title", true, nullptr, kInherit, nullptr, "text", nullptr, 1, ""},
        {"null title, not headless", false, nullptr, kInherit, nullptr, "text", nullptr, 1, ""},
        {"null message, not headless", false, nullptr, kInherit, nullptr, nullptr, "title", 1, ""},
    };
    for (const BoxCase& c : cases) {
        const ChildRun run = RunInChild([&c] {
            NSetHeadless(c.headlessSwitch);
            SetOrUnset("QV_HEADLESS", c.headlessVariable);
            if (c.display != kInherit) {
                SetOrUnset("DISPLAY", c.display);
                unsetenv("WAYLAND_DISPLAY");
            }
            SetOrUnset("SDL_VIDEODRIVER", c.videoDriver);
            ShowMessageBox(c.message, c.title, c.type);
        });
        EXPECT_TRUE(run.finished) << c.what;
        // Exactly the expected text: a second line would mean SDL was asked.
        EXPECT_EQ(run.errorOutput, c.expectedError) << c.what;
    }
}

TEST(MessageBoxTest, FailedBoxFallsBackToStandardError) {
    // A display that does not exist: SDL is asked, cannot show the box, and
    // the text still reaches standard error.
    const ChildRun run = RunInChild([] {
        NSetHeadless(false);
        unsetenv("QV_HEADLESS");
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        setenv("DISPLAY", ":9999", 1);
        ShowMessageBox("Dev Error: Texture atlas out of space.", "Dev Error", MESSAGEBOX_ERROR);
    });
    EXPECT_TRUE(run.finished);
    const std::string boxLine = "Message box (error) \"Dev Error\": Dev Error: Texture atlas out of space.\n";
    EXPECT_EQ(run.errorOutput.substr(0, boxLine.size()), boxLine);
    EXPECT_NE(run.errorOutput.find(kBoxNotShown, boxLine.size()), std::string::npos) << run.errorOutput;
}

TEST(MessageBoxTest, HeadlessSwitchAndVariable) {
    const char* saved = std::getenv("QV_HEADLESS");
    const std::string savedValue = saved ? saved : "";
    const struct {
        bool headlessSwitch;
        const char* variable;
        bool expected;
    } cases[] = {
        {false, nullptr, false}, {false, "1", true}, {false, "0", false}, {false, "", false},
        {false, "yes", false},   {true, nullptr, true}, {true, "0", true},
    };
    for (const auto& c : cases) {
        NSetHeadless(c.headlessSwitch);
        SetOrUnset("QV_HEADLESS", c.variable);
        EXPECT_EQ(NIsHeadless(), c.expected) << c.headlessSwitch << " " << (c.variable ? c.variable : "(unset)");
    }
    NSetHeadless(false);
    SetOrUnset("QV_HEADLESS", saved ? savedValue.c_str() : nullptr);
}

class AlwaysLoggingCore : public NCore {
public:
    bool DoLogging() const override { return true; }
};

std::string FindFile(const std::string& folder, const char* name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return "";
    std::string found;
    while (dirent* entry = readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..")
            continue;
        const std::string path = folder + "/" + entryName;
        struct stat info;
        if (stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            found = FindFile(path, name);
        else if (entryName == name)
            found = path;
        if (!found.empty())
            break;
    }
    closedir(dir);
    return found;
}

TEST(MessageBoxTest, HeadlessBoxGoesToTheLog) {
    char folderTemplate[] = "/tmp/qv_messagebox_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string userFolder = folderTemplate;

    const ChildRun run = RunInChild([&userFolder] {
        setenv("HOME", userFolder.c_str(), 1);
        setenv("XDG_DATA_HOME", userFolder.c_str(), 1);
        static AlwaysLoggingCore core;
        NCore::SetInstance(&core);
        NSetHeadless(true);
        ShowMessageBox("Possible deadlock waiting for threads to shut down.", "Quorvane", MESSAGEBOX_WARNING);
    });
    EXPECT_TRUE(run.finished);
#define QV_EXPECTED_LINE "Message box (warning) \"Quorvane\": Possible deadlock waiting for threads to shut down."
    EXPECT_EQ(run.errorOutput, QV_EXPECTED_LINE "\n");

    const std::string logPath = FindFile(userFolder, "Log.txt");
    ASSERT_FALSE(logPath.empty()) << "no Log.txt below " << userFolder;
    std::ifstream logFile(logPath, std::ios::binary);
    std::stringstream contents;
    contents << logFile.rdbuf();
    EXPECT_NE(contents.str().find(": " QV_EXPECTED_LINE "\r\n"), std::string::npos) << contents.str();
#undef QV_EXPECTED_LINE

    std::error_code ignored;
    std::filesystem::remove_all(userFolder, ignored);
}

}  // namespace
