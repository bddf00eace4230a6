#pragma once
// Makes an entity a townsperson. For now only the class and the appearance
// set-up that the "initnpc" and "trypop" script commands run, which counts
// its runs; the look, the palette swap and the strolling come with the
// townsfolk. Saves nothing.

#include <cstdint>

#include "engine/entities/DefinedComponent.h"

class NPCComponent : public NSerialComponent {
    DECLARE_RTTI(NPCComponent, NSerialComponent)
public:
    NPCComponent();
    ~NPCComponent() override;

    // "NPC"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // (Re)builds the townsperson's look.
    void InitAppearance();

    int32_t appearanceBuilds = 0;
};
