// The cost of the game's picture in a 1280 x 720 window, in the demo town as
// play shows it (the attract static gone): the game's television chain (the
// NTSC and composite passes, the glow, the CRT screen and monitor, the
// pre-HUD pass, the HUD and the final pass) and the same chain with the tube
// off ("CRTSim" false: the letterboxed frame, the HUD and the final pass),
// beside two other ways to show the same 256 x 224 frame:
//
//  - blit: one scaled framebuffer blit of the frame onto the window, the
//    plainest picture there is;
//  - one-pass: a CRT effect of the usual single-pass shape, written here for
//    the comparison: the frame, bent by the tube's curvature, drawn in one
//    full-window pass with beam-shaped scanlines, an aperture-grille mask and
//    a glow read from a quarter-size buffer that one small pass fills first.
//
// Every way starts from the same flat frame, drawn (untimed) by the game's
// flat passes after a frame update of the game, as the run loop draws it.
// Each frame is timed in wall time from its first call to the return of
// glFinish (what a player waits for), in the CPU time of the whole process
// (the software renderer's threads are the process's: the work the frame
// took, which a loaded machine stretches less than the wall time) and in
// the driver's own figure from a timer query. The machine may be shared, so
// the four ways are measured in alternating rounds and the medians of all
// frames are reported, with the range of the per-round ratios.
//
// Usage: crtbench [rounds] [frames a round] [--passes]
//   (defaults 8 and 20), with DISPLAY set, e.g.
//   xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp -noreset' build/bin/crtbench
// "--passes" also times every pass of the chain on its own (each drawn as a
// stage of its own, in the chain's order, and timed to glFinish; a pass that
// skipped itself in every frame says so), the whole chain pass by pass (where
// its main thread works and where it waits for the renderer's threads), and
// the chain without the tube's face alone, and without the housing alone (a
// piece that does not show is not listed). The game's packs are taken from
// the folder of the program.

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Mesh.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "game/app/QuorvaneGame.h"
#include "game/render/PipelineGraph.h"
#include "tools/benchsupport/BenchGame.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 224;
constexpr int kWarmUpFrames = 10;

double Seconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The run loop's frame up to the drawing, as NBaseGame::Run makes it.
class CrtBenchGame : public QuorvaneGame {
public:
    void UpdateFrame()
    {
        BeginFrame();
        if (!WantsFrameUpdate())
            return;
        RunFixedTicks();
        renderTime = fixedClock;
        FrameUpdate();
        TickGameTimeGroup();
        PreRenderHook();
    }
};

// ============================================================================
// The one-pass CRT effect
// ============================================================================

const char* const kQuadVertexShader = R"(#version 120
attribute vec2 corner;
varying vec2 uv;
void main()
{
    uv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// The curvature both passes share: the picture is drawn smaller toward the
// tube's edges.
#define CRTBENCH_WARP                                         \
    "uniform float curvature;\n"                              \
    "vec2 Warp(vec2 screen)\n"                                \
    "{\n"                                                     \
    "    vec2 centred = screen * 2.0 - 1.0;\n"                \
    "    centred *= 1.0 + curvature * dot(centred, centred);\n" \
    "    return centred * 0.5 + 0.5;\n"                       \
    "}\n"

// The glow's source: the bent frame, softened by five taps, a quarter of
// the window's size.
const char* const kGlowShader = "#version 120\n" CRTBENCH_WARP R"(
uniform sampler2D frame;
uniform vec2 frameTexel;
varying vec2 uv;
void main()
{
    vec2 picture = Warp(uv);
    vec3 sum = texture2D(frame, picture).rgb * 2.0;
    sum += texture2D(frame, picture + vec2(1.5, 0.5) * frameTexel).rgb;
    sum += texture2D(frame, picture + vec2(-0.5, 1.5) * frameTexel).rgb;
    sum += texture2D(frame, picture + vec2(-1.5, -0.5) * frameTexel).rgb;
    sum += texture2D(frame, picture + vec2(0.5, -1.5) * frameTexel).rgb;
    gl_FragColor = vec4(sum / 6.0, 1.0);
}
)";

// The picture: each window pixel lit by the two frame lines around it, each
// line a beam whose height grows with its brightness; the grille's three
// stripes; the glow; the corners darkened.
const char* const kCRTShader = "#version 120\n" CRTBENCH_WARP R"(
uniform sampler2D frame;
uniform sampler2D glow;
uniform vec2 frameSize;
uniform vec2 glowTexel;
uniform float maskStrength;
uniform float bloomStrength;
varying vec2 uv;

vec3 Beam(vec3 colour, float distance)
{
    vec3 height = mix(vec3(0.18), vec3(0.32), colour);
    return colour * exp(-(distance * distance) / (height * height));
}

void main()
{
    vec2 picture = Warp(uv);
    if (any(lessThan(picture, vec2(0.0))) || any(greaterThan(picture, vec2(1.0)))) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float line = picture.y * frameSize.y - 0.5;
    float above = floor(line);
    float below = line - above;
    vec3 upper = texture2D(frame, vec2(picture.x, (above + 0.5) / frameSize.y)).rgb;
    vec3 lower = texture2D(frame, vec2(picture.x, (above + 1.5) / frameSize.y)).rgb;
    vec3 colour = Beam(upper, below) + Beam(lower, 1.0 - below);

    float stripe = mod(gl_FragCoord.x, 3.0);
    vec3 grille = vec3(step(stripe, 1.0), step(1.0, stripe) * step(stripe, 2.0), step(2.0, stripe));
    colour *= mix(vec3(1.0), grille * 2.0, maskStrength);

    vec3 glowColour = texture2D(glow, uv + glowTexel * vec2(-0.75, -0.75)).rgb;
    glowColour += texture2D(glow, uv + glowTexel * vec2(0.75, -0.75)).rgb;
    glowColour += texture2D(glow, uv + glowTexel * vec2(-0.75, 0.75)).rgb;
    glowColour += texture2D(glow, uv + glowTexel * vec2(0.75, 0.75)).rgb;
    colour += glowColour * (0.25 * bloomStrength);

    vec2 edge = picture * (1.0 - picture);
    colour *= clamp(edge.x * edge.y * 40.0, 0.0, 1.0);
    gl_FragColor = vec4(colour, 1.0);
}
)";

GLuint CompileStage(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        fprintf(stderr, "crtbench: a shader does not compile:\n%s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// 0 after a line on stderr.
GLuint LinkProgram(const char* fragmentSource)
{
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kQuadVertexShader);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0)
        return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "corner");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        fprintf(stderr, "crtbench: a program does not link\n");
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

class OnePassCRT {
public:
    // False after a line on stderr.
    bool Create(GLuint frameTexture)
    {
        frame = frameTexture;
        glowProgram = LinkProgram(kGlowShader);
        crtProgram = LinkProgram(kCRTShader);
        if (glowProgram == 0 || crtProgram == 0)
            return false;

        glGenTextures(1, &glowTexture);
        glBindTexture(GL_TEXTURE_2D, glowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kGlowWidth, kGlowHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &glowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, glowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glowTexture, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            fprintf(stderr, "crtbench: the glow buffer is incomplete\n");
            return false;
        }

        const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
        glGenBuffers(1, &quad);
        glBindBuffer(GL_ARRAY_BUFFER, quad);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        glUseProgram(glowProgram);
        glUniform1i(glGetUniformLocation(glowProgram, "frame"), 0);
        glUniform2f(glGetUniformLocation(glowProgram, "frameTexel"), 1.0f / kFrameWidth, 1.0f / kFrameHeight);
        glUniform1f(glGetUniformLocation(glowProgram, "curvature"), kCurvature);
        glUseProgram(crtProgram);
        glUniform1i(glGetUniformLocation(crtProgram, "frame"), 0);
        glUniform1i(glGetUniformLocation(crtProgram, "glow"), 1);
        glUniform2f(glGetUniformLocation(crtProgram, "frameSize"), float(kFrameWidth), float(kFrameHeight));
        glUniform2f(glGetUniformLocation(crtProgram, "glowTexel"), 1.0f / kGlowWidth, 1.0f / kGlowHeight);
        glUniform1f(glGetUniformLocation(crtProgram, "curvature"), kCurvature);
        glUniform1f(glGetUniformLocation(crtProgram, "maskStrength"), 0.3f);
        glUniform1f(glGetUniformLocation(crtProgram, "bloomStrength"), 0.35f);
        glUseProgram(0);
        return true;
    }

    void Destroy()
    {
        glDeleteBuffers(1, &quad);
        glDeleteFramebuffers(1, &glowFramebuffer);
        glDeleteTextures(1, &glowTexture);
        glDeleteProgram(glowProgram);
        glDeleteProgram(crtProgram);
    }

    void Draw()
    {
        // The engine leaves its own states behind.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_ALPHA_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindBuffer(GL_ARRAY_BUFFER, quad);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, frame);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        glBindFramebuffer(GL_FRAMEBUFFER, glowFramebuffer);
        glViewport(0, 0, kGlowWidth, kGlowHeight);
        glUseProgram(glowProgram);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, glowTexture);
        glUseProgram(crtProgram);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

private:
    static constexpr int kGlowWidth = kWidth / 4;
    static constexpr int kGlowHeight = kHeight / 4;
    static constexpr float kCurvature = 0.04f;

    GLuint frame = 0;
    GLuint glowProgram = 0;
    GLuint crtProgram = 0;
    GLuint glowTexture = 0;
    GLuint glowFramebuffer = 0;
    GLuint quad = 0;
};

// ============================================================================
// Timing
// ============================================================================

struct Samples {
    std::vector<double> wall;  // milliseconds to glFinish, one a frame
    std::vector<double> cpu;   // the process's CPU milliseconds, one a frame
    std::vector<double> gpu;   // the driver's milliseconds, one a frame
};

// Frames of one way, each after an untimed frame update and flat frame; the
// work queued before is finished before the clock starts.
template <class Update, class Frame>
void Measure(int frames, GLuint query, Update update, Frame frame, Samples& samples)
{
    for (int i = 0; i < frames; ++i) {
        update();
        glFinish();
        const double start = Seconds(CLOCK_MONOTONIC);
        const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        glBeginQuery(GL_TIME_ELAPSED, query);
        frame();
        glEndQuery(GL_TIME_ELAPSED);
        glFinish();
        const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        const double wall = Seconds(CLOCK_MONOTONIC) - start;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
        samples.wall.push_back(wall * 1000.0);
        samples.cpu.push_back(cpu * 1000.0);
        samples.gpu.push_back(double(nanoseconds) * 1e-6);
    }
}

// Each pass's start in a frame of the whole chain, taken by a pre-render
// step put in front of the pass's own: the main thread's wall and CPU clocks.
// The renderer hands its steps no context, so the stamps are kept here.
struct PassStarts {
    static std::vector<void (*)(void*)> ownSteps;  // each pass's own step, in the chain's order
    static std::vector<double> wall;
    static std::vector<double> cpu;

    static void Stamp(void* context)
    {
        const size_t index = wall.size();
        wall.push_back(Seconds(CLOCK_MONOTONIC));
        cpu.push_back(Seconds(CLOCK_THREAD_CPUTIME_ID));
        if (index < ownSteps.size() && ownSteps[index] != nullptr)
            ownSteps[index](context);
    }
};
std::vector<void (*)(void*)> PassStarts::ownSteps;
std::vector<double> PassStarts::wall;
std::vector<double> PassStarts::cpu;

struct Way {
    const char* name;
    Samples samples;
    std::vector<double> roundWall;  // the median of each round
    std::vector<double> roundCPU;
};

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 8;
    int framesPerRound = 20;
    bool passes = false;
    int number = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--passes") == 0)
            passes = true;
        else if (number++ == 0)
            rounds = std::max(1, atoi(argv[i]));
        else
            framesPerRound = std::max(1, atoi(argv[i]));
    }

    // The game object of the core slot is this one, as the program's own.
    CrtBenchGame* owned = new CrtBenchGame();
    NCore* bare = NCore::PeekInstance();
    NCore::SetInstance(owned);
    delete bare;
    BenchFrameClock clock;
    QuorvaneGame* started = StartBenchGame("crtbench", kWidth, kHeight);
    if (started == nullptr || started->GetRenderObjects().cleanFrame == nullptr) {
        fprintf(stderr, "crtbench: the game did not start\n");
        return 1;
    }
    CrtBenchGame* game = static_cast<CrtBenchGame*>(started);
    game->SetFrameClock(&clock);
    game->SetStartupThrottleReached(true);
    game->RunCommandLine("QuickStart HXB.qdd Town 0 0", 1);
    if (game->GetPlayer() == nullptr) {
        fprintf(stderr, "crtbench: no player after the QuickStart into the town\n");
        return 1;
    }
    // As play starts: the attract static and the wipe give way to the world.
    game->RevealWorld();
    const NMesh* attractStatic = game->GetRenderObjects().quads[PIPELINE_QUAD_STATIC].mesh;
    if (attractStatic != nullptr && attractStatic->visible) {
        fprintf(stderr, "crtbench: the attract static still covers the town\n");
        return 1;
    }
    if (!game->GetSettings().crtSim) {
        game->GetSettings().crtSim = true;
        OnCRTSimChanged();
    }
    game->UpdateScreenGroups();

    // Two stages: the flat frame, and the rest of the chain (behind the
    // setter pass that points the world at the pre-HUD target).
    NRenderer* renderer = NRenderer::GetInstance();
    static const NHashedString FlatStage("crtbench flat frame");
    static const NHashedString ChainStage("crtbench chain");
    static const NHashedString FirstChainPass("NTSC Pass");
    renderer->CreateRenderStage(FlatStage);
    renderer->CreateRenderStage(ChainStage);
    renderer->AddPassToStage(game->GetPreHUDRTSetterName(), ChainStage);
    bool chainPart = false;
    for (uint32_t i = 0; i < renderer->passes.count; ++i) {
        NRenderPass* pass = renderer->passes[i];
        chainPart = chainPart || pass->id == FirstChainPass;
        renderer->AddPassToStage(pass->id, chainPart ? ChainStage : FlatStage);
    }

    OnePassCRT onePass;
    if (!onePass.Create(game->GetRenderObjects().cleanFrame->colourTexture->id))
        return 1;
    const GLuint frameFramebuffer = game->GetRenderObjects().cleanFrame->framebuffer->id;
    GLuint query = 0;
    glGenQueries(1, &query);

    auto update = [&]() {
        game->UpdateFrame();
        renderer->BeginScene();
        renderer->RenderStage(FlatStage);
        renderer->EndScene();
    };
    auto chain = [&]() {
        renderer->BeginScene();
        renderer->RenderStage(ChainStage);
        renderer->EndScene();
    };
    auto blit = [&]() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, kFrameWidth, kFrameHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    auto onePassFrame = [&]() { onePass.Draw(); };
    auto setTube = [&](bool on) {
        game->GetSettings().crtSim = on;
        OnCRTSimChanged();
    };

    enum { kChain, kBlit, kOnePass, kTubeOff, kWayCount };
    Way ways[kWayCount] = {{"game chain", {}, {}, {}},
                           {"plain blit", {}, {}, {}},
                           {"one-pass CRT", {}, {}, {}},
                           {"game chain, tube off", {}, {}, {}}};
    Samples warmUp;
    Measure(kWarmUpFrames, query, update, chain, warmUp);
    Measure(kWarmUpFrames, query, update, onePassFrame, warmUp);
    setTube(false);
    Measure(kWarmUpFrames, query, update, chain, warmUp);
    setTube(true);
    for (int round = 0; round < rounds; ++round) {
        for (int way = 0; way < kWayCount; ++way) {
            Samples samples;
            if (way == kChain) {
                Measure(framesPerRound, query, update, chain, samples);
            } else if (way == kBlit) {
                Measure(framesPerRound, query, update, blit, samples);
            } else if (way == kOnePass) {
                Measure(framesPerRound, query, update, onePassFrame, samples);
            } else {
                setTube(false);
                Measure(framesPerRound, query, update, chain, samples);
                setTube(true);
            }
            ways[way].roundWall.push_back(Median(samples.wall));
            ways[way].roundCPU.push_back(Median(samples.cpu));
            Samples& all = ways[way].samples;
            all.wall.insert(all.wall.end(), samples.wall.begin(), samples.wall.end());
            all.cpu.insert(all.cpu.end(), samples.cpu.begin(), samples.cpu.end());
            all.gpu.insert(all.gpu.end(), samples.gpu.begin(), samples.gpu.end());
        }
    }

    printf("crtbench: %d rounds of %d frames each way at %d x %d in the demo town (after %d warm-up frames)\n",
           rounds, framesPerRound, kWidth, kHeight, kWarmUpFrames);
    printf("  median per frame          wall to glFinish   process CPU   driver (timer query)\n");
    for (const Way& way : ways)
        printf("  %-24s %10.2f ms %10.2f ms %12.2f ms\n", way.name, Median(way.samples.wall),
               Median(way.samples.cpu), Median(way.samples.gpu));
    // The ratio of the medians, and the lowest and highest ratio of one round.
    auto ratio = [&](const Way& over, const Way& under, std::vector<double> Samples::*figure,
                     std::vector<double> Way::*rounds) {
        double lowest = 1e30;
        double highest = 0.0;
        for (size_t round = 0; round < (over.*rounds).size(); ++round) {
            const double value = (over.*rounds)[round] / std::max((under.*rounds)[round], 1e-9);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        printf(" %6.2f x (rounds %.2f-%.2f)", Median(over.samples.*figure) / std::max(Median(under.samples.*figure), 1e-9),
               lowest, highest);
    };
    const std::pair<const char*, std::pair<int, int>> ratios[] = {{"chain / one-pass", {kChain, kOnePass}},
                                                                  {"chain / blit", {kChain, kBlit}},
                                                                  {"tube off / blit", {kTubeOff, kBlit}},
                                                                  {"one-pass / blit", {kOnePass, kBlit}}};
    for (const auto& entry : ratios) {
        const Way& over = ways[entry.second.first];
        const Way& under = ways[entry.second.second];
        printf("  %-17s wall", entry.first);
        ratio(over, under, &Samples::wall, &Way::roundWall);
        printf("   CPU");
        ratio(over, under, &Samples::cpu, &Way::roundCPU);
        printf("\n");
    }

    if (passes) {
        // Every pass of the chain in a stage of its own: a frame draws them
        // one after another, each timed from a finished queue to glFinish.
        // The passes' callbacks run as in the whole chain (a setter's target
        // and each pass's switches carry over from stage to stage), and a
        // pass's time includes its callback's work (the final pass's copy by
        // a framebuffer blit, when it skips itself for one). Starting a
        // stage, a pass clears its target's depth as it does where the
        // target changes, also where the whole chain would not (the HUD,
        // menu and console passes): a full-window depth clear each.
        const NRenderStage* chainStage = renderer->FindRenderStage(ChainStage);
        std::vector<NHashedString> passStages;
        for (uint32_t i = 0; i < chainStage->passes.count; ++i) {
            passStages.push_back(NHashedString(("crtbench pass " + std::to_string(i)).c_str()));
            renderer->CreateRenderStage(passStages.back());
            renderer->AddPassToStage(chainStage->passes[i]->id, passStages.back());
        }
        std::vector<Samples> perPass(passStages.size());
        std::vector<int> drawnFrames(passStages.size(), 0);
        for (int round = 0; round < rounds; ++round) {
            for (int frame = 0; frame < framesPerRound; ++frame) {
                update();
                for (size_t i = 0; i < passStages.size(); ++i) {
                    const NRenderPass* pass = chainStage->passes[uint32_t(i)];
                    Measure(
                        1, query, [] {},
                        [&] {
                            renderer->BeginScene();
                            renderer->RenderStage(passStages[i]);
                            renderer->EndScene();
                        },
                        perPass[i]);
                    drawnFrames[i] += pass->enabled && !pass->targetSetter ? 1 : 0;
                }
            }
        }
        printf("  each pass of the chain on its own (medians, %d frames)\n", rounds * framesPerRound);
        for (size_t i = 0; i < passStages.size(); ++i) {
            const NRenderPass* pass = chainStage->passes[uint32_t(i)];
            const char* note = pass->targetSetter ? "   (sets the target)"
                               : drawnFrames[i] == 0 ? "   (the pass itself skipped every frame)"
                                                     : "";
            printf("  %-28s wall %6.2f ms   CPU %6.2f ms%s\n", pass->id.GetString(), Median(perPass[i].wall),
                   Median(perPass[i].cpu), note);
        }
        for (const NHashedString& stage : passStages)
            renderer->DestroyRenderStage(stage);

        // The whole chain as it runs, without waits between its passes, from
        // each pass's start to the next one's: the main thread's wall and
        // CPU. A pass that reads the picture of a pass before it waits at its
        // first draw until the renderer's threads have drawn that picture, so
        // the wall beyond the main thread's CPU there is earlier drawing; the
        // last pass's picture is drawn in the final glFinish.
        const uint32_t passCount = chainStage->passes.count;
        PassStarts::ownSteps.clear();
        for (uint32_t i = 0; i < passCount; ++i) {
            NRenderPass* pass = chainStage->passes[i];
            PassStarts::ownSteps.push_back(pass->preRenderCallback);
            pass->preRenderCallback = PassStarts::Stamp;
        }
        std::vector<Samples> spans(passCount);
        Samples finish;
        for (int frame = 0; frame < rounds * framesPerRound; ++frame) {
            update();
            glFinish();
            PassStarts::wall.clear();
            PassStarts::cpu.clear();
            chain();
            const double submitted = Seconds(CLOCK_MONOTONIC);
            const double submittedCPU = Seconds(CLOCK_THREAD_CPUTIME_ID);
            glFinish();
            finish.wall.push_back((Seconds(CLOCK_MONOTONIC) - submitted) * 1000.0);
            for (uint32_t i = 0; i < passCount && i < PassStarts::wall.size(); ++i) {
                const bool last = i + 1 >= PassStarts::wall.size();
                spans[i].wall.push_back(((last ? submitted : PassStarts::wall[i + 1]) - PassStarts::wall[i]) * 1000.0);
                spans[i].cpu.push_back(((last ? submittedCPU : PassStarts::cpu[i + 1]) - PassStarts::cpu[i]) * 1000.0);
            }
        }
        for (uint32_t i = 0; i < passCount; ++i)
            chainStage->passes[i]->preRenderCallback = PassStarts::ownSteps[i];
        printf("  the whole chain, from each pass's start to the next's (medians, %d frames)\n",
               rounds * framesPerRound);
        for (uint32_t i = 0; i < passCount; ++i)
            printf("  %-28s wall %6.2f ms   main thread CPU %6.2f ms\n", chainStage->passes[i]->id.GetString(),
                   Median(spans[i].wall), Median(spans[i].cpu));
        printf("  %-28s wall %6.2f ms\n", "(the final glFinish)", Median(finish.wall));

        // What a piece of the world pass costs: the chain beside the chain
        // without it.
        auto costOf = [&](const char* label, bool& enabled) {
            if (!enabled)
                return;
            Samples with;
            Samples without;
            for (int round = 0; round < rounds; ++round) {
                Measure(framesPerRound, query, update, chain, with);
                enabled = false;
                Measure(framesPerRound, query, update, chain, without);
                enabled = true;
            }
            printf("  %-28s wall %6.2f ms of %6.2f ms   CPU %6.2f ms of %6.2f ms\n", label,
                   Median(with.wall) - Median(without.wall), Median(with.wall), Median(with.cpu) - Median(without.cpu),
                   Median(with.cpu));
        };
        printf("  the chain with one piece of the tube off: what it saves (medians; the whole chain beside it)\n");
        if (NRenderGroup* screen = renderer->FindRenderGroup(NHashedString("Screen Group")))
            costOf("the face", screen->enabled);
        if (NMesh* housing = game->GetRenderObjects().quads[PIPELINE_QUAD_MONITOR].mesh)
            costOf("the housing", housing->visible);
    }

    glDeleteQueries(1, &query);
    onePass.Destroy();
    renderer->DestroyRenderStage(FlatStage);
    renderer->DestroyRenderStage(ChainStage);
    FinishBenchGame(game);
    return 0;
}
