// Message boxes and the headless switch (see MessageBox.h).

#include "engine/foundation/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/foundation/String.h"

namespace {

std::atomic<bool> gHeadless{false};

bool IsSet(const char* value) {
    return value && value[0] != 0;
}

bool IsHeadlessDriver(const char* driver) {
    return driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
}

// Whether a box could reach a user's screen at all. Without one, SDL would
// fail at best, and on some set-ups fall back to helpers that wait forever.
bool HasDisplay() {
#if defined(__APPLE__) || defined(_WIN32)
    return true;
#else
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = std::getenv("SDL_VIDEODRIVER");
    if (IsHeadlessDriver(driver))
        return false;
    return IsSet(std::getenv("DISPLAY")) || IsSet(std::getenv("WAYLAND_DISPLAY"));
#endif
}

const char* TypeName(int type) {
    switch (type) {
    case MESSAGEBOX_ERROR:
        return "error";
    case MESSAGEBOX_WARNING:
        return "warning";
    case MESSAGEBOX_INFORMATION:
        return "information";
    default:
        return "message";
    }
}

Uint32 TypeFlags(int type) {
    switch (type) {
    case MESSAGEBOX_ERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MESSAGEBOX_WARNING:
        return SDL_MESSAGEBOX_WARNING;
    case MESSAGEBOX_INFORMATION:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

// One line to the log (while logging is on) and to standard error (always,
// so a test or CI log shows it).
void ReportLine(const NString& line) {
    NLogger::Log(line.c_str());
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The box's text for a run nobody watches.
void ReportInsteadOfBox(const char* message, const char* title, int type) {
    ReportLine(NString("Message box (") + TypeName(type) + ") \"" + title + "\": " + message);
}

}  // namespace

void NSetHeadless(bool headless) {
    gHeadless.store(headless);
}

bool NIsHeadless() {
    if (gHeadless.load())
        return true;
    const char* variable = std::getenv("QV_HEADLESS");
    return variable && std::strcmp(variable, "1") == 0;
}

void ShowMessageBox(const char* message, const char* title, int type) {
    if (!message || !title)
        return;
    if (NIsHeadless() || !HasDisplay()) {
        ReportInsteadOfBox(message, title, type);
        return;
    }
    if (SDL_ShowSimpleMessageBox(TypeFlags(type), title, message, nullptr) != 0) {
        ReportInsteadOfBox(message, title, type);
        ReportLine(NString("The message box could not be shown: ") + SDL_GetError());
    }
}
