#pragma once
// An entity's free-standing scripts. The "Script" child of a definition
// carries "OnLoad" scripts (run each time the component reads a definition,
// so also when saved state is restored), "OnFullyLoaded" scripts (run once
// the whole entity is built) and named "Function" scripts, which the "run"
// commands call by name. Each script is an event node: "Action" and "Query"
// children, run by NDefinedComponent::RunEventNode. Nothing is saved.
//
// The component keeps one copy of everything it has read: children are
// appended and keys overwritten, never removed, so a second "Script" child of
// a definition adds to the first.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/String.h"

class NScriptComponent : public NSerialComponent {
    DECLARE_RTTI(NScriptComponent, NSerialComponent)
public:
    NScriptComponent();
    ~NScriptComponent() override;

    // Stores the node's events, appends copies of its children and its keys
    // to the script node, then runs every "OnLoad" gathered so far with the
    // component's own handle as self (tokens reach the owner through it).
    void ReadDef(const NDefFileNode& node) override;
    // "Script"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    void RunOnLoad(NHandle self, NHandle other);
    void RunOnFullyLoaded(NHandle self, NHandle other);
    // Every "Function" whose "Name" equals name ignoring case, in file order.
    void RunFunction(const NString& name, NHandle self, NHandle other);
    void RunNode(const NDefFileNode& node, NHandle self, NHandle other);

    const NDefFileNode& GetScriptNode() const { return scriptNode; }

private:
    NDefFileNode scriptNode;
};
