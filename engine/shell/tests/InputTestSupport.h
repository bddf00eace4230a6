#pragma once
// Helpers of the input tests: SDL's virtual pads (a game controller and a
// plain joystick, standing in for hardware this machine does not have) and
// snapshot builders.

#include <SDL.h>

#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/shell/ControlConfig.h"
#include "engine/shell/InputHandler.h"

// The virtual plain joystick: 8 axes so that the second group of joystick
// axis types has a source, 10 buttons, one hat.
constexpr int kVirtualJoystickAxes = 8;
constexpr int kVirtualJoystickButtons = 10;

// Which pad the handler has open.
enum class PadMode { None, Controller, Joystick };

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        handler = NInputHandler::GetInstance();
    }

    void TearDown() override
    {
        NControlConfig::DestroyInstance();
        if (NInputHandler* existing = NInputHandler::PeekInstance())
            existing->CloseJoystick();
        NInputHandler::DestroyInstance();
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index) {
            if (SDL_JoystickIsVirtual(index))
                SDL_JoystickDetachVirtual(index);
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Attaches a virtual game controller ("Virtual Controller") and a plain
    // virtual joystick ("Virtual Joystick"), in that device order, and lets
    // the handler enumerate them.
    void AttachVirtualPads()
    {
        ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0), 0) << SDL_GetError();
        ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, kVirtualJoystickAxes,
                                            kVirtualJoystickButtons, 1),
                  0)
            << SDL_GetError();
        handler->InitInputDevices(false, false);
        ASSERT_EQ(handler->GetJoysticks().count, 2u);
    }

    void SelectController()
    {
        handler->SelectJoystickByName("Virtual Controller");
        ASSERT_TRUE(handler->IsControllerMode());
    }

    void SelectPlainJoystick()
    {
        handler->SelectJoystickByName("Virtual Joystick");
        ASSERT_FALSE(handler->IsControllerMode());
        ASSERT_NE(GetOpenPlainJoystick(), nullptr);
    }

    void SelectPadMode(PadMode mode)
    {
        if (mode == PadMode::Controller)
            SelectController();
        else if (mode == PadMode::Joystick)
            SelectPlainJoystick();
        else
            handler->CloseJoystick();
    }

    NInputHandler* handler = nullptr;
};

// Puts a key event on SDL's queue. It never reaches SDL's keyboard state, so
// a press reads only through the event the pump hands to the input back end.
inline void PushKey(uint32_t type, SDL_Scancode scancode, uint8_t repeat = 0)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A snapshot with the given keys down.
inline CompleteInputState KeysDown(std::initializer_list<int> scancodes)
{
    CompleteInputState state;
    for (int scancode : scancodes)
        state.keys[scancode] = 1;
    return state;
}

// A snapshot of a game controller: six axes and fifteen buttons at rest.
inline CompleteInputState ControllerAtRest()
{
    CompleteInputState state;
    state.controllerAxes.setSize(CompleteInputState::kNumControllerAxes);
    state.controllerButtons.setSize(CompleteInputState::kNumControllerButtons);
    return state;
}

// A snapshot of the plain virtual joystick at rest.
inline CompleteInputState JoystickAtRest()
{
    CompleteInputState state;
    state.joyAxes.setSize(kVirtualJoystickAxes);
    state.joyButtons.setSize(kVirtualJoystickButtons);
    state.joyHats.setSize(1);
    return state;
}
