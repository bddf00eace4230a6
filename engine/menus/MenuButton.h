#pragma once
// Menu widgets: NMenuButton, a line of text in a font placed by an anchor
// point and an alignment in the menu space, with a highlight quad behind it,
// and NMenuLabel, the same widget made inert (never selected, edited or
// dragged). Sliders and text entries derive from NMenuButton and override its
// selection, editing and dragging operations.
//
//     NMenuButton* button = new NMenuButton();
//     button->SetText(text);
//     button->SetPosition(MenuAlign_Center, 512.0f, 384.0f);
//     button->SetFont(NMenusHost::Get().GetDefaultMenuFont());
//     button->SetTextSize(1.0f);  // needs the font
//     button->id = ResumeName;
//     page->AddButton(button);    // the page owns it from here
//
// The quad is an instance of the shared menu quad mesh (MenuQuads.h), hidden
// until the page shows it, in the render group named by
// NMenusHost::GetDefaultTitleScreenGroupName.
//
// Main thread only.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector.h"
#include "engine/menus/GameMenu.h"
#include "engine/renderer/ShaderParams.h"

class NFont;
class NRenderableInst;

// How mouse clicks act on a widget.
enum MenuButtonKind {
    MenuButtonKind_Push = 0,
    MenuButtonKind_HorizontalSpinner = 1,  // left and right change its value
    MenuButtonKind_VerticalSpinner = 2,    // up and down change its value
    MenuButtonKind_Slider = 3,
};

// Which point of the rectangle the anchor is; any other value acts as centre.
enum MenuAlignment {
    MenuAlign_Center = 0,
    MenuAlign_TopLeft = 1,
    MenuAlign_TopCenter = 2,
    MenuAlign_TopRight = 3,
    MenuAlign_MiddleLeft = 4,
    MenuAlign_MiddleRight = 5,
    MenuAlign_BottomLeft = 6,
    MenuAlign_BottomCenter = 7,
    MenuAlign_BottomRight = 8,
};

// The top-left corner of a width x height rectangle whose alignment point is
// the anchor, rounded down to whole units.
void PlaceMenuRect(int32_t alignment, float anchorX, float anchorY, float width, float height, float& outLeft,
                   float& outTop);

class NMenuButton : public NMenuInputHandler, public NShaderParamInformant {
public:
    // Menu units per text size: one row.
    static constexpr float kRowHeight = 56.0f;

    // A push button without neighbours, text or font; its quad hidden in the
    // title-screen group.
    NMenuButton();
    // Takes the quad out of its group and deletes it; the last widget takes
    // the shared quad mesh with it.
    ~NMenuButton() override;

    // Codes from kFirstPageEventCode on go to the owning page.
    void HandleNavigation(int* code, void* data) override;
    virtual void SetText(const NString& newText);
    // min and max widened by the rectangle.
    virtual void AddToBounds(NVec2& min, NVec2& max);
    virtual bool Selectable() { return selectable; }
    virtual bool Editable() { return false; }
    virtual bool DraggableX() { return false; }
    virtual bool DraggableY() { return false; }
    virtual void StepDragPos(int) {}
    virtual void AdjustDragPos(float) {}
    virtual void SetDragPos(float) {}
    virtual void CommitDragPos() {}
    // The text with a black shadow 2 units down and right; colours are
    // 0xAARRGGBB words, the second used only with useColor2.
    virtual void Draw(uint32_t color, uint32_t color2, bool useColor2);
    virtual void SetEditing(bool newEditing);
    virtual void OnSelected() {}
    // Measures, then places the rectangle by the anchor and the alignment.
    virtual void Layout();
    virtual void UpdateSize();
    // Without a font the outputs keep their values.
    virtual void Measure(float& outWidth, float& outHeight, float scale);

    // "wvpMat" (the unit quad over the rectangle and a quarter of its size
    // beyond each side, but at most 32 units beyond its left and right), "elemTex" ("MENU_QUAD_TEXTURE"), "SelectionColor"
    // (the state colour the page last drew the widget in).
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    void SetPosition(int32_t newAlignment, float x, float y);
    void SetFont(NFont* newFont);
    // Text scale = 56 / (the font's line height) x size. Without a font, or
    // with a line height of 0, the scale stays as it is.
    void SetTextSize(float size);

    int32_t kind;  // MenuButtonKind
    // Widget indices for up, down, left, right and next (MenuDirection
    // order); -1 lets the page search by position.
    int32_t neighbours[MenuDirection_Count];
    bool selectable;
    NString text;
    float anchorX;
    float anchorY;
    float left;
    float top;
    float width;
    float height;
    int32_t alignment;  // MenuAlignment
    NFont* font;        // not owned; without one the widget measures and draws nothing
    float textScale;
    NHashedString id;
    bool editing;
    NRenderableInst* quad;  // owned
    // The state colour the page drew the widget in last (0xAARRGGBB).
    uint32_t stateColor;

private:
    NMenuButton(const NMenuButton&) = delete;
    NMenuButton& operator=(const NMenuButton&) = delete;
};

// Titles, messages, values and descriptions.
class NMenuLabel : public NMenuButton {
public:
    bool Selectable() override { return false; }
    bool Editable() override { return false; }
    bool DraggableX() override { return false; }
    bool DraggableY() override { return false; }
};
