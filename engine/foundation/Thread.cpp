/*
 * Gives every engine thread a readable name and keeps a registry from SDL thread id to its tag,
 * all under one lazily made SDL mutex. CreateThread holds that lock while SDL starts the thread,
 * waits on a semaphore for the thread to report its own id, registers the tag and only then
 * unlocks. The new thread blocks on the same lock until registration is done, runs its function,
 * then removes and deletes its own tag. The tagger singleton, made by GetInstance, holds the main
 * thread's tag, which only DestroyInstance deletes.
 */
#include "engine/foundation/Thread.h"

#include <SDL_mutex.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Created with the first tagger and kept for the process: a worker that
// outlives a destroyed tagger still takes it to unregister itself.
SDL_mutex* gTaggerLock = nullptr;
// call_once makes the first TaggerLock call create the mutex exactly once, even when several
// threads arrive together.
std::once_flag gTaggerLockOnce;
NThreadTagger* gTagger = nullptr;

SDL_mutex* TaggerLock() {
    std::call_once(gTaggerLockOnce, [] { gTaggerLock = SDL_CreateMutex(); });
    return gTaggerLock;
}

// Handed to the new thread with its tag: SDL fills in a thread's id only once
// the thread runs, so the thread reports its own id to its creator.
struct NThreadStart {
    // Lives on the creator's stack for the length of CreateThread.
    NThreadTag* tag;
    SDL_sem* idReported;
    SDL_threadID threadId;
};

void FormatTagName(NThreadTag* tag, const char* name) {
    // snprintf cuts a long name to fit the 64-byte field, keeping the terminator.
    snprintf(tag->name, sizeof(tag->name), "%s [%lu]", name, static_cast<unsigned long>(tag->threadId));
}

}  // namespace

// The value-initialised tag leaves thread, function and userData null. The main thread is
// whichever thread first calls GetInstance.
NThreadTagger::NThreadTagger() : mMainThreadTag(new NThreadTag()) {
    mMainThreadTag->threadId = SDL_ThreadID();
    FormatTagName(mMainThreadTag, "Main Thread");
    mRegistry.insert(mMainThreadTag, mMainThreadTag->threadId);
}

NThreadTagger::~NThreadTagger() {}

NThreadTagger* NThreadTagger::GetInstance() {
    SDL_mutex* lock = TaggerLock();
    SDL_LockMutex(lock);
    if (gTagger == nullptr) {
        gTagger = new NThreadTagger();
    }
    NThreadTagger* tagger = gTagger;
    SDL_UnlockMutex(lock);
    return tagger;
}

void NThreadTagger::DestroyInstance() {
    SDL_mutex* lock = TaggerLock();
    SDL_LockMutex(lock);
    if (gTagger != nullptr) {
        // The main tag is unregistered before it is deleted, so the registry never points at freed
        // memory.
        gTagger->mRegistry.remove(gTagger->mMainThreadTag->threadId);
        delete gTagger->mMainThreadTag;
        // The tags of workers still running belong to their threads, which delete them.
        gTagger->mRegistry.clear();
        delete gTagger;
        gTagger = nullptr;
    }
    SDL_UnlockMutex(lock);
}

int NThreadTagger::ThreadStart(void* data) {
    NThreadStart* start = static_cast<NThreadStart*>(data);
    NThreadTag* tag = start->tag;
    // After the post the creator may return and its stack frame disappears, so start must not be
    // touched past this point.
    start->threadId = SDL_ThreadID();
    SDL_SemPost(start->idReported);  // the creator owns start from here on

    // Waits until the creator has registered this thread.
    SDL_mutex* lock = TaggerLock();
    // The creator holds this lock from before SDL_CreateThread until registration, so taking it
    // here proves function, userData and the registry entry are set.
    SDL_LockMutex(lock);
    SDL_UnlockMutex(lock);

    const int result = tag->function(tag->userData);

    SDL_LockMutex(lock);
    // The tagger may have been destroyed, or destroyed and made anew, meanwhile.
    if (gTagger != nullptr && gTagger->mRegistry.exists(tag->threadId) &&
        gTagger->mRegistry[tag->threadId] == tag) {
        gTagger->mRegistry.remove(tag->threadId);
    }
    delete tag;
    SDL_UnlockMutex(lock);
    return result;
}

SDL_Thread* NThreadTagger::CreateThread(SDL_ThreadFunction function, void* userData, const char* name) {
    if (name == nullptr) {
        name = "Unnamed Thread";
    }
    SDL_mutex* lock = TaggerLock();
    SDL_LockMutex(lock);

    NThreadTag* tag = new NThreadTag();
    char sdlName[256];
    // This name goes only to SDL; the registry name is formatted later from name and the reported
    // id.
    snprintf(sdlName, sizeof(sdlName), "%s [NQEL %d]", name, 0);

    NThreadStart start = {tag, SDL_CreateSemaphore(0), 0};
    // If the semaphore cannot be made, no thread is started and the cleanup below runs.
    SDL_Thread* thread = start.idReported != nullptr ? SDL_CreateThread(ThreadStart, sdlName, &start) : nullptr;
    if (thread == nullptr) {
        SDL_DestroySemaphore(start.idReported);
        delete tag;
        SDL_UnlockMutex(lock);
        return nullptr;
    }
    // Waiting while holding the lock does not deadlock: the thread posts before it tries to take
    // the lock.
    SDL_SemWait(start.idReported);
    SDL_DestroySemaphore(start.idReported);

    tag->threadId = start.threadId;
    tag->thread = thread;
    tag->function = function;
    tag->userData = userData;
    FormatTagName(tag, name);
    // Keyed by the id the thread reported, the same key ThreadStart uses to remove it.
    mRegistry.insert(tag, tag->threadId);

    SDL_UnlockMutex(lock);
    return thread;
}

bool NThreadTagger::IsMainThread(SDL_threadID threadId) {
    if (threadId == 0) {
        threadId = SDL_ThreadID();
    }
    SDL_mutex* lock = TaggerLock();
    SDL_LockMutex(lock);
    const bool isMain = mMainThreadTag != nullptr && mMainThreadTag->threadId == threadId;
    SDL_UnlockMutex(lock);
    return isMain;
}

NHashedString NThreadTagger::GetThreadName(SDL_threadID threadId) {
    if (threadId == 0) {
        threadId = SDL_ThreadID();
    }
    SDL_mutex* lock = TaggerLock();
    SDL_LockMutex(lock);
    NHashedString name;
    if (mRegistry.exists(threadId)) {
        // An unregistered id leaves the default-constructed name.
        name = NHashedString(mRegistry[threadId]->name);
    }
    SDL_UnlockMutex(lock);
    return name;
}

SDL_threadID NThreadTagger::GetThreadID(const NThreadTag* tag) {
    if (tag == nullptr) {
        return 0;
    }
    SDL_mutex* lock = TaggerLock();
    SDL_LockMutex(lock);
    const SDL_threadID threadId = tag->threadId;
    SDL_UnlockMutex(lock);
    return threadId;
}

NString NThreadTagger::ListThreads() {
    const SDL_threadID current = SDL_ThreadID();
    SDL_mutex* lock = TaggerLock();
    SDL_LockMutex(lock);
    NString list;
    for (NUtilMapIter<NThreadTag*, SDL_threadID> it(mRegistry); it.isValid(); it.next()) {
        const NThreadTag* tag = it.current->value;
        list += tag->name;
        if (tag == mMainThreadTag) {
            list += " (MAIN)";
        }
        if (tag->threadId == current) {
            list += " (CURRENT)";
        }
        list += "\n";
    }
    SDL_UnlockMutex(lock);
    return list;
}

bool NThreadTagger::HasOtherThreads() {
    SDL_mutex* lock = TaggerLock();
    SDL_LockMutex(lock);
    // The main thread's tag counts as one, so more than one entry means a worker is still
    // registered.
    const bool hasOthers = gTagger != nullptr && gTagger->mRegistry.count > 1;
    SDL_UnlockMutex(lock);
    return hasOthers;
}

char* NThreadTagger::DescribeThreads() {
    char* text = new char[kDescribeSize];
    SDL_mutex* lock = TaggerLock();
    SDL_LockMutex(lock);
    if (gTagger == nullptr) {
        snprintf(text, kDescribeSize, "Thread tagger: Shut down.");
    } else {
        int used = snprintf(text, kDescribeSize, "Thread tagger:");
        for (NUtilMapIter<NThreadTag*, SDL_threadID> it(gTagger->mRegistry); it.isValid(); it.next()) {
            if (used >= kDescribeSize - 1) {
                break;  // full: the rest is cut
            }
            // snprintf answers the untruncated length, so used can pass the buffer size; the check
            // at the top of the next step then ends the walk.
            used += snprintf(text + used, size_t(kDescribeSize - used), "\n%s", it.current->value->name);
        }
    }
    SDL_UnlockMutex(lock);
    return text;
}
