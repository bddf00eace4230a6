#pragma once
// Where an actor's commands come from. Movement and action code asks its
// actor's controller whether a named control of a named group is pressed,
// held, released or repeating, or for its analog value, and never the input
// system itself: the player's controller answers from the bound devices, an
// AI controller answers "no input", and the same movement code serves both.
//
// Controllers are made in code by the actor set-up; no definition word
// creates them and nothing is saved.

#include "engine/entities/Component.h"
#include "engine/foundation/HashedString.h"

class NControllerComponent : public NComponent {
    DECLARE_RTTI(NControllerComponent, NComponent)
public:
    NControllerComponent();
    ~NControllerComponent() override;

    virtual float GetControlValue(NHashedString group, NHashedString control) = 0;
    virtual bool IsControlPressed(NHashedString group, NHashedString control) = 0;
    virtual bool IsControlReleased(NHashedString group, NHashedString control) = 0;
    virtual bool IsControlHeld(NHashedString group, NHashedString control) = 0;
    virtual bool WasControlUp(NHashedString group, NHashedString control) = 0;
    // True on the press, then after 0.35 s held, then every 0.075 s.
    virtual bool IsControlRepeating(NHashedString group, NHashedString control) = 0;
};

// The control configuration's answers at the threshold 0.5, or idle while
// the game object blocks gameplay input (a menu, the console, edit mode).
class NPlayerControllerComponent : public NControllerComponent {
    DECLARE_RTTI(NPlayerControllerComponent, NControllerComponent)
public:
    NPlayerControllerComponent();
    ~NPlayerControllerComponent() override;

    float GetControlValue(NHashedString group, NHashedString control) override;
    bool IsControlPressed(NHashedString group, NHashedString control) override;
    bool IsControlReleased(NHashedString group, NHashedString control) override;
    bool IsControlHeld(NHashedString group, NHashedString control) override;
    bool WasControlUp(NHashedString group, NHashedString control) override;
    bool IsControlRepeating(NHashedString group, NHashedString control) override;

    // The game object's answer; false without a game object.
    static bool IsInputBlocked();
};

// Never any input.
class NAIControllerComponent : public NControllerComponent {
    DECLARE_RTTI(NAIControllerComponent, NControllerComponent)
public:
    NAIControllerComponent();
    ~NAIControllerComponent() override;

    float GetControlValue(NHashedString, NHashedString) override { return 0.0f; }
    bool IsControlPressed(NHashedString, NHashedString) override { return false; }
    bool IsControlReleased(NHashedString, NHashedString) override { return false; }
    bool IsControlHeld(NHashedString, NHashedString) override { return false; }
    bool WasControlUp(NHashedString, NHashedString) override { return false; }
    bool IsControlRepeating(NHashedString, NHashedString) override { return false; }
};
