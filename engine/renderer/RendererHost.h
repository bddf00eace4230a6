#pragma once
// What the renderer asks of the host that runs it: the sizes it draws at, the
// picture's turn, brightness and title fade, and the list of objects told
// about a change of resolution. The game object hands itself in when it takes
// the core slot; until then (tools, tests) the default written beside this
// interface answers, so a caller neither casts nor checks.

#include <cstdint>

#include "engine/foundation/HostSlot.h"
#include "engine/renderer/UIMapping.h"

class NResolutionSensitive;

class NRendererHost : public NHostSlot<NRendererHost> {
public:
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

protected:
    ~NRendererHost() = default;
};
template <> NHostSlot<NRendererHost>::Slot NHostSlot<NRendererHost>::slot;
