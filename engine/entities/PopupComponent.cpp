/*
 * The popup component drives the queue and the shared panel. Construction finds the backdrop once
 * and keeps its handle. UpdateMessages ages only the front message. DrawMessage measures and
 * queues its text, then shows and sizes the panel. The panel's material asks this component for
 * the fade through InformShaderParam.
 */
#include "engine/entities/PopupComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/entities/EntitiesHost.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/RendererHost.h"

namespace {

// Text scale: half size at the 768-pixel layout height.
constexpr float kLayoutHeight = 768.0f;
// scale = screen height / 768 * 0.5, so a 1080-pixel-high screen draws text at about 0.70.
constexpr float kTextScaleAtLayoutHeight = 0.5f;
// The text area is min(width, height * 4/3) wide: 1440 of 1920 on a 1080-pixel-high screen.
constexpr float kCentralAspect = 4.0f / 3.0f;
// Colour without its alpha byte; DrawMessage puts the fade into the top byte.
constexpr uint32_t kTextWhite = 0x00FFFFFF;
constexpr float kShadowOffset = 2.0f;

NMaterialInterface* PanelMaterial(NRenderableInterface* panel)
{
    return panel != nullptr ? panel->GetMaterial() : nullptr;
}

}  // namespace

NPopupBackdrop::NPopupBackdrop()
{
    AddComponent<NRenderableComponent>();
}

NPopupBackdrop::~NPopupBackdrop() = default;

NPopupComponent::NPopupComponent()
{
    static const NHashedString BackdropName("Popup Backdrop");
    // Cast yields null for a missing entry or an entity of another type; the handle then stays
    // unset and FindPanel returns null.
    const NUtilMapNode<NEntity*, NHashedString>* entry = NEntitiesHost::Get().GetNamedEntities().findDeleteNode(BackdropName);
    if (NPopupBackdrop* found = Cast<NPopupBackdrop>(entry != nullptr ? entry->value : nullptr))
        backdrop = found->GetHandle();

    if (NRenderableInterface* panel = FindPanel()) {
        panel->visible = true;
        // Making this the material's parent informant routes the material's "BackdropOpacity"
        // query to InformShaderParam.
        if (NMaterialInterface* material = PanelMaterial(panel))
            material->SetParentInformant(this);
    }
}

NPopupComponent::~NPopupComponent()
{
    if (NRenderableInterface* panel = FindPanel()) {
        panel->visible = false;
        NMaterialInterface* material = PanelMaterial(panel);
        // The link is cleared only while it still points here, so another informant set on the
        // material meanwhile keeps its link.
        if (material != nullptr && material->GetParentInformant() == this)
            material->SetParentInformant(nullptr);
    }
    messages.free();
}

NHashedString NPopupComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagPopup("Popup");
    return StdTagPopup;
}

void NPopupComponent::Serialize(NDefFileNode&) {}

NRenderableInterface* NPopupComponent::FindPanel() const
{
    NPopupBackdrop* entity = Cast<NPopupBackdrop>(backdrop.Get());
    NRenderableComponent* renderables = entity != nullptr ? entity->GetComponent<NRenderableComponent>() : nullptr;
    // The null name selects the backdrop's unnamed, default renderable.
    return renderables != nullptr ? renderables->GetRenderable(NHashedString()) : nullptr;
}

void NPopupComponent::AddMessage(const NString& text)
{
    PopupMessage message;
    message.text = text;
    message.timeLeft = kMessageSeconds;
    messages.push(message);
}

void NPopupComponent::UpdateMessages(float dt)
{
    if (messages.count == 0)
        return;
    // Only the front message ages; those behind it keep their full five seconds.
    messages[0].timeLeft -= dt;
    // The test is strictly below 0, so a message at exactly 0 stays for one more update with alpha
    // 0.
    if (messages[0].timeLeft < 0.0f)
        messages.erase(0, 1);
}

float NPopupComponent::GetFadeAlpha() const
{
    if (messages.count == 0)
        return 0.0f;
    const float timeLeft = messages[0].timeLeft;
    float alpha = 1.0f;
    // The factor 2 is 1 / kFadeSeconds: at 0.25 s left alpha is 0.5; at 4.8 s left it is (5 - 4.8)
    // * 2 = 0.4; in between it stays 1.
    if (timeLeft < kFadeSeconds)
        alpha = timeLeft * 2.0f;
    else if (timeLeft > kMessageSeconds - kFadeSeconds)
        alpha = (kMessageSeconds - timeLeft) * 2.0f;
    return std::clamp(alpha, 0.0f, 1.0f);
}

void NPopupComponent::DrawMessage()
{
    const NRendererHost& renderHost = NRendererHost::Get();
    const float screenWidth = float(renderHost.GetBackBufferWidth());
    const float screenHeight = float(renderHost.GetBackBufferHeight());
    // A zero-sized back buffer skips the text and also leaves the panel untouched.
    if (screenWidth <= 0.0f || screenHeight <= 0.0f)
        return;
    NFont* font = NEntitiesHost::Get().GetDefaultFont();
    const float scale = screenHeight / kLayoutHeight * kTextScaleAtLayoutHeight;
    const float centralWidth = std::min(screenWidth, screenHeight * kCentralAspect);
    // One line height serves as the margin around the text; without a font it is 0.
    const float lineHeight = font != nullptr ? float(font->GetLineHeight()) * scale : 0.0f;
    const float alpha = GetFadeAlpha();

    float textHeight = 0.0f;
    if (messages.count > 0 && font != nullptr) {
        const NString& text = messages[0].text;
        // A line-height margin on each side: 1440 wide with 30-pixel lines wraps at 1380.
        const float wrapWidth = centralWidth - 2.0f * lineHeight;
        float textWidth = 0.0f;
        font->MeasureString(text.c_str(), text.CharCount(), &textWidth, &textHeight, scale, scale, wrapWidth,
                            screenHeight, text.Length());
        const float x = (screenWidth - centralWidth) * 0.5f + lineHeight;
        // The text's bottom sits one line height above the screen's bottom edge.
        const float y = screenHeight - lineHeight - textHeight;
        // Alpha 1 gives 255 in the top byte over white; alpha 0 leaves white fully transparent.
        const uint32_t colour = (uint32_t(int32_t(alpha * 255.0f)) << 24) | kTextWhite;
        font->QueueShadowedString(text.c_str(), text.Length(), colour, colour, false, x, y, scale, scale,
                                  wrapWidth, screenHeight, kShadowOffset, kShadowOffset);
    }

    NRenderableInterface* panel = FindPanel();
    if (panel == nullptr)
        return;
    // The panel shows only while the fade is above 0, so it hides when no message is queued.
    panel->visible = alpha > 0.0f;
    if (NPopupBackdropMaterial* material = dynamic_cast<NPopupBackdropMaterial*>(PanelMaterial(panel))) {
        material->widthFraction = centralWidth / screenWidth;
        // The panel covers the text plus one line height above and below; with no text it is just
        // the two margins.
        material->heightFraction = (textHeight + 2.0f * lineHeight) / screenHeight;
    }
}

bool NPopupComponent::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                        NShaderParamInformant* requester)
{
    static const NHashedString BackdropOpacity("BackdropOpacity");
    if (mapping != nullptr && mapping->name == BackdropOpacity) {
        mapping->SetFloat(GetFadeAlpha());
        return true;
    }
    // A null mapping or any other name goes to the parent informant.
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}
