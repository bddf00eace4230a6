#pragma once
// The stock title screen and pause pages.
//
// NDefaultTitleScreenMenu shows the title picture (or the project's name as
// text, when the game asks for that), fades the game's picture in over 1.5 s
// through the game object's title fade value, and offers New Game, Options
// and Exit; Exit asks first, and the program ends once the question has
// closed and the title page is on top again. Back does nothing here.
// NDefaultPauseMenu offers Resume, Options and a return to the title page
// behind a question; back resumes. In demo mode ("DemoMode") Options is not
// offered, nor Exit on the title page.
//
// The game object hands them out (NBaseGame::GetTitleScreenMenu,
// NBaseGame::GetPauseMenu); texts come from the string file "Menus".
// Main thread only.

#include "engine/foundation/HashedString.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/GameMenu.h"

class NMesh;
class NShaderParamInformant;

// Yes to a pause page's question about leaving for the title (a dialog
// callback; the context is not read): the game reloaded after saving, every
// menu closed and a title page opened, at its prompt in demo mode, else in
// its list, scrolling in over the standing backdrop.
void ReturnToTitleScreen(void* context);

// 0 at 0, 1 at 1, flat at both ends: t^3 (6t^2 - 15t + 10).
float Smootherstep(float t);

// The full-screen quad of the title picture (NBaseGame::
// GetDefaultTitleScreenTextureFilename) with its own title material, whose
// parameters the material does not answer go to parent (may be null);
// hidden, in the title-screen group. Null when the game draws no title
// picture or no renderer runs. Freed with DeleteMenuQuadMesh.
NMesh* CreateTitleQuad(NShaderParamInformant* parent);

class NDefaultTitleScreenMenu : public NGameMenu {
public:
    // Seconds of the fade-in of the game's picture.
    static constexpr float kFadeTime = 1.5f;

    // The flag (a return from a game) is not used by this page.
    explicit NDefaultTitleScreenMenu(bool returningFromGame);
    ~NDefaultTitleScreenMenu() override;

    void HandleNavigation(int* code, void* data) override;
    bool IsTitleScreenMenu() override { return true; }
    bool CanFadeBackgroundIn() override { return !skipBackgroundFadeIn; }
    bool CanFadeBackgroundOut() override { return true; }
    // No scroll while fading in from a forward open, unless the page was
    // queued to scroll in (NMenuMgr::SetPendingMenuFlags).
    bool FilterScroll(MenuNavigation navigation, MenuState state) override;

    NMesh* titleQuad;    // owned; null when the game draws no title picture
    bool exitRequested;  // Yes to the exit question; acted on when revealed
    float fadeTimer;     // seconds left of the fade; below 0 once it is over

private:
    void BuildTitle();
    void ShowTitleQuad(bool shown);
    // The fade of the game's picture and the textual title, every frame.
    void DrawTitle();
};

// What the stock entries of a pause page do on accept: "Resume" closes the
// page, "Options" opens the options page, "Title" asks first (onTitleConfirmed
// is the question's Yes, with the page as its context). False, doing
// nothing, for any other id.
bool AcceptPauseEntry(NGameMenu& page, NHashedString id, NMenuDialogCallback onTitleConfirmed);

class NDefaultPauseMenu : public NGameMenu {
public:
    NDefaultPauseMenu();

    void HandleNavigation(int* code, void* data) override;
    // The attract-mode idle timer keeps counting while the game is paused.
    bool AllowDemoReset() override { return true; }
    bool CanFadeBackgroundIn() override { return true; }
    bool CanFadeBackgroundOut() override { return true; }
};
