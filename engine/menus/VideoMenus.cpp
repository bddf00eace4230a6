// The display and sound settings pages (see VideoMenus.h).

#include "engine/menus/VideoMenus.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/StringUtil.h"
#include "engine/menus/DialogMenus.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMaterials.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/MenusHost.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"

namespace {

// Slider rows: the track's left end, the label and value size, the track size.
constexpr float kSliderX = 332.8f;
constexpr float kSliderLabelSize = 0.5f;
constexpr float kSliderSize = 0.8f;

// The calibration picture's quad spans the clip space; its material places it.
const float kCalibrationQuadCorners[4][3] = {
    {-1.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f},
    {-1.0f, -1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f},
};
// The frame around the picture reaches this far beyond it, menu units.
constexpr float kCalibrationFrameMarginX = 160.0f;
constexpr float kCalibrationFrameMarginY = 128.0f;

// Euclid's algorithm. For 1920 and 1080: 1920 % 1080 = 840, 1080 % 840 = 240, 840 % 240 = 120, 240
// % 120 = 0, answering 120. Both 0 answers 0, which the caller checks before dividing.
int32_t GreatestCommonDivisor(int32_t a, int32_t b)
{
    while (b != 0) {
        const int32_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// The Back button, the rows, and the panel around them widened to a centred
// one. Answers the panel.
NMenuUnderlay* BuildSliderPage(NGameMenu& page, NHashedString section, float backY, const NSettingsSliderRow* rows,
                               int rowCount)
{
    static const NHashedString BackName("Back");
    // Back is added before any slider, so it is widget 0, which HandleSliderPage relies on.
    page.AddStockWidget(new NMenuButton(), GetMenuString(section, BackName), MenuAlign_Center, NGameMenu::kCentreX,
                        backY, 1.0f, BackName);
    AddSettingsSliderRows(page, section, rows, rowCount);
    return BuildSettingsPanel(page);
}

// Accept on Back (widget 0) closes a settings page; the base closes it on back.
void HandleSliderPage(NGameMenu& page, int code)
{
    // Accept on a slider row does nothing here; only widget 0 closes the page.
    if (code == MenuEvent_Accept && page.selectedIndex == 0)
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}

void OnVideoChangesConfirmed(void* context)
{
    // The context is the video page that asked, passed as this in ConfirmOrClose; it applies its
    // choices and then closes.
    static_cast<NDefaultVideoMenu*>(context)->ApplyAndClose();
}

void OnVideoChangesDropped(void*)
{
    // No drops the changes: the page closes without applying anything.
    NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}

}  // namespace

// ============================================================================
// Settings pages
// ============================================================================

const NSettingsSliderRow kAudioVolumeRows[kAudioVolumeRowCount] = {
    {"Audio", "MasterVolume", "MasterVolume", 256.0f, "%.2f"},
    {"Audio", "MusicVolume", "VolumeBGM", 320.0f, "%.2f"},
    {"Audio", "SoundVolume", "VolumeSFX", 384.0f, "%.2f"},
};

void AddSettingsSliderRows(NGameMenu& page, NHashedString labelSection, const NSettingsSliderRow* rows,
                           int rowCount)
{
    // Each slider reads and writes the config value named by the row's own section and key; only
    // its label comes from labelSection.
    for (int i = 0; i < rowCount; ++i) {
        const NSettingsSliderRow& row = rows[i];
        page.AddConfigSlider(NHashedString(row.section), NHashedString(row.key),
                             GetMenuString(labelSection, NHashedString(row.labelKey)), NString(), nullptr, kSliderX,
                             row.y, kSliderLabelSize, kSliderSize, row.format);
    }
}

NMenuUnderlay* BuildSettingsPanel(NGameMenu& page)
{
    // The value labels reach further right of the centre than the names
    // reach left of it: the panel is centred on the screen instead.
    NMenuUnderlay* panel = page.BuildMenuUnderlay();
    // How far the panel's anchor sits from the screen centre, measured before the panel is moved
    // there.
    const float offCentre = std::fabs(NGameMenu::kCentreX - panel->anchorX);
    const float height = panel->height;
    panel->SetPosition(MenuAlign_Center, NGameMenu::kCentreX, panel->anchorY);
    // The width grows by that offset. For example, an anchor 40 units off centre and a width of
    // 600 give 640, unless the minimum width is larger.
    panel->SetSize(std::max(kSettingsPanelMinWidth, panel->width + offCentre), height);
    return panel;
}

void WidenSettingsPanel(NMenuUnderlay& panel)
{
    // Only widens; a panel at the minimum or wider keeps its size, and unlike BuildSettingsPanel
    // the panel is not moved.
    if (panel.width < kSettingsPanelMinWidth)
        panel.SetSize(kSettingsPanelMinWidth, panel.height);
}

// ============================================================================
// Video
// ============================================================================

NString BuildResolutionLabel(const NString& label, const ScreenResolution& resolution)
{
    const int32_t width = int32_t(resolution.width);
    const int32_t height = int32_t(resolution.height);
    const char* prefix = "";
    int32_t ratioWidth = 0;
    int32_t ratioHeight = 0;
    // These reduce to 683:384 and 85:48, so they are labelled with a tilde as 16:9 instead.
    if ((width == 1366 || width == 1360) && height == 768) {
        // Sold as wide screens although they are not quite 16:9.
        prefix = "~";
        ratioWidth = 16;
        ratioHeight = 9;
    } else {
        // For 1920x1080 the divisor 120 gives 16:9. A 0x0 size gives divisor 0, and the label then
        // reads 0x0 (0:0).
        const int32_t divisor = GreatestCommonDivisor(width, height);
        ratioWidth = divisor != 0 ? width / divisor : 0;
        ratioHeight = divisor != 0 ? height / divisor : 0;
        // 1280x800 reduces to 8:5, which is shown as 16:10.
        if (ratioWidth == 8 && ratioHeight == 5) {
            ratioWidth = 16;
            ratioHeight = 10;
        }
    }
    // For example, 1920x1080 reads "< label: 1920x1080 (16:9) >", the arrows marking a spinner.
    return NString(FormatTempString("< %s: %dx%d (%s%d:%d) >", label.c_str(), width, height, prefix, ratioWidth,
                                    ratioHeight));
}

int32_t NDefaultVideoMenu::FindResolutionIndex(const NUtilVector<ScreenResolution>& resolutions, int32_t width,
                                               int32_t height)
{
    // The list is sorted by width, then height.
    int32_t index = 0;
    // There is no break, so the last entry at or below the requested size in width-then-height
    // order wins. With 1280x720, 1920x1080 and 2560x1440 and a stored 1920x1200, the answer is 1.
    // A size below every entry, or an empty list, gives 0.
    for (uint32_t i = 0; i < resolutions.count; ++i) {
        const int32_t w = int32_t(resolutions[i].width);
        const int32_t h = int32_t(resolutions[i].height);
        if (w < width || (w == width && h <= height))
            index = int32_t(i);
    }
    return index;
}

NDefaultVideoMenu::NDefaultVideoMenu()
    : changes(false), resolutionIndex(-1), windowingMode(0), antialiasing(0), vsync(false), rotation(0)
{
    static const NHashedString Section("VideoMenu");
    static const NHashedString BackName("Back");
    static const NHashedString ResolutionName("Spinner_AvailRes");
    static const NHashedString WindowingName("Spinner_Windowing");
    static const NHashedString VSyncName("Spinner_VSync");
    static const NHashedString BrightnessName("Brightness");

    // Added first, so Back is widget 0.
    AddStockWidget(new NMenuButton(), GetMenuString(Section, BackName), MenuAlign_Center, kCentreX, 496.0f, 1.0f,
                   BackName);
    // Back asks first when something changed: handled below.
    noBackClose = true;

    NMenusHost& host = NMenusHost::Get();
    const NVideoFlags& flags = host.GetVideoFlags();
    // 0 is windowed and 1 full screen; the spinner cycles between these two values only.
    windowingMode = flags.fullscreen ? 1 : 0;
    // Antialiasing and rotation are not offered on this page; they are kept so ApplyAndClose
    // passes them back unchanged.
    antialiasing = flags.fxaa;
    vsync = flags.vsync;
    rotation = NRendererHost::Get().GetTate();
    int32_t width = 0;
    int32_t height = 0;
    // The stored size for the current mode picks the starting entry of the resolution spinner.
    host.GetStoredVideoSize(flags.fullscreen, width, height);
    resolutionIndex = FindResolutionIndex(host.GetScreenResolutions(), width, height);

    const struct {
        NHashedString id;
        float y;
        NString text;
    } spinners[] = {
        {ResolutionName, 272.0f, ResolutionText()},
        {WindowingName, 328.0f, WindowingText()},
        {VSyncName, 384.0f, VSyncText()},
    };
    for (const auto& spinner : spinners) {
        // Spinner texts are built from the current values, not taken straight from the string
        // file; each row is then marked as a horizontal spinner.
        NMenuButton* widget = AddStockWidget(new NMenuButton(), spinner.text, MenuAlign_Center, kCentreX, spinner.y,
                                             1.0f, spinner.id);
        widget->kind = MenuButtonKind_HorizontalSpinner;
    }
    AddStockWidget(new NMenuButton(), GetMenuString(Section, BrightnessName), MenuAlign_Center, kCentreX, 440.0f,
                   1.0f, BrightnessName);

    // Here the panel is only widened to the minimum, not recentred as on the slider pages.
    WidenSettingsPanel(*BuildMenuUnderlay());
}

NString NDefaultVideoMenu::ResolutionText() const
{
    static const NHashedString Section("VideoMenu");
    static const NHashedString ResolutionKey("Resolution");
    const NMenusHost& host = NMenusHost::Get();
    // The shell always lists its fixed window sizes; a game object that was
    // never started may have none.
    if (resolutionIndex < 0 || uint32_t(resolutionIndex) >= host.GetScreenResolutions().count)
        return BuildResolutionLabel(GetMenuString(Section, ResolutionKey), ScreenResolution());
    return BuildResolutionLabel(GetMenuString(Section, ResolutionKey),
                                host.GetScreenResolutions()[uint32_t(resolutionIndex)]);
}

NString NDefaultVideoMenu::WindowingText() const
{
    static const NHashedString Section("VideoMenu");
    static const NHashedString WindowingKey("Windowing");
    // The value text is looked up as Windowing0 or Windowing1 in the page's section.
    const NHashedString valueKey(FormatTempString("Windowing%d", windowingMode));
    return BuildSpinnerText(GetMenuString(Section, WindowingKey), GetMenuString(Section, valueKey));
}

NString NDefaultVideoMenu::VSyncText() const
{
    static const NHashedString Section("VideoMenu");
    static const NHashedString VSyncKey("VSync");
    static const NHashedString OnKey("On");
    static const NHashedString OffKey("Off");
    return BuildSpinnerText(GetMenuString(Section, VSyncKey), GetMenuString(Section, vsync ? OnKey : OffKey));
}

void NDefaultVideoMenu::StepSpinner(int step)
{
    static const NHashedString ResolutionName("Spinner_AvailRes");
    static const NHashedString WindowingName("Spinner_Windowing");
    static const NHashedString VSyncName("Spinner_VSync");

    // Marked before the selection is checked, so any Left or Right on the page counts as a change
    // for Back's question.
    changes = true;
    NMenuButton* selected = GetSelectedWidget();
    if (selected == nullptr)
        return;
    if (selected->id == ResolutionName) {
        const NMenusHost& host = NMenusHost::Get();
        const int32_t count = int32_t(host.GetScreenResolutions().count);
        // An empty list leaves the index as it is.
        if (count == 0)
            return;
        // Wraps both ways: left from 0 goes to the last entry, and right from the last entry goes
        // to 0.
        resolutionIndex += step;
        if (resolutionIndex < 0)
            resolutionIndex = count - 1;
        else if (resolutionIndex >= count)
            resolutionIndex = 0;
        selected->SetText(ResolutionText());
    } else if (selected->id == WindowingName) {
        // With only two modes, a step either way flips between 0 and 1.
        windowingMode += step;
        if (windowingMode < 0)
            windowingMode = 1;
        else if (windowingMode > 1)
            windowingMode = 0;
        selected->SetText(WindowingText());
    } else if (selected->id == VSyncName) {
        // The direction of the step does not matter for this two-valued setting.
        vsync = !vsync;
        selected->SetText(VSyncText());
    }
}

void NDefaultVideoMenu::ConfirmOrClose()
{
    static const NHashedString Section("VideoMenu");
    static const NHashedString ConfirmKey("ConfirmChanges");

    NMenuMgr* menus = NMenuMgr::GetInstance();
    // Without any change, Back closes the page at once with no question.
    if (!changes) {
        menus->CloseMenu(MenuNavigation_Back);
        return;
    }
    // Cancel keeps the page with its changes.
    AskConfirmation(true, GetMenuString(Section, ConfirmKey), this, OnVideoChangesConfirmed, OnVideoChangesDropped);
}

void NDefaultVideoMenu::ApplyAndClose()
{
    NMenusHost& host = NMenusHost::Get();
    // Without a valid resolution nothing is applied, but the page still closes.
    if (resolutionIndex >= 0 && uint32_t(resolutionIndex) < host.GetScreenResolutions().count) {
        const ScreenResolution& resolution = host.GetScreenResolutions()[uint32_t(resolutionIndex)];
        const bool borderless = host.GetVideoFlags().fullscreenWindowed;
        const bool stretch = host.GetVideoFlags().fullscreenWindowedStretch;
        const bool fullscreen = windowingMode == 1;
        // Full screen from this page is always exclusive full screen.
        const bool newBorderless = fullscreen ? false : borderless;
        // Windowed with borderless on and stretch off gives borderless on and stretch on. Windowed
        // with borderless off keeps stretch as it was. Full screen turns borderless off and keeps
        // stretch.
        const bool newStretch = fullscreen ? stretch : (borderless ? true : stretch);
        // Antialiasing and rotation go back as they were read in the constructor.
        host.SetAllVideoOptions(int(resolution.width), int(resolution.height), vsync, fullscreen, newBorderless,
                                 newStretch, antialiasing, rotation);
    }
    NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}

void NDefaultVideoMenu::HandleNavigation(int* code, void* data)
{
    static const NHashedString BackName("Back");
    static const NHashedString WindowingName("Spinner_Windowing");
    static const NHashedString VSyncName("Spinner_VSync");
    static const NHashedString BrightnessName("Brightness");

    // Left and Right reach StepSpinner from any row; it changes a value only for the three spinner
    // ids.
    NGameMenu::HandleNavigation(code, data);
    switch (*code) {
    case MenuEvent_Left:
        StepSpinner(-1);
        break;
    case MenuEvent_Right:
        StepSpinner(1);
        break;
    case MenuEvent_Accept: {
        const NMenuButton* selected = GetSelectedWidget();
        if (selected == nullptr)
            break;
        // Accept on the resolution spinner changes nothing; the windowing and VSync spinners step
        // forward, as Right does.
        if (selected->id == BackName) {
            ConfirmOrClose();
        } else if (selected->id == WindowingName || selected->id == VSyncName) {
            StepSpinner(1);
        } else if (selected->id == BrightnessName) {
            NMenuMgr::GetInstance()->OpenMenu(NMenusHost::Get().GetBrightnessMenu(), MenuNavigation_Forward);
        }
        break;
    }
    case MenuEvent_Back:
        // Back takes the same path as the Back button, so unapplied changes are asked about first.
        ConfirmOrClose();
        break;
    default:
        break;
    }
}

// ============================================================================
// Audio and mouse
// ============================================================================

NDefaultAudioMenu::NDefaultAudioMenu()
{
    // The three volume rows come from kAudioVolumeRows, labelled from the AudioMenu section.
    BuildSliderPage(*this, NHashedString("AudioMenu"), kAudioBackY, kAudioVolumeRows, kAudioVolumeRowCount);
}

void NDefaultAudioMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    HandleSliderPage(*this, *code);
}

NDefaultMouseMenu::NDefaultMouseMenu()
{
    // The %+.2f format always shows the sign, so 0.5 reads +0.50.
    static const NSettingsSliderRow rows[] = {
        {"Input", "MouseScalar", "MouseSpeed", 320.0f, "%+.2f"},
    };
    BuildSliderPage(*this, NHashedString("MouseMenu"), 576.0f, rows, 1);
}

void NDefaultMouseMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    HandleSliderPage(*this, *code);
}

// ============================================================================
// Brightness
// ============================================================================

NDefaultBrightnessMenu::NDefaultBrightnessMenu() : calibrationQuad(nullptr)
{
    static const NSettingsSliderRow rows[] = {
        {"Video", "Brightness", "Brightness", 608.0f, "%+.2f"},
    };

    NMenusHost& host = NMenusHost::Get();
    NDefaultCalibrationMaterial* material = new NDefaultCalibrationMaterial();
    // Read before the quad takes the material (without a renderer it is
    // deleted there).
    const float aspectRatio = material->GetImageAspectRatio();
    calibrationQuad = CreateMenuQuadMesh(kCalibrationQuadCorners, material);
    if (calibrationQuad != nullptr) {
        calibrationQuad->visible = false;
        // The quad goes in the title-screen render group and stays hidden until this page is
        // opened or revealed.
        NRenderer::GetInstance()->AddToRenderGroup(calibrationQuad, NMenusHost::Get().GetDefaultTitleScreenGroupName());
    }

    BuildSliderPage(*this, NHashedString("BrightnessMenu"), 672.0f, rows, 1);

    // The frame behind the picture, placed as the material places the picture.
    const float scale = host.GetDefaultCalibrationScale();
    const float offset = host.GetDefaultCalibrationOffset();
    // The picture is 768 menu units tall at scale 1. For example, scale 0.5 and aspect 1.5 give a
    // picture 384 tall and a frame 1.5 * 384 + 160 = 736 wide and 384 + 128 = 512 tall.
    const float pictureHeight = 768.0f * scale;
    NMenuUnderlay* frame = new NMenuUnderlay();
    // The offset shifts the centre by that fraction of kCentreY: 0.25 puts it at 0.75 * kCentreY.
    frame->SetPosition(MenuAlign_Center, kCentreX, kCentreY - kCentreY * offset);
    frame->SetSize(aspectRatio * pictureHeight + kCalibrationFrameMarginX, pictureHeight + kCalibrationFrameMarginY);
    AddUnderlay(frame);
}

NDefaultBrightnessMenu::~NDefaultBrightnessMenu()
{
    // The page owns its quad and frees it with itself.
    DeleteMenuQuadMesh(calibrationQuad);
}

void NDefaultBrightnessMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    // Back and slider handling come first, then the picture's visibility.
    HandleSliderPage(*this, *code);
    switch (*code) {
    case MenuEvent_Opened:
    case MenuEvent_Revealed:
    case MenuEvent_Closing:
    case MenuEvent_Covered:
        if (calibrationQuad != nullptr)
            calibrationQuad->visible = *code == MenuEvent_Opened || *code == MenuEvent_Revealed;
        break;
    default:
        break;
    }
}
