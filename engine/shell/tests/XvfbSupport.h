#pragma once
// Starts an X server of a test's own (Xvfb). The server picks a free display
// and reports its number through -displayfd, so tests running beside each
// other never race for a display number. SDL's video is then started on it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace xvfbtest {

// Ends the server and waits for it.
inline void StopXvfb(pid_t serverPid)
{
    if (serverPid > 0) {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
    }
}

// Starts Xvfb with one screen ("<width>x<height>x<depth>") and any further
// server arguments ("-extension", "GLX" for a server without GL), and waits
// until it accepts clients. The server's process id, with ":<number>" in
// outDisplay; -1 when it did not start.
inline pid_t StartXvfb(const std::string& screen, std::string& outDisplay,
                       const std::vector<std::string>& extraArguments = {})
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        // The server goes with the test, even when the test dies.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(pipeFds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(pipeFds[1]);
        // No auto-repeat within a test's time: a key that a test holds for a
        // few frames is stretched by a busy machine, and the server's repeats
        // would type it again into the console line.
        std::vector<const char*> arguments = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                                              screen.c_str(), "-nolisten",  "tcp",      "-noreset", "-ardelay",
                                              "60000"};
        for (const std::string& argument : extraArguments)
            arguments.push_back(argument.c_str());
        arguments.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        _exit(127);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        return -1;
    }

    // The server writes its display number and a line feed once it accepts
    // clients. The wait only guards against a server that hangs: a busy
    // machine can take a minute to start one.
    constexpr int kHangMilliseconds = 600000;
    std::string number;
    pollfd waitFor = {pipeFds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        if (poll(&waitFor, 1, kHangMilliseconds) <= 0)
            break;
        char buffer[16];
        const ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        number.append(buffer, size_t(got));
    }
    close(pipeFds[0]);
    if (number.find('\n') == std::string::npos || number.front() == '\n') {
        StopXvfb(child);
        return -1;
    }
    number.erase(number.find('\n'));
    outDisplay = ":" + number;
    return child;
}

// Starts SDL's video on the display DISPLAY names. SDL connects to a display
// once, when its video starts, and counts later starts only: a suite before
// may have left it up on another display (the GL tests keep it until the
// process ends), so it is brought all the way down first.
inline bool StartSDLVideoOnDisplay()
{
    while (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace xvfbtest
