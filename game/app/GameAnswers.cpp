// The game's answers to the engine's questions: names, menus, defaults, the
// main camera's distance, the dialogue sounds and the questions of the game
// modes. Every answer not here is the base's.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/ZuvuvEvedo.h"
#include "engine/audio/ZuvuvEvedoSong.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/foundation/DefFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/Camera.h"
#include "game/actors/Player.h"
#include "game/app/QuorvaneGame.h"
#include "game/menus/QuorvaneMenus.h"
#include "game/menus/UnderlayMaterial.h"
#include "game/modes/RandomizerComponent.h"
#include "game/modes/SpeedrunComponent.h"

namespace {

// How the dialogue blips are loaded and played: priority, the channel mask of
// songs older than 1.1, and the synthesiser's sound-effect mode.
constexpr int32_t kDialogTextPriority = 200;
constexpr int32_t kDialogOptionPriority = 205;
constexpr int32_t kDialogChannelMask = 1;
constexpr int32_t kDialogPlayMode = 2;

// Degrees to radians, as the camera's other users round it.
constexpr float kDegreesToRadians = 0.017453292f;

// A null player or a player without the component gives null; every game-mode answer below starts
// from this.
SpeedrunComponent* PlayerSpeedrun(Player* player)
{
    return player != nullptr ? player->GetComponent<SpeedrunComponent>() : nullptr;
}

// The song under the tag, unless a tune with the tag already plays.
void PlayDialogTune(NStreamingAudio_ZOV& stream, const char* fileName, int32_t priority, const NHashedString& tag)
{
    // A blip whose tag is still sounding is not restarted, so a burst of Typing cues plays one
    // "DialogText" tune rather than stacking them.
    if (stream.IsTunePlaying(tag))
        return;
    ZOVTune song;
    // The song is loaded from its file anew on every play that gets past the tag check.
    LoadZOVSong(fileName, priority, kDialogChannelMask, song);
    stream.PlayTune(song, tag, kDialogPlayMode, false);
}

}  // namespace

// ============================================================================
// Names and versions
// ============================================================================

const char* QuorvaneGame::GetLocalAppDataPathName() const { return "Mighty Leap Quest"; }
bool QuorvaneGame::SupportsRift() const { return false; }
const char* QuorvaneGame::GetLanguageListFileName() { return "Quorvane Language List.ini"; }
const char* QuorvaneGame::GetProjectName() { return "Mighty Leap Quest"; }

const char* QuorvaneGame::GetProjectVersion()
{
    static const NHashedString VersionSection("Version");
    static const NHashedString GameVersionKey("GameVersion");
    NString value;
    versionInfo.GetValue(VersionSection, GameVersionKey, value);
    // Only the build number comes from the version info; major and minor are fixed at 1 and 1.
    // GameVersion "37" gives "1.01.0037", and an empty or non-numeric value gives atoi 0, so
    // "1.01.0000".
    return FormatTempString("%d.%02d.%04d", 1, 1, atoi(value.c_str()));
}

NString QuorvaneGame::GetLibConfig()
{
    // The game's build banner is appended after the base's configuration text.
    return NBaseGame::GetLibConfig() + GetQuorvaneBuildBanner();
}

// ============================================================================
// Defaults, menus and textures
// ============================================================================

bool QuorvaneGame::AllowEditMode() { return false; }
float QuorvaneGame::GetDefaultCameraFOV() { return 30.0f; }
bool QuorvaneGame::AllowConsoleInDemoMode() { return true; }
float QuorvaneGame::GetDefaultMasterVolume() { return 0.7f; }
float QuorvaneGame::GetDefaultBGMVolume() { return 0.4f; }
float QuorvaneGame::GetDefaultSFXVolume() { return 0.7f; }
const char* QuorvaneGame::GetDefaultTitleScreenTextureFilename() { return "title_text.dds"; }
const char* QuorvaneGame::GetDefaultCalibrationTextureFilename() { return "calibration.dds"; }

NHashedString QuorvaneGame::GetSpriteRenderableGroupName()
{
    static const NHashedString WorldSpritesGroup("World Sprites Group");
    return WorldSpritesGroup;
}

// Each menu getter builds a new menu object on every call.
NGameMenu* QuorvaneGame::GetTitleScreenMenu(bool flag) { return new QuorvaneTitleScreenMenu(flag); }
NGameMenu* QuorvaneGame::GetPauseMenu() { return new QuorPauseMenu(); }

NGameMenu* QuorvaneGame::GetOptionsMenu()
{
    QuorvaneOptionsMenu* menu = new QuorvaneOptionsMenu();
    // Only the options menu has its buttons built here, before it is returned.
    menu->BuildButtons();
    return menu;
}

NGameMenu* QuorvaneGame::GetAudioMenu() { return new QuorvaneAudioMenu(); }
NGameMenu* QuorvaneGame::GetGameOptionsMenu() { return new QuorvaneGameOptionsMenu(); }

void QuorvaneGame::OpenDemoIdlePage()
{
    NMenuMgr::GetInstance()->OpenMenu(new DemoIdleMenu(false, -1.0f), MenuNavigation_Forward);
}

// ============================================================================
// Fonts and the menu panels
// ============================================================================

void QuorvaneGame::PreLoadEngineAssets()
{
    // The base assets load first; the game's fonts then load into the menu group, and
    // demoHashtagFont is set only once they have.
    NBaseGame::PreLoadEngineAssets();
    NLogger::Log("Quorvane PreLoadEngineAssets");
    LoadGameFonts(fonts, GetMenuGroupName());
    demoHashtagFont = fonts.demoHashtagFont;
}

NFont* QuorvaneGame::GetDefaultMenuFont()
{
    // Falls back to the base's font when the game's menu font did not load; the in-game font below
    // does the same.
    return fonts.menuFont != nullptr ? fonts.menuFont : NBaseGame::GetDefaultMenuFont();
}

NFont* QuorvaneGame::GetDefaultInGameFont()
{
    return fonts.gameFont != nullptr ? fonts.gameFont : NBaseGame::GetDefaultInGameFont();
}

NMaterial* QuorvaneGame::GetMeshUnderlayMaterial()
{
    // A new underlay material is made on every call.
    return NewHUDMaterial<QuorvaneUnderlayMaterial>();
}

// ============================================================================
// Camera
// ============================================================================

void QuorvaneGame::OnFOVChanged()
{
    NCamera* camera = GetCamera();
    // A hand-edited angle of 0 or less (or no number) has no distance: the
    // camera stays where it is.
    if (camera == nullptr || !(fov > 0.0f))
        return;
    // The distance at which an object of half-size 1 fills the view.
    const float halfAngle = fov * 0.5f * kDegreesToRadians;
    // For the default fov of 30: halfAngle = 0.2618 rad, sin = 0.2588, inverseSine = -3.864, cos =
    // 0.9659, so x is about -3.732, the camera sitting on the negative x axis.
    const float inverseSine = float(-1.0 / sin(double(halfAngle)));
    const float x = float(inverseSine * cos(double(halfAngle)));
    // An angle near 0 or a multiple of 360 makes sin 0 and x infinite or NaN; such a value leaves
    // the camera unmoved.
    if (!std::isfinite(x))
        return;
    // Only x carries the distance; y and z are reset to 0.
    camera->SetPosition(NVec3(x, 0.0f, 0.0f));
}

// ============================================================================
// Dialogue
// ============================================================================

NHashedString QuorvaneGame::GetDialogLocFilename()
{
    // The campaign prefix with "Strings" appended: a prefix of "Main" gives "MainStrings".
    return NHashedString((campaignPrefix + "Strings").c_str());
}

void QuorvaneGame::PlayDialogAudio(DialogAudioCue cue)
{
    // With no synthesiser every cue is silent.
    if (zuvuvEvedo == nullptr)
        return;
    static const NHashedString DialogText("DialogText");
    static const NHashedString DialogAction("DialogAction");
    switch (cue) {
    case DialogAudioCue_Close:
    case DialogAudioCue_PageComplete:
        // Close and PageComplete stop only the typing tune; an option blip already playing runs
        // on.
        zuvuvEvedo->StopTune(DialogText);
        break;
    case DialogAudioCue_OptionUp:
    case DialogAudioCue_OptionDown:
        PlayDialogTune(*zuvuvEvedo, "dialog_opt.yms", kDialogOptionPriority, DialogAction);
        break;
    case DialogAudioCue_Typing:
        PlayDialogTune(*zuvuvEvedo, "dialog.yms", kDialogTextPriority, DialogText);
        break;
    // Any other cue makes no sound.
    default:
        break;
    }
}

// ============================================================================
// Anaglyph
// ============================================================================
// Each answer is a value of its own, rewritten on every call.

float& QuorvaneGame::HACK_GetAnaglyphDistance()
{
    // The static is returned by reference, so a write through it changes only the static and never
    // reaches anaglyphEyeDistance.
    static float Dummy = 0.0f;
    // With anaglyph off the answer is 0 whatever eye state the clear passes stored.
    Dummy = settings.anaglyph3D ? anaglyphEyeDistance : 0.0f;
    return Dummy;
}

float& QuorvaneGame::HACK_GetAnaglyphDistanceOffset()
{
    static float Dummy = 0.0f;
    Dummy = settings.anaglyph3D ? anaglyphDistanceOffset : 0.0f;
    return Dummy;
}

NVec4& QuorvaneGame::HACK_GetAnaglyphColor()
{
    static NVec4 Dummy;
    Dummy = settings.anaglyph3D ? anaglyphEyeColor : NVec4(1.0f, 1.0f, 1.0f, 1.0f);
    return Dummy;
}

bool QuorvaneGame::HACK_GetAnaglyphSilhFix()
{
    static bool Dummy = false;
    // Unlike the other answers this one returns its value by copy, not a reference.
    Dummy = settings.anaglyph3D && anaglyphSilhouetteFix;
    return Dummy;
}

float& QuorvaneGame::HACK_GetAnaglyphDesat()
{
    static float Dummy = 0.0f;
    // The setting is inverted: the default Desaturation of 0.875 answers 0.125, and anaglyph off
    // answers 1.
    Dummy = settings.anaglyph3D ? 1.0f - settings.anaglyphDesaturation : 1.0f;
    return Dummy;
}

NVec4& QuorvaneGame::HACK_GetAnaglyphGamma()
{
    static NVec4 Dummy;
    // Brightness 0.5 gives 0.5 in all four lanes; anaglyph off gives 1 in each.
    const float gamma = settings.anaglyph3D ? 1.0f - settings.anaglyphBrightness : 1.0f;
    Dummy = NVec4(gamma, gamma, gamma, gamma);
    return Dummy;
}

// ============================================================================
// Game modes
// ============================================================================

uint32_t QuorvaneGame::HACK_GetSessionGUID()
{
    const SpeedrunComponent* speedrun = PlayerSpeedrun(player);
    // 0 when the player has no speedrun component.
    return speedrun != nullptr ? speedrun->GetSessionGUID() : 0;
}

bool QuorvaneGame::HACK_AllowHalfDeadEntityCreation(const NDefFileNode& deleteNode)
{
    const SpeedrunComponent* speedrun = PlayerSpeedrun(player);
    // Without a speedrun component every half-dead entity may be created.
    if (speedrun == nullptr)
        return true;
    static const NHashedString SessionGUIDName("SessionGUID");
    const NDefFileNode& session = deleteNode.GetChildByName(SessionGUIDName);
    // A delete node lacking the SessionGUID child or its key is also allowed.
    if (session.dummy || !session.values.exists(SessionGUIDName))
        return true;
    // The stored text is read as hex; creation is refused only when the speedrun component reports
    // that value as its session GUID.
    return !speedrun->IsSessionGUID(ParseHexString(session.GetKeyValue(SessionGUIDName).c_str()));
}

bool QuorvaneGame::HACK_IsSpeedrunBest()
{
    SpeedrunComponent* speedrun = PlayerSpeedrun(player);
    const bool best = speedrun != nullptr && speedrun->IsSpeedrunBest();
    // UpdateAchievements runs on every query, even with no speedrun component, after the best flag
    // has been read.
    UpdateAchievements(NString());
    return best;
}

bool QuorvaneGame::HACK_IsRandomizerMode()
{
    RandomizerComponent* randomizer = player != nullptr ? player->GetComponent<RandomizerComponent>() : nullptr;
    // False when there is no player, no randomizer component, or it is not enabled.
    return randomizer != nullptr && randomizer->IsEnabled();
}
