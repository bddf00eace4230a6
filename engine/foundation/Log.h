#pragma once
// The engine's log: one plain-text file per run, "Log.txt" in the per-user logs
// folder, re-created by the run's first line and appended to line by line, each
// line echoed to standard output. Lines are "%010.4f: " (seconds on gTimer), the
// text unchanged, then CR LF. There are no levels: nothing at all is written while
// the core's logging switch is off, except what Report is given.
//
// The first line is written to a temporary file beside it, which is renamed
// over the previous run's log only once it holds the line: a full disk never
// costs the old log.
//
// Usage: NLogger::Log("text"), or NLogger::Log(FormatTempString("...", ...)).

#include <cstdio>

struct SDL_mutex;

class NLogger {
public:
    // Created on first use (the logs folder made when missing); deleted in the
    // shutdown order.
    static NLogger* GetInstance();
    static void DestroyInstance();

    // The step every call site performs: when logging is on, update gTimer, then
    // write the text to the file and to standard output.
    static void Log(const char* text);
    // A problem the user must hear of whatever the logging switch says (a file
    // of theirs that could not be read): one line to standard error and, like
    // Log's lines, to the log file.
    static void Report(const char* text);

    // One line to the file, with the time of gTimer's last update. A line that
    // cannot be written is dropped. Always answers true.
    bool LogToFile(const char* text);
    // The same line to standard output; the text is never taken as a format.
    bool LogToConsole(const char* text);
    // Releases a held file handle (every line opens and closes the file itself).
    void Close();

private:
    NLogger();
    ~NLogger();

    bool mFirstLineWritten;
    FILE* mFile;
    SDL_mutex* mLock;
};

// The utility library's build banner, shown with the version information.
const char* GetUtilBanner();
