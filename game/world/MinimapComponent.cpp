// The player's minimap: selecting a minimap, discovering and painting rooms,
// the full-map prompt, and the saved record (see MinimapComponent.h).

#include "game/world/MinimapComponent.h"

#include <cmath>

#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/entities/CameraComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/LogicCore.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Camera.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/shell/Subroutine.h"
#include "game/render/PipelineGraph.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"
#include "game/world/MinimapFrame.h"
#include "game/world/WorldHost.h"

namespace {

// Built on first call and kept for the program's life, so the constructor's create and the
// destructor's release use the same key object.
const NHashedString& TextureKey()
{
    static const NHashedString Key("MINIMAP_TEXTURE");
    return Key;
}

// Unpainted texels: opaque black.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// How far inside the active region a position is held, in world units.
constexpr float kRegionInset = 0.001f;

// The gem mark: texel offsets from the block's centre and the pixels of
// "minimapflash.bmp" they take.
struct FlashTexel {
    int32_t dx, dy;
    int32_t sourceX, sourceY;
};
const FlashTexel kFlashTexels[] = {
    {-1, 0, 5, 0}, {0, -1, 4, 1}, {0, 0, 5, 1}, {0, 1, 6, 1}, {1, 0, 5, 2},
};

// With red in the low byte, bits 16 to 23 hold blue; FillRoom tests only this channel of the
// bitmaps' centres.
uint32_t BlueOf(uint32_t colour) { return (colour >> 16) & 0xFFu; }

// The block of a room lies wholly inside the image.
bool BlockInside(const NBitmapImage& image, int32_t left, int32_t top)
{
    // Blit takes whole blocks, so a block that hangs over any edge of either bitmap is never
    // merged.
    return left >= 0 && top >= 0 && left + MinimapComponent::kBlockSize <= image.width &&
           top + MinimapComponent::kBlockSize <= image.height;
}

// Whether any texel of a cell's block, along one axis, is on the texture.
bool IsCellOnTexture(int64_t cell)
{
    // The block starts kRoomPitch * cell + kBlockOffset texels in; it touches the texture when its
    // last texel is at or past 0 and its first is before kTextureSize. Cell 41 starts at 252 and
    // is kept, clipped; cell 42 starts at 258 and is dropped; cell -2 starts at -6 and still shows
    // its last texel at 0, while cell -3 ends at -6 and is dropped.
    const int64_t first = MinimapComponent::kRoomPitch * cell + MinimapComponent::kBlockOffset;
    return first + MinimapComponent::kBlockSize > 0 && first < MinimapComponent::kTextureSize;
}

void SetTexel(MinimapPixels& pixels, int32_t x, int32_t y, uint32_t colour)
{
    // Clips one texel, which lets blocks straddling the texture's edge paint their visible part.
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height)
        return;
    pixels.pixels[size_t(y) * size_t(pixels.width) + size_t(x)] = colour;
}

// Pushed for crash reports while the scope runs.
class CheckedScope {
public:
    // Pushes in the constructor and pops in the destructor, so every return path of the scope pops
    // exactly once.
    explicit CheckedScope(const NHashedString& name) : host(WorldHost::Get()) { host.PushCheckedStack(name); }
    ~CheckedScope() { host.PopCheckedStack(); }

private:
    // The host that took the push takes the pop.
    WorldHost& host;
};

float HoldInside(float value, float low, float high)
{
    // A value that is no number holds at the low edge.
    if (!(value >= low))
        value = low;
    if (value > high)
        value = high;
    return value;
}

// Half-open on the maximum side: regionMaximum itself is outside.
bool InActiveRegion(const WorldMap& map, int32_t roomX, int32_t roomY)
{
    return roomX >= map.regionMinimum.x && roomX < map.regionMaximum.x && roomY >= map.regionMinimum.y &&
           roomY < map.regionMaximum.y;
}

}  // namespace

RoomCoords MinimapRoomAtPosition(const WorldMap& map, const NVec2& position)
{
    // Both axes are held inset inside the region before dividing, so the result is a room of that
    // region.
    const float x = HoldInside(position.x, map.regionLeft + kRegionInset, map.regionRight - kRegionInset);
    const float y = HoldInside(position.y, map.regionTop + kRegionInset, map.regionBottom - kRegionInset);
    RoomCoords room;
    // The position counts from the current room's origin, so a whole number of room widths moves
    // that many rooms: with current room x 3 and x at 1.5 room widths, floor(4.5) gives room 4; a
    // negative offset floors toward the room before.
    room.x = int32_t(floorf(float(map.GetCurrentRoom().x) + x / float(MapFormat::kRoomWidth)));
    room.y = int32_t(floorf(float(map.GetCurrentRoom().y) + y / float(MapFormat::kRoomHeight)));
    return room;
}

// ============================================================================
// Life
// ============================================================================

MinimapComponent::MinimapComponent()
{
    // PeekInstance can give null; with no usable renderer texture stays null and painting skips
    // while discovery still records rooms.
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer != nullptr && renderer->IsInitialised())
        texture = renderer->CreateTexture(kTextureSize, kTextureSize, TEXTURE_FORMAT_RGBA, TextureKey(), false, false,
                                          false);
    // The gem mark reads its five pixels from this image in FillRoom.
    flashImage.Load("minimapflash.bmp");
}

MinimapComponent::~MinimapComponent()
{
    if (texture != nullptr) {
        // Released by key through the texture manager, if one still exists at teardown.
        if (NTexMgr* textures = NTexMgr::PeekInstance())
            textures->ReleaseTexture(TextureKey());
        texture = nullptr;
    }
    touchPositions.clear();
}

bool MinimapComponent::LockTexture(MinimapPixels& pixels)
{
    // Locks level 0; on false nothing is locked and the caller must not call UnlockTexture.
    void* bytes = texture != nullptr ? texture->Lock(0) : nullptr;
    if (bytes == nullptr)
        return false;
    // Counts successful locks only; UnlockTexture leaves it as is.
    ++textureLocks;
    pixels.width = texture->width;
    pixels.height = texture->height;
    pixels.pixels = static_cast<uint32_t*>(bytes);
    return true;
}

void MinimapComponent::UnlockTexture()
{
    // Callers pair this with a LockTexture that returned true, so texture is non-null here.
    texture->Unlock(0);
}

// ============================================================================
// Selecting a minimap
// ============================================================================

void MinimapComponent::SetMinimap(const NString& basePath, const NString& overlayPath, int32_t newOriginX,
                                  int32_t newOriginY, int32_t width, int32_t height, int32_t firstX, int32_t firstY,
                                  const NHashedString& name)
{
    // The origin and area are stored even when name is current; the repaint below is what name
    // decides.
    originX = newOriginX;
    originY = newOriginY;
    areaWidth = width;
    areaHeight = height;
    areaX = firstX;
    areaY = firstY;
    if (name != currentMinimap) {
        // A new name with the same two paths keeps the bitmaps already in memory, including any
        // overlay blocks FillRoom merged into baseImage.
        if (!imagesLoaded || basePath != loadedBasePath || overlayPath != loadedOverlayPath) {
            // A picture that cannot be read stays empty: its rooms paint as
            // transparent black.
            baseImage.Free();
            overlayImage.Free();
            if (!basePath.IsEmpty())
                baseImage.Load(basePath.c_str());
            if (!overlayPath.IsEmpty())
                overlayImage.Load(overlayPath.c_str());
            loadedBasePath = basePath;
            loadedOverlayPath = overlayPath;
            imagesLoaded = true;
        }
        if (width < 0 || height < 0 || firstX < 0 || firstY < 0) {
            // Integer division of the Base bitmap's size by the pitch, minus a one-cell border
            // each side: a 276-wide Base gives 276 / 6 - 2 = 44 cells starting at cell 1.
            areaWidth = baseImage.width / kRoomPitch - 2;
            areaHeight = baseImage.height / kRoomPitch - 2;
            areaX = 1;
            areaY = 1;
        }
    }
    // Must follow the loads above, since SelectMinimap repaints from baseImage.
    SelectMinimap(name);
}

void MinimapComponent::ClearMinimap()
{
    // An empty name is what TouchRoom and RevealAll test for; the next SelectMinimap of any
    // non-empty name then repaints.
    currentMinimap = NHashedString();
}

void MinimapComponent::SelectMinimap(const NHashedString& name)
{
    // An unchanged name neither clears nor repaints, so calling this each room activation costs
    // nothing.
    if (name == currentMinimap)
        return;
    // The name becomes current even when the lock below fails, so with no texture only the
    // bookkeeping changes.
    currentMinimap = name;
    MinimapPixels pixels;
    if (!LockTexture(pixels))
        return;
    // Cleared under the same lock as the repaint, so one read-back and upload covers the whole
    // switch.
    const size_t count = size_t(pixels.width) * size_t(pixels.height);
    for (size_t index = 0; index < count; ++index)
        pixels.pixels[index] = kOpaqueBlack;
    // Repaints each recorded room with its saved counts, so a room with gems left gets its mark
    // back.
    if (const auto* seen = discovered.findDeleteNode(name)) {
        for (NUtilMapIter<RoomRow, int32_t> column(seen->value); column.isValid(); column.next()) {
            for (NUtilMapIter<RoomGemCount, int32_t> room(column.current->value); room.isValid(); room.next())
                FillRoom(column.current->key, room.current->key, room.current->value.collected,
                         room.current->value.total, pixels);
        }
    }
    UnlockTexture();
}

bool MinimapComponent::SelectMinimapFromDefinitions(const NString& name)
{
    static const NHashedString FileName("Minimaps.ydd");
    static const NHashedString MinimapsTag("Minimaps");
    static const NHashedString MinimapTag("Minimap");
    static const NHashedString NameKey("Name");
    static const NHashedString OXKey("OX");
    static const NHashedString OYKey("OY");
    static const NHashedString WKey("W");
    static const NHashedString HKey("H");
    static const NHashedString PXKey("PX");
    static const NHashedString PYKey("PY");
    static const NHashedString BaseKey("Base");
    static const NHashedString OverlayKey("Overlay");

    // Cleared first, so a name that matches nothing leaves no minimap current.
    ClearMinimap();
    const NDefFileNode& minimaps = NDefMgr::GetInstance()->GetDefFile(FileName).GetChildByName(MinimapsTag);
    const NDefFileNode* chosen = nullptr;
    for (NDefFileChildIter it(minimaps, MinimapTag); it.IsValid(); it.Next()) {
        const NDefFileNode& entry = it.Get();
        const auto& values = entry.values;
        // Every entry is scanned without breaking, so the last matching entry wins; entries
        // lacking OX, OY, Base or Overlay are passed over.
        if (values.exists(NameKey) && entry.GetKeyValue(NameKey).EqualsNoCase(name) && values.exists(OXKey) &&
            values.exists(OYKey) && values.exists(BaseKey) && values.exists(OverlayKey))
            chosen = &entry;
    }
    if (chosen == nullptr)
        return false;
    const auto& values = chosen->values;
    // The four area keys go together: if any is missing all become -1, and SetMinimap then derives
    // them from the Base bitmap.
    const bool area = values.exists(WKey) && values.exists(HKey) && values.exists(PXKey) && values.exists(PYKey);
    SetMinimap(chosen->GetKeyValue(BaseKey), chosen->GetKeyValue(OverlayKey), chosen->GetKeyValue(OXKey).ToInt(),
               chosen->GetKeyValue(OYKey).ToInt(), area ? chosen->GetKeyValue(WKey).ToInt() : -1,
               area ? chosen->GetKeyValue(HKey).ToInt() : -1, area ? chosen->GetKeyValue(PXKey).ToInt() : -1,
               area ? chosen->GetKeyValue(PYKey).ToInt() : -1, NHashedString(name.c_str()));
    return true;
}

// ============================================================================
// Discovery and painting
// ============================================================================

void MinimapComponent::TouchRoom(bool force, bool usePosition, const NVec2& position)
{
    static const NHashedString ScopeName("TouchRoom");
    CheckedScope scope(ScopeName);
    // Nothing is recorded while no minimap is current, for instance after ClearMinimap or Reset.
    if (currentMinimap == NHashedString())
        return;
    NSpatialComponent* spatial = FindComponent<NSpatialComponent>(GetOwner());
    if (spatial == nullptr)
        return;
    const NVec3& current = spatial->GetCurrentState().position;
    // usePosition lets a caller touch another place; otherwise the owner's current (not rendered)
    // position is used.
    const NVec2 place = usePosition ? position : NVec2(current.x, current.y);
    const WorldMap& map = WorldHost::Get().GetWorldMap();
    const RoomCoords room = MinimapRoomAtPosition(map, place);
    if (!InActiveRegion(map, room.x, room.y))
        return;

    // Operator [] creates the minimap's table on first touch even before any room is added.
    RoomTable& rooms = discovered[currentMinimap];
    if (!force) {
        if (auto* column = rooms.findDeleteNode(room.x)) {
            if (auto* seen = column->value.findDeleteNode(room.y)) {
                // A room seen before only refreshes currentRoomGems from the stored counts, with
                // no recount and no repaint.
                currentRoomGems = seen->value;
                return;
            }
        }
    }
    const RoomGemCount counts = CountRoomGems(room.x, room.y);
    currentRoomGems = counts;
    // Recorded before painting, so a missing texture still leaves the room discovered and saved.
    rooms[room.x][room.y] = counts;
    MinimapPixels pixels;
    if (LockTexture(pixels)) {
        FillRoom(room.x, room.y, counts.collected, counts.total, pixels);
        UnlockTexture();
    }
}

void MinimapComponent::FillRoom(int32_t roomX, int32_t roomY, int32_t collected, int32_t total,
                                MinimapPixels& pixels)
{
    static const NHashedString ScopeName("FillRoom");
    CheckedScope scope(ScopeName);
    // With neither a texture nor pixels there is nothing to paint and the overlay merge is skipped
    // too.
    if (texture == nullptr && pixels.pixels == nullptr)
        return;
    // A room (a saved one, say) whose block lies off the texture has nothing
    // to paint; its cell is worked out wide, as it may lie anywhere.
    const int64_t cellX = int64_t(roomX) - originX;
    // Worked in 64 bits because saved rooms and origins can be any int32, and their difference
    // could overflow 32 bits.
    const int64_t cellY = int64_t(roomY) - originY;
    if (!IsCellOnTexture(cellX) || !IsCellOnTexture(cellY))
        return;
    // Safe to narrow: IsCellOnTexture kept only cells whose block meets a 256-texel texture. For
    // room (10, 4) and origin (8, 3), cell (2, 1) gives bx 12 and by 6, the block from (18, 12) to
    // (24, 18) with centre (21, 15).
    const int32_t bx = kRoomPitch * int32_t(cellX);
    const int32_t by = kRoomPitch * int32_t(cellY);
    const int32_t left = bx + kBlockOffset;
    const int32_t top = by + kBlockOffset;

    // A room charted in the overlay takes its block for good.
    const uint32_t overlayCentre = overlayImage.GetPixel(bx + kBlockCentre, by + kBlockCentre);
    const uint32_t baseCentre = baseImage.GetPixel(bx + kBlockCentre, by + kBlockCentre);
    // Overlay blue at the centre with none on the base copies the overlay block into baseImage
    // itself, so later repaints and other minimaps sharing these bitmaps keep it.
    if (BlueOf(overlayCentre) != 0 && BlueOf(baseCentre) == 0 && BlockInside(overlayImage, left, top) &&
        BlockInside(baseImage, left, top) && overlayImage.bytesPerPixel == baseImage.bytesPerPixel)
        baseImage.Blit(overlayImage, left, top, left, top, kBlockSize, kBlockSize, true);

    // Callers may pass empty pixels to merge the overlay without painting.
    if (pixels.pixels == nullptr)
        return;
    for (int32_t y = top; y < top + kBlockSize; ++y) {
        for (int32_t x = left; x < left + kBlockSize; ++x)
            SetTexel(pixels, x, y, baseImage.GetPixel(x, y));
    }
    // Only rooms with gems left get the mark; RevealAll passes 0 of 0, so revealed rooms show
    // none.
    if (collected < total) {
        for (const FlashTexel& texel : kFlashTexels)
            SetTexel(pixels, bx + kBlockCentre + texel.dx, by + kBlockCentre + texel.dy,
                     flashImage.GetPixel(texel.sourceX, texel.sourceY));
    }
}

void MinimapComponent::RevealAll()
{
    MinimapPixels pixels;
    if (currentMinimap == NHashedString() || !LockTexture(pixels))
        return;
    // Paints every room of the loaded world map but writes nothing to discovered, so the next
    // SelectMinimap repaint shows only seen rooms again.
    for (NUtilMapIter<WorldMap::RoomColumn, int32_t> column(WorldHost::Get().GetWorldMap().rooms); column.isValid();
         column.next()) {
        for (NUtilMapIter<WorldMapRoom, int32_t> room(column.current->value); room.isValid(); room.next())
            FillRoom(column.current->key, room.current->key, 0, 0, pixels);
    }
    UnlockTexture();
}

void MinimapComponent::Reset()
{
    // Also drops loaded saves; imagesLoaded false makes the next SetMinimap of a new name reload
    // the bitmaps even with the same paths.
    discovered.clear();
    currentMinimap = NHashedString();
    imagesLoaded = false;
    originX = 0;
    originY = 0;
}

void MinimapComponent::SetTouchPosition(uint32_t handleId, const NVec2& position)
{
    touchPositions.insert(position, handleId);
}

bool MinimapComponent::GetTouchPosition(uint32_t handleId, NVec2& out) const
{
    const NUtilMapNode<NVec2, uint32_t>* entry = touchPositions.findDeleteNode(handleId);
    if (entry == nullptr)
        return false;
    out = entry->value;
    return true;
}

// ============================================================================
// Ticks and the full-map prompt
// ============================================================================

void MinimapComponent::Tick(uint8_t mask, float)
{
    if (mask & TICKGROUP_GAME_FIXED) {
        // Read and cleared before the touch, so one activation forces exactly one recount and
        // repaint.
        const bool force = pendingTouch;
        pendingTouch = false;
        TouchRoom(force, false, NVec2(0.0f, 0.0f));
    }
    if (mask & TICKGROUP_GAME_FRAME) {
        // Runs each frame, so the HUD minimap returns as soon as the figure leaves the frame or
        // the dialogue closes.
        SetMinimapStepsAside(StepsAside());
        DrawFullMapPrompt();
    }
}

bool MinimapComponent::StepsAside()
{
    // The figure's half size on screen: the platform sprite's 16 x 24 (the
    // overworld's 16 x 16 fits inside it).
    constexpr float kHalfWidth = 8.0f;
    constexpr float kHalfHeight = 12.0f;
    constexpr float kHalfScreenWidth = 128.0f;
    constexpr float kHalfScreenHeight = 112.0f;
    const NDialogConsumerComponent* dialogue = FindComponent<NDialogConsumerComponent>(this);
    // Any dialogue text makes the minimap step aside regardless of where the figure stands.
    if (dialogue != nullptr && !dialogue->text.IsEmpty())
        return true;
    const NSpatialComponent* spatial = FindComponent<NSpatialComponent>(GetOwner());
    const NCameraComponent* view = FindComponent<NCameraComponent>(GetOwner());
    const NCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (spatial == nullptr || camera == nullptr)
        return false;
    // Where the figure is drawn: the camera's centre is the screen's.
    const NVec3& drawn = spatial->GetRenderState().position;
    // The render position is used, matching what is on screen this frame; a figure at the camera's
    // centre lands at (128, 112).
    const float x = drawn.x - camera->position.x + kHalfScreenWidth;
    const float y = drawn.y - camera->position.y + kHalfScreenHeight;
    // An overlap test of the figure's box against the frame's; touching edges with strict
    // comparisons do not count as overlap.
    return x + kHalfWidth > MinimapFrame::kLeft && x - kHalfWidth < MinimapFrame::kLeft + MinimapFrame::kWidth &&
           y + kHalfHeight > MinimapFrame::Top() && y - kHalfHeight < MinimapFrame::Top() + MinimapFrame::kHeight;
}

void MinimapComponent::DrawFullMapPrompt()
{
    static const NHashedString GameplayGroup("Gameplay");
    static const NHashedString FullMapControl("FullMap");
    static const NHashedString DoorTransitionChannel("Door Transition");
    // Frame pixels of the font's layout: the prompt ends two pixels left of
    // the minimap's frame (x 200) and stands level with its top (y 16), so
    // neither covers the other whatever the key's name.
    constexpr float kPromptRight = 198.0f;
    constexpr float kPromptY = 16.0f;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;

    if (!GameRenderHost::Get().CurrentMapHasMinimap() ||
        !GameRenderHost::Get().GetSettings().showMinimap)
        return;
    // The prompt hides together with the minimap, sharing its rule.
    if (StepsAside())
        return;
    const NSubroutineMgr* subroutines = NSubroutineMgr::PeekInstance();
    // Kept off screen while a door transition plays on that subroutine channel.
    if (subroutines != nullptr && subroutines->IsChannelRunning(DoorTransitionChannel))
        return;
    // Set each frame before GetString reads the control's text.
    fullMapPrompt.groupName = GameplayGroup;
    fullMapPrompt.controlName = FullMapControl;
    const NString& text = fullMapPrompt.GetString();
    NFont* font = NEntitiesHost::Get().GetDefaultInGameFont();
    if (font == nullptr)
        return;
    float width = 0.0f;
    // The width is measured first so the text can be right-aligned: a 40-pixel prompt starts at
    // floor(198 - 40) = 158.
    font->MeasureString(text.c_str(), text.CharCount(), &width, nullptr, 1.0f, 1.0f, 0.0f, 0.0f, text.Length());
    // Floored so the text starts on a whole pixel.
    font->QueueShadowedString(text.c_str(), text.Length(), kWhite, kWhite, false, std::floor(kPromptRight - width),
                              kPromptY, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

// ============================================================================
// Saving
// ============================================================================

namespace {

// The names of the saved record.
struct SavedNames {
    NHashedString discoveredTag{"Discovered"};
    NHashedString roomTag{"Room"};
    NHashedString mapIDKey{"MapID"};
    NHashedString xKey{"X"};
    NHashedString yKey{"Y"};
    NHashedString collectedKey{"Gems_Coll"};
    NHashedString totalKey{"Gems_Total"};
    NHashedString versionKey{"Version"};
};

const SavedNames& Saved()
{
    // Constructed once on first use and shared by Serialize and ReadDef, so both use the same
    // keys.
    static const SavedNames names;
    return names;
}

}  // namespace

NHashedString MinimapComponent::GetSerialDataTag() const
{
    static const NHashedString Tag("Minimap");
    return Tag;
}

void MinimapComponent::Serialize(NDefFileNode& node)
{
    const SavedNames& N = Saved();
    // One "Discovered" child per minimap, including one whose table exists but holds no rooms.
    for (NUtilMapIter<RoomTable, NHashedString> minimap(discovered); minimap.isValid(); minimap.next()) {
        NDefFileNode record;
        record.name = N.discoveredTag;
        record.values[N.mapIDKey] = NString(minimap.current->key.GetString());
        for (NUtilMapIter<RoomRow, int32_t> column(minimap.current->value); column.isValid(); column.next()) {
            for (NUtilMapIter<RoomGemCount, int32_t> room(column.current->value); room.isValid(); room.next()) {
                NDefFileNode entry;
                entry.name = N.roomTag;
                // Every number is written as decimal text; ReadDef parses it back with ToInt.
                entry.values[N.xKey] = NString(FormatTempString("%d", column.current->key));
                entry.values[N.yKey] = NString(FormatTempString("%d", room.current->key));
                entry.values[N.collectedKey] = NString(FormatTempString("%d", room.current->value.collected));
                entry.values[N.totalKey] = NString(FormatTempString("%d", room.current->value.total));
                record.children.push(entry);
            }
        }
        node.children.push(record);
    }
    // The version is written on the parent node, beside the records, and ReadDef reads it from
    // there.
    node.values[N.versionKey] = NString(FormatTempString("%d", kSaveVersion));
}

void MinimapComponent::ReadDef(const NDefFileNode& node)
{
    const SavedNames& N = Saved();
    // Records before version 2 did not keep this room: its one gem, taken for
    // good, stands for the visit.
    static const NHashedString IceWorldGem("HXB_EntInst_5c2877c3.ydd");
    static const NHashedString IceWorld("Ice World");

    // The base class reads its own part of the node first.
    NSerialComponent::ReadDef(node);
    for (NDefFileChildIter minimap(node, N.discoveredTag); minimap.IsValid(); minimap.Next()) {
        // Merges into existing tables rather than replacing them; a room present in both takes the
        // saved counts.
        RoomTable& rooms = discovered[NHashedString(minimap.Get().GetKeyValue(N.mapIDKey).c_str())];
        for (NDefFileChildIter room(minimap.Get(), N.roomTag); room.IsValid(); room.Next()) {
            const NDefFileNode& entry = room.Get();
            RoomGemCount& counts = rooms[entry.GetKeyValue(N.xKey).ToInt()][entry.GetKeyValue(N.yKey).ToInt()];
            counts.collected = entry.GetKeyValue(N.collectedKey).ToInt();
            counts.total = entry.GetKeyValue(N.totalKey).ToInt();
        }
    }
    if (node.values.exists(N.versionKey))
        loadedVersion = node.GetKeyValue(N.versionKey).ToInt();
    // When the factory no longer allows that gem entity to be created, room (0, 0) of "Ice World"
    // is set to 1 of 1, seen and with no gem mark.
    if (loadedVersion <= 1 && !NEntityFactory::AllowEntityCreation(IceWorldGem)) {
        RoomGemCount& counts = discovered[IceWorld][0][0];
        counts.collected = 1;
        counts.total = 1;
    }
}
