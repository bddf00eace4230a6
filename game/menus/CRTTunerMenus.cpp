// The CRT tuner pages (see CRTTunerMenus.h).

#include "game/menus/CRTTunerMenus.h"

#include <iterator>

#include "engine/foundation/StringUtil.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuSlider.h"
#include "engine/menus/VideoMenus.h"
#include "game/menus/OptionPages.h"

namespace {

// Back at the bottom left, the description at the bottom right, both by
// their top corner; the description has room for three lines.
constexpr float kBackX = 64.0f;
// The description label is anchored by its top right corner, so 960 is its right edge; Back is
// anchored by its top left corner at x 64, and both tops sit at y 656.
constexpr float kDescriptionX = 960.0f;
constexpr float kBottomY = 656.0f;
constexpr float kDescriptionSize = 0.375f;
constexpr float kLabelSize = 0.375f;
constexpr float kSliderSize = 0.5f;
// Margins of the underlay that BuildRows puts behind Back and the description only, not behind the
// slider rows.
constexpr float kPanelMarginX = 60.0f;
constexpr float kPanelMarginY = 48.0f;

// Variable sections shared by the row tables below; BuildRows hashes them into the slider's
// section.
const char* const CRT = "CRT";
const char* const NTSC = "NTSC";
const char* const Lighting = "Lighting";

// clang-format off
const CRTTunerRow kShapeRows[] = {
    {nullptr, "FOV",              "%.2f", false, 0.0f},
    {CRT,     "Overscan",         "%.3f", false, 0.0f},
    {CRT,     "Barrel",           "%.2f", true,  0.0f},
    {CRT,     "PixelAspectRatio", "%.2f", true,  1.0f},
};

// Only "Sat" has a snap point besides the default, at 1.0.
const CRTTunerRow kColorRows[] = {
    {CRT,  "ScanOpacity",  "%.2f", false, 0.0f},
    {CRT,  "ScanBright",   "%.2f", false, 0.0f},
    {CRT,  "NTSC",         "%.2f", false, 0.0f},
    {CRT,  "NTSCBlend",    "%.2f", false, 0.0f},
    {CRT,  "Sharp",        "%.2f", false, 0.0f},
    {CRT,  "Pers",         "%.2f", false, 0.0f},
    {CRT,  "Bleed",        "%.2f", false, 0.0f},
    {CRT,  "NTSCLUTBlend", "%.2f", false, 0.0f},
    {NTSC, "Tint",         "%.2f", false, 0.0f},
    {NTSC, "IScalar",      "%.2f", false, 0.0f},
    {NTSC, "QScalar",      "%.2f", false, 0.0f},
    {CRT,  "Sat",          "%.2f", true,  1.0f},
};

const CRTTunerRow kLightingRows[] = {
    {Lighting, "LightPosX",        "%.2f", false, 0.0f},
    {Lighting, "LightPosY",        "%.2f", false, 0.0f},
    {Lighting, "DiffuseLight",     "%.2f", false, 0.0f},
    {Lighting, "SpecularLight",    "%.2f", false, 0.0f},
    {Lighting, "SpecularPower",    "%.2f", false, 0.0f},
    {Lighting, "FresnelLight",     "%.2f", false, 0.0f},
    {Lighting, "BorderBrightness", "%.2f", false, 0.0f},
    {CRT,      "Dim",              "%.2f", false, 0.0f},
    {CRT,      "Refl",             "%.2f", false, 0.0f},
    {CRT,      "Bloom",            "%.2f", false, 0.0f},
    {CRT,      "BloomPower",       "%.2f", false, 0.0f},
};
// clang-format on

}  // namespace

// Widget order matters: Back must be widget 0, because HandleNavigation closes the page on accept
// at index 0. The description comes next, then one slider per row from firstRow on.
void CRTTunerMenu::BuildRows(const CRTTunerRow* rows, int rowCount)
{
    // Back takes its text from the "AudioMenu" section through GetMenuString, not from the tuner's
    // own strings.
    static const NHashedString BackSection("AudioMenu");
    static const NHashedString BackKey("Back");
    static const NHashedString Section("CRTTunerMenu");

    AddStockWidget(new NMenuButton(), GetMenuString(BackSection, BackKey), MenuAlign_TopLeft, kBackX, kBottomY,
                   1.0f);
    // Blank, but three lines high.
    NMenuLabel* description = static_cast<NMenuLabel*>(AddStockWidget(
        new NMenuLabel(), NString(" \n \n "), MenuAlign_TopRight, kDescriptionX, kBottomY, kDescriptionSize));

    // Read after Back and the description are added, so it is 2 here, and BuildSliderRowsPanel
    // starts from the first slider.
    const uint32_t firstRow = widgets.count;
    NUtilVector<NConfigSlider*> sliders;
    for (int i = 0; i < rowCount; ++i) {
        const CRTTunerRow& row = rows[i];
        // A null section, as for "FOV", becomes a default-constructed hashed string.
        const NHashedString section = row.section != nullptr ? NHashedString(row.section) : NHashedString();
        const NHashedString key(row.key);
        // The description key is the row key plus "Desc": "Barrel" looks up "BarrelDesc". The
        // temporary string is hashed at once.
        const NHashedString descriptionKey(FormatTempString("%sDesc", row.key));
        // Every slider is given the same description label to show its text in. Row i sits at 64 +
        // 28 * i, so the fourth row (i = 3) is at y 148.
        sliders.push(AddConfigSlider(section, key, GetQuorvaneMenuString(Section, key),
                                     GetQuorvaneMenuString(Section, descriptionKey), description, kRowX,
                                     kFirstRowY + kRowSpacing * float(i), kLabelSize, kSliderSize, row.format));
    }
    // sliders[i] belongs to rows[i] because the first loop pushed them in row order, e.g.
    // PixelAspectRatio gets a snap at 1.0.
    for (int i = 0; i < rowCount; ++i) {
        if (rows[i].hasExtraSnap)
            sliders[uint32_t(i)]->AddSnapValue(rows[i].extraSnap);
    }

    NUtilVector<NMenuButton*> framed;
    // widgets[0] is Back, added first above.
    framed.push(widgets[0]);
    framed.push(description);
    WidenSettingsPanel(*BuildUnderlay(framed, kPanelMarginX, kPanelMarginY));
    BuildSliderRowsPanel(*this, firstRow);
}

void CRTTunerMenu::HandleNavigation(int* code, void* data)
{
    // The base handles the event first; this only adds closing on accept over Back.
    NGameMenu::HandleNavigation(code, data);
    if (*code == MenuEvent_Accept && selectedIndex == 0)
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
}

// std::size gives the table lengths: 4 shape rows, 12 colour rows and 11 lighting rows.
void CRTTunerMenu_Shape::BuildPage() { BuildRows(kShapeRows, int(std::size(kShapeRows))); }
void CRTTunerMenu_Color::BuildPage() { BuildRows(kColorRows, int(std::size(kColorRows))); }
void CRTTunerMenu_Lighting::BuildPage() { BuildRows(kLightingRows, int(std::size(kLightingRows))); }
