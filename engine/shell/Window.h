#pragma once
// The platform window wrapper. NWindow is what the engine asks of any
// window; NWindowSub is this platform's window, holding the SDL window.

struct SDL_Window;

class NWindow {
public:
    virtual ~NWindow() {}

    virtual bool CanHaveMenu() const { return true; }
    virtual bool HasMenu() const { return false; }
};

class NWindowSub : public NWindow {
public:
    explicit NWindowSub(SDL_Window* sdlWindow = nullptr) : window(sdlWindow) {}

    // Null when SDL could not create the window.
    SDL_Window* window;
};
