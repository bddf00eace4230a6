#include "engine/foundation/Log.h"

#include <SDL_mutex.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Timer.h"

namespace {

std::atomic<NLogger*> gLogger{nullptr};
// Worker threads log too: the first line may come from any of them.
std::mutex gLoggerCreation;

const char kLogFileName[] = "Log.txt";

// "%010.4f: " from gTimer's seconds at its last update.
void FormatLinePrefix(char (&prefix)[64]) {
    snprintf(prefix, sizeof(prefix), "%010.4f: ", double(gTimer.GetElapsedSeconds()));
}

// The logs folder of the current core, made when missing; false without a core
// or a per-user folder.
bool GetLogsFolder(char* outPath, size_t outSize) {
    const NCore* core = NCore::GetInstance();
    if (core == nullptr) {
        return false;
    }
    return GetUserFolderPath(outPath, outSize, core->GetLocalAppDataPathName(), core->GetLogsFolderName(), true);
}

// The prefixed line; false when it did not reach the file.
bool WriteLine(FILE* file, const char* text) {
    char prefix[64];
    FormatLinePrefix(prefix);
    fwrite(prefix, 1, strlen(prefix), file);
    fwrite(text, 1, strlen(text), file);
    fwrite("\r\n", 1, 2, file);
    return fflush(file) == 0 && ferror(file) == 0;
}

// The run's first line as the whole of a new log at path. The previous log
// is replaced only once the new one holds the line. The temporary file's name
// is the run's own: two programs of one user starting together each write
// their own.
bool StartLogFile(const std::string& path, const char* text) {
    std::string tempPath = path + ".XXXXXX";
    const int descriptor = mkstemp(tempPath.data());
    if (descriptor < 0) {
        return false;
    }
    FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
        unlink(tempPath.c_str());
        return false;
    }
    const bool written = WriteLine(file, text);
    if (fclose(file) == 0 && written && rename(tempPath.c_str(), path.c_str()) == 0) {
        return true;
    }
    unlink(tempPath.c_str());
    return false;
}

}  // namespace

NLogger::NLogger() : mFirstLineWritten(false), mFile(nullptr), mLock(SDL_CreateMutex()) {
    char folder[kMaxPathBufferSize];
    GetLogsFolder(folder, sizeof(folder));
}

NLogger::~NLogger() {
    Close();
    SDL_DestroyMutex(mLock);
}

NLogger* NLogger::GetInstance() {
    NLogger* logger = gLogger.load();
    if (logger != nullptr) {
        return logger;
    }
    std::lock_guard<std::mutex> guard(gLoggerCreation);
    logger = gLogger.load();
    if (logger == nullptr) {
        logger = new NLogger();
        gLogger.store(logger);
    }
    return logger;
}

void NLogger::DestroyInstance() {
    std::lock_guard<std::mutex> guard(gLoggerCreation);
    delete gLogger.exchange(nullptr);
}

void NLogger::Log(const char* text) {
    NCore* core = NCore::GetInstance();
    if (core == nullptr || !core->DoLogging()) {
        return;
    }
    gTimer.Update();
    NLogger* logger = GetInstance();
    // Creating the logger may take long enough for logging to be switched off.
    core = NCore::GetInstance();
    if (core == nullptr || !core->DoLogging()) {
        return;
    }
    logger->LogToFile(text);
    logger->LogToConsole(text);
}

void NLogger::Report(const char* text) {
    if (text == nullptr) {
        return;
    }
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    if (NCore::GetInstance() == nullptr) {
        return;
    }
    gTimer.Update();
    GetInstance()->LogToFile(text);
}

bool NLogger::LogToFile(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    SDL_LockMutex(mLock);
    char folder[kMaxPathBufferSize];
    if (GetLogsFolder(folder, sizeof(folder))) {
        const std::string path = std::string(folder) + kLogFileName;
        if (!mFirstLineWritten) {
            // Until a first line is on disk, every line tries again to start
            // the file: a later line must not append to the previous run's log.
            mFirstLineWritten = StartLogFile(path, text);
        } else if (FILE* file = fopen(path.c_str(), "ab")) {
            WriteLine(file, text);
            fclose(file);
        }
    }
    SDL_UnlockMutex(mLock);
    return true;
}

bool NLogger::LogToConsole(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    SDL_LockMutex(mLock);
    char prefix[64];
    FormatLinePrefix(prefix);
    fputs(prefix, stdout);
    fputs(text, stdout);
    fputs("\r\n", stdout);
    fflush(stdout);
    SDL_UnlockMutex(mLock);
    return true;
}

void NLogger::Close() {
    SDL_LockMutex(mLock);
    if (mFile != nullptr) {
        fclose(mFile);
        mFile = nullptr;
    }
    SDL_UnlockMutex(mLock);
}

const char* GetUtilBanner() { return "YOTL Util:  _NQEL _FINALRELEASE _PLAT_MAC\r\n"; }
