#pragma once
// An entity's view and its lights.
//
// NCameraComponent points at a camera the game shell hands out (it never owns
// or deletes it) and produces the matrix the entity's renderables draw with,
// with the program's one camera shake mixed in. The shake is a single global
// record: the game's "shake" command starts it (StartCameraShake) and the
// camera components' fixed-step ticks advance it, at most once per game time
// value however many camera components there are.
//
// NLightComponent files its entity as a light with the light manager, the
// entity the game registers under "Light Manager" in its named entities. The
// component keeps the manager by handle, so a manager destroyed first is
// never touched again.
//
// None of them reads keys of its own or saves anything.

#include "engine/entities/DefinedComponent.h"
#include "engine/entities/Entity.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/TickMgr.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

class NCamera;

// The shake state of the whole program.
struct CameraShake {
    float lastUpdateTime = -1.0f;  // game time of the last update
    float interval = 0.0f;         // least game time between updates
    float offsetX = 0.0f;          // current direction of the shake (z stays 0)
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    float amount = 0.0f;           // world units; below kMinimumAmount there is no shake
    float decayRate = 3.0f;        // fraction of the amount lost per second

    static constexpr float kMinimumAmount = 0.5f;
    // The "shake" command's pace: 24 new directions a second.
    static constexpr float kCommandInterval = 1.0f / 24.0f;

    bool IsShaking() const { return amount >= kMinimumAmount; }
};

// The one record, for the "shake" command and the camera components.
CameraShake& GetCameraShake();
// What the "shake" command does: amount and decay rate from its arguments,
// new directions 24 times a second.
void StartCameraShake(float amount, float decayRate);
// One update at game time t (see NCameraComponent::Tick).
void UpdateCameraShake(float gameTime);

class NCameraComponent : public NSerialComponent, public NTickableGameFixed {
    DECLARE_RTTI(NCameraComponent, NSerialComponent)
public:
    NCameraComponent();
    ~NCameraComponent() override;

    // The base's events, then the game's default camera for components.
    void ReadDef(const NDefFileNode& node) override;
    // "Camera"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    void PreTick(uint8_t, float) override {}
    // The shake update with the game's fixed clock, in the fixed step only.
    void Tick(uint8_t mask, float timeStep) override;

    // The identity without a camera; else the camera's view-projection, or,
    // while shaking, view x translation(-x a, y a, -z a) x projection.
    NMatrix GetCameraMatrix() const;
    // The origin without a camera; else the camera's position, plus the
    // offset times the amount while shaking.
    NVec3 GetCameraPosition() const;

    NCamera* GetCamera() const { return camera; }
    void SetCamera(NCamera* newCamera) { camera = newCamera; }

private:
    NCamera* camera;  // not owned; null until a definition is read or code sets one
};

class NLightComponent : public NSerialComponent {
    DECLARE_RTTI(NLightComponent, NSerialComponent)
public:
    static constexpr int kParamCount = 5;

    // Joins the light manager's list when the game has one.
    NLightComponent();
    // Leaves the list, when the manager still exists.
    ~NLightComponent() override;

    // "Light"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // Kept for the game's lighting; the engine reads none of them.
    float lightParams[kParamCount] = {24.0f, 1.0f, 1.0f, 1.0f, 1.0f};

private:
    NHandle managerHandle;
};

// The game's register of lights; the game creates it and files it under
// "Light Manager". Its list does not own the components.
class NLightMgr : public NEntity {
    DECLARE_RTTI(NLightMgr, NEntity)
public:
    NLightMgr();
    ~NLightMgr() override;

    void AddLight(NLightComponent* light);
    void RemoveLight(NLightComponent* light);
    const NUtilVector<NLightComponent*>& GetLights() const { return lights; }

private:
    NUtilVector<NLightComponent*> lights;
};
