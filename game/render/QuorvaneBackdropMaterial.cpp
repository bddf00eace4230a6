// The depth backdrop's colour (see QuorvaneBackdropMaterial.h).

#include "game/render/QuorvaneBackdropMaterial.h"

#include "engine/renderer/ShaderParams.h"
#include "game/render/MaterialSupport.h"

namespace {

// The constructor loads the effect and the destructor releases it, both under this one key.
const NHashedString& BackdropShaderKey()
{
    static const NHashedString Key("Backdrop Shader");
    return Key;
}

}  // namespace

// The colour starts opaque black, so GetFlatOpaqueColour succeeds until someone changes the alpha.
QuorvaneBackdropMaterial::QuorvaneBackdropMaterial() : colour(0.0f, 0.0f, 0.0f, 1.0f)
{
    LoadGameEffect(*this, "backdrop.fxo", BackdropShaderKey(), "BackdropTech");
}

QuorvaneBackdropMaterial::~QuorvaneBackdropMaterial()
{
    ReleaseGameEffect(BackdropShaderKey());
}

bool QuorvaneBackdropMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                 NShaderParamInformant* requester)
{
    static const NHashedString BackdropColorName("BackdropColor");
    if (mapping->name == BackdropColorName) {
        mapping->SetVector(colour);
        return true;
    }
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

bool QuorvaneBackdropMaterial::GetFlatOpaqueColour(NVec4& flat) const
{
    // An alpha under 1 cannot stand in for a plain fill, so this reports false and leaves flat
    // unchanged. An alpha of 1 or above copies the colour out.
    if (colour.w < 1.0f)
        return false;
    flat = colour;
    return true;
}
