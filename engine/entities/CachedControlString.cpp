// The cached prompt text of a control (see CachedControlString.h).

#include "engine/entities/CachedControlString.h"

#include "engine/entities/ControlSource.h"

NCachedControlString::NCachedControlString() : bracketed(false) {}

NCachedControlString::~NCachedControlString() {}

void NCachedControlString::OnLanguageChanged() { cachedBinding = NDefinedInput(); }

const NString& NCachedControlString::GetString(bool* outRebuilt)
{
    if (outRebuilt != nullptr)
        *outRebuilt = false;
    // Without a source every control is unbound: the empty binding, which
    // matches the empty cache.
    const NControlSource* source = NControlSource::PeekInstance();
    const NDefinedInput shown = source != nullptr ? source->GetDisplayBinding(groupName, controlName) : NDefinedInput();
    if (shown.Matches(cachedBinding))
        return text;

    cachedBinding = shown;
    if (outRebuilt != nullptr)
        *outRebuilt = true;
    bool isGlyph = false;
    text = source->GetControlDisplayString(isGlyph, groupName, controlName);
    if (isGlyph)
        text = text.ParseImageMarkup();
    else if (bracketed)
        text = NString("[") + text + "]";
    return text;
}
