#pragma once
// Short timed notices ("Got the key!") as text over a shared backdrop panel.
// Messages queue up; the front one fades in over half a second, stays, fades
// out over its last half second of five and makes way for the next. The
// text is drawn with the game's default font in screen pixels, scaled to the
// screen height, in the central 4:3 area; the panel belongs to an
// NPopupBackdrop entity that the game files under "Popup Backdrop" in its
// named entities, and the component shows it, sizes it and feeds it the
// fade as "BackdropOpacity".
//
// The component keeps the backdrop's handle and looks its panel up again at
// every use, so a backdrop destroyed first is simply skipped. Without a
// backdrop the text still draws. Definition tag "Popup", no keys; nothing
// is saved, messages included.
//
// Main thread only.

#include "engine/entities/DefinedComponent.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/ShaderParams.h"

class NRenderableInterface;

// The panel's material: the component writes the panel's size as fractions
// of the screen; the game's subclass draws with them.
class NPopupBackdropMaterial : public NMaterial {
public:
    float widthFraction = 1.0f;
    float heightFraction = 0.0f;
};

// The entity that holds the panel: its renderable component's unnamed
// renderable. The game makes it and sets the panel.
class NPopupBackdrop : public NEntity {
    DECLARE_RTTI(NPopupBackdrop, NEntity)
public:
    // Adds the renderable component.
    NPopupBackdrop();
    ~NPopupBackdrop() override;
};

struct PopupMessage {
    NString text;
    float timeLeft = 0.0f;  // seconds
};

class NPopupComponent : public NSerialComponent, public NShaderParamInformant {
    DECLARE_RTTI(NPopupComponent, NSerialComponent)
public:
    static constexpr float kMessageSeconds = 5.0f;
    static constexpr float kFadeSeconds = 0.5f;

    // Finds the backdrop, shows its panel and becomes its material's parent
    // informant.
    NPopupComponent();
    // Hides the panel and unhooks its material, when the backdrop still exists.
    ~NPopupComponent() override;

    // "Popup"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Queued behind the others with the full five seconds.
    void AddMessage(const NString& text);
    // Counts the front message down; one that falls below 0 goes, and the
    // next starts at the next update.
    void UpdateMessages(float dt);
    // Queues the front message's text for this frame and updates the panel.
    void DrawMessage();
    // 0 without messages; 2t in the last half second, 2(5 - t) in the first.
    float GetFadeAlpha() const;

    // "BackdropOpacity": the fade; other names go to the parent informant.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    const NUtilVector<PopupMessage>& GetMessages() const { return messages; }

private:
    // The backdrop's unnamed renderable, or null when the backdrop is gone.
    NRenderableInterface* FindPanel() const;

    NUtilVector<PopupMessage> messages;
    NHandle backdrop;
};
