// Room activation's pieces: region values, room faces and their merge (see
// RoomActivation.h).

#include "game/world/RoomActivation.h"

#include <algorithm>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"

namespace {

using namespace MapFormat;

bool IsLiquid(uint8_t type) { return type == kCollisionWater || type == kCollisionToxic; }

// Whether a cell of this type has faces of its own toward an unlike cell at
// its top (every type but the empty one) or elsewhere (not platforms either).
bool HasTopFace(uint8_t type) { return type != kCollisionEmpty; }
bool HasOtherFaces(uint8_t type) { return type != kCollisionEmpty && type != kCollisionPlatform; }

// Between two solid cells of different types (ice beside moss, metal on
// grass) a face would lie buried in rock: nothing reaches it from open
// space, but its end, grown by a mover's extents, meets the floor's surface
// exactly and stops whatever slides along the floor in contact with it.
bool IsBuriedBoundary(uint8_t a, uint8_t b) { return IsSolidCollision(a) && IsSolidCollision(b); }

void Push(NUtilVector<CollisionSegment>& segments, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t type)
{
    CollisionSegment segment;
    segment.x0 = x0;
    segment.y0 = y0;
    segment.x1 = x1;
    segment.y1 = y1;
    segment.type = type;
    segments.push(segment);
}

// ---- The merge -------------------------------------------------------------------

int32_t Sign(int32_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

// What a segment is looked up by: where it starts, which way it runs, its
// type; then its place in the list, so that a run of equal keys lists the
// segments in list order.
struct MergeKey {
    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t type = 0;
    uint32_t index = 0;
};

bool SameLine(const MergeKey& a, const MergeKey& b)
{
    return a.x == b.x && a.y == b.y && a.dx == b.dx && a.dy == b.dy && a.type == b.type;
}

bool KeyBefore(const MergeKey& a, const MergeKey& b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    if (a.dx != b.dx)
        return a.dx < b.dx;
    if (a.dy != b.dy)
        return a.dy < b.dy;
    if (a.type != b.type)
        return a.type < b.type;
    return a.index < b.index;
}

MergeKey KeyOf(const CollisionSegment& segment, uint32_t index)
{
    MergeKey key;
    key.x = segment.x0;
    key.y = segment.y0;
    key.dx = Sign(segment.x1 - segment.x0);
    key.dy = Sign(segment.y1 - segment.y0);
    key.type = segment.type;
    key.index = index;
    return key;
}

constexpr uint32_t kNone = 0xFFFFFFFFu;

}  // namespace

// ============================================================================
// Region values
// ============================================================================

void ApplyRegionMetadata(const NDefFileNode& metadata, RegionValues& values)
{
    static const NHashedString BGMusicTag("BGMusic");
    static const NHashedString SpriteTag("Sprite");
    static const NHashedString SafeTag("Safe");
    static const NHashedString UnderwaterTag("Underwater");
    static const NHashedString SpeedrunTag("Speedrun");
    static const NHashedString MinimapTag("Minimap");
    static const NHashedString NameKey("Name");
    static const NHashedString ToxicKey("Toxic");
    static const NHashedString ActiveKey("Active");
    static const NHashedString BuildKey("Build");

    const NDefFileNode& music = metadata.GetChildByName(BGMusicTag);
    if (music.values.exists(NameKey))
        values.music = music.GetKeyValue(NameKey);
    const NDefFileNode& sprite = metadata.GetChildByName(SpriteTag);
    if (sprite.values.exists(NameKey))
        values.sprite = sprite.GetKeyValue(NameKey);
    if (!metadata.GetChildByName(SafeTag).dummy)
        values.safe = true;
    const NDefFileNode& underwater = metadata.GetChildByName(UnderwaterTag);
    if (!underwater.dummy) {
        values.underwater = true;
        // Turned on, never off: a region without the key keeps the map's.
        if (underwater.GetKeyValue(ToxicKey).EqualsNoCase("true"))
            values.toxic = true;
    }
    const NDefFileNode& speedrun = metadata.GetChildByName(SpeedrunTag);
    if (!speedrun.dummy) {
        values.speedrun = true;
        if (speedrun.values.exists(ActiveKey))
            values.speedrunActive = speedrun.GetKeyValue(ActiveKey).ToBool();
        if (speedrun.values.exists(NameKey))
            values.speedrunName = speedrun.GetKeyValue(NameKey);
    }
    const NDefFileNode& minimap = metadata.GetChildByName(MinimapTag);
    if (minimap.values.exists(BuildKey))
        values.minimap = minimap.GetKeyValue(BuildKey).ToBool();
    if (minimap.values.exists(NameKey)) {
        values.minimap = true;
        values.minimapName = minimap.GetKeyValue(NameKey);
    }
}

void StoreMapDefaults(const RegionValues& values, WorldMap& map)
{
    map.mapBGMusic = values.music;
    map.mapSprite = values.sprite;
    map.mapSafe = values.safe;
    map.mapUnderwater = values.underwater;
    map.mapToxic = values.toxic;
    map.mapSpeedrun = values.speedrun;
    map.mapSpeedrunActive = values.speedrunActive;
    map.mapSpeedrunName = values.speedrunName;
    map.mapMinimap = values.minimap;
    map.mapMinimapName = values.minimapName;
}

void GatherRegionValues(const WorldMap& map, RegionValues& values)
{
    values.music = map.mapBGMusic;
    values.sprite = map.mapSprite;
    values.safe = map.mapSafe;
    values.underwater = map.mapUnderwater;
    values.toxic = map.mapToxic;
    values.speedrun = map.mapSpeedrun;
    values.speedrunActive = map.mapSpeedrunActive;
    values.speedrunName = map.mapSpeedrunName;
    values.minimap = map.mapMinimap;
    values.minimapName = map.mapMinimapName;
    values.clearColour = map.mapClearColour;
    const RoomCoords current = map.GetCurrentRoom();
    values.first = current;
    values.end = RoomCoords{current.x + 1, current.y + 1};
    for (uint32_t index = 0; index < map.regions.count; ++index) {
        const MapRegion& region = map.regions[index];
        if (!region.Contains(current.x, current.y))
            continue;
        values.first = RoomCoords{region.x0, region.y0};
        values.end = RoomCoords{region.x1, region.y1};
        if (region.hasColour)
            values.clearColour = region.colour;
        ApplyRegionMetadata(region.metadata, values);
    }
}

// ============================================================================
// Faces
// ============================================================================

int32_t BuildRoomSegments(const WorldMap& map, int32_t roomX, int32_t roomY, NUtilVector<CollisionSegment>& segments)
{
    const int32_t ox = (roomX - map.GetCurrentRoom().x) * kRoomWidth;
    const int32_t oy = (roomY - map.GetCurrentRoom().y) * kRoomHeight;
    int32_t borrowed = 0;

    // Every cell's type looked up once, with the ring of the neighbours'
    // edge cells around (columns -1 and 32, rows -1 and 28): each boundary
    // below reads two cells.
    constexpr int32_t kRingColumns = kRoomColumns + 2;
    uint8_t types[(kRoomRows + 2) * kRingColumns];
    for (int32_t row = -1; row <= kRoomRows; ++row) {
        for (int32_t column = -1; column <= kRoomColumns; ++column)
            types[(row + 1) * kRingColumns + column + 1] = map.GetCollisionType(roomX, roomY, column, row);
    }
    const auto typeAt = [&types](int32_t column, int32_t row) { return types[(row + 1) * kRingColumns + column + 1]; };

    // Horizontal boundaries: a above, b below; rows -1 and 28 are the
    // neighbours' edge rows.
    for (int32_t column = 0; column < kRoomColumns; ++column) {
        for (int32_t boundary = 0; boundary <= kRoomRows; ++boundary) {
            const uint8_t a = typeAt(column, boundary - 1);
            const uint8_t b = typeAt(column, boundary);
            if (a == b || IsBuriedBoundary(a, b))
                continue;
            const int32_t y = oy + kTileSize * boundary;
            const int32_t left = ox + kTileSize * column;
            const int32_t right = left + kTileSize;
            if (HasTopFace(b) || IsLiquid(a)) {
                Push(segments, left, y, right, y, HasTopFace(b) ? b : kCollisionLiquidSide);
                borrowed += boundary == kRoomRows ? 1 : 0;
            }
            if (HasOtherFaces(a) || (a == kCollisionEmpty && IsLiquid(b))) {
                Push(segments, right, y, left, y, HasOtherFaces(a) ? a : kCollisionLiquidSide);
                borrowed += boundary == 0 ? 1 : 0;
            }
        }
    }
    // Vertical boundaries: a on the left, b on the right.
    for (int32_t row = 0; row < kRoomRows; ++row) {
        for (int32_t boundary = 0; boundary <= kRoomColumns; ++boundary) {
            const uint8_t a = typeAt(boundary - 1, row);
            const uint8_t b = typeAt(boundary, row);
            if (a == b || IsBuriedBoundary(a, b))
                continue;
            const int32_t x = ox + kTileSize * boundary;
            const int32_t top = oy + kTileSize * row;
            const int32_t bottom = top + kTileSize;
            if (HasOtherFaces(b) || (b == kCollisionEmpty && IsLiquid(a))) {
                Push(segments, x, bottom, x, top, HasOtherFaces(b) ? b : kCollisionLiquidSide);
                borrowed += boundary == kRoomColumns ? 1 : 0;
            }
            if (HasOtherFaces(a) || (a == kCollisionEmpty && IsLiquid(b))) {
                Push(segments, x, top, x, bottom, HasOtherFaces(a) ? a : kCollisionLiquidSide);
                borrowed += boundary == 0 ? 1 : 0;
            }
        }
    }
    return borrowed;
}

// ============================================================================
// The merge
// ============================================================================

void MergeCollisionSegments(NUtilVector<CollisionSegment>& segments)
{
    const uint32_t count = segments.count;
    if (count == 0)
        return;
    // Segments are never moved while merging: the list is a chain through
    // next[] in the original order (removal keeps the order of the rest), and
    // the start of each one never changes, so one sorted index by start finds
    // "the first segment in list order that continues this one".
    NUtilVector<MergeKey> keys;
    NUtilVector<uint32_t> next;
    NUtilVector<uint8_t> removed;
    keys.setSize(count);
    next.setSize(count);
    removed.setSize(count);
    for (uint32_t index = 0; index < count; ++index) {
        keys[index] = KeyOf(segments[index], index);
        next[index] = index + 1 < count ? index + 1 : kNone;
        removed[index] = 0;
    }
    std::sort(keys.items, keys.items + count, KeyBefore);
    NUtilVector<uint32_t> previous;
    previous.setSize(count);
    for (uint32_t index = 0; index < count; ++index)
        previous[index] = index > 0 ? index - 1 : kNone;
    uint32_t head = 0;

    bool merged = true;
    while (merged) {
        merged = false;
        uint32_t current = head;
        while (current != kNone) {
            CollisionSegment& segment = segments[current];
            MergeKey wanted = KeyOf(segment, 0);
            wanted.x = segment.x1;
            wanted.y = segment.y1;
            const MergeKey* found = std::lower_bound(keys.items, keys.items + count, wanted, KeyBefore);
            uint32_t join = kNone;
            for (; found != keys.items + count && SameLine(*found, wanted); ++found) {
                if (!removed[found->index] && found->index != current) {
                    join = found->index;
                    break;
                }
            }
            uint32_t following = next[current];
            if (join != kNone) {
                segment.x1 = segments[join].x1;
                segment.y1 = segments[join].y1;
                removed[join] = 1;
                if (previous[join] != kNone)
                    next[previous[join]] = next[join];
                else
                    head = next[join];
                if (next[join] != kNone)
                    previous[next[join]] = previous[join];
                following = next[current];
                // Removing a segment in front of this one moves the rest up a
                // place, so the pass's next index skips one segment.
                if (join < current && following != kNone)
                    following = next[following];
                merged = true;
            }
            current = following;
        }
    }

    uint32_t kept = 0;
    for (uint32_t index = 0; index < count; ++index) {
        if (!removed[index])
            segments[kept++] = segments[index];
    }
    segments.setSize(kept);
}
