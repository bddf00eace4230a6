// The Player's input tick (see Player.h): the fixed step's first pass reads
// the controls, drives an open dialogue or the gameplay input, and keeps the
// idle clock of the demo mode.

#include "game/actors/Player.h"

#include <cmath>

#include "engine/collision/FrobComponent.h"
#include "engine/collision/PhysicsComponent.h"
#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/ControllerComponent.h"
#include "engine/entities/EntitiesHost.h"
#include "engine/entities/FacingComponent.h"
#include "engine/foundation/Clamp.h"
#include "engine/menus/MenuMgr.h"
#include "game/actors/ActorsHost.h"
#include "game/render/QuorvaneSettings.h"
#include "game/render/RenderHost.h"
#include "game/world/DoorComponent.h"

namespace {

// Each group name is built once, on first call, and the same hashed name is handed back on every
// later call; the controller looks controls up by group and name.
const NHashedString& GameplayGroup()
{
    static const NHashedString Name("Gameplay");
    return Name;
}

const NHashedString& OverworldGroup()
{
    static const NHashedString Name("Overworld");
    return Name;
}

const NHashedString& MenusGroup()
{
    static const NHashedString Name("Menus");
    return Name;
}

// Gives 0 for zero and also for NaN, because both comparisons are false; the stick dead zone below
// relies on this to keep a zeroed axis at zero.
float Sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// Moves the selection only on a complete page that offers options.
bool MoveDialogOption(NDialogConsumerComponent& consumer, int delta)
{
    // Asking before the page is fully shown, or with no options, leaves the selection alone and
    // plays no cue.
    const uint32_t count = consumer.GetOptions().count;
    if (count == 0 || consumer.shown < consumer.GetPageLength())
        return false;
    const int total = int(count);
    // Wraps both ways: with 3 options, selection 0 and delta -1, (-1 % 3 + 3) % 3 gives 2;
    // selection 2 and delta 1 gives 0.
    consumer.selectedOption = ((consumer.selectedOption + delta) % total + total) % total;
    return true;
}

bool CanCloseDialog(NDialogConsumerComponent& consumer)
{
    NDialogProviderComponent* provider = consumer.GetProvider();
    // A dialogue with no provider can always be closed; otherwise the provider decides.
    return provider == nullptr || provider->CanClose();
}

// The idle clock's step: the fixed step, or, in the one empty tick of a
// paused or stopped frame, the frame's engine step, so that a paused game
// still counts toward the demo idle page.
float IdleStep(float dt)
{
    // Only the empty tick of a paused or stopped frame has a step of zero or less.
    if (dt > 0.0f)
        return dt;
    return NEntitiesHost::Get().GetEngineStep();
}

}  // namespace

void Player::PreTick(uint8_t mask, float dt)
{
    // Input is read once per fixed step; per-frame passes do nothing here.
    if ((mask & TICKGROUP_GAME_FIXED) == 0)
        return;
    NDialogConsumerComponent* consumer = GetComponent<NDialogConsumerComponent>();
    const bool dialogueOpen = DialogOpen(consumer);

    bool blocked = IsInputBlocked();
    const bool blockedByOthers = IsInTransition() || IsIntroSplashRunning() || !NMenuMgr::GetInstance()->IsEmpty();
    // An open dialogue still takes input when only the Player's own blocking applies, but not
    // during a transition, the intro splash or an open menu.
    if (blocked && !blockedByOthers && dialogueOpen)
        blocked = false;

    if (blocked) {
        // While dying, the blocked tick only counts the death timer down, and once it drops below
        // zero it calls Respawn; no idle time accrues meanwhile.
        if (deathTimer > 0.0f) {
            deathTimer -= dt;
            if (deathTimer < 0.0f)
                Respawn();
            return;
        }
        NGameMenu* top = NMenuMgr::GetInstance()->GetTopMenu();
        // Under a menu, idle time counts toward the demo page only when the top menu allows a demo
        // reset.
        if (top != nullptr && top->AllowDemoReset())
            idleInputTime += IdleStep(dt);
        return;
    }

    // Idle time is added before input is handled, so any input handler that resets the clock
    // overrides this step's increment.
    idleInputTime += IdleStep(dt);
    UpdateBubbles(dt);
    if (dialogueOpen)
        HandleDialogueInput(*consumer);
    else
        HandleGameplayInput(dt);
}

void Player::HandleDialogueInput(NDialogConsumerComponent& consumer)
{
    static const NHashedString NavUp("NavUp");
    static const NHashedString NavDown("NavDown");
    static const NHashedString Cancel("Cancel");
    static const NHashedString Accept("Accept");
    static const NHashedString Jump("Jump");
    static const NHashedString Enter("Enter");
    static const NHashedString Interact("Interact");
    static const NHashedString Status("Status");
    static const NHashedString FullMap("FullMap");

    // Navigation, cancel and advance are exclusive in one step: the first that fires returns, so a
    // held NavUp hides a Cancel press.
    if (controller->IsControlRepeating(MenusGroup(), NavUp)) {
        idleInputTime = 0.0f;
        if (MoveDialogOption(consumer, -1))
            PlayDialogCue(DialogAudioCue_OptionUp);
        return;
    }
    if (controller->IsControlRepeating(MenusGroup(), NavDown)) {
        idleInputTime = 0.0f;
        if (MoveDialogOption(consumer, 1))
            PlayDialogCue(DialogAudioCue_OptionDown);
        return;
    }
    if (controller->IsControlPressed(MenusGroup(), Cancel)) {
        idleInputTime = 0.0f;
        if (CanCloseDialog(consumer)) {
            PlayDialogCue(DialogAudioCue_Close);
            consumer.CloseDialog();
            // The same press must not open the pause menu.
            ActorsHost::Get().SuppressPause();
        }
        return;
    }
    // Any gameplay action key or the menu Accept advances the text, so the same buttons that
    // opened a dialogue can page through it.
    const bool advance = controller->IsControlPressed(GameplayGroup(), Jump) ||
                         controller->IsControlPressed(GameplayGroup(), Enter) ||
                         controller->IsControlPressed(GameplayGroup(), Interact) ||
                         controller->IsControlPressed(GameplayGroup(), Status) ||
                         controller->IsControlPressed(GameplayGroup(), FullMap) ||
                         controller->IsControlPressed(MenusGroup(), Accept);
    if (!advance)
        return;
    idleInputTime = 0.0f;
    // A press that arrives while the dialogue is not ready still resets the idle clock but is
    // otherwise dropped.
    if (consumer.IsReadyForInput())
        PlayDialogCue(consumer.ContinueDialog() ? DialogAudioCue_Continue : DialogAudioCue_Close);
}

void Player::ResetIdle()
{
    idleAnimTimer = 0.0f;
    idleInputTime = 0.0f;
}

void Player::HandleGameplayInput(float dt)
{
    const bool altDownJump = GameRenderHost::Get().GetSettings().altDownJump;
    const bool jumpBlocked = HandleInteractionInput(GameRenderHost::Get().CurrentMapHasMinimap());
    const NVec2 input = ReadMovementInput(dt);
    UpdateWalkAnimation(input, dt);
    const bool jumpPressed = HandleJumpInput(altDownJump, jumpBlocked, dt);

    // Any walking, a jump or crouching counts as activity; otherwise the idle animation clock runs
    // and wraps into the range of 0 to 8 seconds.
    if (fabsf(input.x) + fabsf(input.y) > 0.0001f || jumpPressed || crouching) {
        ResetIdle();
    } else {
        idleAnimTimer += dt;
        while (idleAnimTimer > 8.0f)
            idleAnimTimer -= 8.0f;
    }
    // The overworld animation clock runs whether or not the player moves, wrapping the same way.
    if (overworldMode) {
        overworldAnimTimer += dt;
        while (overworldAnimTimer > 8.0f)
            overworldAnimTimer -= 8.0f;
    }

    ApplyMovementInput(input, jumpPressed, dt);
}

bool Player::HandleInteractionInput(bool mapHasMinimap)
{
    static const NHashedString Enter("Enter");
    static const NHashedString Interact("Interact");
    static const NHashedString Status("Status");
    static const NHashedString FullMap("FullMap");

    NFrobComponent* frob = GetComponent<NFrobComponent>();
    if (frob != nullptr)
        frob->UpdateTarget();
    if (DoorComponent* door = GetComponent<DoorComponent>())
        door->UpdateFacingDoor();

    // The status and full-map screens open only in platform mode; the full map also needs a
    // minimap for the current map.
    if (!overworldMode) {
        if (controller->IsControlPressed(GameplayGroup(), Status)) {
            ResetIdle();
            OpenStatusScreen();
        }
        if (mapHasMinimap && controller->IsControlPressed(GameplayGroup(), FullMap)) {
            ResetIdle();
            OpenFullMapStatusScreen();
        }
    }
    if (controller->IsControlPressed(GameplayGroup(), Interact)) {
        ResetIdle();
        if (frob != nullptr)
            frob->Frob();
    }
    if (controller->IsControlPressed(GameplayGroup(), Enter)) {
        ResetIdle();
        // Entering a door blocks the jump for this step, so the same Enter press cannot also start
        // a jump.
        if (EnterDoor())
            return true;
    }
    // An automatic walk takes no jump until its last quarter.
    return autoWalkTimer - 0.25f * autoWalkDuration > 0.0f;
}

NVec2 Player::ReadMovementInput(float dt)
{
    static const NHashedString MoveRight("MoveRight");
    static const NHashedString MoveLeft("MoveLeft");
    static const NHashedString JumpDown("JumpDown");
    static const NHashedString Enter("Enter");
    static const NHashedString MoveNorth("MoveNorth");
    static const NHashedString MoveSouth("MoveSouth");
    static const NHashedString MoveEast("MoveEast");
    static const NHashedString MoveWest("MoveWest");

    // The way back out of an arrival opens once its direction is let go
    // (read past the overworld's lockout, which holds still any key).
    const float heldX = overworldMode ? controller->GetControlValue(OverworldGroup(), MoveEast) -
                                            controller->GetControlValue(OverworldGroup(), MoveWest)
                                      : controller->GetControlValue(GameplayGroup(), MoveRight) -
                                            controller->GetControlValue(GameplayGroup(), MoveLeft);
    const float heldY = overworldMode ? controller->GetControlValue(OverworldGroup(), MoveSouth) -
                                            controller->GetControlValue(OverworldGroup(), MoveNorth)
                                      : 0.0f;
    // An arrival direction is cleared unless the key is still held the same way; a NaN product
    // also clears it.
    if (!(heldX * float(arrivalDirectionX) > 0.0f))
        arrivalDirectionX = 0;
    if (!(heldY * float(arrivalDirectionY) > 0.0f))
        arrivalDirectionY = 0;

    float x = 0.0f;
    float y = 0.0f;
    if (!overworldMode) {
        x = Clamp(controller->GetControlValue(GameplayGroup(), MoveRight) -
                      controller->GetControlValue(GameplayGroup(), MoveLeft),
                  -1.0f, 1.0f);
        const float down = controller->GetControlValue(GameplayGroup(), JumpDown);
        const float up = controller->GetControlValue(GameplayGroup(), Enter);
        // Capping at 0.9 keeps the divisor at 0.1 or more; for example walking 0.8 with up or down
        // at 0.5 gives (0.8 - 0.5) / 0.5 = 0.6.
        const float dead = fminf(fmaxf(down, up), 0.9f);
        // Up or down on a stick cancels as much walking as it has.
        x = Sign(x) * fmaxf(0.0f, fabsf(x) - dead) / (1.0f - dead);
    } else if (overworldInputLockout <= 0.0f) {
        x = Clamp(controller->GetControlValue(OverworldGroup(), MoveEast) -
                      controller->GetControlValue(OverworldGroup(), MoveWest),
                  -1.0f, 1.0f);
        y = Clamp(controller->GetControlValue(OverworldGroup(), MoveSouth) -
                      controller->GetControlValue(OverworldGroup(), MoveNorth),
                  -1.0f, 1.0f);
    }
    // The lockout keeps counting down in both modes, so it has usually run out by the time the
    // overworld is entered.
    overworldInputLockout -= dt;

    if (!overworldMode) {
        if (autoWalkTimer >= 0.0f) {
            // The automatic walk overrides the stick by the square root of its remaining share: at
            // the start it takes over fully, and at a quarter left it takes half.
            x += (autoWalkDirection.x - x) * sqrtf(autoWalkTimer / autoWalkDuration);
            autoWalkTimer -= dt;
        }
        // Pushing into a climbable wall (input opposite to its normal) refreshes the hold; letting
        // go keeps x at -n, still into the wall, until the hold runs out.
        if (physics->IsOnWall() && physics->CanClimbWalls()) {
            const float n = physics->GetWallNormal().x;
            if ((x > 0.0f && n < 0.0f) || (x < 0.0f && n > 0.0f)) {
                wallContactTimer = kWallContactHold;
            } else if (wallContactTimer > 0.0f) {
                // Keeps pressing into the wall a moment after letting go.
                wallContactTimer -= dt;
                x = -n;
            }
        }
    }
    return NVec2(x, y);
}

void Player::UpdateWalkAnimation(const NVec2& input, float dt)
{
    // At full input the phase grows 9 per second on land and 4.5 in water, wrapping below 6, so
    // one land cycle takes about 0.67 s.
    walkPhase += fmaxf(fabsf(input.x), fabsf(input.y)) * 9.0f * (inWater ? 0.5f : 1.0f) * dt;
    while (walkPhase >= 6.0f)
        walkPhase -= 6.0f;

    NFacingComponent* facingComponent = GetComponent<NFacingComponent>();
    if (input.x > 0.01f) {
        facingLeft = false;
        if (facingComponent != nullptr)
            facingComponent->facing = NFacingComponent::FACING_RIGHT;
    } else if (input.x < -0.01f) {
        facingLeft = true;
        if (facingComponent != nullptr)
            facingComponent->facing = NFacingComponent::FACING_LEFT;
    } else if (!overworldMode || fabsf(input.y) < 0.01f) {
        walkPhase = 0.0f;
    }

    if (landingTimer > 0.0f)
        landingTimer = fmaxf(0.0f, landingTimer - dt);
}

bool Player::HandleJumpInput(bool altDownJump, bool jumpBlocked, float dt)
{
    static const NHashedString JumpDown("JumpDown");
    static const NHashedString Jump("Jump");

    // Crouching needs platform mode, ground and a held JumpDown; it also counts as activity for
    // the idle clock.
    crouching = !overworldMode && physics->IsGrounded() && controller->IsControlHeld(GameplayGroup(), JumpDown);

    const bool jumpDown = controller->IsControlPressed(GameplayGroup(), Jump);
    // With the alternate scheme, Jump while crouching means drop through, not jump.
    bool jumpPressed = !overworldMode && !((altDownJump && crouching) || jumpBlocked) && jumpDown;
    // A queued jump is used up this step either way; it only jumps if Jump is still held, and even
    // a door or an automatic walk does not stop it.
    if (rejumpQueued) {
        rejumpQueued = false;
        if (controller->IsControlHeld(GameplayGroup(), Jump))
            jumpPressed = true;
    }

    dropThroughTimer = fmaxf(0.0f, dropThroughTimer - dt);
    if (!overworldMode) {
        // The alternate scheme drops on a Jump press while JumpDown is held; the default drops on
        // a JumpDown press. Either way the window is reset to 0.1 s.
        const bool dropRequest = altDownJump ? jumpDown && controller->IsControlHeld(GameplayGroup(), JumpDown)
                                             : controller->IsControlPressed(GameplayGroup(), JumpDown);
        if (dropRequest)
            dropThroughTimer = kDropThroughTime;
    }
    return jumpPressed;
}

void Player::ApplyMovementInput(const NVec2& input, bool jumpPressed, float dt)
{
    static const NHashedString Jump("Jump");

    NVec3 move(input.x, input.y, 0.0f);
    if (!overworldMode) {
        // The walking speed comes from the land or water row; overworld stepping instead leaves
        // move at zero.
        const float speed = PlayerMovement::MediumRow(inWater).walkSpeed;
        move = NVec3(move.x * speed, move.y * speed, 0.0f);
        ApplyCoffeeBoost(move);
    } else {
        UpdateOverworldStep(TICKGROUP_GAME_FIXED, move, dt);
    }

    // Icy floors: the speed follows the input slowly.
    smoothedSpeed += Clamp(dt * 1.5f, 0.0f, 1.0f) * (move.x - smoothedSpeed);
    // Without input, a smoothed speed under 4 units snaps to rest so that sliding on ice ends.
    if (fabsf(smoothedSpeed) < 4.0f && fabsf(move.x) < 0.01f)
        smoothedSpeed = 0.0f;
    if (icyFloor && physics->IsGrounded())
        move.x = smoothedSpeed;

    const bool jumpHeld = !overworldMode && controller->IsControlHeld(GameplayGroup(), Jump);
    // The hold state goes to the physics first, then the velocity with the jump, and only then the
    // jump attempt, all in the same fixed step.
    physics->UpdateJumpHold(jumpHeld);
    physics->SetMoveVelocity(jumpPressed, jumpHeld, move);
    physics->TryJump(jumpPressed);
}
