// The dialogue consumer: typewriter, paging, options, closing and the
// dialogue box (see DialogConsumerComponent.h).

#include "engine/dialogue/DialogConsumerComponent.h"

#include <cmath>

#include "engine/audio/AudioInterface.h"
#include "engine/audio/AudioMgr.h"
#include "engine/dialogue/DialogBackdrop.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/dialogue/DialogueHost.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/Entity.h"
#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"
#include "engine/renderer/Font.h"

namespace {

// The option marker: a guillemet and a space.
const char* const kOptionMarker = "\xC2\xBB ";

// Every string of the box goes through here: shadowed, one colour, scale 1.
void QueueBoxString(NFont& font, const char* text, int32_t byteLength, float x, float y, float wrapWidth,
                    float heightLimit)
{
    // The same colour constant is passed for both colour arguments, and the shadow offset is the
    // same on x and y.
    constexpr uint32_t colour = NDialogConsumerComponent::kTextColour;
    constexpr float shadow = NDialogConsumerComponent::kShadowOffset;
    font.QueueShadowedString(text, byteLength, colour, colour, false, x, y, 1.0f, 1.0f, wrapWidth, heightLimit,
                             shadow, shadow);
}

float MeasureWidth(const NFont& font, const NString& text)
{
    float width = 0.0f;
    font.MeasureString(text.c_str(), text.CharCount(), &width, nullptr, 1.0f, 1.0f, 0.0f, 0.0f, text.Length());
    return width;
}

}  // namespace

// selectedOption -1 means no option is selected. inputLock -1 means input is accepted at once,
// since IsReadyForInput tests for a negative lock.
NDialogConsumerComponent::NDialogConsumerComponent()
    : closedCallback(nullptr), revealCount(0.0f), shown(0), selectedOption(-1), inputLock(-1.0f)
{
    static const NHashedString MenusGroup("Menus");
    static const NHashedString AcceptControl("Accept");
    // The prompt names the "Accept" control of the "Menus" group, bracketed. DrawDialogBox draws
    // its string below the box's text.
    acceptPrompt.groupName = MenusGroup;
    acceptPrompt.controlName = AcceptControl;
    acceptPrompt.bracketed = true;
}

NDialogConsumerComponent::~NDialogConsumerComponent() = default;

NHashedString NDialogConsumerComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagDialogConsumer("DialogConsumer");
    return StdTagDialogConsumer;
}

// Nothing is written or read; a conversation's state is not serialized.
void NDialogConsumerComponent::Serialize(NDefFileNode&) {}

void NDialogConsumerComponent::SetClosedCallback(NDialogClosedCallback callback) { closedCallback = callback; }

NDialogClosedCallback NDialogConsumerComponent::GetClosedCallback() const { return closedCallback; }

NDialogProviderComponent* NDialogConsumerComponent::GetProvider() const
{
    // The provider is held as a handle and looked up on each call, so every caller checks for
    // null.
    return FindComponent<NDialogProviderComponent>(provider);
}

// ============================================================================
// Linking and reading the provider
// ============================================================================

void NDialogConsumerComponent::SetProvider(NDialogProviderComponent* newProvider)
{
    // Passing null clears the link. GetProvider then finds nothing and the early return leaves
    // text, shown and remainder as they were.
    provider = newProvider != nullptr ? newProvider->GetHandle() : NHandle();
    NDialogProviderComponent* linked = GetProvider();
    if (linked == nullptr)
        return;
    text = linked->text;
    revealCount = 0.0f;
    shown = 0;
    // What did not fit belonged to the text being replaced; the next
    // DrawDialogBox measures the new one.
    remainder = NString();
    inputLock = -1.0f;
    // The back-link lets the provider find this consumer; CloseDialog clears it again.
    linked->consumer = GetHandle();
    if (linked->options.count > 0)
        selectedOption = GetDefaultOption();
}

const NUtilVector<DialogOption>& NDialogConsumerComponent::GetOptions()
{
    NDialogProviderComponent* linked = GetProvider();
    // Options show only on the last page. While DrawDialogBox has left a remainder, an empty list
    // is returned. For example, on the first of two pages the remainder is non-empty, so no
    // options show.
    if (linked == nullptr || !remainder.IsEmpty())
        return noOptions;
    return linked->options;
}

int NDialogConsumerComponent::GetDefaultOption()
{
    NDialogProviderComponent* linked = GetProvider();
    return linked != nullptr ? linked->defaultOption : 0;
}

const NString& NDialogConsumerComponent::GetName()
{
    NDialogProviderComponent* linked = GetProvider();
    // Without a provider, the component's own name field is answered.
    return linked != nullptr ? linked->name : name;
}

void NDialogConsumerComponent::SetRemainder(const NString& newRemainder) { remainder = newRemainder; }

// The page is the part of the text before the remainder, which relies on the remainder being a
// suffix set by DrawDialogBox. For example, 120 characters with 45 left over give a page of 75.
// Before the first measure the remainder is empty and the whole text is the page.
int NDialogConsumerComponent::GetPageLength() const { return text.CharCount() - remainder.CharCount(); }

bool NDialogConsumerComponent::IsReadyForInput() const { return inputLock < 0.0f; }

// ============================================================================
// Typing, confirming and closing
// ============================================================================

void NDialogConsumerComponent::UpdateTypewriter()
{
    static const NHashedString TalkySound("Talky");
    // With no text the lock does not count down either.
    if (text.IsEmpty())
        return;
    NDialogueHost& host = NDialogueHost::Get();
    // Real time: the game time step is 0 while a conversation shows.
    const float frameTime = NEntitiesHost::Get().GetEngineStep();
    // The lock counts down before the page-complete return, so once a page is fully shown input
    // unlocks after kPageInputLock of engine steps.
    inputLock -= frameTime;

    const int pageLength = GetPageLength();
    if (shown >= pageLength)
        return;
    const NDialogProviderComponent* linked = GetProvider();
    // For example, a rate of 30 with a 0.1 step adds 3 to revealCount. The fraction carries over
    // between frames.
    const float rate = linked != nullptr && linked->typingRate > 0.0f ? linked->typingRate : kDefaultTypingRate;
    revealCount += rate * frameTime;
    const float revealed = std::floor(revealCount);
    // With page 10, a revealCount of 7.6 shows 7 characters and plays the typing cue. A
    // revealCount of 10.2 shows 10, plays PageComplete and sets the lock.
    shown = revealed < float(pageLength) ? int(revealed) : pageLength;

    if (revealed < float(pageLength)) {
        host.PlayDialogAudio(DialogAudioCue_Typing);
    } else {
        host.PlayDialogAudio(DialogAudioCue_PageComplete);
        inputLock = kPageInputLock;
    }

    // "Talky" plays on every frame that reveals characters, including the completing one, and only
    // when an audio manager exists.
    if (NAudioMgr* audio = NAudioMgr::PeekInstance())
        audio->PlaySound(TalkySound, false, kTalkyVolume);
}

bool NDialogConsumerComponent::ContinueDialog()
{
    const int pageLength = GetPageLength();
    // The first press on an unfinished page reveals the rest at once and locks input, as natural
    // completion does.
    if (shown < pageLength) {
        shown = pageLength;
        revealCount = float(pageLength);
        NDialogueHost::Get().PlayDialogAudio(DialogAudioCue_PageComplete);
        inputLock = kPageInputLock;
        return true;
    }

    if (remainder.IsEmpty()) {
        NDialogProviderComponent* linked = GetProvider();
        // On the last page the provider is asked to advance with the selected option. A refusal or
        // a missing provider closes the dialogue and returns false.
        if (linked == nullptr || !linked->AdvanceDialog(selectedOption, false, false)) {
            CloseDialog();
            return false;
        }
        text = linked->text;
        revealCount = 0.0f;
        shown = 0;
        inputLock = -1.0f;
        // With no options on the new text, the selection is cleared to -1.
        selectedOption = linked->options.count > 0 ? GetDefaultOption() : -1;
        return true;
    }

    // The next page is what did not fit. The remainder stays empty until the next DrawDialogBox
    // measures this text.
    text = remainder;
    revealCount = 0.0f;
    shown = 0;
    remainder = NString();
    inputLock = -1.0f;
    return true;
}

void NDialogConsumerComponent::CloseDialog()
{
    static const NHashedString OnClosedEvent("OnClosed");
    // The handles are kept before the provider is cleared, so the event, the actions and the stale
    // check below all get the closed provider.
    const NHandle closedProvider = provider;
    const NHandle self = GetHandle();
    NDialogProviderComponent* linked = GetProvider();
    provider = NHandle();

    // All state is reset before the event and the actions run. A conversation they start through
    // SetProvider is therefore not wiped by this close.
    text = NString();
    revealCount = 0.0f;
    shown = 0;
    remainder = NString();
    selectedOption = -1;
    inputLock = -1.0f;

    if (linked != nullptr) {
        linked->FireEvent(OnClosedEvent, closedProvider, self);
        // The event may have destroyed the speaker.
        if (NDialogProviderComponent* stillThere = FindComponent<NDialogProviderComponent>(closedProvider))
            stillThere->consumer = NHandle();
    }

    // Taken out first: an action may start another conversation whose own
    // deferred actions must wait for its close, not be dropped here.
    NUtilVector<NString> actions;
    actions.copyFrom(deferredActions);
    deferredActions.setSize(0);
    {
        // This component is used after them: a room swap waits.
        NScriptRunnerScope running;
        // Each action receives the closed provider's handle and this consumer's handle, in the
        // order they were deferred.
        for (uint32_t i = 0; i < actions.count; ++i)
            NLogicCore::RunAction(actions[i], closedProvider, self);
    }

    // The callback runs only when a provider was linked, and only after the actions.
    if (linked != nullptr) {
        if (NDialogClosedCallback callback = GetClosedCallback()) {
            if (NEntity* owner = GetOwner())
                callback(owner);
        }
    }
}

// ============================================================================
// The dialogue box
// ============================================================================

void NDialogConsumerComponent::DrawDialogBox(int placement)
{
    const NDialogProviderComponent* linked = GetProvider();
    // Non-positive provider settings become -1, meaning "use the default".
    const int columns = linked != nullptr && linked->columns > 0 ? linked->columns : -1;
    const int textLines = linked != nullptr && linked->textLines > 0 ? linked->textLines : -1;
    const int minimumLines = linked != nullptr && linked->minimumLines > 0 ? linked->minimumLines : -1;

    NFont* font = NEntitiesHost::Get().GetDefaultInGameFont();
    // Without a font the line height is 0 and no text is queued, but the backdrop is still sized
    // below.
    const float lineHeight = font != nullptr ? float(font->GetLineHeight()) : 0.0f;
    const float boxWidth = columns > 0 ? float(columns) * kColumnWidth : kDefaultBoxWidth;
    const float margin = (kScreenWidth - boxWidth) / 2.0f;
    // Narrower boxes keep the default box's right edge.
    const float rightShift = columns > 0 ? float(kDefaultColumns - columns) * kColumnWidth / 2.0f : 0.0f;
    const float textX = margin + lineHeight + rightShift;
    // The wrap width leaves one line height of padding on each side of the box.
    const float wrapWidth = boxWidth - 2.0f * lineHeight;
    // n lines take (2n - 1) line heights; half a line more of slack.
    const float heightLimit = textLines > 0 ? (2.0f * float(textLines) - 0.5f) * lineHeight : 5.5f * lineHeight;

    float textHeight = 0.0f;
    float optionsHeight = 0.0f;
    if (!text.IsEmpty() && font != nullptr) {
        float measuredWidth = 0.0f;
        const char* stop = font->MeasureString(text.c_str(), text.CharCount(), &measuredWidth, &textHeight, 1.0f, 1.0f,
                                               wrapWidth, heightLimit, text.Length());
        // MeasureString returns where the fitting text stopped; the difference is that point as a
        // byte offset into the text.
        const int stopByte = int(stop - text.c_str());
        // A page that holds nothing (one word wider than the box) would page
        // to itself for ever: the whole text is then the page.
        if (stopByte > 0 && stopByte < text.Length())
            SetRemainder(text.Mid(stopByte, text.Length() - stopByte));
        else
            SetRemainder(NString());
        if (minimumLines > 0)
            textHeight = std::fmax(textHeight, (2.0f * float(minimumLines) - 1.0f) * lineHeight);

        const NUtilVector<DialogOption>& options = GetOptions();
        if (options.count > 0)
            optionsHeight = 2.0f * float(options.count) * lineHeight;

        float topY = 0.0f;
        // Placement 0 puts the text top at y 32. Placement 1 ends text and options at 192. Any
        // other placement draws from y 0.
        if (placement == 0)
            topY = 32.0f;
        else if (placement == 1)
            topY = 192.0f - textHeight - optionsHeight;

        // Only the bytes of the first shown characters are queued; CharToByteOffset keeps
        // multi-byte characters whole.
        QueueBoxString(*font, text.c_str(), text.CharToByteOffset(shown), std::floor(textX), std::floor(topY),
                       wrapWidth, heightLimit);

        // Options wait until the page is fully typed. GetOptions is already empty on pages that
        // leave a remainder.
        if (options.count > 0 && shown >= text.CharCount()) {
            const NString marker(kOptionMarker);
            const float markerWidth = MeasureWidth(*font, marker);
            for (uint32_t i = 0; i < options.count; ++i) {
                // Row i sits (2i + 1) line heights below the text, so option 0 is one line height
                // under it.
                const float rowY = std::floor(textHeight + topY + float(2 * i + 1) * lineHeight);
                if (int(i) == selectedOption)
                    QueueBoxString(*font, marker.c_str(), marker.Length(), std::floor(textX), rowY, 0.0f, 0.0f);
                const NString& label = options[i].text;
                // Every label is indented by the marker's width, so the labels line up whichever
                // row carries the marker.
                QueueBoxString(*font, label.c_str(), label.Length(), std::floor(markerWidth + textX), rowY, wrapWidth,
                               1.5f * lineHeight);
            }
        }

        // Shown while typing too.
        const NString& prompt = acceptPrompt.GetString();
        const float promptWidth = MeasureWidth(*font, prompt);
        // The prompt ends at the box's inner right edge, then moves 12 units right; the same
        // rightShift as the text is applied.
        const float promptX = rightShift + std::floor(kScreenWidth - margin - lineHeight - promptWidth) + 12.0f;
        // The prompt sits 3 line heights below the options, less 20 units.
        const float promptY = std::floor(topY + textHeight + optionsHeight + 3.0f * lineHeight) - 20.0f;
        QueueBoxString(*font, prompt.c_str(), prompt.Length(), promptX, promptY, wrapWidth, 1.5f * lineHeight);
    }

    // The backdrop is sized even with no text or no font; it is then hidden.
    SizeBackdrop(placement, columns, textHeight, optionsHeight, lineHeight);

    // The world stands still while text shows; the fixed step still runs
    // once per frame with a zero step, so the box and its input keep working.
    NDialogueHost::Get().SetTimeScale1(text.IsEmpty() ? 1.0f : 0.0f);
}

void NDialogConsumerComponent::SizeBackdrop(int placement, int columns, float textHeight, float optionsHeight,
                                            float lineHeight)
{
    static const NHashedString BackdropName("Dialog Backdrop");
    // Found by name once, and again only when the one held has gone; the
    // game makes the panel at start-up, and without it the box draws bare.
    NDialogBackdrop* found = Cast<NDialogBackdrop>(backdrop.Get());
    if (found == nullptr) {
        const NUtilMapNode<NEntity*, NHashedString>* entry =
            NEntitiesHost::Get().GetNamedEntities().findDeleteNode(BackdropName);
        found = Cast<NDialogBackdrop>(entry != nullptr ? entry->value : nullptr);
        // With no entry, or one of another type, nothing is sized and the box draws bare.
        if (found == nullptr)
            return;
        // The handle is kept, so the name lookup happens again only after this entity has gone.
        backdrop = found->GetHandle();
    }
    found->GetPanel()->visible = !text.IsEmpty();
    DialogBackdropMaterial* material = found->GetPanelMaterial();
    // The backdrop is two columns wider than the text's columns. Without columns the default
    // fraction is used.
    material->widthFraction = columns > 0 ? float(columns + 2) * kColumnWidth / kScreenWidth : kDefaultBackdropWidth;
    // For example, a line height of 8, text of 40 and options of 16 give (32 + 16 + 40) / 224 ≈
    // 0.393.
    material->heightFraction = (4.0f * lineHeight + optionsHeight + textHeight) / kScreenHeight;
    // The placement is passed through as is. BuildTransform accepts only 0 or 1 and leaves the
    // transform alone otherwise.
    material->placement = placement;
}
