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

#include "engine/audio/AudioMgr.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/dialogue/DialogProviderComponent.h"
#include "engine/entities/ComponentRegistry.h"
#include "engine/entities/DataComponent.h"
#include "engine/shell/EngineComponents.h"
#include "engine/shell/EngineScriptCommands.h"
#include "engine/entities/tests/EntityTestSupport.h"
#include "engine/foundation/DefMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/foundation/Steamworks.h"
#include "engine/foundation/TickMgr.h"
#include "engine/menus/MenuMgr.h"
#include "engine/renderer/Font.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/DataFolderTestSupport.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/Subroutine.h"
#include "engine/shell/tests/ShellTestSupport.h"

// The string files of the test conversations, from the mounted fixtures (and
// the engine's strings for "General").
inline void LoadDialogTestStrings()
{
    NLocMgr* loc = NLocMgr::GetInstance();
    for (const char* file : {"General.txt", "TestDialog.txt", "Extra.txt", "Input.txt", "BoxDialog.txt"})
        loc->AddStringFile(file);
    loc->SetDefaultPath("", false);
}

// The engine's component words; ClearDialogTestRegistries takes them away.
inline void RegisterEngineComponentWords()
{
    RegisterComponentCreator(CreateEngineComponentByName);
}

// The test action slots, then the engine's script commands ("initdialog"),
// as the game object's start-up registers them.
inline void RegisterDialogTestHandlers()
{
    RegisterTestActionSlots();
    RegisterLogicActionHandler(RunEngineScriptCommand);
}

// The slots emptied and every creator and handler gone, as the test found
// them.
inline void ClearDialogTestRegistries()
{
    ClearTestActionSlots();
    ClearComponentCreators();
}

// Puts every definition of an XML file into the definition cache under its
// element's name plus ".ydd", as if read from a ".ydd" file.
inline void CacheDialogDefinitions(const char* xmlFile)
{
    NDefFileNode file;
    BuildDefFileNodeFromXML(file, xmlFile);
    ASSERT_GT(file.children.count, 0u) << xmlFile;
    for (uint32_t i = 0; i < file.children.count; ++i) {
        const std::string name = std::string(NameText(file.children[i].name)) + ".ydd";
        NDefMgr::GetInstance()->cache.insert(NDefFile(file.children[i]), NHashedString(name.c_str()));
    }
}

// Dialogue lines that name no file come from "TestDialog"; the dialogue box
// draws in the font the test chooses; the box's sound cues are noted.
class DialogTestGame : public LogicTestGame {
public:
    NHashedString GetDialogLocFilename() override { return NHashedString("TestDialog"); }
    NFont* GetDefaultInGameFont() override { return inGameFont; }
    void PlayDialogAudio(DialogAudioCue cue) override { cues.push_back(int(cue)); }

    NFont* inGameFont = nullptr;
    std::vector<int> cues;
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
        LoadDialogTestStrings();

        PrepareTokenizer();
        RegisterEngineComponentWords();
        RegisterDialogTestHandlers();

        NControlConfig* controls = NControlConfig::GetInstance();
        controls->AddGroup(NHashedString("Menus"), false, true, true, false);
        controls->AddControl(NHashedString("Menus"), NHashedString("Accept"), false);
        controls->AddBinding(NHashedString("Menus"), NHashedString("Accept"), NDefinedInput::Button(1, 40));
    }

    void TearDown() override
    {
        ClearDialogTestRegistries();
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

    static void CacheDefinitions(const char* xmlFile) { CacheDialogDefinitions(xmlFile); }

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

// A font whose every printable ASCII character, and the guillemet, is 8
// units wide: measures a test can work out by hand.
class FixedFont : public NFont {
public:
    explicit FixedFont(int lineHeight)
    {
        metrics[0] = uint32_t(lineHeight);
        NFontMapping glyph;
        glyph.width = 8.0f;
        for (unsigned short code = 0x20; code <= 0x7E; ++code)
            glyphs.insert(glyph, code);
        glyphs.insert(glyph, 0xBB);
    }
};

// The dialogue box over whole frame begins of the run loop, timed by the
// test's clock: the engine time step is the real frame time, the game time
// step follows the time scales. The player of Baker.xml listens; the box
// draws in the font the test gives the game.
class DialogFrameTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        game->SetFrameClock(&clock);
        game->SetStartupThrottleReached(true);
        game->fixedEngineFPS = 0.0f;
        game->fixedGameFPS = 0.0f;
        game->minGameFPS = 0.0f;
        game->UpdateFrameRateSteps();
        NInputHandler::GetInstance()->SetStateSource(&keys);
        listener = BuildPlayer();
        CacheDefinitions("Box.xml");
    }

    void TearDown() override
    {
        NInputHandler::GetInstance()->SetStateSource(nullptr);
        entities.clear();
        font.reset();
        NMenuMgr::DestroyInstance();
        NSubroutineMgr::DestroyInstance();
        if (NAudioMgr* audio = NAudioMgr::PeekInstance()) {
            audio->UnloadAllSounds();
            audio->Shutdown();
        }
        NAudioMgr::DestroyInstance();
        NSteamworks::DestroyInstance();
        NInputHandler::DestroyInstance();
        NRenderer::DestroyInstance();
        NTickableManager::DestroyInstance();
        DialogTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // The box draws in this font; lineSpacing as the game's font has it.
    void UseFont(NFont* newFont, float lineSpacing)
    {
        font.reset(newFont);
        font->lineSpacing = lineSpacing;
        game->inGameFont = newFont;
    }

    // The speaker of a definition of Box.xml, linked to the listener.
    NDialogProviderComponent* Talk(const char* definition)
    {
        NDialogProviderComponent* speaker = Build(definition)->GetComponent<NDialogProviderComponent>();
        EXPECT_NE(speaker, nullptr) << definition;
        if (speaker == nullptr)
            return nullptr;
        speaker->consumer = listener->GetHandle();
        speaker->StartDialog();
        listener->SetProvider(speaker);
        return speaker;
    }

    // One frame begin of seconds of real time, then what the player does
    // every frame: the typewriter, then the box. The fonts' queues empty at
    // the frame begin, so the queue holds this frame's strings.
    void Frame(float seconds, int placement = 0)
    {
        clock.nextDelta = seconds;
        game->BeginFrame();
        listener->UpdateTypewriter();
        listener->DrawDialogBox(placement);
    }

    // The strings queued this frame, without their shadows.
    struct Queued {
        std::string text;
        float x, y, wrapWidth, heightLimit;
    };
    std::vector<Queued> QueuedStrings() const
    {
        std::vector<Queued> strings;
        // Each shadowed string is its shadow, then itself.
        for (uint32_t i = 1; i < font->queue.count; i += 2) {
            const NFont::QueuedString& entry = font->queue[i];
            strings.push_back({std::string(entry.text, size_t(entry.byteLength)), entry.x, entry.y, entry.wrapWidth,
                               entry.wrapHeight});
        }
        return strings;
    }

    ManualClock clock;
    CompleteInputState keys;
    NDialogConsumerComponent* listener = nullptr;
    std::unique_ptr<NFont> font;
};
