#pragma once
// The player's side of a conversation: it shows the linked provider's text
// and options and asks the provider for the next line. This part holds the
// link and the actions the provider defers until the conversation closes.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/Handle.h"
#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

class NDialogConsumerComponent : public NSerialComponent {
    DECLARE_RTTI(NDialogConsumerComponent, NSerialComponent)
public:
    NDialogConsumerComponent();
    ~NDialogConsumerComponent() override;

    // "DialogConsumer"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The linked provider component; null when none.
    NHandle provider;
    // Commands of "Defer" actions, in the order reached, run when the
    // conversation closes.
    NUtilVector<NString> deferredActions;
};
