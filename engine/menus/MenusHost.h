#pragma once
// What the menus and the engine's pages ask of the host that runs them, one
// small interface per kind of page:
//
//  - NMenusHost: what every page and the menu manager use (font, groups,
//    underlays, the question page, pause, the mouse and modifier keys, the
//    settings a slider shows and changes).
//  - NTitlePagesHost: the title page and its pictures, and what it starts
//    (a new game, the world, the title again, exit).
//  - NOptionsPagesHost: the options page's children and the language and
//    about pages.
//  - NVideoPagesHost: the video and brightness pages.
//  - NControlsPagesHost: the controls pages (made in the shell, beside the
//    control configuration they change).
//  - NTextEntryHost: the keyboard and typed text of the text entry.
//
// The sizes and the picture's turn come through the renderer's host, the
// controls through the control source. The game object hands itself in when
// it takes the core slot; until then (tools, tests) the defaults written
// beside these interfaces answer, so a caller neither casts nor checks.

#include <cstdint>

#include "engine/foundation/DisplayModes.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/HostSlot.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Renderer.h"

class NFont;
class NGameMenu;
class NMaterial;
class NQELTextInput;

class NMenusHost : public NHostSlot<NMenusHost> {
public:
    // The menus' font, render groups and panels.
    virtual NFont* GetDefaultMenuFont() = 0;
    virtual NHashedString GetDefaultTitleScreenGroupName() = 0;
    virtual NHashedString GetMenuBackdropGroupName() = 0;
    virtual NHashedString GetMenuUnderlayGroupName() = 0;
    virtual NMaterial* GetMeshUnderlayMaterial() = 0;
    virtual bool GameWantsMenuUnderlays() = 0;
    // A new question page the caller owns.
    virtual NGameMenu* GetConfirmationMenu(bool withCancel) = 0;

    // Adds (true) or withdraws (false) one pause request.
    virtual void SetPaused(bool paused) = 0;
    // The mouse in UI space (normalised: 0..1 over the window).
    virtual NVec2 GetMousePosition(bool normalised) = 0;
    // The modifier keys as the input reads them this frame.
    virtual bool IsAltDown() const = 0;
    virtual bool IsShiftDown() const = 0;

    // A configuration variable's step, minimum, maximum, and the first float
    // of its default and current value; zeros for one never registered.
    virtual void GetConfigRange(NHashedString section, NHashedString name, float& step, float& minimum,
                                float& maximum, float& defaultValue, float& current) = 0;
    // Sets a configuration variable from text; false when it does not exist.
    virtual bool SetConfigFromText(NHashedString section, NHashedString name, const char* text) = 0;

protected:
    ~NMenusHost() = default;
};
template <> NHostSlot<NMenusHost>::Slot NHostSlot<NMenusHost>::slot;

class NTitlePagesHost : public NHostSlot<NTitlePagesHost> {
public:
    // New pages the caller owns.
    virtual NGameMenu* GetTitleScreenMenu(bool unused) = 0;
    virtual NGameMenu* GetOptionsMenu() = 0;

    // The title's look, and the title fade the title page drives (1 is the
    // whole picture).
    virtual bool DrawTexturalTitle() = 0;
    virtual bool DrawTextualTitle() = 0;
    virtual const char* GetProjectName() = 0;
    virtual void SetTitleFade(float fade) = 0;
    // The title picture: file, scale and height in clip units.
    virtual const char* GetDefaultTitleScreenTextureFilename() = 0;
    virtual float GetDefaultTitleScreenScale() = 0;
    virtual float GetDefaultTitleScreenOffset() = 0;

    virtual void Exit() = 0;
    virtual void ResetToTitle(bool save) = 0;
    virtual bool RevealWorld() = 0;
    virtual void ResetForNewGame() = 0;
    // The frame's engine step, in seconds.
    virtual float GetEngineStep() const = 0;
    virtual bool IsDemoMode() const = 0;

protected:
    ~NTitlePagesHost() = default;
};
template <> NHostSlot<NTitlePagesHost>::Slot NHostSlot<NTitlePagesHost>::slot;

class NOptionsPagesHost : public NHostSlot<NOptionsPagesHost> {
public:
    // New pages the caller owns.
    virtual NGameMenu* GetGameOptionsMenu() = 0;
    virtual NGameMenu* GetVideoMenu() = 0;
    virtual NGameMenu* GetAudioMenu() = 0;
    virtual NGameMenu* GetTopLevelControlsMenu() = 0;
    virtual NGameMenu* GetAboutMenu() = 0;
    virtual NGameMenu* GetLanguageMenu() = 0;

    // The language folder to read string tables from ("Language").
    virtual void SetLanguage(NHashedString folder) = 0;
    virtual void DumpStringTables() = 0;
    // The about page's address, and opening one.
    virtual const char* GetAuthorSite() = 0;
    virtual void OpenURL(const NString& address) = 0;

protected:
    ~NOptionsPagesHost() = default;
};
template <> NHostSlot<NOptionsPagesHost>::Slot NHostSlot<NOptionsPagesHost>::slot;

class NVideoPagesHost : public NHostSlot<NVideoPagesHost> {
public:
    // A new brightness page the caller owns.
    virtual NGameMenu* GetBrightnessMenu() = 0;
    // The video settings as stored, the modes the display offers, and the
    // stored window and full-screen sizes.
    virtual const NVideoFlags& GetVideoFlags() const = 0;
    virtual const NUtilVector<ScreenResolution>& GetScreenResolutions() const = 0;
    virtual void GetStoredVideoSize(bool fullscreen, int32_t& width, int32_t& height) const = 0;
    virtual void SetAllVideoOptions(int width, int height, bool vsync, bool fullscreen, bool fullscreenWindowed,
                                    bool stretch, int fxaa, int tate) = 0;
    // The calibration picture: file, scale and height in clip units.
    virtual const char* GetDefaultCalibrationTextureFilename() = 0;
    virtual float GetDefaultCalibrationScale() = 0;
    virtual float GetDefaultCalibrationOffset() = 0;

protected:
    ~NVideoPagesHost() = default;
};
template <> NHostSlot<NVideoPagesHost>::Slot NHostSlot<NVideoPagesHost>::slot;

class NControlsPagesHost : public NHostSlot<NControlsPagesHost> {
public:
    // New pages the caller owns.
    virtual NGameMenu* GetControlGroupsMenu() = 0;
    virtual NGameMenu* GetJoysticksMenu() = 0;
    virtual NGameMenu* GetMouseControlsMenu() = 0;
    virtual NGameMenu* GetControlBindingsMenu(NHashedString group, NHashedString control) = 0;

    // Closes and opens the input devices again.
    virtual void DeinitInput() = 0;
    virtual void InitInput() = 0;
    // While set, the run loop leaves the keys to the binding page.
    virtual void SetBindingCapture(bool capturing) = 0;
    // The joystick picked on the joysticks page ("Controller"); picking none
    // also stops preferring the configured one.
    virtual void ChooseController(NHashedString joystickName, bool pickedNone) = 0;
    // Every group may be rebound in developer mode.
    virtual bool IsDevMode() const = 0;

protected:
    ~NControlsPagesHost() = default;
};
template <> NHostSlot<NControlsPagesHost>::Slot NHostSlot<NControlsPagesHost>::slot;

class NTextEntryHost : public NHostSlot<NTextEntryHost> {
public:
    // A key by SDL scancode as the input reads it this frame: held, pressed
    // this frame, pressed or repeating. False without input.
    virtual bool IsKeyDown(int32_t scancode) const = 0;
    virtual bool IsKeyPressed(int32_t scancode) const = 0;
    virtual bool IsKeyRepeating(int32_t scancode) = 0;
    // Puts the receiver on the text-input stack (once) or takes it off.
    virtual void SetTextInputReceiver(NQELTextInput* receiver, bool receiving) = 0;
    // Typing goes to the text entry only while the game is paused and the
    // developer console, which takes the keys while open, is closed.
    virtual bool IsPaused() = 0;
    virtual bool IsConsoleOpen() const = 0;

protected:
    ~NTextEntryHost() = default;
};
template <> NHostSlot<NTextEntryHost>::Slot NHostSlot<NTextEntryHost>::slot;
