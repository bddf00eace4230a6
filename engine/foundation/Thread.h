#pragma once
// Named threads. Every thread the engine starts goes through
// NThreadTagger::CreateThread, which registers it under its SDL thread id from
// before its function runs until the function returns. The main thread is
// registered by the first GetInstance. The shutdown waits until only the main
// thread is left (HasOtherThreads), and the console lists the registry.
//
// Every registry read and write holds one process-wide lock.

#include <SDL_thread.h>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"

struct NThreadTag {
    static constexpr int kNameSize = 64;

    SDL_threadID threadId;
    SDL_Thread* thread;  // null for the main thread
    SDL_ThreadFunction function;
    void* userData;
    char name[kNameSize];  // "<name> [<thread id>]"
};

class NThreadTagger {
public:
    // Created on first use, which registers the calling thread as the main thread.
    static NThreadTagger* GetInstance();
    static void DestroyInstance();

    // Starts an SDL thread running function(userData) under name ("Unnamed
    // Thread" when null); answers its handle, or null when SDL cannot start it.
    // The caller waits for or detaches the thread as with SDL_CreateThread.
    SDL_Thread* CreateThread(SDL_ThreadFunction function, void* userData, const char* name);

    // threadId 0 stands for the calling thread.
    bool IsMainThread(SDL_threadID threadId);
    // The registered name, or the default name for an unregistered thread.
    NHashedString GetThreadName(SDL_threadID threadId);
    SDL_threadID GetThreadID(const NThreadTag* tag);

    // One line per registered thread, by ascending id: name, " (MAIN)" for the
    // main thread, " (CURRENT)" for the calling thread, "\n".
    NString ListThreads();

    // False when no tagger exists; else true while a worker is registered.
    static bool HasOtherThreads();
    // A new[] text of kDescribeSize bytes (release it with delete[]):
    // "Thread tagger:" and "\n" + name per registered thread, or
    // "Thread tagger: Shut down." when no tagger exists. Cut to fit.
    static constexpr int kDescribeSize = 512;
    static char* DescribeThreads();

private:
    NThreadTagger();
    ~NThreadTagger();
    static int ThreadStart(void* data);

    NUtilMap<NThreadTag*, SDL_threadID> mRegistry;
    NThreadTag* mMainThreadTag;
};
