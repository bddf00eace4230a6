#pragma once
// Components driven by a definition node (NDefinedComponent), and those that
// also save their state into a tagged child of the entity's saved node
// (NSerialComponent). Only the saving side is here so far; reading
// definitions and their events come with the entity factory.

#include "engine/entities/Component.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/HashedString.h"

class NDefinedComponent : public NComponent {
    DECLARE_RTTI(NDefinedComponent, NComponent)
public:
    NDefinedComponent();
    ~NDefinedComponent() override;

    // Reads the component's settings from its definition child (or its saved
    // child, for serial components).
    virtual void ReadDef(const NDefFileNode& node);
};

class NSerialComponent : public NDefinedComponent {
    DECLARE_RTTI(NSerialComponent, NDefinedComponent)
public:
    NSerialComponent();
    ~NSerialComponent() override;

    // Run once at the end of building the entity.
    virtual void OnPostBuild();
    // The name of the component's child in the entity's saved node.
    virtual NHashedString GetSerialDataTag() const = 0;
    // Writes the state as keys and children of node, already named by the tag.
    virtual void Serialize(NDefFileNode& node) = 0;

    // Appends the component's saved child to entityNode, only when the
    // component wrote at least one key or child.
    void SaveSerialData(NDefFileNode& entityNode);
};
