#pragma once
// The render graph: stages, passes and groups, all named by hashed ids and
// owned by NRenderer (its operations are in RenderGraph.cpp).
//
//  - A group (NRenderGroup) is an unordered bag of renderables; it does not
//    own them, and every draw reorders it in place so that renderables sharing
//    shader, technique, material and mesh come together.
//  - A pass (NRenderPass) draws its groups, in list order, into its render
//    targets (entry i bound to slot i; none means the renderer's default
//    target), after an optional clear, inside a viewport given as fractions
//    of the target measured from its top-left corner. A target-setter pass
//    draws nothing: it only installs its setter target (null = back buffer) as
//    the renderer's default target for the passes after it.
//  - A stage (NRenderStage) is a named subset of passes; drawing the null
//    stage id draws every pass of the renderer in creation order.
//
// Callers configure a pass by writing its fields after
// NRenderer::CreateRenderPass or NRenderer::FindRenderPass. Main thread only.

#include "engine/foundation/Color.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/UtilVector.h"

class NRenderTarget;
class NRenderableInterface;
class NRenderGroup;

// Called first thing when a pass is reached, even while it is disabled; the
// renderer always passes null.
typedef void (*NRenderPassCallback)(void* userData);

class NRenderPass {
public:
    explicit NRenderPass(const NHashedString& passId) : id(passId) {}

    NUtilVector<NRenderTarget*> targets;   // not owned
    bool clearColor = false;               // clear the colour buffer when the pass clears
    bool clearDepth = true;                // clear depth and stencil when the pass clears
    NColor32 clearColorValue;              // red, green, blue, alpha bytes
    float clearDepthValue = 1.0f;
    bool alwaysClear = false;              // clear even when the targets did not change
    bool targetSetter = false;
    NRenderTarget* setterTarget = nullptr;  // null: the back buffer
    bool enabled = true;
    float viewportX = 0.0f;  // fractions of the bound target, from its top-left corner
    float viewportY = 0.0f;
    float viewportWidth = 1.0f;
    float viewportHeight = 1.0f;
    float depthRangeNear = 0.0f;
    float depthRangeFar = 1.0f;
    NRenderPassCallback preRenderCallback = nullptr;
    NUtilVector<NRenderGroup*> groups;  // not owned
    NHashedString id;

private:
    NRenderPass(const NRenderPass&) = delete;
    NRenderPass& operator=(const NRenderPass&) = delete;
};

class NRenderGroup {
public:
    explicit NRenderGroup(const NHashedString& groupId) : id(groupId) {}

    bool enabled = true;  // a disabled group is skipped by every pass
    NUtilVector<NRenderableInterface*> renderables;  // not owned, no duplicates
    NHashedString id;

private:
    NRenderGroup(const NRenderGroup&) = delete;
    NRenderGroup& operator=(const NRenderGroup&) = delete;
};

class NRenderStage {
public:
    explicit NRenderStage(const NHashedString& stageId) : id(stageId) {}

    NUtilVector<NRenderPass*> passes;  // drawn in list order; not owned
    NHashedString id;

private:
    NRenderStage(const NRenderStage&) = delete;
    NRenderStage& operator=(const NRenderStage&) = delete;
};

// The render-target dump: "RENDER_TARGET_OUTPUT_%04d.bmp" files in the
// per-user screenshots folder. A number whose file already exists is skipped,
// so an earlier dump is never overwritten.
extern const char* const kRenderTargetDumpFormat;

// Viewport fractions to GL's viewport (rows counted from the bottom) on a
// target of width x height.
struct NViewportRect {
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;
};
NViewportRect ComputePassViewport(float x, float y, float width, float height, int targetWidth, int targetHeight);
// Two viewport floats count as equal when min(|a|, |b|) x 0.00001 >= |a - b|.
bool ViewportValuesEqual(float a, float b);
