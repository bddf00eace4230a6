// The language-change notifier and its listeners.

#include "engine/foundation/LangMgr.h"

namespace {

// Created by GetInstance and freed only by DestroyInstance. PeekInstance reads it without creating
// one, which lets late destructors avoid bringing a notifier back.
NLangMgr* gLangMgr = nullptr;

}  // namespace

// ============================================================================
// Notifier
// ============================================================================

NLangMgr* NLangMgr::GetInstance()
{
    if (gLangMgr == nullptr)
        gLangMgr = new NLangMgr();
    return gLangMgr;
}

NLangMgr* NLangMgr::PeekInstance() { return gLangMgr; }

void NLangMgr::DestroyInstance()
{
    // Listeners still registered are not told and are not deleted. Their destructors then find a
    // null notifier through PeekInstance and skip removal.
    delete gLangMgr;
    gLangMgr = nullptr;
}

NLangMgr::~NLangMgr() {}

void NLangMgr::AddListener(NLangSens* listener) { listeners.push(listener); }

void NLangMgr::RemoveListener(NLangSens* listener) { listeners.eraseElement(listener); }

void NLangMgr::NotifyLanguageChanged()
{
    // Listeners are called by index in registration order, and count is re-read on every step.
    for (uint32_t i = 0; i < listeners.count; ++i)
        listeners[i]->OnLanguageChanged();
}

// ============================================================================
// Listeners
// ============================================================================

NLangSens::NLangSens() { NLangMgr::GetInstance()->AddListener(this); }

NLangSens::~NLangSens()
{
    // The notifier may already be gone late in the shutdown.
    if (NLangMgr* manager = NLangMgr::PeekInstance())
        manager->RemoveListener(this);
}
