// The clear passes' per-eye set-ups of the game object (see
// game/render/Anaglyph.h): the eye state the anaglyph answers expose, and
// the clear colour of both clear passes.

#include "engine/renderer/Renderer.h"
#include "game/app/QuorvaneGame.h"
#include "game/render/Anaglyph.h"

namespace {

// Both clear passes clear to the same colour; the text-flush flag tells the
// fonts whether this is the stage's last drawing of the frame's text.
void SetClearColours(NColor32 colour, bool flushText)
{
    NRenderer* renderer = NRenderer::PeekInstance();
    if (renderer == nullptr)
        return;
    SetClearPassColour(colour);
    renderer->finalDraw = flushText;
}

}  // namespace

void QuorvaneGame::SetUpClearPassPlain()
{
    anaglyphEyeDistance = 0.0f;
    anaglyphDistanceOffset = 0.0f;
    anaglyphEyeColor = NVec4(1.0f, 1.0f, 1.0f, 1.0f);
    SetClearColours(render.roomClearColour, true);
}

void QuorvaneGame::SetUpClearPassEye(int eye, float distance)
{
    anaglyphEyeDistance = distance;
    anaglyphDistanceOffset = 0.0f;
    anaglyphEyeColor = GetEyeColorMask(eye);
    // The answers as the frame's materials read them, the mask just stored.
    const NColor32 colour = ComputeEyeClearColour(render.roomClearColour, HACK_GetAnaglyphDesat(),
                                                  HACK_GetAnaglyphGamma(), HACK_GetAnaglyphColor(),
                                                  settings.backgroundDimming);
    // Eye 1's text is drawn again for eye 0, which then empties the queue.
    SetClearColours(colour, eye == 0);
}

void QuorvaneGame::SetUpClearPassEyeA(int eye) { SetUpClearPassEye(eye, -kAnaglyphEyeDistance); }
void QuorvaneGame::SetUpClearPassEyeB(int eye) { SetUpClearPassEye(eye, kAnaglyphEyeDistance); }

NVec4 QuorvaneGame::GetEyeColorMask(int eye) const
{
    return ComputeEyeColorMask(eye, settings.redTint, settings.blueTint);
}

// "Clean Frame" is eye 1's, "Cln3D Frame" eye 0's; the swap moves only the
// signs of the distances.
void QuorvaneGame::SetUpClearPassFor(int eye)
{
    if (!settings.anaglyph3D)
        SetUpClearPassPlain();
    else if ((eye == 1) != settings.eyeSwap)
        SetUpClearPassEyeA(eye);
    else
        SetUpClearPassEyeB(eye);
}

void QuorvaneGame::PreRenderClearPass(void*)
{
    if (QuorvaneGame* game = PeekInstance())
        game->SetUpClearPassFor(1);
}

void QuorvaneGame::PreRenderClearPass3D(void*)
{
    if (QuorvaneGame* game = PeekInstance())
        game->SetUpClearPassFor(0);
}
