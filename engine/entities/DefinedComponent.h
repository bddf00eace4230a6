#pragma once
// Components driven by a definition node (NDefinedComponent), and those that
// also save their state into a tagged child of the entity's saved node
// (NSerialComponent), with the small node readers that component readers
// share.
//
// A definition node's "Event" children are kept by the hashed text of their
// "Name" key (letter case ignored, a later one replaces an earlier one) and
// run by name through FireEvent. Saved state goes back in through the same
// reader as the definition: a component's saved child uses its definition's
// grammar, and every reader accepts the dummy node.
//
// The event runner (RunEventNode and its two steps) walks "Action" and
// "Query" children; it uses nothing of the component and may be called
// without one. It holds a script runner scope (LogicActions.h) while it
// runs, so a room swap asked for by an event waits for the end of the fixed
// step.

#include "engine/entities/Component.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/Quaternion.h"
#include "engine/foundation/UtilMap.h"
#include "engine/foundation/Vector.h"

class NDefinedComponent : public NComponent {
    DECLARE_RTTI(NDefinedComponent, NComponent)
public:
    NDefinedComponent();
    // Frees the stored events.
    ~NDefinedComponent() override;

    // Stores a copy of every "Event" child that has a "Name", replacing an
    // event of the same name; other children are ignored. Never clears.
    virtual void ReadDef(const NDefFileNode& node);

    // Runs the stored event of that name, when there is one. The stored node
    // is copied first: a script may rebuild the entity that holds it.
    void FireEvent(const NHashedString& name, NHandle self, NHandle other);

    // Runs the node's "Action" and "Query" children in file order.
    static void RunEventNode(const NDefFileNode& node, NHandle self, NHandle other);
    // "Text" run now, or queued for the next flush when "Defer" is "true".
    static void RunActionNode(const NDefFileNode& node, NHandle self, NHandle other);
    // Every "True" child when the query holds, else every "False" child.
    static void RunQueryNode(const NDefFileNode& node, NHandle self, NHandle other);

private:
    NUtilMap<NDefFileNode, NHashedString> events;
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
    // Hands the reader the first child of savedEntity named by the tag, or
    // the dummy node.
    void LoadSerialData(const NDefFileNode& savedEntity);
};

// "X", "Y" and "Z" as numbers; a missing key reads 0.
NVec3 ReadVector3(const NDefFileNode& node);
// The rotation of the first "Axis" child (a vector) by "Angle" radians; a
// zero axis gives a zero vector part.
NQuaternion ReadAxisAngle(const NDefFileNode& node);
// Overwrites only the components of v whose key is present.
void ReadVector3Keys(const NDefFileNode& node, NVec3& v);
