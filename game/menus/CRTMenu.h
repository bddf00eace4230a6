#pragma once
// QuorvaneCRTMenu: the options page of the simulated television. A spinner
// switches the CRT simulation on or off; three buttons open the tuner pages
// (CRTTunerMenus.h) and a fourth resets every tuner setting after a
// question. While the simulation is off the four buttons cannot be selected.
//
// From its construction to its destruction the page puts the tuning picture
// (the render pipeline's tuner panel and ball) on screen and sets the game's
// CRT-menu flag, so the picture stays while a tuner page or the question
// covers the page; it draws no darkening backdrop of its own, so the player
// judges the picture itself. The rows and their panels stand left of the
// picture, their text made smaller where the words would reach it. Without
// the tuner quads (no render pipeline) it only skips them.
//
// The page works on a copy of "Video" / "CRTSim" taken when it is built.
// Main thread only.

#include "engine/menus/GameMenu.h"

class NMenuButton;

class QuorvaneCRTMenu : public NGameMenu {
public:
    // Shows the tuning picture, then adds Back (widget 0), the spinner, the
    // three tuner buttons, Reset and the two panels.
    QuorvaneCRTMenu();
    // Hides the tuning picture again.
    ~QuorvaneCRTMenu() override;

    // After the base: left and right on the spinner switch the simulation;
    // accept opens a tuner page or the reset question, or on Back closes the
    // page, as back does.
    void HandleNavigation(int* code, void* data) override;
    // The backdrop of the page below fades out as this page comes in and back
    // as the player returns; none otherwise.
    void OverrideBackdropOpacity(float& opacity) override;

    // Every "CRT", "NTSC" and "Lighting" setting and the field of view back
    // to its default, each change callback run; "CRTSim", the anaglyph and
    // the bloom passes' settings stay.
    static void ResetTunerSettings(void* page);

    NMenuButton* shapeButton;     // not owned (the widget list owns them)
    NMenuButton* colorButton;
    NMenuButton* lightingButton;
    NMenuButton* resetButton;
    bool crtSim;  // the working copy

private:
    void ToggleCRTSim();
    // The tuner and Reset buttons take the selection only with the simulation on.
    void UpdateSelectable();
};
