// The six anaglyph answers (see AnaglyphParams.h).

#include "game/render/AnaglyphParams.h"

#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/ShaderParams.h"
#include "game/render/RenderHost.h"

bool InformAnaglyphParam(NShaderParamMapping* mapping, const AnaglyphStyle& style)
{
    static const NHashedString DistanceName("AnaglyphDistance");
    static const NHashedString DistanceOffsetName("AnaglyphDistanceOffset");
    static const NHashedString ColorName("AnaglyphColor");
    static const NHashedString SilhFixName("AnaglyphSilhFix");
    static const NHashedString DesatName("AnaglyphDesat");
    static const NHashedString GammaName("AnaglyphGamma");

    const NHashedString& name = mapping->name;
    // Foreign names are rejected before the entities host is touched. That lets a material try
    // this first and fall through to its own parameters on false.
    if (name != DistanceName && name != DistanceOffsetName && name != ColorName && name != SilhFixName &&
        name != DesatName && name != GammaName)
        return false;

    NEntitiesHost& host = NEntitiesHost::Get();
    if (name == DistanceName) {
        // The style scales the game's eye distance per layer. Scale -1 (HUD) shifts the opposite
        // way at full distance, and scale 0 (TV static) does not shift at all.
        mapping->SetFloat(style.distanceScale * host.HACK_GetAnaglyphDistance());
    } else if (name == DistanceOffsetName) {
        mapping->SetFloat(host.HACK_GetAnaglyphDistanceOffset());
    } else if (name == ColorName) {
        mapping->SetVector(host.HACK_GetAnaglyphColor());
    } else if (name == SilhFixName) {
        // This is 1 only when both the style asks for silhouettes and the render host's silhouette
        // answer is true.
        mapping->SetFloat(style.silhouette && GameRenderHost::Get().HACK_GetAnaglyphSilhFix() ? 1.0f : 0.0f);
    } else if (name == DesatName) {
        // Unfiltered styles get 0 regardless of the game's desaturation.
        if (!style.filtered)
            mapping->SetFloat(0.0f);
        else
            mapping->SetFloat(host.HACK_GetAnaglyphDesat());
    } else {
        // Unfiltered styles get a zero gamma vector whatever the game holds.
        if (!style.filtered)
            mapping->SetVector(NVec4(0.0f, 0.0f, 0.0f, 0.0f));
        else
            mapping->SetVector(host.HACK_GetAnaglyphGamma());
    }
    return true;
}
