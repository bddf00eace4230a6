// The video, brightness, language and about pages on a real window and GL
// context with the engine's passes, content pack, menu font and strings, and
// a temporary per-user folder: Yes on the video page resizes the window,
// stores the "Video" values and the menus still draw after the renderer's
// reset; the calibration picture shows only while its page is on top; the
// language list with one extra language, its greeting, choosing it and
// English again, and the export of the string files; the about page.

#include <sys/stat.h>

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/entities/CachedControlString.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/LangMgr.h"
#include "engine/foundation/LocMgr.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/LanguageMenus.h"
#include "engine/menus/MenuMaterials.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/OptionsMenus.h"
#include "engine/menus/TitleMenus.h"
#include "engine/menus/VideoMenus.h"
#include "engine/menus/tests/MenuTestSupport.h"
#include "engine/renderer/Mesh.h"
#include "engine/shell/ConfigFile.h"
#include "engine/shell/ControlConfig.h"

namespace {

// Reads the whole file as bytes; a file that does not open yields an empty string, so a search of
// it below fails its check instead of crashing.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces the file's contents with the text byte for byte, with no newline conversion, so the
// "\r\n" line ends written below reach the file as given.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Adds the engine's string tables to the content window fixture, so the settings pages show their
// real texts. Teardown removes the pages, tables, config values and language state before the
// window goes.
class SettingsWindowTest : public menutest::MenuContentWindowTest {
protected:
    void SetUp() override
    {
        MenuContentWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The string files are registered before any page is built, so every page the tests open
        // finds its texts in the tables.
        game->AddLocStringFiles();
        // Both forms of the default path are set to empty, as the EngineStringsTest fixture does.
        NLocMgr::GetInstance()->SetDefaultPath("", true);
        NLocMgr::GetInstance()->SetDefaultPath("", false);
    }

    void TearDown() override
    {
        // The pages hold texts, so they go before the string tables; config values and language
        // state are cleared so the next test starts from the defaults.
        NMenuMgr::DestroyInstance();
        NLocMgr::DestroyInstance();
        NConfigFile::Clear();
        NLangMgr::DestroyInstance();
        MenuContentWindowTest::TearDown();
    }

    // Updates a second apart: whatever was asked runs through its fades.
    void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            now += 1.0f;
            menus->Update(now);
        }
    }

    // The manager takes the event code by address; any change it makes through that address is
    // lost with the local.
    void Send(int code) { menus->SendMenuEvent(&code, nullptr); }

    // Selects the row by index on the top page, accepts it and lets every page it opens or closes
    // run its fades, so the next step sees a settled stack.
    void Accept(int32_t index)
    {
        menus->GetTopMenu()->SetSelection(index);
        Send(MenuEvent_Accept);
        Settle();
    }

    // Returns the per-user localization folder as GetUserFolderPath fills it, or an empty string
    // when that fails. Callers append a name straight onto it, so the path already ends in a
    // separator.
    std::string LocalizationFolder() const
    {
        char folder[kMaxPathBufferSize];
        if (!GetUserFolderPath(folder, sizeof(folder), game->GetLocalAppDataPathName(),
                               game->GetLocalizationFolderName(), true))
            return std::string();
        return folder;
    }

    // The back buffer's bottom-left width x height, RGBA, after an update
    // and a draw of every pass.
    std::vector<uint8_t> Draw(int width, int height)
    {
        NFont* font = game->GetDefaultMenuFont();
        // The font queue is cleared before the update and again after the draw, so only this
        // update's texts are drawn and none stay queued for the next draw.
        font->ClearQueue();
        // Each draw moves the clock on one second, so a draw also advances any fade that is
        // running.
        now += 1.0f;
        menus->Update(now);
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->BeginScene();
        renderer->RenderStage(NHashedString());
        renderer->EndScene();
        font->ClearQueue();
        // Four bytes per RGBA pixel, sized in size_t so the product cannot overflow int.
        // glReadPixels counts rows from the bottom, and width and height must not exceed the back
        // buffer.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Pixels that the blue clear colour does not explain.
    int DrawAndCount(int width, int height)
    {
        const std::vector<uint8_t> pixels = Draw(width, height);
        int drawn = 0;
        // The clear colour (0, 0, 160) has a red of 0, so only drawn content with a red above 60
        // counts; content that is dark or pure blue adds nothing.
        for (size_t i = 0; i < pixels.size(); i += 4)
            drawn += pixels[i] > 60 ? 1 : 0;
        return drawn;
    }

    // The engine clock for this fixture's updates; it starts at zero in each test, and only Settle
    // and Draw move it on.
    float now = 0.0f;
};

// ---- Video and brightness -----------------------------------------------------------------

TEST_F(SettingsWindowTest, YesOnAWindowedSizeResizesTheWindowAndTheMenusStillDraw)
{
    // Registering the config variables puts their defaults back, so the fixture's window values
    // are applied again on the next line.
    game->registerConfigVars();
    // As the fixture set them; registering put the defaults back.
    Configure(kWidth, kHeight, kDesktopWidth, kDesktopHeight, false, false, false);
    // The list becomes three entries: the current size at index 0, then 400 x 300 and 640 x 480.
    // The page starts on index 0, as the check below expects.
    game->screenResolutions.setSize(0);
    for (const ScreenResolution& entry : {Res(kWidth, kHeight), Res(400, 300), Res(640, 480)})
        game->screenResolutions.push(entry);
    // With no page open only the blue clear is drawn, so no pixel passes the red test.
    EXPECT_EQ(DrawAndCount(kWidth, kHeight), 0) << "no page, no text";

    menus->OpenMenu(game->GetVideoMenu(), MenuNavigation_Forward);
    Settle();
    NDefaultVideoMenu* page = dynamic_cast<NDefaultVideoMenu*>(menus->GetTopMenu());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->resolutionIndex, 0);
    // Row 1 with Right moves the resolution one entry on, from the current size to 400 x 300,
    // which is the size checked after the answer.
    page->SetSelection(1);
    Send(MenuEvent_Right);
    page->SetSelection(0);
    // Back with the size changed asks for confirmation instead of closing the page, as the next
    // assertion checks.
    Send(MenuEvent_Back);
    Settle();
    ASSERT_NE(dynamic_cast<NDefaultConfirmationMenu*>(menus->GetTopMenu()), nullptr);
    // Yes applies the size and closes every page, so the stack is empty at once.
    Accept(NDefaultConfirmationMenu::Answer_Yes);
    EXPECT_TRUE(menus->IsEmpty());
    Settle();
    // The X server configures the window in its own time: read events until
    // SDL reports the new size (the deadline only ends a hang).
    int width = 0;
    int height = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (true) {
        SDL_PumpEvents();
        SDL_GetWindowSize(game->GetSDLWindow(), &width, &height);
        if ((width == 400 && height == 300) || std::chrono::steady_clock::now() > deadline)
            break;
        // A one-millisecond pause between polls keeps the loop from spinning.
        SDL_Delay(1);
    }
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    // The renderer's back buffer follows the new window size too.
    EXPECT_EQ(game->GetBackBufferWidth(), 400);
    const std::string path = folder.Path("Config.ini");
    // Writes every config value to the temporary folder, then searches the text for the three
    // entries the video page stored.
    ASSERT_TRUE(NConfigFile::Save(path.c_str()));
    const std::string config = ReadFile(path);
    EXPECT_NE(config.find("WidthWindowed: 400"), std::string::npos) << config;
    EXPECT_NE(config.find("HeightWindowed: 300"), std::string::npos) << config;
    EXPECT_NE(config.find("Fullscreen: false"), std::string::npos) << config;

    // After the reset the pages draw their texts and panels again.
    menus->OpenMenu(game->GetOptionsMenu(), MenuNavigation_Forward);
    Settle();
    // The window is now 400 x 300 (120000 pixels); more than 2000 pixels with red show that panels
    // and texts were drawn after the renderer's reset.
    EXPECT_GT(DrawAndCount(400, 300), 2000);
}

TEST_F(SettingsWindowTest, TheCalibrationPictureShowsOnlyWhileItsPageIsOnTop)
{
    // The page is built here but not yet opened; it already owns its calibration quad.
    NDefaultBrightnessMenu* page = static_cast<NDefaultBrightnessMenu*>(game->GetBrightnessMenu());
    ASSERT_NE(page->calibrationQuad, nullptr);
    NDefaultCalibrationMaterial* material = dynamic_cast<NDefaultCalibrationMaterial*>(page->calibrationQuad->material);
    ASSERT_NE(material, nullptr);
    const float aspect = material->GetImageAspectRatio();
    EXPECT_GT(aspect, 0.0f) << "the engine's calibration picture loaded";
    ASSERT_EQ(page->underlays.count, 2u);
    // The panel is the picture's aspect times 345.6 units plus 160 units; for example, an aspect
    // of 1.5 gives 518.4 + 160 = 678.4.
    EXPECT_NEAR(page->underlays[1]->width, aspect * 345.6f + 160.0f, 1e-2f);
    EXPECT_NEAR(page->underlays[1]->anchorY, 268.8f, 1e-3f);
    // While the page is off the stack, the picture stays hidden.
    EXPECT_FALSE(page->calibrationQuad->visible);

    menus->OpenMenu(page, MenuNavigation_Forward);
    Settle();
    EXPECT_TRUE(page->calibrationQuad->visible);
    // A question over it hides it; closing the question shows it again.
    menus->OpenMenu(game->GetConfirmationMenu(false), MenuNavigation_Forward);
    Settle();
    EXPECT_FALSE(page->calibrationQuad->visible);
    menus->CloseMenu(MenuNavigation_Back);
    Settle();
    EXPECT_EQ(menus->GetTopMenu(), page);
    EXPECT_TRUE(page->calibrationQuad->visible);
    // The picture's own pixels: a good part of the screen changes when it hides.
    const std::vector<uint8_t> shown = Draw(kWidth, kHeight);
    // Visibility is switched by hand between two draws, so the only difference between them is the
    // picture itself; it is restored before Back.
    page->calibrationQuad->visible = false;
    const std::vector<uint8_t> hidden = Draw(kWidth, kHeight);
    page->calibrationQuad->visible = true;
    int changed = 0;
    for (size_t i = 0; i < shown.size(); i += 4) {
        bool differs = false;
        for (size_t channel = 0; channel < 3; ++channel)
            differs = differs || std::abs(int(shown[i + channel]) - int(hidden[i + channel])) > 3;
        changed += differs ? 1 : 0;
    }
    // More than one pixel in twenty of the kWidth x kHeight window must change.
    EXPECT_GT(changed, kWidth * kHeight / 20);
    Send(MenuEvent_Back);
    Settle();
    EXPECT_TRUE(menus->IsEmpty());
}

// ---- Language -----------------------------------------------------------------------------

class LanguageWindowTest : public SettingsWindowTest {
protected:
    // Creates a language folder in the per-user localization folder with two string files.
    // Startup.txt holds the name shown in the list and a greeting whose "\n" escape becomes a line
    // break; Menus.txt replaces three menu texts. mkdir fails on an existing folder, so this runs
    // once per test.
    void AddLanguage()
    {
        const std::string language = LocalizationFolder() + "Zorbish";
        ASSERT_EQ(mkdir(language.c_str(), 0700), 0);
        WriteFile(language + "/Startup.txt", "Autoglottonym=Zorbi\r\nSplashText=Zo zo!\\nZorbi zorb.\r\n");
        WriteFile(language + "/Menus.txt", "[LanguageMenu]\r\nHelp=Zelp\r\nBack=Zack\r\n\r\n[TitleMenu]\r\n"
                                           "NewGame=Zew Zame\r\n");
    }

    // The current table's text for a key of the "Menus" file, copied into a string.
    std::string MenuText(const char* section, const char* key) const
    {
        return NLocMgr::GetInstance()->GetString(NHashedString("Menus"), NHashedString(section), NHashedString(key))
            .c_str();
    }

    // The panel counts as shown only when the underlay has a renderable and that renderable is
    // visible.
    bool GreetingPanelShown(const NDefaultLanguageMenu& page) const
    {
        return page.splashUnderlay->renderable != nullptr && page.splashUnderlay->renderable->visible;
    }
};

TEST_F(LanguageWindowTest, EachExtraLanguageAddsARowAndMovesTheColumnUpHalfARow)
{
    std::vector<float> englishRows;
    for (int languages = 0; languages < 2; ++languages) {
        SCOPED_TRACE(languages);
        if (languages == 1)
            AddLanguage();
        // Each call builds a new page from the languages present at that moment; the page is never
        // opened, so the test deletes it.
        NDefaultLanguageMenu* page = static_cast<NDefaultLanguageMenu*>(game->GetLanguageMenu());
        // English, the languages, the greeting, Help and Back.
        ASSERT_EQ(page->widgets.count, uint32_t(4 + languages));
        // Worked numbers: with no extra language, top = 384 - 64 - 36.4 x 5 x 0.5 = 229; with one,
        // 384 - 64 - 109.2 = 210.8.
        const float top = 384.0f - 64.0f - 36.4f * float(languages + 5) * 0.5f;
        englishRows.push_back(page->widgets[0]->anchorY);
        EXPECT_NEAR(page->widgets[0]->anchorY, top, 1e-3f);
        EXPECT_EQ(std::string(page->widgets[0]->text.c_str()), "English");
        if (languages == 1) {
            EXPECT_EQ(std::string(page->widgets[1]->text.c_str()), "Zorbi");
            EXPECT_NEAR(page->widgets[1]->anchorY, top + 36.4f, 1e-3f);
            EXPECT_EQ(page->widgets[1]->id, NHashedString("LANG_Zorbish"));
        }
        // With no extra language: label = 229 + 72.8 + 64 = 365.8, Help at 502.6 and Back one row
        // lower at 539.0.
        const float label = top + 36.4f * float(languages + 2) + 64.0f;
        EXPECT_NEAR(page->splashLabel->anchorY, label, 1e-3f);
        EXPECT_NEAR(page->widgets[2 + languages]->anchorY, label + 64.0f + 72.8f, 1e-3f);
        EXPECT_NEAR(page->widgets[3 + languages]->anchorY, label + 64.0f + 72.8f + 36.4f, 1e-3f);
        for (uint32_t i = 0; i < page->widgets.count; ++i)
            EXPECT_FLOAT_EQ(page->widgets[i]->anchorX, 512.0f);
        // The list, the greeting (as wide as the settings panels), the buttons.
        ASSERT_EQ(page->underlays.count, 3u);
        EXPECT_EQ(page->underlays[1], page->splashUnderlay);
        EXPECT_FLOAT_EQ(page->splashUnderlay->width, 960.0f);
        EXPECT_EQ(page->selectedIndex, 0);
        delete page;
    }
    // Half a row: 229 - 210.8 = 18.2, half of 36.4.
    EXPECT_NEAR(englishRows[0] - englishRows[1], 18.2f, 1e-3f);
}

TEST_F(LanguageWindowTest, TheGreetingShowsForTheLanguageOnly)
{
    AddLanguage();
    menus->OpenMenu(game->GetLanguageMenu(), MenuNavigation_Forward);
    Settle();
    NDefaultLanguageMenu* page = dynamic_cast<NDefaultLanguageMenu*>(menus->GetTopMenu());
    ASSERT_NE(page, nullptr);
    const struct {
        int32_t index;
        const char* greeting;
    } cases[] = {{0, ""}, {1, "Zo zo!\nZorbi zorb."}, {2, ""}, {1, "Zo zo!\nZorbi zorb."}, {3, ""}, {4, ""}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.index);
        page->SetSelection(row.index);
        Settle();
        EXPECT_EQ(std::string(page->splashLabel->text.c_str()), row.greeting);
        EXPECT_EQ(GreetingPanelShown(*page), row.greeting[0] != '\0');
    }
    // Revealed again: English is selected and the greeting follows.
    page->SetSelection(1);
    Settle();
    menus->OpenMenu(game->GetConfirmationMenu(false), MenuNavigation_Forward);
    Settle();
    menus->CloseMenu(MenuNavigation_Back);
    Settle();
    EXPECT_EQ(page->selectedIndex, 0);
    EXPECT_EQ(std::string(page->splashLabel->text.c_str()), "");
    EXPECT_FALSE(GreetingPanelShown(*page));
}

TEST_F(LanguageWindowTest, ChoosingALanguageSwitchesTheTextsAndBringsTheTitlePageBack)
{
    AddLanguage();
    // Controls and bindings exist, so the prompt can resolve the key bound to the console.
    game->CreateControls();
    game->SetUpDefaultControlBindings();
    NCachedControlString prompt;
    prompt.groupName = NHashedString("Utility");
    prompt.controlName = NHashedString("OpenConsole");
    prompt.bracketed = false;
    // The first call builds the prompt text; later calls report through rebuilt whether a language
    // change made it build again.
    prompt.GetString();
    // Set beforehand, so the check after the choice shows that switching language turns it off.
    NLocMgr::GetInstance()->testMode = true;

    menus->OpenMenu(game->GetTitleScreenMenu(false), MenuNavigation_Forward);
    Settle();
    menus->OpenMenu(game->GetOptionsMenu(), MenuNavigation_Forward);
    Settle();
    menus->OpenMenu(game->GetLanguageMenu(), MenuNavigation_Forward);
    Settle();
    // Row 1 is the added language.
    Accept(1);

    EXPECT_EQ(game->language, NHashedString("Zorbish"));
    EXPECT_FALSE(NLocMgr::GetInstance()->testMode);
    EXPECT_EQ(MenuText("LanguageMenu", "Help"), "Zelp");
    EXPECT_EQ(MenuText("LanguageMenu", "Export"), "Export") << "the default where the language has none";
    bool rebuilt = false;
    prompt.GetString(&rebuilt);
    EXPECT_TRUE(rebuilt) << "the language listeners were told";
    // Only a new title page, in the new language, scrolling in.
    ASSERT_EQ(menus->GetStackSize(), 1u);
    NDefaultTitleScreenMenu* title = dynamic_cast<NDefaultTitleScreenMenu*>(menus->GetTopMenu());
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->scrollIn);
    EXPECT_TRUE(title->skipBackgroundFadeIn);
    EXPECT_EQ(std::string(title->widgets[0]->text.c_str()), "Zew Zame");

    // English again: the default strings; no title page, no page at all.
    menus->CloseAll(MenuNavigation_Back);
    Settle();
    menus->OpenMenu(game->GetLanguageMenu(), MenuNavigation_Forward);
    Settle();
    // With one extra language, row 3 is Help, still in the added language's text until English is
    // chosen.
    EXPECT_EQ(std::string(menus->GetTopMenu()->widgets[3]->text.c_str()), "Zelp");
    // Choosing English closes every page and resets the game's language, and the prompt is told
    // again.
    Accept(0);
    EXPECT_TRUE(menus->IsEmpty());
    EXPECT_EQ(game->language, NHashedString(""));
    EXPECT_EQ(MenuText("LanguageMenu", "Help"), "Help with translating");
    prompt.GetString(&rebuilt);
    EXPECT_TRUE(rebuilt);
}

TEST_F(LanguageWindowTest, ExportWritesTheStringFilesAndNamesTheirFolder)
{
    menus->OpenMenu(game->GetLanguageMenu(), MenuNavigation_Forward);
    Settle();
    NGameMenu* list = menus->GetTopMenu();
    // With no extra language, Help is row 2.
    Accept(2);  // Help
    NDefaultLanguageHelpMenu* help = dynamic_cast<NDefaultLanguageHelpMenu*>(menus->GetTopMenu());
    ASSERT_NE(help, nullptr);
    // Find returns -1 when the text is absent.
    EXPECT_EQ(help->helpText.Find("\\n", 0), -1) << "line breaks, not escapes";
    EXPECT_NE(help->helpText.Find("\n", 0), -1);
    // The help text is drawn in the whole panel.
    EXPECT_GT(DrawAndCount(kWidth, kHeight), 2000);

    // Row 0 of the help page writes the English string files into "English/" under the
    // localization folder and opens a message naming that folder.
    Accept(0);  // Export
    const std::string english = LocalizationFolder() + "English/";
    const std::string menusFile = ReadFile(english + "Menus.txt");
    EXPECT_NE(menusFile.find("[LanguageMenu]"), std::string::npos);
    EXPECT_NE(ReadFile(english + "Startup.txt").find("Autoglottonym=English"), std::string::npos);
    NDefaultMessageBoxMenu* box = dynamic_cast<NDefaultMessageBoxMenu*>(menus->GetTopMenu());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->messageLabel->text.c_str()), "The string files were written to\n" + english);

    // OK closes the message and the help page: back on the list.
    Accept(0);
    EXPECT_EQ(menus->GetTopMenu(), list);
    // The exported folder is no language of its own.
    NDefaultLanguageMenu* again = static_cast<NDefaultLanguageMenu*>(game->GetLanguageMenu());
    EXPECT_EQ(again->widgets.count, 4u);
    delete again;
}

// ---- About --------------------------------------------------------------------------------

TEST_F(SettingsWindowTest, TheAboutPagesSiteButtonHandsItsAddressOnAndStays)
{
    menus->OpenMenu(game->GetAboutMenu(), MenuNavigation_Forward);
    Settle();
    NGameMenu* page = menus->GetTopMenu();
    ASSERT_EQ(page->widgets.count, 3u);
    // The third row shows the site address.
    EXPECT_EQ(std::string(page->widgets[2]->text.c_str()), "https://yotl.example/");
    EXPECT_EQ(std::string(page->widgets[1]->text.c_str()),
              NLocMgr::GetInstance()
                  ->GetString(NHashedString("Menus"), NHashedString("AboutMenu"), NHashedString("PlaceholderText"))
                  .c_str());
    // The log's length is taken before the press, so only lines written by the press are read.
    const size_t logBefore = LogLineCount();
    // Row 2 is the site button: it logs one opening request, and the page stays on top.
    Accept(2);
    EXPECT_EQ(menus->GetTopMenu(), page);
    const std::vector<std::string> lines = KeepLinesStartingWith(ReadLogLines(logBefore), "Opening URL");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Opening URL https://yotl.example/ in a new window");
    // Row 0 closes the about page and leaves no page.
    Accept(0);
    EXPECT_TRUE(menus->IsEmpty());
    // Back closes it too.
    menus->OpenMenu(game->GetAboutMenu(), MenuNavigation_Forward);
    Settle();
    Send(MenuEvent_Back);
    Settle();
    EXPECT_TRUE(menus->IsEmpty());
}

}  // namespace
