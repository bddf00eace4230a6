#pragma once
// NCachedControlString: the prompt text of a control's binding (a key's name,
// maybe in square brackets, or a controller-button glyph). It rebuilds only
// when the binding to show changes (the player switched devices or rebound)
// or the language changes.
//
// Main thread only.

#include "engine/foundation/DefinedInput.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/LangMgr.h"
#include "engine/foundation/String.h"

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
