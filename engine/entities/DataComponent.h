#pragma once
// The entity's named, typed values ("datums"): counters, flags, vectors and
// texts that definitions declare, conditions read by bare name, scripts
// change and the save file keeps. Definition and save use one grammar:
//
//     Data
//       Datum  Name="Coins" Type="Int" Value="5"
//
// The owner may install overrides that answer an operation before the map
// does (an override answering true settles it) and a change notification
// that hears every successful set, add and subtract. Overrides are used only
// while overrideOwner names a live object.

#include "engine/entities/DefinedComponent.h"
#include "engine/entities/GenericData.h"
#include "engine/foundation/UtilMap.h"

class NEntity;

typedef bool (*NDataHasOverride)(NHandle owner, NHashedString name);
typedef bool (*NDataGetOverride)(NHandle owner, NHashedString name, GenericData& out);
// Set, add and subtract share one shape.
typedef bool (*NDataChangeOverride)(NHandle owner, NHashedString name, const GenericData& value);
typedef void (*NDataChangeNotify)(NEntity* owner, NHashedString name);

class NDataComponent : public NSerialComponent {
    DECLARE_RTTI(NDataComponent, NSerialComponent)
public:
    NDataComponent();
    ~NDataComponent() override;

    // Declares every "Datum" child that has both "Name" and "Type" and sets
    // its value through SetDatum (so overrides and the notification see it).
    void ReadDef(const NDefFileNode& node) override;
    // "Data"
    NHashedString GetSerialDataTag() const override;
    // One "Datum" child per datum, in ascending name-id order.
    void Serialize(NDefFileNode& node) override;

    // Creates the datum untyped when missing; no override, no notification.
    void AddDatum(NHashedString name);
    bool HasDatum(NHashedString name);
    // Copies the whole value (tag included); out untouched on false.
    bool GetDatum(NHashedString name, GenericData& out);
    // Replaces the whole value, type included. Never creates a datum.
    bool SetDatum(NHashedString name, const GenericData& value);
    // datum + value (datum - value) in the datum's own type. A datum that is
    // neither Int nor Float has no sum: it stays as it is and the answer is
    // false.
    bool AddToDatum(NHashedString name, const GenericData& value);
    bool SubtractFromDatum(NHashedString name, const GenericData& value);
    // Calls the change notification, when one is set.
    void NotifyChanged(NHashedString name);

    // Ascending name-id order. Emptying it directly notifies nobody.
    NUtilMap<GenericData, NHashedString> data;

    NDataHasOverride hasOverride;
    NDataGetOverride getOverride;
    NDataChangeOverride setOverride;
    NDataChangeOverride addOverride;
    NDataChangeOverride subtractOverride;
    NHandle overrideOwner;
    NDataChangeNotify changeNotify;

private:
    bool Combine(NHashedString name, const GenericData& value, NDataChangeOverride override, int sign);
};
