// Render targets, resolution-following targets, and NRenderer's render-target
// and back-buffer operations.

#include "engine/renderer/RenderTarget.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtil.h"
#include "engine/renderer/GLObject.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererHost.h"
#include "engine/renderer/Texture.h"

namespace {

// The game resolution that new resolution-following targets start from: the
// size the game object gives the window's drawable, which is also what it
// tells resolution-sensitive objects on every change.
void GetGameResolution(int& width, int& height) {
    width = 0;
    height = 0;
    const NRendererHost& host = NRendererHost::Get();
    // The game resolution is the back buffer the shell derives from the window.
    width = host.GetBackBufferWidth();
    height = host.GetBackBufferHeight();
}

}  // namespace

// ---- NRenderTarget -------------------------------------------------------------

NRenderTarget::NRenderTarget(const NHashedString& newName, int newWidth, int newHeight, int newFormat,
                             bool newMipMapped, bool newSecondFlag)
    : width(newWidth),
      height(newHeight),
      format(newFormat),
      mipMapped(newMipMapped),
      secondFlag(newSecondFlag),
      name(newName),
      framebuffer(nullptr),
      colourTexture(nullptr),
      depthStencil(nullptr),
      drawnInto(false) {
    // Members are all set before this call because CreateRenderTarget reads width, height and
    // format; with recreate false the target also joins the renderer's list.
    Create(newName, false);
}

NRenderTarget::~NRenderTarget() {
    // Release(false) also takes the target off the renderer's list and clears it as the default
    // target, so the renderer keeps no pointer to a destroyed target.
    Release(false);
}

void NRenderTarget::Create(const NHashedString& newName, bool recreate) {
    NRenderer::GetInstance()->CreateRenderTarget(this, recreate);
    // On construction newName already equals name; a re-creation, or the null id, keeps the
    // current name.
    if (!recreate && newName != NHashedString())
        name = newName;
    // An unnamed target gets GL objects but no cache entry, so passes cannot find it by name.
    if (name == NHashedString())
        return;
    NTexMgr* textures = NTexMgr::GetInstance();
    // The release before a re-creation took this target's own reference; when
    // other holders kept the entry alive, give it back, or the entry would go
    // with their last release while the target still draws into it.
    const bool keptByOthers = recreate && textures->FindTexture(name) != nullptr;
    textures->RegisterRenderTargetTexture(colourTexture, name, this);
    if (keptByOthers)
        ++textures->textures[name].refCount;
}

void NRenderTarget::Release(bool keepRegistered) {
    // PeekInstance may be null late in shutdown; then there is no cache entry to drop.
    NTexMgr* textures = NTexMgr::PeekInstance();
    if (name != NHashedString() && textures != nullptr)
        textures->ReleaseTexture(name);
    if (NRenderer* renderer = NRenderer::PeekInstance()) {
        renderer->DestroyRenderTarget(this, keepRegistered);
        return;
    }
    // After the renderer is gone (late in shutdown) only the wrappers are left.
    NGLObjMgr::DestroyObject(colourTexture);
    NGLObjMgr::DestroyObject(depthStencil);
    NGLObjMgr::DestroyObject(framebuffer);
    // Nulled so that a later Release or the destructor does not destroy the same wrappers twice.
    colourTexture = nullptr;
    depthStencil = nullptr;
    framebuffer = nullptr;
}

void NRenderTarget::Bind(int slot) {
    // Any slot marks the target as drawn into.
    NRenderer::GetInstance()->SetRenderTarget(this, slot);
    drawnInto = true;
}

void NRenderTarget::ReadPixels(void* destination, uint32_t byteCount, const NHashedString&) {
    // A released target has a null colour texture, and then nothing is written.
    NRenderer::GetInstance()->ReadRenderTargetPixels(colourTexture, destination, byteCount);
}

// ---- NResSensTarget --------------------------------------------------------------

int NResSensTarget::ScaledSize(int size, float factor) {
    // Truncates toward zero: 1280 x 0.5 gives 640, 1279 x 0.5 gives 639 (639.5 cut).
    return int(float(size) * factor);
}

namespace {

int GameWidthTimes(float factor) {
    int width = 0;
    int height = 0;
    GetGameResolution(width, height);
    return NResSensTarget::ScaledSize(width, factor);
}

int GameHeightTimes(float factor) {
    int width = 0;
    int height = 0;
    GetGameResolution(width, height);
    return NResSensTarget::ScaledSize(height, factor);
}

}  // namespace

// Factors of 1.0 give the full game resolution.
NResSensTarget::NResSensTarget(const NHashedString& name, int format, bool mipMapped, bool secondFlag)
    : NResSensTarget(name, format, mipMapped, secondFlag, 1.0f, 1.0f) {}

NResSensTarget::NResSensTarget(const NHashedString& name, int format, bool mipMapped, bool secondFlag,
                               float newWidthFactor, float newHeightFactor)
    : NResolutionSensitive(),
      NRenderTarget(name, GameWidthTimes(newWidthFactor), GameHeightTimes(newHeightFactor), format, mipMapped,
                    secondFlag),
      widthFactor(newWidthFactor),
      heightFactor(newHeightFactor) {}

// NRenderTarget's destructor does the release.
NResSensTarget::~NResSensTarget() {}

void NResSensTarget::OnResolutionChanged(int gameWidth, int gameHeight) {
    // Only the numbers change; the GL objects keep the old size until re-created. A 1920 x 1080
    // game with factors 0.5 records 960 x 540.
    width = ScaledSize(gameWidth, widthFactor);
    height = ScaledSize(gameHeight, heightFactor);
}

// ---- NRenderer render-target operations --------------------------------------------

void NRenderer::CreateRenderTarget(NRenderTarget* target, bool recreate) {
    if (target == nullptr)
        return;
    // The colour texture is made empty, at the target's size and format.
    target->colourTexture = CreateTexture2D(target->width, target->height, target->format, 0, nullptr, 0, 0,
                                            IsCompressedTextureFormat(target->format));

    GLuint framebufferId = 0;
    glGenFramebuffers(1, &framebufferId);
    // Binding it as the draw framebuffer makes the attachment calls below, which name
    // GL_FRAMEBUFFER, go to this object.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebufferId);
    target->framebuffer = NGLObjMgr::CreateObject<NGLObjectRenderTarget>(framebufferId);
    // Set here whatever the constructor was given.
    target->secondFlag = true;

    GLuint renderbufferId = 0;
    glGenRenderbuffers(1, &renderbufferId);
    target->depthStencil = NGLObjMgr::CreateObject<NGLObjectRenderBuffer>(renderbufferId);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbufferId);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, target->width, target->height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbufferId);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    // With no colour texture, name 0 is attached and the status check below reports the
    // framebuffer incomplete.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           target->colourTexture != nullptr ? target->colourTexture->id : 0, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Incompleteness is only logged; the target is still listed and used.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        NLogger::Log(FormatTempString("CreateRenderTarget: \"%s\" (%d x %d, format %d) is incomplete: 0x%04X",
                                      target->name.GetString(), target->width, target->height, target->format,
                                      unsigned(status)));
    // Drawing goes back to the back-buffer framebuffer after setting up the target.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GetBackBufferFramebuffer());

    // A re-created target is already listed; pushUniqueElement also keeps a target from being
    // listed twice.
    if (!recreate)
        renderTargets.pushUniqueElement(target);
}

void NRenderer::DestroyRenderTarget(NRenderTarget* target, bool keepRegistered) {
    if (target == nullptr)
        return;
    DeleteTexture(target->colourTexture);
    if (target->depthStencil != nullptr) {
        // Without a context the GL names cannot be deleted; only the wrappers are destroyed.
        if (context != nullptr)
            glDeleteRenderbuffers(1, &target->depthStencil->id);
        NGLObjMgr::DestroyObject(target->depthStencil);
    }
    if (target->framebuffer != nullptr) {
        if (context != nullptr)
            glDeleteFramebuffers(1, &target->framebuffer->id);
        NGLObjMgr::DestroyObject(target->framebuffer);
    }
    target->colourTexture = nullptr;
    target->depthStencil = nullptr;
    target->framebuffer = nullptr;
    // A device reset passes true so the target stays listed and can be made again.
    if (!keepRegistered) {
        renderTargets.eraseElement(target);
        // A target being destroyed must not stay the default target.
        if (defaultRenderTarget == target)
            defaultRenderTarget = nullptr;
    }
}

void NRenderer::SetRenderTarget(NRenderTarget* target, int slot) {
    if (target == nullptr)
        return;
    // A released target has no framebuffer and draws go to framebuffer 0, the window.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffer != nullptr ? target->framebuffer->id : 0);
    // Every slot binds the same draw framebuffer; only slot 0 changes the renderer's target size
    // and viewport.
    if (slot == 0) {
        targetWidth = target->width;
        targetHeight = target->height;
        glViewport(0, 0, targetWidth, targetHeight);
    }
}

void NRenderer::SetBackBuffer() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GetBackBufferFramebuffer());
    // The viewport follows the back buffer, which can differ from the window's drawable while
    // stretching.
    targetWidth = backBufferWidth;
    targetHeight = backBufferHeight;
    glViewport(0, 0, targetWidth, targetHeight);
}

// ---- Stretching the back buffer to the window --------------------------------------

void NRenderer::UpdateStretchBuffer() {
    // With no window or context the drawable stays 0 x 0, so no stretch buffer is wanted.
    int drawableWidth = 0;
    int drawableHeight = 0;
    if (window != nullptr && context != nullptr)
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // Stretching only in fullscreen-windowed stretch mode with sizes that differ: a 1280 x 720
    // back buffer on a 1920 x 1080 drawable is stretched; 1920 x 1080 on 1920 x 1080 is not.
    const bool wanted = initialised && videoFlags != nullptr && videoFlags->fullscreen &&
                        videoFlags->fullscreenWindowed && videoFlags->fullscreenWindowedStretch &&
                        backBufferWidth > 0 && backBufferHeight > 0 && drawableWidth > 0 && drawableHeight > 0 &&
                        (drawableWidth != backBufferWidth || drawableHeight != backBufferHeight);
    if (!wanted) {
        ReleaseStretchBuffer();
        return;
    }
    // A buffer already at the back-buffer size is kept as is.
    if (stretchFramebuffer != 0 && stretchWidth == backBufferWidth && stretchHeight == backBufferHeight)
        return;
    ReleaseStretchBuffer();
    // glBlitFramebuffer is a GLEW function pointer; without it there is no stretch buffer and
    // frames are drawn straight to the window.
    if (glBlitFramebuffer == nullptr) {
        NLogger::Log("NRenderer: no framebuffer blit; the picture is not stretched to the window");
        return;
    }

    GLuint renderbuffers[2] = {0, 0};
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    // Colour and depth-stencil are both made at the back-buffer size, not the drawable's.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, backBufferWidth, backBufferHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, backBufferWidth, backBufferHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Binding 0 to GL_FRAMEBUFFER resets both the read and draw bindings.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Stored before the status check so that ReleaseStretchBuffer can free them on failure.
    stretchFramebuffer = framebuffer;
    stretchColour = renderbuffers[0];
    stretchDepthStencil = renderbuffers[1];
    stretchWidth = backBufferWidth;
    stretchHeight = backBufferHeight;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        NLogger::Log(FormatTempString("NRenderer: stretch buffer (%d x %d) is incomplete: 0x%04X; not stretching",
                                      backBufferWidth, backBufferHeight, unsigned(status)));
        ReleaseStretchBuffer();
        return;
    }
    NLogger::Log(FormatTempString("NRenderer: drawing at %d x %d, stretched to %d x %d", backBufferWidth,
                                  backBufferHeight, drawableWidth, drawableHeight));
    // From here frames are drawn into the stretch buffer; ResolveStretchBuffer copies them to the
    // window.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, stretchFramebuffer);
}

void NRenderer::ReleaseStretchBuffer() {
    if (stretchFramebuffer == 0)
        return;
    GLint drawBinding = 0;
    // Read before deleting, to know whether drawing was going to the stretch buffer.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    GLuint framebuffer = stretchFramebuffer;
    glDeleteFramebuffers(1, &framebuffer);
    const GLuint renderbuffers[2] = {stretchColour, stretchDepthStencil};
    glDeleteRenderbuffers(2, renderbuffers);
    // Drawing that went to the stretch buffer now goes to the window.
    if (GLuint(drawBinding) == stretchFramebuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Zero marks no stretch buffer; UpdateStretchBuffer and ResolveStretchBuffer test
    // stretchFramebuffer against it.
    stretchFramebuffer = stretchColour = stretchDepthStencil = 0;
    stretchWidth = stretchHeight = 0;
}

namespace {

// One colour blit, the framebuffer bindings and the scissor test (which the
// blit obeys) as they were afterwards.
void BlitColour(GLuint from, int fromWidth, int fromHeight, GLuint to, int toWidth, int toHeight, GLenum filter) {
    GLint drawBinding = 0;
    GLint readBinding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    // Both bindings and the scissor state are saved so the caller's state is put back after the
    // blit.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // Both rectangles start at the origin; differing sizes scale the image with the given filter.
    glBlitFramebuffer(0, 0, fromWidth, fromHeight, 0, 0, toWidth, toHeight, GL_COLOR_BUFFER_BIT, filter);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBinding));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBinding));
}

}  // namespace

void NRenderer::ResolveStretchBuffer() {
    // Without a stretch buffer the frame was drawn to the window directly and there is nothing to
    // copy.
    if (stretchFramebuffer == 0 || window == nullptr)
        return;
    int drawableWidth = 0;
    int drawableHeight = 0;
    // The drawable is asked for on every resolve, so the copy follows the window's current size;
    // 1280 x 720 is scaled linearly to fill 1920 x 1080.
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    BlitColour(stretchFramebuffer, stretchWidth, stretchHeight, 0, drawableWidth, drawableHeight, GL_LINEAR);
}

bool NRenderer::CopyToBackBuffer(const NRenderTarget& target) {
    // False for a released target or when blitting is unavailable; nothing is copied then.
    if (target.framebuffer == nullptr || glBlitFramebuffer == nullptr)
        return false;
    // Same size at both ends with nearest filtering: a one-to-one copy into the lower-left corner
    // of the back buffer, not a scaling.
    BlitColour(target.framebuffer->id, target.width, target.height, GetBackBufferFramebuffer(), target.width,
               target.height, GL_NEAREST);
    return true;
}

void NRenderer::ReadRenderTargetPixels(NGLObjectTexture* colourTexture, void* destination, uint32_t byteCount) {
    // Any null or zero argument writes nothing.
    if (colourTexture == nullptr || destination == nullptr || byteCount == 0)
        return;
    // The staging buffer is sized by the texture's lockBufferSize.
    std::vector<uint8_t> pixels(colourTexture->lockBufferSize);
    // The software driver can hand back a texture's image before the draws
    // queued into it have landed: wait for them first.
    glFinish();
    glBindTexture(GL_TEXTURE_2D, colourTexture->id);
    // Rows of RGBA bytes are a multiple of four bytes long, so this alignment adds no padding
    // between rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Mip level 0 is read as RGBA unsigned bytes, bottom row first as GL stores it.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Never more than the image holds.
    const size_t copied = byteCount < pixels.size() ? byteCount : pixels.size();
    memcpy(destination, pixels.data(), copied);
}
