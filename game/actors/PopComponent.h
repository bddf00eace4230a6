#pragma once
// A hidden block that pops into view when struck from below. For now only
// its class and save tag; popping comes with the gameplay actors. Saves
// nothing.

#include "engine/entities/DefinedComponent.h"

class PopComponent : public NSerialComponent {
    DECLARE_RTTI(PopComponent, NSerialComponent)
public:
    PopComponent();
    ~PopComponent() override;

    // "Pop"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;
};
