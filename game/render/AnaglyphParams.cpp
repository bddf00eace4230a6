// The six anaglyph answers (see AnaglyphParams.h).

#include "game/render/AnaglyphParams.h"

#include "engine/foundation/Vector.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/shell/BaseGame.h"

bool InformAnaglyphParam(NShaderParamMapping* mapping, const AnaglyphStyle& style)
{
    static const NHashedString DistanceName("AnaglyphDistance");
    static const NHashedString DistanceOffsetName("AnaglyphDistanceOffset");
    static const NHashedString ColorName("AnaglyphColor");
    static const NHashedString SilhFixName("AnaglyphSilhFix");
    static const NHashedString DesatName("AnaglyphDesat");
    static const NHashedString GammaName("AnaglyphGamma");

    const NHashedString& name = mapping->name;
    if (name != DistanceName && name != DistanceOffsetName && name != ColorName && name != SilhFixName &&
        name != DesatName && name != GammaName)
        return false;

    NBaseGame* game = NBaseGame::PeekInstance();
    if (name == DistanceName) {
        mapping->SetFloat(game != nullptr ? style.distanceScale * game->HACK_GetAnaglyphDistance() : 0.0f);
    } else if (name == DistanceOffsetName) {
        mapping->SetFloat(game != nullptr ? game->HACK_GetAnaglyphDistanceOffset() : 0.0f);
    } else if (name == ColorName) {
        mapping->SetVector(game != nullptr ? game->HACK_GetAnaglyphColor() : NVec4(1.0f, 1.0f, 1.0f, 1.0f));
    } else if (name == SilhFixName) {
        mapping->SetFloat(style.silhouette && game != nullptr && game->HACK_GetAnaglyphSilhFix() ? 1.0f : 0.0f);
    } else if (name == DesatName) {
        if (!style.filtered)
            mapping->SetFloat(0.0f);
        else
            mapping->SetFloat(game != nullptr ? game->HACK_GetAnaglyphDesat() : 1.0f);
    } else {
        if (!style.filtered)
            mapping->SetVector(NVec4(0.0f, 0.0f, 0.0f, 0.0f));
        else
            mapping->SetVector(game != nullptr ? game->HACK_GetAnaglyphGamma() : NVec4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    return true;
}
