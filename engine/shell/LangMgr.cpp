// The language-change notifier and the cached prompt text of a control.

#include "engine/shell/LangMgr.h"

#include "engine/shell/ControlConfig.h"

namespace {

// The notifier lives here from the first GetInstance until DestroyInstance; PeekInstance reads it
// without ever creating one.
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
    delete gLangMgr;
    // Nulled so that a later PeekInstance, as in a listener's destructor, finds no notifier
    // instead of a deleted one.
    gLangMgr = nullptr;
}

NLangMgr::~NLangMgr() {}

void NLangMgr::AddListener(NLangSens* listener) { listeners.push(listener); }

void NLangMgr::RemoveListener(NLangSens* listener) { listeners.eraseElement(listener); }

void NLangMgr::NotifyLanguageChanged()
{
    // Listeners are called in registration order, so one added twice is notified twice.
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

NCachedControlString::NCachedControlString() : bracketed(false) {}

NCachedControlString::~NCachedControlString() {}

// Emptying the cached binding means the next GetString fails its match and rebuilds the text.
void NCachedControlString::OnLanguageChanged() { cachedBinding = NDefinedInput(); }

const NString& NCachedControlString::GetString(bool* outRebuilt)
{
    if (outRebuilt != nullptr)
        *outRebuilt = false;
    NControlConfig* config = NControlConfig::GetInstance();
    const NDefinedInput shown = config->GetDisplayBinding(groupName, controlName);
    // If the binding is the same as at the last build, the cached text is returned without asking
    // for the display string.
    if (shown.Matches(cachedBinding))
        return text;

    cachedBinding = shown;
    if (outRebuilt != nullptr)
        *outRebuilt = true;
    bool isGlyph = false;
    text = config->GetControlDisplayString(isGlyph, groupName, controlName);
    // Glyph text goes through image markup and is never bracketed; plain text such as "Space"
    // becomes "[Space]" when bracketed is set.
    if (isGlyph)
        text = text.ParseImageMarkup();
    else if (bracketed)
        text = NString("[") + text + "]";
    return text;
}
