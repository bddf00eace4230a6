#pragma once
// A fixture for tests that run the start-up: a temporary resources folder
// (QV_RESOURCE_DIR) and a temporary per-user folder with "Config/" and
// "Mods/", message boxes headless, and the singletons the start-up makes
// destroyed again at the end.

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/MessageBox.h"
#include "engine/foundation/PackFile.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/renderer/Renderer.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "engine/shell/tests/ShellTestSupport.h"

// Writes the bytes as the whole file; whether it was written.
inline bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    return bool(file);
}

// A pack of (name, bytes) entries.
inline bool WritePack(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    NPackFile pack;
    if (!pack.Create(path.c_str()))
        return false;
    for (const auto& entry : entries) {
        if (!pack.AddData(entry.first.c_str(), entry.second.data(), uint32_t(entry.second.size())))
            return false;
    }
    return pack.Close();
}

// A resources folder and a per-user folder of their own; the working folder
// comes back at the end (the start-up moves it to the resources folder).
class StartupFolderTest : public GameObjectTest {
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        char* working = getcwd(nullptr, 0);
        savedWorkingFolder = working != nullptr ? working : ".";
        free(working);
        resources = temp.path + "/resources/";
        userFolder = temp.path + "/data/YOTL/YOTL Base Game/";
        mkdir(resources.c_str(), 0700);
        std::system(("mkdir -p '" + userFolder + "Config' '" + userFolder + "Mods'").c_str());
        setenv("QV_RESOURCE_DIR", resources.c_str(), 1);
        setenv("HOME", temp.path.c_str(), 1);
        setenv("XDG_DATA_HOME", (temp.path + "/data").c_str(), 1);
        NSetHeadless(true);
    }

    void TearDown() override
    {
        if (chdir(savedWorkingFolder.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << savedWorkingFolder;
        unsetenv("QV_RESOURCE_DIR");
        NSubroutineMgr::DestroyInstance();
        NRenderer::DestroyInstance();
        NSteamworks::DestroyInstance();
        NLocMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        NConfigFile::Clear();
        GameObjectTest::TearDown();
        NLogger::DestroyInstance();
        SDL_Quit();
    }

    programtest::TempFolder temp;
    std::string savedWorkingFolder;
    std::string resources;
    std::string userFolder;
};
