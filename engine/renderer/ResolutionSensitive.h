#pragma once
// NResolutionSensitive: base of the objects whose size follows the game
// resolution (render targets, cameras, full-screen quads). Each one joins the
// game object's list from its constructor to its destructor; after working
// out a new game resolution the game shell calls OnResolutionChanged on every
// listed object in list order and then resets the renderer, which re-creates
// the GL resources at the new sizes.

class NResolutionSensitive {
public:
    // Appends this object to the game object's list, unless already listed.
    NResolutionSensitive();
    // Removes it from the list.
    virtual ~NResolutionSensitive();

    virtual void OnResolutionChanged(int gameWidth, int gameHeight) = 0;

private:
    NResolutionSensitive(const NResolutionSensitive&) = delete;
    NResolutionSensitive& operator=(const NResolutionSensitive&) = delete;
};
