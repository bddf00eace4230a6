#pragma once
// The entities' host where no game runs: no step taken, the clocks and the
// blend at 0, never paused, no edit or demo mode, lists of its own that nothing deletes, no
// cameras, fonts or sprite and backdrop parts, anaglyph values at 0, no
// player, and no to the game modes' flags. The slot's default; a test derives from it to change one
// answer.

#include "engine/entities/EntitiesHost.h"

class NDefaultEntitiesHost : public NEntitiesHost {
public:
    float GetEngineClock() const override { return 0.0f; }
    float GetEngineStep() const override { return 0.0f; }
    float GetFixedClock() const override { return 0.0f; }
    float GetStepLength() const override { return 0.0f; }
    float GetRenderTime() const override { return 0.0f; }
    float GetBlendFactor() const override { return 0.0f; }
    bool IsPaused() override { return false; }
    bool IsEditMode() override { return false; }
    bool IsDemoMode() const override { return false; }
    NUtilVector<NEntity*>& GetListedEntities() override { return listed; }
    NUtilMap<NEntity*, NHashedString>& GetNamedEntities() override { return named; }
    NCamera* GetCamera() override { return nullptr; }
    NCamera* GetDefaultCameraForComponents() override { return nullptr; }
    NCamera* GetCameraForPass(NHashedString) override { return nullptr; }
    NMesh* GetSpriteRenderableTemplate() override { return nullptr; }
    NMaterial* GetSpriteRenderableMaterial() override { return nullptr; }
    NHashedString GetSpriteRenderableGroupName() override { return NHashedString(); }
    NRenderable* GetNewDepthBackdropRenderable() override { return nullptr; }
    NMaterial* GetNewDepthBackdropMaterial() override { return nullptr; }
    NHashedString GetDefaultBackdropGroupName() override { return NHashedString(); }
    NFont* GetDefaultFont() override { return nullptr; }
    NFont* GetDefaultInGameFont() override { return nullptr; }
    float& HACK_GetAnaglyphDistance() override { return anaglyphDistance; }
    float& HACK_GetAnaglyphDistanceOffset() override { return anaglyphDistanceOffset; }
    NVec4& HACK_GetAnaglyphColor() override { return anaglyphColor; }
    float& HACK_GetAnaglyphDesat() override { return anaglyphDesat; }
    NVec4& HACK_GetAnaglyphGamma() override { return anaglyphGamma; }
    NHandle GetPlayerHandle() override { return NHandle(); }
    void OnEntityRebuilt(NEntity*) override {}
    void OnCheckpointActivated(NHandle, NHandle) override {}
    bool HACK_AllowHalfDeadEntityCreation(const NDefFileNode&) override { return false; }
    bool HACK_IsSpeedrunBest() override { return false; }
    bool HACK_IsRandomizerMode() override { return false; }

protected:
    NUtilVector<NEntity*> listed;
    NUtilMap<NEntity*, NHashedString> named;
    float anaglyphDistance = 0.0f;
    float anaglyphDistanceOffset = 0.0f;
    NVec4 anaglyphColor;
    float anaglyphDesat = 0.0f;
    NVec4 anaglyphGamma;
};
