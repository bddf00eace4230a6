// The GL device layer: start-up and its feature checks, the device reset
// sequence, resource registration, uniform upload and the GL error texts.
// Start-up and reset run on a real window with Mesa's software GL.

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/Core.h"
#include "engine/foundation/FileSystem.h"
#include "engine/foundation/Matrix.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resource.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/tests/GLTestContext.h"

namespace {

// ---- Feature decision ------------------------------------------------------------

NGLFeatures AllFeatures() {
    // Starts from a feature set where every check passes, with glewResult 0 as GLEW's success
    // code, so each row below can switch off just the fields it is testing.
    NGLFeatures features;
    features.contextCreated = true;
    features.glewResult = 0;
    features.framebufferObjects = true;
    features.glsl = true;
    features.bufferObjects = true;
    features.textureCompressionS3TC = true;
    return features;
}

// Joins the warning strings with one space between them and none at the start or end. An empty
// vector gives "", and the warnings "NoGLSL" and "NoS3TC" give "NoGLSL NoS3TC", which is the form
// the expected strings use.
std::string WarningText(const NUtilVector<NHashedString>& warnings) {
    std::string text;
    for (uint32_t i = 0; i < warnings.count; ++i)
        text += std::string(i ? " " : "") + warnings[i].GetString();
    return text;
}

// Each row gives a feature set, whether CheckGLFeatures must call it usable, and the exact
// warnings it must leave, joined by WarningText. Every missing required feature turns the result
// false and adds one warning. A missing S3TC adds a warning but still counts as usable, and a
// nonzero glewResult of 4 counts as usable too.
TEST(GLFeatureCheckTest, MissingFeaturesFailWithOneWarningEach) {
    struct Row {
        const char* what;
        NGLFeatures features;
        bool usable;
        const char* warnings;
    };
    std::vector<Row> rows;
    rows.push_back({"everything there", AllFeatures(), true, ""});
    {
        NGLFeatures f = AllFeatures();
        f.glewResult = 4;  // EGL without a GLX display: entry points loaded
        rows.push_back({"GLEW without GLX display", f, true, ""});
    }
    {
        NGLFeatures f = AllFeatures();
        f.contextCreated = false;
        rows.push_back({"no context", f, false, "GLContextFailed"});
    }
    {
        NGLFeatures f = AllFeatures();
        f.glewResult = 1;  // GLEW_ERROR_NO_GL_VERSION
        rows.push_back({"GLEW failed", f, false, "GLEWInitFailed"});
    }
    {
        NGLFeatures f = AllFeatures();
        f.framebufferObjects = false;
        rows.push_back({"no framebuffer objects", f, false, "NoFramebufferObjects"});
    }
    {
        NGLFeatures f = AllFeatures();
        f.glsl = false;
        rows.push_back({"no GLSL", f, false, "NoGLSL"});
    }
    {
        NGLFeatures f = AllFeatures();
        f.glsl = false;
        f.framebufferObjects = false;
        f.bufferObjects = false;
        // This expected string also fixes the order of the warnings: framebuffer objects, then
        // GLSL, then buffer objects, one warning each.
        rows.push_back({"three missing", f, false, "NoFramebufferObjects NoGLSL NoBufferObjects"});
    }
    {
        NGLFeatures f = AllFeatures();
        f.textureCompressionS3TC = false;
        rows.push_back({"no S3TC is only a warning", f, true, "NoS3TC"});
    }
    // Each row gets a fresh warnings vector, so no row's warnings leak into the next row's text.
    // The row's label is streamed into every failure message so a failing row can be told apart.
    for (const Row& row : rows) {
        NUtilVector<NHashedString> warnings;
        EXPECT_EQ(NRenderer::CheckGLFeatures(row.features, warnings), row.usable) << row.what;
        EXPECT_EQ(WarningText(warnings), row.warnings) << row.what;
    }
}

// Codes 0x0500 to 0x0505 each have their own name and text. 0x0506 and any larger value fall back
// to the unknown name and text, and so does an arbitrary code.
TEST(GLErrorTextTest, NamesAndDescriptions) {
    struct Row {
        uint32_t code;
        const char* name;
        const char* descriptionStart;
    };
    const Row rows[] = {
        {0, "GL_NO_ERROR", "No error has been recorded."},
        {0x0500, "GL_INVALID_ENUM", "An unacceptable value is specified for an enumerated argument."},
        {0x0501, "GL_INVALID_VALUE", "A numeric argument is out of range."},
        {0x0502, "GL_INVALID_OPERATION", "The specified operation is not allowed in the current state."},
        {0x0503, "GL_STACK_OVERFLOW", "This function would cause a stack overflow."},
        {0x0504, "GL_STACK_UNDERFLOW", "This function would cause a stack underflow."},
        {0x0505, "GL_OUT_OF_MEMORY", "There is not enough memory left to execute the function."},
        {0x0506, "Unknown GL error code", "Unknown GL error"},
        {12345, "Unknown GL error code", "Unknown GL error"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(NRenderer::GetGLErrorName(row.code), row.name) << row.code;
        const char* description = NRenderer::GetGLErrorDescription(row.code);
        // Only a prefix of the description is compared, as long as the expected start. A
        // description that runs on after that text still passes, and so does a fallback that
        // begins with "Unknown GL error".
        EXPECT_EQ(strncmp(description, row.descriptionStart, strlen(row.descriptionStart)), 0) << description;
    }
}

// ---- Start-up on a real window --------------------------------------------------

TEST_F(GLTest, InitMakesACompatibilityContextAndSetsDefaultState) {
    // The fixture supplies a renderer that has already been started on the shared test window.
    // This test checks the flags, sizes and GL state that start-up leaves behind.
    NRenderer* r = renderer();
    EXPECT_TRUE(r->IsInitialised());
    // Right after start-up the renderer asks for a reset while the device is not lost, and the new
    // context is current on the test window.
    EXPECT_TRUE(r->NeedsReset());
    EXPECT_FALSE(r->IsDeviceLost());
    EXPECT_NE(r->context, nullptr);
    EXPECT_EQ(r->window, NGLTestContext::window);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), r->context);
    EXPECT_EQ(r->backBufferWidth, NGLTestContext::kDefaultWidth);
    EXPECT_EQ(r->backBufferHeight, NGLTestContext::kDefaultHeight);
    EXPECT_EQ(r->targetWidth, NGLTestContext::kDefaultWidth);
    EXPECT_TRUE(r->hasARBFramebufferObject || r->hasEXTFramebufferObject);
    EXPECT_TRUE(r->hasS3TC);
    // Mesa's software GL has every feature: no warning at all.
    NUtilVector<NHashedString> warnings;
    // The features are read from the live context and checked the same way Init checks them, so
    // the software GL must pass with no warnings at all.
    EXPECT_TRUE(NRenderer::CheckGLFeatures(NRenderer::QueryGLFeatures(0), warnings));
    EXPECT_EQ(WarningText(warnings), "");
    // After start-up the renderer counts as presented, with no scene open.
    EXPECT_TRUE(r->presented);
    EXPECT_FALSE(r->sceneOpen);

    // Fixed-function state exists only in a compatibility context.
    GLint profile = 0;
    // The core-profile bit must be clear, and a fixed-function call must then leave no GL error
    // behind.
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));

    // Start-up enables back-face culling with counter-clockwise front faces, along with depth
    // testing and depth writes.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint value = 0;
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
}

// A window made without the SDL OpenGL flag cannot take a GL context, so Init must fail with the
// single GLContextFailed warning and leave no context. A null window must fail the same way.
TEST(GLDeviceStartTest, AWindowWithoutGLFailsWithAWarning) {
    NSetHeadless(true);
    // Without an X display, and with no driver chosen by the caller, SDL's offscreen driver is
    // picked so the window can still be created.
    if (getenv("DISPLAY") == nullptr && getenv("SDL_VIDEODRIVER") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* plain = SDL_CreateWindow("no GL", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(plain, nullptr) << SDL_GetError();

    NRenderer* r = NRenderer::GetInstance();
    NUtilVector<NHashedString> warnings;
    int width = 32;
    int height = 32;
    EXPECT_FALSE(r->Init(plain, &width, &height, nullptr, false, warnings));
    EXPECT_EQ(WarningText(warnings), "GLContextFailed");
    EXPECT_FALSE(r->IsInitialised());
    EXPECT_EQ(r->context, nullptr);

    // The warnings are cleared so that the second expectation sees only what the null-window call
    // added.
    warnings.setSize(0);
    EXPECT_FALSE(r->Init(nullptr, &width, &height, nullptr, false, warnings));
    EXPECT_EQ(WarningText(warnings), "GLContextFailed");

    // The renderer singleton is destroyed before the window it was given, and the video subsystem
    // is shut down last.
    NRenderer::DestroyInstance();
    SDL_DestroyWindow(plain);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Starts the renderer in a child process whose GL lacks a feature (hidden
// through Mesa's override variables, which are read when the driver starts)
// and reports through the exit code: 10 + the warning checks, with logging on
// so that the log shows no "init succeeded".
class DeviceLoggingCore : public NCore {
public:
    // Forces logging on so that the child process writes a log file for StartWithHiddenFeature to
    // search.
    bool DoLogging() const override { return true; }
};

// Returns the whole contents of Log.txt, which is appended straight onto the logs folder path. It
// returns "" if the folder path cannot be built or the file cannot be opened, and reads in
// 4096-byte chunks until fread returns 0.
std::string ReadLogFile() {
    char folder[kMaxPathBufferSize];
    if (!GetUserFolderPath(folder, sizeof(folder), NCore::GetInstance()->GetLocalAppDataPathName(),
                           NCore::GetInstance()->GetLogsFolderName(), false))
        return "";
    FILE* file = fopen((std::string(folder) + "Log.txt").c_str(), "rb");
    if (file == nullptr)
        return "";
    std::string text;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof(chunk), file)) > 0;)
        text.append(chunk, got);
    fclose(file);
    return text;
}

// The exit code is 1 if start-up succeeded. Otherwise it is 10, plus 1 if the error text names the
// warning, plus 2 if the log holds both the warning and "init failed", plus 4 if the log claims
// "init succeeded". The expected 13 therefore means failed, warned, logged, and no claim of
// success.
[[noreturn]] void StartWithHiddenFeature(const char* glVersion, const char* extensionOverride,
                                         const char* expectedWarning) {
    setenv("MESA_GL_VERSION_OVERRIDE", glVersion, 1);
    setenv("MESA_EXTENSION_OVERRIDE", extensionOverride, 1);
    // The core is static so that it stays alive from SetInstance until the process ends. The
    // instance is set back to null before exiting.
    static DeviceLoggingCore core;
    NCore::SetInstance(&core);
    const bool opened = NGLTestContext::Open();
    const std::string log = ReadLogFile();
    bool warned = NGLTestContext::Error().find(expectedWarning) != std::string::npos;
    const bool logged = log.find(expectedWarning) != std::string::npos && log.find("init failed") != std::string::npos;
    const bool claimedSuccess = log.find("init succeeded") != std::string::npos;
    NCore::SetInstance(nullptr);
    // std::_Exit ends the child at once, without running static destructors or atexit handlers, so
    // only the exit code carries the result.
    std::_Exit(opened ? 1 : 10 + (warned ? 1 : 0) + (logged ? 2 : 0) + (claimedSuccess ? 4 : 0));
}

TEST(GLDeviceStartDeathTest, MissingFramebufferObjectsFailStartUp) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary. The
    // Mesa variables are set there, before any GL driver starts, and they never reach the parent
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // GL 2.1 with both framebuffer-object extensions removed leaves GLSL available, so
    // NoFramebufferObjects is the warning expected.
    EXPECT_EXIT(StartWithHiddenFeature("2.1", "-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object",
                                       "NoFramebufferObjects"),
                ::testing::ExitedWithCode(13), "");
}

TEST(GLDeviceStartDeathTest, MissingGLSLFailsStartUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // GL 1.5 with the shader-object, shader-stage and shading-language extensions removed leaves
    // no way to get GLSL.
    EXPECT_EXIT(StartWithHiddenFeature("1.5",
                                       "-GL_ARB_shader_objects -GL_ARB_vertex_shader -GL_ARB_fragment_shader "
                                       "-GL_ARB_shading_language_100",
                                       "NoGLSL"),
                ::testing::ExitedWithCode(13), "");
}

// ---- Device reset ------------------------------------------------------------------

std::vector<std::string>& ResetEvents() {
    // A shared log of events. The reset callbacks and RecordingResource both append to it, and
    // GLDeviceResetTest clears it before each test.
    static std::vector<std::string> events;
    return events;
}

// Plain functions are used so that the fixture can register them and erase them again by the same
// function pointer.
void OnPreReset() { ResetEvents().push_back("pre-reset"); }
void OnPostReset() { ResetEvents().push_back("post-reset"); }
void OnDeviceLost() { ResetEvents().push_back("device-lost"); }

// Records its calls, and what the watched target held at that moment.
class RecordingResource : public NResource {
public:
    // Only the name pointer is kept, so the string must outlive the resource. Every caller here
    // passes a string literal.
    RecordingResource(const char* name, NRenderTarget* watched) : name(name), watched(watched) {}
    void ReleaseDynamic() override { ResetEvents().push_back(std::string("release ") + name + TargetState()); }
    void RenewDynamic() override { ResetEvents().push_back(std::string("renew ") + name + TargetState()); }

    // Reports whether the watched target has a framebuffer at the moment of the call. With no
    // target it adds nothing, so the events read just "release resource" and "renew resource".
    std::string TargetState() const {
        if (watched == nullptr)
            return "";
        return watched->framebuffer != nullptr ? " (target built)" : " (target empty)";
    }

    const char* name;
    NRenderTarget* watched;
};

class GLDeviceResetTest : public GLTest {
protected:
    // The event log is cleared after the base SetUp, so each test compares only the events it
    // caused itself.
    void SetUp() override {
        GLTest::SetUp();
        ResetEvents().clear();
        NRenderer* r = renderer();
        r->preResetCallbacks.pushUniqueElement(&OnPreReset);
        r->postResetCallbacks.pushUniqueElement(&OnPostReset);
        r->deviceLostCallbacks.pushUniqueElement(&OnDeviceLost);
    }
    // The callbacks are erased so they cannot fire into a later test that uses the same renderer.
    void TearDown() override {
        NRenderer* r = renderer();
        r->preResetCallbacks.eraseElement(&OnPreReset);
        r->postResetCallbacks.eraseElement(&OnPostReset);
        r->deviceLostCallbacks.eraseElement(&OnDeviceLost);
    }
};

// Registering first a second time leaves the count at 2, so a resource listed twice is still
// released and renewed once.
TEST_F(GLDeviceResetTest, ResetRunsItsStepsInOrderAndRebuildsEverything) {
    NRenderer* r = renderer();
    NRenderTarget target(NHashedString("Reset Target"), 16, 8, TEXTURE_FORMAT_RGBA, false, false);
    RecordingResource first("first", &target);
    RecordingResource second("second", &target);
    r->RegisterResource(&first);
    r->RegisterResource(&second);
    r->RegisterResource(&first);
    EXPECT_EQ(r->resources.count, 2u);

    const int objectsBefore = NGLObjMgr::GetObjectCount();
    // The device is marked not lost so that the reset runs its pre-reset callbacks. A lost device
    // skips them, as the next test shows.
    r->bDeviceLost = false;
    r->ResetDevice(NGLTestContext::window, 40, 30);

    // The order is pre-reset, then every release in registration order, then every renew, then
    // post-reset. "(target built)" at every step shows the target still has a framebuffer while
    // resources are released and already has one again when they are renewed.
    const std::vector<std::string> expected = {
        "pre-reset",
        "release first (target built)",
        "release second (target built)",
        "renew first (target built)",
        "renew second (target built)",
        "post-reset",
    };
    EXPECT_EQ(ResetEvents(), expected);
    EXPECT_FALSE(r->IsDeviceLost());
    EXPECT_EQ(r->backBufferWidth, 40);
    EXPECT_EQ(r->backBufferHeight, 30);
    EXPECT_EQ(r->targetWidth, 40);
    EXPECT_EQ(r->targetHeight, 30);
    // The reset leaves no vertex streams or index buffer bound.
    EXPECT_EQ(r->boundVertexStreams, nullptr);
    EXPECT_EQ(r->boundIndexBuffer, nullptr);

    // Same target object, new GL objects, same number of live wrappers; the
    // colour texture is registered again under the target's name.
    EXPECT_NE(target.framebuffer, nullptr);
    EXPECT_TRUE(NGLObjMgr::IsRegistered(target.framebuffer));
    // The live GL object count matches the count before the reset, so each wrapper the target
    // freed was replaced by exactly one new one.
    EXPECT_EQ(NGLObjMgr::GetObjectCount(), objectsBefore);
    NTexture* registered = NTexMgr::GetInstance()->FindTexture(NHashedString("Reset Target"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->glTexture, target.colourTexture);
    EXPECT_EQ(registered->renderTarget, &target);
    // A reference count of 1 shows that registering the colour texture again did not add a second
    // reference.
    EXPECT_EQ(NTexMgr::GetInstance()->GetRefCount(NHashedString("Reset Target")), 1);
    EXPECT_TRUE(glIsFramebuffer(target.framebuffer->id));

    // Both resources, and the target they watch, live on this test's stack, so they are
    // unregistered before they go out of scope.
    r->UnregisterResource(&first);
    r->UnregisterResource(&second);
    EXPECT_EQ(r->resources.count, 0u);
}

// Setting the lost flag twice must run the device-lost callbacks once. The reset that follows
// releases and renews resources and runs post-reset, but not pre-reset, and it clears the flag.
TEST_F(GLDeviceResetTest, LostDeviceRunsItsCallbacksOnceAndTheResetSkipsOnlyPreReset) {
    NRenderer* r = renderer();
    RecordingResource resource("resource", nullptr);
    r->RegisterResource(&resource);

    r->SetDeviceLost(true);
    r->SetDeviceLost(true);
    EXPECT_TRUE(r->IsDeviceLost());
    EXPECT_EQ(ResetEvents(), std::vector<std::string>({"device-lost"}));

    ResetEvents().clear();
    r->ResetDevice(NGLTestContext::window, NGLTestContext::kDefaultWidth, NGLTestContext::kDefaultHeight);
    EXPECT_EQ(ResetEvents(), std::vector<std::string>({"release resource", "renew resource", "post-reset"}));
    EXPECT_FALSE(r->IsDeviceLost());

    // Clearing a flag that is clear runs nothing.
    ResetEvents().clear();
    // Clearing a flag that is already clear must run no callbacks.
    r->SetDeviceLost(false);
    EXPECT_TRUE(ResetEvents().empty());
    r->UnregisterResource(&resource);
}

// The pointer form reads the new size from width and height, so 50 by 20 becomes the back buffer.
// exclusive stays true, and only the two reset callbacks are recorded because no RecordingResource
// is registered.
TEST_F(GLDeviceResetTest, TheShellFormTakesItsSizeThroughPointers) {
    NRenderer* r = renderer();
    int width = 50;
    int height = 20;
    NVideoFlags flags;
    bool exclusive = true;
    r->ResetDevice(NGLTestContext::window, &width, &height, &flags, &exclusive);
    EXPECT_EQ(r->backBufferWidth, 50);
    EXPECT_EQ(r->backBufferHeight, 20);
    EXPECT_TRUE(exclusive);
    EXPECT_EQ(ResetEvents(), std::vector<std::string>({"pre-reset", "post-reset"}));
}

// ---- Uniform upload ------------------------------------------------------------------

const char* const kUniformVertexShader =
    "#version 120\n"
    "attribute vec3 inPos;\n"
    "uniform mat2 m2; uniform mat3 m3; uniform mat4 m4;\n"
    "uniform vec2 v2; uniform vec3 v3; uniform vec4 v4;\n"
    "uniform float f; uniform int i; uniform bool b;\n"
    "uniform float fa[3]; uniform vec4 va[2]; uniform mat4 ma[2]; uniform int ia[2];\n"
    "varying vec4 colour;\n"
    "void main() {\n"
    "  vec4 sum = vec4(m2 * v2, 0.0, 0.0) + vec4(m3 * v3, 0.0) + m4 * v4 + vec4(f + float(i) + (b ? 1.0 : 0.0));\n"
    "  sum += vec4(fa[0] + fa[1] + fa[2]) + va[0] + va[1] + ma[0] * va[0] + ma[1] * va[1];\n"
    "  sum += vec4(float(ia[0] + ia[1]));\n"
    "  colour = sum;\n"
    "  gl_Position = vec4(inPos, 1.0);\n"
    "}\n";
// The vertex shader folds every uniform into colour, which this shader writes out. None of them
// can be optimised away, so each stays active for Handle to find.
const char* const kUniformFragmentShader =
    "#version 120\n"
    "varying vec4 colour;\n"
    "void main() { gl_FragColor = colour; }\n";

class GLUniformTest : public GLTest {
protected:
    // BuildProgram returns 0 on failure, with the reason in Error(). The program is made current
    // because glUniform calls, including those made inside the renderer, write to the current
    // program.
    void SetUp() override {
        GLTest::SetUp();
        program = NGLTestContext::BuildProgram(kUniformVertexShader, kUniformFragmentShader);
        ASSERT_NE(program, 0u) << NGLTestContext::Error();
        glUseProgram(program);
    }
    // Each handle made by Handle is destroyed here through the same object manager that created
    // it.
    void TearDown() override {
        glUseProgram(0);
        glDeleteProgram(program);
        for (NGLObjectShaderParamHandle* handle : handles)
            NGLObjMgr::DestroyObject(handle);
    }

    // The handle the effect loader would make for an active uniform.
    NGLObjectShaderParamHandle* Handle(const char* name) {
        // Looks the name up among the active uniforms, reading at most 64 characters of each. GL
        // reports an array under its first element, so callers ask for "fa[0]" and not "fa". A
        // miss records a test failure and returns nullptr.
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint index = 0; index < count; ++index) {
            char uniformName[64] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, GLuint(index), sizeof(uniformName), nullptr, &size, &type, uniformName);
            if (strcmp(uniformName, name) != 0)
                continue;
            const GLint location = glGetUniformLocation(program, uniformName);
            NGLObjectShaderParamHandle* handle = NGLObjMgr::CreateObject<NGLObjectShaderParamHandle>(location);
            handle->location = location;
            handle->activeIndex = index;
            handle->arraySize = size;
            handle->glType = type;
            handles.push_back(handle);
            return handle;
        }
        ADD_FAILURE() << name << " is not an active uniform";
        return nullptr;
    }

    // The vector is prefilled with -1 so any slot GL did not write shows up. count must match the
    // number of floats in the uniform's type, because glGetUniformfv writes all of them.
    std::vector<float> Floats(const char* name, int count) {
        std::vector<float> values(size_t(count), -1.0f);
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        return values;
    }

    GLuint program = 0;
    std::vector<NGLObjectShaderParamHandle*> handles;
};

// Fills m with 1 to 16 in memory order, so every value read back shows which slot it came from.
NMatrix CountingMatrix() {
    NMatrix matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = float(i + 1);
    return matrix;
}

// Each setter writes only as many components as the uniform's type holds. v2 gets 1.5 and 2.5 from
// the same four-float vector that fills v4.
TEST_F(GLUniformTest, VectorsAndMatricesTakeTheWidthOfTheirUniform) {
    NRenderer* r = renderer();
    const NVec4 vector(1.5f, 2.5f, 3.5f, 4.5f);
    r->SetShaderParamVector(Handle("v2"), vector);
    r->SetShaderParamVector(Handle("v3"), vector);
    r->SetShaderParamVector(Handle("v4"), vector);
    EXPECT_EQ(Floats("v2", 2), std::vector<float>({1.5f, 2.5f}));
    EXPECT_EQ(Floats("v3", 3), std::vector<float>({1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(Floats("v4", 4), std::vector<float>({1.5f, 2.5f, 3.5f, 4.5f}));

    const NMatrix matrix = CountingMatrix();
    r->SetShaderParamMatrix(Handle("m2"), matrix);
    r->SetShaderParamMatrix(Handle("m3"), matrix);
    r->SetShaderParamMatrix(Handle("m4"), matrix);
    // Untransposed: GL receives the row-major floats in memory order.
    EXPECT_EQ(Floats("m2", 4), std::vector<float>({1, 2, 5, 6}));
    // The smaller matrices take the top-left block of the 4-wide memory layout. m3 takes 1,2,3
    // then 5,6,7 then 9,10,11, and m2 takes 1,2 then 5,6.
    EXPECT_EQ(Floats("m3", 9), std::vector<float>({1, 2, 3, 5, 6, 7, 9, 10, 11}));
    EXPECT_EQ(Floats("m4", 16), std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// Scalars come back unchanged, and true reads back from the bool uniform as the integer 1.
TEST_F(GLUniformTest, ScalarsAndArrays) {
    NRenderer* r = renderer();
    r->SetShaderParamFloat(Handle("f"), 0.25f);
    r->SetShaderParamInt(Handle("i"), 7);
    r->SetShaderParamBool(Handle("b"), true);
    EXPECT_EQ(Floats("f", 1), std::vector<float>({0.25f}));
    GLint integer = 0;
    glGetUniformiv(program, glGetUniformLocation(program, "i"), &integer);
    EXPECT_EQ(integer, 7);
    glGetUniformiv(program, glGetUniformLocation(program, "b"), &integer);
    EXPECT_EQ(integer, 1);

    const float floats[3] = {1, 2, 3};
    // Each array is set through the handle of its first element together with an element count.
    // The last element is read back to show that the whole count reached GL.
    r->SetShaderParamFloatArray(Handle("fa[0]"), floats, 3);
    EXPECT_EQ(Floats("fa[2]", 1), std::vector<float>({3}));
    const NVec4 vectors[2] = {NVec4(1, 2, 3, 4), NVec4(5, 6, 7, 8)};
    r->SetShaderParamVectorArray(Handle("va[0]"), vectors, 2);
    EXPECT_EQ(Floats("va[1]", 4), std::vector<float>({5, 6, 7, 8}));
    const NMatrix matrices[2] = {NMatrix(), CountingMatrix()};
    r->SetShaderParamMatrixArray(Handle("ma[0]"), matrices, 2);
    // Slot 4 of ma[1] is 5 only if CountingMatrix, the second matrix, landed in the second
    // element.
    EXPECT_EQ(Floats("ma[1]", 16)[4], 5.0f);
    const int ints[2] = {3, 4};
    r->SetShaderParamIntArray(Handle("ia[0]"), ints, 2);
    glGetUniformiv(program, glGetUniformLocation(program, "ia[1]"), &integer);
    EXPECT_EQ(integer, 4);

    // A null handle, or a location GL does not know, changes nothing.
    r->SetShaderParamFloat(nullptr, 9.0f);
    // -1 is the location GL gives a name it does not know. Neither this handle nor the null one
    // may change f or leave a GL error.
    NGLObjectShaderParamHandle missing;
    missing.location = -1;
    r->SetShaderParamFloat(&missing, 9.0f);
    EXPECT_EQ(Floats("f", 1), std::vector<float>({0.25f}));
    EXPECT_EQ(NGLTestContext::TakeGLError(), GLenum(GL_NO_ERROR));
}

// Neither an unknown texture key nor an empty texture reference may unbind what sits on the
// sampler's unit. The sampler lives on this test's stack while the handle lives until TearDown, so
// the handle's pointer to it is cleared at the end.
TEST_F(GLUniformTest, AnUnknownTextureKeyLeavesTheUnitBound) {
    NRenderer* r = renderer();
    NGLObjectShaderParamHandle* handle = Handle("f");
    NGLObjectSampler sampler;
    sampler.textureUnit = 3;
    sampler.name = NHashedString("someTexture");
    handle->sampler = &sampler;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The texture is bound on unit 3 to match sampler.textureUnit, then unit 0 is made active
    // again so the setter does not start on unit 3.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
    r->SetShaderParamTexture(handle, NTextureRef(NHashedString("No Such Texture Key")));
    r->SetShaderParamTexture(handle, NTextureRef());
    // GL_TEXTURE_BINDING_2D reports the active unit, so unit 3 is selected before the binding is
    // read.
    glActiveTexture(GL_TEXTURE3);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture);
    // The binding is cleared and unit 0 made active again so later tests start from the default
    // texture state.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
    handle->sampler = nullptr;
}

}  // namespace
