#pragma once
// Tells the dialogue's "loc" spans in which section of the game's dialogue
// string file an entity's keys live:
//
//     LocProxy  Key="Greeting" Text="Hello there" Section="NPC (Baker)"
//
// "Text" must be present but is only for the writer's eyes. A node holds one
// set of keys, so one definition child gives at most one entry; several
// children add several. Nothing is saved.

#include "engine/entities/DefinedComponent.h"
#include "engine/foundation/UtilMap.h"

class NLocProxyComponent : public NSerialComponent {
    DECLARE_RTTI(NLocProxyComponent, NSerialComponent)
public:
    NLocProxyComponent();
    ~NLocProxyComponent() override;

    // Maps the hashed "Key" to the hashed "Section" when the node has all
    // three keys; anything less adds nothing.
    void ReadDef(const NDefFileNode& node) override;
    // "LocProxy"
    NHashedString GetSerialDataTag() const override;
    // Writes nothing.
    void Serialize(NDefFileNode& node) override;

    // The section of a key; the null name for a key not mapped.
    NHashedString GetSection(const NHashedString& key) const;

    // String key to section.
    NUtilMap<NHashedString, NHashedString> sections;
};
