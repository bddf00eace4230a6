// The component bases, their event runner and the shared node readers.

#include "engine/entities/DefinedComponent.h"

#include "engine/entities/LogicActions.h"
#include "engine/entities/LogicCore.h"

// ============================================================================
// NDefinedComponent
// ============================================================================

NDefinedComponent::NDefinedComponent() = default;

// Clearing here drops the map's copies of the event nodes before the base destructor runs.
NDefinedComponent::~NDefinedComponent()
{
    events.clear();
}

// Only direct children are looked at. For example, children Event Name="Open", Event with no Name
// and Action store one event, "Open"; the unnamed event can never be fired.
void NDefinedComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString EventTag("Event");
    static const NHashedString NameKey("Name");
    for (uint32_t i = 0; i < node.children.count; ++i) {
        const NDefFileNode& child = node.children[i];
        if (child.name != EventTag || !child.values.exists(NameKey))
            continue;
        // The subscript creates the entry when the name is new and then assigns the whole node, so
        // the map keeps its own copy, apart from the definition tree.
        events[NHashedString(child.GetKeyValue(NameKey).c_str())] = child;
    }
}

void NDefinedComponent::FireEvent(const NHashedString& name, NHandle self, NHandle other)
{
    // A name with no stored event returns here without doing anything.
    const NUtilMapNode<NDefFileNode, NHashedString>* stored = events.findDeleteNode(name);
    if (stored == nullptr)
        return;
    // The script may delete this component (a respawn rebuilds every
    // component), and the stored node with it.
    const NDefFileNode script(stored->value);
    // self and other pass through unchanged to every action and query of the script.
    RunEventNode(script, self, other);
}

void NDefinedComponent::RunEventNode(const NDefFileNode& node, NHandle self, NHandle other)
{
    static const NHashedString ActionTag("Action");
    static const NHashedString QueryTag("Query");
    // Event scripts run in the middle of walks (a sweep's hits, a timer
    // list, a frob): a room swap asked for here waits for the safe point.
    NScriptRunnerScope running;
    // Children run one after another, each to its end, so a later action sees what an earlier one
    // changed. Children with other names are skipped, and a nested Query's branches come back
    // here, opening a nested scope.
    for (uint32_t i = 0; i < node.children.count; ++i) {
        const NDefFileNode& child = node.children[i];
        if (child.name == ActionTag)
            RunActionNode(child, self, other);
        else if (child.name == QueryTag)
            RunQueryNode(child, self, other);
    }
}

void NDefinedComponent::RunActionNode(const NDefFileNode& node, NHandle self, NHandle other)
{
    static const NHashedString TextKey("Text");
    static const NHashedString DeferKey("Defer");
    const NString& text = node.GetKeyValue(TextKey);
    // Without a true "Defer", the action has finished before the next sibling starts; a deferred
    // one runs only when the queue is flushed.
    if (node.GetKeyValueBool(DeferKey))
        QueueLogicAction(text, self, other);
    else
        NLogicCore::RunAction(text, self, other);
}

void NDefinedComponent::RunQueryNode(const NDefFileNode& node, NHandle self, NHandle other)
{
    static const NHashedString TrueTag("True");
    static const NHashedString FalseTag("False");
    // The query is evaluated once, before either branch. A True branch that makes the query false
    // does not also run the False branch.
    const bool result = NLogicCore::EvaluateQuery(node, self, other);
    // Copies: the branches may change the tree they came from.
    NUtilVector<NDefFileNode> branches = node.GetAllChildrenByName(result ? TrueTag : FalseTag);
    for (uint32_t i = 0; i < branches.count; ++i)
        RunEventNode(branches[i], self, other);
}

// ============================================================================
// NSerialComponent
// ============================================================================

NSerialComponent::NSerialComponent() = default;
NSerialComponent::~NSerialComponent() = default;

void NSerialComponent::OnPostBuild() {}

void NSerialComponent::SaveSerialData(NDefFileNode& entityNode)
{
    NDefFileNode node;
    node.dummy = false;
    node.name = GetSerialDataTag();
    Serialize(node);
    // A component that wrote nothing leaves no empty tag. A delete component in state 0 or 1 is
    // one such case, and on load it is then handed the dummy node.
    if (node.values.count > 0 || node.children.count > 0)
        entityNode.children.push(node);
}

void NSerialComponent::LoadSerialData(const NDefFileNode& savedEntity)
{
    // This is the definition's reader, so a saved child may also carry "Event" children, which are
    // added to the stored ones.
    ReadDef(savedEntity.GetChildByName(GetSerialDataTag()));
}

// ============================================================================
// Node readers
// ============================================================================

namespace {

const NHashedString& AxisKey(int axis)
{
    static const NHashedString XKey("X");
    static const NHashedString YKey("Y");
    static const NHashedString ZKey("Z");
    // Any axis other than 0 or 1 reads as Z; callers pass only 0 to 2.
    return axis == 0 ? XKey : axis == 1 ? YKey : ZKey;
}

float& AxisOf(NVec3& v, int axis)
{
    // It returns a reference so the caller writes into v in place.
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

}  // namespace

NVec3 ReadVector3(const NDefFileNode& node)
{
    NVec3 v;
    ReadVector3Keys(node, v);
    return v;
}

NQuaternion ReadAxisAngle(const NDefFileNode& node)
{
    static const NHashedString AxisTag("Axis");
    static const NHashedString AngleKey("Angle");
    // With no "Axis" child the dummy node is read, and the axis is zero.
    const NVec3 axis = ReadVector3(node.GetChildByName(AxisTag));
    return NQuaternion(axis, node.GetKeyValue(AngleKey).ToFloat());
}

void ReadVector3Keys(const NDefFileNode& node, NVec3& v)
{
    for (int axis = 0; axis < 3; ++axis) {
        // Each key is tested first. For example, v = (1, 5, 1) and a node with only Y="2" gives
        // (1, 2, 1).
        if (node.values.exists(AxisKey(axis)))
            AxisOf(v, axis) = node.GetKeyValue(AxisKey(axis)).ToFloat();
    }
}
