// The cost of the game's picture: one frame of the whole chain (the flat
// frame's clear, the NTSC and composite passes, the CRT screen and monitor
// in the default pass, the glow, the pre-HUD and final passes) in a 1280 x
// 720 window, against the plainest way to show the same 256 x 224 frame:
// one scaled framebuffer blit onto the window. Both are measured in the same
// run: the CPU time the main thread spends issuing a frame, and the GPU time
// of the frame from a timer query (the driver's own figure; on a software
// renderer that is the time its threads took).
//
// Usage: crtbench [frames]   (default 300), with DISPLAY set, e.g.
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/crtbench
// The game's packs are taken from the folder of the program.

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/renderer/GLObject.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "game/app/QuorvaneGame.h"
#include "tools/benchsupport/BenchGame.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kWarmUpFrames = 10;

double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Figures {
    double cpuMilliseconds = 0.0;
    double gpuMilliseconds = 0.0;
};

// Runs the frame the given number of times; CPU time around the issuing,
// GPU time from one timer query per frame (read after the frame finished).
template <class Frame>
Figures Measure(int frames, Frame frame)
{
    GLuint query = 0;
    glGenQueries(1, &query);
    Figures figures;
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        const double start = ThreadSeconds();
        glBeginQuery(GL_TIME_ELAPSED, query);
        frame();
        glEndQuery(GL_TIME_ELAPSED);
        const double issued = ThreadSeconds() - start;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
        if (i < kWarmUpFrames)
            continue;
        figures.cpuMilliseconds += issued * 1000.0;
        figures.gpuMilliseconds += double(nanoseconds) * 1e-6;
    }
    glDeleteQueries(1, &query);
    figures.cpuMilliseconds /= frames;
    figures.gpuMilliseconds /= frames;
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    QuorvaneGame* game = StartBenchGame("crtbench", 1280, 720);
    if (game == nullptr)
        return 1;
    if (game->StartFailed() || game->render.cleanFrame == nullptr) {
        fprintf(stderr, "crtbench: the game did not start\n");
        return 1;
    }
    game->UpdateScreenGroups();
    game->render.roomClearColour = NColor32(40, 90, 200, 255);
    NRenderer* renderer = NRenderer::GetInstance();

    const Figures chain = Measure(frames, [&]() {
        game->SwapCompositeFrames();
        renderer->BeginScene();
        renderer->RenderStage(NHashedString());
        renderer->EndScene();
    });

    // The plain way: the frame as it is, scaled onto the window.
    const GLuint frameFramebuffer = game->render.cleanFrame->framebuffer->id;
    const Figures blit = Measure(frames, [&]() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, 256, 224, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    });
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    printf("crtbench: %d frames at %d x %d (after %d warm-up frames)\n", frames, kWidth, kHeight, kWarmUpFrames);
    printf("  full CRT chain:     CPU %8.3f ms   GPU %8.3f ms per frame\n", chain.cpuMilliseconds,
           chain.gpuMilliseconds);
    printf("  plain frame blit:   CPU %8.3f ms   GPU %8.3f ms per frame\n", blit.cpuMilliseconds,
           blit.gpuMilliseconds);
    printf("  chain / blit:       CPU %8.1f x    GPU %8.1f x\n",
           blit.cpuMilliseconds > 0.0 ? chain.cpuMilliseconds / blit.cpuMilliseconds : 0.0,
           blit.gpuMilliseconds > 0.0 ? chain.gpuMilliseconds / blit.gpuMilliseconds : 0.0);

    FinishBenchGame(game);
    return 0;
}
