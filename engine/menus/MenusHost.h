#pragma once
// What the menus and the engine's pages ask of the host that runs them: the
// font, groups and underlays every page uses, pause requests, the input a page
// reads, the settings a slider shows and changes, the pages a page opens, the
// title and calibration pictures, and what the title, options, language,
// about and video pages start or change.
//
// The sizes and the picture's turn come through the renderer's host, the game
// state (the clocks, pause, demo mode) through the entities' host, the
// controls through the control source. The game object hands itself in when
// it takes the core slot; until then (tools, tests) the default written beside
// this interface answers, so a caller neither casts nor checks.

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
    // ---- Every page -------------------------------------------------------
    // The menus' font, render groups and panels.
    virtual NFont* GetDefaultMenuFont() = 0;
    virtual NHashedString GetDefaultTitleScreenGroupName() = 0;
    virtual NHashedString GetMenuBackdropGroupName() = 0;
    virtual NHashedString GetMenuUnderlayGroupName() = 0;
    virtual NMaterial* GetMeshUnderlayMaterial() = 0;
    virtual bool GameWantsMenuUnderlays() = 0;

    // Adds (true) or withdraws (false) one pause request.
    virtual void SetPaused(bool paused) = 0;
    // The mouse in UI space (normalised: 0..1 over the window).
    virtual NVec2 GetMousePosition(bool normalised) = 0;
    // The modifier keys, and a key by SDL scancode (held, pressed this frame,
    // pressed or repeating), as the input reads them this frame; false
    // without input.
    virtual bool IsAltDown() const = 0;
    virtual bool IsShiftDown() const = 0;
    virtual bool IsKeyDown(int32_t scancode) const = 0;
    virtual bool IsKeyPressed(int32_t scancode) const = 0;
    virtual bool IsKeyRepeating(int32_t scancode) = 0;
    // Puts the receiver on the text-input stack (once) or takes it off.
    virtual void SetTextInputReceiver(NQELTextInput* receiver, bool receiving) = 0;
    // The developer console takes the keys while open.
    virtual bool IsConsoleOpen() const = 0;

    // A configuration variable's step, minimum, maximum, and the first float
    // of its default and current value; zeros for one never registered.
    virtual void GetConfigRange(NHashedString section, NHashedString name, float& step, float& minimum,
                                float& maximum, float& defaultValue, float& current) = 0;
    // Sets a configuration variable from text; false when it does not exist.
    virtual bool SetConfigFromText(NHashedString section, NHashedString name, const char* text) = 0;

    // ---- The pages a page opens: new pages the caller owns -----------------
    virtual NGameMenu* GetConfirmationMenu(bool withCancel) = 0;
    virtual NGameMenu* GetTitleScreenMenu(bool unused) = 0;
    virtual NGameMenu* GetOptionsMenu() = 0;
    virtual NGameMenu* GetGameOptionsMenu() = 0;
    virtual NGameMenu* GetVideoMenu() = 0;
    virtual NGameMenu* GetAudioMenu() = 0;
    virtual NGameMenu* GetTopLevelControlsMenu() = 0;
    virtual NGameMenu* GetAboutMenu() = 0;
    virtual NGameMenu* GetLanguageMenu() = 0;
    virtual NGameMenu* GetBrightnessMenu() = 0;

    // ---- The title page ----------------------------------------------------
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
    // What the title page starts.
    virtual void Exit() = 0;
    virtual void ResetToTitle(bool save) = 0;
    virtual bool RevealWorld() = 0;
    virtual void ResetForNewGame() = 0;

    // ---- The language and about pages --------------------------------------
    // The language folder to read string tables from ("Language").
    virtual void SetLanguage(NHashedString folder) = 0;
    virtual void DumpStringTables() = 0;
    // The about page's address, and opening one.
    virtual const char* GetAuthorSite() = 0;
    virtual void OpenURL(const NString& address) = 0;

    // ---- The video and brightness pages ------------------------------------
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
    ~NMenusHost() = default;
};
template <> NHostSlot<NMenusHost>::Slot NHostSlot<NMenusHost>::slot;
