// Campaigns and map loading: the campaign file's map and tile-set entries,
// entering a campaign, loading one map with its tile sets, atlas and map
// file, the game's part of a region's activation (room travel runs it,
// game/world/RoomTravel.h; game/world/RoomActivation.h has its pieces), and
// spawning the entity instances of the active region.
//
// Every path named by campaign or map data is read through the data sources,
// which hold only relative paths inside themselves.

#include <cstdio>
#include <cstring>

#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/RenderableComponent.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/Subroutine.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/menus/QuorvaneMenus.h"
#include "game/modes/RandomizerState.h"
#include "game/render/Anaglyph.h"
#include "game/render/GameMaterials.h"
#include "game/world/MapFormat.h"
#include "game/world/MinimapComponent.h"
#include "game/world/QuorEntity.h"
#include "game/world/RoomActivation.h"
#include "game/world/TileAtlas.h"
#include "game/world/WorldEntity.h"

namespace {

// Entity-instance files are the campaign prefix, "EntInst_", eight hex
// digits and ".ydd"; hashed names and data paths hold 255 bytes.
const char* const kEntityInstanceFormat = "%sEntInst_%08x.ydd";
// Data names hold at most 255 bytes; LoadCampaign refuses an ID that would make an entity-instance
// file name longer than this.
constexpr int kMaxDataNameLength = 255;
// The prefix is the ID plus "_", so the ID's own length plus 21 must stay within 255: an ID of 234
// bytes gives 255 and is accepted, one of 235 gives 256 and is refused.
constexpr int kEntityInstanceSuffixLength = 1 + 8 + 8 + 4;  // "_", "EntInst_", the id, ".ydd"

// A room's size in units.
constexpr float kRoomWidth = float(MapFormat::kRoomWidth);
constexpr float kRoomHeight = float(MapFormat::kRoomHeight);

// With prefix "HXB_" and id 0xa008 the format gives "HXB_EntInst_0000a008.ydd", the eight hex
// digits zero-padded.
NHashedString EntityInstanceFile(const NString& prefix, EntityInstanceID id)
{
    return NHashedString(FormatTempString(kEntityInstanceFormat, prefix.c_str(), id));
}

// One tile set a map names: the values of its campaign entry.
struct TileSetSource {
    NString collision;
    NString custom;
    NString animation;
    NString scratch;
    NString image;
    // Points at a palette entry's "Metadata" child inside tileSetEntries; LoadMap uses it only
    // within the same call.
    const NDefFileNode* metadata = nullptr;
};

// The tile-set names of a map entry: its "Palette" key alone when it has one,
// else the "Name" of each "Palette" child that has one.
void ReadTileSetNames(const NDefFileNode& entry, NUtilVector<NString>& names)
{
    static const NHashedString PaletteTag("Palette");
    static const NHashedString NameKey("Name");
    names.free();
    // A "Palette" key on the entry itself wins, and any "Palette" children are then not read.
    if (entry.values.exists(PaletteTag)) {
        names.push(entry.GetKeyValue(PaletteTag));
        return;
    }
    for (NDefFileChildIter it(entry, PaletteTag); it.IsValid(); it.Next()) {
        if (it.Get().values.exists(NameKey))
            names.push(it.Get().GetKeyValue(NameKey));
    }
}

}  // namespace

// ============================================================================
// Campaigns
// ============================================================================

void QuorvaneGame::LoadCampaign(const NString& campaignFile, bool useQuickSavePosition, bool enter)
{
    static const NHashedString CampaignTag("Campaign");
    static const NHashedString MapsTag("Maps");
    static const NHashedString MapTag("Map");
    static const NHashedString PalettesTag("Palettes");
    static const NHashedString PaletteTag("Palette");
    static const NHashedString MetadataTag("Metadata");
    static const NHashedString InitPlayerTag("InitPlayer");
    static const NHashedString IdKey("ID");
    static const NHashedString MenuCloserChannel("HACK_MENU_CLOSER");

    // Read first: a campaign that cannot be used changes nothing.
    NDefFileNode root;
    // A failed read is only logged; the steps below still run on whatever root holds.
    if (!LoadBinaryDefFile(root, campaignFile.c_str()))
        NLogger::Log(FormatTempString("Campaign \"%s\" not found or unreadable: loaded as an empty campaign",
                                      campaignFile.c_str()));
    const NString& id = root.GetChildByName(CampaignTag).GetKeyValue(IdKey);
    // The check runs before ResetToTitle, so a refused campaign leaves the running game as it was.
    if (id.Length() + kEntityInstanceSuffixLength > kMaxDataNameLength) {
        NLogger::Log(FormatTempString("Campaign \"%s\" refused: its ID of %d bytes makes entity file names longer "
                                      "than %d bytes",
                                      campaignFile.c_str(), id.Length(), kMaxDataNameLength));
        return;
    }

    ResetToTitle(false);
    worldMap.campaignId = NHashedString(campaignFile.c_str());
    // The entry lists below are taken from the kept copy, campaignRoot, after this assignment, not
    // from the local root.
    campaignRoot = root;
    const NDefFileNode& campaign = campaignRoot.GetChildByName(CampaignTag);
    mapEntries = campaign.GetChildByName(MapsTag).GetAllChildrenByName(MapTag);
    tileSetEntries = campaign.GetChildByName(PalettesTag).GetAllChildrenByName(PaletteTag);
    // Instance-to-room records belong to the previous campaign's maps and are dropped.
    entityInstanceRooms.clear();
    const NDefFileNode& metadata = campaign.GetChildByName(MetadataTag);

    NScriptComponent* script = player != nullptr ? player->GetComponent<NScriptComponent>() : nullptr;
    if (script != nullptr && player->GetDataComponent() != nullptr) {
        // Progress is cleared before the campaign's InitPlayer node runs, so that node starts from
        // blank progress; the player is then rebuilt and its progress state refreshed. All of this
        // is skipped without a player, a script component or a data component.
        player->ResetProgressData();
        script->RunNode(metadata.GetChildByName(InitPlayerTag), player->GetHandle(), player->GetHandle());
        NEntityFactory::PostBuildEntity(player, NHashedString(), NHandle());
        player->RefreshProgressState();
    }
    // For an ID of "HXB" this is "HXB_": it prefixes entity-instance file names, and
    // UpdateAchievements compares it with "HXB_".
    campaignPrefix = campaign.GetKeyValue(IdKey) + "_";

    if (enter) {
        // Entering sets the non-quick checkpoint, which the placement then uses unless the
        // quick-save position is asked for.
        EnterCampaignEntry();
        PutPlayerAtCheckpoint(useQuickSavePosition);
    }

    // The gem collections cover every map, entered or not.
    if (MinimapComponent* minimap = player != nullptr ? player->GetComponent<MinimapComponent>() : nullptr)
        minimap->BuildCollections(mapEntries);

    NSubroutineMgr* subroutines = NSubroutineMgr::GetInstance();
    // The channel is stopped before the new closer starts, so two closers never run on it at once.
    subroutines->StopChannel(MenuCloserChannel);
    subroutines->Start(new HackMenuCloser(), MenuCloserChannel, -1);

    for (NUtilSetIter<LocationKey> it(RandomizerSeenLocations); it.isValid(); it.next()) {
        const LocationKey& seen = it.key();
        printf("%s (%s, %s)\n", NameText(seen.file), seen.global ? "true" : "false", NameText(seen.globalId));
    }
}

bool QuorvaneGame::ResolveCustomTile(const CustomTile& tile, int32_t& column, int32_t& row)
{
    // Resolves against the current player, which may be null.
    return ResolveCustomTileFor(tile, player, column, row);
}

void QuorvaneGame::RecordPlayerGhostSample()
{
    if (player != nullptr)
        ::RecordPlayerGhostSample(*player, true);
}

void QuorvaneGame::GetCampaignEntry(NString& mapName, RoomCoords& room) const
{
    static const NHashedString CampaignTag("Campaign");
    static const NHashedString MetadataTag("Metadata");
    static const NHashedString EntryTag("Entry");
    static const NHashedString MapNameKey("MapName");
    static const NHashedString MapXKey("MapX");
    static const NHashedString MapYKey("MapY");
    const NDefFileNode& entry =
        campaignRoot.GetChildByName(CampaignTag).GetChildByName(MetadataTag).GetChildByName(EntryTag);
    mapName = entry.GetKeyValue(MapNameKey);
    // MapX and MapY are read as text and turned into integers with ToInt.
    room = RoomCoords{entry.GetKeyValue(MapXKey).ToInt(), entry.GetKeyValue(MapYKey).ToInt()};
}

void QuorvaneGame::PutPlayerAtCheckpoint(bool quick)
{
    // quick picks the quick-save checkpoint rather than the last regular checkpoint; without a
    // player nothing moves.
    if (player != nullptr)
        roomTravel.PlacePlayer(player->GetCheckpointPosition(quick), true);
}

void QuorvaneGame::EnterCampaignEntry()
{
    NString entryMap;
    RoomCoords entryRoom;
    GetCampaignEntry(entryMap, entryRoom);
    // The entry room is entered before FindBestDebugStart is asked; BuildActiveRegion empties
    // debugStarts for each new region.
    roomTravel.EnterMapRoom(entryMap, entryRoom);
    if (player == nullptr)
        return;
    const NHandle debugStart = FindBestDebugStart();
    if (debugStart != NHandle())
        player->SaveCheckpoint(debugStart, false);
    else
        player->SetCheckpointInCurrentRoom(false, NVec2(kRoomWidth * 0.5f, kRoomHeight * 0.5f));
}

bool QuorvaneGame::LoadCheckpointMap(bool quick)
{
    // Returns false without a player, with an empty map name, or with a map the campaign does not
    // list, and in these cases it loads nothing. Otherwise it loads the map (LoadMap does nothing
    // when that map is already loaded) and reports whether the saved room exists in it.
    if (player == nullptr)
        return false;
    const NString map(player->GetCheckpointMap(quick).GetString());
    RoomCoords room;
    player->GetCheckpointRoom(quick, room.x, room.y);
    if (map.IsEmpty() || !CampaignHasMap(map))
        return false;
    LoadMap(map);
    return worldMap.RoomExists(room.x, room.y);
}

void QuorvaneGame::ResumeAtCheckpoint()
{
    if (player == nullptr)
        return;
    RoomCoords room;
    player->GetCheckpointRoom(true, room.x, room.y);
    // The quick-save checkpoint is tried first; on failure the last checkpoint is tried, and then
    // the campaign's entry.
    if (LoadCheckpointMap(true)) {
        roomTravel.EnterMapRoom(NString(worldMap.mapName), room);
        PutPlayerAtCheckpoint(true);
        return;
    }
    // A save made where the map has no room (a hole in it, or a map changed
    // since) would resume into an endless fall.
    const NString savedMap(player->GetCheckpointMap(true).GetString());
    const bool atCheckpoint = LoadCheckpointMap(false);
    NLogger::Log(FormatTempString("The saved room (%d, %d) of map \"%s\" does not exist: resumed at %s", room.x,
                                  room.y, savedMap.c_str(),
                                  atCheckpoint ? "the last checkpoint" : "the campaign's entry"));
    if (atCheckpoint) {
        // The room is read again, this time from the regular checkpoint, since the quick one was
        // the one missing.
        player->GetCheckpointRoom(false, room.x, room.y);
        roomTravel.EnterMapRoom(NString(worldMap.mapName), room);
    } else {
        EnterCampaignEntry();
    }
    // Both fallbacks place the player at the regular checkpoint: EnterCampaignEntry has just set
    // it.
    PutPlayerAtCheckpoint(false);
}

// ============================================================================
// Maps
// ============================================================================

bool QuorvaneGame::CampaignHasMap(const NString& mapName) const
{
    static const NHashedString NameKey("Name");
    // A linear, case-insensitive search; with no map entries every name is refused.
    for (uint32_t index = 0; index < mapEntries.count; ++index) {
        if (mapEntries[index].GetKeyValue(NameKey).EqualsNoCase(mapName))
            return true;
    }
    return false;
}

void QuorvaneGame::LoadMap(const NString& mapName)
{
    static const NHashedString NameKey("Name");
    static const NHashedString SrcKey("Src");
    static const NHashedString BackColorKey("BackColor");
    static const NHashedString MetadataTag("Metadata");
    static const NHashedString OverworldTag("Overworld");
    static const NHashedString CollisionKey("Collision");
    static const NHashedString CustomKey("Custom");
    static const NHashedString AnimationKey("Animation");
    static const NHashedString ScratchKey("Scratch");
    static const NHashedString AnaglyphTag("Anaglyph");
    static const NHashedString ForceTag("Force");
    static const NHashedString XKey("X");
    static const NHashedString YKey("Y");
    static const NHashedString DXKey("DX");
    static const NHashedString DYKey("DY");
    static const NHashedString DepthKey("Depth");
    const NHashedString& AtlasTextureName = WorldTilesTextureName();

    // The name is compared exactly here, while CampaignHasMap ignores case.
    if (mapName == worldMap.mapName)
        return;
    if (!CampaignHasMap(mapName)) {
        NLogger::Log(FormatTempString("No map \"%s\" in the campaign: the loaded map stays", mapName.c_str()));
        return;
    }

    // The map is cleared before anything of the new one is read, so nothing carries over from the
    // previous map.
    worldMap.Reset();
    worldMap.mapName = mapName;
    worldMap.mapId = NHashedString(mapName.c_str());
    NUtilVector<NString> tileSetNames;
    NString mapFile;
    NString colourText;
    // Every matching entry is read in turn, and each one overwrites the names, file and colour, so
    // the last match wins.
    for (uint32_t index = 0; index < mapEntries.count; ++index) {
        const NDefFileNode& entry = mapEntries[index];
        if (!entry.GetKeyValue(NameKey).EqualsNoCase(mapName))
            continue;
        ReadTileSetNames(entry, tileSetNames);
        mapFile = entry.GetKeyValue(SrcKey);
        colourText = entry.GetKeyValue(BackColorKey);
        // Overworld flag and region defaults are set only when a player exists.
        if (player != nullptr) {
            const NDefFileNode& metadata = entry.GetChildByName(MetadataTag);
            roomTravel.SetOverworldMap(!metadata.GetChildByName(OverworldTag).dummy);
            RegionValues defaults;
            ApplyRegionMetadata(metadata, defaults);
            StoreMapDefaults(defaults, worldMap);
        }
    }

    // The tile sets follow the campaign's order; a name given twice adds its
    // set twice.
    NUtilVector<TileSetSource> sources;
    // A name that matches no palette entry adds nothing, and two palette entries with the same
    // name both add a set.
    for (uint32_t entryIndex = 0; entryIndex < tileSetEntries.count; ++entryIndex) {
        const NDefFileNode& entry = tileSetEntries[entryIndex];
        for (uint32_t nameIndex = 0; nameIndex < tileSetNames.count; ++nameIndex) {
            if (entry.GetKeyValue(NameKey) != tileSetNames[nameIndex])
                continue;
            TileSetSource source;
            source.collision = entry.GetKeyValue(CollisionKey);
            source.custom = entry.GetKeyValue(CustomKey);
            source.animation = entry.GetKeyValue(AnimationKey);
            source.scratch = entry.GetKeyValue(ScratchKey);
            source.image = entry.GetKeyValue(SrcKey);
            // Points into tileSetEntries, which stays unchanged for the rest of this call.
            source.metadata = &entry.GetChildByName(MetadataTag);
            sources.push(source);
        }
    }

    // The clear passes take the room's colour again every frame.
    worldMap.mapClearColour = ColorFromHexString(colourText);
    worldMap.currentClearColour = worldMap.mapClearColour;
    render.roomClearColour = worldMap.mapClearColour;
    SetClearPassColour(worldMap.mapClearColour);

    // The atlas is made anew for every map; the meshes ask for it again.
    for (NEntity* entity : {static_cast<NEntity*>(worldEntity), static_cast<NEntity*>(dynWorldEntity)}) {
        // FlushMaterialParams runs on each world entity before the old atlas texture is released;
        // a null entity is skipped.
        NRenderableComponent* renderables = entity != nullptr ? entity->GetComponent<NRenderableComponent>() : nullptr;
        if (renderables != nullptr)
            renderables->FlushMaterialParams();
    }
    NRenderer* renderer = NRenderer::PeekInstance();
    // Without an initialised renderer there is no texture to release.
    if (renderer != nullptr && renderer->IsInitialised())
        renderer->ReleaseTexture(AtlasTextureName);
    NUtilVector<NBitmapImage*> images;
    NUtilVector<const char*> imageNames;
    // One image per source, even one with no path: it stays unloaded, but the indices of images,
    // names, slots and sources stay aligned.
    for (uint32_t index = 0; index < sources.count; ++index) {
        NBitmapImage* image = new NBitmapImage();
        if (!sources[index].image.IsEmpty())
            image->Load(sources[index].image.c_str());
        images.push(image);
        imageNames.push(sources[index].image.c_str());
    }
    NUtilVector<TileAtlasSlot> slots;
    const int32_t atlasSide = BuildTileAtlas(images, imageNames, slots);
    // The images are freed as soon as the atlas is built; nothing later in this method reads them.
    for (uint32_t index = 0; index < images.count; ++index)
        delete images[index];

    for (uint32_t index = 0; index < sources.count; ++index) {
        const TileSetSource& source = sources[index];
        TileSet tileSet;
        // With a non-positive atlas side the set keeps its default coordinates. A slot at (256, 0)
        // in a 1024 atlas gives u 0.25, v 0, and a texel size of 1/1024.
        if (atlasSide > 0) {
            tileSet.u = float(slots[index].x) / float(atlasSide);
            tileSet.v = float(slots[index].y) / float(atlasSide);
            tileSet.texelU = 1.0f / float(atlasSide);
            tileSet.texelV = tileSet.texelU;
        }
        worldMap.ReadCollisionTable(source.collision, tileSet);
        worldMap.ReadCustomTiles(source.custom, tileSet);
        // The set's index is the count before it is pushed: the third set reads its animations as
        // index 2.
        worldMap.ReadAnimatedTiles(source.animation, tileSet, int32_t(worldMap.tileSets.count));
        const NDefFileNode& anaglyph = source.metadata->GetChildByName(AnaglyphTag);
        for (NDefFileChildIter it(anaglyph, ForceTag); it.IsValid(); it.Next()) {
            const NDefFileNode& force = it.Get();
            AnaglyphForce record;
            record.x = force.GetKeyValue(XKey).ToInt();
            record.y = force.GetKeyValue(YKey).ToInt();
            record.dx = force.GetKeyValue(DXKey).ToInt();
            record.dy = force.GetKeyValue(DYKey).ToInt();
            record.depth = force.GetKeyValue(DepthKey).ToFloat();
            tileSet.anaglyphForces.push(record);
        }
        worldMap.tileSets.push(tileSet);
    }

    // The map file is read last, after every tile set is in worldMap.tileSets.
    worldMap.ReadMapFile(mapFile);
}

// ============================================================================
// Entity instances
// ============================================================================

void QuorvaneGame::SpawnEntityInstances(bool namedOnly)
{
    static const NHashedString NameTag("Name");
    const NHandle context = player != nullptr ? player->GetHandle() : NHandle();
    NUtilVector<EntityInstanceID> kept;
    for (uint32_t index = 0; index < pendingEntityInstances.count; ++index) {
        const EntityInstanceID id = pendingEntityInstances[index];
        const NHashedString file = EntityInstanceFile(campaignPrefix, id);
        // With namedOnly set, an instance whose def file has no "Name" child is kept pending for a
        // later call instead of being spawned.
        if (namedOnly && NDefMgr::GetInstance()->GetDefFile(file).GetChildByName(NameTag).dummy) {
            kept.push(id);
            continue;
        }
        // A refused instance (dead for good) is dropped.
        NEntity* entity = SpawnDefEntity(file, context);
        // A null spawn is not kept, so it is never tried again.
        if (entity == nullptr)
            continue;
        OnEntityRebuilt(entity);
        GetListedEntities().push(entity);
    }
    // Example: pending {a, b, c}, namedOnly, and only b named, so b spawns and {a, c} stay
    // pending. The texture hold ends only when a later call empties the list.
    pendingEntityInstances = kept;
    if (pendingEntityInstances.count == 0)
        EndRegionTextureHold();
}

void QuorvaneGame::PutRegionEntitiesAway()
{
    // The hold outlasts a scroll or a wipe: the new region's entities come at
    // its end.
    if (!regionTexturesHeld) {
        NTexMgr::GetInstance()->BeginHold();
        regionTexturesHeld = true;
    }
    DestroyListedEntities(false);
}

void QuorvaneGame::EndRegionTextureHold()
{
    if (!regionTexturesHeld)
        return;
    // The flag clears even when there is no held cache to end.
    regionTexturesHeld = false;
    // A cache made anew since the hold began has no hold to end.
    NTexMgr* textures = NTexMgr::PeekInstance();
    if (textures != nullptr && textures->IsHeld())
        textures->EndHold();
}

// ============================================================================
// Activation
// ============================================================================

void QuorvaneGame::BuildActiveRegion(const RegionValues& values)
{
    static const NString SilhouetteSheet("rozavosheetredux_silh.bmp");
    // Set only for that sprite sheet together with a clear colour other than opaque black.
    anaglyphSilhouetteFix = values.sprite == SilhouetteSheet && values.clearColour != NColor32(0, 0, 0, 255);

    // The debug starts of the new region register again when spawned.
    debugStarts.free();

    NUtilVector<CollisionSegment> segments;
    // The ranges are half-open: first (0, 0) and end (2, 1) cover rooms (0, 0) and (1, 0).
    for (int32_t roomX = values.first.x; roomX < values.end.x; ++roomX) {
        for (int32_t roomY = values.first.y; roomY < values.end.y; ++roomY) {
            const bool exists = worldMap.RoomExists(roomX, roomY);
            if (!exists)
                NLogger::Log(FormatTempString("Room (%d, %d) does not exist.", roomX, roomY));
            // Segments are built before the existence check; a missing room is only logged, and
            // its entity instances are skipped.
            const int32_t borrowed = BuildRoomSegments(worldMap, roomX, roomY, segments);
            if (!exists)
                continue;
            if (borrowed > 0)
                NLogger::Log(
                    FormatTempString("Room (%d, %d) contains %d mismatched border tiles.", roomX, roomY, borrowed));
            const NUtilVector<EntityInstanceID>& ids = worldMap.GetRoom(roomX, roomY).entityInstances;
            for (uint32_t index = 0; index < ids.count; ++index) {
                // Ids are appended to any still pending, and each is recorded with the room it
                // came from.
                pendingEntityInstances.push(ids[index]);
                entityInstanceRooms[ids[index]] = RoomCoords{roomX, roomY};
            }
        }
    }
    // Merging runs once, after every room, so segments that meet across room borders can be
    // merged.
    MergeCollisionSegments(segments);
    if (worldEntity != nullptr)
        worldEntity->Build(segments, &worldMap, values.first, values.end);
    if (dynWorldEntity != nullptr)
        dynWorldEntity->Build(segments, &worldMap, values.first, values.end);
    segments.free();
}
