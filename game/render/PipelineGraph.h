#pragma once
// The game's render graph by name: the flat passes that draw a room into
// "Clean Frame", each with a " (3D)" twin drawing into "Cln3D Frame", the
// game's groups and the television chain's passes and groups; and the
// finders and switches of passes and groups by those names. The game object
// creates the graph and builds what draws in it (game/app/GameRenderPipeline.cpp);
// the display switches here turn its parts on and off.
//
// Main thread only.

#include "engine/foundation/HashedString.h"

class NRenderPass;
struct GameRenderObjects;
struct QuorvaneSettings;

// A flat pass after "Clear Pass", with the groups it draws.
struct FlatPass {
    const char* pass;
    const char* groups[2];
    bool stereoSwitched;  // its twin follows "Anaglyph3D"
};

// In drawing order.
inline constexpr FlatPass kFlatPasses[] = {
    {"World Background Pass", {"World Background Group"}, true},
    // Within a group the draw order follows the shaders, not the order of
    // joining: the player's sprite has a group of its own, drawn after the
    // townsfolk and things it meets, so it stands in front of them.
    {"World Sprites Pass", {"World Sprites Group", "Player Sprite Group"}, true},
    {"Debug Background Pass", {"Debug Background Group"}, true},
    {"World Foreground Pass", {"World Foreground Group"}, true},
    {"Minimap Pass (Back)", {"Minimap Group (Back)"}, true},
    {"Minimap Pass (Content)", {"Minimap Group (Content)"}, true},
    {"Minimap Pass (Indicator)", {"Minimap Group (Indicator)"}, true},
    {"Wipe Pass", {"Wipe Group"}, true},
    {"Static Pass", {"Static Group"}, true},
    // The dialogue panel goes over the world and the minimap, right under
    // the text it frames.
    {"HUD Backdrop Pass", {"HUD Backdrop Group"}, true},
    {"HUD Pass", {"Font Group", "Glyph Group"}, true},
    // The full map draws into both frames whatever the mode.
    {"Full Map Pass (Content)", {"Full Map Group (Content)"}, false},
    {"Full Map Pass (Indicator)", {"Full Map Group (Indicator)"}, false},
    {"Tuner Back Pass", {"Tuner Back Group"}, true},
    {"Tuner Ball Pass", {"Tuner Ball Group"}, true},
};
constexpr int kFlatPassCount = int(sizeof(kFlatPasses) / sizeof(kFlatPasses[0]));

// The game's groups after the engine's, in creation order.
inline constexpr const char* kGameGroups[] = {
    "World Background Group", "Debug Background Group", "World Sprites Group", "World Foreground Group",
    "Minimap Group (Back)", "Minimap Group (Content)", "Minimap Group (Indicator)", "Wipe Group",
    "HUD Backdrop Group", "Font Group", "Glyph Group", "Full Map Group (Content)", "Full Map Group (Indicator)",
    "Static Group", "Tuner Back Group", "Tuner Ball Group", "Anaglyph Group", "NTSC Group", "Composite Group",
    "Screen Group", "No CRT Group", "ZLT Mesh Group", "Downsample Group", "Upsample Group", "EDITOR Objects",
    "Monitor Group", "Popup Panel Group", "Player Sprite Group",
};

// The hashed names of the graph, made once.
struct PipelineNameSet {
    NHashedString flat[kFlatPassCount];
    NHashedString stereo[kFlatPassCount];
    NHashedString clearPass{"Clear Pass"};
    NHashedString clearPass3D{"Clear Pass (3D)"};
    NHashedString anaglyphPass{"Anaglyph Pass"};
    NHashedString ntscPass{"NTSC Pass"};
    NHashedString compositePass{"Composite Pass"};
    NHashedString downsamplePass{"Downsample Pass"};
    NHashedString upsamplePass{"Upsample Pass"};
    NHashedString editorPass{"EDITOR Pass"};
    NHashedString anaglyphGroup{"Anaglyph Group"};
    NHashedString ntscGroup{"NTSC Group"};
    NHashedString compositeGroup{"Composite Group"};
    NHashedString screenGroup{"Screen Group"};
    NHashedString monitorGroup{"Monitor Group"};
    NHashedString popupPanelGroup{"Popup Panel Group"};
    NHashedString noCRTGroup{"No CRT Group"};
    NHashedString zltMeshGroup{"ZLT Mesh Group"};
    NHashedString downsampleGroup{"Downsample Group"};
    NHashedString upsampleGroup{"Upsample Group"};
    NHashedString editorGroup{"EDITOR Objects"};
    NHashedString staticGroup{"Static Group"};
    NHashedString wipeGroup{"Wipe Group"};

    PipelineNameSet();
};

const PipelineNameSet& PipelineNames();

// The renderer's pass of that name; null without a renderer or such a pass.
NRenderPass* FindPass(const NHashedString& name);
// Each does nothing without a renderer or such a pass or group.
void ShowGroup(const NHashedString& name, bool shown);
// The tube: its face and its housing, each in a group of its own.
void ShowTube(bool shown);
void SetPassEnabled(const NHashedString& name, bool enabled);

// ============================================================================
// The display switches
// ============================================================================

// The switches of the game's picture: change callbacks of the "CRTSim",
// "Anaglyph3D", "ShowMinimap" and "ShowBorder" variables, also called by the
// option pages after they change one. Each reads the game object (the render
// host) and does nothing while the objects it switches do not exist.
void OnCRTSimChanged();
void OnAnaglyph3DChanged();
void OnShowMinimapChanged();
void OnShowBorderChanged();
// Hides the HUD minimap while a dialogue box is open or the player stands
// under it, and shows it again (as "ShowMinimap" says) once neither holds;
// only a change does anything.
void SetMinimapStepsAside(bool aside);

// "Screen Group" and "Monitor Group" shown with "CRTSim", "No CRT Group" without, and the
// game's depth backdrop, in its grey, with the tube only (RouteDepthBackdrop).
void ShowTubeOrLetterbox(const QuorvaneSettings& settings);
// The world's pass and the depth backdrop behind it. Without the tube the
// pass clears to black: the letterboxed frame shades its own area only, and
// no backdrop shows. With it, the game's flat backdrop is the pass's clear
// colour rather than a draw (a clear paints the same pixels for a fraction
// of a full-window quad's cost); a backdrop of another material draws.
void RouteDepthBackdrop(bool crt);

// Entering play hides the static, the wipe and the tuner; a new game shows
// the static again from the start of its cycle.
void HideAttractQuads(GameRenderObjects& render);
void ShowAttractStatic(GameRenderObjects& render);
