#pragma once
// The flat colour of the engine's depth backdrop behind the television. The
// material loads its effect by key in its constructor and releases it in its
// destructor. Main thread only, with the renderer's GL context.

#include "engine/foundation/HashedString.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Material.h"

class QuorvaneBackdropMaterial : public NMaterial {
public:
    // "backdrop.fxo" as "Backdrop Shader", technique "BackdropTech"; colour
    // (0, 0, 0, 1).
    QuorvaneBackdropMaterial();
    ~QuorvaneBackdropMaterial() override;

    // "BackdropColor": the colour; others as NMaterial.
    bool InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                           NShaderParamInformant* requester) override;
    // True with the colour when it is opaque.
    bool GetFlatOpaqueColour(NVec4& flat) const override;

    NVec4 colour;

private:
    QuorvaneBackdropMaterial(const QuorvaneBackdropMaterial&) = delete;
    QuorvaneBackdropMaterial& operator=(const QuorvaneBackdropMaterial&) = delete;
};
