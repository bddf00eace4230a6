#include "engine/dialogue/DialogConsumerComponent.h"

NDialogConsumerComponent::NDialogConsumerComponent() = default;
NDialogConsumerComponent::~NDialogConsumerComponent() = default;

NHashedString NDialogConsumerComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagDialogConsumer("DialogConsumer");
    return StdTagDialogConsumer;
}

void NDialogConsumerComponent::Serialize(NDefFileNode& node) {}
