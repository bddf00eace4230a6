// The thread tagger with real SDL threads: the main thread's registration,
// workers registered by their own ids while they run, the listings, and a
// worker that outlives the tagger.

#include "engine/foundation/Thread.h"

#include <SDL_mutex.h>
#include <SDL_thread.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tagger registers the thread of its first GetInstance as the main
// thread: each test starts without one, on the test's own (main) thread.
class ThreadTest : public ::testing::Test {
protected:
    // Destroying on both sides means each test's first GetInstance registers this thread as main,
    // and no tagger leaks into later tests.
    void SetUp() override { NThreadTagger::DestroyInstance(); }
    void TearDown() override { NThreadTagger::DestroyInstance(); }

    static std::string MainName() { return "Main Thread [" + std::to_string(SDL_ThreadID()) + "]"; }

    // getline drops each newline, so the listing's trailing "\n" adds no empty line.
    static std::vector<std::string> Lines(const NString& list) {
        std::vector<std::string> lines;
        std::istringstream stream(list.c_str());
        std::string line;
        while (std::getline(stream, line)) {
            lines.push_back(line);
        }
        return lines;
    }
};

// A worker that records what the tagger says from inside it, then waits until
// the test lets it finish.
struct Worker {
    // Both semaphores start at zero, so each wait blocks until the matching post. "started" says
    // the worker has recorded its view; "release" keeps it alive and registered until the test
    // lets go.
    SDL_sem* release = SDL_CreateSemaphore(0);
    SDL_sem* started = SDL_CreateSemaphore(0);
    int exitCode = 0;
    bool registeredWhenRun = false;
    // Starts opposite to the expected value, so a worker that never ran fails the check.
    bool isMainInside = true;
    NHashedString nameInside;
    std::string listInside;

    ~Worker() {
        SDL_DestroySemaphore(release);
        SDL_DestroySemaphore(started);
    }

    static int Run(void* data) {
        Worker* worker = static_cast<Worker*>(data);
        NThreadTagger* tagger = NThreadTagger::GetInstance();
        worker->registeredWhenRun = NThreadTagger::HasOtherThreads();
        // Id 0 stands for the calling thread, as the main-thread checks show by giving the same
        // answer for 0 and SDL_ThreadID().
        worker->isMainInside = tagger->IsMainThread(0);
        worker->nameInside = tagger->GetThreadName(0);
        // Copied into a std::string before the temporary NString goes away.
        worker->listInside = tagger->ListThreads().c_str();
        SDL_SemPost(worker->started);
        SDL_SemWait(worker->release);
        return worker->exitCode;
    }
};

// Returns at once with the int it was handed, so the exit status can be checked through
// CreateThread.
int ReturnAtOnce(void* data) { return *static_cast<int*>(data); }

TEST_F(ThreadTest, MainThreadAloneIsMainAndCurrent) {
    // HasOtherThreads and DescribeThreads are static and answer with no tagger at all.
    EXPECT_FALSE(NThreadTagger::HasOtherThreads());
    char* description = NThreadTagger::DescribeThreads();
    EXPECT_STREQ(description, "Thread tagger: Shut down.");
    delete[] description;

    NThreadTagger* tagger = NThreadTagger::GetInstance();
    EXPECT_FALSE(NThreadTagger::HasOtherThreads());
    EXPECT_STREQ(tagger->ListThreads().c_str(), (MainName() + " (MAIN) (CURRENT)\n").c_str());
    EXPECT_TRUE(tagger->IsMainThread(0));
    EXPECT_TRUE(tagger->IsMainThread(SDL_ThreadID()));
    EXPECT_FALSE(tagger->IsMainThread(SDL_ThreadID() + 1));
    EXPECT_EQ(tagger->GetThreadName(0), NHashedString(MainName().c_str()));
    // NHashedString equality ignores letter case here: the lowercase form matches.
    EXPECT_EQ(tagger->GetThreadName(0), NHashedString(("main thread [" + std::to_string(SDL_ThreadID()) + "]").c_str()));

    description = NThreadTagger::DescribeThreads();
    EXPECT_STREQ(description, ("Thread tagger:\n" + MainName()).c_str());
    delete[] description;
}

TEST_F(ThreadTest, WorkersAreRegisteredByTheirOwnIdsWhileTheyRun) {
    NThreadTagger* tagger = NThreadTagger::GetInstance();
    Worker workers[3];
    // A null name falls back to "Unnamed Thread".
    const char* names[3] = {"Music Thread", nullptr, "HTTP Thread"};
    SDL_Thread* threads[3];
    for (int index = 0; index < 3; ++index) {
        workers[index].exitCode = 40 + index;
        threads[index] = tagger->CreateThread(Worker::Run, &workers[index], names[index]);
        ASSERT_NE(threads[index], nullptr);
        // Waiting on each worker before creating the next guarantees all three have registered and
        // recorded before any check.
        SDL_SemWait(workers[index].started);
    }
    // The name handed to SDL has a different bracketed suffix from the tagger's, not the thread
    // id.
    EXPECT_STREQ(SDL_GetThreadName(threads[0]), "Music Thread [NQEL 0]");
    EXPECT_STREQ(SDL_GetThreadName(threads[1]), "Unnamed Thread [NQEL 0]");

    std::vector<std::string> expectedNames = {MainName()};
    std::vector<SDL_threadID> ids = {SDL_ThreadID()};
    for (int index = 0; index < 3; ++index) {
        const SDL_threadID id = SDL_GetThreadID(threads[index]);
        ids.push_back(id);
        const std::string name =
            std::string(names[index] != nullptr ? names[index] : "Unnamed Thread") + " [" + std::to_string(id) + "]";
        // True inside each worker, so registration is done before the thread function runs.
        EXPECT_TRUE(workers[index].registeredWhenRun);
        EXPECT_FALSE(workers[index].isMainInside);
        EXPECT_EQ(workers[index].nameInside, NHashedString(name.c_str())) << name;
        EXPECT_EQ(tagger->GetThreadName(id), NHashedString(name.c_str()));
        EXPECT_NE(workers[index].listInside.find(name + " (CURRENT)\n"), std::string::npos) << workers[index].listInside;
        expectedNames.push_back(name);
    }

    // One line per thread, by ascending id, each worker under its own id.
    const std::vector<std::string> lines = Lines(tagger->ListThreads());
    ASSERT_EQ(lines.size(), 4u);
    std::vector<size_t> order = {0, 1, 2, 3};
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ids[a] < ids[b]; });
    for (size_t line = 0; line < 4; ++line) {
        const size_t thread = order[line];
        // Only main carries markers, since it is both main and the thread asking for the listing.
        const std::string expected = expectedNames[thread] + (thread == 0 ? " (MAIN) (CURRENT)" : "");
        EXPECT_EQ(lines[line], expected);
    }
    EXPECT_TRUE(NThreadTagger::HasOtherThreads());

    // Same threads in the same order, without markers, newline-separated and with no trailing
    // newline.
    char* description = NThreadTagger::DescribeThreads();
    std::string expectedDescription = "Thread tagger:";
    for (const size_t thread : order) {
        expectedDescription += "\n" + expectedNames[thread];
    }
    EXPECT_STREQ(description, expectedDescription.c_str());
    delete[] description;

    for (int index = 0; index < 3; ++index) {
        SDL_SemPost(workers[index].release);
        int status = -1;
        SDL_WaitThread(threads[index], &status);
        EXPECT_EQ(status, 40 + index);
        // After joining worker 0, three lines remain. Registration is gone by the time
        // SDL_WaitThread returns.
        EXPECT_EQ(Lines(tagger->ListThreads()).size(), size_t(3 - index));
    }
    EXPECT_FALSE(NThreadTagger::HasOtherThreads());
    EXPECT_STREQ(tagger->ListThreads().c_str(), (MainName() + " (MAIN) (CURRENT)\n").c_str());
}

TEST_F(ThreadTest, QuicklyEndingWorkersLeaveNothingBehind) {
    NThreadTagger* tagger = NThreadTagger::GetInstance();
    std::vector<SDL_Thread*> threads;
    int values[16];
    // Each thread gets its own int, so the statuses can be told apart even when threads end before
    // the test looks.
    for (int index = 0; index < 16; ++index) {
        values[index] = index;
        threads.push_back(tagger->CreateThread(ReturnAtOnce, &values[index], "Quick"));
        ASSERT_NE(threads.back(), nullptr);
    }
    for (int index = 0; index < 16; ++index) {
        int status = -1;
        SDL_WaitThread(threads[index], &status);
        EXPECT_EQ(status, index);
    }
    EXPECT_FALSE(NThreadTagger::HasOtherThreads());
    EXPECT_EQ(Lines(tagger->ListThreads()).size(), 1u);
}

TEST_F(ThreadTest, DescriptionIsCutToItsBuffer) {
    NThreadTagger* tagger = NThreadTagger::GetInstance();
    Worker workers[12];
    SDL_Thread* threads[12];
    const std::string longName(50, 'n');
    for (int index = 0; index < 12; ++index) {
        threads[index] = tagger->CreateThread(Worker::Run, &workers[index], longName.c_str());
        ASSERT_NE(threads[index], nullptr);
        SDL_SemWait(workers[index].started);
    }
    char* description = NThreadTagger::DescribeThreads();
    // Twelve 50-character names make the listing longer than the buffer, so it is cut to
    // kDescribeSize - 1 characters and keeps its header.
    EXPECT_EQ(strlen(description), size_t(NThreadTagger::kDescribeSize - 1));
    EXPECT_EQ(strncmp(description, "Thread tagger:\n", 15), 0);
    delete[] description;
    for (int index = 0; index < 12; ++index) {
        SDL_SemPost(workers[index].release);
        SDL_WaitThread(threads[index], nullptr);
    }
}

TEST_F(ThreadTest, AWorkerMayOutliveTheTagger) {
    Worker first;
    Worker second;
    SDL_Thread* firstThread = NThreadTagger::GetInstance()->CreateThread(Worker::Run, &first, "Late");
    SDL_Thread* secondThread = NThreadTagger::GetInstance()->CreateThread(Worker::Run, &second, "Later");
    ASSERT_NE(firstThread, nullptr);
    ASSERT_NE(secondThread, nullptr);
    SDL_SemWait(first.started);
    SDL_SemWait(second.started);

    NThreadTagger::DestroyInstance();
    // With no tagger, HasOtherThreads is false even while two registered workers still run.
    EXPECT_FALSE(NThreadTagger::HasOtherThreads());
    // One worker ends while no tagger exists at all...
    SDL_SemPost(first.release);
    SDL_WaitThread(firstThread, nullptr);

    // ...the other after a new tagger, which knows only its own main thread.
    NThreadTagger* tagger = NThreadTagger::GetInstance();
    SDL_SemPost(second.release);
    // The new tagger never knew this worker, so its ending leaves the listing with main alone.
    SDL_WaitThread(secondThread, nullptr);
    EXPECT_STREQ(tagger->ListThreads().c_str(), (MainName() + " (MAIN) (CURRENT)\n").c_str());
}

}  // namespace
