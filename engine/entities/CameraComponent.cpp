// Camera and light components, the camera shake and the light manager (see
// CameraComponent.h).

#include "engine/entities/CameraComponent.h"

#include <cmath>
#include <cstdlib>

#include "engine/entities/EntitiesHost.h"
#include "engine/foundation/SineTable.h"
#include "engine/renderer/Camera.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kHalfPi = 1.57079632679f;

// The engine's sine table, read at an angle in radians.
float SineOfAngle(float angle)
{
    // The angle is scaled so a full turn of 2 pi covers the whole table.
    return SampleSineTable(angle * (float(kSineTableSize) / kTwoPi));
}

}  // namespace

// ============================================================================
// Camera shake
// ============================================================================

CameraShake& GetCameraShake()
{
    // All camera components share this one shake.
    static CameraShake shake;
    return shake;
}

void StartCameraShake(float amount, float decayRate)
{
    CameraShake& shake = GetCameraShake();
    shake.amount = amount;
    shake.decayRate = decayRate;
    // Only the strength and decay are set; lastUpdateTime stays, so the next update counts from
    // the last one.
    shake.interval = CameraShake::kCommandInterval;
}

void UpdateCameraShake(float gameTime)
{
    CameraShake& shake = GetCameraShake();
    // A second camera component in the same step finds the time already used.
    if (!(gameTime > shake.lastUpdateTime + shake.interval))
        return;
    const float elapsed = gameTime - shake.lastUpdateTime;
    shake.lastUpdateTime = gameTime;
    // The fade factor is clamped to 0..1. Example: elapsed 0.1 with decay 2 keeps 0.8 of the
    // amount; elapsed * decay of 1 or more drops it to 0.
    shake.amount *= 1.0f - std::fmin(1.0f, std::fmax(0.0f, elapsed * shake.decayRate));
    if (shake.amount < CameraShake::kMinimumAmount)
        shake.amount = 0.0f;
    // A random angle in 0..2 pi sets the direction: offsetX is its cosine, from the +pi/2 shift,
    // and offsetY its sine. offsetZ is not set here.
    const float angle = float(std::rand()) * (1.0f / 2147483648.0f) * kTwoPi;
    shake.offsetX = SineOfAngle(angle + kHalfPi);
    shake.offsetY = SineOfAngle(angle);
}

// ============================================================================
// NCameraComponent
// ============================================================================

NCameraComponent::NCameraComponent() : camera(nullptr) {}

NCameraComponent::~NCameraComponent() = default;

void NCameraComponent::ReadDef(const NDefFileNode& node)
{
    NSerialComponent::ReadDef(node);
    // The camera is taken from the host when the definition is read; until then it is null, and
    // the matrix is the identity.
    camera = NEntitiesHost::Get().GetDefaultCameraForComponents();
}

NHashedString NCameraComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagCamera("Camera");
    return StdTagCamera;
}

void NCameraComponent::Serialize(NDefFileNode&) {}

void NCameraComponent::Tick(uint8_t mask, float)
{
    // Only the fixed game step drives the shake.
    if ((mask & TICKGROUP_GAME_FIXED) == 0)
        return;
    // Without a host there is no game time to shake by.
    UpdateCameraShake(NEntitiesHost::Get().GetFixedClock());
}

NMatrix NCameraComponent::GetCameraMatrix() const
{
    if (camera == nullptr)
        return MatrixIdentity();
    const CameraShake& shake = GetCameraShake();
    if (!shake.IsShaking())
        return camera->GetViewProjectionMatrix();
    const float amount = shake.amount;
    // The view offset negates x and z but not y, while GetCameraPosition adds all three unchanged.
    const NMatrix offset =
        MatrixTranslation(NVec3(-shake.offsetX * amount, shake.offsetY * amount, -shake.offsetZ * amount));
    // The shake offset goes between the view and the projection, so the image moves after the view
    // transform.
    return MatrixMultiply(MatrixMultiply(camera->GetViewMatrix(), offset), camera->GetProjectionMatrix());
}

NVec3 NCameraComponent::GetCameraPosition() const
{
    if (camera == nullptr)
        return NVec3();
    NVec3 position = camera->position;
    const CameraShake& shake = GetCameraShake();
    if (shake.IsShaking()) {
        position.x += shake.offsetX * shake.amount;
        position.y += shake.offsetY * shake.amount;
        position.z += shake.offsetZ * shake.amount;
    }
    return position;
}

// ============================================================================
// NLightComponent and NLightMgr
// ============================================================================

NLightComponent::NLightComponent()
{
    static const NHashedString LightManagerName("Light Manager");
    // Looked up without filing a null entry under the name.
    const NUtilMapNode<NEntity*, NHashedString>* entry = NEntitiesHost::Get().GetNamedEntities().findDeleteNode(LightManagerName);
    NLightMgr* manager = entry != nullptr ? Cast<NLightMgr>(entry->value) : nullptr;
    // Without a light manager the light is not registered, its handle stays empty, and the
    // destructor does nothing.
    if (manager == nullptr)
        return;
    manager->AddLight(this);
    // A handle is kept rather than a pointer, so a manager destroyed first is found as null at the
    // light's destruction.
    managerHandle = manager->GetHandle();
}

NLightComponent::~NLightComponent()
{
    if (NLightMgr* manager = Cast<NLightMgr>(managerHandle.Get()))
        manager->RemoveLight(this);
}

NHashedString NLightComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagLight("Light");
    return StdTagLight;
}

void NLightComponent::Serialize(NDefFileNode&) {}

NLightMgr::NLightMgr() = default;

NLightMgr::~NLightMgr() = default;

void NLightMgr::AddLight(NLightComponent* light)
{
    // Null and duplicate lights are ignored, so each light is listed at most once.
    if (light != nullptr)
        lights.pushUniqueElement(light);
}

void NLightMgr::RemoveLight(NLightComponent* light)
{
    lights.eraseElement(light);
}
