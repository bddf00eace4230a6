// Text substitution on a provider linked to the player's consumer: bracket
// spans from the speaker's, the consumer's and the player's data and from the
// string tables, brace spans with glyphs and control bindings, and formats
// from data that are refused (fixtures/Substitution.xml).

#include <string>

#include <gtest/gtest.h>

#include "engine/dialogue/tests/DialogTestSupport.h"

namespace {

class DialogSubstitutionTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        player = BuildPlayer();
        CacheDefinitions("Substitution.xml");
        speaker = Build("Speaker.ydd")->GetComponent<NDialogProviderComponent>();
        ASSERT_NE(speaker, nullptr);
        speaker->consumer = player->GetHandle();
    }

    std::string Substituted(NDialogProviderComponent* provider, const char* text)
    {
        NString result(text);
        provider->SubstituteDialogVars(result);
        return Bytes(result);
    }

    NDialogConsumerComponent* player = nullptr;
    NDialogProviderComponent* speaker = nullptr;
};

TEST_F(DialogSubstitutionTest, SpansBecomeValuesTextsGlyphsAndBindings)
{
    const std::string glyph = GlyphBytes("ui", "s_b");
    const std::string unmapped =
        NLocMgr::GetInstance()->GetString(NHashedString("TestDialog"), NHashedString(), NHashedString("Unmapped")).c_str();
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        // Spans and their ends.
        {"a [b", "a [b"},
        {"[Coins] then [b", "5 then [b"},
        {"no spans", "no spans"},
        // Integers.
        {"[7:roman] and [0:roman].", "VII and ."},
        {"[Coins:%03d]/[Coins]", "005/5"},
        {"[Coins:%%%+d%%] [Coins:%-4x|]", "%+5% 5   |"},
        {"[-4]", "-4"},
        // Floats.
        {"[PlayTime:time]", "1:02:05"},
        {"[PlayTime:TIME]", "1:02:05"},
        {"[PlayTime]", "3725.000000"},
        {"[2.5:%.2f]", "2.50"},
        // Booleans, strings and names.
        {"[Happy] [Sad] [TRUE]", "true false true"},
        {"['quoted text']", "quoted text"},
        {"[Kind]", "Baker"},
        // Found nowhere, or of a kind without text.
        {"[smcubes]", "['smcubes' not found]"},
        {"[Where]", "['Where' not found]"},
        // The consumer's data, then the player's.
        {"[Name] has [Lives]", "Ada has 3"},
        // Strings through the loc-proxy.
        {"[Greeting:loc]! [Greeting:LOC]", "Good morning! Good morning"},
        {"[Unmapped:loc]", unmapped},
        // A replacement is not read again for brackets; its braces are expanded.
        {"[Title]", "[Coins] Return"},
        // Braces.
        {"{img:ui:s_b}", glyph},
        {"<{img:ui}>", "<>"},
        {"{Menus:Accept} to go on", "Return to go on"},
        {"<{Menus:Nothing}{Nowhere:Accept}{NoColon}>", "<>"},
        {"{Menus:Accept", "{Menus:Accept"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Substituted(speaker, row.text), row.expected);
    }
}

TEST_F(DialogSubstitutionTest, FormatsFromDataAreUsedOnlyWhenTheyHoldOneConversionOfTheValuesKind)
{
    struct Case {
        const char* text;
        const char* format;
    };
    const Case refused[] = {
        {"[Coins:%n]", "%n"},       {"[Coins:%s]", "%s"},         {"[Coins:%d%d]", "%d%d"},
        {"[Coins:%*d]", "%*d"},     {"[Coins:%ld]", "%ld"},       {"[Coins:%1000d]", "%1000d"},
        {"[Coins:%.1000d]", "%.1000d"}, {"[Coins:%f]", "%f"},     {"[Coins:coins]", "coins"},
        {"[Coins:time]", "time"},   {"[PlayTime:%d]", "%d"},      {"[PlayTime:%.2f%%%f]", "%.2f%%%f"},
        {"[Coins:%]", "%"},
    };
    for (const Case& row : refused) {
        SCOPED_TRACE(row.text);
        LogCapture log;
        const std::string key = row.text[1] == 'C' ? "Coins" : "PlayTime";
        EXPECT_EQ(Substituted(speaker, row.text), "['" + key + "' not found]");
        EXPECT_EQ(log.CountLinesWith({"Speaker", row.format}), 1);
    }

    // "time" takes only values an integer can hold.
    for (const char* text : {"[Broken:time]", "[Forever:time]"}) {
        SCOPED_TRACE(text);
        LogCapture log;
        const std::string key = text[1] == 'B' ? "Broken" : "Forever";
        EXPECT_EQ(Substituted(speaker, text), "['" + key + "' not found]");
        EXPECT_EQ(log.CountLinesWith({"Speaker", "time"}), 1);
    }

    // A "DialogHints" format that is no single integer conversion gives way
    // to the built-in one.
    NLocMgr* loc = NLocMgr::GetInstance();
    ASSERT_TRUE(loc->ReplaceInString(NHashedString("General"), NHashedString("DialogHints"), NHashedString("Minutes"),
                                     "%02d:", "%s:"));
    LogCapture log;
    EXPECT_EQ(Substituted(speaker, "[PlayTime:time]"), "1:02:05");
    EXPECT_EQ(log.CountLinesWith({"DialogHints", "Minutes", "%s:"}), 1);
    loc->ClearOverrides();
}

TEST_F(DialogSubstitutionTest, WithoutALinkedConsumerOrALocProxyThePlaceholdersStay)
{
    speaker->consumer = NHandle();
    EXPECT_EQ(Substituted(speaker, "[Coins] {img:ui:s_b} [7:roman] [unclosed"),
              "[Coins] " + GlyphBytes("ui", "s_b") + " [7:roman] [unclosed");

    NDialogProviderComponent* mute = Build("Mute.ydd")->GetComponent<NDialogProviderComponent>();
    ASSERT_NE(mute, nullptr);
    mute->consumer = player->GetHandle();
    EXPECT_EQ(Substituted(mute, "[Greeting:loc] [Coins]"), "['Greeting' not found] 1");
}

}  // namespace
