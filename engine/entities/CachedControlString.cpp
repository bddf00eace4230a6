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
    const NControlSource& source = NControlSource::Get();
    // The binding to show is fetched on every call; text is rebuilt only when it no longer matches
    // the one cached.
    const NDefinedInput shown = source.GetDisplayBinding(groupName, controlName);
    if (shown.Matches(cachedBinding))
        return text;

    // The binding is cached before the text is built, so the next call with the same binding
    // returns this text.
    cachedBinding = shown;
    if (outRebuilt != nullptr)
        *outRebuilt = true;
    bool isGlyph = false;
    text = source.GetControlDisplayString(isGlyph, groupName, controlName);
    if (isGlyph)
        text = text.ParseImageMarkup();
    else if (bracketed)
        text = NString("[") + text + "]";
    return text;
}
