/*
 * Implements every NMenusHost query with a constant. Pointers come back null, names default-built,
 * numbers zero, flags false, and commands do nothing. GetConfigRange and GetStoredVideoSize write
 * zero into each output. The video getters are the only ones backed by state: they return
 * references to two default-built members, so callers get objects that outlive the call.
 */
#pragma once
// The menus' host where no game runs: no pages, font, groups or underlays, no
// title or calibration picture, no input, and the settings' changes go
// nowhere. The slot's default; a test derives from it to change one answer.

#include "engine/menus/MenusHost.h"

class NDefaultMenusHost : public NMenusHost {
public:
    NFont* GetDefaultMenuFont() override { return nullptr; }
    NHashedString GetDefaultTitleScreenGroupName() override { return NHashedString(); }
    NHashedString GetMenuBackdropGroupName() override { return NHashedString(); }
    NHashedString GetMenuUnderlayGroupName() override { return NHashedString(); }
    NMaterial* GetMeshUnderlayMaterial() override { return nullptr; }
    bool GameWantsMenuUnderlays() override { return false; }

    void SetPaused(bool) override {}
    NVec2 GetMousePosition(bool) override { return NVec2(); }
    bool IsAltDown() const override { return false; }
    bool IsShiftDown() const override { return false; }
    bool IsKeyDown(int32_t) const override { return false; }
    bool IsKeyPressed(int32_t) const override { return false; }
    bool IsKeyRepeating(int32_t) override { return false; }
    void SetTextInputReceiver(NQELTextInput*, bool) override {}
    bool IsConsoleOpen() const override { return false; }

    // All five outputs are set to zero, so a caller reads defined values: a range from 0 to 0 with
    // a zero step.
    void GetConfigRange(NHashedString, NHashedString, float& step, float& minimum, float& maximum,
                        float& defaultValue, float& current) override
    {
        step = minimum = maximum = defaultValue = current = 0.0f;
    }
    // Returning false reports that no setting accepted the text.
    bool SetConfigFromText(NHashedString, NHashedString, const char*) override { return false; }

    NGameMenu* GetConfirmationMenu(bool) override { return nullptr; }
    NGameMenu* GetTitleScreenMenu(bool) override { return nullptr; }
    NGameMenu* GetOptionsMenu() override { return nullptr; }
    NGameMenu* GetGameOptionsMenu() override { return nullptr; }
    NGameMenu* GetVideoMenu() override { return nullptr; }
    NGameMenu* GetAudioMenu() override { return nullptr; }
    NGameMenu* GetTopLevelControlsMenu() override { return nullptr; }
    NGameMenu* GetAboutMenu() override { return nullptr; }
    NGameMenu* GetLanguageMenu() override { return nullptr; }
    NGameMenu* GetBrightnessMenu() override { return nullptr; }

    bool DrawTexturalTitle() override { return false; }
    bool DrawTextualTitle() override { return false; }
    const char* GetProjectName() override { return nullptr; }
    void SetTitleFade(float) override {}
    const char* GetDefaultTitleScreenTextureFilename() override { return nullptr; }
    float GetDefaultTitleScreenScale() override { return 0.0f; }
    float GetDefaultTitleScreenOffset() override { return 0.0f; }
    void Exit() override {}
    void ResetToTitle(bool) override {}
    bool RevealWorld() override { return false; }
    void ResetForNewGame() override {}

    void SetLanguage(NHashedString) override {}
    void DumpStringTables() override {}
    const char* GetAuthorSite() override { return nullptr; }
    void OpenURL(const NString&) override {}

    // Both video getters return references to members rather than temporaries. Unless a derived
    // host fills them, the flags are default-built and the resolution list is empty.
    const NVideoFlags& GetVideoFlags() const override { return videoFlags; }
    const NUtilVector<ScreenResolution>& GetScreenResolutions() const override { return resolutions; }
    // Width and height are zero whatever the flag says.
    void GetStoredVideoSize(bool, int32_t& width, int32_t& height) const override
    {
        width = 0;
        height = 0;
    }
    void SetAllVideoOptions(int, int, bool, bool, bool, bool, int, int) override {}
    const char* GetDefaultCalibrationTextureFilename() override { return nullptr; }
    float GetDefaultCalibrationScale() override { return 0.0f; }
    float GetDefaultCalibrationOffset() override { return 0.0f; }

protected:
    // Protected, so a derived host can fill these and change what the two getters report without
    // overriding them.
    NVideoFlags videoFlags;
    NUtilVector<ScreenResolution> resolutions;
};
