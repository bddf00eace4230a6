// The render graph and the frame: stages, passes, groups, drawing a stage,
// clearing, and the render-target dump.

#include "engine/renderer/RenderGraph.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderable.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"

// %04d pads the dump number to four digits: counter 7 gives RENDER_TARGET_OUTPUT_0007.bmp and 123
// gives RENDER_TARGET_OUTPUT_0123.bmp.
const char* const kRenderTargetDumpFormat = "RENDER_TARGET_OUTPUT_%04d.bmp";

namespace {

// Dump numbers are four digits; past them the name would only grow.
constexpr uint32_t kMaxDumpNumber = 10000;

// Linear search returning the first entry with the id, or null. The Create functions call it
// before making anything, so each list holds at most one entry per id.
template <typename T>
T* FindById(const NUtilVector<T*>& list, const NHashedString& id) {
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list[i]->id == id)
            return list[i];
    }
    return nullptr;
}

// Slot 0 gets the default target a target-setter pass chose, or the window's back buffer when none
// is set.
void BindDefaultTarget(NRenderer& renderer) {
    if (renderer.defaultRenderTarget != nullptr)
        renderer.defaultRenderTarget->Bind(0);
    else
        renderer.SetBackBuffer();
}

// ---- Sorting a group ---------------------------------------------------------------

// The six keys that bring renderables sharing shader, technique, material and
// mesh together, compared by address.
struct NDrawKeys {
    const void* keys[6];
};

// A null material yields null technique and material keys, and a null technique yields a null
// shader key, so renderables without a usable material still compare.
NDrawKeys GetDrawKeys(NRenderableInterface* renderable, const NHashedString& passId) {
    NMaterialInterface* material = renderable->GetMaterial();
    NTechnique* technique = material != nullptr ? material->GetTechniqueForPass(passId) : nullptr;
    NDrawKeys drawKeys;
    drawKeys.keys[0] = technique != nullptr ? technique->shader : nullptr;
    drawKeys.keys[1] = technique;
    drawKeys.keys[2] = material != nullptr ? material->GetTemplate() : nullptr;
    drawKeys.keys[3] = material != nullptr ? material->GetInstance() : nullptr;
    drawKeys.keys[4] = renderable->GetTemplate();
    drawKeys.keys[5] = renderable->GetInstance();
    return drawKeys;
}

// Compares the six keys in order: the first key that differs decides by address, giving -1 or 1,
// and six equal keys give 0. The pass id comes through the context pointer because the technique a
// material picks depends on the pass.
int CompareForPass(NRenderableInterface* const* a, NRenderableInterface* const* b, void* context) {
    const NHashedString& passId = *static_cast<const NHashedString*>(context);
    const NDrawKeys keysA = GetDrawKeys(*a, passId);
    const NDrawKeys keysB = GetDrawKeys(*b, passId);
    for (int i = 0; i < 6; ++i) {
        const uintptr_t keyA = reinterpret_cast<uintptr_t>(keysA.keys[i]);
        const uintptr_t keyB = reinterpret_cast<uintptr_t>(keysB.keys[i]);
        if (keyA != keyB)
            return keyA < keyB ? -1 : 1;
    }
    return 0;
}

// Unlike the run's entry, which comes through the material interface, this asks the material
// template. DrawGroup compares the result with runEntry to find where a run ends.
NTechnique* TechniqueOfMaterialTemplate(NRenderableInterface* renderable, const NHashedString& passId) {
    NMaterialInterface* material = renderable->GetMaterial();
    NMaterial* materialTemplate = material != nullptr ? material->GetTemplate() : nullptr;
    return materialTemplate != nullptr ? materialTemplate->GetTechniqueForPass(passId) : nullptr;
}

// ---- Drawing a group ---------------------------------------------------------------

// Draws renderables [start, end) with every technique pass of the current
// technique of the current shader.
void DrawRun(NRenderer& renderer, NRenderGroup* group, uint32_t start, uint32_t end, const NHashedString& passId) {
    // Uses the shader and technique that DrawGroup has just made current; currentTechnique must
    // not be null here.
    NShader* shader = renderer.currentShader;
    NGLObjectTechnique* technique = renderer.currentTechnique;
    for (uint32_t passIndex = 0; passIndex < technique->passes.count; ++passIndex) {
        NGLObjectTechniquePass* techniquePass = technique->passes[passIndex];
        renderer.currentTechniquePass = techniquePass;
        // Each technique pass redraws the whole run with its own program: a two-pass technique
        // over three renderables makes six RenderWith calls.
        glUseProgram(techniquePass->program);
        renderer.ApplyRenderStates();
        // Attribute locations belong to the program: the next stream set binds anew.
        renderer.boundVertexStreams = nullptr;
        // These flags and templates restart for every technique pass, because a new program needs
        // the material and renderable levels informed again.
        bool haveLastMaterial = false;
        bool haveLastTemplate = false;
        NMaterial* lastMaterialTemplate = nullptr;
        NRenderable* lastRenderableTemplate = nullptr;

        // The second bound keeps the loop inside the list whatever end is passed in.
        for (uint32_t index = start; index < end && index < group->renderables.count; ++index) {
            NRenderableInterface* renderable = group->renderables[index];
            NRenderable* renderableTemplate = renderable->GetTemplate();
            NRenderableInst* renderableInstance = renderable->GetInstance();
            // Any of the three visibility flags being off, or a missing template, skips the
            // renderable for this technique pass before any parameters are informed.
            if (!renderable->visible || renderableTemplate == nullptr || !renderableTemplate->visible ||
                (renderableInstance != nullptr && !renderableInstance->visible))
                continue;
            NMaterialInterface* material = renderable->GetMaterial();
            NMaterial* materialTemplate = material != nullptr ? material->GetTemplate() : nullptr;
            NMaterialInst* materialInstance = material != nullptr ? material->GetInstance() : nullptr;

            // Sorting puts renderables with the same material template next to each other, so the
            // material level is informed once per template. The instance level below is informed
            // for every renderable.
            if (!haveLastMaterial || materialTemplate != lastMaterialTemplate) {
                shader->InformParams(SHADER_PARAM_LEVEL_MATERIAL, materialTemplate, passId, nullptr, techniquePass);
                lastMaterialTemplate = materialTemplate;
                haveLastMaterial = true;
            }
            // Without a material instance, the material template also answers the instance level.
            NShaderParamInformant* materialLevel = materialInstance != nullptr
                                                       ? static_cast<NShaderParamInformant*>(materialInstance)
                                                       : materialTemplate;
            shader->InformParams(SHADER_PARAM_LEVEL_MATINST, materialLevel, passId, nullptr, techniquePass);
            // As with materials, the renderable-template level is informed only when the template
            // differs from the previous drawn renderable's.
            if (!haveLastTemplate || renderableTemplate != lastRenderableTemplate) {
                shader->InformParams(SHADER_PARAM_LEVEL_RENDERABLE, renderableTemplate, passId, nullptr,
                                     techniquePass);
                lastRenderableTemplate = renderableTemplate;
                haveLastTemplate = true;
            }
            NShaderParamInformant* instanceLevel = renderableInstance != nullptr
                                                       ? static_cast<NShaderParamInformant*>(renderableInstance)
                                                       : renderableTemplate;
            shader->InformParams(SHADER_PARAM_LEVEL_RENDINST, instanceLevel, passId, nullptr, techniquePass);
            // The draw comes only after all four levels are informed, so RenderWith runs with this
            // renderable's parameters set.
            renderableTemplate->RenderWith(&renderer, renderableInstance);
        }
        // Reset after the last renderable of each technique pass, so no technique pass stays
        // current between runs.
        renderer.currentTechniquePass = nullptr;
    }
}

void DrawGroup(NRenderer& renderer, NRenderGroup* group, NHashedString passId, NTechnique*& runEntry) {
    // A null or disabled group draws nothing and is not sorted.
    if (group == nullptr || !group->enabled)
        return;
    // The group is sorted again for every pass that draws it, since the keys depend on passId;
    // renderables keeps the order of the last pass.
    group->renderables.sort(CompareForPass, &passId);

    uint32_t start = 0;
    // Each iteration draws one run: a stretch of renderables led by the technique that the first
    // of them picks for this pass.
    while (start < group->renderables.count) {
        NMaterialInterface* material = group->renderables[start]->GetMaterial();
        NTechnique* entry = material != nullptr ? material->GetTechniqueForPass(passId) : nullptr;
        // A renderable without a technique for this pass (no material, an
        // effect that did not load) is skipped for the pass; such renderables
        // sort first.
        if (entry == nullptr || entry->shader == nullptr || entry->glTechnique == nullptr) {
            ++start;
            continue;
        }
        // A new shader clears the current technique and runEntry, so the technique check below
        // always takes the new entry.
        if (entry->shader != renderer.currentShader) {
            renderer.currentShader = entry->shader;
            renderer.currentTechnique = nullptr;
            renderer.currentTechniquePass = nullptr;
            runEntry = nullptr;
        }
        // runEntry changes only with the technique, so it carries over from earlier groups and
        // passes of the stage while the same technique stays current.
        if (entry->glTechnique != renderer.currentTechnique) {
            renderer.currentTechnique = entry->glTechnique;
            renderer.techniquePassCount = entry->glTechnique->passes.count;
            renderer.currentTechniquePass = nullptr;
            runEntry = entry;
        }
        // end becomes one past the last renderable, from start on, whose material template picks
        // runEntry; if none does, the run takes the rest of the group. Example: techniques T1, T1,
        // T2 with runEntry T1 give end 2, so renderables 0 and 1 are drawn and the next run starts
        // at 2.
        uint32_t end = group->renderables.count;
        for (uint32_t j = start; j < group->renderables.count; ++j) {
            if (TechniqueOfMaterialTemplate(group->renderables[j], passId) == runEntry)
                end = j + 1;
        }
        DrawRun(renderer, group, start, end, passId);
        start = end;
    }
}

// ---- The dump -------------------------------------------------------------------------

void DumpRenderTarget(NRenderer& renderer, NRenderTarget* target) {
    // A null target, or one with a width or height below 1, produces no file.
    if (target == nullptr || target->width < 1 || target->height < 1)
        return;
    NCore* core = NCore::GetInstance();
    char folder[kMaxPathBufferSize];
    // The file goes into the per-user screenshot folder; without an NCore instance or that folder
    // the dump is skipped.
    if (core == nullptr ||
        !GetUserFolderPath(folder, sizeof(folder), core->GetLocalAppDataPathName(), core->GetScreenshotFolderName(),
                           true)) {
        NLogger::Log("Render target dump: no per-user folder; nothing written");
        return;
    }
    // Never over an earlier dump: skip numbers whose file exists.
    NString path;
    bool found = false;
    // The search starts at the renderer's counter: with counter 3 and files 0003 and 0004 present,
    // 0005 is written and the counter ends at 6.
    for (; renderer.outputCounter < kMaxDumpNumber; ++renderer.outputCounter) {
        path = NString(folder) + FormatTempString(kRenderTargetDumpFormat, int(renderer.outputCounter));
        if (!FileExists(path.c_str())) {
            found = true;
            break;
        }
    }
    if (!found) {
        NLogger::Log("Render target dump: every file number is taken; nothing written");
        return;
    }

    const int width = target->width;
    const int height = target->height;
    NBitmapImage image;
    // The image is made before the pixel buffer, so a failed Create returns before anything is
    // allocated here.
    if (!image.Create(width, height, 3, -1)) {
        NLogger::Log(FormatTempString("Render target dump: no %d x %d image", width, height));
        return;
    }
    const size_t pixelCount = size_t(width) * size_t(height);
    uint32_t* pixels = new uint32_t[pixelCount];
    // Pre-filled with opaque black, so any pixel that ReadPixels leaves unwritten is saved as
    // black.
    for (size_t i = 0; i < pixelCount; ++i)
        pixels[i] = 0xFF000000u;
    // The size is passed in bytes, four per pixel: a 640 x 480 target asks for 1,228,800 bytes.
    target->ReadPixels(pixels, uint32_t(pixelCount * 4));
    // Bottom row first from GL; the image counts rows from the top.
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&pixels[size_t(row) * size_t(width) + x]);
            // Rebuilds the word from the bytes as they lie in memory, byte 0 lowest, so the result
            // does not depend on host byte order: bytes 10, 20, 30, 255 give 0xFF1E140A.
            const uint32_t colour =
                uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
            // With height 480, GL row 0 lands on image row 479 and GL row 479 on image row 0.
            image.SetPixel(x, height - 1 - row, colour);
        }
    }
    delete[] pixels;
    if (!image.Save(path.c_str()))
        NLogger::Log(FormatTempString("Render target dump: cannot write %s", path.c_str()));
    // The counter goes up even when Save fails, so the next dump tries the following number.
    ++renderer.outputCounter;
    image.Free();
}

}  // namespace

// ---- Viewport ----------------------------------------------------------------------------

bool ViewportValuesEqual(float a, float b) {
    // Values are equal when they differ by at most 0.00001 times the smaller magnitude: 1.0 and
    // 1.000005 are equal, 0.5 and 0.6 are not. When either value is 0, only an exact match counts
    // as equal.
    const float absA = std::fabs(a);
    const float absB = std::fabs(b);
    return (absA < absB ? absA : absB) * 0.00001f >= std::fabs(a - b);
}

NViewportRect ComputePassViewport(float x, float y, float width, float height, int targetWidth, int targetHeight) {
    NViewportRect rect;
    // Fractions of the target are scaled and rounded by adding 0.5 and truncating. For a 1280 x
    // 720 target, x 0.5, width 0.5 and height 0.5 give left 640, width 640 and height 360.
    rect.left = int(x * float(targetWidth) + 0.5f);
    rect.width = int(width * float(targetWidth) + 0.5f);
    rect.height = int(height * float(targetHeight) + 0.5f);
    // GL counts rows from the bottom; the fractions count from the top.
    rect.bottom = targetHeight - int(y * float(targetHeight) + 0.5f) - rect.height;
    return rect;
}

// ---- Stages ----------------------------------------------------------------------------

NRenderStage* NRenderer::CreateRenderStage(const NHashedString& stageId) {
    // An id already in use returns the existing stage, so two calls make one stage. The renderer
    // owns new stages and deletes them in DestroyRenderStage.
    NRenderStage* stage = FindRenderStage(stageId);
    if (stage == nullptr) {
        stage = new NRenderStage(stageId);
        stages.push(stage);
    }
    return stage;
}

NRenderStage* NRenderer::FindRenderStage(const NHashedString& stageId) {
    return FindById(stages, stageId);
}

void NRenderer::AddPassToStage(const NHashedString& passId, const NHashedString& stageId) {
    NRenderPass* pass = FindRenderPass(passId);
    NRenderStage* stage = FindRenderStage(stageId);
    // Does nothing when either id is unknown; removal below behaves the same way.
    if (pass != nullptr && stage != nullptr)
        stage->passes.pushUniqueElement(pass);
}

void NRenderer::RemovePassFromStage(const NHashedString& passId, const NHashedString& stageId) {
    NRenderPass* pass = FindRenderPass(passId);
    NRenderStage* stage = FindRenderStage(stageId);
    if (pass != nullptr && stage != nullptr)
        stage->passes.eraseElement(pass);
}

void NRenderer::DestroyRenderStage(const NHashedString& stageId) {
    NRenderStage* stage = FindRenderStage(stageId);
    if (stage == nullptr)
        return;
    // Only the stage is deleted; its passes stay in the renderer's pass list.
    stages.eraseElement(stage);
    delete stage;
}

// ---- Passes ------------------------------------------------------------------------------

NRenderPass* NRenderer::CreateRenderPass(const NHashedString& passId) {
    NRenderPass* pass = FindRenderPass(passId);
    if (pass == nullptr) {
        pass = new NRenderPass(passId);
        passes.push(pass);
    }
    return pass;
}

NRenderPass* NRenderer::FindRenderPass(const NHashedString& passId) {
    return FindById(passes, passId);
}

void NRenderer::AddGroupToPass(const NHashedString& groupId, const NHashedString& passId) {
    NRenderGroup* group = FindRenderGroup(groupId);
    NRenderPass* pass = FindRenderPass(passId);
    if (group != nullptr && pass != nullptr)
        pass->groups.pushUniqueElement(group);
}

void NRenderer::RemoveGroupFromPass(const NHashedString& groupId, const NHashedString& passId) {
    NRenderGroup* group = FindRenderGroup(groupId);
    NRenderPass* pass = FindRenderPass(passId);
    if (group != nullptr && pass != nullptr)
        pass->groups.eraseElement(group);
}

void NRenderer::DestroyRenderPass(const NHashedString& passId) {
    NRenderPass* pass = FindRenderPass(passId);
    if (pass == nullptr)
        return;
    // Stages listing it would keep a dangling pointer.
    for (uint32_t i = 0; i < stages.count; ++i)
        stages[i]->passes.eraseElement(pass);
    passes.eraseElement(pass);
    delete pass;
}

void NRenderer::DestroyAllRenderPasses() {
    // Stage lists are emptied before the passes are deleted, so no stage keeps a freed pass; the
    // stages and the groups themselves survive.
    for (uint32_t i = 0; i < stages.count; ++i)
        stages[i]->passes.free();
    for (uint32_t i = 0; i < passes.count; ++i)
        delete passes[i];
    passes.free();
}

// ---- Groups ------------------------------------------------------------------------------

NRenderGroup* NRenderer::CreateRenderGroup(const NHashedString& groupId) {
    NRenderGroup* group = FindRenderGroup(groupId);
    if (group == nullptr) {
        group = new NRenderGroup(groupId);
        groups.push(group);
    }
    return group;
}

NRenderGroup* NRenderer::FindRenderGroup(const NHashedString& groupId) {
    return FindById(groups, groupId);
}

void NRenderer::AddToRenderGroup(NRenderableInterface* renderable, const NHashedString& groupId) {
    NRenderGroup* group = FindRenderGroup(groupId);
    // A null renderable or an unknown group is ignored. Groups hold the pointer but do not own the
    // renderable.
    if (group != nullptr && renderable != nullptr)
        group->renderables.pushUniqueElement(renderable);
}

void NRenderer::RemoveFromRenderGroup(NRenderableInterface* renderable, const NHashedString& groupId) {
    NRenderGroup* group = FindRenderGroup(groupId);
    if (group != nullptr)
        group->renderables.eraseElement(renderable);
}

void NRenderer::RemoveFromAllRenderGroups(NRenderableInterface* renderable) {
    // Every group is searched, so this is the call to make before a renderable goes away, as in
    // the example in Mesh.h.
    for (uint32_t i = 0; i < groups.count; ++i)
        groups[i]->renderables.eraseElement(renderable);
}

void NRenderer::DestroyRenderGroup(const NHashedString& groupId) {
    NRenderGroup* group = FindRenderGroup(groupId);
    if (group == nullptr)
        return;
    // Passes listing it would keep a dangling pointer.
    for (uint32_t i = 0; i < passes.count; ++i)
        passes[i]->groups.eraseElement(group);
    groups.eraseElement(group);
    delete group;
}

void NRenderer::DestroyAllRenderGroups() {
    // Pass lists are emptied before the groups are deleted; the passes survive with no groups.
    for (uint32_t i = 0; i < passes.count; ++i)
        passes[i]->groups.free();
    for (uint32_t i = 0; i < groups.count; ++i)
        delete groups[i];
    groups.free();
}

// ---- The frame ----------------------------------------------------------------------------

void NRenderer::BeginScene() {
    // A scene opens only after the previous one was presented: calling BeginScene twice without
    // Present opens it once, and the second call does nothing.
    if (sceneOpen || !presented)
        return;
    sceneOpen = true;
    presented = false;
}

void NRenderer::EndScene() {
    sceneOpen = false;
}

void NRenderer::Present() {
    // Present is refused while a scene is open, so EndScene must come first.
    if (sceneOpen)
        return;
    presented = true;
    // ResolveStretchBuffer runs before the swap, and the swap happens only when there is a window.
    ResolveStretchBuffer();
    if (window != nullptr)
        SDL_GL_SwapWindow(window);
}

void NRenderer::RenderStage(const NHashedString& stageId) {
    finalDraw = true;
    const NUtilVector<NRenderPass*>* passList = &passes;
    // A default-constructed id, or an id that names no stage, draws every pass in the renderer's
    // list in creation order.
    if (stageId != NHashedString()) {
        if (NRenderStage* stage = FindRenderStage(stageId))
            passList = &stage->passes;
    }

    NUtilVector<NRenderTarget*> lastTargets;
    // The start value is the whole target with depth 0..1. A first pass with exactly these values
    // calls glViewport only if its targets count as changed.
    float lastViewport[6] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    NRenderTarget* lastDefaultTarget = nullptr;
    NTechnique* runEntry = nullptr;
    // Reset so the first group of the stage sets its shader and technique afresh.
    currentShader = nullptr;
    currentTechnique = nullptr;
    currentTechniquePass = nullptr;

    BindDefaultTarget(*this);
    // Callbacks may change pass fields but not the list: the count is read
    // afresh each step all the same.
    for (uint32_t passIndex = 0; passIndex < passList->count; ++passIndex) {
        NRenderPass* pass = (*passList)[passIndex];
        // The callback runs for every pass, including target-setter and disabled passes.
        if (pass->preRenderCallback != nullptr)
            pass->preRenderCallback(nullptr);

        // A target-setter pass draws nothing. It only chooses the default target for later passes,
        // and binds it at once when no pass targets are bound.
        if (pass->targetSetter) {
            defaultRenderTarget = pass->setterTarget;
            if (lastTargets.count == 0)
                BindDefaultTarget(*this);
            continue;
        }
        if (!pass->enabled)
            continue;

        const uint32_t newCount = pass->targets.count;
        const uint32_t oldCount = lastTargets.count;
        // Targets count as changed when the number of targets, the target in any slot, or the
        // default target differs from what was last recorded.
        bool targetsChanged = newCount != oldCount;
        for (uint32_t slot = 0; !targetsChanged && slot < newCount; ++slot)
            targetsChanged = pass->targets[slot] != lastTargets[slot];
        if (!targetsChanged)
            targetsChanged = defaultRenderTarget != lastDefaultTarget;

        if (targetsChanged) {
            const uint32_t slotCount = newCount > oldCount ? newCount : oldCount;
            // Only slots that are new or hold a different target are bound; a pass with no targets
            // puts the default target in slot 0.
            for (uint32_t slot = 0; slot < slotCount; ++slot) {
                if (slot < newCount) {
                    NRenderTarget* target = pass->targets[slot];
                    if (target != nullptr && (slot >= oldCount || target != lastTargets[slot]))
                        target->Bind(int(slot));
                } else if (slot == 0) {
                    BindDefaultTarget(*this);
                }
            }
            // The targets being replaced hold what earlier passes drew.
            if (outputRenderTargets) {
                // outputRenderTargets is reset at the end of RenderStage, so one request dumps the
                // targets of a single stage.
                for (uint32_t i = 0; i < lastTargets.count; ++i)
                    DumpRenderTarget(*this, lastTargets[i]);
            }
        }

        // Clearing happens on the first pass, on a change of targets, or on every pass with
        // alwaysClear, and then only for the buffers the pass asks for.
        if (targetsChanged || passIndex == 0 || pass->alwaysClear) {
            if (pass->clearColor || pass->clearDepth)
                Clear(pass->clearColor, pass->clearDepth, pass->clearColorValue, pass->clearDepthValue);
            // The record of the last targets is updated only here, and that covers every change of
            // targets.
            lastTargets.copyFrom(pass->targets);
            lastDefaultTarget = defaultRenderTarget;
        }

        const float viewport[6] = {pass->viewportX,      pass->viewportY,      pass->viewportWidth,
                                   pass->viewportHeight, pass->depthRangeNear, pass->depthRangeFar};
        bool viewportChanged = false;
        // Compared with ViewportValuesEqual, so very small float differences do not re-issue
        // glViewport and glDepthRange.
        for (int i = 0; i < 6 && !viewportChanged; ++i)
            viewportChanged = !ViewportValuesEqual(viewport[i], lastViewport[i]);
        if (targetsChanged || viewportChanged) {
            const NViewportRect rect = ComputePassViewport(pass->viewportX, pass->viewportY, pass->viewportWidth,
                                                           pass->viewportHeight, targetWidth, targetHeight);
            // The pixel rectangle is computed from the renderer's targetWidth and targetHeight,
            // not from the bound target's own size.
            glViewport(rect.left, rect.bottom, rect.width, rect.height);
            glDepthRange(pass->depthRangeNear, pass->depthRangeFar);
            for (int i = 0; i < 6; ++i)
                lastViewport[i] = viewport[i];
        }

        for (uint32_t groupIndex = 0; groupIndex < pass->groups.count; ++groupIndex)
            DrawGroup(*this, pass->groups[groupIndex], pass->id, runEntry);
    }
    outputRenderTargets = false;
}

void NRenderer::Clear(bool clearColour, bool clearDepthStencil, NColor32 colour, float depth) {
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = ~0;
    // The current write masks are read so the clear can force writes on and then restore the
    // pass's masks exactly.
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);

    // A pass that turned writes off must not keep the clear from reaching
    // the target.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Bytes map to 0..1: an r of 128 gives about 0.502.
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    glClearDepth(depth);
    glClearStencil(0);
    GLbitfield bits = 0;
    if (clearColour)
        bits |= GL_COLOR_BUFFER_BIT;
    // Depth and stencil are cleared together, stencil to 0. With both flags false, glClear gets no
    // bits and clears nothing.
    if (clearDepthStencil)
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    glClear(bits);

    glDepthMask(depthMask);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glStencilMask(GLuint(stencilMask));
}

void NRenderer::ClearColorAndDepth(NColor32 colour, float depth) {
    Clear(true, true, colour, depth);
}

void NRenderer::ClearColor(NColor32 colour) {
    // The depth of 1.0 only sets GL's clear-depth state; the depth bit stays off, so no depth is
    // written.
    Clear(true, false, colour, 1.0f);
}

void NRenderer::ClearDepth(float depth) {
    // The colour only sets GL's clear-colour state; the colour bit stays off, so the colour buffer
    // is untouched.
    Clear(false, true, NColor32(0, 0, 0, 255), depth);
}
