// The log file and its echo, and the high-resolution timer that stamps it. The
// per-user folder is a temporary folder (XDG_DATA_HOME) and the core in the
// slot is a small game core whose logging switch the test sets.

#include "engine/foundation/Log.h"

#include <SDL_timer.h>
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/Timer.h"
#include "engine/foundation/tests/TempFolderSupport.h"

namespace {

using qvtest::ReadBytes;

class LoggingCore : public NCore {
public:
    const char* GetLocalAppDataPathName() const override { return "Log Test"; }
    const char* GetPublisherName() const override { return "Test Publisher"; }
    bool DoLogging() const override { return logging.load(); }
    void SetDoLogging(bool doLogging) override { logging.store(doLogging); }

    std::atomic<bool> logging{true};
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = qvtest::MakeTempFolder("/tmp/qv-log-XXXXXX");
        ASSERT_FALSE(root.empty());
        savedVariables.Save("XDG_DATA_HOME");
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        logsFolder = root + "/Test Publisher/Log Test/Logs/";
        logPath = logsFolder + "Log.txt";

        savedCore = NCore::PeekInstance();
        NCore::SetInstance(&core);
        // A fresh logger: its first line starts the file afresh.
        NLogger::DestroyInstance();
        gTimer.Start();
    }

    void TearDown() override {
        NLogger::DestroyInstance();
        NCore::SetInstance(savedCore);
        savedVariables.Restore();
        qvtest::RemoveTree(root);
    }

    static std::vector<std::string> FolderEntries(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* listing = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(listing)) {
                if (entry->d_name[0] != '.') {
                    names.push_back(entry->d_name);
                }
            }
            closedir(listing);
        }
        return names;
    }

    static bool Exists(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

    // The line the logger writes for text, stamped with gTimer's last update.
    static std::string ExpectedLine(const std::string& text) {
        char prefix[64];
        snprintf(prefix, sizeof(prefix), "%010.4f: ", double(gTimer.GetElapsedSeconds()));
        return prefix + text + "\r\n";
    }

    LoggingCore core;
    NCore* savedCore = nullptr;
    std::string root;
    std::string logsFolder;
    std::string logPath;
    qvtest::SavedVariables savedVariables;
};

TEST_F(LogTest, FirstLineOfARunRecreatesTheFileLaterLinesAppend) {
    mkdir((root + "/Test Publisher").c_str(), 0700);
    mkdir((root + "/Test Publisher/Log Test").c_str(), 0700);
    mkdir(logsFolder.c_str(), 0700);
    qvtest::WriteBytes(logPath, "previous run\r\n");

    NLogger::Log("abc");
    const std::string first = ExpectedLine("abc");
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9]{5}\\.[0-9]{4}: abc\r\n"))) << first;
    EXPECT_EQ(ReadBytes(logPath), first);

    NLogger::Log("second line");
    const std::string second = ExpectedLine("second line");
    EXPECT_EQ(ReadBytes(logPath), first + second);
}

TEST_F(LogTest, APreviousLogIsKeptUntilTheNewOneCanBeWritten) {
    mkdir((root + "/Test Publisher").c_str(), 0700);
    mkdir((root + "/Test Publisher/Log Test").c_str(), 0700);
    mkdir(logsFolder.c_str(), 0700);
    qvtest::WriteBytes(logPath, "previous run\r\n");

    // A full disk: no byte of a new file can be written. In a child, so that
    // the limit ends with it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {0, 0};
        setrlimit(RLIMIT_FSIZE, &limit);
        NLogger::Log("lost");
        NLogger::Log("lost too");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(ReadBytes(logPath), "previous run\r\n");
    EXPECT_EQ(FolderEntries(logsFolder), std::vector<std::string>{"Log.txt"}) << "no temporary file is left";

    // Once there is room the run's first line written starts the file.
    testing::internal::CaptureStdout();
    NLogger::Log("written");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadBytes(logPath), ExpectedLine("written"));
}

TEST_F(LogTest, AReportGoesToStandardErrorAndTheFileWhateverTheSwitch) {
    core.SetDoLogging(false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    NLogger::Report("The save file is damaged");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The save file is damaged\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadBytes(logPath), ExpectedLine("The save file is damaged"));
}

TEST_F(LogTest, LinesAreEchoedToStandardOutputUnchanged) {
    testing::internal::CaptureStdout();
    NLogger::Log("100%d done\nnext");
    const std::string echoed = testing::internal::GetCapturedStdout();
    const std::string expected = ExpectedLine("100%d done\nnext");
    EXPECT_EQ(echoed, expected);
    EXPECT_EQ(ReadBytes(logPath), expected);
}

TEST_F(LogTest, NothingIsWrittenWhileLoggingIsOff) {
    core.SetDoLogging(false);
    testing::internal::CaptureStdout();
    NLogger::Log("silent");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(Exists(logPath));

    // The bare core never logs.
    NCore::SetInstance(nullptr);
    NCore bare;
    NCore::SetInstance(&bare);
    bare.SetDoLogging(true);
    NLogger::Log("silent too");
    EXPECT_FALSE(Exists(logPath));
    NCore::SetInstance(&core);

    // Switching logging on later starts the file with the first line that is written.
    core.SetDoLogging(true);
    testing::internal::CaptureStdout();
    NLogger::Log("now");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadBytes(logPath), ExpectedLine("now"));
}

TEST_F(LogTest, TheLogGoesToTheCoresLogsFolder) {
    class JournalCore : public LoggingCore {
    public:
        const char* GetLogsFolderName() const override { return "Journal/"; }
    } journal;
    NCore::SetInstance(&journal);
    NLogger::GetInstance();
    EXPECT_TRUE(Exists(root + "/Test Publisher/Log Test/Journal"));

    testing::internal::CaptureStdout();
    NLogger::Log("here");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadBytes(root + "/Test Publisher/Log Test/Journal/Log.txt"), ExpectedLine("here"));
    EXPECT_FALSE(Exists(logPath));
    NCore::SetInstance(&core);
}

TEST_F(LogTest, LinesFromSeveralThreadsNeverInterleave) {
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 50;
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([thread] {
            const std::string text = "thread " + std::to_string(thread) + " " + std::string(200, 'a' + thread);
            for (int line = 0; line < kLinesEach; ++line) {
                NLogger::Log(text.c_str());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::string echoed = testing::internal::GetCapturedStdout();

    const std::regex linePattern("[0-9]{5}\\.[0-9]{4}: thread ([0-3]) (a{200}|b{200}|c{200}|d{200})");
    for (const std::string& output : {ReadBytes(logPath), echoed}) {
        std::istringstream lines(output);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ASSERT_FALSE(line.empty());
            ASSERT_EQ(line.back(), '\r');
            line.pop_back();
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, linePattern)) << line;
            EXPECT_EQ(match[2].str()[0], 'a' + (match[1].str()[0] - '0'));
            ++count;
        }
        EXPECT_EQ(count, kThreads * kLinesEach);
    }
}

// The timer tests bound what the timer counts by the performance counter,
// read by the test around the calls, not by fixed figures: a busy machine may
// stop the test between any two calls for as long as it likes.
uint64_t Now() { return SDL_GetPerformanceCounter(); }

double SecondsBetween(uint64_t from, uint64_t to) {
    return double(to - from) / double(SDL_GetPerformanceFrequency());
}

// Seconds of a few seconds as floats are exact to well under this.
constexpr double kRounding = 1e-5;

TEST(HiResTimerTest, ElapsedTimeCountsUpdatesAndLeavesPausesOut) {
    NHiResTimer timer;
    const uint64_t beforeStart = Now();
    ASSERT_TRUE(timer.Start());
    EXPECT_EQ(timer.GetElapsedSeconds(), 0.0f);
    SDL_Delay(200);
    EXPECT_EQ(timer.GetElapsedSeconds(), 0.0f);  // nothing happens until an update
    const uint64_t beforeUpdate = Now();
    const double delta = timer.Update();
    const uint64_t afterUpdate = Now();
    EXPECT_GE(delta, 0.19);
    EXPECT_EQ(timer.GetDeltaSeconds(), delta);
    const float beforePause = timer.GetElapsedSeconds();
    EXPECT_GE(beforePause, 0.19f);
    EXPECT_LE(beforePause, SecondsBetween(beforeStart, afterUpdate) + kRounding);

    timer.SetPaused(true);
    const uint64_t paused = Now();
    SDL_Delay(100);
    EXPECT_EQ(timer.Update(), 0.0);  // paused
    EXPECT_TRUE(timer.IsPaused());
    const uint64_t beforeResume = Now();
    timer.TogglePause();
    EXPECT_FALSE(timer.IsPaused());
    timer.Update();
    const uint64_t afterResume = Now();
    // Only the update to the pause and the resume to the next update ran;
    // the pause between them, at least 100 ms, is left out.
    const double ran = SecondsBetween(beforeUpdate, paused) + SecondsBetween(beforeResume, afterResume);
    EXPECT_GE(timer.GetElapsedSeconds(), beforePause);
    EXPECT_LE(timer.GetElapsedSeconds(), beforePause + ran + kRounding);
}

TEST(HiResTimerTest, ResumingTwiceDoesNotTakeThePauseOutTwice) {
    NHiResTimer timer;
    const uint64_t beforeStart = Now();
    timer.Start();
    const uint64_t afterStart = Now();
    SDL_Delay(50);
    const uint64_t beforePause = Now();
    timer.SetPaused(true);
    const uint64_t afterPause = Now();
    SDL_Delay(100);
    const uint64_t beforeResume = Now();
    timer.SetPaused(false);
    const uint64_t afterResume = Now();
    SDL_Delay(100);
    timer.SetPaused(false);
    const uint64_t beforeUpdate = Now();
    timer.Update();
    const uint64_t afterUpdate = Now();
    // About 150 ms ran unpaused, from the start to the pause and from the
    // resume to the update; taking the pause out twice would leave at least
    // 100 ms less.
    const double least = SecondsBetween(afterStart, beforePause) + SecondsBetween(afterResume, beforeUpdate);
    const double most = SecondsBetween(beforeStart, afterPause) + SecondsBetween(beforeResume, afterUpdate);
    EXPECT_GE(timer.GetElapsedSeconds(), 0.14f);
    EXPECT_GE(timer.GetElapsedSeconds(), least - kRounding);
    EXPECT_LE(timer.GetElapsedSeconds(), most + kRounding);
}

}  // namespace
