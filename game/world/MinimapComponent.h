#pragma once
// The player's minimap: for every minimap of the campaign the rooms the
// player has stood in, each with its gem counts as last counted; the one
// texture "MINIMAP_TEXTURE" (256 x 256 RGBA) those rooms are painted into for
// the HUD minimap and the full map; the minimap of the map being played; the
// record in the checkpoint save; and the gem-collection tables.
//
// Layout: a room's minimap cell is (room x - OX, room y - OY); cell (cx, cy)
// owns the 7 x 7 block of texels from (6 cx + 6, 6 cy + 6) to (6 cx + 12,
// 6 cy + 12), so neighbouring blocks share an edge, and its centre is
// (6 cx + 9, 6 cy + 9). The minimap's "Base" and "Overlay" bitmaps use the
// same layout, pixel for texel, row 0 at the top.
//
// "Minimaps.ydd": root children "Collections" ("Collection": "ID", "LocKey")
// and "Minimaps" ("Minimap": "Name", "CollID", "OX", "OY", optional "W", "H",
// "PX", "PY", and the bitmap paths "Base" and "Overlay", read through the
// data sources).
//
// Saved node "Minimap": "Version" "2" and per minimap, in ascending name id,
// "Discovered" ("MapID") with one "Room" ("X", "Y", "Gems_Coll",
// "Gems_Total") per seen room in ascending x, then y.
//
// MinimapComponent.cpp holds discovery, painting and saving; GemCounting.cpp
// the gem tables and counts. Main thread only.

#include <cstdint>

#include "engine/entities/CachedControlString.h"
#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/Image.h"
#include "game/world/WorldMap.h"

class NTexture;

// The gems of one room: how many were taken of how many.
struct RoomGemCount {
    int32_t collected = 0;
    int32_t total = 0;
};

// A locked texture's pixels: width x height colours, row 0 first, each in
// NBitmapImage::GetPixel's order (red in the low byte, alpha in the high).
struct MinimapPixels {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr;
};

// The world room at a position given relative to the current room's origin,
// the position first held inside the active region (0.001 units in from each
// edge), as the minimap, its marker and the full map place the player.
RoomCoords MinimapRoomAtPosition(const WorldMap& map, const NVec2& position);

// The two tables of "Minimaps.ydd", given its root: collection "ID" ->
// "LocKey" and minimap "Name" -> "CollID". Entries lacking either key are
// skipped; a later entry of the same id or name wins. Adds to the maps.
void ReadMinimapCollectionTables(const NDefFileNode& root, NUtilMap<NHashedString, NHashedString>& collectionLabels,
                                 NUtilMap<NHashedString, NHashedString>& minimapCollections);

class MinimapComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(MinimapComponent, NSerialComponent)
public:
    static constexpr int32_t kTextureSize = 256;
    // Texels per room and the block's offset and size within the layout.
    static constexpr int32_t kRoomPitch = 6;
    static constexpr int32_t kBlockOffset = 6;
    static constexpr int32_t kBlockSize = 7;
    static constexpr int32_t kBlockCentre = 9;
    static constexpr int32_t kSaveVersion = 2;

    // Creates "MINIMAP_TEXTURE" while a renderer runs (none otherwise: the
    // rooms are then recorded but not painted) and loads "minimapflash.bmp".
    MinimapComponent();
    ~MinimapComponent() override;

    // ==== Selecting a minimap ===============================================
    // Stores the origin and the full map's area; loads both bitmaps (unless
    // they are the ones held already) and repaints when name is not the
    // current minimap, a negative W, H, PX or PY then replacing all four by
    // the Base bitmap's (width / 6 - 2, height / 6 - 2, 1, 1).
    void SetMinimap(const NString& basePath, const NString& overlayPath, int32_t originX, int32_t originY,
                    int32_t width, int32_t height, int32_t firstX, int32_t firstY, const NHashedString& name);
    // No minimap from now on: touches are ignored; the texture keeps its pixels.
    void ClearMinimap();
    // Makes name current, clears the texture to opaque black and paints every
    // room seen on it; nothing when it is current already.
    void SelectMinimap(const NHashedString& name);
    // ClearMinimap, then SetMinimap with the "Minimaps.ydd" entry whose
    // "Name" is name (any case; a later entry wins) and that has "OX", "OY",
    // "Base" and "Overlay", W, H, PX and PY taken only when all four are
    // given. False, with no minimap, when no entry fits.
    bool SelectMinimapFromDefinitions(const NString& name);

    // ==== Discovery ==========================================================
    // Marks the owner's room (or the room at position, with usePosition)
    // seen on the current minimap, counting its gems and painting it; a room
    // seen before is only read back, unless force.
    void TouchRoom(bool force, bool usePosition, const NVec2& position);
    // Paints one room into locked pixels: its Base block (the Overlay block
    // first, where the overlay's centre is blue and the base's is not), and
    // the gem mark while collected < total. A room whose block lies wholly off
    // the texture is skipped, as are the texels outside it.
    void FillRoom(int32_t roomX, int32_t roomY, int32_t collected, int32_t total, MinimapPixels& pixels);
    // Paints every room of the loaded map without recording them.
    void RevealAll();
    // Forgets every minimap's rooms, the current minimap and the origin; the
    // next minimap reads its bitmaps afresh.
    void Reset();

    // A position kept for an entity, by its handle id.
    void SetTouchPosition(uint32_t handleId, const NVec2& position);
    // False when none is kept; out is then unchanged.
    bool GetTouchPosition(uint32_t handleId, NVec2& out) const;

    // ==== Gems (GemCounting.cpp) =============================================
    // Rebuilds the collection tables from "Minimaps.ydd" and the campaign's
    // "Map" entries, then counts every collection once so that the gems'
    // definitions are cached while the campaign loads.
    void BuildCollections(const NUtilVector<NDefFileNode>& mapEntries);
    // Adds one map file's rooms to the collections of the minimaps its
    // regions (or, failing those, defaultName) name. A missing or malformed
    // file adds nothing.
    void AddMapToCollections(const NString& source, const NString& defaultName);
    // Gems among the entity instances: "MapHelper" "Name" "gem" definitions,
    // "Count" each (default 1), taken as saved ("Delete" "Dead", datum
    // "MapHelperInvalidated") and as the live entities say.
    RoomGemCount CountGems(const NUtilVector<EntityInstanceID>& ids) const;
    RoomGemCount CountCollectionGems(const NHashedString& collection);
    // The gems of a room of the active region on the current minimap; (0, 0)
    // otherwise.
    RoomGemCount CountRoomGems(int32_t roomX, int32_t roomY) const;
    // The current minimap's collection: the "LocKey" of its title and its
    // gems collected and in all. False while no minimap is current.
    bool GetCurrentCollection(NHashedString& locKey, int32_t& collected, int32_t& total);

    // ==== Saving =============================================================
    // "Minimap"
    NHashedString GetSerialDataTag() const override;
    void Serialize(NDefFileNode& node) override;
    // Merges the saved rooms in and takes "Version"; a record before version
    // 2 whose "Ice World" gem was taken for good counts that room as seen.
    void ReadDef(const NDefFileNode& node) override;

    // ==== Ticks ==============================================================
    void PreTick(uint8_t, float) override {}
    // Fixed step: touches the player's room (forced once after an
    // activation). Frame: hides the HUD minimap while it steps aside (below)
    // and queues the full-map prompt.
    void Tick(uint8_t mask, float timeStep) override;
    // The "FullMap" control's text left of the minimap's frame, unless the map has no
    // minimap, "ShowMinimap" is off, the minimap steps aside or a door
    // transition runs.
    void DrawFullMapPrompt();
    // While a dialogue box is open (it spans the HUD's width) or the owner's
    // figure overlaps the minimap's frame on screen, the minimap and its
    // prompt step aside: the HUD never hides the player.
    bool StepsAside();

    // ==== Fields =============================================================
    typedef NUtilMap<RoomGemCount, int32_t> RoomRow;
    typedef NUtilMap<RoomRow, int32_t> RoomTable;

    int32_t originX = 0;
    int32_t originY = 0;
    // The full map's area: size and first cell.
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    int32_t areaX = 0;
    int32_t areaY = 0;
    // "MINIMAP_TEXTURE", one reference; null without a renderer.
    NTexture* texture = nullptr;
    NBitmapImage baseImage;
    NBitmapImage overlayImage;
    // Where baseImage and overlayImage were read from. Every room activation
    // selects the region's minimap again, mostly the same one: its bitmaps
    // are kept rather than read from the packs at each scroll.
    NString loadedBasePath;
    NString loadedOverlayPath;
    bool imagesLoaded = false;
    NBitmapImage flashImage;
    // "Version" of the last record read; 0 until one is read.
    int32_t loadedVersion = 0;
    // Seen rooms per minimap name, by room x, then room y.
    NUtilMap<RoomTable, NHashedString> discovered;
    NHashedString currentMinimap;
    NCachedControlString fullMapPrompt;
    // The room touched last.
    RoomGemCount currentRoomGems;
    // Set by room activation: the next touch recounts and repaints.
    bool pendingTouch = false;
    // How many times painting locked the texture; painting costs a read-back
    // and an upload per lock, so it locks once per room or repaint.
    int32_t textureLocks = 0;

    // Gem collections: entity instances per map file ("Src") and room; per
    // collection (each id once); the collection of each minimap; the title
    // key of each collection.
    NUtilMap<NUtilMap<NUtilMap<NUtilVector<EntityInstanceID>, int32_t>, int32_t>, NHashedString> roomEntityIds;
    NUtilMap<NUtilVector<EntityInstanceID>, NHashedString> collectionEntityIds;
    NUtilMap<NHashedString, NHashedString> minimapCollections;
    NUtilMap<NHashedString, NHashedString> collectionLabels;
    NUtilMap<NVec2, uint32_t> touchPositions;

private:
    // Locks the texture for one paint; false (nothing locked) without one.
    bool LockTexture(MinimapPixels& pixels);
    void UnlockTexture();
};
