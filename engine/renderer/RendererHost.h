#pragma once
// What the renderer asks of the host that runs it: the sizes it draws at, the
// picture's turn, brightness and title fade, the menus' slide and backdrop
// opacity, the title and calibration pictures, and the list of objects told
// about a change of resolution. The game object hands itself in when it takes
// the core slot; until then (tools, tests) the default written beside this
// interface answers, so a caller neither casts nor checks.

#include <cstdint>

#include "engine/foundation/Vector.h"
#include "engine/renderer/UIMapping.h"

class NResolutionSensitive;

class NRendererHost {
public:
    // The host handed in: the game object while it holds the core slot,
    // otherwise the default (what a tool or a test without a game gets).
    static NRendererHost& Get() { return *installed; }
    // Hands a host in; null puts the default back.
    static void Install(NRendererHost* host);

    // The game resolution: the back buffer's size in pixels, and its aspect.
    virtual int32_t GetBackBufferWidth() const = 0;
    virtual int32_t GetBackBufferHeight() const = 0;
    virtual float GetBackBufferAspect() const = 0;
    // The window's drawable size in pixels.
    virtual int GetWindowPixelWidth() const = 0;
    virtual int GetWindowPixelHeight() const = 0;
    // Where the UI space sits in the back buffer.
    virtual const NUIMapping& GetUIMapping() const = 0;
    // Quarter turns of the picture (0..3), the brightness factor, and the
    // title fade (1 is the whole picture).
    virtual int32_t GetTate() const = 0;
    virtual float GetBrightnessFactor() const = 0;
    virtual float GetTitleFade() const = 0;

    // Objects told about every change of the game resolution.
    virtual void AddResolutionSensitive(NResolutionSensitive* object) = 0;
    virtual void RemoveResolutionSensitive(NResolutionSensitive* object) = 0;

    // The open menus' backdrop opacity (0 without menus), and their changes
    // to the menu pictures' slide and the title's height.
    virtual float GetMenuBackdropOpacity() const = 0;
    // The open menus' fade colour (white without menus) and slide.
    virtual NVec4 GetMenuFadeColor() const = 0;
    virtual float GetMenuScrollOffset() const = 0;
    virtual void OverrideMenuXOffset(float& offset) const = 0;
    virtual void OverrideMenuYOffset(float& offset) const = 0;
    virtual void OverrideMenuTitleYOffset(float& offset) const = 0;

    // The title screen's and the calibration screen's pictures.
    virtual const char* GetDefaultTitleScreenTextureFilename() = 0;
    virtual float GetDefaultTitleScreenScale() = 0;
    virtual float GetDefaultTitleScreenOffset() = 0;
    virtual const char* GetDefaultCalibrationTextureFilename() = 0;
    virtual float GetDefaultCalibrationScale() = 0;
    virtual float GetDefaultCalibrationOffset() = 0;

protected:
    ~NRendererHost() = default;

private:
    static NRendererHost* installed;
};
