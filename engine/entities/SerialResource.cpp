#include "engine/entities/SerialResource.h"

namespace {
NSerialResource* gSerialResource = nullptr;
}

NSerialResource* NSerialResource::GetInstance()
{
    if (gSerialResource == nullptr)
        gSerialResource = new NSerialResource();
    return gSerialResource;
}

void NSerialResource::DestroyInstance()
{
    NSerialResource* store = gSerialResource;
    gSerialResource = nullptr;
    delete store;
}

NSerialResource::~NSerialResource()
{
    nodes.clear();
}

void NSerialResource::Clear()
{
    nodes.clear();
}

void NSerialResource::SetSerialNode(uint32_t guid, const NDefFileNode& node)
{
    nodes[guid] = node;
}

const NDefFileNode& NSerialResource::GetSerialNode(uint32_t guid) const
{
    if (const NUtilMapNode<NDefFileNode, uint32_t>* entry = nodes.findDeleteNode(guid))
        return entry->value;
    return NDefFileNode::GetDummyNode();
}

bool NSerialResource::HasSerialNode(uint32_t guid) const
{
    return nodes.exists(guid);
}
