#pragma once
// The player's side of a conversation: it shows the linked provider's text
// in the dialogue box, typed out character by character with a blip, cut
// into pages that fit the box; it lists the options with a marker once the
// last page is complete, draws the accept prompt, sizes the backdrop panel
// ("Dialog Backdrop" in the game's named entities) and stops game time while
// text shows. On confirm it finishes the page, turns to the next one or asks
// the provider for the next line; when the provider has nothing more it
// closes: the provider's "OnClosed" event, the deferred actions, then the
// closed callback.
//
// A conversation is open exactly while text is not empty.
//
// The owner drives it: once per frame UpdateTypewriter, then DrawDialogBox;
// in its input tick selection moves, cancel (CloseDialog) and confirm
// (ContinueDialog once IsReadyForInput).
//
// The box is laid out in room space (256 x 224 units, y down) in the game's
// in-game font, whose line height lh sets every vertical measure; the font
// is expected to advance two line heights per line.
//
// Main thread only. Never saved.

#include <cstdint>

#include "engine/dialogue/DialogNodes.h"
#include "engine/entities/CachedControlString.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

class NDialogProviderComponent;
class NEntity;

// The dialogue's sound cues, handed to the host's PlayDialogAudio.
enum DialogAudioCue : int32_t {
    DialogAudioCue_Open = 0,           // a conversation opens ("initdialog")
    DialogAudioCue_Close = 1,          // the player closed it
    DialogAudioCue_Continue = 2,       // a confirm moved on and it stays open
    DialogAudioCue_OptionUp = 3,       // the selection moved up
    DialogAudioCue_OptionDown = 4,     // the selection moved down
    DialogAudioCue_Typing = 5,         // characters revealed, page not complete
    DialogAudioCue_PageComplete = 6,   // the page became complete
};

typedef void (*NDialogClosedCallback)(NEntity* owner);

class NDialogConsumerComponent : public NSerialComponent {
    DECLARE_RTTI(NDialogConsumerComponent, NSerialComponent)
public:
    // Characters per second when the provider sets no rate.
    static constexpr float kDefaultTypingRate = 64.0f;
    // Seconds input stays locked after a page completes.
    static constexpr float kPageInputLock = 0.1f;
    static constexpr float kTalkyVolume = 0.65f;
    // Text colour (0xAARRGGBB) and shadow offset.
    static constexpr uint32_t kTextColour = 0xFFFCFCFC;
    static constexpr float kShadowOffset = 1.0f;
    // The room the box is laid out in, in units.
    static constexpr float kScreenWidth = 256.0f;
    static constexpr float kScreenHeight = 224.0f;
    // Box width in units without a column count, and in 8-unit columns.
    static constexpr float kDefaultBoxWidth = 208.0f;
    static constexpr int kDefaultColumns = 26;
    static constexpr float kColumnWidth = 8.0f;
    // The backdrop's width fraction without a column count.
    static constexpr float kDefaultBackdropWidth = 0.875f;

    NDialogConsumerComponent();
    ~NDialogConsumerComponent() override;

    // "DialogConsumer"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;
    virtual void SetClosedCallback(NDialogClosedCallback callback);
    virtual NDialogClosedCallback GetClosedCallback() const;

    // Links a provider (null unlinks): its text starts typing from the
    // beginning, input unlocked, the default option selected when it offers
    // options; the provider's consumer becomes this component.
    void SetProvider(NDialogProviderComponent* newProvider);
    // Reveals characters at the provider's rate (64 per second by default)
    // over the real frame time, with cue 5 while the page types and cue 6
    // (and a 0.1 s input lock) when it completes; "Talky" blips at 0.65 on
    // every update that types. Once per frame.
    void UpdateTypewriter();
    // True while the input lock is below 0.
    bool IsReadyForInput() const;
    // The confirm: completes a page that is still typing, else turns to the
    // next page, else asks the provider for the next line with the selected
    // option. False when that closed the conversation.
    bool ContinueDialog();
    // Lays out and queues the text, options and prompt in the in-game font,
    // sizes the backdrop and sets the game's first time scale (0 while text
    // shows, else 1). placement 0 puts the box at the top of the screen, 1 at
    // the bottom. Every frame.
    void DrawDialogBox(int placement);
    // Ends the conversation: fires the provider's "OnClosed" (provider as
    // source, this component as destination), unlinks it, runs the deferred
    // actions in the order reached (self the provider, context this
    // component), then calls the closed callback with the owner. Without a
    // provider that still resolves, only the deferred actions run.
    void CloseDialog();

    // The provider's options; empty without a provider or while a remainder
    // is pending (options show only on a text's last page).
    const NUtilVector<DialogOption>& GetOptions();
    // The provider's default option, 0 without one.
    int GetDefaultOption();
    // The provider's conversation name, or the empty name.
    const NString& GetName();
    void SetRemainder(const NString& newRemainder);

    // The linked provider, or null when it no longer resolves.
    NDialogProviderComponent* GetProvider() const;
    // Characters of the current page: the text's minus the remainder's.
    int GetPageLength() const;

    NDialogClosedCallback closedCallback;
    // The linked provider component; null when none.
    NHandle provider;
    // What is still to be shown: the current page, then what did not fit.
    NString text;
    // Characters revealed so far, with fractions.
    float revealCount;
    // Whole characters revealed, at most the page length.
    int shown;
    // The tail of text that does not fit the current page.
    NString remainder;
    // Index into the options, -1 for none.
    int selectedOption;
    // Answered by GetName without a provider.
    NString name;
    // Answered by GetOptions when the provider's must not show.
    NUtilVector<DialogOption> noOptions;
    // Commands of "Defer" actions, in the order reached, run when the
    // conversation closes.
    NUtilVector<NString> deferredActions;
    // "Menus" / "Accept", bracketed.
    NCachedControlString acceptPrompt;
    // Seconds; input is accepted while below 0; -1 when idle.
    float inputLock;

private:
    // Sizes and shows or hides the game's "Dialog Backdrop" panel; nothing
    // when the game has none.
    void SizeBackdrop(int placement, int columns, float textHeight, float optionsHeight, float lineHeight);

    // The "Dialog Backdrop" last found.
    NHandle backdrop;
};
