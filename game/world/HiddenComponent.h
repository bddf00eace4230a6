#pragma once
// The hidden and bullet components. For now each is only its class and save
// tag: HiddenComponent (an entity seen only with the mask powerup) and
// BulletComponent (a bullet emitter) get their behaviour with the room
// world's hidden and bullet components. Neither saves anything.

#include "engine/entities/DefinedComponent.h"

class HiddenComponent : public NSerialComponent {
    DECLARE_RTTI(HiddenComponent, NSerialComponent)
public:
    HiddenComponent();
    ~HiddenComponent() override;

    // "Hidden"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;
};

class BulletComponent : public NSerialComponent {
    DECLARE_RTTI(BulletComponent, NSerialComponent)
public:
    BulletComponent();
    ~BulletComponent() override;

    // "Bullet"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;
};
