// The game played with a pad: the real game started on the built packs, its
// run loop stepped frame by frame (the event pump included, which is where SDL
// reads the pads), and SDL's virtual devices standing in for the pads this
// machine does not have, a game controller and a plain joystick, pressed and
// pushed between frames. Nothing of the input path is stood in for: SDL's
// pad state, the input back end, the named controls, the menus and the
// Player read the pads as a player's.
//
// A pad at hand from the start: the title's prompt names its Start button,
// the d-pad steps the lists once a press, the stick steps and repeats as a
// held key does and a stick resting off centre moves neither the menus nor
// the player; New Game, walking, jumping, a door, the weaver's question, the
// pause page. The controls pages bind a pad button and a stick and show them
// as pad pictures. A pad pulled out stops the player and the menus' repeat,
// and is read again when it is put back, in play and in the menus; pulled
// out for good, prompts and the controls page show the keyboard's keys; the
// joysticks page opens the pad of the row chosen after another pad was pulled
// out. Of two pads only the chosen one is read, also when the two are of one
// make and the second is chosen. A pad attached after the start is read once
// the controls pages start input again.

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collision/SpatialComponent.h"
#include "engine/dialogue/DialogConsumerComponent.h"
#include "engine/entities/GUIDComponent.h"
#include "engine/entities/NameComponent.h"
#include "engine/menus/MenuButton.h"
#include "engine/menus/MenuMgr.h"
#include "engine/shell/ControlConfig.h"
#include "engine/shell/ControlsMenus.h"
#include "engine/shell/InputHandler.h"
#include "engine/shell/tests/ProgramTestSupport.h"
#include "game/actors/Player.h"
#include "game/menus/QuorvaneMenus.h"
#include "game/menus/RandomizerMenu.h"
#include "game/menus/tests/MenuGameTestSupport.h"
#include "game/world/RoomTravel.h"

namespace {

using menugametest::kStep;

constexpr uint32_t kWeaverGUID = 0xa017;
// The plain joystick's buttons as the default bindings have them.
constexpr int kJoystickAccept = 1;  // also Jump
constexpr int kJoystickCancel = 2;
constexpr int kJoystickStart = 9;   // Pause and Accept
// A stick resting a little off centre, inside the dead zone (6144).
constexpr int16_t kRestingOffset = 6000;

// The text with each glyph escape written as "<set:glyph>", so that what a
// page shows for pad inputs can be read.
std::string Readable(const NString& text)
{
    static const char* const kSets[] = {"xbox", "gen", "ui"};
    static const char* const kGlyphs[] = {"a",    "b",    "x",    "y",     "dp_up", "dp_down", "dp_left", "dp_right",
                                          "lsy+", "lsy-", "lsx-", "lsx+",  "rsy+",  "rsy-",    "rsx-",    "rsx+",
                                          "lsb",  "rsb",  "back", "start", "lb",    "rb",      "lt",      "rt"};
    std::string out;
    const char* bytes = text.c_str();
    for (int at = 0; at < text.Length();) {
        if (static_cast<unsigned char>(bytes[at]) != NString::kGlyphEscapeByte ||
            at + NString::kGlyphEscapeLength > text.Length()) {
            out += bytes[at++];
            continue;
        }
        uint32_t ids[2] = {0, 0};
        for (int word = 0; word < 2; ++word) {
            for (int byte = 0; byte < 4; ++byte)
                ids[word] |= uint32_t(static_cast<unsigned char>(bytes[at + 1 + word * 4 + byte])) << (8 * byte);
        }
        std::string name = "<?>";
        for (const char* set : kSets) {
            for (const char* glyph : kGlyphs) {
                if (NHashedString(set).GetId() == ids[0] && NHashedString(glyph).GetId() == ids[1])
                    name = std::string("<") + set + ":" + glyph + ">";
            }
        }
        out += name;
        at += NString::kGlyphEscapeLength;
    }
    return out;
}

class PadPlayTest : public rendertest::GameStartTest {
protected:
    // The game reads SDL's keyboard and mouse as well: on an X server of the
    // suite's own, no test running beside it can type into its window or
    // move the pointer over its pages.
    static void SetUpTestSuite()
    {
        if (!programtest::IsExecutableFile("/usr/bin/Xvfb"))
            return;
        server = new programtest::ProgramXServer();
        if (!server->Start("800x600x24")) {
            delete server;
            server = nullptr;
        }
    }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        const char* display = getenv("DISPLAY");
        savedDisplay = {display != nullptr, display != nullptr ? display : ""};
        if (server == nullptr)
            GTEST_SKIP() << "needs Xvfb for an X server of its own";
        setenv("DISPLAY", server->display.c_str(), 1);
        rendertest::GameStartTest::SetUp();
        // SDL drops pad presses while none of the program's windows has the
        // keyboard focus, and the X server without a window manager may move
        // the focus after the start's wait has seen it (a window of an earlier
        // case going away): a press lost that way would fail a case at random.
        // The pads are read whatever the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // The virtual devices need SDL's pad layers before the game starts them.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        if (server != nullptr) {
            NMenuMgr::DestroyInstance();
            for (SDL_Joystick* pad : pads)
                SDL_JoystickClose(pad);
            rendertest::GameStartTest::TearDown();
        }
        if (savedDisplay.first)
            setenv("DISPLAY", savedDisplay.second.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    // A virtual game controller ("Virtual Controller": six axes and SDL's
    // fifteen buttons) or a plain joystick ("Virtual Joystick": eight axes,
    // ten buttons, a hat), attached and held open by the test to drive it.
    SDL_Joystick* Attach(bool controller)
    {
        const int device = controller ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0)
                                       : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 10, 1);
        EXPECT_GE(device, 0) << SDL_GetError();
        SDL_Joystick* pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
        EXPECT_NE(pad, nullptr) << SDL_GetError();
        if (pad != nullptr)
            pads.push_back(pad);
        return pad;
    }

    // The pad pulled out.
    void Detach(SDL_Joystick* pad)
    {
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == id) {
                EXPECT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
                break;
            }
        }
        SDL_JoystickClose(pad);
        pads.erase(std::find(pads.begin(), pads.end(), pad));
    }

    // The program's start (init and postinit) on the test's frame clock.
    void Start()
    {
        StartGame(640, 480);
        if (IsSkipped() || HasFatalFailure())
            return;
        game->SetFrameClock(&clock);
        game->SetStartupThrottleReached(true);
        game->postinit();
        menus = NMenuMgr::GetInstance();
        player = game->GetPlayer();
        ASSERT_NE(player, nullptr);
        // SDL drops pad presses while none of the program's windows has the
        // keyboard focus (a game in the background). The wait follows the
        // focus; the clock only tells a hang.
        SDL_Window* window = game->GetSDLWindow();
        ASSERT_NE(window, nullptr);
        SDL_RaiseWindow(window);
        const uint64_t hangDeadline = SDL_GetTicks64() + 600000;
        while (SDL_GetKeyboardFocus() != window && SDL_GetTicks64() < hangDeadline) {
            SDL_SetWindowInputFocus(window);
            SDL_PumpEvents();
            SDL_Delay(10);
        }
        ASSERT_EQ(SDL_GetKeyboardFocus(), window) << "the window never got the keyboard focus";
    }

    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    // The game started with a pad of the kind (and, when asked, a second one
    // after it, a plain joystick unless told), at its title page; null when
    // the test cannot go on.
    SDL_Joystick* StartAtTitle(bool controller, SDL_Joystick** beside = nullptr, bool besideController = false)
    {
        SDL_Joystick* pad = Attach(controller);
        if (beside != nullptr)
            *beside = Attach(besideController);
        Start();
        if (!Ready())
            return nullptr;
        WaitForTitle();
        return Ready() ? pad : nullptr;
    }

    // The game started with a controller (and the joystick asked for) and
    // played by it to the town: the title's prompt, New Game, the original
    // quest.
    SDL_Joystick* StartInTown(SDL_Joystick** beside = nullptr)
    {
        SDL_Joystick* pad = StartAtTitle(true, beside);
        if (pad == nullptr)
            return nullptr;
        PressSettled(pad, SDL_CONTROLLER_BUTTON_START);
        EXPECT_EQ(SelectedId(), "NewGame");
        PressSettled(pad, SDL_CONTROLLER_BUTTON_A);
        EXPECT_NE(dynamic_cast<RandomizerMenu*>(Top()), nullptr);
        EXPECT_EQ(Top() != nullptr ? Top()->selectedIndex : -1, RandomizerMenu::Widget_Original);
        Press(pad, SDL_CONTROLLER_BUTTON_A);
        WaitForPlay();
        EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Town");
        return Ready() ? pad : nullptr;
    }

    // One frame of the run loop, as the program runs it but for the drawing.
    void Frame()
    {
        game->PumpEvents();
        clock.nextDelta = kStep;
        game->BeginFrame();
        if (game->WantsFrameUpdate()) {
            game->RunFixedTicks();
            game->FrameUpdate();
            game->TickGameTimeGroup();
        }
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    void Settle() { EXPECT_TRUE(menugametest::SettleMenus(*menus, [this] { Frame(); })) << "the menus never settled"; }

    // A button held for a frame (or more) and let go.
    void Press(SDL_Joystick* pad, int button, int frames = 1)
    {
        SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
        Frames(frames);
        SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
        Frame();
    }

    void Push(SDL_Joystick* pad, int axis, int16_t position, int frames)
    {
        SDL_JoystickSetVirtualAxis(pad, axis, position);
        Frames(frames);
    }

    // Pressing and letting go on a page, then letting it settle.
    void PressSettled(SDL_Joystick* pad, int button)
    {
        Press(pad, button);
        Settle();
    }

    NGameMenu* Top() const { return menus->GetTopMenu(); }

    std::string SelectedId() const
    {
        const NMenuButton* widget = Top() != nullptr ? Top()->GetSelectedWidget() : nullptr;
        const char* id = widget != nullptr ? widget->id.GetString() : nullptr;
        return id != nullptr ? id : "";
    }

    // Steps with the button until the top page's selected widget has the id,
    // at most a dozen presses.
    bool StepTo(SDL_Joystick* pad, int button, const char* id)
    {
        for (int i = 0; i < 12; ++i) {
            if (Top() != nullptr && Top()->GetSelectedWidget() != nullptr &&
                Top()->GetSelectedWidget()->id == NHashedString(id))
                return true;
            Press(pad, button);
        }
        return false;
    }

    // Frames until the splash has left the title page on top and it settled.
    void WaitForTitle()
    {
        for (int i = 0; i < 900 && dynamic_cast<QuorvaneTitleScreenMenu*>(Top()) == nullptr; ++i)
            Frame();
        ASSERT_NE(dynamic_cast<QuorvaneTitleScreenMenu*>(Top()), nullptr) << "the title page never came";
        Settle();
    }

    // Frames until the campaign's loading is over and no page is left.
    void WaitForPlay()
    {
        for (int i = 0; i < 900 && (Top() != nullptr || menus->GetTransitionState() != MenuState_None); ++i)
            Frame();
        ASSERT_EQ(Top(), nullptr) << "play never started";
        Frames(30);
    }

    // From play through the pause page's Options to the controls page
    // (top-level controls page), by the controller.
    void OpenControlsByController(SDL_Joystick* pad)
    {
        PressSettled(pad, SDL_CONTROLLER_BUTTON_START);
        ASSERT_NE(dynamic_cast<QuorPauseMenu*>(Top()), nullptr);
        ASSERT_TRUE(StepTo(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Options"));
        PressSettled(pad, SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(StepTo(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Controls"));
        PressSettled(pad, SDL_CONTROLLER_BUTTON_A);
        ASSERT_NE(dynamic_cast<NDefaultControlsTopMenu*>(Top()), nullptr);
    }

    // The selected rows (widget indices) over the frames, one a frame.
    std::vector<int32_t> SelectionsOver(int frames)
    {
        std::vector<int32_t> rows;
        for (int i = 0; i < frames; ++i) {
            Frame();
            rows.push_back(Top() != nullptr ? Top()->selectedIndex : -1);
        }
        return rows;
    }

    // The entries at which the values change from the one before.
    template <class T>
    static std::vector<int> StepFrames(const std::vector<T>& values, T before)
    {
        std::vector<int> frames;
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i] != before)
                frames.push_back(int(i));
            before = values[i];
        }
        return frames;
    }

    NVec3 Position() const { return player->GetComponent<NSpatialComponent>()->GetCurrentState().position; }

    void PutPlayer(const NVec3& at)
    {
        player->GetComponent<NSpatialComponent>()->SetPosition(at);
        player->GetComponent<NSpatialComponent>()->SnapSpatialHistory();
    }

    NEntity* Listed(uint32_t guid, const char* name) const
    {
        const NUtilVector<NEntity*>& listed = game->GetListedEntities();
        for (uint32_t i = 0; i < listed.count; ++i) {
            NGUIDComponent* id = listed[i]->GetComponent<NGUIDComponent>();
            NNameComponent* named = listed[i]->GetComponent<NNameComponent>();
            if ((name == nullptr && id != nullptr && id->GetGUID() == guid) ||
                (name != nullptr && named != nullptr && named->GetName() == NHashedString(name)))
                return listed[i];
        }
        return nullptr;
    }

    static NVec3 PlaceOf(NEntity* entity) { return entity->GetComponent<NSpatialComponent>()->GetCurrentState().position; }

    // The lowest y (the highest point) over the frames: up is negative.
    float HighestOver(int frames)
    {
        float highest = Position().y;
        for (int i = 0; i < frames; ++i) {
            Frame();
            highest = std::min(highest, Position().y);
        }
        return highest;
    }

    // Whether pressing the button (held a few frames) lifts the player off
    // the ground; lands again before answering.
    bool Jumps(SDL_Joystick* pad, int button)
    {
        const float ground = Position().y;
        SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
        const float highest = HighestOver(10);
        SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
        Frames(90);
        return highest < ground - 8.0f;
    }

    // The text of the control's row on the groups page of its chosen group.
    std::string Row(const char* controlName) const
    {
        const std::string start = std::string(controlName) + ": ";
        for (uint32_t i = 0; Top() != nullptr && i < Top()->widgets.count; ++i) {
            const std::string text = Readable(Top()->widgets[i]->text);
            if (text.compare(0, start.size(), start) == 0)
                return text;
        }
        return "(no row)";
    }

    static programtest::ProgramXServer* server;
    std::pair<bool, std::string> savedDisplay;
    NMenuMgr* menus = nullptr;
    Player* player = nullptr;
    std::vector<SDL_Joystick*> pads;
};

programtest::ProgramXServer* PadPlayTest::server = nullptr;

// ============================================================================
// A pad from the start
// ============================================================================

TEST_F(PadPlayTest, AControllerFromTheStartPlaysTheTitleATownDoorAndThePause)
{
    SDL_Joystick* pad = StartAtTitle(true);
    if (pad == nullptr)
        return;
    EXPECT_EQ(Readable(Top()->widgets[0]->text), "Press <xbox:start>") << "the prompt names the pad's button";
    PressSettled(pad, SDL_CONTROLLER_BUTTON_START);
    ASSERT_EQ(SelectedId(), "NewGame");
    const int32_t newGame = Top()->selectedIndex;

    // The d-pad: one step a press, held for a frame or for six.
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(SelectedId(), "Options");
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 6);
    EXPECT_EQ(SelectedId(), "NewGame");

    // The stick held down the rows: a step at once, the first repeat 0.35 s
    // (21 frames) later, then one every 0.075 s (5 frames), as a held key.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    const std::vector<int32_t> rows = SelectionsOver(60);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(rows[0], newGame + 1);
    EXPECT_EQ(StepFrames(rows, newGame), (std::vector<int>{0, 21, 26, 31, 36, 41, 46, 51, 56}));

    // Resting a little off centre moves nothing.
    Frames(2);
    const int32_t resting = Top()->selectedIndex;
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, kRestingOffset);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -kRestingOffset);
    EXPECT_EQ(StepFrames(SelectionsOver(60), resting), std::vector<int>());
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    ASSERT_TRUE(StepTo(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, "NewGame"));

    PressSettled(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(dynamic_cast<RandomizerMenu*>(Top()), nullptr);
    Press(pad, SDL_CONTROLLER_BUTTON_A);
    WaitForPlay();
    if (HasFatalFailure())
        return;
    ASSERT_STREQ(game->GetWorldMap().mapName.c_str(), "Town");

    // Walking with the stick, standing with it resting off centre, jumping.
    const NVec3 start = Position();
    Push(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767, 30);
    Push(pad, SDL_CONTROLLER_AXIS_LEFTX, 0, 2);
    const NVec3 walked = Position();
    EXPECT_GT(walked.x, start.x + 30.0f) << "half a second's walk to the right";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -kRestingOffset);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, kRestingOffset);
    Frames(60);
    EXPECT_EQ(Position().x, walked.x) << "a resting stick does not walk";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_TRUE(Jumps(pad, SDL_CONTROLLER_BUTTON_A));

    // The stick pushed up at the cave door goes in.
    NEntity* door = Listed(0, "CaveDoorOutside");
    ASSERT_NE(door, nullptr);
    PutPlayer(PlaceOf(door));
    Frames(30);
    Push(pad, SDL_CONTROLLER_AXIS_LEFTY, -32767, 3);
    Push(pad, SDL_CONTROLLER_AXIS_LEFTY, 0, 90);
    EXPECT_STREQ(game->GetWorldMap().mapName.c_str(), "Cave");

    // Start pauses; B resumes.
    PressSettled(pad, SDL_CONTROLLER_BUTTON_START);
    EXPECT_NE(dynamic_cast<QuorPauseMenu*>(Top()), nullptr);
    EXPECT_TRUE(game->IsPaused());
    PressSettled(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(Top(), nullptr);
    EXPECT_FALSE(game->IsPaused());
}

TEST_F(PadPlayTest, TheWeaversQuestionIsAnsweredWithTheDpadAndTheStick)
{
    SDL_Joystick* pad = StartInTown();
    if (pad == nullptr)
        return;
    game->GetRoomTravel().EnterMapRoom("Town", RoomCoords{1, 0});
    Frames(5);
    NEntity* weaver = Listed(kWeaverGUID, nullptr);
    ASSERT_NE(weaver, nullptr);
    const NVec3 place = PlaceOf(weaver);
    PutPlayer(NVec3(place.x - 10.0f, place.y, place.z));
    Frames(30);
    NDialogConsumerComponent* consumer = player->GetComponent<NDialogConsumerComponent>();
    ASSERT_NE(consumer, nullptr);

    // X talks; A turns the greeting's page; the question offers its two
    // answers with "Goodbye" chosen.
    Press(pad, SDL_CONTROLLER_BUTTON_X);
    Frames(120);
    ASSERT_TRUE(consumer->IsReadyForInput()) << "the greeting: " << consumer->text.c_str();
    EXPECT_EQ(consumer->selectedOption, -1);
    Press(pad, SDL_CONTROLLER_BUTTON_A);
    Frames(120);
    ASSERT_EQ(consumer->selectedOption, 1) << consumer->text.c_str();

    // One step a d-pad press, round the two answers.
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 4);
    EXPECT_EQ(consumer->selectedOption, 0);
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(consumer->selectedOption, 1);
    // The stick: a step at once, held it repeats; resting, nothing.
    std::vector<int> options;
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    for (int i = 0; i < 30; ++i) {
        Frame();
        options.push_back(consumer->selectedOption);
    }
    EXPECT_EQ(StepFrames(options, 1), (std::vector<int>{0, 21, 26}));
    Push(pad, SDL_CONTROLLER_AXIS_LEFTY, 0, 2);
    if (consumer->selectedOption != 0)
        Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(consumer->selectedOption, 0);
    Push(pad, SDL_CONTROLLER_AXIS_LEFTY, kRestingOffset, 60);
    EXPECT_EQ(consumer->selectedOption, 0);
    Push(pad, SDL_CONTROLLER_AXIS_LEFTY, 0, 2);

    // A answers the question asked.
    Press(pad, SDL_CONTROLLER_BUTTON_A);
    Frames(5);
    EXPECT_NE(std::string(consumer->text.c_str()).find("long drop"), std::string::npos) << consumer->text.c_str();
}

// ============================================================================
// The controls pages
// ============================================================================

TEST_F(PadPlayTest, AButtonAndAStickBoundWithTheControllerShowAsItsPicturesAndPlay)
{
    SDL_Joystick* pad = StartInTown();
    if (pad == nullptr)
        return;
    OpenControlsByController(pad);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(SelectedId(), "Bindings");
    PressSettled(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(dynamic_cast<NDefaultControlGroupsMenu*>(Top()), nullptr);

    // Down from Back to the first group, the side view; across to its
    // controls, and down to Jump. The controller's inputs show as its
    // pictures, sticks and d-pad too.
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    PressSettled(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Row("Move left"), "Move left: Left, Keypad 4, A, <xbox:lsx->, <xbox:dp_left>");
    EXPECT_EQ(Row("Enter door"), "Enter door: Up, Keypad 8, W, <xbox:lsy+>, <xbox:dp_up>");
    EXPECT_EQ(Row("Full map"), "Full map: M, <xbox:y>");
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(Readable(Top()->GetSelectedWidget()->text).rfind("Jump: ", 0), 0u);

    // A opens the binding page; the A that opened it is held there, not
    // taken; Y is.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    for (int i = 0; i < 120 && dynamic_cast<NDefaultBindingMenu*>(Top()) == nullptr; ++i)
        Frame();
    ASSERT_NE(dynamic_cast<NDefaultBindingMenu*>(Top()), nullptr);
    Settle();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    Frames(2);
    EXPECT_NE(dynamic_cast<NDefaultBindingMenu*>(Top()), nullptr) << "the held A was taken";
    PressSettled(pad, SDL_CONTROLLER_BUTTON_Y);
    ASSERT_NE(dynamic_cast<NDefaultControlGroupsMenu*>(Top()), nullptr);
    EXPECT_EQ(Row("Jump"), "Jump: Up, Keypad 8, W, X, Z, Space, <xbox:a>, <xbox:y>");
    EXPECT_EQ(Row("Full map"), "Full map: M") << "Y left the control it was on";

    // The right stick pushed left.
    PressSettled(pad, SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(dynamic_cast<NDefaultBindingMenu*>(Top()), nullptr);
    Push(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32767, 3);
    Push(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0, 1);
    Settle();
    EXPECT_EQ(Row("Jump"), "Jump: Up, Keypad 8, W, X, Z, Space, <xbox:a>, <xbox:y>, <xbox:rsx->");

    // Back to play, where Y and the right stick jump.
    for (int i = 0; i < 4 && Top() != nullptr; ++i)
        PressSettled(pad, SDL_CONTROLLER_BUTTON_B);
    if (dynamic_cast<QuorPauseMenu*>(Top()) != nullptr)
        PressSettled(pad, SDL_CONTROLLER_BUTTON_B);
    ASSERT_EQ(Top(), nullptr);
    Frames(30);
    EXPECT_TRUE(Jumps(pad, SDL_CONTROLLER_BUTTON_Y));
    const float ground = Position().y;
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32767);
    const float highest = HighestOver(10);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    EXPECT_LT(highest, ground - 8.0f) << "the right stick jumps";
}

// ============================================================================
// Pads coming and going
// ============================================================================

TEST_F(PadPlayTest, AControllerPulledOutMidPlayStopsThePlayerAndIsReadAgainWhenPutBack)
{
    SDL_Joystick* pad = StartInTown();
    if (pad == nullptr)
        return;

    const float start = Position().x;
    Push(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767, 10);
    const float walked = Position().x;
    EXPECT_GT(walked, start + 10.0f) << "it was walking";
    Detach(pad);
    Frames(30);
    EXPECT_EQ(Position().x, walked) << "the stick held when the pad went is let go";

    // Put back, it drives the game again.
    pad = Attach(true);
    Frames(2);
    EXPECT_TRUE(Jumps(pad, SDL_CONTROLLER_BUTTON_A)) << "the pad put back is read";
    PressSettled(pad, SDL_CONTROLLER_BUTTON_START);
    EXPECT_NE(dynamic_cast<QuorPauseMenu*>(Top()), nullptr);
}

TEST_F(PadPlayTest, AJoystickPulledOutMidMenuStopsTheRepeatAndIsReadAgainWhenPutBack)
{
    SDL_Joystick* pad = StartAtTitle(false);
    if (pad == nullptr)
        return;
    EXPECT_EQ(Readable(Top()->widgets[0]->text), "Press <gen:start>");
    PressSettled(pad, kJoystickStart);
    ASSERT_EQ(SelectedId(), "NewGame");

    // The hat held down steps and repeats until the pad goes.
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_DOWN);
    const int32_t before = Top()->selectedIndex;
    EXPECT_EQ(StepFrames(SelectionsOver(30), before), (std::vector<int>{0, 21, 26})) << "stepped and repeated";
    Detach(pad);
    Frames(1);
    const int32_t left = Top()->selectedIndex;
    EXPECT_EQ(StepFrames(SelectionsOver(60), left), std::vector<int>()) << "no repeat once the pad is gone";

    pad = Attach(false);
    Frames(2);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_DOWN);
    Frame();
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    Frame();
    EXPECT_NE(Top()->selectedIndex, left) << "the pad put back steps the list";

    // A tap of the hat over before the next frame steps once.
    Frames(2);
    const int32_t beforeTap = Top()->selectedIndex;
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_DOWN);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    EXPECT_EQ(StepFrames(SelectionsOver(30), beforeTap), std::vector<int>{0}) << "the tap stepped once";
}

// The pad in use pulled out for good: the title's prompt names the key again
// at once, and the controls page lists only the keyboard's bindings.
TEST_F(PadPlayTest, AJoystickPulledOutForGoodLeavesTheKeyboardsPromptAndBindings)
{
    SDL_Joystick* pad = StartAtTitle(false);
    if (pad == nullptr)
        return;
    EXPECT_EQ(Readable(Top()->widgets[0]->text), "Press <gen:start>");
    Detach(pad);
    Frames(2);
    EXPECT_EQ(Readable(Top()->widgets[0]->text), "Press Enter") << "no button of a pad that is gone";

    // The menus' own events, as the keyboard gives them, to the side view's
    // controls.
    int accept = MenuEvent_Accept;
    menus->SendMenuEvent(&accept, nullptr);
    Settle();
    for (const char* id : {"Options", "Controls", "Bindings"}) {
        Top()->SetSelection(menugametest::IndexOf(*Top(), id));
        menus->SendMenuEvent(&accept, nullptr);
        Settle();
    }
    ASSERT_NE(dynamic_cast<NDefaultControlGroupsMenu*>(Top()), nullptr);
    Top()->SetSelection(NDefaultControlGroupsMenu::kFixedWidgets);
    menus->SendMenuEvent(&accept, nullptr);
    Settle();
    EXPECT_EQ(Row("Move left"), "Move left: Left, Keypad 4, A");
    EXPECT_EQ(Row("Jump"), "Jump: Up, Keypad 8, W, X, Z, Space");
}

TEST_F(PadPlayTest, OfTwoPadsOnlyTheChosenIsReadAndTheJoysticksPageOpensTheRowsPad)
{
    SDL_Joystick* joystick = nullptr;
    SDL_Joystick* controller = StartInTown(&joystick);
    if (controller == nullptr)
        return;
    // The first is the one read; the second's jump and start do nothing.
    EXPECT_FALSE(Jumps(joystick, kJoystickAccept));
    PressSettled(joystick, kJoystickStart);
    EXPECT_EQ(Top(), nullptr);

    OpenControlsByController(controller);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(StepTo(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Joysticks"));
    PressSettled(controller, SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(dynamic_cast<NDefaultJoysticksMenu*>(Top()), nullptr);
    EXPECT_EQ(Readable(Top()->widgets[1]->text), "Virtual Controller (in use)");
    EXPECT_EQ(Readable(Top()->widgets[2]->text), "Virtual Joystick");
    Press(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Press(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(Top()->selectedIndex, 2);

    // The controller is pulled out before the joystick's row is chosen (with
    // the joystick's own Accept, which nothing reads yet, so the menu's event).
    Detach(controller);
    Frames(2);
    int accept = MenuEvent_Accept;
    menus->SendMenuEvent(&accept, nullptr);
    Settle();
    ASSERT_NE(dynamic_cast<NDefaultControlsTopMenu*>(Top()), nullptr);
    EXPECT_STREQ(NInputHandler::GetInstance()->GetSelectedJoystickName().GetString(), "Virtual Joystick");
    ASSERT_NE(GetOpenPlainJoystick(), nullptr) << "the joystick of the row is open";
    EXPECT_EQ(SDL_JoystickInstanceID(GetOpenPlainJoystick()), SDL_JoystickInstanceID(joystick));
    // It steps the page and backs out to play.
    const int32_t row = Top()->selectedIndex;
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_UP);
    Frame();
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_CENTERED);
    Frame();
    EXPECT_NE(Top()->selectedIndex, row);
    for (int i = 0; i < 4 && Top() != nullptr; ++i)
        PressSettled(joystick, kJoystickCancel);
    EXPECT_EQ(Top(), nullptr);
    Frames(30);
    EXPECT_TRUE(Jumps(joystick, kJoystickAccept));
}

// Two pads of one make share their name, the setting the choice is kept by:
// the second one chosen stays the one read when the controls pages start
// input again.
TEST_F(PadPlayTest, OfTwoPadsOfOneMakeTheSecondChosenStaysReadWhenTheControlsPagesOpenAgain)
{
    SDL_Joystick* second = nullptr;
    SDL_Joystick* first = StartAtTitle(true, &second, true);
    if (first == nullptr)
        return;
    PressSettled(first, SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(StepTo(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Options"));
    PressSettled(first, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(StepTo(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Controls"));
    PressSettled(first, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(StepTo(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Joysticks"));
    PressSettled(first, SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(dynamic_cast<NDefaultJoysticksMenu*>(Top()), nullptr);
    Press(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Press(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(Top()->selectedIndex, 2);
    PressSettled(first, SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(dynamic_cast<NDefaultControlsTopMenu*>(Top()), nullptr);
    ASSERT_EQ(SelectedId(), "Joysticks");

    // The second pad opens the joysticks page again, which starts input again.
    PressSettled(second, SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(dynamic_cast<NDefaultJoysticksMenu*>(Top()), nullptr) << "the second pad is read";
    EXPECT_EQ(Readable(Top()->widgets[1]->text), "Virtual Controller");
    EXPECT_EQ(Readable(Top()->widgets[2]->text), "Virtual Controller (in use)");
    const int32_t row = Top()->selectedIndex;
    Press(first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Top()->selectedIndex, row) << "the first pad is not read";
    Press(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_NE(Top()->selectedIndex, row) << "the second pad is";
}

TEST_F(PadPlayTest, AJoystickAttachedAfterTheStartIsReadOnceTheControlsPagesStartInputAgain)
{
    Start();
    if (!Ready())
        return;
    WaitForTitle();
    if (HasFatalFailure())
        return;
    SDL_Joystick* pad = Attach(false);
    Frames(2);
    // Not yet read: the title stays on its prompt.
    PressSettled(pad, kJoystickStart);
    EXPECT_EQ(SelectedId(), "PressStart");

    // The options' controls page lists and opens it (reached with the
    // menus' own events, as the keyboard gives them).
    int accept = MenuEvent_Accept;
    menus->SendMenuEvent(&accept, nullptr);
    Settle();
    Top()->SetSelection(menugametest::IndexOf(*Top(), "Options"));
    menus->SendMenuEvent(&accept, nullptr);
    Settle();
    Top()->SetSelection(menugametest::IndexOf(*Top(), "Controls"));
    menus->SendMenuEvent(&accept, nullptr);
    Settle();
    ASSERT_NE(dynamic_cast<NDefaultControlsTopMenu*>(Top()), nullptr);
    EXPECT_EQ(NInputHandler::GetInstance()->GetSelectedIndex(), 0);
    EXPECT_FALSE(NInputHandler::GetInstance()->IsControllerMode());

    // Its hat and buttons now drive the pages: down to Bindings' groups page,
    // where its own inputs show as the generic pad's pictures.
    ASSERT_EQ(SelectedId(), "Bindings");
    PressSettled(pad, kJoystickAccept);
    ASSERT_NE(dynamic_cast<NDefaultControlGroupsMenu*>(Top()), nullptr);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_DOWN);
    Frame();
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    Frame();
    PressSettled(pad, kJoystickAccept);
    EXPECT_EQ(Row("Move left"), "Move left: Left, Keypad 4, A, <gen:dp_left>, <gen:lsx->");
    EXPECT_EQ(Row("Enter door"), "Enter door: Up, Keypad 8, W, <gen:dp_up>, <gen:lsy+>");
    EXPECT_EQ(Row("Jump"), "Jump: Up, Keypad 8, W, X, Z, Space, <gen:a>, <gen:b>");
}

}  // namespace
