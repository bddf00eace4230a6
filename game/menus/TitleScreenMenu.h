#pragma once
// QuorvaneTitleScreenMenu: the game's title page, in two stages.
//
//  - Press-start: the title picture fades in from black over 1.5 s under a
//    prompt naming the "PressStart" key; Accept (or Back) goes on to the main
//    list. Meanwhile the last ten menu inputs are kept and compared with a
//    hidden code; the Accept that completes it stays silently on the prompt,
//    and the next one plays a stinger and marks the player's entered code.
//  - Main list: Continue (with a save), New Game, Options and Exit (outside
//    demo mode), slid in over half a second; Back returns to the prompt.
//
// The page feeds the title picture's material its zoom, tint and time, and
// the menu manager the backdrop, offsets and opacity of its stages. It starts
// the game: Continue loads the save's campaign at its resume point (after a
// notice for old saves), New Game asks first when a save would be lost, then
// the randomizer choice and, with several campaign files, the campaign
// choice. Texts: "QuorvaneMenus" / "QuorvaneTitleMenu".
//
// Made by QuorvaneGame::GetTitleScreenMenu; returning (from a game) starts in
// the main list without slide or fade. Main thread only.

#include <cstdint>

#include "engine/entities/CachedControlString.h"
#include "engine/foundation/String.h"
#include "engine/menus/GameMenu.h"
#include "engine/renderer/ShaderParams.h"

class NMenuButton;
class NMenuUnderlay;
class NMesh;
class Player;

class QuorvaneTitleScreenMenu : public NGameMenu, public NShaderParamInformant {
public:
    static constexpr int32_t kCodeLength = 10;
    static constexpr float kFadeTime = 1.5f;   // seconds of the picture's fade-in
    static constexpr float kSlideTime = 0.5f;  // seconds of a stage change

    // Input codes of the history and the title code.
    enum InputCode {
        Input_None = 0,
        Input_Up = 1,
        Input_Down = 2,
        Input_Left = 3,
        Input_Right = 4,
        Input_Back = 5,
        Input_Accept = 6,
    };

    explicit QuorvaneTitleScreenMenu(bool returning);
    ~QuorvaneTitleScreenMenu() override;

    // The page's own work first, then the base's.
    void HandleNavigation(int* code, void* data) override;
    bool IsTitleScreenMenu() override { return true; }
    bool CanFadeBackgroundIn() override { return !skipBackgroundFadeIn; }
    bool CanFadeBackgroundOut() override { return true; }
    // No scroll while fading in forward, unless queued to scroll in.
    bool FilterScroll(MenuNavigation navigation, MenuState state) override;
    void OverrideBackdropOpacity(float& opacity) override;
    void OverrideYOffset(float& offset) override;
    void OverrideTitleYOffset(float& offset) override;
    void OverrideMenuOpacity(float& opacity) override;
    // "ExtraScaleMat", "ExtraTransMat", "BackdropColor" and "TimeIn" of the
    // title material; others go to the parent.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;

    // The prompt's text from the key's name, when that changed or forced.
    void RefreshPressStartPrompt(bool force);
    // Continue (with a save), New Game, Options, Exit, and their panel.
    void BuildMainList(bool slide);
    void RecordInput(int32_t inputCode);
    // The n newest inputs, oldest first, are the code's first n.
    bool MatchesCode(int32_t n) const;

    // context: the title page. Opens the randomizer choice; also the New
    // Game question's Yes.
    static void StartNewGame(void* context);
    // context: the title page. Yes to the exit question.
    static void OnExitConfirmed(void* context);
    // context: the title page. The randomizer choice made: the campaign to
    // start, or the campaign choice.
    static void OnRandomizerChoice(void* context, bool randomized, const NString& seed);

    // The player's resume point names a campaign and a map.
    static bool HasSave(Player* player);

    float elapsed;  // seconds since construction
    NMesh* titleQuad;  // owned; null without a title picture
    NMenuUnderlay* mainListUnderlay;  // one of the underlays, null outside the main list
    bool exitPending;
    bool pressStart;
    NMenuButton* prompt;  // one of the widgets; null outside the press-start stage
    NCachedControlString promptBinding;
    // +0.5 when the list slides in, -0.5 when the prompt comes back; decays to 0.
    float slideTimer;
    float fadeTimer;
    int32_t history[kCodeLength];  // oldest first
    int32_t titleCode[kCodeLength];

private:
    void WriteTitleCode();
    void ClearHistory();
    void AddPrompt();
    // The press-start stage again, from the main list.
    void ReturnToPressStart();
    void EnterMainList();
    void ShowTitleQuad(bool shown);
    void UpdateTimers();
    void AcceptPressStart();
    void Continue();
    void NewGame();
    // 1 in the press-start stage, 0 in the main list, eased across a slide.
    float GetStageValue();
    // The slide timer, with a remnant below 0.00001 taken as 0.
    float SettledSlide();
};
