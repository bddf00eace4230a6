// Language listeners: registration for a listener's life, notification order,
// and the cached prompt text of a control that follows the device in use and
// the language.

#include <string>
#include <vector>

#include "engine/entities/CachedControlString.h"
#include "engine/foundation/Core.h"
#include "engine/foundation/LangMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/StreamMgr.h"
#include "engine/shell/tests/HashedNameSupport.h"
#include "engine/shell/tests/InputTestSupport.h"

namespace {

using qvtest::Name;

class RecordingListener : public NLangSens {
public:
    RecordingListener(std::vector<int>& log, int id) : calls(log), listenerId(id) {}
    void OnLanguageChanged() override { calls.push_back(listenerId); }
    std::vector<int>& calls;
    int listenerId;
};

TEST(LangMgr, ListenersAreToldInRegistrationOrderForAsLongAsTheyLive)
{
    std::vector<int> calls;
    {
        RecordingListener first(calls, 1);
        auto* second = new RecordingListener(calls, 2);
        RecordingListener third(calls, 3);
        EXPECT_EQ(NLangMgr::GetInstance()->GetListeners().count, 3u);
        NLangMgr::GetInstance()->NotifyLanguageChanged();
        EXPECT_EQ(calls, std::vector<int>({1, 2, 3}));

        delete second;
        calls.clear();
        NLangMgr::GetInstance()->NotifyLanguageChanged();
        EXPECT_EQ(calls, std::vector<int>({1, 3}));

        // Removing an absent listener changes nothing; adding twice is allowed.
        NLangMgr::GetInstance()->RemoveListener(nullptr);
        NLangMgr::GetInstance()->AddListener(&first);
        calls.clear();
        NLangMgr::GetInstance()->NotifyLanguageChanged();
        EXPECT_EQ(calls, std::vector<int>({1, 3, 1}));
        NLangMgr::GetInstance()->RemoveListener(&first);
    }
    EXPECT_EQ(NLangMgr::GetInstance()->GetListeners().count, 0u);

    // A listener that outlives the notifier goes quietly.
    auto* late = new RecordingListener(calls, 4);
    NLangMgr::DestroyInstance();
    delete late;
    EXPECT_EQ(NLangMgr::PeekInstance(), nullptr);
}

// Prompts over the "Input" strings of a fixture folder; a second folder
// stands in for another language's tables.
class PromptTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ASSERT_EQ(NCore::PeekInstance(), nullptr);
        NCore::SetInstance(&core);
        Mount(kEnglish);
        config = NControlConfig::GetInstance();
        config->AddGroup(Name("Menus"), false, false, true, false);
        config->AddControl(Name("Menus"), Name("Accept"), false);
        config->AddControl(Name("Menus"), Name("Unbound"), false);
        config->AddBinding(Name("Menus"), Name("Accept"), NDefinedInput::Button(1, 4));
        config->AddBinding(Name("Menus"), Name("Accept"), NDefinedInput::Button(4, 0));
    }

    void TearDown() override
    {
        NStreamMgr::GetInstance()->RemoveFolder(mounted);
        NLocMgr::DestroyInstance();
        NLangMgr::DestroyInstance();
        NCore::SetInstance(nullptr);
        InputTest::TearDown();
    }

    // Makes folder the one source of the string tables and reloads them.
    void Mount(const char* folder)
    {
        if (mounted != nullptr)
            NStreamMgr::GetInstance()->RemoveFolder(mounted);
        mounted = folder;
        NStreamMgr::GetInstance()->AddFolder(folder);
        NLocMgr::DestroyInstance();
        NLocMgr::GetInstance()->AddStringFile("Input.txt");
        NLocMgr::GetInstance()->SetDefaultPath("", false);
    }

    void Press(const CompleteInputState& state, float time)
    {
        handler->UpdateFromState(state, 0.1f);
        config->Update(NControlConfig::kEnginePass, 0.1f, time);
    }

    static constexpr const char* kEnglish = QV_TEST_FIXTURES "/loc/";
    static constexpr const char* kOther = QV_TEST_FIXTURES "/loc2/";
    NCore core;
    const char* mounted = nullptr;
    NControlConfig* config = nullptr;
};

TEST_F(PromptTest, APromptRebuildsOnlyWhenTheShownBindingOrTheLanguageChanges)
{
    AttachVirtualPads();
    NCachedControlString prompt;
    prompt.groupName = Name("Menus");
    prompt.controlName = Name("Accept");
    prompt.bracketed = true;
    config->ResetActiveInputCategory();
    ASSERT_EQ(config->GetActiveInputCategory(), 1u);

    bool rebuilt = false;
    EXPECT_STREQ(prompt.GetString(&rebuilt).c_str(), "[A]");
    EXPECT_TRUE(rebuilt);
    EXPECT_STREQ(prompt.GetString(&rebuilt).c_str(), "[A]");
    EXPECT_FALSE(rebuilt);

    // A controller button after the keyboard: the glyph, without brackets.
    SelectController();
    CompleteInputState pressed = ControllerAtRest();
    pressed.controllerButtons[0].down = 1;
    Press(ControllerAtRest(), 1.0f);
    Press(pressed, 2.0f);
    ASSERT_EQ(config->GetActiveInputCategory(), 2u);
    const NString& glyph = prompt.GetString(&rebuilt);
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(glyph, NString("<img>Xbox:A<img>").ParseImageMarkup());
    ASSERT_EQ(glyph.Length(), NString::kGlyphEscapeLength);
    EXPECT_EQ((unsigned char)glyph.c_str()[0], NString::kGlyphEscapeByte);

    // Back to the keyboard, then another language: the same binding rebuilds
    // only once told.
    Press(KeysDown({4}), 3.0f);
    EXPECT_STREQ(prompt.GetString(&rebuilt).c_str(), "[A]");
    EXPECT_TRUE(rebuilt);
    Mount(kOther);
    EXPECT_STREQ(prompt.GetString(&rebuilt).c_str(), "[A]");
    EXPECT_FALSE(rebuilt);
    NLangMgr::GetInstance()->NotifyLanguageChanged();
    EXPECT_STREQ(prompt.GetString(&rebuilt).c_str(), "[Touche A]");
    EXPECT_TRUE(rebuilt);
    EXPECT_STREQ(prompt.GetString().c_str(), "[Touche A]");

    // A control without bindings shows nothing and never reports a change.
    NCachedControlString empty;
    empty.groupName = Name("Menus");
    empty.controlName = Name("Unbound");
    EXPECT_TRUE(empty.GetString(&rebuilt).IsEmpty());
    EXPECT_FALSE(rebuilt);

    // A plain prompt of the same key has no brackets.
    NCachedControlString plain;
    plain.groupName = Name("Menus");
    plain.controlName = Name("Accept");
    EXPECT_STREQ(plain.GetString().c_str(), "Touche A");
}

// A prompt may outlive the control configuration (the shutdown destroys the
// configuration after the pages): it then shows its control unbound.
TEST_F(PromptTest, APromptThatOutlivesTheConfigurationShowsItsControlUnbound)
{
    NCachedControlString prompt;
    prompt.groupName = Name("Menus");
    prompt.controlName = Name("Accept");
    prompt.bracketed = true;
    config->ResetActiveInputCategory();
    ASSERT_STREQ(prompt.GetString().c_str(), "[A]");

    NControlConfig::DestroyInstance();
    config = nullptr;
    bool rebuilt = false;
    EXPECT_STREQ(prompt.GetString(&rebuilt).c_str(), "[]");
    EXPECT_TRUE(rebuilt);
    EXPECT_STREQ(prompt.GetString(&rebuilt).c_str(), "[]");
    EXPECT_FALSE(rebuilt);
}

}  // namespace
