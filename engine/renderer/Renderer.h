#pragma once
// NRenderer: the renderer singleton. It owns the OpenGL context of the game
// window and every GL object the engine makes, and it is the one place that
// talks to GL for the rest of the renderer.
//
// The class is large, so its operations live in several source files, one per
// concern, each marked below:
//   Renderer.cpp         start-up, shutdown, device reset, resources, uniforms,
//                        GL error texts
//   RendererBuffers.cpp  vertex and index buffers, stream binding, draw calls
//   Texture.cpp          texture cache front-ends and GL textures, DDS loading
//   RenderTarget.cpp     render targets and the back buffer
//   RenderGraph.cpp      stages, passes, groups, the frame and the clear
//   Effect.cpp           effects, techniques and shader parameters
//   RenderStates.cpp     render and sampler states
//
// Start-up checks what GL gives: a context, GLEW's entry points, framebuffer
// objects, GLSL and buffer objects. A missing one is a failed start-up (Init
// answers false and appends a warning id); the game shell turns the ids into
// text through the localised strings of section "D3DInitWarnings".
//
// Main thread only: the GL context is current on it.

#include <cstdint>

#include "engine/foundation/Color.h"
#include "engine/foundation/HashedString.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/UtilVector.h"
#include "engine/foundation/Vector.h"

struct SDL_Window;

class NGLObjectIndexBuffer;
class NGLObjectRenderTarget;
class NGLObjectShader;
class NGLObjectShaderParamHandle;
class NGLObjectTechnique;
class NGLObjectTechniquePass;
class NGLObjectTexture;
class NGLObjectVertexBuffer;
class NGLObjectVertexDeclaration;
class NRenderGroup;
class NRenderPass;
class NRenderStage;
class NRenderTarget;
class NRenderableInterface;
class NResource;
class NShader;
class NTexture;
class NTextureRef;
class NVertexStreamSet;
struct NIndexBuffer16;
struct NVertStr;

// The game object's video settings, in the order the game shell keeps them.
struct NVideoFlags {
    bool vsync = true;
    bool fullscreen = false;
    bool fullscreenWindowed = false;
    bool fullscreenWindowedStretch = false;
    int fxaa = 0;
};

// What start-up found in the context; see NRenderer::CheckGLFeatures.
struct NGLFeatures {
    bool contextCreated = false;
    // glewInit's result: GLEW_OK, or the "no GLX display" code that an EGL
    // context gives although every entry point is loaded.
    uint32_t glewResult = 0;
    bool framebufferObjects = false;  // GL_ARB/EXT_framebuffer_object and their entry points
    bool glsl = false;                // shader objects and programs
    bool bufferObjects = false;       // array/element buffers with mapping
    bool textureCompressionS3TC = false;
};

typedef void (*NRendererCallback)();

class NRenderer {
public:
    // Warning ids appended by Init (keys of the "D3DInitWarnings" strings).
    static const char* const kWarningContextFailed;      // "GLContextFailed"
    static const char* const kWarningGLEWFailed;         // "GLEWInitFailed"
    static const char* const kWarningNoFramebuffers;     // "NoFramebufferObjects"
    static const char* const kWarningNoGLSL;             // "NoGLSL"
    static const char* const kWarningNoBufferObjects;    // "NoBufferObjects"
    static const char* const kWarningNoS3TC;             // "NoS3TC" (not fatal: DDS textures fail to load)

    static NRenderer* GetInstance();
    // The instance or null; creates nothing.
    static NRenderer* PeekInstance();
    static void DestroyInstance();

    // ---- Start-up and shutdown (Renderer.cpp) -------------------------------

    // Creates a compatibility-profile context for the window, makes it
    // current, loads GL's entry points and checks the features the renderer
    // needs. On success: default state set, back-buffer and target size = the
    // given size, initialised. On failure the context is deleted again, the
    // renderer stays uninitialised and the reasons are logged.
    bool Init(SDL_Window* window, int backBufferWidth, int backBufferHeight);
    // The game shell's form: the back-buffer size through pointers, the video
    // flags (kept: they decide stretching) and the warning list that gets one
    // id per problem. The output flag is not used.
    bool Init(SDL_Window* window, const int* width, const int* height, const NVideoFlags* videoFlags, bool output,
              NUtilVector<NHashedString>& warnings);
    // Asks SDL for the window pixel format the renderer draws into (8-bit
    // RGBA, 24-bit depth, 8-bit stencil, double-buffered). X11 picks the visual
    // when a window is made, so this goes before SDL_CreateWindow.
    static void RequestWindowPixelFormat();
    // Pure decision over what start-up found: appends one warning id per
    // problem and answers whether the renderer can run.
    static bool CheckGLFeatures(const NGLFeatures& features, NUtilVector<NHashedString>& warnings);
    // Reads the features from the current context after glewInit.
    static NGLFeatures QueryGLFeatures(uint32_t glewResult);

    void SetDefaultState();
    // Deletes passes and groups, makes no context current and deletes the
    // context. Also run by the destructor.
    void Shutdown();

    bool IsInitialised() const { return initialised; }
    // The longest side, in pixels, of a surface the context can render to
    // and sample from (texture, viewport and renderbuffer limits); 0 before Init.
    int GetMaxRenderSize() const { return maxRenderSize; }
    bool IsDeviceLost() const { return bDeviceLost; }
    // The game shell resets the renderer only while this holds.
    bool NeedsReset() const { return initialised; }

    // ---- Device reset (Renderer.cpp) -----------------------------------------

    // Rebuilds everything that depends on the device: resources, render
    // targets (at their current sizes), default state; runs the callbacks.
    void ResetDevice(SDL_Window* window, int backBufferWidth, int backBufferHeight);
    // The game shell's form; the GL back end never refuses exclusive full
    // screen, so exclusive is left as it is. Non-null flags replace the kept
    // ones.
    void ResetDevice(SDL_Window* window, const int* width, const int* height, const NVideoFlags* videoFlags,
                     bool* exclusive);
    // Lost true on a device that was not lost runs the device-lost callbacks.
    void SetDeviceLost(bool lost);
    void TryRenewDynamicResourcesAndFullscreen();
    void ReleaseDynamicResources();
    void RenewDynamicResources();
    void RegisterResource(NResource* resource);
    void UnregisterResource(NResource* resource);

    // ---- Shader cache front-ends (Renderer.cpp) -------------------------------

    NShader* LoadShader(const char* effectFileName, const NHashedString& key);
    void ReleaseShader(const NHashedString& key);

    // ---- Uniform upload (Renderer.cpp) ----------------------------------------
    // Each uploads to the program current at the time; a null handle does
    // nothing, location -1 is left to GL (which ignores it).

    void SetShaderParamBool(NGLObjectShaderParamHandle* handle, bool value);
    void SetShaderParamInt(NGLObjectShaderParamHandle* handle, int value);
    void SetShaderParamFloat(NGLObjectShaderParamHandle* handle, float value);
    // vec2 and vec3 uniforms get the first two or three components.
    void SetShaderParamVector(NGLObjectShaderParamHandle* handle, const NVec4& value);
    // mat2 and mat3 uniforms get the upper-left block of the row-major matrix.
    void SetShaderParamMatrix(NGLObjectShaderParamHandle* handle, const NMatrix& value);
    void SetShaderParamBoolArray(NGLObjectShaderParamHandle* handle, const int* values, int count);
    void SetShaderParamIntArray(NGLObjectShaderParamHandle* handle, const int* values, int count);
    void SetShaderParamFloatArray(NGLObjectShaderParamHandle* handle, const float* values, int count);
    void SetShaderParamVectorArray(NGLObjectShaderParamHandle* handle, const NVec4* values, int count);
    void SetShaderParamMatrixArray(NGLObjectShaderParamHandle* handle, const NMatrix* values, int count);
    // Binds the texture cached under the reference's key on the unit of the
    // handle's sampler; no texture cached there (or the empty key) leaves the
    // unit as it was.
    void SetShaderParamTexture(NGLObjectShaderParamHandle* handle, const NTextureRef& texture);
    void ResetShaderParam(int paramType);

    // ---- GL error texts (Renderer.cpp) ----------------------------------------

    static const char* GetGLErrorName(uint32_t code);
    static const char* GetGLErrorDescription(uint32_t code);

    // ---- Buffers and draw calls (RendererBuffers.cpp) --------------------------

    bool CreateVertexBuffer(int sizeInBytes, bool dynamic, bool unusedFlag, NGLObjectVertexBuffer** outBuffer);
    // The locks map the whole buffer: offset and size are not used.
    void* LockVertexBuffer(NGLObjectVertexBuffer* buffer, int offset, int size, bool writeOnly, bool unusedFlag);
    void UnlockVertexBuffer(NGLObjectVertexBuffer* buffer);
    void ReleaseVertexBuffer(NGLObjectVertexBuffer* buffer);
    void CreateVertexDeclaration(const NVertStr* descriptors, int count, NGLObjectVertexDeclaration** outDeclaration);
    void ReleaseVertexDeclaration(NGLObjectVertexDeclaration* declaration);
    bool CreateIndexBuffer(int sizeInBytes, int unusedValue, bool dynamic, NIndexBuffer16& holder);
    void* LockIndexBuffer(NGLObjectIndexBuffer* buffer, int offset, int size);
    void UnlockIndexBuffer(NGLObjectIndexBuffer* buffer);
    void ReleaseIndexBuffer(NIndexBuffer16& holder);

    // Binds the set's streams to the attributes the current technique pass
    // names; nothing when the set is empty or already bound.
    void SetVertexStreams(NVertexStreamSet* streamSet);
    // An empty holder (or null) unbinds: later draws draw nothing.
    void SetIndexBuffer(NIndexBuffer16* holder);
    // count = -1 draws every bound index; otherwise count primitives, never
    // more than are bound. Nothing is drawn while no indices are bound or the
    // bound indices point past the bound vertices.
    void DrawIndexedTriangles(int count);
    void DrawIndexedLines(int count);
    void DrawIndexedPoints(int count);
    // Forget the bound stream set and index buffer (the next binds bind).
    void ForgetBoundStreams();
    // A released set stops being the bound one; its attributes are disabled.
    void OnVertexStreamsReleased(NVertexStreamSet* streamSet);

    // ---- Textures (Texture.cpp) -----------------------------------------------

    NTexture* LoadTexture(const char* fileName, const NHashedString& key, const char* paletteFileName = nullptr);
    NTexture* CreateTexture(int width, int height, int format, const NHashedString& key, bool mipMapped, bool flag,
                            bool cube);
    void ReleaseTexture(const NHashedString& key);
    // GL internal format of a texture format code, -1 (as unsigned) for none.
    static uint32_t GetGLInternalFormat(int format);
    // Makes a 2-D texture of max(1, levelCount) levels. With data, the levels
    // are read from it in order and must all be there (dataSize bytes);
    // bytesPerUnit is per 4x4 block when compressed, per pixel otherwise
    // (3 or 4 with data). Null when the format is unknown, a size is below 1
    // or the data is short.
    NGLObjectTexture* CreateTexture2D(int width, int height, int format, int levelCount, const uint8_t* data,
                                      size_t dataSize, int bytesPerUnit, bool compressed);
    void DeleteTexture(NGLObjectTexture* texture);
    // A level read back as red, green, blue, alpha bytes into the texture's
    // lock buffer; null when already locked.
    void* LockTexture(NGLObjectTexture* texture, int level);
    void UnlockTexture(NGLObjectTexture* texture, int level);
    // Loads a ".dds" file through the data sources. False (nothing made) for
    // a missing, malformed, truncated or unsupported file, with a log line.
    bool LoadDDS(const char* fileName, NGLObjectTexture** outTexture, int* outWidth, int* outHeight,
                 int* outLevelCount, bool* outCube);

    // ---- Render targets (RenderTarget.cpp) -------------------------------------

    void CreateRenderTarget(NRenderTarget* target, bool recreate);
    void DestroyRenderTarget(NRenderTarget* target, bool keepRegistered);
    void SetRenderTarget(NRenderTarget* target, int slot);
    // Binds the back buffer (the stretch framebuffer while stretching) with a
    // viewport of the back-buffer size.
    void SetBackBuffer();
    // The framebuffer that stands for the back buffer: 0, or the stretch
    // framebuffer.
    uint32_t GetBackBufferFramebuffer() const { return stretchFramebuffer; }
    bool IsStretching() const { return stretchFramebuffer != 0; }
    // Desktop-sized full screen with stretching draws the frame at the
    // back-buffer size into a framebuffer of its own and scales it to the
    // window's drawable on Present. Made, resized or released to match the
    // flags and sizes; run by Init and ResetDevice.
    void UpdateStretchBuffer();
    // Scales the stretch framebuffer over the whole window's back buffer;
    // nothing when not stretching. Present runs it before the swap.
    void ResolveStretchBuffer();
    // Copies the target's colour over the back buffer's lower-left corner,
    // pixel for pixel (a framebuffer blit). False, copying nothing, for a
    // target without GL objects or a driver without the blit.
    bool CopyToBackBuffer(const NRenderTarget& target);
    void ReadRenderTargetPixels(NGLObjectTexture* colourTexture, void* destination, uint32_t byteCount);

    // ---- Render graph and frame (RenderGraph.cpp) ---------------------------

    NRenderStage* CreateRenderStage(const NHashedString& stageId);
    NRenderStage* FindRenderStage(const NHashedString& stageId);
    void AddPassToStage(const NHashedString& passId, const NHashedString& stageId);
    void RemovePassFromStage(const NHashedString& passId, const NHashedString& stageId);
    void DestroyRenderStage(const NHashedString& stageId);
    NRenderPass* CreateRenderPass(const NHashedString& passId);
    NRenderPass* FindRenderPass(const NHashedString& passId);
    void AddGroupToPass(const NHashedString& groupId, const NHashedString& passId);
    void RemoveGroupFromPass(const NHashedString& groupId, const NHashedString& passId);
    void DestroyRenderPass(const NHashedString& passId);
    NRenderGroup* CreateRenderGroup(const NHashedString& groupId);
    NRenderGroup* FindRenderGroup(const NHashedString& groupId);
    void AddToRenderGroup(NRenderableInterface* renderable, const NHashedString& groupId);
    void RemoveFromRenderGroup(NRenderableInterface* renderable, const NHashedString& groupId);
    void RemoveFromAllRenderGroups(NRenderableInterface* renderable);
    void DestroyRenderGroup(const NHashedString& groupId);
    void DestroyAllRenderPasses();
    void DestroyAllRenderGroups();

    void BeginScene();
    void EndScene();
    void Present();
    void RenderStage(const NHashedString& stageId);
    void Clear(bool clearColour, bool clearDepthStencil, NColor32 colour, float depth);
    void ClearColorAndDepth(NColor32 colour, float depth);
    void ClearColor(NColor32 colour);
    void ClearDepth(float depth);

    // ---- Effects and techniques (Effect.cpp), states (RenderStates.cpp) --------

    NGLObjectShader* LoadEffect(const char* effectName);
    // The key is not used: the effect's programs name the parameters.
    void BuildShaderParams(NShader* shader, const NHashedString& key, NGLObjectShader* effect);
    void ReleaseEffect(NGLObjectShader* effect);
    NGLObjectTechnique* FindEffectTechnique(NShader* shader, const char* name);
    NGLObjectShaderParamHandle* FindShaderParamHandle(NGLObjectTechniquePass* pass, const char* uniformName);
    void SetCurrentShader(NShader* shader);
    void SetCurrentTechnique(NGLObjectTechnique* technique);
    // The current technique's pass count.
    uint32_t BeginTechnique();
    void BeginPass(uint32_t passIndex);
    void ApplyRenderStates();
    // The bound texture's (null: taken as not mipmapped).
    void ApplySamplerStates(const NHashedString& samplerName, const NTexture* texture);
    void OnEffectLostDevice(NGLObjectShader* effect);
    void OnEffectResetDevice(NGLObjectShader* effect);

    // ---- State ----------------------------------------------------------------

    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    const NVideoFlags* videoFlags = nullptr;  // the game's, kept across resets; may be null
    uint32_t stretchFramebuffer = 0;
    uint32_t stretchColour = 0;  // renderbuffers of the stretch framebuffer
    uint32_t stretchDepthStencil = 0;
    int stretchWidth = 0;
    int stretchHeight = 0;
    bool hasEXTFramebufferObject = false;
    bool hasARBFramebufferObject = false;
    bool hasS3TC = false;  // DXT textures can be uploaded
    int maxRenderSize = 0;
    uint32_t techniquePassCount = 0;
    bool bDeviceLost = false;
    bool initialised = false;
    bool sceneOpen = false;
    bool presented = true;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    int targetWidth = 0;   // of the target bound last (back buffer or slot 0)
    int targetHeight = 0;
    int boundVertexCount = 0;
    int boundIndexCount = 0;
    NVertexStreamSet* boundVertexStreams = nullptr;
    NIndexBuffer16* boundIndexBuffer = nullptr;
    NShader* currentShader = nullptr;
    NGLObjectTechnique* currentTechnique = nullptr;
    NGLObjectTechniquePass* currentTechniquePass = nullptr;
    NUtilVector<NRendererCallback> preResetCallbacks;
    NUtilVector<NRendererCallback> postResetCallbacks;
    NUtilVector<NRendererCallback> deviceLostCallbacks;
    NUtilVector<NRenderTarget*> renderTargets;  // every live target, re-created by a reset
    bool finalDraw = true;
    bool outputRenderTargets = false;  // one-shot dump request of the render graph
    uint32_t outputCounter = 0;
    NUtilVector<NRenderStage*> stages;  // owned
    NUtilVector<NRenderPass*> passes;   // owned, in drawing order
    NUtilVector<NRenderGroup*> groups;  // owned
    NRenderTarget* defaultRenderTarget = nullptr;  // null = back buffer
    NUtilVector<NResource*> resources;
    // Attribute locations the bound stream set enabled.
    NUtilVector<int> enabledAttributes;

private:
    NRenderer();
    ~NRenderer();
    NRenderer(const NRenderer&) = delete;
    NRenderer& operator=(const NRenderer&) = delete;

    void DeleteContext();
    void ReleaseStretchBuffer();
    // Re-binds the bound index buffer after an operation that had to bind
    // another element buffer.
    void RestoreIndexBinding();
    // Indices a draw may use: the request clamped to what is bound, 0 when
    // the bound indices point past the bound vertices.
    int DrawableIndexCount(int requestedPrimitives, int indicesPerPrimitive);

    const NIndexBuffer16* lastRefusedIndexBuffer = nullptr;  // logged once
};

// The renderer library's build banner.
const char* GetRendererBuildBanner();
