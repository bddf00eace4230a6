// The game object's table of virtual operations: its order, its defaults, the
// accessor, the text-input stack and the menu getters.

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/DefFile.h"
#include "engine/foundation/IniFile.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Vector.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/LanguageMenus.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/OptionsMenus.h"
#include "engine/menus/TitleMenus.h"
#include "engine/menus/VideoMenus.h"
#include "engine/shell/ControlsMenus.h"
#include "engine/shell/tests/ShellTestSupport.h"

namespace {

// ---- Slot order ---------------------------------------------------------------

// The table's order is the binary contract with games, so it is read back
// from the compiled class. Under the Itanium C++ ABI (GCC and Clang on Linux)
// a pointer to a virtual member function holds 1 + the byte offset of its
// slot in the virtual table.
template <typename Pmf>
long SlotOf(Pmf pmf)
{
    // A pointer to member function is two machine words under the Itanium ABI: the first holds the
    // function address or, for a virtual, the slot offset plus one; the second holds the
    // adjustment to this. Any other size fails the build rather than letting the bytes below be
    // misread.
    static_assert(sizeof(Pmf) == 2 * sizeof(uintptr_t), "Itanium member-function pointer");
    uintptr_t words[2];
    // The representation is copied out byte for byte, since the member pointer cannot be converted
    // to integers directly. Only words[0] is used; words[1], the adjustment to this, plays no part
    // in finding the slot.
    std::memcpy(words, &pmf, sizeof(words));
    // A set low bit marks a virtual entry. A non-virtual function comes back as -1, which can
    // never equal an expected slot of 2 or more, so it fails the table check below.
    if ((words[0] & 1u) == 0)
        return -1;  // not virtual
    // Example on a 64-bit build: slot 2 lies at byte offset 16, so words[0] is 17, and (17 - 1) /
    // 8 gives 2.
    return static_cast<long>((words[0] - 1) / sizeof(void*));
}

// Pairs the spelled name of an operation with the slot measured for it, so that a failing
// expectation reports which operation moved.
struct SlotEntry {
    const char* name;
    long slot;
};

// The #op text is the label and &NBaseGame::op the measured pointer. An overloaded operation name
// would not compile here, because the template parameter Pmf cannot be deduced from an overload
// set.
#define SLOT(op) SlotEntry{#op, SlotOf(&NBaseGame::op)}

// Any virtual added, removed or reordered in NBaseGame or its bases shifts the slots of every
// later entry. This test catches that shift, and the count assertion catches a new operation
// appended at the end.
TEST(BaseGameInterface, VirtualOperationsFollowTheTableOrder)
{
    // Slots 0 and 1 are the two destructor entries; every operation after
    // them, in this order, with no gaps.
    const std::vector<SlotEntry> table = {
        SLOT(GetConfigFolderName), SLOT(GetLocalizationFolderName), SLOT(GetContentDumpFolderName),
        SLOT(GetLogsFolderName), SLOT(GetModsFolderName), SLOT(GetScreenshotFolderName),
        SLOT(GetLocalAppDataPathName), SLOT(GetPublisherName), SLOT(GetAppDataBaseFolderName), SLOT(SupportsRift),
        SLOT(IsUTF8), SLOT(IsCommandLineTool), SLOT(TouchLibs), SLOT(DebuggerHook), SLOT(DoLogging),
        SLOT(SetDoLogging), SLOT(PopulateUnhandledExceptionString), SLOT(OnQuit),
        // frame and console
        SLOT(PumpEvents), SLOT(WantsFrameUpdate), SLOT(BeginFrame), SLOT(FrameUpdate), SLOT(FixedTick),
        SLOT(TickGameTimeGroup), SLOT(PreRenderHook), SLOT(PostRenderHook), SLOT(Render), SLOT(FlushTextInput),
        SLOT(RegisterConsoleCommands), SLOT(DispatchConsoleCommand), SLOT(RunCommandLineArguments),
        // life cycle
        SLOT(preinit), SLOT(init), SLOT(postinit), SLOT(addStreamSources), SLOT(registerConfigVars),
        SLOT(setupWindowClass), SLOT(setupWindow), SLOT(Shutdown),
        // render, sound and input set-up
        SLOT(SetPreHUDDefaultRenderTarget), SLOT(CreateRenderPasses), SLOT(SetFinalDefaultRenderTarget),
        SLOT(CreateHUDRenderPasses), SLOT(SetActualDefaultRenderTarget), SLOT(CreateFinalRenderPass),
        SLOT(CreateRenderGroups), SLOT(AssignGroupsToPasses), SLOT(CreateSoundGroups), SLOT(CreateControls),
        SLOT(LoadControlBindings), SLOT(SetUpDefaultControlBindings), SLOT(AddLocStringFiles),
        SLOT(AddLocLanguages), SLOT(ThrottleStartup), SLOT(OnStartupThrottleReached), SLOT(RegisterAchievements),
        // name getters
        SLOT(GetPreHUDRTSetterName), SLOT(GetDefaultPassName), SLOT(GetFinalRTSetterName), SLOT(GetPreHUDPassName),
        SLOT(GetHUDPassName), SLOT(GetMenuPassName), SLOT(GetConsolePassName), SLOT(GetActualRTSetterName),
        SLOT(GetFinalPassName), SLOT(GetDefaultGroupName), SLOT(GetDefaultBackdropGroupName),
        SLOT(GetDefaultAlphaGroupName), SLOT(GetPreHUDGroupName), SLOT(GetHUDGroupName), SLOT(GetHUDGlyphGroupName),
        SLOT(GetMenuGroupName), SLOT(GetMenuGlyphGroupName), SLOT(GetMenuBackdropGroupName),
        SLOT(GetMenuUnderlayGroupName), SLOT(GetConsoleBackdropGroupName), SLOT(GetConsoleGroupName),
        SLOT(GetConsoleGlyphGroupName), SLOT(GetFinalGroupName), SLOT(GetAudioGroupSFX), SLOT(GetAudioGroupBGM),
        SLOT(GetPreferencesFileName), SLOT(GetConsoleMemoryFileName), SLOT(GetControlBindingsFileName),
        SLOT(GetSplashScreenFileName), SLOT(GetSetupHeaderFileName), SLOT(GetLanguageListFileName),
        SLOT(GetVersionFileName), SLOT(GetScreenshotPrefix), SLOT(GetProjectName), SLOT(GetProjectVersion),
        SLOT(GetProjectSite), SLOT(GetEngineName), SLOT(GetEngineVersion), SLOT(GetCopyright), SLOT(GetAuthorName),
        SLOT(GetAuthorSite), SLOT(GetScriptHost),
        // window, pause and reset
        SLOT(OnPreInitStart), SLOT(ActivateWindow), SLOT(ReleaseWindowGrab), SLOT(WindowEventHook), SLOT(SetPaused),
        SLOT(Exit), SLOT(ResetToTitle), SLOT(ResetGameState), SLOT(ReloadWorld), SLOT(RevealWorld),
        SLOT(ResetForNewGame), SLOT(IsPaused),
        // camera, depth backdrop, screenshots and rings
        SLOT(GetCamera), SLOT(GetDefaultCameraForComponents), SLOT(GetCameraForPass), SLOT(PauseChanged),
        SLOT(GameWantsDepthBackdrop), SLOT(GetNewDepthBackdropEntity), SLOT(GetNewDepthBackdropMaterial),
        SLOT(GetNewDepthBackdropRenderable), SLOT(RequestScreenshot), SLOT(ClearScreenshotRequest),
        SLOT(GetNumFrameTimes), SLOT(GetNumStepNums),
        // assets, fonts, edit mode and numeric defaults
        SLOT(PreLoadEngineAssets), SLOT(GetDefaultFont), SLOT(GetDefaultMenuFont), SLOT(GetDefaultConsoleFont),
        SLOT(GetDefaultInGameFont), SLOT(AllowEditMode), SLOT(ToggleEditMode), SLOT(GetDefaultCameraFOV),
        SLOT(GetDefaultFixedAspectRatio), SLOT(GetDefaultPixelRatio), SLOT(GetDefaultFixedEngineFPS),
        SLOT(GetDefaultFixedGameFPS), SLOT(GetDefaultMinGameFPS), SLOT(UpdateFinalPassViewport),
        SLOT(OnSetScreenRes), SLOT(OnFOVChanged), SLOT(GetAppIcon), SLOT(IsEditMode),
        // default menus
        SLOT(GetTitleScreenMenu), SLOT(GetPauseMenu), SLOT(GetTopLevelControlsMenu), SLOT(GetControlGroupsMenu),
        SLOT(GetJoysticksMenu), SLOT(GetMouseControlsMenu), SLOT(GetOptionsMenu), SLOT(GetAboutMenu),
        SLOT(GetLanguageMenu), SLOT(GetVideoMenu), SLOT(GetBrightnessMenu), SLOT(GetAudioMenu),
        SLOT(GetGameOptionsMenu), SLOT(GetConfirmationMenu), SLOT(GetControlBindingsMenu), SLOT(GetTextEntryMenu),
        SLOT(AllowConsoleInDemoMode),
        // materials and the splash
        SLOT(GetNewPreHUDPassMaterial), SLOT(GetNewFinalPassMaterial), SLOT(GetMeshUnderlayMaterial),
        SLOT(GetSplashCinematic),
        // entity clean-up and visibility
        SLOT(DestroyListedEntities), SLOT(DestroyListedEntitiesOfClasses), SLOT(DestroyListedEntitiesNotOfClasses),
        SLOT(SetListedEntitiesVisible), SLOT(DestroyMappedEntities), SLOT(SetMappedEntitiesVisible),
        // title screen and calibration
        SLOT(DrawTextualTitle), SLOT(DrawTexturalTitle), SLOT(GetDefaultTitleScreenGroupName),
        SLOT(GetDefaultTitleScreenTextureFilename), SLOT(GetDefaultTitleScreenScale),
        SLOT(GetDefaultTitleScreenOffset), SLOT(GetDefaultCalibrationTextureFilename),
        SLOT(GetDefaultCalibrationScale), SLOT(GetDefaultCalibrationOffset),
        // diagnostics, renderer hooks, sprites, dialogue and game hooks
        SLOT(GetLibConfig), SLOT(OnPreResetRenderer), SLOT(OnPostResetRenderer), SLOT(OnLostDevice),
        SLOT(GameWantsDebugCameraMovement), SLOT(UpdateDebugCamera), SLOT(GameWantsMenuUnderlays),
        SLOT(GetSpriteRenderableTemplate), SLOT(GetSpriteRenderableMaterial), SLOT(GetSpriteRenderableGroupName),
        SLOT(GetDialogLocFilename), SLOT(OnEntityRebuilt), SLOT(OnCheckpointActivated), SLOT(GetPlayerHandle),
        // reset data, audio defaults and hooks of the game modes
        SLOT(GetAdditionalDataForReset), SLOT(PlayDialogAudio), SLOT(GetDefaultMasterVolume),
        SLOT(GetDefaultBGMVolume), SLOT(GetDefaultSFXVolume), SLOT(HACK_GetAnaglyphDistance),
        SLOT(HACK_GetAnaglyphDistanceOffset), SLOT(HACK_GetAnaglyphColor), SLOT(HACK_GetAnaglyphSilhFix),
        SLOT(HACK_GetAnaglyphDesat), SLOT(HACK_GetAnaglyphGamma), SLOT(HACK_GetSessionGUID),
        SLOT(HACK_AllowHalfDeadEntityCreation), SLOT(HACK_IsSpeedrunBest), SLOT(HACK_IsRandomizerMode),
    };

    // 207 entries with the two destructor slots.
    ASSERT_EQ(table.size() + 2, 207u);
    // Entry i must sit at slot i + 2, past the two destructor entries. A single inserted virtual
    // therefore fails its own row and every row after it, so the first name reported is where the
    // shift begins.
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].slot, static_cast<long>(i + 2)) << table[i].name;
}

#undef SLOT

// ---- Defaults -----------------------------------------------------------------

struct DefaultCase {
    // Label printed when a row fails. Some labels carry a note in parentheses, such as the state
    // the answer depends on or the base class that supplies it.
    const char* operation;
    // Calls one getter and renders its answer as text, so strings, names, flags, numbers and
    // pointers can sit in one table and be compared with EXPECT_EQ.
    std::function<std::string(NBaseGame&)> answer;
    // For numeric rows this value is built with Number too, so both sides are rounded the same way
    // before they are compared.
    std::string expected;
};

// Turns a null result into "<null>". Building a std::string from a null pointer is undefined, and
// the marker also keeps a null answer distinct from any real text.
std::string Text(const char* text) { return text != nullptr ? text : "<null>"; }
// Reads the name's text through GetString. The GetDialogLocFilename row expects "NULL", not
// "<null>", which means that name carries the literal text rather than no text.
std::string Name(const NHashedString& name) { return Text(name.GetString()); }
// Renders a flag as the words true or false, so a failing row prints readable values.
std::string Flag(bool value) { return value ? "true" : "false"; }
// Rounding to four decimals lets float getters match double literals. For example, 0.35f is stored
// as 0.3499999940..., which prints as "0.3500", the same text as Number(0.35). Integer counts such
// as 16 become "16.0000".
std::string Number(double value)
{
    // snprintf never writes past the 64 bytes and always terminates, so an unexpectedly huge value
    // is truncated rather than overflowing the buffer.
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "%.4f", value);
    return buffer;
}
// Only whether an object exists is compared, never which object, because no object exists before
// render set-up.
std::string Pointer(const void* pointer) { return pointer == nullptr ? "null" : "set"; }

using BaseGameDefaults = GameObjectTest;

// Covers the answers of a game object with no overrides, so a changed default in NBaseGame or
// NCore shows up here by name.
TEST_F(BaseGameDefaults, AGameThatOverridesNothingGetsTheTableDefaults)
{
    // The fixture's MakeGame supplies the game object that every row queries.
    NBaseGame& game = *MakeGame();
    // Each lambda takes the game as a parameter instead of capturing it, so the rows are plain
    // values that capture nothing.
    const std::vector<DefaultCase> cases = {
        {"GetConfigFolderName", [](NBaseGame& g) { return Text(g.GetConfigFolderName()); }, "Config/"},
        {"GetLocalizationFolderName", [](NBaseGame& g) { return Text(g.GetLocalizationFolderName()); },
         "Localization/"},
        {"GetContentDumpFolderName", [](NBaseGame& g) { return Text(g.GetContentDumpFolderName()); },
         "Content Dump/"},
        {"GetLogsFolderName", [](NBaseGame& g) { return Text(g.GetLogsFolderName()); }, "Logs/"},
        {"GetModsFolderName", [](NBaseGame& g) { return Text(g.GetModsFolderName()); }, "Mods/"},
        {"GetScreenshotFolderName", [](NBaseGame& g) { return Text(g.GetScreenshotFolderName()); }, "Screenshots/"},
        {"GetLocalAppDataPathName", [](NBaseGame& g) { return Text(g.GetLocalAppDataPathName()); },
         "YOTL Base Game"},
        {"GetAppDataBaseFolderName (NCore's)", [](NBaseGame& g) { return Text(g.GetAppDataBaseFolderName()); },
         "My Games"},
        {"SupportsRift (NCore's)", [](NBaseGame& g) { return Flag(g.SupportsRift()); }, "false"},
        {"IsUTF8", [](NBaseGame& g) { return Flag(g.IsUTF8()); }, "true"},
        {"IsCommandLineTool", [](NBaseGame& g) { return Flag(g.IsCommandLineTool()); }, "false"},
        {"WantsFrameUpdate", [](NBaseGame& g) { return Flag(g.WantsFrameUpdate()); }, "true"},
        // names
        {"GetPreHUDRTSetterName", [](NBaseGame& g) { return Name(g.GetPreHUDRTSetterName()); },
         "__YOTL_PreHUD_RT_Setter"},
        {"GetDefaultPassName", [](NBaseGame& g) { return Name(g.GetDefaultPassName()); }, "__YOTL_Default_Pass"},
        {"GetFinalRTSetterName", [](NBaseGame& g) { return Name(g.GetFinalRTSetterName()); },
         "__YOTL_Final_RT_Setter"},
        {"GetPreHUDPassName", [](NBaseGame& g) { return Name(g.GetPreHUDPassName()); }, "__YOTL_PreHUD_Pass"},
        {"GetHUDPassName", [](NBaseGame& g) { return Name(g.GetHUDPassName()); }, "__YOTL_HUD_Pass"},
        {"GetMenuPassName", [](NBaseGame& g) { return Name(g.GetMenuPassName()); }, "__YOTL_Menu_Pass"},
        {"GetConsolePassName", [](NBaseGame& g) { return Name(g.GetConsolePassName()); }, "__YOTL_Console_Pass"},
        {"GetActualRTSetterName", [](NBaseGame& g) { return Name(g.GetActualRTSetterName()); },
         "__YOTL_Actual_RT_Setter"},
        {"GetFinalPassName", [](NBaseGame& g) { return Name(g.GetFinalPassName()); }, "__YOTL_Final_Pass"},
        {"GetDefaultGroupName", [](NBaseGame& g) { return Name(g.GetDefaultGroupName()); }, "__YOTL_Default_Group"},
        {"GetDefaultBackdropGroupName", [](NBaseGame& g) { return Name(g.GetDefaultBackdropGroupName()); },
         "__YOTL_Default_Backdrop_Group"},
        {"GetDefaultAlphaGroupName", [](NBaseGame& g) { return Name(g.GetDefaultAlphaGroupName()); },
         "__YOTL_Default_Alpha_Group"},
        {"GetPreHUDGroupName", [](NBaseGame& g) { return Name(g.GetPreHUDGroupName()); }, "__YOTL_PreHUD_Group"},
        {"GetHUDGroupName", [](NBaseGame& g) { return Name(g.GetHUDGroupName()); }, "__YOTL_HUD_Group"},
        {"GetHUDGlyphGroupName", [](NBaseGame& g) { return Name(g.GetHUDGlyphGroupName()); },
         "__YOTL_HUD_Glyph_Group"},
        {"GetMenuGroupName", [](NBaseGame& g) { return Name(g.GetMenuGroupName()); }, "__YOTL_Menu_Group"},
        {"GetMenuGlyphGroupName", [](NBaseGame& g) { return Name(g.GetMenuGlyphGroupName()); },
         "__YOTL_Menu_Glyph_Group"},
        {"GetMenuBackdropGroupName", [](NBaseGame& g) { return Name(g.GetMenuBackdropGroupName()); },
         "__YOTL_Menu_Backdrop_Group"},
        {"GetMenuUnderlayGroupName", [](NBaseGame& g) { return Name(g.GetMenuUnderlayGroupName()); },
         "__YOTL_Menu_Underlay_Group"},
        {"GetConsoleBackdropGroupName", [](NBaseGame& g) { return Name(g.GetConsoleBackdropGroupName()); },
         "__YOTL_Console_Backdrop_Group"},
        {"GetConsoleGroupName", [](NBaseGame& g) { return Name(g.GetConsoleGroupName()); }, "__YOTL_Console_Group"},
        {"GetConsoleGlyphGroupName", [](NBaseGame& g) { return Name(g.GetConsoleGlyphGroupName()); },
         "__YOTL_Console_Glyph_Group"},
        {"GetFinalGroupName", [](NBaseGame& g) { return Name(g.GetFinalGroupName()); }, "__YOTL_Final_Group"},
        {"GetAudioGroupSFX", [](NBaseGame& g) { return Name(g.GetAudioGroupSFX()); }, "__YOTL_AudioGroup_SFX"},
        {"GetAudioGroupBGM", [](NBaseGame& g) { return Name(g.GetAudioGroupBGM()); }, "__YOTL_AudioGroup_BGM"},
        {"GetDefaultTitleScreenGroupName", [](NBaseGame& g) { return Name(g.GetDefaultTitleScreenGroupName()); },
         "__YOTL_Default_Title_Screen_Group"},
        {"GetSpriteRenderableGroupName", [](NBaseGame& g) { return Name(g.GetSpriteRenderableGroupName()); },
         "__YOTL_Default_Group"},
        {"GetDialogLocFilename", [](NBaseGame& g) { return Name(g.GetDialogLocFilename()); }, "NULL"},
        // files and texts
        {"GetPreferencesFileName", [](NBaseGame& g) { return Text(g.GetPreferencesFileName()); }, "Config.ini"},
        {"GetConsoleMemoryFileName", [](NBaseGame& g) { return Text(g.GetConsoleMemoryFileName()); },
         "ConsoleMemory.txt"},
        {"GetControlBindingsFileName", [](NBaseGame& g) { return Text(g.GetControlBindingsFileName()); },
         "ControlBindings.bnd"},
        {"GetSplashScreenFileName", [](NBaseGame& g) { return Text(g.GetSplashScreenFileName()); }, "splash.bmp"},
        {"GetSetupHeaderFileName", [](NBaseGame& g) { return Text(g.GetSetupHeaderFileName()); }, "header.bmp"},
        {"GetLanguageListFileName", [](NBaseGame& g) { return Text(g.GetLanguageListFileName()); },
         "Language List.ini"},
        {"GetVersionFileName", [](NBaseGame& g) { return Text(g.GetVersionFileName()); }, "Version.ini"},
        {"GetScreenshotPrefix", [](NBaseGame& g) { return Text(g.GetScreenshotPrefix()); }, "screen_"},
        {"GetProjectName", [](NBaseGame& g) { return Text(g.GetProjectName()); }, "YOTL Base Game"},
        {"GetProjectVersion", [](NBaseGame& g) { return Text(g.GetProjectVersion()); }, "1.00.0000"},
        {"GetEngineName", [](NBaseGame& g) { return Text(g.GetEngineName()); }, "NQEL Game Engine"},
        {"GetEngineVersion without Version.ini", [](NBaseGame& g) { return Text(g.GetEngineVersion()); },
         "1.08.0000"},
        {"GetDefaultTitleScreenTextureFilename",
         [](NBaseGame& g) { return Text(g.GetDefaultTitleScreenTextureFilename()); }, "default_title.dds"},
        {"GetDefaultCalibrationTextureFilename",
         [](NBaseGame& g) { return Text(g.GetDefaultCalibrationTextureFilename()); }, "default_calibration.dds"},
        {"GetAdditionalDataForReset", [](NBaseGame& g) { return Text(g.GetAdditionalDataForReset().c_str()); },
         "?"},
        // flags
        {"GameWantsDepthBackdrop", [](NBaseGame& g) { return Flag(g.GameWantsDepthBackdrop()); }, "true"},
        {"AllowEditMode", [](NBaseGame& g) { return Flag(g.AllowEditMode()); }, "true"},
        {"IsEditMode", [](NBaseGame& g) { return Flag(g.IsEditMode()); }, "false"},
        {"IsPaused", [](NBaseGame& g) { return Flag(g.IsPaused()); }, "false"},
        {"AllowConsoleInDemoMode", [](NBaseGame& g) { return Flag(g.AllowConsoleInDemoMode()); }, "false"},
        {"DrawTextualTitle", [](NBaseGame& g) { return Flag(g.DrawTextualTitle()); }, "false"},
        {"DrawTexturalTitle", [](NBaseGame& g) { return Flag(g.DrawTexturalTitle()); }, "true"},
        {"GameWantsDebugCameraMovement", [](NBaseGame& g) { return Flag(g.GameWantsDebugCameraMovement()); },
         "false"},
        {"GameWantsMenuUnderlays", [](NBaseGame& g) { return Flag(g.GameWantsMenuUnderlays()); }, "true"},
        {"HACK_GetAnaglyphSilhFix", [](NBaseGame& g) { return Flag(g.HACK_GetAnaglyphSilhFix()); }, "false"},
        {"HACK_AllowHalfDeadEntityCreation",
         [](NBaseGame& g) { return Flag(g.HACK_AllowHalfDeadEntityCreation(NDefFileNode::GetDummyNode())); },
         "false"},
        {"HACK_IsSpeedrunBest", [](NBaseGame& g) { return Flag(g.HACK_IsSpeedrunBest()); }, "false"},
        {"HACK_IsRandomizerMode", [](NBaseGame& g) { return Flag(g.HACK_IsRandomizerMode()); }, "false"},
        {"DoLogging (off until configured)", [](NBaseGame& g) { return Flag(g.DoLogging()); }, "false"},
        // numbers
        {"GetNumFrameTimes", [](NBaseGame& g) { return Number(g.GetNumFrameTimes()); }, Number(16)},
        {"GetNumStepNums", [](NBaseGame& g) { return Number(g.GetNumStepNums()); }, Number(32)},
        {"GetDefaultCameraFOV", [](NBaseGame& g) { return Number(g.GetDefaultCameraFOV()); }, Number(75)},
        {"GetDefaultFixedAspectRatio", [](NBaseGame& g) { return Number(g.GetDefaultFixedAspectRatio()); },
         Number(0)},
        {"GetDefaultPixelRatio", [](NBaseGame& g) { return Number(g.GetDefaultPixelRatio()); }, Number(1)},
        {"GetDefaultFixedEngineFPS", [](NBaseGame& g) { return Number(g.GetDefaultFixedEngineFPS()); }, Number(0)},
        {"GetDefaultFixedGameFPS", [](NBaseGame& g) { return Number(g.GetDefaultFixedGameFPS()); }, Number(0)},
        {"GetDefaultMinGameFPS", [](NBaseGame& g) { return Number(g.GetDefaultMinGameFPS()); }, Number(10)},
        {"GetDefaultTitleScreenScale", [](NBaseGame& g) { return Number(g.GetDefaultTitleScreenScale()); },
         Number(0.5)},
        {"GetDefaultTitleScreenOffset", [](NBaseGame& g) { return Number(g.GetDefaultTitleScreenOffset()); },
         Number(0.35)},
        {"GetDefaultCalibrationScale", [](NBaseGame& g) { return Number(g.GetDefaultCalibrationScale()); },
         Number(0.45)},
        {"GetDefaultCalibrationOffset", [](NBaseGame& g) { return Number(g.GetDefaultCalibrationOffset()); },
         Number(0.3)},
        {"GetDefaultMasterVolume", [](NBaseGame& g) { return Number(g.GetDefaultMasterVolume()); }, Number(0.7)},
        {"GetDefaultBGMVolume", [](NBaseGame& g) { return Number(g.GetDefaultBGMVolume()); }, Number(0.3)},
        {"GetDefaultSFXVolume", [](NBaseGame& g) { return Number(g.GetDefaultSFXVolume()); }, Number(0.7)},
        {"HACK_GetSessionGUID", [](NBaseGame& g) { return Number(g.HACK_GetSessionGUID()); }, Number(0)},
        {"GetPlayerHandle", [](NBaseGame& g) { return Number(g.GetPlayerHandle().GetId()); }, Number(0)},
        {"GetAverageFPS before any frame", [](NBaseGame& g) { return Number(g.GetAverageFPS()); }, Number(0)},
        {"GetAverageStepNum before any frame", [](NBaseGame& g) { return Number(g.GetAverageStepNum()); },
         Number(0)},
        // objects: none exist before the render set-up
        {"GetCamera", [](NBaseGame& g) { return Pointer(g.GetCamera()); }, "null"},
        {"GetAppIcon", [](NBaseGame& g) { return Pointer(g.GetAppIcon()); }, "null"},
        {"GetSpriteRenderableTemplate", [](NBaseGame& g) { return Pointer(g.GetSpriteRenderableTemplate()); },
         "null"},
        {"GetSpriteRenderableMaterial", [](NBaseGame& g) { return Pointer(g.GetSpriteRenderableMaterial()); },
         "null"},
    };
    // EXPECT_EQ does not stop the test, so every row is checked and each mismatch is reported
    // under its own operation label.
    for (const DefaultCase& row : cases)
        EXPECT_EQ(row.answer(game), row.expected) << row.operation;
}

// Overrides of the getters that other defaults are defined through.
class RenamingGame : public NBaseGame {
public:
    // Only the default group is renamed here. The test below expects GetSpriteRenderableGroupName
    // to pick up this name, which shows that its default is a virtual call to this getter rather
    // than a copy of the same constant.
    NHashedString GetDefaultGroupName() override { return NHashedString("Renamed Group"); }
    // Turning UTF-8 off switches the text that GetCopyright builds to its single-byte form.
    bool IsUTF8() const override { return false; }

    // Parses the given text into versionInfo as INI content, with its length taken from strlen.
    // This lets a test set up Version.ini contents without any file.
    void LoadVersionText(const char* text) { BuildINIFile(versionInfo, text, int(strlen(text)), false, false); }
};

TEST_F(BaseGameDefaults, DefaultsDefinedThroughOtherOperationsFollowOverrides)
{
    // Installing the game object as the core instance means code that reaches the game through the
    // instance sees these overrides.
    RenamingGame* game = new RenamingGame();
    NCore::SetInstance(game);
    EXPECT_STREQ(game->GetSpriteRenderableGroupName().GetString(), "Renamed Group");

    // The copyright line follows IsUTF8: a single-byte form without UTF-8.
    const std::string singleByte = game->GetCopyright();
    // npos means the search found nothing, so the two-byte UTF-8 sequence must be absent from the
    // single-byte form.
    EXPECT_EQ(singleByte.find("\xC2\xA9"), std::string::npos);
    // The single byte must be present instead.
    EXPECT_NE(singleByte.find('\xA9'), std::string::npos);
    NBaseGame plain;
    EXPECT_NE(std::string(plain.GetCopyright()).find("\xC2\xA9"), std::string::npos);
}

TEST_F(BaseGameDefaults, TheEngineVersionCarriesTheBuildNumberOfVersionIni)
{
    RenamingGame* game = new RenamingGame();
    NCore::SetInstance(game);
    // Each row pairs a Version.ini text with the engine version expected from it.
    const struct {
        const char* versionIni;
        const char* expected;
    } cases[] = {
        {"[Version]\r\nEngineVersion: 42\r\nGameVersion: 7\r\n", "1.08.0042"},
        {"[Version]\r\nEngineVersion = 123\r\n", "1.08.0123"},
        {"[Version]\r\nEngineVersion: seven\r\n", "1.08.0000"},
        {"[Other]\r\nEngineVersion: 9\r\n", "1.08.0000"},
        {"", "1.08.0000"},
    };
    for (const auto& row : cases) {
        game->LoadVersionText(row.versionIni);
        // Each answer is compared inside the loop, before the temporary strings are freed.
        EXPECT_STREQ(game->GetEngineVersion(), row.expected) << row.versionIni;
    }
    // Releases the string manager's temporary strings once all rows have been compared.
    NStringMgr::GetInstance()->FreeTempStrings();
}

// The anaglyph getters return references, so a caller both reads and writes the stored values
// through them.
TEST_F(BaseGameDefaults, AnaglyphValuesAreSharedThroughTheirReferences)
{
    NBaseGame& game = *MakeGame();
    // Assigning through the returned reference changes the stored distance itself.
    game.HACK_GetAnaglyphDistance() = 0.5f;
    game.HACK_GetAnaglyphDesat() = 0.25f;
    game.HACK_GetAnaglyphColor().y = 2.0f;
    EXPECT_EQ(game.HACK_GetAnaglyphDistance(), 0.5f);
    EXPECT_EQ(game.HACK_GetAnaglyphDesat(), 0.25f);
    // The offset was not written to, so it still reads zero.
    EXPECT_EQ(game.HACK_GetAnaglyphDistanceOffset(), 0.0f);
    EXPECT_EQ(game.HACK_GetAnaglyphColor().y, 2.0f);
    // Another game object reads the same statics.
    NBaseGame other;
    // Both game objects return the same address, so the values are statics shared by every game
    // object.
    EXPECT_EQ(&other.HACK_GetAnaglyphGamma(), &game.HACK_GetAnaglyphGamma());
    // A value written through one game object is read back through another.
    EXPECT_EQ(other.HACK_GetAnaglyphDistance(), 0.5f);
    // The shared statics outlive this test, so they are set back to zero to keep later tests in
    // the process from seeing 0.5, 0.25 or 2.
    game.HACK_GetAnaglyphDistance() = 0.0f;
    game.HACK_GetAnaglyphDesat() = 0.0f;
    game.HACK_GetAnaglyphColor().y = 0.0f;
}

TEST_F(BaseGameDefaults, TheCheckedStackReportStaysInsideItsBuffer)
{
    // A local subclass gives the test a way to push names onto checkedStack.
    class StackGame : public NBaseGame {
    public:
        void Push(const char* name) { checkedStack.push(NHashedString(name)); }
    };
    StackGame game;
    char buffer[64];
    // Even an empty stack counts as success; the buffer then holds only the header.
    ASSERT_TRUE(game.PopulateUnhandledExceptionString(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "Checked stack:");

    game.Push("A");
    game.Push("B");
    game.Push("C");
    ASSERT_TRUE(game.PopulateUnhandledExceptionString(buffer, sizeof(buffer)));
    // Names follow push order, A first, joined by " / " after the header.
    EXPECT_STREQ(buffer, "Checked stack: A / B / C");

    // A buffer too small for the report gets its beginning, terminated, and
    // nothing past its end.
    char small[12];
    // Filling the buffer with x makes any write past the given size show up.
    memset(small, 'x', sizeof(small));
    // Only 10 of the 12 bytes are offered, so the report is cut to nine characters plus the
    // terminator, and the call still reports success.
    ASSERT_TRUE(game.PopulateUnhandledExceptionString(small, 10));
    EXPECT_STREQ(small, "Checked s");
    // The two bytes past the size given must keep their x.
    EXPECT_EQ(small[10], 'x');
    EXPECT_EQ(small[11], 'x');
}

// ---- The accessor -------------------------------------------------------------

using BaseGameAccessor = GameObjectTest;

// Checks that the first call creates the game object and that later calls return that same object.
TEST_F(BaseGameAccessor, GetInstanceMakesOneGameObjectThatIsAlsoTheCore)
{
    NBaseGame* game = NBaseGame::GetInstance();
    ASSERT_NE(game, nullptr);
    // A second call returns the same object instead of creating another.
    EXPECT_EQ(NBaseGame::GetInstance(), game);
    // PeekInstance returns the current object without creating one.
    EXPECT_EQ(NBaseGame::PeekInstance(), game);
    // The game object occupies the core's own slot, so NCore callers reach the overrides.
    EXPECT_EQ(NCore::GetInstance(), game);
    // The core's questions now get the game object's answers.
    EXPECT_STREQ(NCore::GetInstance()->GetLocalAppDataPathName(), "YOTL Base Game");
}

// A game object already installed as the core is returned as it is, not replaced by a new one.
TEST_F(BaseGameAccessor, AGameInTheSlotIsAnsweredAsItIs)
{
    RenamingGame* game = new RenamingGame();
    NCore::SetInstance(game);
    EXPECT_EQ(NBaseGame::GetInstance(), game);
}

// Checks that a plain core in the slot is replaced when the game object is asked for.
TEST_F(BaseGameAccessor, ABareCoreGivesWayToTheGameObject)
{
    // NCore::GetInstance alone fills the slot with a core that is not a game object.
    NCore* bare = NCore::GetInstance();
    ASSERT_NE(bare, nullptr);
    // With only a plain core in the slot, PeekInstance finds no game object and creates nothing.
    EXPECT_EQ(NBaseGame::PeekInstance(), nullptr);
    NBaseGame* game = NBaseGame::GetInstance();
    ASSERT_NE(game, nullptr);
    // GetInstance has replaced the plain core in the slot with a new game object.
    EXPECT_EQ(NCore::PeekInstance(), game);
}

// A core another part of the program made and handed in stays that part's
// to delete: the game object takes the slot and leaves it alone.
TEST_F(BaseGameAccessor, ACoreHandedInByItsMakerIsLeftToItsMaker)
{
    // Counts its own destructions through a reference, so the count can still be read after the
    // object is gone.
    class MadeElsewhere : public NCore {
    public:
        explicit MadeElsewhere(int& deletions) : deletions(deletions) {}
        ~MadeElsewhere() override { ++deletions; }
        int& deletions;
    };
    int deletions = 0;
    {
        // The core lives on the stack and is destroyed at the end of this scope. Had GetInstance
        // also deleted it, it would be destroyed twice.
        MadeElsewhere core(deletions);
        NCore::SetInstance(&core);
        NBaseGame* game = NBaseGame::GetInstance();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(NCore::PeekInstance(), game);
        EXPECT_EQ(deletions, 0);
    }
    // Exactly one destruction, the one at scope exit.
    EXPECT_EQ(deletions, 1);
    // The slot keeps pointing at the game object even after the core it displaced is destroyed.
    EXPECT_NE(NCore::PeekInstance(), nullptr) << "the game object keeps the slot";
}

// Checks that no game object is created once the program is quitting.
TEST_F(BaseGameAccessor, NothingIsCreatedOnceQuitting)
{
    NBaseGame* game = NBaseGame::GetInstance();
    // Exit sets the core's quitting flag.
    game->Exit();
    EXPECT_TRUE(NCore::IsQuitting());
    // The existing object is still answered during the shutdown.
    EXPECT_EQ(NBaseGame::GetInstance(), game);

    // Deleting the game object must empty the slot, as the message below requires.
    delete game;
    EXPECT_EQ(NCore::PeekInstance(), nullptr) << "the slot must not keep a deleted game object";
    // With the program quitting and the slot empty, GetInstance returns null instead of creating a
    // game object.
    EXPECT_EQ(NBaseGame::GetInstance(), nullptr);
    // The same holds for the core accessor: no plain core is created either.
    EXPECT_EQ(NCore::GetInstance(), nullptr);
    EXPECT_EQ(NCore::PeekInstance(), nullptr);
}

// Checks that building a game object clears the quitting flag.
TEST_F(BaseGameAccessor, ANewGameObjectClearsTheQuitFlag)
{
    // Quitting is set by hand first, so the test can show the constructor clearing it.
    NCore::SetQuitting(true);
    NBaseGame game;
    // Clearing the flag lets the accessors create objects again after an earlier quit.
    EXPECT_FALSE(NCore::IsQuitting());
}

// ---- Text-input stack -----------------------------------------------------------

using BaseGameTextInput = GameObjectTest;

// Checks that text receivers form a stack with no duplicates and are removed by pointer.
TEST_F(BaseGameTextInput, ReceiversAreStackedOnceAndRemovedByIdentity)
{
    NBaseGame& game = *MakeGame();
    RecordingTextInput first;
    RecordingTextInput second;
    game.AddTextInput(&first);
    // Adding a receiver that is already on the stack leaves the stack unchanged.
    game.AddTextInput(&first);
    ASSERT_EQ(game.GetTextInputStack().count, 1u);
    game.AddTextInput(&second);
    ASSERT_EQ(game.GetTextInputStack().count, 2u);

    RecordingTextInput stranger;
    // Removing a receiver that was never added leaves both entries in place.
    game.RemoveTextInput(&stranger);
    ASSERT_EQ(game.GetTextInputStack().count, 2u);

    // Only the top receives.
    SDL_TextInputEvent input;
    // SDL_zero clears the whole event, and SDL_strlcpy copies with a terminator and within the
    // text field's size.
    SDL_zero(input);
    SDL_strlcpy(input.text, "hi", sizeof(input.text));
    // Only the most recently added receiver, second, gets the event.
    game.ForwardTextInput(input);
    SDL_TextEditingEvent editing;
    SDL_zero(editing);
    SDL_strlcpy(editing.text, "ed", sizeof(editing.text));
    game.ForwardTextEditing(editing);
    EXPECT_TRUE(first.texts.empty());
    EXPECT_EQ(second.texts, std::vector<std::string>{"hi"});
    EXPECT_EQ(second.edits, std::vector<std::string>{"ed"});

    // Once second is removed, first is the top of the stack and receives again.
    game.RemoveTextInput(&second);
    game.ForwardTextInput(input);
    EXPECT_EQ(first.texts, std::vector<std::string>{"hi"});
    game.RemoveTextInput(&first);
    // An empty stack drops the event.
    game.ForwardTextInput(input);
    // first still has only the text it received earlier.
    EXPECT_EQ(first.texts.size(), 1u);
}

// ---- Menu getters ---------------------------------------------------------------

TEST_F(BaseGameDefaults, EachMenuGetterHandsOutANewPageOfItsClass)
{
    // Checks that each menu getter returns a new page of its expected class.
    NBaseGame& game = *MakeGame();
    // These group and control names are passed to the bindings menu getter and must come back
    // stored on the page.
    const NHashedString group("Gameplay");
    const NHashedString control("Jump");
    // Each row names a getter, calls it, and checks the class and settings of the page it returns.
    const struct {
        const char* getter;
        std::function<NGameMenu*()> make;
        std::function<bool(NGameMenu*)> isExpectedClass;
    } cases[] = {
        {"GetTitleScreenMenu", [&] { return game.GetTitleScreenMenu(true); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultTitleScreenMenu*>(m) != nullptr; }},
        {"GetPauseMenu", [&] { return game.GetPauseMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultPauseMenu*>(m) != nullptr; }},
        {"GetTopLevelControlsMenu", [&] { return game.GetTopLevelControlsMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultControlsTopMenu*>(m) != nullptr; }},
        {"GetControlGroupsMenu", [&] { return game.GetControlGroupsMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultControlGroupsMenu*>(m) != nullptr; }},
        {"GetJoysticksMenu", [&] { return game.GetJoysticksMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultJoysticksMenu*>(m) != nullptr; }},
        {"GetMouseControlsMenu", [&] { return game.GetMouseControlsMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultMouseMenu*>(m) != nullptr; }},
        {"GetOptionsMenu", [&] { return game.GetOptionsMenu(); },
         [](NGameMenu* m) {
             // Built: the six stock entries and Back.
             auto* options = dynamic_cast<NDefaultOptionsMenu*>(m);
             return options != nullptr && options->widgets.count == 7;
         }},
        {"GetAboutMenu", [&] { return game.GetAboutMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultAboutMenu*>(m) != nullptr; }},
        {"GetLanguageMenu", [&] { return game.GetLanguageMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultLanguageMenu*>(m) != nullptr; }},
        {"GetVideoMenu", [&] { return game.GetVideoMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultVideoMenu*>(m) != nullptr; }},
        {"GetBrightnessMenu", [&] { return game.GetBrightnessMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultBrightnessMenu*>(m) != nullptr; }},
        {"GetAudioMenu", [&] { return game.GetAudioMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultAudioMenu*>(m) != nullptr; }},
        {"GetGameOptionsMenu", [&] { return game.GetGameOptionsMenu(); },
         [](NGameMenu* m) { return dynamic_cast<NDefaultGameOptionsMenu*>(m) != nullptr; }},
        {"GetConfirmationMenu", [&] { return game.GetConfirmationMenu(true); },
         [](NGameMenu* m) {
             auto* confirmation = dynamic_cast<NDefaultConfirmationMenu*>(m);
             // The true passed to the getter must reach the page as hasCancel.
             return confirmation != nullptr && confirmation->hasCancel;
         }},
        {"GetControlBindingsMenu", [&] { return game.GetControlBindingsMenu(group, control); },
         [&](NGameMenu* m) {
             auto* binding = dynamic_cast<NDefaultBindingMenu*>(m);
             // The page must keep the group and control it was asked for.
             return binding != nullptr && binding->groupName == group && binding->controlName == control;
         }},
        {"GetTextEntryMenu", [&] { return game.GetTextEntryMenu(true); },
         [](NGameMenu* m) {
             auto* entry = dynamic_cast<NDefaultTextEntryMenu*>(m);
             return entry != nullptr && entry->hasCancel;
         }},
    };
    for (const auto& row : cases) {
        // The unique_ptr deletes each page at the end of its iteration, so the test treats the
        // caller as the page's owner.
        std::unique_ptr<NGameMenu> first(row.make());
        std::unique_ptr<NGameMenu> second(row.make());
        // A null page stops the test here, before the class check runs.
        ASSERT_NE(first, nullptr) << row.getter;
        // Two calls give two objects, so the getter builds a fresh page each time and caches
        // nothing.
        EXPECT_NE(first.get(), second.get()) << row.getter;
        EXPECT_TRUE(row.isExpectedClass(first.get())) << row.getter;
    }
}

// ---- Pause requests and the reset chain ------------------------------------------

class PauseRecordingGame : public NBaseGame {
public:
    // Records each notification, then calls the base version so its own handling still runs.
    void PauseChanged(bool paused) override
    {
        changes.push_back(paused);
        NBaseGame::PauseChanged(paused);
    }
    // Records the save flag of each reload before the base version reloads the world.
    void ReloadWorld(bool save) override
    {
        reloads.push_back(save);
        NBaseGame::ReloadWorld(save);
    }
    // Notifications in the order they arrived: true for pausing, false for resuming.
    std::vector<bool> changes;
    // Save flags of each ReloadWorld call, in call order.
    std::vector<bool> reloads;
};

// Pause requests are counted, and only the changes between paused and running are reported.
TEST_F(BaseGameDefaults, PauseRequestsNotifyOnlyTheEdges)
{
    PauseRecordingGame* game = new PauseRecordingGame();
    NCore::SetInstance(game);
    // A release with no request outstanding changes neither the count nor the notifications.
    game->SetPaused(false);  // a release without a request does nothing
    EXPECT_EQ(game->GetPauseCount(), 0);
    EXPECT_TRUE(game->changes.empty());

    game->SetPaused(true);
    // A second request raises the count to 2 but sends no notification, because the game is
    // already paused.
    game->SetPaused(true);
    // This first release brings the count down to 1, so the game stays paused and nothing is sent.
    game->SetPaused(false);
    EXPECT_EQ(game->changes, std::vector<bool>({true}));
    // The last release brings the count to 0, the one change that sends false.
    game->SetPaused(false);
    EXPECT_EQ(game->changes, std::vector<bool>({true, false}));
    EXPECT_EQ(game->GetPauseCount(), 0);
}

// Checks that each reset call passes its save flag on to ReloadWorld.
TEST_F(BaseGameDefaults, TheResetChainPassesItsSaveFlagDown)
{
    PauseRecordingGame* game = new PauseRecordingGame();
    NCore::SetInstance(game);
    // ResetToTitle(true) must end in ReloadWorld(true).
    game->ResetToTitle(true);
    // ResetGameState(false) must end in ReloadWorld(false).
    game->ResetGameState(false);
    EXPECT_EQ(game->reloads, std::vector<bool>({true, false}));
    // With no override, RevealWorld returns true.
    EXPECT_TRUE(game->RevealWorld());
}

// Checks that edit mode holds a pause request and that Exit leaves edit mode.
TEST_F(BaseGameDefaults, EditModePausesAndExitLeavesIt)
{
    PauseRecordingGame* game = new PauseRecordingGame();
    NCore::SetInstance(game);
    // Entering edit mode adds one pause request, so the count is 1 and the game reads as paused.
    game->ToggleEditMode();
    EXPECT_TRUE(game->IsEditMode());
    EXPECT_TRUE(game->IsPaused());
    EXPECT_EQ(game->GetPauseCount(), 1);

    // Exit leaves edit mode, releases its pause request, reloads the world with saving, and sets
    // the quitting flag.
    game->Exit();
    EXPECT_FALSE(game->IsEditMode());
    EXPECT_EQ(game->GetPauseCount(), 0);
    EXPECT_EQ(game->reloads, std::vector<bool>({true})) << "exit reloads the world with saving";
    EXPECT_TRUE(NCore::IsQuitting());
}

// Checks that a menu holds the game paused while it is queued, open or fading out.
TEST_F(BaseGameDefaults, AnOpenOrQueuedMenuPausesTheGame)
{
    NBaseGame& game = *MakeGame();
    NMenuMgr* menus = NMenuMgr::GetInstance();
    // OpenMenu only queues the page, and the queued page already counts as pausing.
    menus->OpenMenu(game.GetPauseMenu(), MenuNavigation_Forward);
    EXPECT_TRUE(game.IsPaused()) << "a queued page counts";
    // An update with no time passing brings the queued page onto the screen.
    menus->Update(0.0f);
    EXPECT_TRUE(game.IsPaused());
    // The open page holds a single pause request.
    EXPECT_EQ(game.GetPauseCount(), 1) << "the first page adds one pause request";
    // The close waits for the page's fade-out.
    menus->CloseAll(MenuNavigation_Back);
    // The close has begun but the page is still fading out, so the game stays paused.
    menus->Update(0.0f);
    EXPECT_TRUE(game.IsPaused());
    // Per these expectations, a step of 1.0 is long enough for the fade-out to finish and release
    // the pause.
    menus->Update(1.0f);
    EXPECT_FALSE(game.IsPaused());
    EXPECT_EQ(game.GetPauseCount(), 0);
}

}  // namespace
