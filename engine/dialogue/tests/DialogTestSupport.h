#pragma once
// What the dialogue tests share: a game object that names the dialogue string
// file and the player and logs to standard output; data sources with the
// test conversations and strings (tests/fixtures) and the engine's own
// strings (content/engine/strings); entities built from the XML definitions
// through the definition cache and the engine's component words; and the
// link between a provider and the player's consumer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/tests/DataFolderTestSupport.h"
#include "engine/shell/ControlConfig.h"

// Dialogue lines that name no file come from "TestDialog".
class DialogTestGame : public LogicTestGame {
public:
    NHashedString GetDialogLocFilename() override { return NHashedString("TestDialog"); }
};

class DialogTest : public DataFolderTest {
protected:
    DialogTest() : DataFolderTest("/tmp/qv-dialogue-XXXXXX", QV_TEST_FIXTURES) {}

    void SetUp() override
    {
        DataFolderTest::SetUp();
        // The log file goes below the temporary folder.
        savedVariables.Save("HOME");
        savedVariables.Save("XDG_DATA_HOME");
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        NStreamMgr::GetInstance()->AddFolder(kEngineStrings);

        game = std::make_unique<DialogTestGame>();
        game->SetDoLogging(true);
        NLocMgr* loc = NLocMgr::GetInstance();
        for (const char* file : {"General.txt", "TestDialog.txt", "Extra.txt", "Input.txt"})
            loc->AddStringFile(file);
        loc->SetDefaultPath("", false);

        PrepareTokenizer();
        static bool creatorRegistered = false;
        if (!creatorRegistered) {
            creatorRegistered = true;
            RegisterComponentCreator(CreateEngineComponentByName);
        }
        RegisterTestActionSlots();

        NControlConfig* controls = NControlConfig::GetInstance();
        controls->AddGroup(NHashedString("Menus"), false, true, true, false);
        controls->AddControl(NHashedString("Menus"), NHashedString("Accept"), false);
        controls->AddBinding(NHashedString("Menus"), NHashedString("Accept"), NDefinedInput::Button(1, 40));
    }

    void TearDown() override
    {
        ClearTestActionSlots();
        entities.clear();
        NControlConfig::DestroyInstance();
        NDefMgr::DestroyInstance();
        NLocMgr::DestroyInstance();
        game.reset();
        NLogger::DestroyInstance();
        NStringMgr::GetInstance()->FreeTempStrings();
        savedVariables.Restore();
        DataFolderTest::TearDown();
    }

    // Puts every definition of an XML file into the definition cache under
    // its element's name plus ".ydd", as if read from a ".ydd" file.
    static void CacheDefinitions(const char* xmlFile)
    {
        NDefFileNode file;
        BuildDefFileNodeFromXML(file, xmlFile);
        ASSERT_GT(file.children.count, 0u) << xmlFile;
        for (uint32_t i = 0; i < file.children.count; ++i) {
            const std::string name = std::string(NameText(file.children[i].name)) + ".ydd";
            NDefMgr::GetInstance()->cache.insert(NDefFile(file.children[i]), NHashedString(name.c_str()));
        }
    }

    // A new entity built from a cached definition, owned by the test.
    NEntity* Build(const char* definitionName)
    {
        entities.push_back(std::make_unique<NEntity>());
        NEntity* entity = entities.back().get();
        BuildComponentsFromDef(entity, NHashedString(definitionName));
        return entity;
    }

    // The player from "Baker.xml", known to the game as the player.
    NDialogConsumerComponent* BuildPlayer()
    {
        CacheDefinitions("Baker.xml");
        NEntity* player = Build("Player.ydd");
        game->player = player->GetHandle();
        return player->GetComponent<NDialogConsumerComponent>();
    }

    // Links and starts as the engine does: consumer handle, start, provider.
    static bool Link(NDialogProviderComponent* provider, NDialogConsumerComponent* consumer)
    {
        provider->consumer = consumer->GetHandle();
        const bool started = provider->StartDialog();
        consumer->provider = provider->GetHandle();
        return started;
    }

    static std::vector<std::string> OptionTexts(const NDialogProviderComponent& provider)
    {
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < provider.options.count; ++i)
            texts.push_back(provider.options[i].text.c_str());
        return texts;
    }

    // The bytes of an inline glyph of that set and glyph name.
    static std::string GlyphBytes(const char* set, const char* glyph)
    {
        const NString escape = (std::string("<img>") + set + ":" + glyph + "<img>").c_str();
        const NString parsed = escape.ParseImageMarkup();
        return std::string(parsed.c_str(), size_t(parsed.Length()));
    }

    static std::string Bytes(const NString& text) { return std::string(text.c_str(), size_t(text.Length())); }

    static constexpr const char* kEngineStrings = QV_SOURCE_DIR "/content/engine/strings/";

    std::unique_ptr<DialogTestGame> game;
    std::vector<std::unique_ptr<NEntity>> entities;
    qvtest::SavedVariables savedVariables;
};

// The log lines written while it lives, from standard output.
class LogCapture {
public:
    LogCapture() { testing::internal::CaptureStdout(); }
    ~LogCapture()
    {
        if (!taken)
            testing::internal::GetCapturedStdout();
    }

    // Lines holding every one of the texts.
    int CountLinesWith(std::initializer_list<const char*> texts)
    {
        if (!taken) {
            output = testing::internal::GetCapturedStdout();
            taken = true;
        }
        int count = 0;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            const std::string line = output.substr(start, end - start);
            bool all = true;
            for (const char* text : texts)
                all = all && line.find(text) != std::string::npos;
            count += all ? 1 : 0;
            start = end + 1;
        }
        return count;
    }

private:
    std::string output;
    bool taken = false;
};
