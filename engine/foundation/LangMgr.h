#pragma once
// Language listeners. Text built from localised strings must be rebuilt when
// the player picks another language: objects that hold such text derive from
// NLangSens, which registers them with NLangMgr for their whole life; whoever
// switches the string tables then calls NLangMgr::NotifyLanguageChanged.
//
// Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

class NLangSens;

class NLangMgr {
public:
    // Created empty on first use.
    static NLangMgr* GetInstance();
    // The notifier, or null; never creates one.
    static NLangMgr* PeekInstance();
    // Deletes the notifier; its listeners are not touched.
    static void DestroyInstance();

    virtual ~NLangMgr();

    // Appends; no check for duplicates.
    void AddListener(NLangSens* listener);
    // Removes the first occurrence; nothing when absent.
    void RemoveListener(NLangSens* listener);
    // Every listener's OnLanguageChanged, in registration order.
    void NotifyLanguageChanged();

    const NUtilVector<NLangSens*>& GetListeners() const { return listeners; }

private:
    NLangMgr() = default;
    NLangMgr(const NLangMgr&) = delete;
    NLangMgr& operator=(const NLangMgr&) = delete;

    NUtilVector<NLangSens*> listeners;  // not owned
};

class NLangSens {
public:
    NLangSens();
    virtual ~NLangSens();
    virtual void OnLanguageChanged() = 0;

private:
    NLangSens(const NLangSens&) = delete;
    NLangSens& operator=(const NLangSens&) = delete;
};
