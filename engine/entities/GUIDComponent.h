#pragma once
// The entity's persistent 32-bit identifier: the key under which its state
// is saved. Not a serial component: it is never saved itself.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"

class NGUIDComponent : public NDefinedComponent {
    DECLARE_RTTI(NGUIDComponent, NDefinedComponent)
public:
    static constexpr uint32_t kNoGUID = 0xFFFFFFFFu;

    NGUIDComponent();
    ~NGUIDComponent() override;

    // Reads the key "GUID" as hexadecimal; the dummy node and a missing key
    // leave the identifier as it was.
    void ReadDef(const NDefFileNode& node) override;

    uint32_t GetGUID() const { return guid; }
    void SetGUID(unsigned int newGUID) { guid = newGUID; }

private:
    uint32_t guid;
};
