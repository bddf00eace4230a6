// Menu buttons and labels (see MenuButton.h).

#include "engine/menus/MenuButton.h"

#include <cmath>

#include "engine/foundation/Matrix.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Texture.h"

namespace {

// The highlight reaches a quarter of the widget's size beyond each side.
constexpr float kQuadMargin = 0.25f;
// Sideways the glow reaches no further than this, less than any panel's
// margin: a wide row's bar stays inside its panel.
constexpr float kMaxQuadOverhangX = 32.0f;
// Shadow offset of the text, menu units.
constexpr float kShadowOffset = 2.0f;

// The render group every button's quad is created in.
NHashedString TitleScreenGroup()
{
    return NMenusHost::Get().GetDefaultTitleScreenGroupName();
}

}  // namespace

void PlaceMenuRect(int32_t alignment, float anchorX, float anchorY, float width, float height, float& outLeft,
                   float& outTop)
{
    float left = anchorX - width * 0.5f;
    float top = anchorY - height * 0.5f;
    switch (alignment) {
    case MenuAlign_TopLeft:
        left = anchorX;
        top = anchorY;
        break;
    case MenuAlign_TopCenter:
        top = anchorY;
        break;
    case MenuAlign_TopRight:
        left = anchorX - width;
        top = anchorY;
        break;
    case MenuAlign_MiddleLeft:
        left = anchorX;
        break;
    case MenuAlign_MiddleRight:
        left = anchorX - width;
        break;
    case MenuAlign_BottomLeft:
        left = anchorX;
        top = anchorY - height;
        break;
    case MenuAlign_BottomCenter:
        top = anchorY - height;
        break;
    case MenuAlign_BottomRight:
        left = anchorX - width;
        top = anchorY - height;
        break;
    default:
        break;
    }
    // std::floor rounds toward negative infinity, also for negative coordinates.
    outLeft = std::floor(left);
    outTop = std::floor(top);
}

// ============================================================================
// NMenuButton
// ============================================================================

NMenuButton::NMenuButton()
    : kind(MenuButtonKind_Push),
      selectable(true),
      anchorX(0.0f),
      anchorY(0.0f),
      left(0.0f),
      top(0.0f),
      width(0.0f),
      height(0.0f),
      alignment(MenuAlign_Center),
      font(nullptr),
      textScale(1.0f),
      editing(false),
      quad(nullptr),
      stateColor(NGameMenu::kColorUnselected)
{
    // -1 in every direction: the page finds neighbours by position.
    for (int32_t& neighbour : neighbours)
        neighbour = -1;
    // Created with the widget and deleted in the destructor.
    quad = NewMenuQuadInstance(GetMenuQuad(), this, TitleScreenGroup());
}

NMenuButton::~NMenuButton()
{
    DeleteMenuQuadInstance(GetMenuQuad(), quad);
}

void NMenuButton::HandleNavigation(int* code, void* data)
{
    // Null codes and codes below kFirstPageEventCode stop here; the rest go to the owning page, if
    // any.
    if (code != nullptr && *code >= kFirstPageEventCode && ownerMenu != nullptr)
        ownerMenu->HandleNavigation(code, data);
}

void NMenuButton::SetText(const NString& newText)
{
    text = newText;
    // Re-laid out so the rectangle follows the new text's size.
    Layout();
}

void NMenuButton::AddToBounds(NVec2& min, NVec2& max)
{
    min.x = std::fmin(min.x, left);
    min.y = std::fmin(min.y, top);
    max.x = std::fmax(max.x, left + width);
    max.y = std::fmax(max.y, top + height);
}

void NMenuButton::Draw(uint32_t color, uint32_t color2, bool useColor2)
{
    if (font == nullptr)
        return;
    // Text is drawn at the rounded top-left corner, scaled equally in both axes.
    font->QueueShadowedString(text.c_str(), text.Length(), color, color2, useColor2, left, top, textScale, textScale,
                              0.0f, 0.0f, kShadowOffset, kShadowOffset);
}

void NMenuButton::SetEditing(bool newEditing)
{
    editing = newEditing;
    // Re-laid out because subclasses may measure differently while editing.
    Layout();
}

void NMenuButton::Layout()
{
    // Size first: placement needs the current width and height.
    UpdateSize();
    PlaceMenuRect(alignment, anchorX, anchorY, width, height, left, top);
}

void NMenuButton::UpdateSize()
{
    Measure(width, height, textScale);
}

void NMenuButton::Measure(float& outWidth, float& outHeight, float scale)
{
    if (font == nullptr)
        return;
    font->MeasureString(text.c_str(), text.Length(), &outWidth, &outHeight, scale, scale, 0.0f, 0.0f, text.Length());
}

bool NMenuButton::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                    NShaderParamInformant* requester)
{
    static const NHashedString wvpMatName("wvpMat");
    static const NHashedString elemTexName("elemTex");
    static const NHashedString selectionColorName("SelectionColor");
    static const NTextureRef quadTextureKey(NHashedString("MENU_QUAD_TEXTURE"));

    const NHashedString& name = mapping->name;
    if (name == wvpMatName) {
        // Example: 400 × 40 gives overhangs of min(100, 32) = 32 and 10, so a 464 × 60 quad with
        // its corner at (left − 32, top − 10).
        const float overhangX = std::fmin(kQuadMargin * width, kMaxQuadOverhangX);
        const float overhangY = kQuadMargin * height;
        mapping->SetMatrix(
            MatrixMultiply(MatrixScale(NVec3(width + 2.0f * overhangX, height + 2.0f * overhangY, 0.0f)),
                           MatrixTranslation(NVec3(left - overhangX, top - overhangY, 0.0f))));
        return true;
    }
    if (name == elemTexName) {
        mapping->SetTexture(quadTextureKey);
        return true;
    }
    if (name == selectionColorName) {
        mapping->SetVector(MenuColorToVector(stateColor));
        return true;
    }
    // Any other parameter goes to the base informant.
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}

void NMenuButton::SetPosition(int32_t newAlignment, float x, float y)
{
    alignment = newAlignment;
    anchorX = x;
    anchorY = y;
    Layout();
}

void NMenuButton::SetFont(NFont* newFont)
{
    font = newFont;
    Layout();
}

void NMenuButton::SetTextSize(float size)
{
    // A widget without a font, or a font without a line height, keeps its
    // scale rather than dividing by nothing.
    const int32_t lineHeight = font != nullptr ? font->GetLineHeight() : 0;
    if (lineHeight > 0)
        textScale = kRowHeight / float(lineHeight) * size;
    // Layout runs even when the scale was kept.
    Layout();
}
