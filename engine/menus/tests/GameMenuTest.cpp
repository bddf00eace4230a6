// The page base and its widgets: where buttons and underlays place their
// rectangles and what their quads are told, how selection moves, how
// spinners, sliders and clicks act, edit mode and the state colours, and when
// the menu sound plays. Pages are opened on the real menu manager and get
// their events through it; the sound is a real WAV in the audio manager, its
// voices counting the plays.

#include <string>
#include <vector>

#include "engine/audio/AudioMgr.h"
#include "engine/audio/Sound.h"
#include "engine/audio/tests/AudioTestUtil.h"
#include "engine/menus/MenuQuads.h"
#include "engine/menus/tests/MenuTestSupport.h"
#include "engine/renderer/tests/MaterialTestSupport.h"

namespace {

using materialtest::Answer;
using materialtest::Ask;
using menutest::BoxFont;
using menutest::Journal;
using menutest::MenuTest;
using menutest::RecordingPage;
using menutest::RecordingWidget;

// Each line is one journal entry, compared in order against what the recording page and widgets
// logged.
typedef std::vector<std::string> Lines;

// Ten characters of the box font: a 100 x 40 text at scale 1.
const char* const kTenBoxes = "aaaaaaaaaa";

// Each case's left and top are the anchor less the measured size times the alignment's fraction.
// For example, MiddleRight at (496, 384) with a 100 x 40 text gives 496 - 100 = 396 and 384 - 20 =
// 364.
TEST_F(MenuTest, ButtonsPlaceTheirRectangleByTheAnchorAndAlignment)
{
    struct Case {
        int32_t alignment;
        float x, y;
        int lineHeight;
        const char* text;
        float left, top;
    };
    // An alignment outside the named ones (42) places the text like Center, at 500 - 50 and 300 -
    // 20.
    const Case cases[] = {
        {MenuAlign_MiddleRight, 496, 384, 40, kTenBoxes, 396, 364},
        // 461.5 and 363.5, rounded down.
        {MenuAlign_Center, 512, 384, 41, "aaaaaaaaab", 461, 363},
        {MenuAlign_TopLeft, 500, 300, 40, kTenBoxes, 500, 300},
        {MenuAlign_TopCenter, 500, 300, 40, kTenBoxes, 450, 300},
        {MenuAlign_TopRight, 500, 300, 40, kTenBoxes, 400, 300},
        {MenuAlign_MiddleLeft, 500, 300, 40, kTenBoxes, 500, 280},
        {MenuAlign_BottomLeft, 500, 300, 40, kTenBoxes, 500, 260},
        {MenuAlign_BottomCenter, 500, 300, 40, kTenBoxes, 450, 260},
        {MenuAlign_BottomRight, 500, 300, 40, kTenBoxes, 400, 260},
        {42, 500, 300, 40, kTenBoxes, 450, 280},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.alignment);
        // The font is rebuilt for each case so that the line height of the case sets the text
        // height.
        BoxFont font(test.lineHeight, 10.0f);
        // "b" is one unit wider than the rest.
        NFontMapping wide;
        wide.width = 11.0f;
        // Overriding the glyph of 'b' makes "aaaaaaaaab" 9 x 10 + 11 = 101 wide. With a line
        // height of 41, centring then gives the half-unit offsets that floor to 461 and 363.
        font.glyphs.insert(wide, 'b');
        NMenuButton button;
        button.SetText(test.text);
        button.SetFont(&font);
        // SetPosition comes after font and text, so the rectangle is measured before the anchor is
        // applied.
        button.SetPosition(test.alignment, test.x, test.y);
        EXPECT_FLOAT_EQ(button.left, test.left);
        EXPECT_FLOAT_EQ(button.top, test.top);
    }

    // A new text is measured and placed at once, keeping anchor and alignment.
    BoxFont font(40, 10.0f);
    NMenuButton button;
    button.SetFont(&font);
    button.SetPosition(MenuAlign_MiddleRight, 496, 384);
    // The width becomes 2 x 10 = 20, and MiddleRight keeps the right edge at 496, so left is 476.
    button.SetText("aa");
    EXPECT_FLOAT_EQ(button.width, 20.0f);
    EXPECT_FLOAT_EQ(button.left, 476.0f);

    // Without a font nothing is measured.
    NMenuButton bare;
    // No SetFont call, so width and height stay 0 and the left edge sits on the anchor itself.
    bare.SetText(kTenBoxes);
    bare.SetPosition(MenuAlign_Center, 512, 384);
    EXPECT_FLOAT_EQ(bare.width, 0.0f);
    EXPECT_FLOAT_EQ(bare.height, 0.0f);
    EXPECT_FLOAT_EQ(bare.left, 512.0f);
}

// The scale is size x 56 / line height. With a 28-unit line, size 1 gives 56 / 28 = 2 and size
// 0.75 gives 42 / 28 = 1.5. With no font, or a line height of 0, the scale is not touched and
// stays 1.
TEST_F(MenuTest, TextSizeIsRowsOfFiftySixUnits)
{
    struct Case {
        const char* what;
        bool withFont;
        int lineHeight;
        float size;
        float scale;
    };
    const Case cases[] = {
        {"one row", true, 28, 1.0f, 2.0f},
        {"three quarters of a row", true, 28, 0.75f, 1.5f},
        {"no font: the scale stays", false, 28, 1.0f, 1.0f},
        {"a line height of 0: the scale stays", true, 0, 1.0f, 1.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        BoxFont font(test.lineHeight, 10.0f);
        NMenuButton button;
        if (test.withFont)
            button.SetFont(&font);
        button.SetTextSize(test.size);
        EXPECT_FLOAT_EQ(button.textScale, test.scale);
    }
}

TEST_F(MenuTest, QuadsAndUnderlaysAnswerTheirShaderParameters)
{
    BoxFont font(40, 10.0f);
    NMenuButton button;
    button.SetFont(&font);
    button.SetText(kTenBoxes);
    button.SetPosition(MenuAlign_MiddleRight, 496, 384);
    // A state colour of 255, 51, 0, 255 should come back as 1, 0.2, 0, 1 once divided by 255.
    button.stateColor = MakeMenuColor(255, 51, 0, 255);

    // The highlight covers the widget and a quarter of its size beyond each side.
    const Answer transform = Ask(button, "wvpMat");
    EXPECT_EQ(transform.setter, "matrix");
    // The quarter margins make 100 + 2 x 25 = 150 wide and 40 + 2 x 10 = 60 high. The translation
    // moves up and left by those same margins.
    EXPECT_FLOAT_EQ(transform.matrixValue[0], 150.0f);
    EXPECT_FLOAT_EQ(transform.matrixValue[5], 60.0f);
    // Z scale 0 keeps the quad flat.
    EXPECT_FLOAT_EQ(transform.matrixValue[10], 0.0f);
    EXPECT_FLOAT_EQ(transform.matrixValue[12], 396.0f - 25.0f);
    EXPECT_FLOAT_EQ(transform.matrixValue[13], 364.0f - 10.0f);
    // A wide row's glow reaches no more than 32 units sideways, so it stays
    // inside the panel's margin.
    NMenuButton wide;
    wide.SetFont(&font);
    wide.SetText(NString(kTenBoxes) + kTenBoxes + kTenBoxes + kTenBoxes);
    wide.SetPosition(MenuAlign_MiddleLeft, 100, 384);
    const Answer wideTransform = Ask(wide, "wvpMat");
    // A quarter of 400 would be 100 per side, but it is capped at 32, so the width is 400 + 64 and
    // x is 100 - 32. The height margin is still a quarter of 40.
    EXPECT_FLOAT_EQ(wideTransform.matrixValue[0], 400.0f + 64.0f);
    EXPECT_FLOAT_EQ(wideTransform.matrixValue[5], 60.0f);
    EXPECT_FLOAT_EQ(wideTransform.matrixValue[12], 100.0f - 32.0f);
    EXPECT_EQ(Ask(button, "elemTex").textureValue, NHashedString("MENU_QUAD_TEXTURE"));
    const NVec4 selection = Ask(button, "SelectionColor").vectorValue;
    EXPECT_FLOAT_EQ(selection.x, 1.0f);
    EXPECT_FLOAT_EQ(selection.y, 0.2f);
    EXPECT_FLOAT_EQ(selection.z, 0.0f);
    EXPECT_FLOAT_EQ(selection.w, 1.0f);
    // The button answers the selection colour but not the opacity colour, which comes from the
    // materials checked below.
    EXPECT_FALSE(Ask(button, "OpacityColor").answered);

    NMenuUnderlay underlay;
    underlay.SetSize(400, 200);
    underlay.SetPosition(MenuAlign_Center, 512, 384);
    // A 400 x 200 panel centred on (512, 384) starts at 512 - 200 and 384 - 100.
    EXPECT_FLOAT_EQ(underlay.left, 312.0f);
    EXPECT_FLOAT_EQ(underlay.top, 284.0f);
    // The aspect ratio is width over height: 400 / 200 = 2.
    EXPECT_FLOAT_EQ(Ask(underlay, "AspectRatio").floatValue, 2.0f);
    EXPECT_FLOAT_EQ(Ask(underlay, "CornerScale").floatValue, 0.16f);
    const Answer panel = Ask(underlay, "wvpMat");
    EXPECT_FLOAT_EQ(panel.matrixValue[0], 400.0f);
    EXPECT_FLOAT_EQ(panel.matrixValue[5], 200.0f);
    EXPECT_FLOAT_EQ(panel.matrixValue[12], 312.0f);
    EXPECT_FLOAT_EQ(panel.matrixValue[13], 284.0f);
    EXPECT_EQ(Ask(underlay, "elemTex").textureValue, NHashedString("MENU_UNDERLAY_TEXTURE"));
    underlay.SetSize(400, 0);
    // With a height of 0, both the ratio and the corner scale answer 0 instead of dividing.
    EXPECT_FLOAT_EQ(Ask(underlay, "AspectRatio").floatValue, 0.0f) << "no division by a zero height";
    EXPECT_FLOAT_EQ(Ask(underlay, "CornerScale").floatValue, 0.0f);

    // Both materials fade with the menus.
    RecordingPage* page = new RecordingPage("A");
    menus->OpenMenu(page, MenuNavigation_Forward);
    // The first advance starts the opening fade. The second moves it on 0.125 s, when the menu
    // colour's alpha is 127, as the materials' opacity shows.
    Advance(0.0f);
    Advance(0.125f);
    NMenuQuadMaterial quadMaterial;
    NMenuUnderlayMaterial underlayMaterial;
    for (NShaderParamInformant* material : {static_cast<NShaderParamInformant*>(&quadMaterial),
                                            static_cast<NShaderParamInformant*>(&underlayMaterial)}) {
        const NVec4 opacity = Ask(*material, "OpacityColor").vectorValue;
        EXPECT_FLOAT_EQ(opacity.x, 1.0f);
        // The opacity alpha is the menu colour's alpha byte, 127, over 255.
        EXPECT_FLOAT_EQ(opacity.w, 127.0f / 255.0f);
    }
}

TEST_F(MenuTest, UnderlaysFrameTheListedWidgets)
{
    BoxFont font(40, 10.0f);
    RecordingPage page("A");
    for (float y : {328.0f, 440.0f}) {
        NMenuButton* button = new NMenuButton();
        button->SetFont(&font);
        button->SetText(kTenBoxes);
        button->SetPosition(MenuAlign_Center, 512, y);
        page.AddButton(button);
    }
    NMenuLabel* label = new NMenuLabel();
    label->SetFont(&font);
    label->SetText("aaaaaaaaaaaaaaaaaaaa");
    label->SetPosition(MenuAlign_TopLeft, 100, 380);
    page.AddButton(label);

    // The two buttons span 462..562 x 308..460; margins 80 and 64.
    NUtilVector<NMenuButton*> buttons;
    buttons.push(page.widgets[0]);
    buttons.push(page.widgets[1]);
    NMenuUnderlay* panel = page.BuildUnderlay(buttons, 80, 64);
    // Width is 100 + 2 x 80 = 260 and height is 152 + 2 x 64 = 280. Left is 462 - 80 = 382 and top
    // is 308 - 64 = 244.
    EXPECT_FLOAT_EQ(panel->width, 260.0f);
    EXPECT_FLOAT_EQ(panel->height, 280.0f);
    EXPECT_FLOAT_EQ(panel->left, 382.0f);
    EXPECT_FLOAT_EQ(panel->top, 244.0f);
    // Labels count too.
    NMenuUnderlay* whole = page.BuildMenuUnderlay(0, 0);
    EXPECT_FLOAT_EQ(whole->left, 100.0f);
    EXPECT_FLOAT_EQ(whole->width, 462.0f);
    // An empty list makes a panel of no size rather than one over everything.
    NMenuUnderlay* empty = page.BuildUnderlay(NUtilVector<NMenuButton*>(), 80, 64);
    EXPECT_FLOAT_EQ(empty->width, 0.0f);
    EXPECT_FLOAT_EQ(empty->height, 0.0f);
    // Each Build call adds its panel to the page, the empty one too, so three are kept.
    EXPECT_EQ(page.underlays.count, 3u);

    // Shown and hidden with the page.
    page.SetVisible(true);
    EXPECT_TRUE(panel->renderable->visible);
    EXPECT_TRUE(page.widgets[2]->quad->visible);
    page.SetVisible(false);
    EXPECT_FALSE(panel->renderable->visible);
    EXPECT_FALSE(page.widgets[0]->quad->visible);
}

// A page opened on the manager, widgets of the box font, the mouse in menu
// units (one unit per back-buffer pixel) and a menu sound whose voices count
// the plays.
class PageTest : public MenuTest {
protected:
    // The fixture's menu sound is a short 16-bit mono ramp. The UI mapping is set to one unit per
    // pixel with no offset, so mouse coordinates are menu units.
    void SetUp() override
    {
        MenuTest::SetUp();
        font = new BoxFont(40, 10.0f);
        ASSERT_TRUE(folder.Write("menu.wav", audiotest::MonoWave16(audiotest::NonZeroRamp(4410))));
        NUIMapping& ui = game->uiMapping;
        ui.unitsPerPixelX = 1.0f;
        ui.unitsPerPixelY = 1.0f;
        ui.pixelOffsetX = 0.0f;
        ui.pixelOffsetY = 0.0f;
    }

    void TearDown() override
    {
        // The manager is destroyed first, deleting its pages, so that no widget is left holding
        // the font deleted next.
        NMenuMgr::DestroyInstance();
        delete font;
        NAudioMgr::GetInstance()->UnloadAllSounds();
        MenuTest::TearDown();
    }

    // A fresh page on a fresh manager (the last one's pages are deleted).
    RecordingPage* NewPage()
    {
        // The old manager goes, with its pages, and the journal is emptied, so each case starts
        // with no entries and an empty stack.
        NMenuMgr::DestroyInstance();
        menus = NMenuMgr::GetInstance();
        Journal().clear();
        return new RecordingPage("A");
    }

    // Every added widget is centred on (x, y). With ten boxes it spans x +/- 50 and y +/- 20.
    template <class Widget = NMenuButton>
    Widget* Add(RecordingPage* page, Widget* widget, float x, float y, const char* text = kTenBoxes)
    {
        widget->SetFont(font);
        widget->SetText(text);
        widget->SetPosition(MenuAlign_Center, x, y);
        page->AddButton(widget);
        return widget;
    }

    void Send(int code, void* data = nullptr) { menus->SendMenuEvent(&code, data); }

    // A menu sound of its own for one step: the gap the audio manager keeps
    // between two starts of one sound never hides a play.
    NSound* NewMenuSound()
    {
        // Each call loads the WAV under a new numbered name. A fresh sound starts at zero voices,
        // so the count reflects only the event sent after it.
        const NHashedString name(("Menu Sound " + std::to_string(++soundCount)).c_str());
        NSound* sound = static_cast<NSound*>(NAudioMgr::GetInstance()->LoadSound("menu.wav", name, NHashedString(),
                                                                                   false));
        EXPECT_NE(sound, nullptr);
        // Pointing the manager at the new name makes this sound the one the next event plays.
        menus->menuSound = name;
        return sound;
    }

    // The flags become 0 or 1. dx defaults to 0, which the page treats as no movement.
    static NMenuMouseEvent Mouse(float x, float y, bool pressed, bool held, bool released, float dx = 0.0f)
    {
        NMenuMouseEvent mouse;
        mouse.x = x;
        mouse.y = y;
        mouse.dx = dx;
        mouse.pressed = pressed ? 1 : 0;
        mouse.held = held ? 1 : 0;
        mouse.released = released ? 1 : 0;
        return mouse;
    }

    BoxFont* font = nullptr;
    audiotest::TempDataFolder folder;
    int soundCount = 0;
};

TEST_F(PageTest, SelectionMovesByPositionNeighboursAndListOrder)
{
    enum Layout {
        Stacked,    // buttons at y 328, 384, 440
        // The second button is half a unit lower, yet up and down still find nothing on the row.
        OneRow,     // buttons at (400, 384) and (600, 384.5)
        // Explicit neighbours override the position search: widget 0 points down to the label at
        // index 3, and widget 1 to index 9, past the end.
        Neighbours  // stacked, a label at 496; button 0 down -> the label, button 1 down -> beyond the list
    };
    struct Case {
        const char* what;
        Layout layout;
        int32_t from;
        int code;
        int32_t to;
        bool sound;
    };
    const Case cases[] = {
        {"down from the last wraps to the first", Stacked, 2, MenuEvent_Down, 0, true},
        {"up from the first wraps to the last", Stacked, 0, MenuEvent_Up, 2, true},
        {"next from the last wraps to the first", Stacked, 2, MenuEvent_Next, 0, true},
        {"down to the nearest", Stacked, 0, MenuEvent_Down, 1, true},
        {"next in list order", Stacked, 0, MenuEvent_Next, 1, true},
        {"nothing to the left in one column", Stacked, 1, MenuEvent_Left, 1, false},
        {"no selection moves nowhere", Stacked, -1, MenuEvent_Down, -1, false},
        {"up on one row finds nothing", OneRow, 0, MenuEvent_Up, 0, false},
        {"down on one row finds nothing", OneRow, 1, MenuEvent_Down, 1, false},
        {"right along the row", OneRow, 0, MenuEvent_Right, 1, true},
        {"right from the end wraps", OneRow, 1, MenuEvent_Right, 0, true},
        {"an explicit neighbour may be a label", Neighbours, 0, MenuEvent_Down, 3, true},
        {"a neighbour beyond the list selects nothing", Neighbours, 1, MenuEvent_Down, 1, true},
        {"the search passes over the label", Neighbours, 2, MenuEvent_Down, 0, true},
        {"from the label by position", Neighbours, 3, MenuEvent_Up, 2, true},
    };
    // Each case gets a new page on a new manager, so no selection or sound carries over.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        RecordingPage* page = NewPage();
        if (test.layout == OneRow) {
            Add(page, new NMenuButton(), 400, 384);
            Add(page, new NMenuButton(), 600, 384.5f);
        } else {
            for (float y : {328.0f, 384.0f, 440.0f})
                Add(page, new NMenuButton(), 512, y);
        }
        if (test.layout == Neighbours) {
            Add(page, new NMenuLabel(), 512, 496);
            // Index 3 is the label, so an explicit neighbour can select a widget that position
            // search would skip.
            page->widgets[0]->neighbours[MenuDirection_Down] = 3;
            // Index 9 does not exist: the selection stays at 1, yet the sound still plays.
            page->widgets[1]->neighbours[MenuDirection_Down] = 9;
        }
        OpenShown(page);
        page->selectedIndex = test.from;
        NSound* sound = NewMenuSound();
        Send(test.code);
        EXPECT_EQ(page->selectedIndex, test.to);
        // The sound plays once for each event that moves the selection, and for the
        // neighbour-past-the-end case. It stays silent where nothing is found or nothing was
        // selected.
        EXPECT_EQ(sound->GetVoiceCount(), test.sound ? 1u : 0u);
    }
}

TEST_F(PageTest, SpinnersAndSlidersKeepLeftAndRightAndClicksActByKind)
{
    RecordingPage* page = NewPage();
    NMenuButton* spinner = Add(page, new NMenuButton(), 512, 328);  // 462..562 x 308..348
    spinner->kind = MenuButtonKind_HorizontalSpinner;
    Add(page, new RecordingWidget("S", true, false), 512, 384);  // 462..562 x 364..404
    NMenuButton* button = Add(page, new NMenuButton(), 700, 328);
    NMenuButton* vertical = Add(page, new NMenuButton(), 700, 440);  // 650..750 x 420..460
    vertical->kind = MenuButtonKind_VerticalSpinner;
    OpenShown(page);
    ASSERT_EQ(page->selectedIndex, 0);
    ASSERT_TRUE(button->Selectable());

    struct Case {
        const char* what;
        int32_t from;
        int code;
        NMenuMouseEvent mouse;
        int32_t to;
        Lines journal;
    };
    // The cases run in order on one page, so drag state from one case carries into the next. The
    // journal's "A:11/p,h,r" is the page seeing the mouse event with its pressed, held and
    // released flags.
    const Case cases[] = {
        {"a spinner keeps right", 0, MenuEvent_Right, {}, 0, {"A:7"}},
        {"a spinner keeps left", 0, MenuEvent_Left, {}, 0, {"A:6"}},
        {"a slider steps right", 1, MenuEvent_Right, {}, 1, {"A:7", "S:step 1"}},
        {"a slider steps left", 1, MenuEvent_Left, {}, 1, {"A:6", "S:step -1"}},
        {"a click left of a spinner's centre", 1, MenuEvent_Mouse, Mouse(480, 330, true, false, false), 0,
         {"A:11/1,0,0", "A:6"}},
        {"a click on its centre", 1, MenuEvent_Mouse, Mouse(512, 330, true, false, false), 0,
         {"A:11/1,0,0", "A:7"}},
        {"a click right of it", 1, MenuEvent_Mouse, Mouse(561, 347, true, false, false), 0,
         {"A:11/1,0,0", "A:7"}},
        {"a click on a push button accepts", 0, MenuEvent_Mouse, Mouse(700, 328, true, false, false), 2,
         {"A:11/1,0,0", "A:9"}},
        // Up and down are the page's to handle: unhandled, they move on.
        {"a click above a vertical spinner's centre", 0, MenuEvent_Mouse, Mouse(700, 430, true, false, false), 1,
         {"A:11/1,0,0", "A:4"}},
        {"a click below it", 0, MenuEvent_Mouse, Mouse(700, 450, true, false, false), 0, {"A:11/1,0,0", "A:5"}},
        {"moving over a widget selects it", 0, MenuEvent_Mouse, Mouse(700, 328, false, false, false, 3), 2,
         {"A:11/0,0,0"}},
        {"a point over nothing changes nothing", 2, MenuEvent_Mouse, Mouse(20, 20, true, false, false), 2,
         {"A:11/1,0,0"}},
        {"a press on a slider places the knob", 0, MenuEvent_Mouse, Mouse(470, 384, true, false, false), 1,
         {"A:11/1,0,0", "S:set 470"}},
        {"dragging over another widget keeps the slider", 1, MenuEvent_Mouse,
         Mouse(700, 328, false, true, false, 12), 1, {"A:11/0,1,0", "S:adjust 12"}},
        {"a held button that does not move does nothing", 1, MenuEvent_Mouse, Mouse(700, 328, false, true, false),
         1, {"A:11/0,1,0"}},
        {"releasing commits", 1, MenuEvent_Mouse, Mouse(470, 384, false, false, true), 1,
         {"A:11/0,0,1", "S:commit"}},
        // The slider selected by the keys: a drag from elsewhere leaves it.
        {"a press on nothing", 1, MenuEvent_Mouse, Mouse(20, 20, true, false, false), 1, {"A:11/1,0,0"}},
        {"dragging from nothing", 1, MenuEvent_Mouse, Mouse(60, 20, false, true, false, 40), 1, {"A:11/0,1,0"}},
        {"dragging on over the slider", 1, MenuEvent_Mouse, Mouse(480, 384, false, true, false, 420), 1,
         {"A:11/0,1,0"}},
        {"the next press on the slider drags again", 1, MenuEvent_Mouse, Mouse(480, 384, true, false, false), 1,
         {"A:11/1,0,0", "S:set 480"}},
        {"and its drag adjusts", 1, MenuEvent_Mouse, Mouse(490, 384, false, true, false, 10), 1,
         {"A:11/0,1,0", "S:adjust 10"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        page->selectedIndex = test.from;
        NMenuMouseEvent mouse = test.mouse;
        Journal().clear();
        // Mouse data is passed only with the mouse event; key events get null.
        Send(test.code, test.code == MenuEvent_Mouse ? &mouse : nullptr);
        EXPECT_EQ(page->selectedIndex, test.to);
        EXPECT_EQ(Journal(), test.journal);
    }
}

TEST_F(PageTest, EditModeTakesTheEventsAndDimsTheOtherWidgets)
{
    RecordingPage* page = NewPage();
    NMenuButton* button = Add(page, new NMenuButton(), 512, 328);
    RecordingWidget* entry = Add(page, new RecordingWidget("E", false, true), 512, 384);
    Add(page, new NMenuLabel(), 512, 440);
    OpenShown(page);
    // The unselected colours differ by kind: grey for buttons, pale for widgets that can be
    // edited, and light grey for labels.
    const uint32_t kWhite = NGameMenu::kColorSelected;
    const uint32_t kGrey = MakeMenuColor(128, 128, 128, 255);
    const uint32_t kPale = MakeMenuColor(255, 255, 153, 255);
    const uint32_t kLabel = MakeMenuColor(192, 192, 192, 255);
    const uint32_t kDim = MakeMenuColor(64, 64, 64, 255);
    auto colors = [page]() {
        return std::vector<uint32_t>({page->GetStateColor(0), page->GetStateColor(1), page->GetStateColor(2)});
    };
    EXPECT_EQ(colors(), std::vector<uint32_t>({kWhite, kPale, kLabel}));

    // A button switched off draws darker than the rows that can be chosen;
    // switched on again, it is an ordinary row.
    button->selectable = false;
    // An unselectable button draws at 80, below the grey of 128. Selectable again, it goes back to
    // the ordinary colours.
    EXPECT_EQ(page->GetStateColor(0), MakeMenuColor(80, 80, 80, 255));
    EXPECT_LT(page->GetStateColor(0) & 0xFFu, kGrey & 0xFFu);
    button->selectable = true;
    EXPECT_EQ(colors(), std::vector<uint32_t>({kWhite, kPale, kLabel}));

    // Accept on a plain button: the sound, no edit.
    NSound* sound = NewMenuSound();
    Send(MenuEvent_Accept);
    EXPECT_EQ(sound->GetVoiceCount(), 1u);
    EXPECT_EQ(page->editingIndex, -1);

    // The accept sound can be skipped once.
    page->acceptSoundSkipCount = 1;
    sound = NewMenuSound();
    Send(MenuEvent_Accept);
    EXPECT_EQ(sound->GetVoiceCount(), 0u);
    EXPECT_EQ(page->acceptSoundSkipCount, 0);

    page->SetSelection(1);
    // SetSelection tells the widget it was selected, counted once here.
    EXPECT_EQ(entry->selections, 1);
    EXPECT_EQ(colors(), std::vector<uint32_t>({kGrey, kWhite, kLabel}));
    sound = NewMenuSound();
    Journal().clear();
    Send(MenuEvent_Accept);
    EXPECT_EQ(sound->GetVoiceCount(), 1u);
    EXPECT_EQ(page->editingIndex, 1);
    EXPECT_TRUE(entry->editing);
    // Accept opens the edit. The widget gets 21 and passes it back to its page, which logs it
    // after the accept.
    EXPECT_EQ(Journal(), Lines({"A:9", "E:21", "A:21"})) << "21 reaches the widget, which hands it on";
    // While one widget is edited, the other buttons dim to 64. Labels keep their colour.
    EXPECT_EQ(colors(), std::vector<uint32_t>({kDim, kWhite, kLabel}));

    // While editing, navigation goes to the widget and stays there.
    Journal().clear();
    Send(MenuEvent_Down);
    Send(MenuEvent_Next);
    // During the edit, Down and Next reach only the widget, and the selection stays on it.
    EXPECT_EQ(Journal(), Lines({"E:5", "E:8"}));
    EXPECT_EQ(page->selectedIndex, 1);

    // The widget ends the edit through its page.
    sound = NewMenuSound();
    int ended = MenuEvent_EditEnded;
    // The edit ends through the widget's owner page, with a sound, and both the page's edit index
    // and the widget's flag are cleared.
    entry->ownerMenu->HandleNavigation(&ended, nullptr);
    EXPECT_EQ(sound->GetVoiceCount(), 1u);
    EXPECT_EQ(page->editingIndex, -1);
    EXPECT_FALSE(entry->editing);
    page->SetSelection(0);
    EXPECT_EQ(colors(), std::vector<uint32_t>({kWhite, kPale, kLabel}));
    // A widget's stateColor is updated when a frame draws it. SetSelection alone leaves the white
    // of the last frame.
    EXPECT_EQ(button->stateColor, kWhite) << "as the last frame drew it";

    // The null name plays nothing.
    menus->menuSound = NHashedString();
    Send(MenuEvent_Down);
    EXPECT_EQ(page->selectedIndex, 1);
    EXPECT_EQ(sound->GetVoiceCount(), 1u);
}

TEST_F(PageTest, AHeldButtonNeverChangesTheSelection)
{
    RecordingPage* page = NewPage();
    for (float y : {328.0f, 384.0f})
        Add(page, new NMenuButton(), 512, y);
    Add(page, new NMenuLabel(), 512, 440);
    OpenShown(page);
    ASSERT_EQ(page->selectedIndex, 0);

    // A held button with movement never selects, even over another button.
    NMenuMouseEvent held = Mouse(512, 384, false, true, false, 5);
    Send(MenuEvent_Mouse, &held);
    EXPECT_EQ(page->selectedIndex, 0);
    // Pressing over a label does not select it.
    NMenuMouseEvent overLabel = Mouse(512, 440, true, false, false);
    Send(MenuEvent_Mouse, &overLabel);
    EXPECT_EQ(page->selectedIndex, 0) << "labels are never picked";
    // Movement with no button held selects the button under the pointer.
    NMenuMouseEvent moved = Mouse(512, 384, false, false, false, 5);
    Send(MenuEvent_Mouse, &moved);
    EXPECT_EQ(page->selectedIndex, 1);

    // Menu space from back-buffer pixels: (pixel + offset) x units per pixel.
    NUIMapping& ui = game->uiMapping;
    ui.unitsPerPixelX = 2.0f;
    ui.unitsPerPixelY = 2.0f;
    ui.pixelOffsetX = -10.0f;
    // (266 - 10) x 2 = 512 and 164 x 2 = 328, the centre of button 0. The y offset stays 0 from
    // SetUp.
    NMenuMouseEvent scaled = Mouse(266, 164, false, false, false, 1);
    Send(MenuEvent_Mouse, &scaled);
    EXPECT_EQ(page->selectedIndex, 0);
}

TEST_F(PageTest, WidgetsAreDrawnInTheirStateColourTimesTheMenuColour)
{
    // Each channel is a x b shifted right by 8. So 255 x 127 >> 8 = 126 (0x7E) and 255 x 255 >> 8
    // = 254 (0xFE). In the second call, 0x80 x 0xFF >> 8 = 127 and 0x40 x 0x80 >> 8 = 32.
    EXPECT_EQ(MultiplyMenuColors(0xFFFFFFFFu, 0x7FFFFFFFu), 0x7EFEFEFEu);
    EXPECT_EQ(MultiplyMenuColors(0x80402010u, 0xFF808080u), 0x7F201008u);

    RecordingPage* page = NewPage();
    NMenuButton* button = Add(page, new NMenuButton(), 512, 328);
    Add(page, new RecordingWidget("E", false, true), 512, 384);
    Add(page, new NMenuLabel(), 512, 440);
    menus->OpenMenu(page, MenuNavigation_Forward);
    Advance(0.0f);
    // Clearing after the first advance leaves only the strings queued by the frame at 0.125 s.
    font->ClearQueue();
    Advance(0.125f);
    ASSERT_EQ(menus->GetMenuColor(), 0x7FFFFFFFu);

    // A shadow (alpha only, two units down and right), then the text, per widget.
    ASSERT_EQ(font->queue.count, 6u);
    // These are the white, pale and light-grey state colours times the 0x7F menu colour. For
    // example, 153 x 255 >> 8 = 152 (0x98) and 192 x 255 >> 8 = 191 (0xBF).
    const uint32_t expected[] = {0x7EFEFEFEu, 0x7EFEFE98u, 0x7EBFBFBFu};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const NFont::QueuedString& shadow = font->queue[2 * i];
        const NFont::QueuedString& text = font->queue[2 * i + 1];
        EXPECT_EQ(text.topColor, expected[i]);
        EXPECT_EQ(text.bottomColor, expected[i]);
        // The shadow keeps only the alpha byte, so it is black at the text's opacity, queued just
        // before the text.
        EXPECT_EQ(shadow.topColor, expected[i] & 0xFF000000u);
        EXPECT_FLOAT_EQ(text.x, page->widgets[i]->left);
        EXPECT_FLOAT_EQ(text.y, page->widgets[i]->top);
        EXPECT_FLOAT_EQ(shadow.x, text.x + 2.0f);
        EXPECT_FLOAT_EQ(shadow.y, text.y + 2.0f);
        EXPECT_EQ(std::string(text.text, size_t(text.byteLength)), kTenBoxes);
    }
    // The multiply applies only to the queued strings. The widget's own stateColor stays at its
    // unfaded value.
    EXPECT_EQ(button->stateColor, NGameMenu::kColorSelected) << "the quad gets the colour before the fade";
}

}  // namespace
