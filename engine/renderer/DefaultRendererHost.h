#pragma once
// The renderer's host where no game runs: no resolution yet, the picture
// upright at full brightness and wholly faded in. The slot's default; a test
// derives from it to change one answer.

#include "engine/renderer/RendererHost.h"

class NDefaultRendererHost : public NRendererHost {
public:
    int32_t GetBackBufferWidth() const override { return 0; }
    int32_t GetBackBufferHeight() const override { return 0; }
    float GetBackBufferAspect() const override { return 0.0f; }
    int GetWindowPixelWidth() const override { return 0; }
    int GetWindowPixelHeight() const override { return 0; }
    const NUIMapping& GetUIMapping() const override { return mapping; }
    int32_t GetTate() const override { return 0; }
    float GetBrightnessFactor() const override { return 1.0f; }
    float GetTitleFade() const override { return 1.0f; }
    void AddResolutionSensitive(NResolutionSensitive*) override {}
    void RemoveResolutionSensitive(NResolutionSensitive*) override {}

protected:
    NUIMapping mapping;
};
