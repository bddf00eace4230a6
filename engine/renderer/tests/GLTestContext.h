#pragma once
// A real window with a compatibility OpenGL context for renderer tests.
//
// NGLTestContext::Open makes an SDL window (with a depth-stencil back buffer)
// and starts NRenderer on it; Close shuts both down. GLTest is a fixture that
// opens the context once per test suite. Without an X display (no DISPLAY),
// SDL's offscreen driver is used, which also gives Mesa's software GL.
//
// Message boxes are switched to the log (headless), and HOME and
// XDG_DATA_HOME point at a temporary folder, so nothing a test does reaches
// the real home folder.
//
// Pixels: ReadPixels reads the bound read framebuffer (the back buffer before
// any swap, or a render target bound for reading) as RGBA bytes, bottom row
// first, like glReadPixels.

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/MessageBox.h"
#include "engine/foundation/UtilVector.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"

class NGLTestContext {
public:
    static constexpr int kDefaultWidth = 64;
    static constexpr int kDefaultHeight = 48;

    // Opens the window and starts the renderer; false (with the reason in
    // Error()) when either fails.
    static bool Open(int width = kDefaultWidth, int height = kDefaultHeight) {
        if (window != nullptr)
            return true;
        UseTemporaryHome();
        NSetHeadless(true);
        if (getenv("DISPLAY") == nullptr && getenv("SDL_VIDEODRIVER") == nullptr)
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Error() = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        window = CreateGLWindow(width, height);
        if (window == nullptr) {
            Error() = std::string("window: ") + SDL_GetError();
            return false;
        }
        NUtilVector<NHashedString> warnings;
        if (!NRenderer::GetInstance()->Init(window, &width, &height, nullptr, false, warnings)) {
            Error() = "NRenderer::Init failed";
            for (uint32_t i = 0; i < warnings.count; ++i)
                Error() += std::string(" ") + warnings[i].GetString();
            Close();
            return false;
        }
        return true;
    }

    // Shuts the renderer down and closes the window. SDL's video stays up
    // until the process ends: closing the display unloads Mesa's driver, and
    // what the driver still holds in its own globals (query objects, for
    // one) would then read as leaks with no frame left to name them.
    static void Close() {
        NRenderer::DestroyInstance();
        NTexMgr::DestroyInstance();
        if (window != nullptr)
            SDL_DestroyWindow(window);
        window = nullptr;
    }

    // A window ready for a compatibility context with a depth-stencil buffer.
    static SDL_Window* CreateGLWindow(int width, int height, uint32_t extraFlags = 0) {
        NRenderer::RequestWindowPixelFormat();
        return SDL_CreateWindow("renderer test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | extraFlags);
    }

    // RGBA bytes of a rectangle of the read framebuffer, bottom row first.
    static std::vector<uint8_t> ReadPixels(int x, int y, int width, int height) {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // One pixel as 0xRRGGBBAA, for readable comparisons.
    static uint32_t ReadPixel(int x, int y) {
        const std::vector<uint8_t> pixel = ReadPixels(x, y, 1, 1);
        return uint32_t(pixel[0]) << 24 | uint32_t(pixel[1]) << 16 | uint32_t(pixel[2]) << 8 | pixel[3];
    }

    // Compiles and links a GLSL program from two sources; 0 (and the log in
    // Error()) when either step fails.
    static GLuint BuildProgram(const char* vertexSource, const char* fragmentSource) {
        const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource);
        const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
        if (vertex == 0 || fragment == 0) {
            glDeleteShader(vertex);
            glDeleteShader(fragment);
            return 0;
        }
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            Error() = std::string("link: ") + log;
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }

    // Drains GL's error flags; the first error seen, or GL_NO_ERROR.
    static GLenum TakeGLError() {
        GLenum first = GL_NO_ERROR;
        for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
            if (first == GL_NO_ERROR)
                first = error;
        }
        return first;
    }

    static std::string& Error() {
        static std::string error;
        return error;
    }

    // A fresh temporary folder for the duration of the test program.
    static const std::string& TemporaryFolder() {
        static std::string folder;
        if (folder.empty()) {
            char pattern[] = "/tmp/qv_renderer_test_XXXXXX";
            const char* made = mkdtemp(pattern);
            folder = made != nullptr ? made : "/tmp";
        }
        return folder;
    }

    static inline SDL_Window* window = nullptr;

private:
    static void UseTemporaryHome() {
        const std::string& folder = TemporaryFolder();
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    }

    static GLuint CompileShader(GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE) {
            char log[1024] = {};
            glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
            Error() = std::string("compile: ") + log;
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }
};

// A program sampling one 2D texture uniform, in use as the renderer's current
// technique pass, with a parameter handle on that uniform: what
// NRenderer::SetShaderParamTexture needs to bind a texture as a draw would.
// program is 0 (the reason in NGLTestContext::Error()) when it did not build.
// Its end leaves no pass current and no program in use.
class SamplerParamProgram {
public:
    SamplerParamProgram(const char* samplerName, int textureUnit) {
        const std::string fragmentSource = std::string("#version 120\nuniform sampler2D ") + samplerName +
                                           ";\nvoid main() { gl_FragColor = texture2D(" + samplerName +
                                           ", vec2(0.5)); }\n";
        program = NGLTestContext::BuildProgram("#version 120\nvoid main() { gl_Position = vec4(0.0); }\n",
                                               fragmentSource.c_str());
        if (program == 0)
            return;
        glUseProgram(program);
        pass.program = program;
        NRenderer::GetInstance()->currentTechniquePass = &pass;
        sampler.textureUnit = textureUnit;
        sampler.name = NHashedString(samplerName, true);
        handle.location = glGetUniformLocation(program, samplerName);
        handle.glType = GL_SAMPLER_2D;
        handle.sampler = &sampler;
    }
    ~SamplerParamProgram() {
        if (program == 0)
            return;
        NRenderer::GetInstance()->currentTechniquePass = nullptr;
        glUseProgram(0);
        glDeleteProgram(program);
    }
    SamplerParamProgram(const SamplerParamProgram&) = delete;
    SamplerParamProgram& operator=(const SamplerParamProgram&) = delete;

    GLuint program = 0;
    NGLObjectTechniquePass pass;
    NGLObjectSampler sampler;
    NGLObjectShaderParamHandle handle;
};

// Opens the context once for the suite; each test fails at once when it
// could not be opened.
class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { NGLTestContext::Open(); }
    static void TearDownTestSuite() { NGLTestContext::Close(); }

    void SetUp() override {
        ASSERT_NE(NGLTestContext::window, nullptr) << NGLTestContext::Error();
        NGLTestContext::TakeGLError();
    }

    NRenderer* renderer() const { return NRenderer::GetInstance(); }
};
