#pragma once
// What the game benchmarks share: starting the whole game in a throwaway
// per-user folder (so no real settings are read or written), with the packs
// taken from the program's own folder, dummy audio and a windowed size of
// their choosing. They run under an X server (xvfb-run).

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/foundation/MessageBox.h"
#include "game/app/QuorvaneGame.h"

// Every frame a sixtieth of a second, whatever the machine's speed.
class BenchFrameClock : public NFrameClock {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    void Restart() override { elapsed = 0.0f; }
    void Update() override { elapsed += kFrameSeconds; }
    float GetElapsedSeconds() const override { return elapsed; }
    float GetDeltaSeconds() const override { return kFrameSeconds; }

private:
    float elapsed = 0.0f;
};

// The started game, or null after a line on stderr naming the benchmark.
inline QuorvaneGame* StartBenchGame(const char* benchName, int width, int height)
{
    if (getenv("DISPLAY") == nullptr) {
        fprintf(stderr, "%s needs an X display (run it under xvfb-run)\n", benchName);
        return nullptr;
    }
    std::string userHome = std::string("/tmp/") + benchName + "-XXXXXX";
    if (mkdtemp(userHome.data()) == nullptr) {
        fprintf(stderr, "%s: no temporary folder\n", benchName);
        return nullptr;
    }
    setenv("HOME", userHome.c_str(), 1);
    setenv("XDG_DATA_HOME", (userHome + "/data").c_str(), 1);
    unsetenv("QV_RESOURCE_DIR");  // the packs beside the program
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    NSetHeadless(true);
    const std::string configFolder = userHome + "/data/YOTL/Mighty Leap Quest/Config";
    std::error_code error;
    std::filesystem::create_directories(configFolder, error);
    if (error) {
        fprintf(stderr, "%s: cannot make %s\n", benchName, configFolder.c_str());
        return nullptr;
    }
    std::ofstream(configFolder + "/Config.ini")
        << "[Video]\r\nWidthWindowed: " << width << "\r\nHeightWindowed: " << height
        << "\r\nFullscreen: false\r\nFullscreenWindowed: false\r\nVSync: false\r\n";

    QuorvaneGame* game = QuorvaneGame::GetInstance();
    game->preinit();
    game->init();
    if (game->StartFailed()) {
        fprintf(stderr, "%s: the game did not start\n", benchName);
        return nullptr;
    }
    return game;
}

// Shuts the game down and removes the folder StartBenchGame made (HOME).
inline void FinishBenchGame(QuorvaneGame* game)
{
    const char* home = getenv("HOME");
    const std::string userHome = home != nullptr ? home : "";
    game->Shutdown();
    // Out of the core slot before the bench's own part of it is destroyed.
    NCore::SetInstance(nullptr);
    delete game;
    std::error_code error;
    if (userHome.rfind("/tmp/", 0) == 0)
        std::filesystem::remove_all(userHome, error);
}

// The middle value (the upper of the two middle ones), 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
