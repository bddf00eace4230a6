#pragma once
// Render targets: a framebuffer object with a colour texture and a depth-
// stencil renderbuffer. The colour texture is registered in the texture cache
// under the target's name (unless the name is the null id), so later passes
// can sample it. Every target is listed with the renderer from its creation
// to its destructor; a device reset frees its GL objects and makes them again
// at its current size, keeping the same object and name.
//
// NResSensTarget follows the game resolution: its size is the game resolution
// times its two factors, each truncated. A resolution change only records the
// new size; the device reset that follows re-creates the GL objects.

#include <cstdint>

#include "engine/foundation/HashedString.h"
#include "engine/renderer/ResolutionSensitive.h"

class NGLObjectRenderBuffer;
class NGLObjectRenderTarget;
class NGLObjectTexture;

class NRenderTarget {
public:
    NRenderTarget(const NHashedString& name, int width, int height, int format, bool mipMapped, bool secondFlag);
    ~NRenderTarget();

    // Makes the GL objects (NRenderer::CreateRenderTarget) and registers the
    // colour texture under the name. When not re-creating, a given name other
    // than the null id becomes the target's name.
    void Create(const NHashedString& newName, bool recreate);
    // Drops the cache entry and frees the GL objects; unless keepRegistered,
    // the target also leaves the renderer's list.
    void Release(bool keepRegistered);
    // Slot 0 also sets the renderer's target size and a full viewport.
    void Bind(int slot);
    // Copies at most byteCount bytes of the colour image (red, green, blue,
    // alpha bytes, bottom row first) into destination. The key is unused.
    void ReadPixels(void* destination, uint32_t byteCount, const NHashedString& key = NHashedString());

    int width;
    int height;
    int format;
    bool mipMapped;         // rebuild mip maps when sampled after drawing into it
    bool secondFlag;        // set once the GL objects exist; not read by the renderer
    NHashedString name;
    NGLObjectRenderTarget* framebuffer;
    NGLObjectTexture* colourTexture;
    NGLObjectRenderBuffer* depthStencil;
    bool drawnInto;

private:
    NRenderTarget(const NRenderTarget&) = delete;
    NRenderTarget& operator=(const NRenderTarget&) = delete;
};

class NResSensTarget : public NResolutionSensitive, public NRenderTarget {
public:
    NResSensTarget(const NHashedString& name, int format, bool mipMapped, bool secondFlag);
    NResSensTarget(const NHashedString& name, int format, bool mipMapped, bool secondFlag, float widthFactor,
                   float heightFactor);
    ~NResSensTarget() override;

    // Records the new size; the device reset makes the GL objects.
    void OnResolutionChanged(int gameWidth, int gameHeight) override;

    float widthFactor;
    float heightFactor;

    // trunc(size x factor).
    static int ScaledSize(int size, float factor);
};
