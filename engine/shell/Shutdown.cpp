// The end of the run: NBaseGame::Shutdown saves what the user changed
// ("Config.ini", the bindings, the console history), stops audio, waits for
// the worker threads and then tears the engine down in a fixed order.

#include "engine/shell/Shutdown.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

#include "engine/audio/AudioMgr.h"
#include "engine/collision/GameOctree.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/Http.h"
#include "engine/foundation/LangMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MessageBox.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Thread.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/Timer.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/GlyphSet.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/BaseGame.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/InputRecorder.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/Window.h"

// ============================================================================
// Shutdown
// ============================================================================

void NBaseGame::Shutdown()
{
    NShaderMgr::GetInstance()->FlushAllParams();
    NSteamworks::GetInstance()->Shutdown();
    DestroyListedEntities(false);
    DestroyMappedEntities(false);
    ReleaseEngineAssets();

    delete[] frameTimes;
    frameTimes = nullptr;
    delete[] stepNums;
    stepNums = nullptr;

    // The initial set-up is offered on the first run only.
    if (showInitialSetup && !startFailed)
        showInitialSetup = false;

    // After a failed start nothing was loaded that could be saved: the
    // user's files stay as they are.
    if (!startFailed) {
        char folder[kMaxPathBufferSize];
        GetUserFolderPath(folder, sizeof(folder), GetLocalAppDataPathName(), GetConfigFolderName(), true);
        NConfigFile::Save((NString(folder) + GetPreferencesFileName()).c_str());
        NControlConfig::GetInstance()->SaveBindings((NString(folder) + GetControlBindingsFileName()).c_str());
        console.SaveHistory((NString(folder) + GetConsoleMemoryFileName()).c_str());
    }

    if (NAudioMgr* audio = NAudioMgr::PeekInstance())
        audio->Shutdown();
    NLogger::GetInstance()->Close();

    WaitForWorkerThreads();
    // The renderer and its graph go next.
    finalSetterPass = nullptr;
    finalPass = nullptr;
    RunEngineShutdown();

    delete window;
    window = nullptr;
}

bool NBaseGame::WaitForWorkerThreads()
{
    NHiResTimer timer;
    timer.Start();
    bool shown = false;
    for (;;) {
        if (!NHTTPClient::HasActiveThreads() && !NThreadTagger::HasOtherThreads())
            return shown;
        // After the warning the shutdown goes on whatever the threads do.
        if (shown)
            return shown;
        timer.Update();
        if (deadlockCheckTime > 0.0f && timer.GetElapsedSeconds() > deadlockCheckTime) {
            char* threads = NThreadTagger::DescribeThreads();
            NString message("Possible deadlock waiting for threads to shut down.");
            message += FormatTempString("\n\nHTTP manager: Waiting for %d threads.\n\n%s",
                                        int(NHTTPClient::GetActiveThreadCount()), threads);
            delete[] threads;
            ShowMessageBox(message.c_str(), GetProjectName(), MESSAGEBOX_WARNING);
            shown = true;
        }
        SDL_Delay(0);
    }
}

// ============================================================================
// Teardown
// ============================================================================

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define QV_LEAK_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_LEAK_CHECKED_BUILD 1
#endif
#endif

#if defined(QV_LEAK_CHECKED_BUILD)
int KeepLibraryMapped(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
    return 0;
}
#endif

// SDL_Quit closes the display and unloads what it loaded (the GL driver, D-Bus).
// What those libraries keep for the process until it exits would then belong
// to no library, and the leak checker could no longer tell it from the
// engine's own leaks. In leak-checked builds a reference of ours keeps every
// loaded library mapped until the process ends.
void KeepLoadedLibrariesMapped()
{
#if defined(QV_LEAK_CHECKED_BUILD)
    dl_iterate_phdr(KeepLibraryMapped, nullptr);
#endif
}

}  // namespace

NShutdown::NShutdown()
{
    // The start-up registers its creators and handlers afresh; the queues
    // hold handles, which go before the handle table.
    ClearComponentCreators();
    ClearLogicActions();
    NSerialResource::DestroyInstance();
    NDefMgr::DestroyInstance();
    NMenuMgr::DestroyInstance();
    NGameOctree::DestroyInstance();
    NGlyphSetMgr::DestroyInstance();
    // Objects destroyed from here on no longer unregister their handles, and
    // nothing brings the table back.
    NHandleTable::SetTeardown(true);
    NHandleTable::DestroyInstance();
    NGLObjMgr::DestroyInstance();
    NRenderer::DestroyInstance();
    NAudioMgr::DestroyInstance();
    NStringMgr::DestroyInstance();
    NInputRecorder::DestroyInstance();
    NTickableManager::DestroyInstance();
    NControlConfig::DestroyInstance();
    NInputHandler::DestroyInstance();
    CloseOpenDevices();
    NTexMgr::DestroyInstance();
    NShaderMgr::DestroyInstance();
    NStreamMgr::DestroyInstance();
    NSubroutineMgr::DestroyInstance();
    // A line logged after this would make a new logger, whose first line
    // starts "Log.txt" afresh and loses the whole run's log: logging ends here.
    if (NCore* core = NCore::PeekInstance())
        core->SetDoLogging(false);
    NLogger::DestroyInstance();
    NLocMgr::DestroyInstance();
    NLangMgr::DestroyInstance();
    NSteamworks::DestroyInstance();
    NThreadTagger::DestroyInstance();
    KeepLoadedLibrariesMapped();
    SDL_Quit();
    // Last: the destructors above still read and make hashed names, and a
    // name made after the table went would build a new one that nothing frees.
    // Test programs that start the game again in the same process keep it
    // (QV_TEST_KEEP_NAMES, test-only): the names the code holds in statics
    // would otherwise name nothing in the next start.
    if (getenv("QV_TEST_KEEP_NAMES") == nullptr)
        NHashedString::DestroyHashedStringTable();
}

void RunEngineShutdown()
{
    NShutdown* shutdown = new NShutdown();
    delete shutdown;
}
