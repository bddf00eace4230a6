#pragma once
// The game object's state: what QuorvaneGame keeps between calls. The game
// object inherits it privately, so only its own member functions reach it;
// the tests and the benches reach it through QuorvaneGameInternal.h.

#include <cstdint>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "game/app/GameConfig.h"
#include "game/modes/RandomizerState.h"
#include "game/render/GameFonts.h"
#include "game/render/GameRenderObjects.h"
#include "game/world/WorldMap.h"

class DynWorldEntity;
class GroupManager;
class NFont;
class NRenderTarget;
class NRenderableInterface;
class NStreamingAudio_ZOV;
class Player;
class WorldEntity;

struct QuorvaneGameState {
    // Bound to the game's configuration variables (GameConfig.cpp).
    QuorvaneSettings settings;

    // The demo-mode hashtag's font; null until the game's fonts are loaded.
    NFont* demoHashtagFont = nullptr;
    // The game's fonts and glyph sets (PreLoadEngineAssets).
    GameFontObjects fonts;

    // The pipeline's targets, quads, materials and cameras.
    GameRenderObjects render;

    // The composite frames written in turn, and which one this frame writes.
    NRenderTarget* compositeFrame1 = nullptr;
    NRenderTarget* compositeFrame2 = nullptr;
    bool compositeFrameFlag = false;

    // The current map has a minimap (set by the minimap loader).
    bool currentMapHasMinimap = false;
    // The full map's two quads, made hidden by the render graph; null until
    // then.
    NRenderableInterface* fullMapContentQuad = nullptr;
    NRenderableInterface* fullMapIndicatorQuad = nullptr;

    // Anaglyph per-eye state, written by the anaglyph clear passes.
    float anaglyphEyeDistance = 0.0f;
    float anaglyphDistanceOffset = 0.0f;
    NVec4 anaglyphEyeColor;
    bool anaglyphSilhouetteFix = false;

    Player* player = nullptr;
    // The tile world's two drawing entities (the first owns the collision
    // lines); made with the player by the pipeline's build.
    WorldEntity* worldEntity = nullptr;
    DynWorldEntity* dynWorldEntity = nullptr;
    // The store of the entity groups' values (game/world/GroupComponent.h).
    GroupManager* groupManager = nullptr;
    // The game's chip-music and sound-effect channel ("ZuvuvEvedo").
    NStreamingAudio_ZOV* zuvuvEvedo = nullptr;

    WorldMap worldMap;
    // The randomizer's location map: empty while the game is not randomized.
    LocationKeyMap locationMap;
    // The loaded campaign file, and copies of its map and tile-set entries.
    NDefFileNode campaignRoot;
    NUtilVector<NDefFileNode> mapEntries;
    NUtilVector<NDefFileNode> tileSetEntries;
    // The loaded campaign's ID followed by "_"; empty without a campaign.
    NString campaignPrefix;
    // Filled by room activation, spawned by SpawnEntityInstances.
    NUtilVector<EntityInstanceID> pendingEntityInstances;
    // A texture cache hold is open from PutRegionEntitiesAway until nothing
    // is pending (or the world is reset).
    bool regionTexturesHeld = false;
    // The room of each entity instance of the active region, by instance id.
    NUtilMap<RoomCoords, uint32_t> entityInstanceRooms;
    // The loaded map is the overworld map.
    bool overworld = false;
    // Every live DebugStartComponent, in creation order until sorted.
    NUtilVector<NHandle> debugStarts;
    // The spawned entities' pictures that hiding the world hid, by entity
    // and renderable name, to show again with the world.
    struct HiddenPicture {
        NHandle entity;
        NHashedString name;
    };
    NUtilVector<HiddenPicture> hiddenWithWorld;
};
