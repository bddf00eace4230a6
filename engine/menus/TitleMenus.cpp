// The stock title screen and pause pages (see TitleMenus.h).

#include "engine/menus/TitleMenus.h"

#include "engine/entities/EntitiesHost.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMaterials.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"

namespace {

// The title picture's quad spans the whole clip space; its material places it.
const float kTitleQuadCorners[4][3] = {
    {-1.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f},
    {-1.0f, -1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f},
};

// The textual title is stretched to this width, from this left edge, centred
// on this height (menu units).
constexpr float kTextualTitleWidth = 768.0f;
constexpr float kTextualTitleLeft = 128.0f;
constexpr float kTextualTitleCentreY = 192.0f;
constexpr float kTextualTitleShadow = 4.0f;

// Yes to the exit question: the title page ends the program when it is
// revealed again, after the question has closed.
void OnExitConfirmed(void* context)
{
    // Set before the pages close, so the flag is already in place when the title page is revealed
    // again and reads it.
    static_cast<NDefaultTitleScreenMenu*>(context)->exitRequested = true;
    NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Back);
}

// A question without Cancel, on this page's behalf.
void AskQuestion(NGameMenu* asker, NHashedString section, NHashedString key, NMenuDialogCallback yesCallback)
{
    // The asker becomes the context of yesCallback, which is how OnExitConfirmed reaches the title
    // page through its cast.
    AskConfirmation(false, GetMenuString(section, key).UnescapeNewlines(), asker, yesCallback);
}

void OpenOptions()
{
    // Shared by the title and pause pages; the options page opens forward over whichever page is
    // current.
    NMenuMgr::GetInstance()->OpenMenu(NMenusHost::Get().GetOptionsMenu(), MenuNavigation_Forward);
}

}  // namespace

void ReturnToTitleScreen(void*)
{
    NMenusHost& host = NMenusHost::Get();
    // Read before the reset, so both the page chosen and the scroll flags below follow the mode as
    // it stood when the question was answered.
    const bool demo = NEntitiesHost::Get().IsDemoMode();
    host.ResetToTitle(true);
    NMenuMgr* menus = NMenuMgr::GetInstance();
    // Every open page closes, the question and the pause page included, before the title page is
    // opened.
    menus->CloseAll(MenuNavigation_Back);
    menus->OpenMenu(host.GetTitleScreenMenu(!demo), MenuNavigation_Forward);
    // Straight back from a game the title page scrolls in over the standing
    // backdrop; in demo mode it comes as at start.
    if (!demo)
        menus->SetPendingMenuFlags(true, true);
}

float Smootherstep(float f)
{
    // Horner form of 6t^5 - 15t^4 + 10t^3. At 0.5: 0.5 * (0.5 * 6 - 15) + 10 = 4, and 0.125 * 4 =
    // 0.5.
    return f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
}

NMesh* CreateTitleQuad(NShaderParamInformant* parent)
{
    // With no picture the page's titleQuad stays null, and ShowTitleQuad then does nothing.
    if (!NMenusHost::Get().DrawTexturalTitle())
        return nullptr;
    NDefaultTitleScreenMaterial* material = new NDefaultTitleScreenMaterial();
    material->SetParentInformant(parent);
    NMesh* quad = CreateMenuQuadMesh(kTitleQuadCorners, material);
    if (quad != nullptr) {
        // Hidden until the title page is opened or revealed; ShowTitleQuad switches it.
        quad->visible = false;
        NRenderer::GetInstance()->AddToRenderGroup(quad, NMenusHost::Get().GetDefaultTitleScreenGroupName());
    }
    return quad;
}

// ============================================================================
// Title screen
// ============================================================================

NDefaultTitleScreenMenu::NDefaultTitleScreenMenu(bool)
    : titleQuad(nullptr), exitRequested(false), fadeTimer(0.0f)
{
    BuildTitle();
    // BuildTitle zeroes the timer, so the full fade time is set after it, and the first frames
    // start the fade value near 0.
    fadeTimer = kFadeTime;
}

NDefaultTitleScreenMenu::~NDefaultTitleScreenMenu()
{
    // The page owns its quad and frees it with itself.
    DeleteMenuQuadMesh(titleQuad);
}

void NDefaultTitleScreenMenu::BuildTitle()
{
    static const NHashedString Section("TitleMenu");
    static const NHashedString NewGameName("NewGame");
    static const NHashedString OptionsName("Options");
    static const NHashedString ExitName("Exit");

    fadeTimer = 0.0f;
    titleQuad = CreateTitleQuad(nullptr);
    exitRequested = false;
    noBackClose = true;

    // Buttons sit 56 units apart from 520; in demo mode only New Game is added.
    AddStockWidget(new NMenuButton(), GetMenuString(Section, NewGameName), MenuAlign_Center, kCentreX, 520.0f, 1.0f,
                   NewGameName);
    if (!NEntitiesHost::Get().IsDemoMode()) {
        AddStockWidget(new NMenuButton(), GetMenuString(Section, OptionsName), MenuAlign_Center, kCentreX, 576.0f,
                       1.0f, OptionsName);
        AddStockWidget(new NMenuButton(), GetMenuString(Section, ExitName), MenuAlign_Center, kCentreX, 632.0f, 1.0f,
                       ExitName);
    }
    BuildMenuUnderlay();
}

void NDefaultTitleScreenMenu::ShowTitleQuad(bool shown)
{
    if (titleQuad != nullptr)
        titleQuad->visible = shown;
}

bool NDefaultTitleScreenMenu::FilterScroll(MenuNavigation navigation, MenuState state)
{
    // True only for a forward open while fading in, and only when the page was not queued to
    // scroll in; a back navigation or any other state gives false.
    return navigation == MenuNavigation_Forward && state == MenuState_FadingIn && !scrollIn;
}

void NDefaultTitleScreenMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString Section("TitleMenu");
    static const NHashedString NewGameName("NewGame");
    static const NHashedString OptionsName("Options");
    static const NHashedString ExitName("Exit");
    static const NHashedString ConfirmExitKey("ConfirmExit");

    // The base sees each event before this page's own handling.
    NGameMenu::HandleNavigation(code, data);
    NMenusHost& host = NMenusHost::Get();
    switch (*code) {
    case MenuEvent_Accept: {
        const NMenuButton* selected = GetSelectedWidget();
        if (selected == nullptr)
            break;
        if (selected->id == NewGameName) {
            // The menus close and the title resets (without the full reset) only when the world
            // can be revealed; otherwise the press does nothing.
            if (host.RevealWorld()) {
                NMenuMgr::GetInstance()->CloseAll(MenuNavigation_Forward);
                host.ResetToTitle(false);
            }
        } else if (selected->id == OptionsName) {
            OpenOptions();
        } else if (selected->id == ExitName) {
            AskQuestion(this, Section, ConfirmExitKey, OnExitConfirmed);
        }
        break;
    }
    case MenuEvent_Opened:
        // A fresh opening also resets for a new game, while a reveal only shows the picture again.
        host.ResetForNewGame();
        ShowTitleQuad(true);
        break;
    case MenuEvent_Revealed:
        ShowTitleQuad(true);
        // The exit question's Yes is acted on once: the flag is cleared before the program is told
        // to exit.
        if (exitRequested) {
            exitRequested = false;
            host.Exit();
        }
        break;
    case MenuEvent_Closing:
    case MenuEvent_Covered:
        ShowTitleQuad(false);
        break;
    case MenuEvent_Frame:
        DrawTitle();
        break;
    default:
        break;
    }
}

void NDefaultTitleScreenMenu::DrawTitle()
{
    NMenusHost& host = NMenusHost::Get();
    if (fadeTimer >= 0.0f) {
        fadeTimer -= NEntitiesHost::Get().GetEngineStep();
        // Counts down by the engine step. With 1.5 s left the fade is 1 - Smootherstep(1) = 0,
        // with 0.75 s left 1 - Smootherstep(0.5) = 0.5, and at 0 or below it is 1.
        host.SetTitleFade(fadeTimer > 0.0f ? 1.0f - Smootherstep(fadeTimer / kFadeTime) : 1.0f);
    } else {
        host.SetTitleFade(1.0f);
    }

    NFont* font = NMenusHost::Get().GetDefaultMenuFont();
    // The textual title needs its switch on, a font, and a positive line height, which the scale
    // below divides by.
    if (!host.DrawTextualTitle() || font == nullptr || font->GetLineHeight() <= 0)
        return;
    const char* name = host.GetProjectName();
    const NString title(name != nullptr ? name : "");
    // Scales the font so one line is one menu row high.
    const float scale = NMenuButton::kRowHeight / float(font->GetLineHeight());
    float titleWidth = 0.0f;
    float titleHeight = 0.0f;
    font->MeasureString(title.c_str(), title.Length(), &titleWidth, &titleHeight, scale, scale, 0.0f, 0.0f,
                        title.Length());
    // A name that measures nothing cannot be stretched to the width.
    if (!(titleWidth > 0.0f))
        return;
    // Rescales so the measured width becomes the target. A title 384 units wide at scale 0.5 gets
    // 768 / 384 * 0.5 = 1.0 and is drawn 768 wide.
    const float stretched = kTextualTitleWidth / titleWidth * scale;
    const uint32_t color = NMenuMgr::GetInstance()->GetMenuColor();
    // The top edge is the target height less half the height measured at the row scale; the shadow
    // constant is passed as both shadow offsets.
    font->QueueShadowedString(title.c_str(), title.Length(), color, color, false, kTextualTitleLeft,
                              kTextualTitleCentreY - titleHeight * 0.5f, stretched, stretched, 0.0f, 0.0f,
                              kTextualTitleShadow, kTextualTitleShadow);
}

// ============================================================================
// Pause
// ============================================================================

NDefaultPauseMenu::NDefaultPauseMenu()
{
    static const NHashedString Section("PauseMenu");
    static const NHashedString ResumeName("Resume");
    static const NHashedString OptionsName("Options");
    static const NHashedString TitleName("Title");

    const bool demo = NEntitiesHost::Get().IsDemoMode();
    // Rows are 56 units apart; in demo mode Options is left out and Title moves up into its place
    // at 384.
    AddStockWidget(new NMenuButton(), GetMenuString(Section, ResumeName), MenuAlign_Center, kCentreX, 328.0f, 1.0f,
                   ResumeName);
    if (!demo)
        AddStockWidget(new NMenuButton(), GetMenuString(Section, OptionsName), MenuAlign_Center, kCentreX, 384.0f,
                       1.0f, OptionsName);
    AddStockWidget(new NMenuButton(), GetMenuString(Section, TitleName), MenuAlign_Center, kCentreX,
                   demo ? 384.0f : 440.0f, 1.0f, TitleName);
    BuildMenuUnderlay();
}

void NDefaultPauseMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    const NMenuButton* selected = GetSelectedWidget();
    // Only accept on a selected widget is passed on, after the base has seen the event; whether
    // AcceptPauseEntry handled the id is not used here.
    if (*code == MenuEvent_Accept && selected != nullptr)
        AcceptPauseEntry(*this, selected->id, ReturnToTitleScreen);
}

bool AcceptPauseEntry(NGameMenu& page, NHashedString id, NMenuDialogCallback onTitleConfirmed)
{
    static const NHashedString Section("PauseMenu");
    static const NHashedString ResumeName("Resume");
    static const NHashedString OptionsName("Options");
    static const NHashedString TitleName("Title");
    static const NHashedString ConfirmResetKey("ConfirmReset");

    // Ids are compared by hash with the button ids given in the pause page's constructor.
    if (id == ResumeName)
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
    else if (id == OptionsName)
        OpenOptions();
    else if (id == TitleName)
        AskQuestion(&page, Section, ConfirmResetKey, onTitleConfirmed);
    else
        return false;
    return true;
}
