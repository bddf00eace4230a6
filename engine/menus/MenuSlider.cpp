// Sliders and configuration sliders (see MenuSlider.h).

#include "engine/menus/MenuSlider.h"

#include <cmath>
#include <cstdio>

#include "engine/menus/MenusHost.h"
#include "engine/renderer/Font.h"

namespace {

// Left end, six middle pieces, right end.
const char* const kTrackMarkup =
    "<img>ui:s_l<img><img>ui:s_m<img><img>ui:s_m<img><img>ui:s_m<img><img>ui:s_m<img><img>ui:s_m<img>"
    "<img>ui:s_m<img><img>ui:s_r<img>";
const char* const kKnobMarkup = "<img>ui:s_b<img>";
// Tells a snap point ahead of a step from one the step already stands on.
constexpr float kSnapAhead = 0.0001f;

}  // namespace

// ============================================================================
// NMenuSlider
// ============================================================================

NMenuSlider::NMenuSlider()
    : minimum(0.0f),
      maximum(1.0f),
      stepFraction(0.05f),
      trackText(NString(kTrackMarkup).ParseImageMarkup()),
      knobText(NString(kKnobMarkup).ParseImageMarkup()),
      dragPosition(0.0f),
      knobPosition(0.0f)
{
    // Marks the widget as a slider for code that switches on its kind.
    kind = MenuButtonKind_Slider;
}

float NMenuSlider::RangeFraction(float value) const
{
    const float range = maximum - minimum;
    // With a range of 0 to 10, the value 2.5 gives 0.25; values outside the range give fractions
    // outside 0 to 1.
    return range != 0.0f ? (value - minimum) / range : 0.0f;
}

float NMenuSlider::GetKnobWidth()
{
    // Without a font the knob has no width, so its centre can travel the whole track.
    if (font == nullptr)
        return 0.0f;
    float knobWidth = 0.0f;
    float knobHeight = 0.0f;
    font->MeasureString(knobText.c_str(), knobText.CharCount(), &knobWidth, &knobHeight, textScale, textScale, 0.0f,
                        0.0f, knobText.Length());
    return knobWidth;
}

void NMenuSlider::Measure(float& outWidth, float& outHeight, float scale)
{
    // Without a font the outputs keep whatever the caller passed in.
    if (font == nullptr)
        return;
    font->MeasureString(trackText.c_str(), trackText.CharCount(), &outWidth, &outHeight, scale, scale, 0.0f, 0.0f,
                        trackText.Length());
}

void NMenuSlider::UpdateKnob(int mode)
{
    const float knob = GetKnobWidth();
    // The knob's centre runs from knob / 2 to width - knob / 2, so this is the distance it can
    // move.
    const float travel = width - knob;
    // Lower bound first: a track narrower than its knob ends at its upper bound.
    float position = std::fmax(dragPosition, knob * 0.5f);
    position = std::fmin(position, width - knob * 0.5f);
    // An empty range has only one value: the knob stays at its start.
    float fraction = travel > 0.0f && maximum != minimum ? (position - knob * 0.5f) / travel : 0.0f;

    // Finds the nearest snap point; on a tie the first one listed wins, because only a strictly
    // smaller distance replaces it.
    int32_t nearest = -1;
    float nearestDistance = 0.0f;
    for (uint32_t i = 0; i < snapPoints.count; ++i) {
        const float distance = std::fabs(fraction - snapPoints[i]);
        if (nearest < 0 || distance < nearestDistance) {
            nearest = int32_t(i);
            nearestDistance = distance;
        }
    }
    if (nearest >= 0 && nearestDistance < kSnapDistance) {
        const float snap = snapPoints[uint32_t(nearest)];
        // A step snaps only to a point further along its own direction: stepping down to 0.52 with
        // a snap at 0.50 gives 0.50, but landing at 0.48 stays put rather than being pulled back.
        // A free move always snaps.
        const bool taken = mode == KnobMode_StepDown   ? fraction - kSnapAhead > snap
                           : mode == KnobMode_StepUp ? snap > fraction + kSnapAhead
                                                     : true;
        if (taken)
            fraction = snap;
    }
    // With no travel the fraction is 0, and the knob's centre sits at knob / 2.
    knobPosition = knob * 0.5f + fraction * std::fmax(travel, 0.0f);
}

void NMenuSlider::StepDragPos(int step)
{
    // One step moves stepFraction of the whole track width: on a 200-wide track with 0.05, that is
    // 10 units.
    dragPosition += float(step) * width * stepFraction;
    UpdateKnob(step < 0 ? KnobMode_StepDown : KnobMode_StepUp);
    // Pulls the drag position back to where the knob settled, so the next step starts from the
    // clamped or snapped spot, not past the end.
    CommitDragPos();
}

void NMenuSlider::AdjustDragPos(float delta)
{
    dragPosition += delta;
    // Not committed: a drag keeps its raw position, so the knob leaves a snap point again once the
    // pointer moves past kSnapDistance.
    UpdateKnob(KnobMode_Free);
}

void NMenuSlider::SetDragPos(float x)
{
    // Turns x, in menu space, into a distance from the track's left edge.
    dragPosition = x - left;
    UpdateKnob(KnobMode_Free);
}

void NMenuSlider::CommitDragPos()
{
    dragPosition = knobPosition;
}

void NMenuSlider::Draw(uint32_t color, uint32_t color2, bool useColor2)
{
    if (font == nullptr)
        return;
    font->QueueString(trackText.c_str(), trackText.Length(), color, color2, useColor2, left, top, textScale,
                      textScale, 0.0f, 0.0f);
    font->QueueString(knobText.c_str(), knobText.Length(), color, color2, useColor2,
                      left + knobPosition - GetKnobWidth() * 0.5f, top, textScale, textScale, 0.0f, 0.0f);
}

void NMenuSlider::SetValue(float value)
{
    const float knob = GetKnobWidth();
    // The inverse of GetValueFraction: a 200-wide track, a 20-wide knob and a range of 0 to 10
    // place the value 5 at 180 * 0.5 + 10 = 100. A nearby snap point can still move it.
    dragPosition = (width - knob) * RangeFraction(value) + knob * 0.5f;
    UpdateKnob(KnobMode_Free);
    CommitDragPos();
}

void NMenuSlider::SetStep(float step)
{
    // With a range of 0 to 10, a step of 0.5 gives 0.05.
    const float range = maximum - minimum;
    // An empty range has nowhere to step to.
    stepFraction = range != 0.0f ? step / range : 0.0f;
}

void NMenuSlider::AddSnapValue(float value)
{
    // Stored as a fraction of the current range; a later change to the minimum or maximum leaves
    // the stored fraction as it was.
    snapPoints.push(RangeFraction(value));
}

float NMenuSlider::GetValueFraction()
{
    const float knob = GetKnobWidth();
    const float travel = width - knob;
    return travel > 0.0f && maximum != minimum ? (knobPosition - knob * 0.5f) / travel : 0.0f;
}

float NMenuSlider::GetValue()
{
    // With a range of 0 to 10, a fraction of 0.25 gives 2.5.
    return minimum + (maximum - minimum) * GetValueFraction();
}

// ============================================================================
// NConfigSlider
// ============================================================================

NConfigSlider::NConfigSlider() : nameLabel(nullptr), valueLabel(nullptr), descriptionLabel(nullptr) {}

void NConfigSlider::OnSelected()
{
    // When this slider is selected, its description goes to the description label.
    if (descriptionLabel != nullptr)
        descriptionLabel->SetText(description);
}

void NConfigSlider::SetNameLabel(NMenuLabel* label)
{
    // The label shows the current text at once, and SetLabelText keeps it up to date afterwards.
    nameLabel = label;
    if (nameLabel != nullptr)
        nameLabel->SetText(labelText);
}

void NConfigSlider::SetLabelText(const NString& text)
{
    labelText = text;
    if (nameLabel != nullptr)
        nameLabel->SetText(labelText);
}

void NConfigSlider::SetDescription(const NString& text)
{
    // Escaped newlines become line breaks once, here, rather than on each selection.
    description = text.UnescapeNewlines();
}

NString NConfigSlider::FormatValue()
{
    // Zero-filled and one byte longer than kMaxValueTextLength; snprintf cuts off longer output
    // and always ends the text.
    char buffer[kMaxValueTextLength + 1] = {};
    // The format is the page's own, never outside text.
    snprintf(buffer, sizeof(buffer), valueFormat.c_str(), double(GetValue()));
    return NString(buffer);
}

void NConfigSlider::UpdateKnob(int mode)
{
    // The knob is placed first, so GetValue inside FormatValue reads the new position.
    NMenuSlider::UpdateKnob(mode);
    // An empty range could only ever say its minimum, whatever the variable
    // holds: neither the label nor the variable is told that.
    if (maximum == minimum)
        return;
    // One text feeds both the label and the variable, so the variable holds exactly what the label
    // shows.
    const NString valueText = FormatValue();
    if (valueLabel != nullptr)
        valueLabel->SetText(valueText);
    // The variable gets the value at the format's precision, on every move.
    NMenusHost::Get().SetConfigFromText(configSection, configKey, valueText.c_str());
}
