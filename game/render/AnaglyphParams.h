#pragma once
// The six anaglyph shader parameters that everything drawn into the frame
// answers ("AnaglyphDistance", "AnaglyphDistanceOffset", "AnaglyphColor",
// "AnaglyphSilhFix", "AnaglyphDesat", "AnaglyphGamma"), read from the game
// object's anaglyph answers at the moment the renderer asks. What differs
// between the answering classes is only how far a layer moves per eye and
// which of the game's filter values it takes:
//
//     world meshes and tiles   AnaglyphStyle{0.5f, true, true}
//     the player, the ghost    AnaglyphStyle{0.5f x depth, true, true}
//     HUD text and glyphs      AnaglyphStyle{-1.0f, false, true}
//     NPC instances            AnaglyphStyle{0.5f, false, false}
//     the TV static            AnaglyphStyle{0.0f, false, true}
//
// Main thread only.

#include "engine/foundation/HashedString.h"

class NShaderParamMapping;

struct AnaglyphStyle {
    // "AnaglyphDistance" is this times the game's eye distance.
    float distanceScale = 0.5f;
    // "AnaglyphSilhFix" follows the game's silhouette answer; else 0.
    bool silhouette = true;
    // "AnaglyphDesat" and "AnaglyphGamma" are the game's; else 0 and
    // (0, 0, 0, 0).
    bool filtered = true;
};

// Answers the mapping when it names one of the six parameters (true);
// false for any other name. Without a game object the answers are the
// neutral ones of the anaglyph switched off.
bool InformAnaglyphParam(NShaderParamMapping* mapping, const AnaglyphStyle& style);
