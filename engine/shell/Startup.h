#pragma once
// The process preparation that opens every run (NStartup) and the pieces of
// the start-up sequence that stand on their own: SDL's start, the text of the
// start-up warning box and the renderer callbacks the start-up installs.
// The three stages themselves are NBaseGame::preinit, init and postinit
// (Startup.cpp).

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

// Created once at the start of pre-initialisation and deleted at once; its
// constructor makes the resources folder the working folder and the first
// data source, starts SDL and the global timer.
class NStartup {
public:
    NStartup();
    ~NStartup() {}

private:
    NStartup(const NStartup&) = delete;
    NStartup& operator=(const NStartup&) = delete;
};

// Starts SDL's sub-systems one by one, so that one that fails here (no audio
// device driver, no joystick support) costs only itself; each failure is
// logged and written to standard error, since logging is still off this
// early. Answers the SDL_INIT_* bits of the sub-systems that started.
uint32_t InitSDLSubsystems();

// The warning box's text from the "General" strings of the section: the
// section's "Header", two line feeds, one line per warning id (the id is the
// key), a line feed and the section's "Footer".
NString BuildInitWarningText(NHashedString section, const NUtilVector<NHashedString>& warningIds);

// Renderer callbacks: each forwards to the game object's hook.
void PreResetRendererCallback();
void PostResetRendererCallback();
void LostDeviceCallback();
