#pragma once
// Slider widgets.
//
// NMenuSlider is a horizontal slider: a track of eight inline glyph images
// (the "ui" glyph set's ends and middle pieces) with a knob glyph on it,
// moved by left and right steps (a fraction of the track each), a click on
// the track and dragging, with optional snap points. Its width is the
// track's; the knob's own width is left out of the value range, so the value
// fraction is (knob position - k/2) / (w - k).
//
// NConfigSlider binds a slider to a configuration variable: every knob
// movement formats the value, shows it in a value label and writes it into
// the variable at once; selecting it shows its description in a description
// label. The labels are widgets of the same page, owned by the page.
// NGameMenu::AddConfigSlider builds the usual labelled row:
//
//     page->AddConfigSlider(NHashedString("Audio"), NHashedString("MasterVolume"), label, NString(),
//                           nullptr, 332.8f, 256.0f, 0.5f, 0.8f, "%.2f");
//
// A slider without a font (no track width) or with an empty range keeps a
// value fraction of 0 rather than dividing by nothing; a config slider over
// an empty range leaves its variable alone.
//
// Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/menus/MenuButton.h"

class NMenuSlider : public NMenuButton {
public:
    // Modes of UpdateKnob: free (snaps either way), or a step down or up,
    // which snaps only to a point ahead in its direction.
    enum KnobMode {
        KnobMode_Free = 0,
        KnobMode_StepDown = 1,
        KnobMode_StepUp = 2,
    };
    // A snap point catches the knob within this fraction of the range.
    static constexpr float kSnapDistance = 0.02f;

    // Range 0..1, steps of 0.05 of the track, no snap points, knob at 0.
    NMenuSlider();

    // A slider takes no events and has no text of its own.
    void HandleNavigation(int*, void*) override {}
    void SetText(const NString&) override {}
    bool DraggableX() override { return true; }
    // Moves the drag position by step x the step fraction of the track,
    // settles the knob and commits it there.
    void StepDragPos(int step) override;
    void AdjustDragPos(float delta) override;
    // x in menu units; the drag position is taken from the left edge.
    void SetDragPos(float x) override;
    // The drag position jumps to where the knob settled.
    void CommitDragPos() override;
    // The track, then the knob on it; no shadow.
    void Draw(uint32_t color, uint32_t color2, bool useColor2) override;
    // The track's measures.
    void Measure(float& outWidth, float& outHeight, float scale) override;
    // Places the knob from the drag position: clamped to the track, then
    // snapped by the mode. The drag position itself stays.
    virtual void UpdateKnob(int mode);

    // Places the knob (and commits the drag position) at the value.
    void SetValue(float value);
    // The step in value units.
    void SetStep(float step);
    void AddSnapValue(float value);
    // 0..1; 0 for a track no wider than its knob.
    float GetValueFraction();
    float GetValue();
    // The knob glyph's width at the text scale; 0 without a font.
    float GetKnobWidth();

    float minimum;
    float maximum;
    float stepFraction;  // of the track width per step
    NUtilVector<float> snapPoints;  // fractions 0..1 of the range
    NString trackText;
    NString knobText;
    float dragPosition;  // menu units from the left edge
    float knobPosition;  // the knob centre, menu units from the left edge

protected:
    // Where the value lies in the range; 0 for an empty range.
    float RangeFraction(float value) const;
};

class NConfigSlider : public NMenuSlider {
public:
    // Longest value text; longer formatted values are cut.
    static constexpr int kMaxValueTextLength = 15;

    // Unbound (section and key "NULL"), no labels, empty texts.
    NConfigSlider();

    // The description label, when set, shows the description.
    void OnSelected() override;
    // Settles the knob, then shows the formatted value in the value label
    // and writes it into the bound variable (nothing while unbound). Over an
    // empty range there is no value to show or write.
    void UpdateKnob(int mode) override;

    // The name label shows the label text.
    void SetNameLabel(NMenuLabel* label);
    void SetLabelText(const NString& text);
    void SetValueLabel(NMenuLabel* label) { valueLabel = label; }
    void SetDescriptionLabel(NMenuLabel* label) { descriptionLabel = label; }
    // Each backslash-n of the text becomes a line break.
    void SetDescription(const NString& text);
    // A printf format for one double, such as "%.2f".
    void SetFormat(const NString& format) { valueFormat = format; }
    // The value as the format writes it, cut to 15 characters.
    NString FormatValue();

    NMenuLabel* nameLabel;         // not owned
    NMenuLabel* valueLabel;        // not owned
    NMenuLabel* descriptionLabel;  // not owned
    NString labelText;
    NString description;
    NString valueFormat;
    NHashedString configSection;
    NHashedString configKey;
};
