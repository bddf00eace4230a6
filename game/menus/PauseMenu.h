#pragma once
// QuorPauseMenu: the game's pause page. Resume, Options (outside demo mode)
// and Title (behind a question); in a randomized game also a reset to the
// start of the overworld and the randomizer's critical path, with a footer
// naming the seed, the algorithm and the current map and room, so that a run
// can be reported and played again. While it is on top the demo's idle timer
// keeps counting. Made by QuorvaneGame::GetPauseMenu. Main thread only.

#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "engine/menus/GameMenu.h"

class MinimapComponent;
class RandomizerComponent;
class NEntity;

class QuorPauseMenu : public NGameMenu {
public:
    QuorPauseMenu();

    void HandleNavigation(int* code, void* data) override;
    bool AllowDemoReset() override { return true; }
    bool CanFadeBackgroundIn() override { return true; }
    bool CanFadeBackgroundOut() override { return true; }

    // Yes to the Title question (the context is not read).
    static void OnTitleConfirmed(void* context);
    // The player to the overworld's first room, at its "FromIntro" entity
    // (else the room's middle), and the checkpoint saved there; nothing
    // without a player.
    static void ResetToOverworldStart();
    // Where that reset puts the player among these entities: the position of
    // the last one named "FromIntro" that has a place, else (128, 112).
    static NVec2 FindOverworldStart(const NUtilVector<NEntity*>& entities);
    // The player's randomizer is on.
    static bool IsRandomizedGame();
    // The footer of a randomized game's pages: the seed as chosen or typed
    // and its hash, the algorithm version, the map's display name and the
    // current room, on three lines; empty unless the player has both a
    // randomizer and a minimap.
    static NString BuildFooterText();
    // The same of these components; empty when either is null.
    static NString BuildFooterText(const RandomizerComponent* randomizer, const MinimapComponent* minimap);
    // The title of the current minimap's gem collection when the strings
    // hold one, else the map's name; in either case at most 255 bytes, each
    // word keeping only its first capital.
    static NString GetMapDisplayName(const MinimapComponent& minimap, const NString& mapName);
};
