#include "game/actors/Player.h"

#include <cstdio>

#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/EntityFactory.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/LogicCore.h"
#include "engine/entities/ScriptComponent.h"
#include "engine/entities/SerialResource.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "game/app/QuorvaneGame.h"
#include "game/modes/SpeedrunComponent.h"

Player::Player()
{
    AddComponent<NGUIDComponent>()->SetGUID(kGUID);
    AddComponent<NSpatialComponent>();
    AddComponent<NPhysicsComponent>();
    AddComponent<NDataComponent>();
    AddComponent<NScriptComponent>();
}

Player::~Player() {}

void Player::Kill()
{
    if (!alive)
        return;
    ++killCount;
}

// ============================================================================
// Until the player's actors
// ============================================================================

void Player::SetOverworldMode(bool on)
{
    standInCalls.push(NString(FormatTempString("SetOverworldMode %d", int(on))));
    overworldMode = on;
}

void Player::SnapToGround(float lift, float drop)
{
    standInCalls.push(NString(FormatTempString("SnapToGround %g %g", lift, drop)));
    if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>())
        spatial->SnapSpatialHistory();
}

void Player::StartEdgeAutoWalk() { standInCalls.push(NString("StartEdgeAutoWalk")); }

void Player::SnapCamera() { standInCalls.push(NString("SnapCamera")); }

void Player::RefreshLiquidState() { standInCalls.push(NString("RefreshLiquidState")); }
