#pragma once
// The game's render pipeline. Each frame is drawn in two stages: sixteen flat
// passes draw one 256 x 224 room into "Clean Frame" (a second set draws the
// other eye into "Cln3D Frame" for the anaglyph mode); then the television
// chain turns it into the picture: "NTSC Pass" through the palette lookup
// into "NTSC Frame", "Composite Pass" with last frame's composite into one of
// two "Composite Frame" targets, the CRT screen (and monitor) meshes in the
// engine's default pass seen by the perspective main camera, then the glow
// passes and the game's pre-HUD material. With the CRT simulation off, one
// letterboxed quad shows "Clean Frame" instead of the screen.
//
// This header holds what the build makes. QuorvaneGame's graph answers
// (CreateRenderPasses, CreateRenderGroups, AssignGroupsToPasses), its
// one-time build (BuildRenderPipeline) and its per-frame composite swap live
// in game/app/GameRenderPipeline.cpp; the graph's names and the display switches
// in PipelineGraph.h, the materials in CRTMaterials.h and PostMaterials.h,
// the palette lookup in NTSCLookup.h.
//
// Main thread only.

#include "engine/foundation/Color.h"

class CRTRef;
class NCamera;
class NMaterial;
class NMesh;
class NPlainEntity;
class NRenderGroup;
class NRenderPass;
class NRenderTarget;
class NResSensQuad;
class NResSensTarget;
class NTexture;
class QuorvanePreHUDPassMaterial;
class QuorvaneSprite;
class SpriteMaterial;

// The full-screen and overlay quads of the build, in build order.
enum PipelineQuadIndex {
    PIPELINE_QUAD_ANAGLYPH,
    PIPELINE_QUAD_NTSC,
    PIPELINE_QUAD_COMPOSITE,
    PIPELINE_QUAD_STATIC,
    PIPELINE_QUAD_WIPE,
    PIPELINE_QUAD_TUNER_BACK,
    PIPELINE_QUAD_TUNER_BALL,
    PIPELINE_QUAD_MINIMAP_BACK,
    PIPELINE_QUAD_MINIMAP_CONTENT,
    PIPELINE_QUAD_MINIMAP_INDICATOR,
    PIPELINE_QUAD_FULL_MAP_CONTENT,
    PIPELINE_QUAD_FULL_MAP_INDICATOR,
    PIPELINE_QUAD_SCREEN,
    PIPELINE_QUAD_MONITOR,
    PIPELINE_QUAD_COUNT,
};

// One quad: its mesh, the plain entity that holds and places it (its
// parent informant) and the material it is drawn with; all owned, all null
// until its build step made them.
struct PipelineQuad {
    NMesh* mesh = nullptr;
    NPlainEntity* holder = nullptr;
    NMaterial* material = nullptr;
};

// The passes and groups the frame's routes write and read, kept by the build
// beside the callbacks it hooks, so that a frame never searches the
// renderer's lists for them. The renderer owns them; null before the build
// and again after the release, and a route finding them null does nothing.
struct PipelineGraphRefs {
    NRenderPass* preHUDSetter = nullptr;
    NRenderPass* preHUDPass = nullptr;
    NRenderPass* worldPass = nullptr;  // the engine's default pass
    NRenderPass* downsamplePass = nullptr;
    NRenderPass* upsamplePass = nullptr;
    NRenderPass* compositePass = nullptr;
    NRenderPass* clearPass = nullptr;
    NRenderPass* clearPass3D = nullptr;
    const NRenderGroup* preHUDGroup = nullptr;
    const NRenderGroup* popupPanelGroup = nullptr;
};

// What the build makes and the game object keeps (the composite frames are
// the game object's own fields); released by QuorvaneGame::ReleaseRenderPipeline.
struct GameRenderObjects {
    NRenderTarget* cleanFrame = nullptr;
    NRenderTarget* cln3DFrame = nullptr;
    NRenderTarget* ntscFrame = nullptr;
    NResSensTarget* downsampledBuffer = nullptr;
    NResSensTarget* upsampledBuffer = nullptr;
    // "NTSC_LUT_Texture"; one reference held.
    NTexture* ntscLUT = nullptr;
    // "blank.bmp" stands in as "Texture_WorldTiles" until a map is loaded.
    bool worldTilesPlaceholder = false;
    // One reference held on the townsfolk's effect and one hold on each of
    // the menus' shared quads: they would otherwise go with the last
    // townsfolk or the last page, and be compiled and read again with the
    // next room of townsfolk or the next page opened.
    bool sessionLooksHeld = false;
    // The glow quads, each owning its material.
    NResSensQuad* downsampleQuad = nullptr;
    NResSensQuad* upsampleQuad = nullptr;
    PipelineQuad quads[PIPELINE_QUAD_COUNT];
    PipelineGraphRefs graph;
    // The letterboxed picture without the CRT, owning its material.
    NResSensQuad* noCRTQuad = nullptr;
    // The flat frame's cameras: the components' default and the tile world's.
    NCamera* cameras2D[2] = {};
    // The template and material every sprite instance draws with.
    QuorvaneSprite* spriteTemplate = nullptr;
    SpriteMaterial* spriteMaterial = nullptr;
    // The CRT reference picture, named "Debug Background Entity".
    CRTRef* crtReference = nullptr;
    // The pre-HUD material last made (the engine's pre-HUD quad owns it and
    // replaces it when the anti-aliasing changes); compared with the quad's
    // before use.
    QuorvanePreHUDPassMaterial* preHUDMaterial = nullptr;
    // The colour each room clears its frame to (room activation sets it).
    NColor32 roomClearColour = NColor32(0, 0, 0, 255);
    // Set while the CRT option page is open.
    bool crtMenuOpen = false;
    // Set while a dialogue box is open (the box spans the HUD's whole width)
    // or the player stands under the minimap: it steps aside rather than
    // cover the box's text or the player.
    bool minimapStepsAside = false;
};
