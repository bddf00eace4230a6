#pragma once
// Language listeners. Text built from localised strings must be rebuilt when
// the player picks another language: objects that hold such text derive from
// NLangSens, which registers them with NLangMgr for their whole life; whoever
// switches the string tables then calls NLangMgr::NotifyLanguageChanged.
//
// NCachedControlString is the prompt text of a control's binding (a key's
// name, maybe in square brackets, or a controller-button glyph). It rebuilds
// only when the binding to show changes (the player switched devices or
// rebound) or the language changes.
//
// Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/shell/DefinedInput.h"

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

class NCachedControlString : public NLangSens {
public:
    NCachedControlString();
    ~NCachedControlString() override;

    // Forgets the cached binding, so the next GetString rebuilds the text.
    void OnLanguageChanged() override;

    // The text for the binding to show now; rebuilt (and outRebuilt set) only
    // when that binding differs from the cached one.
    const NString& GetString(bool* outRebuilt = nullptr);

    // Set by the owner.
    NHashedString groupName;
    NHashedString controlName;
    bool bracketed;  // plain text is shown as "[text]"

private:
    NString text;
    NDefinedInput cachedBinding;  // the binding the text was built for; empty at first
};
