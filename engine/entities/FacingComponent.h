#pragma once
// Which way an entity faces along x, for code that needs a direction while
// the entity stands still (the frob sweep aims with it). Code writes and
// reads the field directly; readers take values other than FACING_LEFT and
// FACING_RIGHT as none. Nothing is saved.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"

class NFacingComponent : public NSerialComponent {
    DECLARE_RTTI(NFacingComponent, NSerialComponent)
public:
    enum Facing : int32_t {
        FACING_NONE = 0,   // x direction 0
        FACING_LEFT = 1,   // x direction -1
        FACING_RIGHT = 2,  // x direction +1
    };

    NFacingComponent();
    ~NFacingComponent() override;

    // "Facing"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    int32_t facing;
};
