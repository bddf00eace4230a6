// The X server the tests share must keep its state when its last client
// leaves. Between two tests, or two cases of one program, it often has no
// client at all; a server that resets then drops a test connecting meanwhile,
// which cannot open the display or is cut off by SIGPIPE, at random.
//
// The check reads how the server was started rather than trying it: a client
// that connected and left to see would itself make the server reset under
// the tests running beside it.

#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shell/tests/XvfbSupport.h"

namespace {

enum class LastClientLeaves { Reset, Terminate, KeepState };

void PrintTo(LastClientLeaves outcome, std::ostream* out)
{
    *out << (outcome == LastClientLeaves::Reset       ? "resets"
             : outcome == LastClientLeaves::Terminate ? "terminates"
                                                      : "keeps its state");
}

// By default the server resets; of -noreset, -reset and -terminate the last
// one given wins, as the server reads them.
LastClientLeaves WhenLastClientLeaves(const std::vector<std::string>& serverArguments)
{
    LastClientLeaves outcome = LastClientLeaves::Reset;
    for (const std::string& argument : serverArguments) {
        if (argument == "-noreset")
            outcome = LastClientLeaves::KeepState;
        else if (argument == "-reset")
            outcome = LastClientLeaves::Reset;
        else if (argument == "-terminate")
            outcome = LastClientLeaves::Terminate;
    }
    return outcome;
}

// The inode of the socket a local X server listens on for display <number>
// (its path, or the abstract name of the same text); 0 when none listens.
unsigned long ListeningSocketInode(const std::string& number)
{
    constexpr unsigned long kAcceptsConnections = 0x10000;
    const std::string path = "/tmp/.X11-unix/X" + number;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, name;
        unsigned long inode = 0;
        if (!(fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> name))
            continue;
        if ((name == path || name == "@" + path) && (std::stoul(flags, nullptr, 16) & kAcceptsConnections) != 0)
            return inode;
    }
    return 0;
}

// The process holding that socket open, by the descriptors of the processes
// this user may read; 0 when none is found.
pid_t SocketOwner(unsigned long inode)
{
    namespace fs = std::filesystem;
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    std::error_code error;
    for (fs::directory_iterator process("/proc", error), end; !error && process != end; process.increment(error)) {
        const std::string pid = process->path().filename().string();
        if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0])))
            continue;
        std::error_code fdError;  // a process that ended or is not ours
        for (fs::directory_iterator fd(process->path() / "fd", fdError); !fdError && fd != end;
             fd.increment(fdError)) {
            std::error_code linkError;
            if (fs::read_symlink(fd->path(), linkError).string() == wanted)
                return pid_t(std::stol(pid));
        }
    }
    return 0;
}

// The command line of the local X server behind a display (":<n>",
// ":<n>.<screen>", "unix:<n>"). False, with the reason, when the display is
// not a local one or its server cannot be found.
bool ReadLocalServerCommandLine(const std::string& display, std::vector<std::string>& outArguments,
                                std::string& outWhy)
{
    const size_t colon = display.rfind(':');
    const std::string host = colon == std::string::npos ? "" : display.substr(0, colon);
    std::string number;
    for (size_t at = colon == std::string::npos ? 0 : colon + 1;
         at < display.size() && std::isdigit(static_cast<unsigned char>(display[at])); ++at)
        number += display[at];
    if (colon == std::string::npos || (!host.empty() && host != "unix") || number.empty()) {
        outWhy = "\"" + display + "\" is not a local display";
        return false;
    }
    const unsigned long inode = ListeningSocketInode(number);
    if (inode == 0) {
        outWhy = "no server listens on /tmp/.X11-unix/X" + number;
        return false;
    }
    const pid_t server = SocketOwner(inode);
    if (server == 0) {
        outWhy = "the process listening on /tmp/.X11-unix/X" + number + " is not this user's";
        return false;
    }
    std::ifstream commandLine("/proc/" + std::to_string(server) + "/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
    outArguments.clear();
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        outArguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    if (outArguments.empty()) {
        outWhy = "process " + std::to_string(server) + " ended";
        return false;
    }
    return true;
}

std::string Joined(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

TEST(XServerResetTest, TheServerTheTestsRunUnderKeepsItsStateWhenItsLastClientLeaves)
{
    const char* display = getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display";
    std::vector<std::string> arguments;
    std::string why;
    if (!ReadLocalServerCommandLine(display, arguments, why))
        GTEST_SKIP() << "cannot tell how the X server of " << display << " was started: " << why;
    EXPECT_EQ(WhenLastClientLeaves(arguments), LastClientLeaves::KeepState)
        << "The X server of " << display << " (" << Joined(arguments) << ") resets or ends when its last client "
        << "leaves and drops the tests that connect meanwhile. Start it with -noreset, as tools/dev.sh does: "
        << "xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp -noreset' ctest ...";
}

// Real servers of the test's own, found and read as the check above finds
// the shared one. They always get -noreset first; the arguments after it
// decide.
TEST(XServerResetTest, AServersCommandLineTellsWhatItDoesWhenItsLastClientLeaves)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "needs Xvfb";
    const struct {
        std::vector<std::string> after;
        LastClientLeaves expected;
    } kCases[] = {
        {{}, LastClientLeaves::KeepState},
        {{"-reset"}, LastClientLeaves::Reset},
        {{"-terminate"}, LastClientLeaves::Terminate},
        {{"-terminate", "-noreset"}, LastClientLeaves::KeepState},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE("-noreset, then " + (testCase.after.empty() ? std::string("nothing") : Joined(testCase.after)));
        std::string display;
        const pid_t server = xvfbtest::StartXvfb("64x64x24", display, testCase.after);
        ASSERT_GT(server, 0) << "Xvfb did not start";
        std::vector<std::string> arguments;
        std::string why;
        const bool read = ReadLocalServerCommandLine(display, arguments, why);
        xvfbtest::StopXvfb(server);
        ASSERT_TRUE(read) << why;
        EXPECT_EQ(arguments.front(), "Xvfb");
        EXPECT_EQ(WhenLastClientLeaves(arguments), testCase.expected) << Joined(arguments);
    }
}

TEST(XServerResetTest, ADisplayOfAnotherHostIsNotReadAsALocalOne)
{
    for (const char* display : {"otherhost:0", "localhost:10.0", ":", "X0", ":screen"}) {
        std::vector<std::string> arguments;
        std::string why;
        EXPECT_FALSE(ReadLocalServerCommandLine(display, arguments, why)) << display;
        EXPECT_NE(why.find("not a local display"), std::string::npos) << display << ": " << why;
    }
}

}  // namespace
