#pragma once
// The randomizer's footer, shown by the pause page and the critical-path
// page of a randomized game so that a run can be reported and reproduced:
//
//     Seed: "abcd efgh" (06789ee8)
//     Algorithm version: 15
//     Current map: Hollow Town {X=1,Y=0}
//
// The labels are "QuorvaneMenus" texts ("RandomizerMenu" "Seed",
// "PauseMenu" "AlgorithmVersion" and "CurrentMap"). Main thread only.

#include "engine/foundation/String.h"

class MinimapComponent;
class Player;
class RandomizerComponent;
class WorldMap;

// The footer of the seed of randomizer, the version, and the map and room of
// world; empty unless both components are given.
NString BuildRandomizerFooter(const RandomizerComponent* randomizer, const MinimapComponent* minimap,
                              const WorldMap& world);
// The same for the player's own components (found on it); empty without a
// player.
NString BuildRandomizerFooter(Player* player, const WorldMap& world);

// The name the map is shown by: the "QuorvaneGame" "Collections" title of the
// current minimap's collection when there is one, else the map's own name;
// each word keeping only its first capital.
NString GetMapDisplayName(const MinimapComponent& minimap, const WorldMap& world);
