// The game's title page (see TitleScreenMenu.h).

#include "game/menus/TitleScreenMenu.h"

#include <cmath>

#include "engine/audio/AudioMgr.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/StringUtil.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenusHost.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/TitleMenus.h"
#include "game/actors/Player.h"
#include "game/menus/CampaignMenus.h"
#include "game/menus/MinimapWarningMenu.h"
#include "game/menus/PagesHost.h"
#include "game/menus/RandomizerMenu.h"
#include "game/modes/RandomizerComponent.h"
#include "game/world/MinimapComponent.h"

namespace {

// Eight directions, then a direction or Back, then Accept: Accept anywhere
// else leaves the prompt, and Back keeps it only as the ninth input.
const int32_t kTitleCode[QuorvaneTitleScreenMenu::kCodeLength] = {
    QuorvaneTitleScreenMenu::Input_Down,  QuorvaneTitleScreenMenu::Input_Up,
    QuorvaneTitleScreenMenu::Input_Left,  QuorvaneTitleScreenMenu::Input_Left,
    QuorvaneTitleScreenMenu::Input_Right, QuorvaneTitleScreenMenu::Input_Up,
    QuorvaneTitleScreenMenu::Input_Down,  QuorvaneTitleScreenMenu::Input_Right,
    QuorvaneTitleScreenMenu::Input_Back,  QuorvaneTitleScreenMenu::Input_Accept,
};

// Randomized saves of this algorithm version or older are continued after a
// notice: their items may now lie elsewhere.
constexpr int32_t kLastOldAlgorithmVersion = RandomizerComponent::kAlgorithmVersion - 1;

// A timer within this of 0 counts as run out.
constexpr float kSettled = 0.00001f;

// The prompt, bottom-centred; the main list's rows, middle-left, 28 apart
// around the row at y 640.
constexpr float kPromptY = 656.0f;
// The list's rows step 28 apart from a start row chosen in BuildMainList: with Continue the four
// rows sit at y 556, 584, 612 and 640 (640 - 3 × 28 onward); without it the rows start at 570 (640
// - 2.5 × 28), so three rows sit at 570, 598 and 626, and demo mode's single New Game row sits at
// 570.
constexpr float kListX = 96.0f;
constexpr float kListBaseY = 640.0f;
constexpr float kListRow = 28.0f;
constexpr float kListSize = 0.5f;

// The picture's zoom: 1.15 in the main list, 0.2 more at the prompt. The
// prompt's picture rises by 0.2 of the screen as it fades in.
constexpr float kListZoom = 1.15f;
constexpr float kPromptExtraZoom = 0.2f;
constexpr float kPromptRise = 0.2f;

NString TitleString(const NHashedString& key)
{
    static const NHashedString File("QuorvaneMenus");
    static const NHashedString Section("QuorvaneTitleMenu");
    return NLocMgr::GetInstance()->GetString(File, Section, key);
}

// One name serves three roles: the prompt widget's id, which Accept checks; the control whose
// bound key the binding spells out; and the key of the prompt's localized text.
const NHashedString& PressStartName()
{
    static const NHashedString Name("PressStart");
    return Name;
}

// Only the four directions map to a code; any other event gives Input_None. Input_None is not in
// kTitleCode, so recording it would spoil any partial match.
int32_t InputCodeOf(int eventCode)
{
    switch (eventCode) {
    case MenuEvent_Up:
        return QuorvaneTitleScreenMenu::Input_Up;
    case MenuEvent_Down:
        return QuorvaneTitleScreenMenu::Input_Down;
    case MenuEvent_Left:
        return QuorvaneTitleScreenMenu::Input_Left;
    case MenuEvent_Right:
        return QuorvaneTitleScreenMenu::Input_Right;
    default:
        return QuorvaneTitleScreenMenu::Input_None;
    }
}

// Returns quietly without an audio manager. The sound is loaded under the same name that the
// destructor unloads.
void PlayStinger()
{
    static const NHashedString StingerName("ZLT Stinger");
    NAudioMgr* audio = NAudioMgr::PeekInstance();
    if (audio == nullptr)
        return;
    audio->LoadSound("zlt.wav", StingerName, GamePagesHost::Get().GetAudioGroupSFX(), false);
    audio->PlaySound(StingerName, false);
}

}  // namespace

// ============================================================================
// Construction
// ============================================================================

QuorvaneTitleScreenMenu::QuorvaneTitleScreenMenu(bool returning)
    : elapsed(0.0f),
      titleQuad(nullptr),
      mainListUnderlay(nullptr),
      exitPending(false),
      pressStart(false),
      prompt(nullptr),
      slideTimer(0.0f),
      fadeTimer(0.0f)
{
    // The binding looks up the key bound to the "PressStart" control in the "VisOnly" group. Its
    // text fills the prompt's "%s".
    static const NHashedString VisOnlyGroup("VisOnly");
    promptBinding.groupName = VisOnlyGroup;
    promptBinding.controlName = PressStartName();
    // Both arrays are filled before any input can be recorded or compared.
    ClearHistory();
    WriteTitleCode();
    // Back never reaches the base as a close request from this page. HandleNavigation gives Back
    // its own meaning in each stage.
    noBackClose = true;
    titleQuad = CreateTitleQuad(this);
    // Coming back from a game goes straight to the list with no slide. BuildMainList(false) leaves
    // the page hidden, and the Opened event shows it.
    if (returning) {
        BuildMainList(false);
        return;
    }
    // A fresh start forces the prompt's text, because the new widget was made with empty text. The
    // 1.5 s fade then counts down in UpdateTimers.
    pressStart = true;
    AddPrompt();
    RefreshPressStartPrompt(false);
    fadeTimer = kFadeTime;
}

QuorvaneTitleScreenMenu::~QuorvaneTitleScreenMenu()
{
    // Unloads by name whether or not the stinger was ever played. The title mesh is owned and
    // deleted here.
    static const NHashedString StingerName("ZLT Stinger");
    if (NAudioMgr* audio = NAudioMgr::PeekInstance())
        audio->UnloadSound(StingerName);
    DeleteMenuQuadMesh(titleQuad);
}

// MatchesCode compares against this member copy of the code, which ReturnToPressStart writes
// again.
void QuorvaneTitleScreenMenu::WriteTitleCode()
{
    for (int32_t i = 0; i < kCodeLength; ++i)
        titleCode[i] = kTitleCode[i];
}

// Input_None fills every slot, so a fresh history cannot match even a partial code until enough
// real inputs have pushed the empties out.
void QuorvaneTitleScreenMenu::ClearHistory()
{
    for (int32_t i = 0; i < kCodeLength; ++i)
        history[i] = Input_None;
}

void QuorvaneTitleScreenMenu::AddPrompt()
{
    // The prompt starts with empty text; RefreshPressStartPrompt fills it in.
    prompt = AddStockWidget(new NMenuButton(), NString(), MenuAlign_BottomCenter, kCentreX, kPromptY, 1.0f,
                            PressStartName());
}

void QuorvaneTitleScreenMenu::RefreshPressStartPrompt(bool force)
{
    // GetString sets rebuilt when the binding's key text changed. The text is rebuilt only then or
    // when forced, so the per-frame call from UpdateTimers usually does nothing.
    bool rebuilt = false;
    const NString& keyText = promptBinding.GetString(&rebuilt);
    if (prompt != nullptr && (rebuilt || force))
        prompt->SetText(TitleString(PressStartName()).Replace("%s", keyText));
}

void QuorvaneTitleScreenMenu::BuildMainList(bool slide)
{
    static const NHashedString ContinueName("Continue");
    static const NHashedString NewGameName("NewGame");
    static const NHashedString OptionsName("Options");
    static const NHashedString ExitName("Exit");

    // Callers delete the prompt widget before this point (or it never existed), so the pointer is
    // cleared here rather than left dangling.
    prompt = nullptr;
    pressStart = false;
    fadeTimer = 0.0f;
    exitPending = false;
    // A positive slide timer marks the list coming in; UpdateTimers decays it to 0 over 0.5 s.
    slideTimer = slide ? kSlideTime : 0.0f;

    const bool demo = NEntitiesHost::Get().IsDemoMode();
    // Continue appears only with a save and outside demo mode. Its extra row moves the first row
    // up by half a row more, so the block stays centred on y 640.
    const bool withContinue = !demo && HasSave(FindPlayer());
    float row = withContinue ? -3.0f : -2.5f;
    const auto addRow = [&](const NHashedString& id) {
        AddStockWidget(new NMenuButton(), TitleString(id), MenuAlign_MiddleLeft, kListX, kListBaseY + kListRow * row,
                       kListSize, id);
        row += 1.0f;
    };
    if (withContinue)
        addRow(ContinueName);
    addRow(NewGameName);
    if (!demo) {
        addRow(OptionsName);
        addRow(ExitName);
    }
    // Kept as the list's panel; ReturnToPressStart clears this pointer after deleting the
    // underlays.
    mainListUnderlay = BuildMenuUnderlay();
    // Shown at once only when sliding in. The unslid case, from the constructor, waits for the
    // Opened event.
    SetVisible(slide);
}

void QuorvaneTitleScreenMenu::RecordInput(int32_t inputCode)
{
    // Shifts every entry one slot toward the front and drops the oldest, so index 9 always holds
    // the newest input. For example, after ten inputs d1..d10 the history reads d1..d10 in that
    // order.
    for (int32_t i = 0; i + 1 < kCodeLength; ++i)
        history[i] = history[i + 1];
    history[kCodeLength - 1] = inputCode;
}

bool QuorvaneTitleScreenMenu::MatchesCode(int32_t n) const
{
    // For n = 9, history[1..9] is compared with titleCode[0..8]; for n = 10, the whole history is
    // compared. An n outside 0..10 never matches, and n = 0 always does.
    if (n < 0 || n > kCodeLength)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        if (history[kCodeLength - n + i] != titleCode[i])
            return false;
    }
    return true;
}

bool QuorvaneTitleScreenMenu::HasSave(Player* player)
{
    // A save needs both a campaign and a map; an empty hashed name for either counts as no save.
    return player != nullptr && player->GetCheckpointCampaign(true) != NHashedString() &&
           player->GetCheckpointMap(true) != NHashedString();
}

// ============================================================================
// Events
// ============================================================================

void QuorvaneTitleScreenMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString ContinueName("Continue");
    static const NHashedString NewGameName("NewGame");
    static const NHashedString OptionsName("Options");
    static const NHashedString ExitName("Exit");
    static const NHashedString ConfirmExitKey("ConfirmExit");

    NMenusHost& host = NMenusHost::Get();
    switch (*code) {
    case MenuEvent_Up:
    case MenuEvent_Down:
    case MenuEvent_Left:
    case MenuEvent_Right:
        // Directions feed the code only on the prompt, and they never leave it. In the main list
        // they only move the selection, which the base does.
        if (pressStart)
            RecordInput(InputCodeOf(*code));
        break;
    case MenuEvent_Accept: {
        const NMenuButton* selected = GetSelectedWidget();
        // With nothing selected the id is empty and matches no branch, so Accept does nothing
        // here.
        const NHashedString id = selected != nullptr ? selected->id : NHashedString();
        if (id == PressStartName())
            AcceptPressStart();
        else if (id == NewGameName)
            NewGame();
        else if (id == ContinueName)
            Continue();
        else if (id == OptionsName)
            NMenuMgr::GetInstance()->OpenMenu(host.GetOptionsMenu(), MenuNavigation_Forward);
        else if (id == ExitName)
            AskConfirmation(false, TitleString(ConfirmExitKey), this, OnExitConfirmed);
        break;
    }
    case MenuEvent_Back:
        if (!pressStart) {
            ReturnToPressStart();
            break;
        }
        // On the prompt, Back stays only when it makes the nine newest inputs equal the code's
        // first nine. Any other Back moves on to the list, like Accept.
        RecordInput(Input_Back);
        if (!MatchesCode(kCodeLength - 1))
            EnterMainList();
        break;
    case MenuEvent_Opened:
        // Each opening resets the host for a new game, including the return from a finished one.
        host.ResetForNewGame();
        ShowTitleQuad(true);
        SetVisible(true);
        break;
    case MenuEvent_Closing:
    case MenuEvent_Covered:
        ShowTitleQuad(false);
        SetVisible(false);
        break;
    case MenuEvent_Revealed:
        ShowTitleQuad(true);
        // OnExitConfirmed sets this flag before closing every menu. The exit happens once this
        // page is uncovered again.
        if (exitPending) {
            exitPending = false;
            host.Exit();
        }
        SetVisible(true);
        break;
    case MenuEvent_Frame:
        UpdateTimers();
        break;
    default:
        break;
    }
    // The base always sees the event after the page's own handling, including Accept and Back.
    NGameMenu::HandleNavigation(code, data);
}

void QuorvaneTitleScreenMenu::AcceptPressStart()
{
    // This checks the ten inputs before this Accept. They match only when the previous Accept
    // completed the code, so this is the second Accept, which plays the stinger and records the
    // code on the player.
    if (MatchesCode(kCodeLength)) {
        PlayStinger();
        if (Player* player = FindPlayer())
            player->RecordEnteredCode();
    }
    // Trace: the nine inputs, then Accept, complete the code and the page stays. The next Accept
    // finds the full code still in history and plays the stinger. Recording that Accept shifts the
    // history so the code no longer matches, and the page moves on to the list.
    RecordInput(Input_Accept);
    // The Accept that completes the code stays here, without the click.
    if (MatchesCode(kCodeLength))
        ++acceptSoundSkipCount;
    else
        EnterMainList();
}

void QuorvaneTitleScreenMenu::EnterMainList()
{
    // The prompt and any panels go before the list is built, so no old widget or underlay survives
    // the change of stage.
    DeleteButtons();
    DeleteUnderlays();
    BuildMainList(true);
    ShowTitleQuad(true);
}

void QuorvaneTitleScreenMenu::ReturnToPressStart()
{
    pressStart = true;
    ClearHistory();
    WriteTitleCode();
    // DeleteUnderlays frees the list's panel, so its pointer is cleared first.
    mainListUnderlay = nullptr;
    // A negative slide marks the prompt coming back. The fade timer stays at 0, because elapsed
    // has long passed 1.5 s and no new fade-in is wanted.
    slideTimer = -kSlideTime;
    fadeTimer = 0.0f;
    exitPending = false;
    DeleteButtons();
    DeleteUnderlays();
    AddPrompt();
    // Forced because the new prompt has empty text and the binding may not have changed.
    RefreshPressStartPrompt(true);
    // The prompt is the only widget, at index 0.
    SetSelection(0);
}

void QuorvaneTitleScreenMenu::ShowTitleQuad(bool shown)
{
    if (titleQuad != nullptr)
        titleQuad->visible = shown;
}

void QuorvaneTitleScreenMenu::UpdateTimers()
{
    NMenusHost& host = NMenusHost::Get();
    const float dt = NEntitiesHost::Get().GetEngineStep();
    // Moves the slide timer toward 0 by one engine step from either side, stopping at 0. A remnant
    // within 0.00001 is snapped to 0, so the stage checks elsewhere see exactly 0.
    if (std::fabs(slideTimer) < kSettled)
        slideTimer = 0.0f;
    else if (slideTimer > 0.0f)
        slideTimer = slideTimer - dt > 0.0f ? slideTimer - dt : 0.0f;
    else
        slideTimer = slideTimer + dt < 0.0f ? slideTimer + dt : 0.0f;

    // The fade is 1 minus the eased fraction of the fade time still left. It becomes exactly 1
    // when the timer settles, which also covers the returning and main-list cases where the timer
    // starts at 0.
    if (std::fabs(fadeTimer) < kSettled) {
        fadeTimer = 0.0f;
        host.SetTitleFade(1.0f);
    } else if (fadeTimer > 0.0f) {
        fadeTimer = fadeTimer - dt > 0.0f ? fadeTimer - dt : 0.0f;
        host.SetTitleFade(1.0f - Smootherstep(fadeTimer / kFadeTime));
    }
    // Never reset, so the prompt's rise and opacity below play only once, in the first 1.5 s after
    // construction.
    elapsed += dt;
    if (prompt != nullptr)
        RefreshPressStartPrompt(false);
}

// ============================================================================
// Starting a game
// ============================================================================

void QuorvaneTitleScreenMenu::Continue()
{
    NMenusHost& host = NMenusHost::Get();
    NMenuMgr* menus = NMenuMgr::GetInstance();
    Player* player = FindPlayer();
    // The save is the user's file: only a campaign the data holds, with a map
    // that campaign lists, is loaded.
    NString campaign;
    bool campaignFound = false;
    // FindSavedCampaign fills campaign and reports whether the campaign itself was found. The log
    // then says which of the two names was missing, and the page stays on the title. Without a
    // player the check is skipped and campaign stays empty.
    if (player != nullptr && !FindSavedCampaign(player->GetCheckpointCampaign(true), player->GetCheckpointMap(true),
                                                campaign, &campaignFound)) {
        const char* savedCampaign = player->GetCheckpointCampaign(true).GetString();
        const char* savedMap = player->GetCheckpointMap(true).GetString();
        NLogger::Log(FormatTempString("The save names campaign \"%s\" and map \"%s\": %s; it is not loaded",
                                      savedCampaign != nullptr ? savedCampaign : "",
                                      savedMap != nullptr ? savedMap : "",
                                      campaignFound ? "that campaign has no such map" : "no such campaign"));
        ShowLoadingNotice("SaveNotFound");
        return;
    }
    // Every menu closes and the world is revealed before the load or the notice is opened.
    menus->CloseAll(MenuNavigation_Forward);
    host.ResetToTitle(false);
    host.RevealWorld();
    if (player == nullptr)
        return;
    static const NHashedString MinimapWarningKey("MinimapWarning");
    static const NHashedString RandomizerWarningKey("RandomizerWarning");
    // Old saves are loaded after a notice: one from before the minimap kept
    // its rooms, or a randomized one from an older algorithm.
    NHashedString noticeKey;
    const MinimapComponent* minimap = player->GetComponent<MinimapComponent>();
    const RandomizerComponent* randomizer = player->GetComponent<RandomizerComponent>();
    // The minimap check comes first, so a save that is old in both ways gets only the minimap
    // notice.
    if (minimap != nullptr && minimap->loadedVersion == 0)
        noticeKey = MinimapWarningKey;
    else if (randomizer != nullptr && randomizer->GetAlgorithmVersion() <= kLastOldAlgorithmVersion)
        noticeKey = RandomizerWarningKey;
    if (noticeKey == NHashedString()) {
        OpenCampaignLoading(campaign, true, false);
        return;
    }
    // The notice carries the campaign and the same load flags, so the load can go on after the
    // notice.
    MinimapWarningMenu* notice = new MinimapWarningMenu(noticeKey);
    notice->SetContinueCampaign(campaign, true, false);
    menus->OpenMenu(notice, MenuNavigation_Forward);
}

void QuorvaneTitleScreenMenu::NewGame()
{
    static const NHashedString ConfirmNewGameKey("ConfirmNewGame");
    // The question is asked only when a save exists outside demo mode. StartNewGame is its Yes, so
    // both paths reach the randomizer choice.
    if (NEntitiesHost::Get().IsDemoMode() || !HasSave(FindPlayer())) {
        StartNewGame(this);
        return;
    }
    AskConfirmation(false, TitleString(ConfirmNewGameKey).UnescapeNewlines(), this, StartNewGame);
}

void QuorvaneTitleScreenMenu::StartNewGame(void* context)
{
    RandomizerMenu* choice = new RandomizerMenu();
    // The title page rides along as user data, but OnRandomizerChoice does not read it.
    choice->userData = context;
    choice->callback = OnRandomizerChoice;
    NMenuMgr::GetInstance()->OpenMenu(choice, MenuNavigation_Forward);
}

void QuorvaneTitleScreenMenu::OnExitConfirmed(void* context)
{
    // The exit is only marked here; HandleNavigation performs it on MenuEvent_Revealed once the
    // menus have closed back to this page.
    static_cast<QuorvaneTitleScreenMenu*>(context)->exitPending = true;
    NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Back);
}

void QuorvaneTitleScreenMenu::OnRandomizerChoice(void*, bool randomized, const NString& seed)
{
    NUtilVector<NString> files;
    ListCampaignFiles(files);
    if (files.count == 0) {
        // Nothing to start: the saved game stays.
        ShowLoadingNotice("NoCampaign");
        return;
    }
    // With more than one campaign file, the campaign menu opens and this call starts nothing.
    if (files.count > 1) {
        NMenuMgr::GetInstance()->OpenMenu(new CampaignMenu(), MenuNavigation_Forward);
        return;
    }
    // The new game begins first. The seed then goes to the new game's randomizer component, if the
    // player has one, and only then does the single campaign file load.
    BeginNewGame();
    Player* player = FindPlayer();
    if (RandomizerComponent* randomizer = player != nullptr ? player->GetComponent<RandomizerComponent>() : nullptr)
        randomizer->ApplySeed(randomized, seed);
    OpenCampaignLoading(files[0], false, true);
}

// ============================================================================
// What the menu manager and the title material ask
// ============================================================================

float QuorvaneTitleScreenMenu::SettledSlide()
{
    // Snaps the same remnant as UpdateTimers, so the manager's queries between frames never see a
    // tiny nonzero slide.
    if (std::fabs(slideTimer) < kSettled)
        slideTimer = 0.0f;
    return slideTimer;
}

float QuorvaneTitleScreenMenu::GetStageValue()
{
    const float slide = SettledSlide();
    // The factor 2 maps a slide of ±0.5 onto 0..1. A positive slide eases the value from 1
    // (prompt) toward 0 as it decays, and a negative slide eases it from 0 toward 1.
    if (slide > 0.0f)
        return Smootherstep(2.0f * slide);
    if (slide < 0.0f)
        return 1.0f - Smootherstep(-2.0f * slide);
    return pressStart ? 1.0f : 0.0f;
}

bool QuorvaneTitleScreenMenu::FilterScroll(MenuNavigation navigation, MenuState state)
{
    // Scrolling is filtered only on a forward fade-in, unless the base's scrollIn flag is set.
    return navigation == MenuNavigation_Forward && state == MenuState_FadingIn && !scrollIn;
}

void QuorvaneTitleScreenMenu::OverrideBackdropOpacity(float& opacity)
{
    const float slide = SettledSlide();
    // Linear in the slide. While the list comes in, opacity runs from 0 at 0.5 to 1 at 0; for
    // example, 0.25 gives 0.5. While the prompt returns, it runs from 1 at -0.5 down to 0.
    if (slide > 0.0f)
        opacity = 1.0f - 2.0f * slide;
    else if (slide < 0.0f)
        opacity = -2.0f * slide;
    else
        opacity = pressStart ? 0.0f : 1.0f;
}

void QuorvaneTitleScreenMenu::OverrideYOffset(float& offset)
{
    const float slide = SettledSlide();
    // Offsets are set only during a slide; when settled, the manager's own offset is left as it
    // was.
    if (slide != 0.0f)
        offset = Smootherstep(2.0f * std::fabs(slide));
}

void QuorvaneTitleScreenMenu::OverrideTitleYOffset(float& offset)
{
    if (prompt == nullptr) {
        offset = 0.0f;
        return;
    }
    // rest runs from 1 down to 0 over the fade time. The offset goes from -0.2 at the start to 0
    // at 1.5 s; for example, at 0.75 s rest is 0.5, giving 0.2 × 0.75 - 0.2 = -0.05.
    const float rest = 1.0f - std::fmin(std::fmax(elapsed / kFadeTime, 0.0f), 1.0f);
    offset = kPromptRise * (1.0f - rest * rest) - kPromptRise;
}

void QuorvaneTitleScreenMenu::OverrideMenuOpacity(float& opacity)
{
    // A linear fade-in over the first 1.5 s. In the main list the manager's opacity is left as it
    // was.
    if (prompt != nullptr)
        opacity = std::fmin(std::fmax(elapsed / kFadeTime, 0.0f), 1.0f);
}

bool QuorvaneTitleScreenMenu::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                NShaderParamInformant* requester)
{
    static const NHashedString ExtraScaleMatName("ExtraScaleMat");
    static const NHashedString ExtraTransMatName("ExtraTransMat");
    static const NHashedString BackdropColorName("BackdropColor");
    static const NHashedString TimeInName("TimeIn");

    const NHashedString& name = mapping->name;
    if (name == ExtraScaleMatName) {
        // The zoom is 1.35 on the prompt and 1.15 in the list, eased between them by the stage
        // value during a slide.
        mapping->SetMatrix(MatrixScaleUniform(kListZoom + kPromptExtraZoom * GetStageValue()));
        return true;
    }
    if (name == ExtraTransMatName) {
        // A zero offset and a white backdrop colour; the rise is done through OverrideTitleYOffset
        // instead.
        mapping->SetMatrix(MatrixTranslation(NVec3(0.0f, 0.0f, 0.0f)));
        return true;
    }
    if (name == BackdropColorName) {
        mapping->SetVector(NVec4(1.0f, 1.0f, 1.0f, 1.0f));
        return true;
    }
    if (name == TimeInName) {
        mapping->SetFloat(elapsed);
        return true;
    }
    // Names not handled here go to the base informant.
    return NShaderParamInformant::InformShaderParam(mapping, passId, requester);
}
