// The pusher's flags and its queue of push attempts.

#include "engine/collision/PusherComponent.h"

NPusherComponent::NPusherComponent() : canPush(false), canBePushed(false)
{
    // The queue keeps its storage when ClearPushAttempts sets its size to 0, so the next step's
    // pushes reuse that storage.
    pushAttempts.noShrink = true;
}

NPusherComponent::~NPusherComponent() = default;

void NPusherComponent::ReadDef(const NDefFileNode& node)
{
    static const NHashedString CanPushKey("CanPush");
    static const NHashedString CanBePushedKey("CanBePushed");
    // The base definition is read first, then this component's two keys.
    NSerialComponent::ReadDef(node);
    if (node.values.exists(CanPushKey))
        canPush = node.GetKeyValueBool(CanPushKey);
    if (node.values.exists(CanBePushedKey))
        canBePushed = node.GetKeyValueBool(CanBePushedKey);
}

NHashedString NPusherComponent::GetSerialDataTag() const
{
    static const NHashedString PusherTag("Pusher");
    return PusherTag;
}

void NPusherComponent::Serialize(NDefFileNode&) {}

void NPusherComponent::AddPushAttempt(NHandle target, float x, float y, float z)
{
    PushAttempt attempt;
    attempt.target = target;
    // The offset is stored as given; CarryOutPushes sweeps the target from its position by this
    // offset.
    attempt.offset = NVec3(x, y, z);
    pushAttempts.push(attempt);
}
