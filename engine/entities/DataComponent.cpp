// The data component: datums, their overrides and their text form.

#include "engine/entities/DataComponent.h"

#include <cstdio>

namespace {

// Type words as they are read (any letter case) and as they are written.
struct DatumTypeWord {
    uint32_t type;
    const char* written;
};

// Both TypeOfWord and WordOfType scan this table, so a type added here becomes readable and
// writable at once. Quat, handle, voidptr and callback have words but no value text in either
// direction, so such datums are written and read back with a type and no value.
const DatumTypeWord kDatumTypeWords[] = {
    {GenericData::TYPE_INT, "int"},
    {GenericData::TYPE_FLOAT, "float"},
    {GenericData::TYPE_BOOL, "bool"},
    {GenericData::TYPE_VEC2, "vec2"},
    {GenericData::TYPE_VEC3, "vec3"},
    {GenericData::TYPE_VEC4, "vec4"},
    {GenericData::TYPE_QUAT, "quat"},
    {GenericData::TYPE_STRING, "string"},
    {GenericData::TYPE_HASHEDSTRING, "hashedstring"},
    {GenericData::TYPE_HANDLE, "handle"},
    {GenericData::TYPE_VOIDPTR, "voidptr"},
    {GenericData::TYPE_CALLBACK, "callback"},
};

// The tag a type word names, or 0 for a word that names none.
uint32_t TypeOfWord(NHashedString word)
{
    // Each entry's word is hashed afresh on every call, so one lookup costs up to twelve hashes.
    for (const DatumTypeWord& entry : kDatumTypeWords) {
        if (NHashedString(entry.written) == word)
            return entry.type;
    }
    // An unknown type word gives TYPE_NONE, which ParseDatumValue rejects, so ReadDef still adds
    // the datum but leaves its default value.
    return GenericData::TYPE_NONE;
}

const char* WordOfType(uint32_t type)
{
    for (const DatumTypeWord& entry : kDatumTypeWords) {
        if (entry.type == type)
            return entry.written;
    }
    // Null for tags without a word, such as TYPE_NONE; Serialize then writes no Type key.
    return nullptr;
}

// The value a "Value" text gives for a tag; false for the tags whose value
// is never read (they stay as they were).
bool ParseDatumValue(uint32_t type, const NString& text, GenericData& out)
{
    switch (type) {
    case GenericData::TYPE_INT:
        out = GenericData::MakeInt(text.ToInt());
        return true;
    case GenericData::TYPE_FLOAT:
        out = GenericData::MakeFloat(text.ToFloat());
        return true;
    case GenericData::TYPE_BOOL:
        out = GenericData::MakeBool(text.ToBool());
        return true;
    case GenericData::TYPE_VEC2:
        // The vec2 and vec3 cases parse the text as a vec4 and convert it, so all three vector
        // types share one parser.
        out = GenericData::MakeVec2(NVec2(ParseVec4(text)));
        return true;
    case GenericData::TYPE_VEC3:
        out = GenericData::MakeVec3(NVec3(ParseVec4(text)));
        return true;
    case GenericData::TYPE_VEC4:
        out = GenericData::MakeVec4(ParseVec4(text));
        return true;
    case GenericData::TYPE_STRING:
        out = GenericData(text);
        return true;
    case GenericData::TYPE_HASHEDSTRING:
        out = GenericData::MakeHashedString(NHashedString(text.c_str()));
        return true;
    // Quat, handle, voidptr, callback and none land here; ReadDef then leaves the datum as
    // AddDatum made or found it.
    default:
        return false;
    }
}

// Room for four floats of the widest "%f" form.
constexpr int kDatumTextSize = 256;

// The "Value" text of a datum, or false for the tags that write none.
bool FormatDatumValue(const GenericData& datum, NString& out)
{
    const GenericData::GenDataStruct& value = datum.data;
    // A float at its largest prints as 39 digits plus ".000000", 46 characters with a sign 47;
    // four of them plus three spaces is 191, under the 256 bytes.
    char text[kDatumTextSize];
    switch (datum.type) {
    case GenericData::TYPE_INT:
        snprintf(text, sizeof(text), "%d", value.intValue);
        out = text;
        return true;
    case GenericData::TYPE_FLOAT:
        // "%f" keeps six decimals: 0.1 is written as 0.100000, and anything smaller in size than
        // 0.0000005 comes out as zero.
        snprintf(text, sizeof(text), "%f", double(value.floatValue));
        out = text;
        return true;
    case GenericData::TYPE_BOOL:
        // Any nonzero stored byte writes "true".
        out = value.boolValue != 0 ? "true" : "false";
        return true;
    case GenericData::TYPE_VEC2:
        snprintf(text, sizeof(text), "%f %f", double(value.vec2Value.x), double(value.vec2Value.y));
        out = text;
        return true;
    case GenericData::TYPE_VEC3:
        snprintf(text, sizeof(text), "%f %f %f", double(value.vec3Value.x), double(value.vec3Value.y),
                 double(value.vec3Value.z));
        out = text;
        return true;
    case GenericData::TYPE_VEC4:
        snprintf(text, sizeof(text), "%f %f %f %f", double(value.vec4Value.x), double(value.vec4Value.y),
                 double(value.vec4Value.z), double(value.vec4Value.w));
        out = text;
        return true;
    case GenericData::TYPE_STRING:
        out = value.stringValue;
        return true;
    case GenericData::TYPE_HASHEDSTRING:
        out = NameText(value.hashedValue);
        return true;
    default:
        return false;
    }
}

}  // namespace

NDataComponent::NDataComponent()
    : hasOverride(nullptr),
      getOverride(nullptr),
      setOverride(nullptr),
      addOverride(nullptr),
      subtractOverride(nullptr),
      changeNotify(nullptr)
{
}

NDataComponent::~NDataComponent()
{
    data.clear();
}

void NDataComponent::ReadDef(const NDefFileNode& node)
{
    NSerialComponent::ReadDef(node);
    static const NHashedString DatumTag("Datum");
    static const NHashedString NameKey("Name");
    static const NHashedString TypeKey("Type");
    static const NHashedString ValueKey("Value");
    // Copies: a set override or the notification may reach the node's owner.
    NUtilVector<NDefFileNode> datums = node.GetAllChildrenByName(DatumTag);
    for (uint32_t i = 0; i < datums.count; ++i) {
        const NDefFileNode& datum = datums[i];
        // A Datum without Name or Type is skipped entirely; one without Value is still added, and
        // ParseDatumValue gets whatever GetKeyValue returns for the missing key.
        if (!datum.values.exists(NameKey) || !datum.values.exists(TypeKey))
            continue;
        const NHashedString name(datum.GetKeyValue(NameKey).c_str());
        const uint32_t type = TypeOfWord(NHashedString(datum.GetKeyValue(TypeKey).c_str()));
        // The add must come first because SetDatum fails for a name the map lacks. A name repeated
        // in the file keeps its one slot, and the later value overwrites it. A set override that
        // accepts the value keeps it away from the map.
        AddDatum(name);
        GenericData value;
        if (ParseDatumValue(type, datum.GetKeyValue(ValueKey), value))
            SetDatum(name, value);
    }
}

NHashedString NDataComponent::GetSerialDataTag() const
{
    static const NHashedString StdTagData("Data");
    return StdTagData;
}

void NDataComponent::Serialize(NDefFileNode& node)
{
    static const NHashedString DatumTag("Datum");
    static const NHashedString NameKey("Name");
    static const NHashedString TypeKey("Type");
    static const NHashedString ValueKey("Value");
    // The written Datum children follow the map's iteration order, not the order they were read
    // in. Only stored values are written; values an override answers for are not.
    for (NUtilMapIter<GenericData, NHashedString> it(data); it.isValid(); it.next()) {
        NDefFileNode datum;
        datum.name = DatumTag;
        datum.values.insert(NString(NameText(it.current->key)), NameKey);
        // A matrix or an untyped datum keeps only its name.
        if (const char* word = WordOfType(it.current->value.type))
            datum.values.insert(NString(word), TypeKey);
        NString text;
        if (FormatDatumValue(it.current->value, text))
            datum.values.insert(text, ValueKey);
        node.children.push(datum);
    }
}

void NDataComponent::AddDatum(NHashedString name)
{
    // Adding a name that exists keeps its current value rather than resetting it.
    if (!data.exists(name))
        data.insert(GenericData(), name);
}

bool NDataComponent::HasDatum(NHashedString name)
{
    // Overrides are consulted only while overrideOwner still resolves. A false answer falls
    // through to the map, so an override can add names but never hide stored ones.
    if (hasOverride != nullptr && overrideOwner.Get() != nullptr && hasOverride(overrideOwner, name))
        return true;
    return data.exists(name);
}

bool NDataComponent::GetDatum(NHashedString name, GenericData& out)
{
    // The same fall-through as HasDatum: an override's false answer lets the stored value answer.
    if (getOverride != nullptr && overrideOwner.Get() != nullptr && getOverride(overrideOwner, name, out))
        return true;
    const NUtilMapNode<GenericData, NHashedString>* stored = data.findDeleteNode(name);
    if (stored == nullptr)
        return false;
    out = stored->value;
    return true;
}

bool NDataComponent::SetDatum(NHashedString name, const GenericData& value)
{
    // A value the set override accepts never reaches the map, yet the change is still announced.
    if (setOverride != nullptr && overrideOwner.Get() != nullptr && setOverride(overrideOwner, name, value)) {
        NotifyChanged(name);
        return true;
    }
    NUtilMapNode<GenericData, NHashedString>* stored = data.findDeleteNode(name);
    // Setting never creates a datum; AddDatum must have made the name first.
    if (stored == nullptr)
        return false;
    stored->value = value;
    NotifyChanged(name);
    return true;
}

bool NDataComponent::AddToDatum(NHashedString name, const GenericData& value)
{
    // A sign of 1 selects addition in Combine.
    return Combine(name, value, addOverride, 1);
}

bool NDataComponent::SubtractFromDatum(NHashedString name, const GenericData& value)
{
    return Combine(name, value, subtractOverride, -1);
}

// Shared by add and subtract: the matching override gets the first claim, then only int and float
// datums are combined in place. Other types and unknown names return false without notifying.
bool NDataComponent::Combine(NHashedString name, const GenericData& value, NDataChangeOverride override, int sign)
{
    if (override != nullptr && overrideOwner.Get() != nullptr && override(overrideOwner, name, value)) {
        NotifyChanged(name);
        return true;
    }
    NUtilMapNode<GenericData, NHashedString>* stored = data.findDeleteNode(name);
    if (stored == nullptr)
        return false;
    if (stored->value.type != GenericData::TYPE_INT && stored->value.type != GenericData::TYPE_FLOAT)
        return false;
    // A positive sign picks GenericData's +, any other sign its -, which is why the two wrappers
    // pass 1 and -1.
    stored->value = sign > 0 ? stored->value + value : stored->value - value;
    NotifyChanged(name);
    return true;
}

void NDataComponent::NotifyChanged(NHashedString name)
{
    // The callback receives the owning entity, not this component; that owner is null while the
    // component has not been added to an entity.
    if (changeNotify != nullptr)
        changeNotify(GetOwner(), name);
}
