#pragma once
// An entity's depth in the red-and-blue stereo view:
//
//     Anaglyph  Depth="2"
//
// The sprite component turns it into the shader's "AnaglyphDistance". The
// word belongs to the game's creator; game actors also add the component in
// code. Nothing is saved.

#include "engine/entities/DefinedComponent.h"

class AnaglyphComponent : public NSerialComponent {
    DECLARE_RTTI(AnaglyphComponent, NSerialComponent)
public:
    AnaglyphComponent();
    ~AnaglyphComponent() override;

    // "Depth" as a decimal, when present.
    void ReadDef(const NDefFileNode& node) override;
    // "Anaglyph"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    float depth;
};
