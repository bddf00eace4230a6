// The data component: reading and saving datums by type, arithmetic, order
// and the owner's overrides.

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/entities/DataComponent.h"
#include "engine/entities/Entity.h"
#include "engine/entities/tests/EntityTestSupport.h"

namespace {

// Wraps datum nodes under a "Data" node with no keys of its own, the shape that ReadDef reads.
NDefFileNode DataNode(std::initializer_list<NDefFileNode> datums)
{
    return MakeNode("Data", {}, datums);
}

// A null value leaves out the "Value" key altogether, which is not the same as an empty string;
// the Int row with no value reads as 0.
NDefFileNode Datum(const char* name, const char* type, const char* value)
{
    if (value == nullptr)
        return MakeNode("Datum", {{"Name", name}, {"Type", type}});
    return MakeNode("Datum", {{"Name", name}, {"Type", type}, {"Value", value}});
}

// The saved "Datum" child of the one datum of a component.
NDefFileNode SavedDatum(NDataComponent& data)
{
    NDefFileNode saved;
    data.Serialize(saved);
    // Serialize writes one "Datum" child per datum. Any other child count returns a default node
    // instead of some other child.
    return saved.children.count == 1 ? saved.children[0] : NDefFileNode();
}

TEST(DataComponentTest, EachTypeReadsAndSavesItsValue)
{
    struct Case {
        const char* type;
        const char* value;
        uint32_t tag;
        const char* savedType;   // "" when no "Type" is written
        const char* savedValue;  // "" when no "Value" is written
    };
    // Type names match in any case. " 42 " is trimmed. Floats save with six decimals. "Yes", "on"
    // and "2" read true, while "off" and "maybe" read false. Vectors take as many leading numbers
    // as they have parts, ignore the rest and fill missing parts with 0.
    const Case cases[] = {
        {"Int", " 42 ", GenericData::TYPE_INT, "int", "42"},
        {"int", "-7", GenericData::TYPE_INT, "int", "-7"},
        {"Float", "0.1", GenericData::TYPE_FLOAT, "float", "0.100000"},
        {"Bool", "Yes", GenericData::TYPE_BOOL, "bool", "true"},
        {"bool", "on", GenericData::TYPE_BOOL, "bool", "true"},
        {"Bool", "2", GenericData::TYPE_BOOL, "bool", "true"},
        {"Bool", "off", GenericData::TYPE_BOOL, "bool", "false"},
        {"Bool", "maybe", GenericData::TYPE_BOOL, "bool", "false"},
        {"Vec2", "1 2 3 4 5", GenericData::TYPE_VEC2, "vec2", "1.000000 2.000000"},
        {"Vec3", "1 2", GenericData::TYPE_VEC3, "vec3", "1.000000 2.000000 0.000000"},
        {"VEC4", "1 2 3 4 5", GenericData::TYPE_VEC4, "vec4", "1.000000 2.000000 3.000000 4.000000"},
        {"String", "two words", GenericData::TYPE_STRING, "string", "two words"},
        {"HashedString", "DoorKey", GenericData::TYPE_HASHEDSTRING, "hashedstring", "DoorKey"},
        {"Int", nullptr, GenericData::TYPE_INT, "int", "0"},
        // Types whose value is never read come back untyped.
        {"Quat", "1 0 0 0", GenericData::TYPE_NONE, "", ""},
        {"Handle", "12", GenericData::TYPE_NONE, "", ""},
        {"VoidPtr", "", GenericData::TYPE_NONE, "", ""},
        {"Callback", "", GenericData::TYPE_NONE, "", ""},
        {"Banana", "1", GenericData::TYPE_NONE, "", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.type) + " " + (row.value ? row.value : "<none>"));
        NDataComponent data;
        data.ReadDef(DataNode({Datum("Thing", row.type, row.value)}));
        GenericData value;
        // The lookup in lower case finds the datum declared as "Thing", because names compare by
        // hashed id regardless of case, while the saved "Name" keeps the declared spelling.
        ASSERT_TRUE(data.GetDatum(NHashedString("thing"), value));
        EXPECT_EQ(value.type, row.tag);

        const NDefFileNode saved = SavedDatum(data);
        EXPECT_EQ(KeyText(saved, "Name"), "Thing");
        EXPECT_EQ(KeyText(saved, "Type"), row.savedType);
        EXPECT_EQ(KeyText(saved, "Value"), row.savedValue);
        // "Value" is written exactly when the datum has a type.
        EXPECT_EQ(saved.values.exists(NHashedString("Value")), row.tag != GenericData::TYPE_NONE);

        // What was saved reads back the same.
        NDataComponent restored;
        // Feeding the saved child back as a definition round-trips: it saves the same type and
        // value text again.
        restored.ReadDef(DataNode({saved}));
        const NDefFileNode again = SavedDatum(restored);
        EXPECT_EQ(KeyText(again, "Type"), row.savedType);
        EXPECT_EQ(KeyText(again, "Value"), row.savedValue);
    }

    // A few values as numbers.
    NDataComponent data;
    // "Where" has only two numbers, so its z part is filled with 0.
    data.ReadDef(DataNode({Datum("Count", "Int", " 42 "), Datum("Where", "Vec3", "1 2"), Datum("Name", "String", "x")}));
    GenericData value;
    ASSERT_TRUE(data.GetDatum(NHashedString("Count"), value));
    EXPECT_EQ(value.data.intValue, 42);
    ASSERT_TRUE(data.GetDatum(NHashedString("Where"), value));
    EXPECT_EQ(value.data.vec3Value.x, 1.0f);
    EXPECT_EQ(value.data.vec3Value.y, 2.0f);
    EXPECT_EQ(value.data.vec3Value.z, 0.0f);

    // A Quat set by code saves its type alone and comes back untyped.
    NDataComponent rotation;
    // SetDatum only changes a datum that exists, so the datum is added first.
    rotation.AddDatum(NHashedString("Turn"));
    rotation.SetDatum(NHashedString("Turn"), GenericData::MakeQuat(NQuaternion()));
    const NDefFileNode saved = SavedDatum(rotation);
    EXPECT_EQ(KeyText(saved, "Type"), "quat");
    EXPECT_FALSE(saved.values.exists(NHashedString("Value")));
    NDataComponent restored;
    restored.ReadDef(DataNode({saved}));
    ASSERT_TRUE(restored.GetDatum(NHashedString("Turn"), value));
    EXPECT_EQ(value.type, GenericData::TYPE_NONE);
}

TEST(DataComponentTest, DatumsWithoutNameOrTypeAreSkippedAndALaterDeclarationWins)
{
    NDataComponent data;
    data.ReadDef(DataNode({
        MakeNode("Datum", {{"Type", "Int"}, {"Value", "1"}}),
        MakeNode("Datum", {{"Name", "NoType"}, {"Value", "1"}}),
        Datum("Coins", "Int", "1"),
        Datum("coins", "Int", "2"),
        MakeNode("Other", {{"Name", "Other"}, {"Type", "Int"}}),
    }));
    EXPECT_EQ(data.data.count, 1u);
    GenericData value;
    ASSERT_TRUE(data.GetDatum(NHashedString("COINS"), value));
    EXPECT_EQ(value.data.intValue, 2);
    // The empty saved node changes nothing.
    data.ReadDef(NDefFileNode::GetDummyNode());
    EXPECT_EQ(data.data.count, 1u);
}

TEST(DataComponentTest, ArithmeticFollowsTheDatumsType)
{
    struct Case {
        const char* name;
        GenericData datum;
        GenericData value;
        int sign;
        bool changed;
        GenericData expected;
    };
    // A default GenericData, which is untyped.
    const GenericData untyped;
    const Case cases[] = {
        {"Int 40 + Int 2", GenericData::MakeInt(40), GenericData::MakeInt(2), 1, true, GenericData::MakeInt(42)},
        {"Int 40 - Int 2", GenericData::MakeInt(40), GenericData::MakeInt(2), -1, true, GenericData::MakeInt(38)},
        {"Int 40 + Float 0.5 adds its int field", GenericData::MakeInt(40), GenericData::MakeFloat(0.5f), 1, true,
         GenericData::MakeInt(40)},
        {"Float 1.5 + Int 1 adds its float field", GenericData::MakeFloat(1.5f), GenericData::MakeInt(1), 1, true,
         GenericData::MakeFloat(1.5f)},
        {"Float 1.5 - Float 0.5", GenericData::MakeFloat(1.5f), GenericData::MakeFloat(0.5f), -1, true,
         GenericData::MakeFloat(1.0f)},
        {"Int wraps upwards", GenericData::MakeInt(INT32_MAX), GenericData::MakeInt(1), 1, true,
         GenericData::MakeInt(INT32_MIN)},
        {"Int wraps downwards", GenericData::MakeInt(INT32_MIN), GenericData::MakeInt(1), -1, true,
         GenericData::MakeInt(INT32_MAX)},
        {"a String has no sum", GenericData(NString("a")), GenericData::MakeInt(1), 1, false,
         GenericData(NString("a"))},
        {"a Bool has no sum", GenericData::MakeBool(true), GenericData::MakeBool(true), 1, false,
         GenericData::MakeBool(true)},
        {"an untyped datum has no sum", untyped, GenericData::MakeInt(1), -1, false, untyped},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        NDataComponent data;
        const NHashedString name("Value");
        data.AddDatum(name);
        ASSERT_TRUE(data.SetDatum(name, row.datum));
        // The sign picks between AddToDatum and SubtractFromDatum; the value is always given as a
        // positive amount.
        const bool answered = row.sign > 0 ? data.AddToDatum(name, row.value) : data.SubtractFromDatum(name, row.value);
        EXPECT_EQ(answered, row.changed);
        GenericData value;
        ASSERT_TRUE(data.GetDatum(name, value));
        // Every field is compared, not only the one for the type, so a write to the wrong field
        // would show.
        EXPECT_EQ(value.type, row.expected.type);
        EXPECT_EQ(value.data.intValue, row.expected.data.intValue);
        EXPECT_EQ(value.data.floatValue, row.expected.data.floatValue);
        EXPECT_EQ(value.data.boolValue, row.expected.data.boolValue);
        EXPECT_STREQ(value.data.stringValue.c_str(), row.expected.data.stringValue.c_str());
    }

    // Missing datums are neither set nor changed, and set never creates.
    NDataComponent data;
    EXPECT_FALSE(data.SetDatum(NHashedString("Missing"), GenericData::MakeInt(1)));
    EXPECT_FALSE(data.AddToDatum(NHashedString("Missing"), GenericData::MakeInt(1)));
    EXPECT_FALSE(data.SubtractFromDatum(NHashedString("Missing"), GenericData::MakeInt(1)));
    // None of the three calls on a missing name created a datum.
    EXPECT_EQ(data.data.count, 0u);
    // A set replaces the type as well.
    data.AddDatum(NHashedString("Speed"));
    data.SetDatum(NHashedString("Speed"), GenericData::MakeInt(3));
    // Setting a Float over an Int replaces the type instead of converting the value.
    data.SetDatum(NHashedString("Speed"), GenericData::MakeFloat(0.5f));
    GenericData value;
    data.GetDatum(NHashedString("Speed"), value);
    EXPECT_EQ(value.type, GenericData::TYPE_FLOAT);
}

TEST(DataComponentTest, DatumsSaveInNameIdOrder)
{
    // Declared with the higher name id first, so declaration order and id
    // order differ.
    const bool aFirst = NHashedString("DatumOrderA") < NHashedString("DatumOrderB");
    const char* lower = aFirst ? "DatumOrderA" : "DatumOrderB";
    const char* higher = aFirst ? "DatumOrderB" : "DatumOrderA";
    NDataComponent data;
    data.ReadDef(DataNode({Datum(higher, "Int", "1"), Datum(lower, "Int", "2")}));
    NDefFileNode saved;
    data.Serialize(saved);
    ASSERT_EQ(saved.children.count, 2u);
    EXPECT_EQ(KeyText(saved.children[0], "Name"), lower);
    // The save lists the lower id first even though it was declared second.
    EXPECT_EQ(KeyText(saved.children[1], "Name"), higher);
}

// The owner's overrides: the set override answers for "Progress" only.
std::vector<std::string> gOverrideCalls;
std::vector<std::string> gNotified;

// Records every call and answers only for "Progress"; for any other name it returns false, so the
// value goes into the map.
bool SetProgress(NHandle, NHashedString name, const GenericData&)
{
    gOverrideCalls.push_back(NameText(name));
    return name == NHashedString("Progress");
}

// Answers 99 for "Progress" and leaves every other name to the map.
bool GetProgress(NHandle, NHashedString name, GenericData& out)
{
    if (name != NHashedString("Progress"))
        return false;
    out = GenericData::MakeInt(99);
    return true;
}

// Records the name of each datum that is set.
void Notify(NEntity*, NHashedString name)
{
    gNotified.push_back(NameText(name));
}

TEST(DataComponentTest, AnOverrideThatAnswersLeavesTheMapAloneButNotifies)
{
    gOverrideCalls.clear();
    gNotified.clear();
    NEntity entity;
    NDataComponent* data = entity.AddComponent<NDataComponent>();
    // The owner is a separate entity held through a handle, so it can be destroyed partway through
    // the test.
    auto owner = std::make_unique<NEntity>();
    data->setOverride = SetProgress;
    data->getOverride = GetProgress;
    data->changeNotify = Notify;
    data->overrideOwner = owner->GetHandle();

    data->AddDatum(NHashedString("Progress"));
    data->AddDatum(NHashedString("Coins"));
    EXPECT_TRUE(data->SetDatum(NHashedString("Progress"), GenericData::MakeInt(5)));
    EXPECT_TRUE(data->SetDatum(NHashedString("Coins"), GenericData::MakeInt(5)));
    // The override took "Progress", so its map entry stays untyped, while "Coins" is stored with
    // 5.
    EXPECT_EQ(data->data[NHashedString("Progress")].type, GenericData::TYPE_NONE) << "the map was left alone";
    EXPECT_EQ(data->data[NHashedString("Coins")].data.intValue, 5);
    GenericData value;
    ASSERT_TRUE(data->GetDatum(NHashedString("Progress"), value));
    EXPECT_EQ(value.data.intValue, 99);
    // Both sets notify, in order, whether the override or the map took the value.
    EXPECT_EQ(gNotified, (std::vector<std::string>{"Progress", "Coins"}));

    // Once the owner is gone the overrides are ignored.
    owner.reset();
    gOverrideCalls.clear();
    EXPECT_TRUE(data->SetDatum(NHashedString("Progress"), GenericData::MakeInt(7)));
    EXPECT_TRUE(gOverrideCalls.empty());
    EXPECT_EQ(data->data[NHashedString("Progress")].data.intValue, 7);
    ASSERT_TRUE(data->GetDatum(NHashedString("Progress"), value));
    EXPECT_EQ(value.data.intValue, 7);
}

}  // namespace
