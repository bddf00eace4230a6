// The materials of the HUD minimap and the full map (see MapMaterials.h).

#include "game/world/MapMaterials.h"

#include "engine/collision/ActorEntity.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/LogicCore.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderParams.h"
#include "engine/renderer/Texture.h"
#include "game/render/MaterialSupport.h"
#include "game/render/RenderHost.h"
#include "game/world/MinimapComponent.h"
#include "game/world/MinimapFrame.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldPlayer.h"

namespace {

// The frame: 256 x 224 pixels, centred on the clip space.
constexpr float kHalfFrameWidth = 128.0f;
// kTexel is one texel in texture coordinates of the 256-wide minimap texture. Each room occupies a
// block of kRoomTexels = 6 texels.
constexpr float kHalfFrameHeight = 112.0f;
constexpr float kTexel = 1.0f / 256.0f;  // of "MINIMAP_TEXTURE"
constexpr float kRoomTexels = 6.0f;

// The minimap window: 32 x 24 texels, its room's block in the middle.
constexpr float kMinimapWindowU = 0.125f;
// 32 / 256 = 0.125 and 24 / 256 = 0.09375.
constexpr float kMinimapWindowV = 0.09375f;
// Half the window measured in rooms: 32 / 6 / 2 = 2.6667 and 24 / 6 / 2 = 2.
constexpr float kMinimapCentreRoomsU = 2.6666667f;
constexpr float kMinimapCentreRoomsV = 2.0f;

// The full map's window: 132 x 108 texels.
constexpr float kFullMapWidth = 132.0f;
// The full map shows 132 x 108 texels at one pixel each, that is 22 x 18 room blocks.
constexpr float kFullMapHeight = 108.0f;

// The marker sheet: 4 frames a row, two rows, six frames a second.
constexpr float kMarkerFrameU = 0.25f;
// Each frame is a quarter of the sheet's width and half its height. kMarkerFrames wraps the frame
// index.
constexpr float kMarkerRowV = 0.5f;
constexpr float kMarkerFramesPerSecond = 6.0f;
constexpr int kMarkerFrames = 4;

// Bottom-left corners with y upwards. The minimap's 24-pixel-high quad at y 180 spans 224 - 204 =
// 20 to 44 from the top. The full map's 108-pixel quad at y 36 spans 80 to 188.
const NVec3 kMinimapContentPosition(204.0f, 180.0f, 0.0f);
const NVec3 kFullMapContentPosition(62.0f, 36.0f, 0.0f);

// Scales then translates, so the quad's texture coordinates (0..1) map onto [offset, offset +
// size].
NMatrix WindowMatrix(float sizeU, float sizeV, float offsetU, float offsetV)
{
    return MatrixMultiply(MatrixScale(NVec3(sizeU, sizeV, 1.0f)), MatrixTranslation(NVec3(offsetU, offsetV, 0.0f)));
}

// The cell of the player's room on the minimap.
void PlayerCell(const MinimapComponent& minimap, const NSpatialComponent& spatial, float& cellX, float& cellY)
{
    // The room under the player's position, made relative to the minimap's origin. For example,
    // room (12, 5) with origin (10, 3) gives cell (2, 2).
    WorldHost& host = WorldHost::Get();
    const NVec3& position = spatial.GetCurrentState().position;
    RoomCoords room;
    room = MinimapRoomAtPosition(host.GetWorldMap(), NVec2(position.x, position.y));
    cellX = float(room.x - minimap.originX);
    cellY = float(room.y - minimap.originY);
}

// A missing minimap counts as no gems left, so the marker shows its top row.
bool GemsLeft(const MinimapComponent* minimap)
{
    return minimap != nullptr && minimap->currentRoomGems.collected < minimap->currentRoomGems.total;
}

}  // namespace

// Scales the unit quad to pixels, moves it to position, shifts the frame centre to the origin,
// then divides by the half sizes to reach clip space -1..1. For example, the full map's corner
// (62, 36) becomes (-66, -76) and then (-0.5156, -0.6786).
NMatrix MapQuadPlacement(const NVec3& position, const NVec3& scale)
{
    NMatrix placement = MatrixMultiply(MatrixScale(scale), MatrixTranslation(position));
    placement = MatrixMultiply(placement, MatrixTranslation(NVec3(-kHalfFrameWidth, -kHalfFrameHeight, 0.0f)));
    return MatrixMultiply(placement, MatrixScale(NVec3(1.0f / kHalfFrameWidth, 1.0f / kHalfFrameHeight, 1.0f)));
}

// For example, at 1.4 s, 8.4 truncates to 8 and 8 mod 4 gives frame 0. At 0.6 s, 3.6 gives frame 3
// and a U offset of 0.75. With gems left, the V offset of 0.5 selects the lower row, since texel
// (0, 0) is the top-left.
NMatrix MapMarkerFrame(float seconds, bool gemsLeft)
{
    const int frame = int(seconds * kMarkerFramesPerSecond) % kMarkerFrames;
    return WindowMatrix(kMarkerFrameU, kMarkerRowV, float(frame) * kMarkerFrameU, gemsLeft ? kMarkerRowV : 0.0f);
}

// ============================================================================
// The shared answers
// ============================================================================

MapQuadMaterial::MapQuadMaterial(const char* effect, const NHashedString& newShaderKey, const char* technique)
    : shaderKey(newShaderKey)
{
    // shaderKey is kept as a member because the destructor releases the effect by the same key.
    LoadGameEffect(*this, effect, shaderKey, technique);
}

MapQuadMaterial::~MapQuadMaterial()
{
    ReleaseGameEffect(shaderKey);
}

bool MapQuadMaterial::FindPlayerMinimap(MinimapComponent*& minimap, NSpatialComponent*& spatial)
{
    // Both out pointers are always assigned. The result is true only when both components are
    // found.
    WorldPlayer* found = FindWorldPlayer();
    NActorEntity* player = found != nullptr ? found->GetActor() : nullptr;
    minimap = FindComponent<MinimapComponent>(player);
    spatial = FindComponent<NSpatialComponent>(player);
    return minimap != nullptr && spatial != nullptr;
}

// Handles only "uvMat". Without the player's minimap the offsets stay 0, so the window starts at
// texel (0, 0). WindowOffset's return value is not used.
bool MapQuadMaterial::InformWindow(NShaderParamMapping* mapping) const
{
    static const NHashedString UvName("uvMat");
    if (mapping->name != UvName)
        return false;
    MinimapComponent* minimap = nullptr;
    NSpatialComponent* spatial = nullptr;
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    if (FindPlayerMinimap(minimap, spatial))
        WindowOffset(*minimap, *spatial, offsetU, offsetV);
    mapping->SetMatrix(WindowMatrix(windowU, windowV, offsetU, offsetV));
    return true;
}

// Names are compared one by one; any name not matched here goes to NMaterial.
bool MapQuadMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                        NShaderParamInformant* requester)
{
    static const NHashedString WvpName("wvpMat");
    static const NHashedString UvName("uvMat");
    static const NHashedString DiffuseName("DiffuseMap");
    static const NHashedString MaskName("MaskColor");
    static const NHashedString DistanceName("AnaglyphDistance");
    static const NHashedString OffsetName("AnaglyphDistanceOffset");
    static const NHashedString ColorName("AnaglyphColor");
    static const NHashedString SilhouetteName("AnaglyphSilhFix");
    static const NHashedString DesatName("AnaglyphDesat");
    static const NHashedString GammaName("AnaglyphGamma");
    // The colour the pictures leave out.
    static const NVec4 MaskColour(1.0f, 0.0f, 1.0f, 1.0f);

    const NHashedString& name = mapping->name;
    // The placement comes from the position and scale members, so subclasses set those to place
    // their quads.
    if (name == WvpName) {
        mapping->SetMatrix(MapQuadPlacement(position, scale));
        return true;
    }
    // Identity shows the whole texture. The content and indicator materials answer "uvMat"
    // themselves before reaching this.
    if (name == UvName) {
        mapping->SetMatrix(MatrixIdentity());
        return true;
    }
    if (name == DiffuseName) {
        mapping->SetTexture(textureKey);
        return true;
    }
    if (name == MaskName) {
        mapping->SetVector(MaskColour);
        return true;
    }
    // The HUD sits in front of the world: its eye shift is the other way.
    NEntitiesHost& host = NEntitiesHost::Get();
    if (name == DistanceName) {
        mapping->SetFloat(-host.HACK_GetAnaglyphDistance());
        return true;
    }
    if (name == OffsetName) {
        mapping->SetFloat(host.HACK_GetAnaglyphDistanceOffset());
        return true;
    }
    if (name == ColorName) {
        mapping->SetVector(host.HACK_GetAnaglyphColor());
        return true;
    }
    if (name == SilhouetteName) {
        // The boolean setting is passed to the shader as 1 or 0.
        mapping->SetFloat(GameRenderHost::Get().HACK_GetAnaglyphSilhFix() ? 1.0f : 0.0f);
        return true;
    }
    if (name == DesatName) {
        mapping->SetFloat(host.HACK_GetAnaglyphDesat());
        return true;
    }
    if (name == GammaName) {
        mapping->SetVector(host.HACK_GetAnaglyphGamma());
        return true;
    }
    // Every parameter this class does not know is left to the base material.
    return NMaterial::InformShaderParam(mapping, passId, requester);
}

// ============================================================================
// The HUD minimap
// ============================================================================

namespace {

// Function-local statics are built on their first call, so each key exists before any material
// constructor uses it.
const NHashedString& MinimapBackKey()
{
    static const NHashedString Key("Minimap Texture (Back)");
    return Key;
}

const NHashedString& MinimapIndicatorKey()
{
    static const NHashedString Key("Minimap Texture (Indicator)");
    return Key;
}

const NHashedString& FullMapIndicatorKey()
{
    static const NHashedString Key("FullMap Texture (Indicator)");
    return Key;
}

const NHashedString& MinimapTextureKey()
{
    static const NHashedString Key("MINIMAP_TEXTURE");
    return Key;
}

void LoadMapTexture(const char* fileName, const NHashedString& key)
{
    NRenderer::GetInstance()->LoadTexture(fileName, key);
}

// Does nothing when PeekInstance returns null.
void ReleaseMapTexture(const NHashedString& key)
{
    if (NTexMgr* textures = NTexMgr::PeekInstance())
        textures->ReleaseTexture(key);
}

}  // namespace

// Every minimap material loads both the frame picture and the marker frames, and releases both by
// the same keys in its destructor.
MinimapMaterial::MinimapMaterial() : MapQuadMaterial("minimap.fxo", NHashedString("Minimap Shader"), "MinimapTech")
{
    LoadMapTexture("minimapback.bmp", MinimapBackKey());
    LoadMapTexture("minimapflashback.bmp", MinimapIndicatorKey());
}

MinimapMaterial::~MinimapMaterial()
{
    ReleaseMapTexture(MinimapBackKey());
    ReleaseMapTexture(MinimapIndicatorKey());
}

MinimapBackMaterial::MinimapBackMaterial()
{
    textureKey = MinimapBackKey();
    position = NVec3(MinimapFrame::kLeft, MinimapFrame::kBottom, 0.0f);
    scale = NVec3(MinimapFrame::kWidth, MinimapFrame::kHeight, 1.0f);
}

// A 32 x 24 pixel quad showing a 32 x 24 texel window, one texel per pixel.
MinimapContentMaterial::MinimapContentMaterial()
{
    textureKey = MinimapTextureKey();
    position = kMinimapContentPosition;
    scale = NVec3(32.0f, 24.0f, 1.0f);
    windowU = kMinimapWindowU;
    windowV = kMinimapWindowV;
}

bool MinimapContentMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                               NShaderParamInformant* requester)
{
    return InformWindow(mapping) || MapQuadMaterial::InformShaderParam(mapping, passId, requester);
}

// The window is placed so that the player's cell sits at its centre, then shifted by one room. For
// example, cell (2, 2) gives U = (2 + 0.5 - 2.6667 + 1) x 6 = 5 texels and V = (2 + 0.5 - 2 + 1) x
// 6 = 9 texels, which matches 6 cx - 7 and 6 cy - 3.
bool MinimapContentMaterial::WindowOffset(const MinimapComponent& minimap, const NSpatialComponent& spatial,
                                          float& offsetU, float& offsetV) const
{
    float cellX = 0.0f;
    float cellY = 0.0f;
    PlayerCell(minimap, spatial, cellX, cellY);
    offsetU = (cellX + 0.5f - kMinimapCentreRoomsU + 1.0f) * kRoomTexels * kTexel;
    offsetV = (cellY + 0.5f - kMinimapCentreRoomsV + 1.0f) * kRoomTexels * kTexel;
    return true;
}

// An 8 x 8 quad at y 186 spans 224 - 194 = 30 to 38 from the top.
MinimapIndicatorMaterial::MinimapIndicatorMaterial()
{
    textureKey = MinimapIndicatorKey();
    position = NVec3(218.0f, 186.0f, 0.0f);
    scale = NVec3(8.0f, 8.0f, 1.0f);
}

bool MinimapIndicatorMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                 NShaderParamInformant* requester)
{
    static const NHashedString UvName("uvMat");
    if (mapping->name != UvName)
        return MapQuadMaterial::InformShaderParam(mapping, passId, requester);
    MinimapComponent* minimap = nullptr;
    NSpatialComponent* spatial = nullptr;
    // The found flag is not needed: GemsLeft treats a null minimap as no gems left.
    FindPlayerMinimap(minimap, spatial);
    mapping->SetMatrix(MapMarkerFrame(NEntitiesHost::Get().GetRenderTime(), GemsLeft(minimap)));
    return true;
}

// ============================================================================
// The full map
// ============================================================================

FullMapMaterial::FullMapMaterial() : MapQuadMaterial("fullmap.fxo", NHashedString("FullMap Shader"), "FullMapTech")
{
    // The same picture is loaded as the minimap's marker sheet, but under its own key, so each
    // material family releases only what it loaded.
    LoadMapTexture("minimapflashback.bmp", FullMapIndicatorKey());
}

FullMapMaterial::~FullMapMaterial()
{
    ReleaseMapTexture(FullMapIndicatorKey());
}

// The window covers the whole 132 x 108 quad at one texel per pixel.
FullMapContentMaterial::FullMapContentMaterial()
{
    textureKey = MinimapTextureKey();
    position = kFullMapContentPosition;
    scale = NVec3(kFullMapWidth, kFullMapHeight, 1.0f);
    windowU = kFullMapWidth * kTexel;
    windowV = kFullMapHeight * kTexel;
}

bool FullMapContentMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                               NShaderParamInformant* requester)
{
    return InformWindow(mapping) || MapQuadMaterial::InformShaderParam(mapping, passId, requester);
}

// Centres the area's blocks in the window. For example, areaX 3 and areaWidth 10 give 18 - (132 -
// 60) / 2 = -18 texels, so the 60-texel area has 36 texels of margin on each side.
bool FullMapContentMaterial::WindowOffset(const MinimapComponent& minimap, const NSpatialComponent&,
                                          float& offsetU, float& offsetV) const
{
    // The area's cells, starting at (PX, PY), in the middle of the window.
    offsetU = float(minimap.areaX) * kRoomTexels * kTexel -
              (kFullMapWidth - float(minimap.areaWidth) * kRoomTexels) * kTexel * 0.5f;
    offsetV = float(minimap.areaY) * kRoomTexels * kTexel -
              (kFullMapHeight - float(minimap.areaHeight) * kRoomTexels) * kTexel * 0.5f;
    return true;
}

FullMapIndicatorMaterial::FullMapIndicatorMaterial()
{
    textureKey = FullMapIndicatorKey();
    position = NVec3(249.0f, 211.0f, 0.0f);
    scale = NVec3(8.0f, 8.0f, 1.0f);
}

bool FullMapIndicatorMaterial::InformShaderParam(NShaderParamMapping* mapping, NHashedString passId,
                                                 NShaderParamInformant* requester)
{
    static const NHashedString WvpName("wvpMat");
    static const NHashedString UvName("uvMat");
    // The window's left edge and top edge (y upwards) in frame pixels, and
    // where the marker sits on a room's block: one pixel in from its
    // top-left corner, the 8-pixel quad placed by its bottom-left corner.
    constexpr float kWindowLeft = 62.0f;
    constexpr float kWindowTop = 144.0f;
    constexpr float kMarkerInset = 1.0f;
    constexpr float kMarkerSize = 8.0f;
    constexpr float kBlockOffset = 6.0f;

    MinimapComponent* minimap = nullptr;
    NSpatialComponent* spatial = nullptr;
    // Found before the name tests because both the "uvMat" and "wvpMat" answers use the result.
    const bool found = FindPlayerMinimap(minimap, spatial);
    if (mapping->name == UvName) {
        mapping->SetMatrix(MapMarkerFrame(NEntitiesHost::Get().GetFixedClock(), GemsLeft(minimap)));
        return true;
    }
    if (mapping->name != WvpName)
        return MapQuadMaterial::InformShaderParam(mapping, passId, requester);
    // Without a player, minimap or spatial component, the marker keeps the identity placement.
    if (!found) {
        mapping->SetMatrix(MatrixIdentity());
        return true;
    }
    float cellX = 0.0f;
    float cellY = 0.0f;
    PlayerCell(*minimap, *spatial, cellX, cellY);
    // The window's first texel, as FullMapContentMaterial places it; the
    // marker follows it for any PX and PY.
    const float firstU = float(minimap->areaX) * kRoomTexels -
                         (kFullMapWidth - float(minimap->areaWidth) * kRoomTexels) * 0.5f;
    const float firstV = float(minimap->areaY) * kRoomTexels -
                         (kFullMapHeight - float(minimap->areaHeight) * kRoomTexels) * 0.5f;
    // For example, areaX 3, width 10 and cellX 2 give firstU -18 and blockLeft 62 + 12 + 6 + 18 =
    // 98. With areaY 2, height 8 and cellY 1, firstV is -18 and blockTop is 144 - 30 = 114.
    const float blockLeft = kWindowLeft + cellX * kRoomTexels + kBlockOffset - firstU;
    const float blockTop = kWindowTop - (cellY * kRoomTexels + kBlockOffset - firstV);
    // The quad is placed by its bottom-left corner, so the inset and the marker's height are taken
    // from the top. In the example this gives (99, 105). The position member is overwritten on
    // every "wvpMat" request.
    position = NVec3(blockLeft + kMarkerInset, blockTop - kMarkerInset - kMarkerSize, 0.0f);
    mapping->SetMatrix(MapQuadPlacement(position, scale));
    return true;
}
