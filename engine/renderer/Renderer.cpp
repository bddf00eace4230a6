// NRenderer: start-up, shutdown, device reset, resources, uniform upload and
// the GL error texts (see Renderer.h for the files holding the rest).

#include "engine/renderer/Renderer.h"

#include <GL/glew.h>
#include <SDL.h>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/RenderGraph.h"
#include "engine/renderer/RenderTarget.h"
#include "engine/renderer/Resource.h"
#include "engine/renderer/ShaderMgr.h"
#include "engine/renderer/Texture.h"

namespace {

// The one instance: GetInstance creates it on first use, PeekInstance reads it without creating,
// and DestroyInstance deletes it and sets it back to null so a later GetInstance builds a fresh
// renderer.
NRenderer* gRenderer = nullptr;

// glewInit's answer for a context without a GLX display (EGL, offscreen):
// the GL entry points are loaded all the same.
constexpr uint32_t kGLEWNoGLXDisplay = 4;

// A linear scan by NHashedString equality over the whole list, so ids the caller put in the list
// before Init count as present too.
bool HasWarning(const NUtilVector<NHashedString>& warnings, const NHashedString& id) {
    for (uint32_t i = 0; i < warnings.count; ++i) {
        if (warnings[i] == id)
            return true;
    }
    return false;
}

// Appends an id only if it is not there yet. A second Init on the same list, or a list the caller
// already filled, gains no duplicates.
void AddWarning(NUtilVector<NHashedString>& warnings, const char* id) {
    const NHashedString name(id);
    if (!HasWarning(warnings, name))
        warnings.push(name);
}

// Runs the callbacks in the order they were registered; null entries are skipped rather than
// called.
void RunCallbacks(const NUtilVector<NRendererCallback>& callbacks) {
    for (uint32_t i = 0; i < callbacks.count; ++i) {
        if (callbacks[i] != nullptr)
            callbacks[i]();
    }
}

// The smallest of the limits that a back buffer or render target meets: a
// window beyond it cannot be drawn, a target beyond it cannot be made.
int QueryMaxRenderSize() {
    // These start at zero so that a limit the query leaves unwritten counts as unknown and is
    // skipped by the loop below.
    GLint textureSize = 0;
    GLint viewport[2] = {0, 0};
    GLint renderbufferSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    int smallest = 0;
    // Takes the smallest positive limit. For example, texture 16384, viewport 16384 x 16384 and
    // renderbuffer 8192 give 8192. If no limit is positive, the result stays 0, the same value
    // GetMaxRenderSize reports before Init.
    for (const GLint limit : {textureSize, viewport[0], viewport[1], renderbufferSize}) {
        if (limit > 0 && (smallest == 0 || limit < smallest))
            smallest = int(limit);
    }
    return smallest;
}

// Dereferences the handle without a check, so every caller tests the handle for null first.
GLint LocationOf(const NGLObjectShaderParamHandle* handle) {
    return handle->location;
}

}  // namespace

// AddWarning hashes these texts into the caller's warning list; the header gives them as keys of
// the localised start-up warning strings.
const char* const NRenderer::kWarningContextFailed = "GLContextFailed";
const char* const NRenderer::kWarningGLEWFailed = "GLEWInitFailed";
const char* const NRenderer::kWarningNoFramebuffers = "NoFramebufferObjects";
const char* const NRenderer::kWarningNoGLSL = "NoGLSL";
const char* const NRenderer::kWarningNoBufferObjects = "NoBufferObjects";
const char* const NRenderer::kWarningNoS3TC = "NoS3TC";

// Returns a string literal with static storage; the caller must not free or change it.
const char* GetRendererBuildBanner() {
    return "YOTL Renderer:  _NQEL _FINALRELEASE _PLAT_MAC\r\n";
}

// There is no locking around the lazy creation, so this must stay on the main thread, as the
// header requires for the whole class.
NRenderer* NRenderer::GetInstance() {
    if (gRenderer == nullptr)
        gRenderer = new NRenderer();
    return gRenderer;
}

NRenderer* NRenderer::PeekInstance() {
    return gRenderer;
}

// Deleting runs the destructor and so Shutdown. Deleting null does nothing, so calling this twice
// is harmless.
void NRenderer::DestroyInstance() {
    delete gRenderer;
    gRenderer = nullptr;
}

NRenderer::NRenderer() {}

NRenderer::~NRenderer() {
    // Shutdown runs first, so passes, groups, the stretch buffer and the context are released
    // before the containers below are freed.
    Shutdown();
    preResetCallbacks.free();
    postResetCallbacks.free();
    deviceLostCallbacks.free();
    renderTargets.free();
    resources.free();
    // Shutdown leaves the stages (a later Init keeps them); they die here.
    for (uint32_t i = 0; i < stages.count; ++i)
        delete stages[i];
    stages.free();
    passes.free();
    groups.free();
    enabledAttributes.free();
}

// ---- Start-up and shutdown ---------------------------------------------------

bool NRenderer::Init(SDL_Window* newWindow, int width, int height) {
    // A throwaway list: the other overload logs each new id, and the ids are then dropped together
    // with this list.
    NUtilVector<NHashedString> warnings;
    // The by-value sizes are passed by address, which is valid for the whole call. No video flags
    // are passed, so videoFlags stays null.
    return Init(newWindow, &width, &height, nullptr, false, warnings);
}

bool NRenderer::Init(SDL_Window* newWindow, const int* width, const int* height, const NVideoFlags* videoFlags,
                     bool, NUtilVector<NHashedString>& warnings) {
    // A second Init returns true and leaves the existing context, window and sizes alone; call
    // Shutdown first to start again with another window.
    if (initialised) {
        NLogger::Log("NRenderer::Init: already initialised");
        return true;
    }
    // The window is stored even if start-up fails below; the failure path sets it back to null.
    window = newWindow;

    NGLFeatures features;
    uint32_t glewResult = 0;
    if (window != nullptr) {
        // Fixed-function calls need a legacy context: no profile and SDL's
        // default version, which drivers answer with their highest
        // compatibility version. Asking for a profile would make a driver
        // below that version refuse the context instead of reporting what
        // it lacks.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        context = SDL_GL_CreateContext(window);
        if (context == nullptr) {
            NLogger::Log(FormatTempString("NRenderer::Init: no GL context: %s", SDL_GetError()));
        } else if (SDL_GL_MakeCurrent(window, context) != 0) {
            NLogger::Log(FormatTempString("NRenderer::Init: cannot make the GL context current: %s", SDL_GetError()));
            // A context that cannot be made current is deleted, so the feature query below is
            // skipped and CheckGLFeatures reports a context failure.
            DeleteContext();
        } else {
            // glewInit needs the context that was just made current; its result is carried into
            // the features so the check can judge it.
            glewResult = glewInit();
        }
    } else {
        NLogger::Log("NRenderer::Init: no window");
    }
    // Without a context the features stay default-built with contextCreated false, so
    // CheckGLFeatures adds kWarningContextFailed and stops there.
    if (context != nullptr)
        features = QueryGLFeatures(glewResult);
    // The && stops before the GLEW extension flags are read when no context exists.
    hasEXTFramebufferObject = context != nullptr && GLEW_EXT_framebuffer_object;
    hasARBFramebufferObject = context != nullptr && GLEW_ARB_framebuffer_object;
    hasS3TC = features.textureCompressionS3TC;

    // Marks where this call's ids begin, so only they are logged. An id already in the list is
    // neither added again nor logged.
    const uint32_t warningsBefore = warnings.count;
    const bool usable = CheckGLFeatures(features, warnings);
    for (uint32_t i = warningsBefore; i < warnings.count; ++i)
        NLogger::Log(FormatTempString("NRenderer::Init: %s", warnings[i].GetString()));
    if (!usable) {
        // GLEW's error text is asked for only on a real failure; the no-GLX-display code counts as
        // success here, as it does in CheckGLFeatures.
        if (features.glewResult != 0 && features.glewResult != kGLEWNoGLXDisplay)
            NLogger::Log(FormatTempString("NRenderer::Init: glewInit: %s",
                                          reinterpret_cast<const char*>(glewGetErrorString(features.glewResult))));
        NLogger::Log("NRenderer::Init: init failed");
        // After a failure there is no context or window and initialised stays false, so a later
        // Init starts from nothing.
        DeleteContext();
        window = nullptr;
        return false;
    }

    // glGetString needs a current context, which a usable result guarantees at this point.
    NLogger::Log(FormatTempString("NRenderer::Init: %s, %s, GL %s, GLSL %s",
                                  reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
                                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                                  reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                  reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION))));
    // Queried once while the context is current; Shutdown sets it back to 0.
    maxRenderSize = QueryMaxRenderSize();
    NLogger::Log(FormatTempString("NRenderer::Init: surfaces up to %d pixels a side", maxRenderSize));
    NLogger::Log("setParams");
    NLogger::Log("setDefaultState");
    SetDefaultState();
    NLogger::Log("init succeeded");

    // A null pointer gives size 0. The target size starts equal to the back-buffer size, because
    // the back buffer is the first target.
    backBufferWidth = targetWidth = width != nullptr ? *width : 0;
    backBufferHeight = targetHeight = height != nullptr ? *height : 0;
    // Only the pointer is stored, so the flags object must outlive its use here or be replaced
    // through ResetDevice.
    this->videoFlags = videoFlags;
    initialised = true;
    // Runs last, once the sizes and flags it works from are stored.
    UpdateStretchBuffer();
    return true;
}

// Static because it only sets SDL attributes; it needs neither an instance nor a context.
void NRenderer::RequestWindowPixelFormat() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

NGLFeatures NRenderer::QueryGLFeatures(uint32_t glewResult) {
    NGLFeatures features;
    // Only called once a context exists, so this is true by construction.
    features.contextCreated = true;
    features.glewResult = glewResult;
    // After a real GLEW failure the entry points may not be loaded, so every feature stays false;
    // CheckGLFeatures stops at the GLEW warning before it looks at them.
    if (glewResult != GLEW_OK && glewResult != kGLEWNoGLXDisplay)
        return features;

    // The flags come from the extension string; the entry points must be
    // there as well, since the engine calls the core names.
    features.framebufferObjects =
        (GLEW_ARB_framebuffer_object || GLEW_EXT_framebuffer_object) && glGenFramebuffers && glBindFramebuffer &&
        glDeleteFramebuffers && glFramebufferTexture2D && glFramebufferRenderbuffer && glCheckFramebufferStatus &&
        glGenRenderbuffers && glBindRenderbuffer && glRenderbufferStorage && glDeleteRenderbuffers &&
        glGenerateMipmap;
    // Either GL 2.0 or all three ARB shader extensions qualify. In both cases each core-named
    // entry point the engine calls must also be non-null.
    features.glsl = (GLEW_VERSION_2_0 || (GLEW_ARB_shader_objects && GLEW_ARB_vertex_shader &&
                                          GLEW_ARB_fragment_shader)) &&
                    glCreateShader && glShaderSource && glCompileShader && glGetShaderiv && glCreateProgram &&
                    glAttachShader && glLinkProgram && glGetProgramiv && glUseProgram && glGetUniformLocation &&
                    glGetActiveUniform && glUniform1i && glUniform4f && glUniformMatrix4fv && glGetAttribLocation &&
                    glVertexAttribPointer && glEnableVertexAttribArray && glDisableVertexAttribArray &&
                    glActiveTexture;
    // There is no extension test here: buffer objects count as present whenever all six entry
    // points were loaded.
    features.bufferObjects = glGenBuffers && glBindBuffer && glBufferData && glMapBuffer && glUnmapBuffer &&
                             glDeleteBuffers;
    // S3TC needs both the extension and the compressed-upload entry point.
    features.textureCompressionS3TC = GLEW_EXT_texture_compression_s3tc && glCompressedTexImage2D;
    return features;
}

// A missing context or a failed glewInit returns at once with one warning, since the other flags
// mean nothing then. Otherwise all three required features are tested, so one call reports every
// gap. For example, no FBOs and no S3TC give two ids and false.
bool NRenderer::CheckGLFeatures(const NGLFeatures& features, NUtilVector<NHashedString>& warnings) {
    if (!features.contextCreated) {
        AddWarning(warnings, kWarningContextFailed);
        return false;
    }
    if (features.glewResult != 0 && features.glewResult != kGLEWNoGLXDisplay) {
        AddWarning(warnings, kWarningGLEWFailed);
        return false;
    }
    bool usable = true;
    if (!features.framebufferObjects) {
        AddWarning(warnings, kWarningNoFramebuffers);
        usable = false;
    }
    if (!features.glsl) {
        AddWarning(warnings, kWarningNoGLSL);
        usable = false;
    }
    if (!features.bufferObjects) {
        AddWarning(warnings, kWarningNoBufferObjects);
        usable = false;
    }
    // Adds a warning only; usable is not changed.
    if (!features.textureCompressionS3TC)
        AddWarning(warnings, kWarningNoS3TC);
    return usable;
}

// Init and ResetDevice both run this. GL's own defaults have culling and depth testing disabled,
// and this turns them on.
void NRenderer::SetDefaultState() {
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Passes, groups and the stretch buffer go while the context can still be current; stages and
// resources stay registered for a later Init.
void NRenderer::Shutdown() {
    DestroyAllRenderPasses();
    DestroyAllRenderGroups();
    ReleaseStretchBuffer();
    videoFlags = nullptr;
    // The context is made non-current before it is deleted; with no context there is nothing to
    // release.
    if (context != nullptr)
        SDL_GL_MakeCurrent(window, nullptr);
    DeleteContext();
    window = nullptr;
    initialised = false;
    maxRenderSize = 0;
    // The cached bindings are cleared so the first bind after a new Init is not skipped as already
    // bound.
    boundVertexStreams = nullptr;
    boundIndexBuffer = nullptr;
    boundVertexCount = 0;
    boundIndexCount = 0;
}

// Clearing the pointer makes repeated calls do nothing, such as Shutdown after a failed Init.
void NRenderer::DeleteContext() {
    if (context != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    context = nullptr;
}

// ---- Device reset ------------------------------------------------------------

void NRenderer::ResetDevice(SDL_Window* newWindow, int width, int height) {
    // The window is replaced on every call, even when it is the same one.
    window = newWindow;
    // Pre-reset callbacks run only if the device was not marked lost; otherwise SetDeviceLost
    // already ran the device-lost callbacks.
    if (!bDeviceLost)
        RunCallbacks(preResetCallbacks);
    // Cleared before the renew step, so TryRenewDynamicResourcesAndFullscreen below always renews
    // during a reset.
    bDeviceLost = false;

    // First everything that depends on the device is released: shader objects, dynamic resources,
    // then every registered render target. The rebuild after it follows the reverse order.
    NShaderMgr* shaders = NShaderMgr::GetInstance();
    shaders->OnLostDevice();
    ReleaseDynamicResources();
    for (uint32_t i = 0; i < renderTargets.count; ++i)
        renderTargets[i]->Release(true);

    shaders->OnLostDevice();
    shaders->OnResetDevice();
    SetDefaultState();
    for (uint32_t i = 0; i < renderTargets.count; ++i)
        renderTargets[i]->Create(NHashedString(), true);
    TryRenewDynamicResourcesAndFullscreen();
    // Buffers may have been rebuilt, so the cached bindings are dropped and the next
    // SetVertexStreams or SetIndexBuffer binds again.
    ForgetBoundStreams();
    RunCallbacks(postResetCallbacks);

    // The sizes are stored after the callbacks, so post-reset callbacks still see the old
    // back-buffer size.
    backBufferWidth = targetWidth = width;
    backBufferHeight = targetHeight = height;
    // The stretch buffer is matched to the new sizes and the current flags.
    UpdateStretchBuffer();
}

void NRenderer::ResetDevice(SDL_Window* newWindow, const int* width, const int* height,
                            const NVideoFlags* videoFlags, bool*) {
    if (videoFlags != nullptr)
        this->videoFlags = videoFlags;
    // A null pointer keeps that side's current size. For example, a null width and a height of 720
    // on a 1280 x 1024 back buffer reset it to 1280 x 720.
    ResetDevice(newWindow, width != nullptr ? *width : backBufferWidth, height != nullptr ? *height : backBufferHeight);
}

// Callbacks fire only on the change from not lost to lost. A repeated true runs nothing more, and
// false runs nothing.
void NRenderer::SetDeviceLost(bool lost) {
    if (lost && !bDeviceLost)
        RunCallbacks(deviceLostCallbacks);
    bDeviceLost = lost;
}

void NRenderer::TryRenewDynamicResourcesAndFullscreen() {
    NLogger::Log("BEGIN NRenderer::TryRenewDynamicResourcesAndFullscreen");
    // Renewal is skipped while the device is lost.
    if (!bDeviceLost) {
        NLogger::Log("!bDeviceLost, calling RenewDynamicResources");
        RenewDynamicResources();
        NLogger::Log("Finished calling RenewDynamicResources");
    }
    NLogger::Log("END NRenderer::TryRenewDynamicResourcesAndFullscreen");
}

// Each registered resource releases its dynamic part; RenewDynamicResources walks the same list in
// the same order.
void NRenderer::ReleaseDynamicResources() {
    for (uint32_t i = 0; i < resources.count; ++i)
        resources[i]->ReleaseDynamic();
}

void NRenderer::RenewDynamicResources() {
    for (uint32_t i = 0; i < resources.count; ++i)
        resources[i]->RenewDynamic();
}

// Null is never stored, so the release and renew loops never meet a null entry.
void NRenderer::RegisterResource(NResource* resource) {
    if (resource != nullptr)
        resources.pushUniqueElement(resource);
}

// The list holds raw pointers, so a resource must be unregistered before it is destroyed, or the
// next reset calls into it.
void NRenderer::UnregisterResource(NResource* resource) {
    resources.eraseElement(resource);
}

// ---- Shader cache front-ends -------------------------------------------------

NShader* NRenderer::LoadShader(const char* effectFileName, const NHashedString& key) {
    // A plain forward to the shader manager; the renderer keeps no shader cache of its own.
    return NShaderMgr::GetInstance()->LoadShader(effectFileName, key);
}

void NRenderer::ReleaseShader(const NHashedString& key) {
    NShaderMgr::GetInstance()->ReleaseShader(key);
}

// ---- Uniform upload ------------------------------------------------------------

void NRenderer::SetShaderParamBool(NGLObjectShaderParamHandle* handle, bool value) {
    // A bool uniform is set as the int 1 or 0 through glUniform1i, the form GL takes for bool
    // uniforms.
    if (handle != nullptr)
        glUniform1i(LocationOf(handle), value ? 1 : 0);
}

void NRenderer::SetShaderParamInt(NGLObjectShaderParamHandle* handle, int value) {
    if (handle != nullptr)
        glUniform1i(LocationOf(handle), value);
}

void NRenderer::SetShaderParamFloat(NGLObjectShaderParamHandle* handle, float value) {
    if (handle != nullptr)
        glUniform1f(LocationOf(handle), value);
}

void NRenderer::SetShaderParamVector(NGLObjectShaderParamHandle* handle, const NVec4& value) {
    if (handle == nullptr)
        return;
    // The uniform type stored in the handle picks the call; any other type gets all four
    // components. For example, a vec3 handle given (1,2,3,4) uploads 1, 2, 3.
    switch (handle->glType) {
    case GL_FLOAT_VEC2:
        glUniform2f(LocationOf(handle), value.x, value.y);
        break;
    case GL_FLOAT_VEC3:
        glUniform3f(LocationOf(handle), value.x, value.y, value.z);
        break;
    default:
        glUniform4f(LocationOf(handle), value.x, value.y, value.z, value.w);
        break;
    }
}

void NRenderer::SetShaderParamMatrix(NGLObjectShaderParamHandle* handle, const NMatrix& value) {
    if (handle == nullptr)
        return;
    // The matrix is read as 16 floats with a row stride of 4 and sent as stored (transpose
    // GL_FALSE). mat3 takes elements 0-2, 4-6 and 8-10.
    const float* m = value.m;
    switch (handle->glType) {
    case GL_FLOAT_MAT2: {
        const float upper[4] = {m[0], m[1], m[4], m[5]};
        glUniformMatrix2fv(LocationOf(handle), 1, GL_FALSE, upper);
        break;
    }
    case GL_FLOAT_MAT3: {
        const float upper[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        glUniformMatrix3fv(LocationOf(handle), 1, GL_FALSE, upper);
        break;
    }
    default:
        glUniformMatrix4fv(LocationOf(handle), 1, GL_FALSE, m);
        break;
    }
}

// glUniform1iv takes bools as ints. A null array or a count of 0 or below uploads nothing.
void NRenderer::SetShaderParamBoolArray(NGLObjectShaderParamHandle* handle, const int* values, int count) {
    if (handle != nullptr && values != nullptr && count > 0)
        glUniform1iv(LocationOf(handle), count, values);
}

void NRenderer::SetShaderParamIntArray(NGLObjectShaderParamHandle* handle, const int* values, int count) {
    if (handle != nullptr && values != nullptr && count > 0)
        glUniform1iv(LocationOf(handle), count, values);
}

void NRenderer::SetShaderParamFloatArray(NGLObjectShaderParamHandle* handle, const float* values, int count) {
    if (handle != nullptr && values != nullptr && count > 0)
        glUniform1fv(LocationOf(handle), count, values);
}

void NRenderer::SetShaderParamVectorArray(NGLObjectShaderParamHandle* handle, const NVec4* values, int count) {
    // Holds the vectors to four contiguous floats each, so &values[0].x spans count * 4 floats.
    static_assert(sizeof(NVec4) == 4 * sizeof(float), "vectors go to GL as packed floats");
    if (handle != nullptr && values != nullptr && count > 0)
        glUniform4fv(LocationOf(handle), count, &values[0].x);
}

void NRenderer::SetShaderParamMatrixArray(NGLObjectShaderParamHandle* handle, const NMatrix* values, int count) {
    // Holds each matrix to 16 contiguous floats, so values[0].m spans count * 16 floats.
    static_assert(sizeof(NMatrix) == 16 * sizeof(float), "matrices go to GL as packed floats");
    if (handle != nullptr && values != nullptr && count > 0)
        glUniformMatrix4fv(LocationOf(handle), count, GL_FALSE, values[0].m);
}

void NRenderer::SetShaderParamTexture(NGLObjectShaderParamHandle* handle, const NTextureRef& textureRef) {
    if (handle == nullptr)
        return;
    NTexture* texture = textureRef.GetTexture();
    // A texture without a GL texture (unknown file ending, cube map, a file
    // that did not load) binds nothing, like an unknown key.
    if (texture == nullptr || texture->glTexture == nullptr || handle->sampler == nullptr)
        return;
    // A negative unit falls back to unit 0. The sampler uniform gets the unit number, and the unit
    // is made active before the bind, because glBindTexture binds to the active unit.
    const int unit = handle->sampler->textureUnit < 0 ? 0 : handle->sampler->textureUnit;
    glUniform1i(LocationOf(handle), unit);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture->glTexture->id);
    NRenderTarget* target = texture->renderTarget;
    // A mipmapped render target that has been drawn into gets its mip chain rebuilt here. Clearing
    // drawnInto means this happens once per draw, not once per bind.
    if (target != nullptr && target->mipMapped && target->drawnInto) {
        glGenerateMipmap(GL_TEXTURE_2D);
        target->drawnInto = false;
    }
    // Runs with this texture bound on the active unit.
    ApplySamplerStates(handle->sampler->name, texture);
}

void NRenderer::ResetShaderParam(int) {
    // The GL back end keeps no cached values.
}

// ---- GL error texts ------------------------------------------------------------

namespace {

// One entry per GL error code: its enum name and a description.
struct NGLErrorText {
    uint32_t code;
    const char* name;
    const char* description;
};

const NGLErrorText kGLErrorTexts[] = {
    {0, "GL_NO_ERROR", "No error has been recorded. The value of this symbolic constant is guaranteed to be zero."},
    {0x0500, "GL_INVALID_ENUM",
     "An unacceptable value is specified for an enumerated argument. The offending function is ignored, having no "
     "side effect other than to set the error flag."},
    {0x0501, "GL_INVALID_VALUE",
     "A numeric argument is out of range. The offending function is ignored, having no side effect other than to set "
     "the error flag."},
    {0x0502, "GL_INVALID_OPERATION",
     "The specified operation is not allowed in the current state. The offending function is ignored, having no side "
     "effect other than to set the error flag."},
    {0x0503, "GL_STACK_OVERFLOW",
     "This function would cause a stack overflow. The offending function is ignored, having no side effect other "
     "than to set the error flag."},
    {0x0504, "GL_STACK_UNDERFLOW",
     "This function would cause a stack underflow. The offending function is ignored, having no side effect other "
     "than to set the error flag."},
    {0x0505, "GL_OUT_OF_MEMORY",
     "There is not enough memory left to execute the function. The state of OpenGL is undefined, except for the "
     "state of the error flags, after this error is recorded."},
};

// Returns a pointer into the static table, valid for the whole program, or null for a code that is
// not listed.
const NGLErrorText* FindGLErrorText(uint32_t code) {
    for (const NGLErrorText& text : kGLErrorTexts) {
        if (text.code == code)
            return &text;
    }
    return nullptr;
}

}  // namespace

const char* NRenderer::GetGLErrorName(uint32_t code) {
    const NGLErrorText* text = FindGLErrorText(code);
    // Never null: an unlisted code, for example 0x0506, gets this fixed fallback text.
    return text != nullptr ? text->name : "Unknown GL error code";
}

const char* NRenderer::GetGLErrorDescription(uint32_t code) {
    const NGLErrorText* text = FindGLErrorText(code);
    // Never null either; an unlisted code gets the fixed fallback description.
    return text != nullptr ? text->description : "Unknown GL error";
}
