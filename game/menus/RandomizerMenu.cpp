#include "game/menus/RandomizerMenu.h"

#include <cstdlib>

#include "engine/foundation/LocMgr.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/TextEntry.h"
#include "engine/renderer/Font.h"

namespace {

constexpr float kMenuWidth = 1024.0f;
constexpr float kColumnX = 256.0f;
constexpr float kOriginalY = 328.0f;
constexpr float kRandomY = 384.0f;
constexpr float kSeedY = 440.0f;
constexpr float kHelpY = 504.0f;
// Small enough that the line stays inside the column.
constexpr float kHelpSize = 0.45f;
// The entry starts this far right of the column, plus the Seed text's width.
constexpr float kEntryGap = 32.0f;
constexpr float kTextSize = 0.75f;
constexpr int kSeedLetters = 8;

NString PageString(const char* key)
{
    static const NHashedString File("QuorvaneMenus");
    static const NHashedString Section("RandomizerMenu");
    return NLocMgr::GetInstance()->GetString(File, Section, NHashedString(key));
}

}  // namespace

RandomizerMenu::RandomizerMenu()
{
    AddStockWidget(new NMenuButton(), PageString("Original"), MenuAlign_MiddleLeft, kColumnX, kOriginalY, kTextSize);
    AddStockWidget(new NMenuButton(), PageString("Random"), MenuAlign_MiddleLeft, kColumnX, kRandomY, kTextSize);
    const NMenuButton* seedButton =
        AddStockWidget(new NMenuButton(), PageString("Seed"), MenuAlign_MiddleLeft, kColumnX, kSeedY, kTextSize);
    // Measured at the scale the text is drawn at: the size 0.75 is a share of the font's line height, and
    // measuring at 0.75 itself would put the entry over the Seed text.
    const float seedWidth = seedButton->width;
    const float entryX = kColumnX + kEntryGap + seedWidth;
    seedEntry = new NMenuTextEntry();
    // The page is as wide on the right of the centre as on the left; a long
    // seed (up to the entry's 24 bytes) shrinks its text to stay inside.
    const float columnRight = kMenuWidth - kColumnX;
    seedEntry->maxWidth = columnRight - entryX;
    AddStockWidget(seedEntry, MakeSeedText(), MenuAlign_MiddleLeft, entryX, kSeedY, kTextSize);
    // The whole column stands as far left of the entry; the search would take
    // its first button, not the Seed button on the entry's own row.
    seedEntry->neighbours[MenuDirection_Left] = Widget_Seed;
    // Accept on the entry only edits it; without these lines nothing on the
    // page says which row plays the seed typed there, nor that typing starts
    // with Accept on the entry (before that, W and S move the highlight).
    AddStockWidget(new NMenuLabel(), PageString("RandomHelp").UnescapeNewlines(), MenuAlign_MiddleLeft, kColumnX,
                   kHelpY, kHelpSize);
    NMenuUnderlay* panel = BuildMenuUnderlay(kStockMarginX, kStockMarginY);
    panel->SetPosition(MenuAlign_Center, kMenuWidth * 0.5f, panel->anchorY);
    panel->SetSize(columnRight - kColumnX + 2.0f * kStockMarginX, panel->height);
}

RandomizerMenu::~RandomizerMenu() {}

void RandomizerMenu::HandleNavigation(int* code, void* data)
{
    NGameMenu::HandleNavigation(code, data);
    if (*code == MenuEvent_Opened) {
        SetSelection(Widget_Original);
        return;
    }
    if (*code != MenuEvent_Accept)
        return;
    switch (selectedIndex) {
    case Widget_Seed:
        seedEntry->SetText(MakeSeedText());
        break;
    case Widget_Original:
    case Widget_Random: {
        const bool randomized = selectedIndex == Widget_Random;
        const NString seedText = seedEntry->text;
        NMenuMgr::GetInstance()->CloseMenu(MenuNavigation_Back);
        if (userData != nullptr && callback != nullptr)
            callback(userData, randomized, seedText);
        break;
    }
    default:
        break;
    }
}

char RandomizerMenu::SeedLetter(int randomValue)
{
    // Single precision, as the letters were always drawn: the largest values
    // round up to 21 and are kept at the last letter.
    const float scaled = (float(randomValue) + 0.5f) * float(kSeedAlphabetLength) / 2147483648.0f;
    int index = int(scaled);
    if (index < 0)
        index = 0;
    if (index > kSeedAlphabetLength - 1)
        index = kSeedAlphabetLength - 1;
    return kSeedAlphabet[index];
}

NString RandomizerMenu::MakeSeedText() { return MakeSeedText(rand); }

NString RandomizerMenu::MakeSeedText(int (*random)())
{
    char letters[kSeedLetters + 2];
    for (int i = 0, at = 0; i < kSeedLetters; ++i) {
        if (i == kSeedLetters / 2)
            letters[at++] = ' ';
        letters[at++] = SeedLetter(random());
    }
    letters[kSeedLetters + 1] = '\0';
    return NString(letters);
}
