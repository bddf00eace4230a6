// Dialogue text substitution: bracket spans with values from the entities'
// data and the string tables, brace spans with glyphs and control bindings.

#include <cmath>

#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/dialogue/DialogText.h"
#include "engine/entities/ControlSource.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LocProxyComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"

namespace {

// One part of the "time" format: its key in the "DialogHints" section of the
// "General" strings, and the format used when the string is not a single
// integer conversion.
struct TimeHint {
    const char* key;
    const char* builtIn;
};

// These built-in formats are used when the "General" string is not one integer conversion.
const TimeHint kHoursHint = {"Hours", "%d:"};
const TimeHint kMinutesHint = {"Minutes", "%02d:"};
const TimeHint kSecondsHint = {"Seconds", "%02d"};

NString FormatTimePart(const TimeHint& hint, int value)
{
    static const NHashedString GeneralFile("General");
    static const NHashedString HintsSection("DialogHints");
    const NString format = NLocMgr::GetInstance()->GetString(GeneralFile, HintsSection, NHashedString(hint.key));
    // A string from the tables is used only when it holds exactly one integer conversion.
    if (IsSingleValueFormat(format.c_str(), DialogValueKind::Integer))
        return FormatCheckedInt(format.c_str(), value);
    // This log line is written at every fallback, not once per advance.
    NLogger::Log(FormatTempString("DialogHints %s: '%s' is not one integer conversion; '%s' is used", hint.key,
                                  format.c_str(), hint.builtIn));
    return FormatCheckedInt(hint.builtIn, value);
}

// Whole hours, then minutes and seconds modulo 60, each through its hint;
// false for a value no integer can hold.
bool FormatDuration(float seconds, NString& out)
{
    // The range check comes before any int conversion, so only values an int can hold are
    // converted.
    if (!std::isfinite(seconds) || seconds < -2147483648.0f || seconds >= 2147483648.0f)
        return false;
    // For example, 3725 seconds gives hours int(1.03) = 1, minutes 62 % 60 = 2 and seconds 3725 %
    // 60 = 5, which is "1:02:05" with the built-in formats.
    out = FormatTimePart(kHoursHint, int(seconds / 60.0f / 60.0f));
    out += FormatTimePart(kMinutesHint, int(seconds / 60.0f) % 60);
    out += FormatTimePart(kSecondsHint, int(seconds) % 60);
    return true;
}

}  // namespace

void NDialogProviderComponent::SubstituteDialogVars(NString& text)
{
    // Values come through the consumer: without one no span is replaced and
    // the scan goes on after each.
    const bool linked = consumer.Get() != nullptr;
    int position = 0;
    for (;;) {
        // Each scan resumes after the last replacement, so replaced text is never scanned again.
        const int open = FindOutsideGlyphs(text, "[", position);
        if (open < 0)
            break;
        const int close = FindOutsideGlyphs(text, "]", open);
        if (close < 0)
            break;
        // Without a consumer, each span is kept and the scan moves on past its "]".
        if (!linked) {
            position = close + 1;
            continue;
        }
        const NString inside = text.Mid(open + 1, close - open - 1);
        // The first colon splits the span: "[a:b:c]" has the key "a" and the format "b:c".
        const int colon = inside.Find(":");
        const NString key = colon >= 0 ? inside.Left(colon) : inside;
        const NString format = colon >= 0 ? inside.Mid(colon + 1, inside.Length()) : NString();
        const NString replacement = ReplaceSpan(key, format);
        // For example, "[gold]" at offset 4 replaced by "12" continues the scan at offset 6.
        text = SpliceText(text, open, close - open + 1, replacement);
        // What was put in is not read again.
        position = open + replacement.Length();
    }
    // Markup is expanded after the bracket spans, so braces produced by a replacement are expanded
    // too.
    ExpandDialogMarkup(text);
}

NString NDialogProviderComponent::ReplaceSpan(const NString& key, const NString& format)
{
    NString placeholder("['");
    placeholder += key;
    placeholder += "' not found]";

    // "loc" is matched without regard to case and needs a loc-proxy on the owner; without one the
    // placeholder stays.
    if (format.EqualsNoCase("loc")) {
        NEntity* entity = GetOwner();
        const NLocProxyComponent* proxy = entity != nullptr ? entity->GetComponent<NLocProxyComponent>() : nullptr;
        if (proxy == nullptr)
            return placeholder;
        const NHashedString keyName(key.c_str());
        return NLocMgr::GetInstance()->GetString(GetDialogLocFile(), proxy->GetSection(keyName), keyName);
    }

    GenericData value;
    // Values are resolved with this provider as self and the consumer as context.
    NLogicCore::ParseLiteral(GetHandle(), consumer, key, value);
    // kind selects the wording of the log line when a format is rejected.
    DialogValueKind kind = DialogValueKind::Integer;
    switch (value.type) {
    case GenericData::TYPE_INT:
        if (format.EqualsNoCase("roman"))
            return ToRomanNumeral(value.data.intValue);
        if (format.IsEmpty())
            return FormatCheckedInt("%d", value.data.intValue);
        if (IsSingleValueFormat(format.c_str(), kind))
            return FormatCheckedInt(format.c_str(), value.data.intValue);
        // A rejected format falls through to the log line and the placeholder.
        break;
    case GenericData::TYPE_FLOAT: {
        kind = DialogValueKind::Float;
        if (format.EqualsNoCase("time")) {
            NString duration;
            if (FormatDuration(value.data.floatValue, duration))
                return duration;
            NLogger::Log(FormatTempString("Dialog '%s': [%s:time] of %g is no duration; the placeholder stays",
                                          GetLogName().c_str(), key.c_str(), double(value.data.floatValue)));
            return placeholder;
        }
        if (format.IsEmpty())
            return FormatCheckedFloat("%f", value.data.floatValue);
        if (IsSingleValueFormat(format.c_str(), kind))
            return FormatCheckedFloat(format.c_str(), value.data.floatValue);
        break;
    }
    case GenericData::TYPE_BOOL:
        // Booleans ignore the format.
        return value.data.boolValue != 0 ? "true" : "false";
    case GenericData::TYPE_STRING:
        return value.data.stringValue;
    case GenericData::TYPE_HASHEDSTRING:
        return NameText(value.data.hashedValue);
    // Any other value type, including an unresolved key, leaves the placeholder.
    default:
        return placeholder;
    }
    NLogger::Log(FormatTempString("Dialog '%s': the format '%s' of [%s] is not one %s conversion; the placeholder "
                                  "stays",
                                  GetLogName().c_str(), format.c_str(), key.c_str(),
                                  kind == DialogValueKind::Integer ? "integer" : "float"));
    return placeholder;
}

void NDialogProviderComponent::ExpandDialogMarkup(NString& text)
{
    static const NHashedString ImageName("img");
    // glyph records that an img span was expanded, and it is also passed on to the binding lookup.
    bool glyph = false;
    int position = 0;
    for (;;) {
        const int open = FindOutsideGlyphs(text, "{", position);
        if (open < 0)
            break;
        // The closing brace is searched only after the opening one.
        const int close = FindOutsideGlyphs(text, "}", open + 1);
        if (close < 0)
            break;
        const NString inside = text.Mid(open + 1, close - open - 1);
        const int colon = inside.Find(":");
        // A span with no colon looks up an empty group and control.
        const NString left = colon >= 0 ? inside.Left(colon) : NString();
        const NString right = colon >= 0 ? inside.Mid(colon + 1, inside.Length()) : NString();
        NString replacement;
        if (colon >= 0 && NHashedString(left.c_str()) == ImageName) {
            // "{img:set:glyph}"; without the second ':' it names no glyph.
            if (right.Find(":") >= 0) {
                // For example, "{img:set}" has no second colon, so the empty replacement just
                // removes the span.
                replacement = "<img>";
                replacement += right;
                replacement += "<img>";
                glyph = true;
            }
        } else {
            // Every span that is not an img span goes to the binding lookup.
            const NHashedString group = colon >= 0 ? NHashedString(left.c_str()) : NHashedString();
            const NHashedString control = colon >= 0 ? NHashedString(right.c_str()) : NHashedString();
            replacement = NControlSource::Get().GetControlDisplayString(glyph, group, control);
        }
        text = SpliceText(text, open, close - open + 1, replacement);
        // The scan resumes after the replacement, so it is not read again.
        position = open + replacement.Length();
    }
    // Image markup is parsed only when this pass produced an img span.
    if (glyph)
        text = TransformPlainRuns(text, &NString::ParseImageMarkup);
}
