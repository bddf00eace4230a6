#pragma once
// NResource: an object holding GL buffers that must be freed before a device
// reset and built again after it. Every renderable is one; those that build
// buffers register with NRenderer::RegisterResource and unregister when they
// are destroyed.

class NResource {
public:
    virtual ~NResource() {}

    // Free the GL buffers.
    virtual void ReleaseDynamic() = 0;
    // Build them again.
    virtual void RenewDynamic() = 0;
};
