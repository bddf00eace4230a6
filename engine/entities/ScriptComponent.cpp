#include "engine/entities/ScriptComponent.h"

NScriptComponent::NScriptComponent() = default;
NScriptComponent::~NScriptComponent() = default;

void NScriptComponent::ReadDef(const NDefFileNode& node)
{
    NSerialComponent::ReadDef(node);
    for (uint32_t i = 0; i < node.children.count; ++i)
        scriptNode.children.push(node.children[i]);
    for (NUtilMapIter<NString, NHashedString> pair(node.values); pair.isValid(); pair.next())
        scriptNode.values[pair.current->key] = pair.current->value;
    RunOnLoad(GetHandle(), NHandle());
}

NHashedString NScriptComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagScript("Script");
    return StdTagScript;
}

void NScriptComponent::Serialize(NDefFileNode&) {}

void NScriptComponent::RunOnLoad(NHandle self, NHandle other)
{
    static const NHashedString OnLoadTag("OnLoad");
    // The walk follows the live node, so a script that makes the component
    // read more also runs what that adds; each script runs from a copy, as
    // the children may move meanwhile.
    for (NDefFileChildIter it(scriptNode, OnLoadTag); it.IsValid(); it.Next()) {
        const NDefFileNode script(it.Get());
        RunEventNode(script, self, other);
    }
}

void NScriptComponent::RunOnFullyLoaded(NHandle self, NHandle other)
{
    static const NHashedString OnFullyLoadedTag("OnFullyLoaded");
    const NUtilVector<NDefFileNode> scripts = scriptNode.GetAllChildrenByName(OnFullyLoadedTag);
    for (uint32_t i = 0; i < scripts.count; ++i)
        RunEventNode(scripts[i], self, other);
}

void NScriptComponent::RunFunction(const NString& name, NHandle self, NHandle other)
{
    static const NHashedString FunctionTag("Function");
    static const NHashedString NameKey("Name");
    // Copies, and the name as given: functions that run meanwhile change
    // neither which ones match nor the nodes walked.
    const NString wanted = name;
    const NUtilVector<NDefFileNode> functions = scriptNode.GetAllChildrenByName(FunctionTag);
    for (uint32_t i = 0; i < functions.count; ++i) {
        if (functions[i].GetKeyValue(NameKey).EqualsNoCase(wanted))
            RunEventNode(functions[i], self, other);
    }
}

void NScriptComponent::RunNode(const NDefFileNode& node, NHandle self, NHandle other)
{
    RunEventNode(node, self, other);
}
