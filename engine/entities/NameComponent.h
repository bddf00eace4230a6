#pragma once
// A name by which game code finds an entity:
//
//     Name  Name="Door"
//
// Hashed without letter case, so "Door" and "door" name alike. Nothing is
// saved.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/HashedString.h"

class NNameComponent : public NSerialComponent {
    DECLARE_RTTI(NNameComponent, NSerialComponent)
public:
    NNameComponent();
    ~NNameComponent() override;

    // "Name", when present.
    void ReadDef(const NDefFileNode& node) override;
    // "Name"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    NHashedString GetName() const { return name; }

    NHashedString name;  // the null name until a definition gives one
};
