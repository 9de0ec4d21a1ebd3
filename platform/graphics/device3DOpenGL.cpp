/*
 * Draws through an OpenGL 3.3 context into an off-screen scene framebuffer that Present copies to
 * the window. CreateOpenGLBackend hands out a backend once Initialise has made the context, the
 * shared GL objects and the built-in programs. A frame then runs BeginScene, Draw, EndScene and
 * Present, and BeginRenderTarget redirects the draws until EndRenderTarget. The bound size and
 * mTargetBound tell clears and draws which way up the current target is. Other threads queue GL
 * names for deletion, and the device thread deletes them when it begins a scene, a target or a
 * draw.
 */
#include "platform/graphics/device3DOpenGL.h"
#include "platform/graphics/renderTarget.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/indexBuffer.h"
#include "platform/graphics/openGLPrograms.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/vertexBuffer.h"
#include "platform/graphics/vertexFormat.h"
#include "platform/graphics/vertexShader.h"
#include "platform/graphics/window.h"
#include "util/timer.h"

#include <SDL.h>

#include <cstring>

OpenGLBackend::~OpenGLBackend()
{
    if (mContext != nullptr)
    {
        SDL_GL_MakeCurrent(mSdlWindow, mContext);
        // Queued names go first, while mPrograms is intact: DeletePending erases the programs of
        // queued shaders from the map, so the loop below deletes just the remaining ones. The
        // context goes last because the deletions need it.
        DeletePending();
        DestroySceneTarget();
        for (auto& [key, program] : mPrograms)
            glDeleteProgram(program.mProgram);
        glDeleteShader(mFixedVertexShader);
        glDeleteShader(mFixedPixelShader);
        glDeleteSamplers(8, mSamplers);
        glDeleteTextures(1, &mWhiteTexture);
        glDeleteBuffers(1, &mStreamVertices);
        glDeleteBuffers(1, &mStreamIndices);
        glDeleteVertexArrays(1, &mVertexArray);
        SDL_GL_DeleteContext(mContext);
    }
}

// Returns false at the first step that fails, with the reason in error; code changes only when the
// context is older than 3.3. What was created by then is left to the destructor.
bool OpenGLBackend::Initialise(std::string& error, int& code)
{
    mSdlWindow = static_cast<SDL_Window*>(GetNativeWindow(mWindow));
    if (mSdlWindow == nullptr)
    {
        error = "The window has no display to draw on";
        return false;
    }
    mContext = SDL_GL_CreateContext(mSdlWindow);
    if (mContext == nullptr)
    {
        error = std::string("Could not create an OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(mSdlWindow, mContext);
    // The version is ten times the major number plus the minor one, so 3.3 is 33. It is read from
    // the current context, hence the switch before it.
    if (epoxy_gl_version() < 33)
    {
        code = 2;
        error = "OpenGL 3.3 is not available";
        return false;
    }
    // Swaps do not wait for the display until ApplySettings asks for it.
    SDL_GL_SetSwapInterval(0);
    mThread = std::this_thread::get_id();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    mDescription = renderer != nullptr ? renderer : "OpenGL";

    // The game's projections put depth from 0 to 1 in clip space.
    mClipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    // GL's own clip space has depth from -1 to 1. Where clip control is missing, ApplyState sets
    // uClipDepthFix to 1 to tell the program so.
    if (mClipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    mCompressedTextures = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");

    // A core context needs a vertex array object bound to draw. This one serves every draw, so
    // SetVertexAttributes has to set or disable each location anew.
    glGenVertexArrays(1, &mVertexArray);
    glBindVertexArray(mVertexArray);
    glGenBuffers(1, &mStreamVertices);
    glGenBuffers(1, &mStreamIndices);
    glGenSamplers(8, mSamplers);
    // A bound sampler object overrides the filter and wrap settings of the texture, so BindTexture
    // keeps those per unit, and textures carry just their swizzle and level range.
    for (int unit = 0; unit < 8; ++unit)
        glBindSampler(GLuint(unit), mSamplers[unit]);
    uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &mWhiteTexture);
    glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    std::string log;
    mFixedVertexShader = CompileShader(true, kFixedVertexProgram, log);
    if (mFixedVertexShader == 0)
    {
        error = "The built-in vertex program does not compile: " + log;
        return false;
    }
    mFixedPixelShader = CompileShader(false, kFixedPixelProgram, log);
    if (mFixedPixelShader == 0)
    {
        error = "The built-in pixel program does not compile: " + log;
        return false;
    }
    // Linked now so that a failure shows at start-up, and so that the pair is already in mPrograms
    // when Draw falls back to it.
    if (GetProgram(mFixedVertexShader, mFixedPixelShader, true) == nullptr)
    {
        error = "The built-in programs do not link";
        return false;
    }
    glEnable(GL_PROGRAM_POINT_SIZE);
    return true;
}

void OpenGLBackend::GetViewportSize(unsigned& width, unsigned& height) const
{
    GetWindowClientSize(mWindow, width, height);
}

// Zeroing the names and the size makes EnsureSceneTarget build a new target next time. A zero
// mSceneFramebuffer is how the other methods see that there is none.
void OpenGLBackend::DestroySceneTarget()
{
    if (mSceneFramebuffer != 0)
        glDeleteFramebuffers(1, &mSceneFramebuffer);
    if (mSceneColour != 0)
        glDeleteRenderbuffers(1, &mSceneColour);
    if (mSceneDepth != 0)
        glDeleteRenderbuffers(1, &mSceneDepth);
    mSceneFramebuffer = mSceneColour = mSceneDepth = 0;
    mSceneWidth = mSceneHeight = 0;
}

// Keeps one scene target of the window's size. The same size returns at once and keeps the
// picture; a new size replaces the target and loses it. Returns false for a window with no area,
// leaving an existing target alone, and for an incomplete framebuffer, after removing it. A newly
// made framebuffer is left bound.
bool OpenGLBackend::EnsureSceneTarget()
{
    unsigned width = 0, height = 0;
    GetViewportSize(width, height);
    if (width == 0 || height == 0)
        return false;
    if (mSceneFramebuffer != 0 && width == mSceneWidth && height == mSceneHeight)
        return true;
    DestroySceneTarget();
    // The scene is drawn off screen: ending and beginning the scene inside a
    // frame keeps its contents, and screenshots read it after the present.
    glGenRenderbuffers(1, &mSceneColour);
    glBindRenderbuffer(GL_RENDERBUFFER, mSceneColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width), GLsizei(height));
    glGenRenderbuffers(1, &mSceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mSceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    glGenFramebuffers(1, &mSceneFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mSceneFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mSceneColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mSceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        DestroySceneTarget();
        return false;
    }
    mSceneWidth = width;
    mSceneHeight = height;
    // The contents of new storage are undefined until something writes them, hence a clear to
    // opaque black and the far depth.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

// The window size is checked here, so a resize takes effect with the next scene. Clearing
// mTargetBound also ends a redirection to a render target that is still active. Draw calls this
// itself when there is no scene target yet.
bool OpenGLBackend::BeginScene()
{
    MakeCurrent();
    DeletePending();
    if (!EnsureSceneTarget())
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, mSceneFramebuffer);
    glViewport(0, 0, GLsizei(mSceneWidth), GLsizei(mSceneHeight));
    mBoundWidth = mSceneWidth;
    mBoundHeight = mSceneHeight;
    mTargetBound = false;
    return true;
}

// Clears whichever framebuffer is bound, the scene or a render target. Write masks limit glClear
// as they limit draws, so each part opens its mask first; ApplyState sets the colour and depth
// masks again for the next draw.
void OpenGLBackend::Clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil, const int* scissor)
{
    MakeCurrent();
    GLbitfield mask = 0;
    if (clearColour)
    {
        // The colour is 0xAARRGGBB: 0xFF336699 becomes red 0.2, green 0.4, blue 0.6 and alpha 1.
        glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth)
    {
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
    {
        glClearStencil(0);
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // A clear covers the whole target unless the scissor test is on, as
    // the game expects; draws set the scissor for themselves.
    if (scissor != nullptr)
    {
        glEnable(GL_SCISSOR_TEST);
        int w = scissor[2] - scissor[0], h = scissor[3] - scissor[1];
        // GL counts the scene's rows from the bottom. In a scene 600 high, a rectangle from top
        // 100 to bottom 300 starts at y = 600 - 300 = 300 and is 200 high. A render target holds
        // its top row first, so there y is simply 100. Negative sizes, which glScissor rejects,
        // become 0 and clear nothing.
        glScissor(scissor[0], mTargetBound ? scissor[1] : int(mBoundHeight) - scissor[3], w > 0 ? w : 0, h > 0 ? h : 0);
    }
    else
        glDisable(GL_SCISSOR_TEST);
    if (mask != 0)
        glClear(mask);
}

// The flush submits the commands without waiting for them; showing the picture is left to Present.
void OpenGLBackend::EndScene()
{
    MakeCurrent();
    glFlush();
}

void OpenGLBackend::Present()
{
    MakeCurrent();
    if (mSceneFramebuffer == 0 && !EnsureSceneTarget())
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mSceneFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int width = 0, height = 0;
    // The drawable is measured in pixels and can differ from the scene target, for example on a
    // high-density display or after a resize. The blit then scales the picture.
    SDL_GL_GetDrawableSize(mSdlWindow, &width, &height);
    // A blit obeys the scissor test, so a rectangle left by a draw would cut the picture. The test
    // is put back as it was afterwards.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, GLint(mSceneWidth), GLint(mSceneHeight), 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(mSdlWindow);
    // Draws that follow without a BeginScene have to reach the scene again, not the window.
    glBindFramebuffer(GL_FRAMEBUFFER, mSceneFramebuffer);
}

// Reads the scene even while a render target is bound, and puts the read binding back. The size
// returned is that of the scene target, which can lag behind the window until the next BeginScene.
bool OpenGLBackend::ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height)
{
    MakeCurrent();
    if (mSceneFramebuffer == 0 && !EnsureSceneTarget())
        return false;
    width = mSceneWidth;
    height = mSceneHeight;
    std::vector<uint32_t> rows(size_t(width) * height);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mSceneFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA bytes read as little-endian words are 0xAARRGGBB.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    pixels.resize(rows.size());
    // GL hands over the bottom row first and the caller wants the top one: at height 600, row 0 is
    // taken from row 599 and row 599 from row 0.
    for (unsigned y = 0; y < height; ++y)
        memcpy(&pixels[size_t(y) * width], &rows[size_t(height - 1 - y) * width], width * sizeof(uint32_t));
    return true;
}

// Off-screen targets -------------------------------------------------------

bool OpenGLBackend::CreateRenderTarget(unsigned width, unsigned height, bool floatColour, RenderTargetObjects& out)
{
    // The new names overwrite those in out without freeing them, so out should come in empty.
    // Drawing goes on where it was: the framebuffer binding and the viewport are put back, and the
    // target is used from BeginRenderTarget on.
    MakeCurrent();
    if (width == 0 || height == 0)
        return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &out.mColour);
    glBindTexture(GL_TEXTURE_2D, out.mColour);
    if (floatColour)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, GLsizei(width), GLsizei(height), 0, GL_RED, GL_FLOAT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
    // The default level range expects a full mip chain; with its one level the texture is complete
    // for mipmapping filters only if the range ends at 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (floatColour)
    {
        // A float target reads as (depth, depth, depth, 1) like a grey picture.
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    glGenRenderbuffers(1, &out.mDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, out.mDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    glGenFramebuffers(1, &out.mFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, out.mFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out.mColour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, out.mDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        glViewport(0, 0, GLsizei(width), GLsizei(height));
        // The clear below obeys the scissor test and the write masks, so they are opened first.
        // They stay that way, since ApplyState sets them for each draw.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (mBoundWidth != 0)
        glViewport(0, 0, GLsizei(mBoundWidth), GLsizei(mBoundHeight));
    if (!complete)
    {
        // Comes after the previous framebuffer is bound again. It also empties out, so that the
        // caller is not left with names of deleted objects.
        DeleteRenderTarget(out);
        return false;
    }
    return true;
}

// Deletes at once instead of through the queue, so it belongs on the device thread. GL goes back
// to framebuffer 0 when the bound one is deleted, so end a render target before deleting it. After
// the reset a second call finds no names.
void OpenGLBackend::DeleteRenderTarget(RenderTargetObjects& objects)
{
    MakeCurrent();
    if (objects.mFramebuffer != 0)
        glDeleteFramebuffers(1, &objects.mFramebuffer);
    if (objects.mColour != 0)
        glDeleteTextures(1, &objects.mColour);
    if (objects.mDepth != 0)
        glDeleteRenderbuffers(1, &objects.mDepth);
    objects = RenderTargetObjects();
}

// The size has to be the one the target was created with. Until EndRenderTarget or BeginScene,
// mTargetBound changes three things: scissor rows count from the top, ApplyState sets uFlipY, and
// counter-clockwise faces are the front ones.
bool OpenGLBackend::BeginRenderTarget(const RenderTargetObjects& objects, unsigned width, unsigned height)
{
    MakeCurrent();
    DeletePending();
    if (objects.mFramebuffer == 0)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, objects.mFramebuffer);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    mBoundWidth = width;
    mBoundHeight = height;
    mTargetBound = true;
    return true;
}

// Returns to the scene whatever was bound before BeginRenderTarget, so targets do not nest. The
// scene target keeps its size here; a window resize waits for BeginScene.
void OpenGLBackend::EndRenderTarget()
{
    MakeCurrent();
    if (mSceneFramebuffer == 0 && !EnsureSceneTarget())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, mSceneFramebuffer);
    glViewport(0, 0, GLsizei(mSceneWidth), GLsizei(mSceneHeight));
    mBoundWidth = mSceneWidth;
    mBoundHeight = mSceneHeight;
    mTargetBound = false;
}

// Copies colour but not depth, scaled with nearest sampling, and leaves the framebuffer for draws
// as it was. The destination rows run from height down to 0, which turns the picture over: from a
// scene 600 high into a target 300 high, the scene's bottom rows 0 and 1 share target row 299.
bool OpenGLBackend::CopySceneToRenderTarget(const RenderTargetObjects& objects, unsigned width, unsigned height)
{
    MakeCurrent();
    if (objects.mFramebuffer == 0 || (mSceneFramebuffer == 0 && !EnsureSceneTarget()))
        return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mSceneFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, objects.mFramebuffer);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Targets hold their rows top first (see the vertex epilogue).
    glBlitFramebuffer(0, 0, GLint(mSceneWidth), GLint(mSceneHeight), 0, GLint(height), GLint(width), 0,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return glGetError() == GL_NO_ERROR;
}

// Unlike ReadPixels this copies the rows as they come, because a render target already holds its
// top row first. The size should not exceed the target's, as pixels read from outside a
// framebuffer are undefined.
bool OpenGLBackend::ReadRenderTarget(const RenderTargetObjects& objects, unsigned width, unsigned height,
                                     bool floatColour, std::vector<uint32_t>& pixels)
{
    MakeCurrent();
    if (objects.mFramebuffer == 0)
        return false;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, objects.mFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint32_t> rows(size_t(width) * height);
    if (floatColour)
    {
        std::vector<float> depths(size_t(width) * height);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RED, GL_FLOAT, depths.data());
        for (size_t i = 0; i < depths.size(); ++i)
        {
            // The clamp keeps the grey within a byte and the added 0.5 rounds it. A depth of 0.5
            // gives 127.5 + 0.5 = 128, stored as 0xFF808080.
            const float d = depths[i] < 0.0f ? 0.0f : depths[i] > 1.0f ? 1.0f : depths[i];
            const uint32_t grey = uint32_t(d * 255.0f + 0.5f);
            rows[i] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
        }
    }
    else
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    pixels = std::move(rows);
    return true;
}

// Asks first because this runs many times a frame and a switch can be costly. A context can be
// current on one thread at a time, so callers have to be on the device thread.
void OpenGLBackend::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() != mContext)
        SDL_GL_MakeCurrent(mSdlWindow, mContext);
}

void OpenGLBackend::ApplySettings(bool fullScreen, bool vSync)
{
    MakeCurrent();
    SetWindowFullScreen(mWindow, fullScreen);
    // The interval belongs to the current context, hence MakeCurrent above. With 1 a swap waits
    // for the display's refresh, with 0 it does not.
    SDL_GL_SetSwapInterval(vSync ? 1 : 0);
}

// GPU objects of other threads ---------------------------------------------

void OpenGLBackend::ReleaseTextureObject(unsigned name)
{
    // The calling thread may not have the context, and without it GL cannot delete anything. The
    // name therefore waits in a list, guarded by the lock, until DeletePending runs on the device
    // thread.
    std::lock_guard<std::mutex> guard(mPendingLock);
    mPendingTextures.push_back(name);
}

void OpenGLBackend::ReleaseBufferObject(unsigned name)
{
    std::lock_guard<std::mutex> guard(mPendingLock);
    mPendingBuffers.push_back(name);
}

// Until DeletePending deletes the shader its name stays taken, so GL cannot give the same name to
// a new one while programs linked with the old one are still in mPrograms.
void OpenGLBackend::ReleaseShaderObject(unsigned name)
{
    std::lock_guard<std::mutex> guard(mPendingLock);
    mPendingShaders.push_back(name);
}

// On another thread this returns and leaves the lists to the device thread. It can erase programs,
// so it has to run before GetProgram hands out a pointer, as it does in Draw.
void OpenGLBackend::DeletePending()
{
    if (!IsDeviceThread())
        return;
    // The lists are swapped out under the lock and the GL calls come after it, so a thread that
    // releases a resource does not wait for the driver.
    std::vector<GLuint> textures, buffers, shaders;
    {
        std::lock_guard<std::mutex> guard(mPendingLock);
        textures.swap(mPendingTextures);
        buffers.swap(mPendingBuffers);
        shaders.swap(mPendingShaders);
    }
    if (!textures.empty())
        glDeleteTextures(GLsizei(textures.size()), textures.data());
    if (!buffers.empty())
        glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
    for (GLuint shader : shaders)
    {
        // Programs linked with the shader go with it.
        for (auto it = mPrograms.begin(); it != mPrograms.end();)
        {
            // GL may give a deleted name to a new shader, and a pair left in the map would then
            // find the old program for it. Deleting shader 7 erases both (7, 3) and (5, 7).
            if (it->first.first == shader || it->first.second == shader)
            {
                // A remembered link failure holds program 0, which glDeleteProgram ignores.
                glDeleteProgram(it->second.mProgram);
                it = mPrograms.erase(it);
            }
            else
                ++it;
        }
        glDeleteShader(shader);
    }
}

// Programs ------------------------------------------------------------------

unsigned OpenGLBackend::CompileShader(bool vertex, const std::string& source, std::string& log)
{
    // Another thread gets 0 and a message before GL is touched. On success log is left as it was.
    if (!IsDeviceThread())
    {
        log = "shaders are made on the render thread";
        return 0;
    }
    MakeCurrent();
    // The prelude carries the version line; one in the source would come too late.
    std::string body;
    size_t at = 0;
    while (at < source.size())
    {
        size_t end = source.find('\n', at);
        if (end == std::string::npos)
            end = source.size();
        std::string line = source.substr(at, end - at);
        size_t first = line.find_first_not_of(" \t");
        // The line is commented out, not dropped. The body keeps one line for each source line, so
        // line numbers in the compiler's log are shifted by the prelude alone. Blanks and tabs
        // before the directive are allowed for.
        if (first != std::string::npos && line.compare(first, 8, "#version") == 0)
            line.insert(0, "//");
        body += line;
        body += '\n';
        // When the source has no final line break, end is its size, so at moves past it and the
        // loop stops.
        at = end + 1;
    }
    std::string text =
        std::string(vertex ? kVertexPrelude : kPixelPrelude) + body + (vertex ? kVertexEpilogue : kPixelEpilogue);
    GLuint shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* pointer = text.c_str();
    glShaderSource(shader, 1, &pointer, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one byte, so that the call below gets a real buffer even when the driver
        // reports an empty log.
        log.assign(size_t(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Finds the program of a shader pair or links it on first use; null means that the link failed,
// now or earlier. The pointer leads into mPrograms and is good until DeletePending erases the
// entry, so do not keep it beyond the draw. fixedVertex is stored at the first link and ignored
// for a pair already known.
OpenGLBackend::Program* OpenGLBackend::GetProgram(GLuint vertexShader, GLuint pixelShader, bool fixedVertex)
{
    auto key = std::make_pair(vertexShader, pixelShader);
    auto found = mPrograms.find(key);
    if (found != mPrograms.end())
        return found->second.mProgram != 0 ? &found->second : nullptr;
    Program program;
    program.mProgram = glCreateProgram();
    glAttachShader(program.mProgram, vertexShader);
    glAttachShader(program.mProgram, pixelShader);
    glLinkProgram(program.mProgram);
    GLint linked = 0;
    glGetProgramiv(program.mProgram, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char log[1024] = {};
        glGetProgramInfoLog(program.mProgram, sizeof log - 1, nullptr, log);
        // Once per pair: the failure is remembered below.
        GraphicsLog(2, (std::string("Failed to link a program: ") + log).c_str());
        glDeleteProgram(program.mProgram);
        // Remember the failure so that it is not linked again every draw.
        mPrograms[key] = Program();
        return nullptr;
    }
    GLuint p = program.mProgram;
    program.mFixedVertex = fixedVertex;
    // A location is -1 when the linked program does not use the uniform. ApplyState tests for
    // that, so the built-in programs and the game's shaders can share one path.
    program.mVertexConstants = glGetUniformLocation(p, "vc");
    program.mPixelConstants = glGetUniformLocation(p, "pc");
    program.mClipPlanes = glGetUniformLocation(p, "uClipPlanes");
    program.mClipDepthFix = glGetUniformLocation(p, "uClipDepthFix");
    program.mFlipY = glGetUniformLocation(p, "uFlipY");
    program.mAlphaTest = glGetUniformLocation(p, "uAlphaTest");
    program.mAlphaReference = glGetUniformLocation(p, "uAlphaReference");
    program.mFog = glGetUniformLocation(p, "uFog");
    program.mFogColour = glGetUniformLocation(p, "uFogColour");
    program.mFogRange = glGetUniformLocation(p, "uFogRange");
    program.mWorldViewProjection = glGetUniformLocation(p, "uWorldViewProjection");
    program.mWorldView = glGetUniformLocation(p, "uWorldView");
    program.mPreTransformed = glGetUniformLocation(p, "uPreTransformed");
    program.mViewportSize = glGetUniformLocation(p, "uViewportSize");
    program.mHasDiffuse = glGetUniformLocation(p, "uHasDiffuse");
    program.mLighting = glGetUniformLocation(p, "uLighting");
    program.mEmissiveFromVertex = glGetUniformLocation(p, "uEmissiveFromVertex");
    program.mDiffuseFromVertex = glGetUniformLocation(p, "uDiffuseFromVertex");
    program.mColourOp = glGetUniformLocation(p, "uColourOp");
    program.mAlphaOp = glGetUniformLocation(p, "uAlphaOp");
    program.mTexCoordIndex = glGetUniformLocation(p, "uTexCoordIndex");
    // glUniform1i writes to the program in use. The value stays with the program, so pointing s0
    // at unit 0, s1 at unit 1 and so on is needed just once, here.
    glUseProgram(p);
    static const char* kSamplers[8] = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"};
    for (int unit = 0; unit < 8; ++unit)
    {
        GLint location = glGetUniformLocation(p, kSamplers[unit]);
        if (location >= 0)
            glUniform1i(location, unit);
    }
    auto& stored = mPrograms[key];
    stored = program;
    return &stored;
}

// Textures ------------------------------------------------------------------

void OpenGLBackend::UploadTexture(Texture& texture)
{
    // A texture that has no GL name yet gets none here, and BindTexture then shows the white texel
    // in its place.
    if (!texture.HasPixels())
    {
        texture.mGpuDirty = false;
        return;
    }
    if (texture.mGpuTexture == 0)
        glGenTextures(1, &texture.mGpuTexture);
    glBindTexture(GL_TEXTURE_2D, texture.mGpuTexture);
    // Rows are read without padding: an L8 level 3 pixels wide has rows of 3 bytes, where the
    // default alignment of 4 would step 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const DdsImage& image = texture.GetImage();
    uint32_t format = image.mFormat;
    unsigned levels = unsigned(image.mLevels.size());
    bool compressed = TextureFormat::IsBlockCompressed(format);
    // The swizzle makes up for missing channels. L8 sits in red alone, so a stored 0.5 reads as
    // (0.5, 0.5, 0.5, 1). The top byte of X8R8G8B8 is not alpha, so alpha reads as 1.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (format == TextureFormat::L8)
        swizzle[1] = swizzle[2] = GL_RED, swizzle[3] = GL_ONE;
    if (format == TextureFormat::X8R8G8B8)
        swizzle[3] = GL_ONE;
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    for (unsigned level = 0; level < levels; ++level)
    {
        GLsizei width = GLsizei(image.GetLevelWidth(level)), height = GLsizei(image.GetLevelHeight(level));
        const std::vector<uint8_t>& bytes = image.mLevels[level];
        if (format == TextureFormat::L8)
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
        else if (format == TextureFormat::A8R8G8B8 || format == TextureFormat::X8R8G8B8)
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         bytes.data());
        else if (compressed && mCompressedTextures)
        {
            GLenum internal = format == TextureFormat::DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                              : format == TextureFormat::DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                              : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), internal, width, height, 0, GLsizei(bytes.size()),
                                   bytes.data());
        }
        else
        {
            // What GL does not take directly is decoded to 0xAARRGGBB words, among it the block
            // formats when the driver lacks S3TC. At 4 bytes a pixel a 64 x 64 level needs 16384.
            // The buffer is a member, so later uploads can reuse its memory.
            mConvertedPixels.resize(size_t(width) * height * 4);
            DecodeToArgb(format, unsigned(width), unsigned(height), bytes.data(),
                         reinterpret_cast<uint32_t*>(mConvertedPixels.data()));
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         mConvertedPixels.data());
        }
    }
    // A lone level gets a generated chain unless the texture is marked SingleLevel. Block formats
    // keep their one level, even when they were decoded above.
    bool generate = levels == 1 && !(texture.GetFlags() & TextureFlags::SingleLevel) && !compressed;
    if (generate)
    {
        // Lifts a limit that an earlier upload may have set; otherwise the generated levels would
        // stay unused. 1000 is GL's default.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    else
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    texture.mGpuHasChain = generate || levels > 1;
    texture.mGpuDirty = false;
    // Comes last, because image refers to the texture's own pixels and the loop above reads them.
    // GL has its copy by now.
    texture.DiscardPixels();
}

namespace
{
// Modes not listed repeat.
GLint AddressMode(int mode)
{
    switch (mode)
    {
    case SamplerState::AddressMirror:
        return GL_MIRRORED_REPEAT;
    case SamplerState::AddressClamp:
        return GL_CLAMP_TO_EDGE;
    case SamplerState::AddressBorder:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}
} // namespace

// Uploads a new or changed texture on its first use in a draw, then sets the unit's sampler to
// match the stage. Null, or a texture that had nothing to upload, becomes a white texel, which
// leaves a colour multiplied by it unchanged.
void OpenGLBackend::BindTexture(int unit, Texture* texture, const TextureStageState& stage)
{
    // The unit is selected before the upload, since UploadTexture binds to the active unit and
    // would otherwise replace the texture of another one.
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    bool hasChain = false;
    if (texture != nullptr && (texture->mGpuDirty || texture->mGpuTexture == 0))
        UploadTexture(*texture);
    if (texture != nullptr && texture->mGpuTexture != 0)
    {
        glBindTexture(GL_TEXTURE_2D, texture->mGpuTexture);
        hasChain = texture->mGpuHasChain;
    }
    else
        glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
    GLuint sampler = mSamplers[unit];
    SamplerSettings wanted;
    // Linear is the starting point, and Trilinear ends there too when the texture has no mip
    // chain.
    wanted.mMinFilter = GL_LINEAR;
    wanted.mMagFilter = GL_LINEAR;
    if (stage.mFilter == TextureFilter::Point)
        wanted.mMinFilter = wanted.mMagFilter = GL_NEAREST;
    else if (stage.mFilter == TextureFilter::Trilinear && hasChain)
        wanted.mMinFilter = GL_LINEAR_MIPMAP_LINEAR;
    wanted.mWrapS = AddressMode(stage.mAddressU);
    wanted.mWrapT = AddressMode(stage.mAddressV);
    // The white stand-in of a missing texture must read white everywhere:
    // with a border its one texel would filter into the border colour.
    if (texture == nullptr || texture->mGpuTexture == 0)
        wanted.mWrapS = wanted.mWrapT = GL_REPEAT;
    wanted.mBorderColour = stage.mBorderColour;
    wanted.mLodBias = stage.mLodBias;
    // Samplers keep their settings: only changes cost GL calls.
    SamplerSettings& current = mSamplerSettings[unit];
    if (current.mValid && current == wanted)
        return;
    if (!current.mValid || current.mMinFilter != wanted.mMinFilter)
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, wanted.mMinFilter);
    if (!current.mValid || current.mMagFilter != wanted.mMagFilter)
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, wanted.mMagFilter);
    if (!current.mValid || current.mWrapS != wanted.mWrapS)
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wanted.mWrapS);
    if (!current.mValid || current.mWrapT != wanted.mWrapT)
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wanted.mWrapT);
    if (!current.mValid || current.mBorderColour != wanted.mBorderColour)
    {
        uint32_t c = wanted.mBorderColour;
        float border[4] = {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
                           float(c >> 24) / 255.0f};
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    }
    if (!current.mValid || current.mLodBias != wanted.mLodBias)
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, wanted.mLodBias);
    current = wanted;
    current.mValid = true;
}

// Drawing -------------------------------------------------------------------

void OpenGLBackend::ReserveStreaming(uint32_t format, unsigned vertexBytes, unsigned indexCount)
{
    // Orphaning with glBufferData on each draw sizes the buffers as needed.
}

// Tells GL where each attribute lies in the buffer bound to GL_ARRAY_BUFFER, so that buffer has to
// be bound before the call. base is not an address but a byte offset into it, null for the start.
void OpenGLBackend::SetVertexAttributes(const VertexLayout& layout, const uint8_t* base)
{
    GLsizei stride = GLsizei(layout.mStride);
    auto at = [&](int offset) { return static_cast<const void*>(base + offset); };
    auto attribute = [&](GLuint location, int offset, GLint size, GLenum type, GLboolean normalised, float d0, float d1,
                         float d2, float d3)
    {
        // A negative offset means that the format lacks the attribute. Its array is turned off, as
        // an earlier draw may have left it on, and the shader reads the constant d0 to d3 instead.
        if (offset >= 0)
        {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, type, normalised, stride, at(offset));
        }
        else
        {
            glDisableVertexAttribArray(location);
            glVertexAttrib4f(location, d0, d1, d2, d3);
        }
    };
    // Pre-transformed positions bring their own fourth component; with three GL fills in w = 1.
    attribute(0, layout.mPosition, layout.mPreTransformed ? 4 : 3, GL_FLOAT, GL_FALSE, 0, 0, 0, 1);
    attribute(1, layout.mNormal, 3, GL_FLOAT, GL_FALSE, 0, 0, 0, 0);
    // Colours are 0xAARRGGBB words: BGRA bytes in memory.
    attribute(2, layout.mDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 1, 1, 1, 1);
    attribute(3, layout.mSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 0, 0, 0, 0);
    // Sets 0 to 7 go to locations 4 to 11. Those from mSetCount on get offset -1 and so read (0,
    // 0, 0, 1).
    for (int set = 0; set < 8; ++set)
        attribute(GLuint(4 + set), set < layout.mSetCount ? layout.mSetOffset[set] : -1,
                  layout.mSetFloats[set] > 0 ? layout.mSetFloats[set] : 2, GL_FLOAT, GL_FALSE, 0, 0, 0, 1);
    attribute(12, layout.mPointSize, 1, GL_FLOAT, GL_FALSE, 1, 0, 0, 0);
}

// Sets blending, depth, culling, masks, scissor and clip planes for each draw, so clears and blits
// may leave them changed. Shader registers and sampler settings persist and go up when they
// differ.
void OpenGLBackend::ApplyState(const DeviceState& state, const VertexLayout& layout, Program& program)
{
    unsigned width = mBoundWidth, height = mBoundHeight;
    if (state.mAlphaBlend)
    {
        glEnable(GL_BLEND);
        // The default mixes by source alpha: 0.25 gives a quarter of the new colour and three
        // quarters of the old. AddAlpha scales the new colour the same way but keeps the old in
        // full.
        switch (state.mBlendMode)
        {
        case BlendMode::Additive:
            glBlendFunc(GL_ONE, GL_ONE);
            break;
        case BlendMode::None:
            glBlendFunc(GL_ONE, GL_ZERO);
            break;
        case BlendMode::AddAlpha:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        default:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        }
    }
    else
        glDisable(GL_BLEND);
    // With the depth test off GL writes no depth either, even when mZWrite is set.
    if (state.mZRead)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(state.mZWrite ? GL_TRUE : GL_FALSE);
    // The game's front faces are clockwise as seen on screen; the scene
    // target is shown unmirrored, so they are clockwise for OpenGL too.
    glFrontFace(mTargetBound ? GL_CCW : GL_CW);
    // The winding above changes for a render target because turning the picture over makes a
    // clockwise triangle counter-clockwise. Front and back thus mean the same in both cases.
    if (state.mCullMode == CullMode::None)
        glDisable(GL_CULL_FACE);
    else
    {
        glEnable(GL_CULL_FACE);
        glCullFace(state.mCullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // Bits 0 to 3 stand for red, green, blue and alpha: a mask of 7 writes the colour and leaves
    // the alpha alone.
    unsigned mask = state.mColourWriteMask;
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    if (state.mScissorTest)
    {
        glEnable(GL_SCISSOR_TEST);
        int w = state.mScissor[2] - state.mScissor[0], h = state.mScissor[3] - state.mScissor[1];
        glScissor(state.mScissor[0], mTargetBound ? state.mScissor[1] : int(height) - state.mScissor[3], w > 0 ? w : 0,
                  h > 0 ? h : 0);
    }
    else
        glDisable(GL_SCISSOR_TEST);
    for (int plane = 0; plane < 3; ++plane)
    {
        if (state.mClipPlaneMask & (1u << plane))
            glEnable(GLenum(GL_CLIP_DISTANCE0 + plane));
        else
            glDisable(GLenum(GL_CLIP_DISTANCE0 + plane));
    }

    // Has to come before the uniforms, since glUniform calls write to the program in use.
    glUseProgram(program.mProgram);
    // Uniforms stay with their program: the registers go up only when they
    // changed since this program last got them.
    if (program.mVertexConstants >= 0 && program.mVertexConstantsVersion != state.mVertexConstantsVersion)
    {
        glUniform4fv(program.mVertexConstants, kVertexShaderConstants, &state.mVertexConstants[0][0]);
        program.mVertexConstantsVersion = state.mVertexConstantsVersion;
    }
    if (program.mPixelConstants >= 0 && program.mPixelConstantsVersion != state.mPixelConstantsVersion)
    {
        glUniform4fv(program.mPixelConstants, kPixelShaderConstants, &state.mPixelConstants[0][0]);
        program.mPixelConstantsVersion = state.mPixelConstantsVersion;
    }
    if (program.mClipPlanes >= 0)
    {
        // A plane that is off keeps every vertex (w is positive in front of
        // the eye): some drivers clip by every distance the program writes,
        // whether its plane is enabled or not.
        float planes[3][4];
        for (int plane = 0; plane < 3; ++plane)
            for (int k = 0; k < 4; ++k)
                planes[plane][k] =
                    (state.mClipPlaneMask & (1u << plane)) ? state.mClipPlanes[plane][k] : (k == 3 ? 1.0f : 0.0f);
        glUniform4fv(program.mClipPlanes, 3, &planes[0][0]);
    }
    if (program.mClipDepthFix >= 0)
        glUniform1i(program.mClipDepthFix, mClipControl ? 0 : 1);
    if (program.mFlipY >= 0)
        glUniform1i(program.mFlipY, mTargetBound ? 1 : 0);
    if (program.mAlphaTest >= 0)
        glUniform1i(program.mAlphaTest, state.mAlphaTest ? 1 : 0);
    if (program.mAlphaReference >= 0)
        glUniform1f(program.mAlphaReference, float(state.mAlphaReference));
    // Pre-transformed vertices get no fog with the built-in vertex program, while a vertex shader
    // of the game keeps it. The program's own flag is tested because Draw may have fallen back to
    // the built-in pair.
    bool fog = state.mFog && !(program.mFixedVertex && layout.mPreTransformed);
    if (program.mFog >= 0)
        glUniform1i(program.mFog, fog ? 1 : 0);
    if (program.mFogColour >= 0)
        glUniform3f(program.mFogColour, float((state.mFogColour >> 16) & 0xFF) / 255.0f,
                    float((state.mFogColour >> 8) & 0xFF) / 255.0f, float(state.mFogColour & 0xFF) / 255.0f);
    if (program.mFogRange >= 0)
        glUniform2f(program.mFogRange, state.mFogStart, state.mFogEnd);
    if (program.mWorldViewProjection >= 0)
    {
        Matrix worldView, worldViewProjection;
        // With row vectors the first transform stands on the left: world, then view, then
        // projection.
        MatrixMultiply(&worldView, &state.mWorld, &state.mView);
        MatrixMultiply(&worldViewProjection, &worldView, &state.mProjection);
        // Row-major matrices of row vectors read as column-major are the
        // transposes, so M x v in GLSL is the game's v x M.
        glUniformMatrix4fv(program.mWorldViewProjection, 1, GL_FALSE, &worldViewProjection._11);
        if (program.mWorldView >= 0)
            glUniformMatrix4fv(program.mWorldView, 1, GL_FALSE, &worldView._11);
    }
    if (program.mPreTransformed >= 0)
        glUniform1i(program.mPreTransformed, layout.mPreTransformed ? 1 : 0);
    if (program.mViewportSize >= 0)
        glUniform2f(program.mViewportSize, float(width), float(height));
    if (program.mHasDiffuse >= 0)
        glUniform1i(program.mHasDiffuse, layout.mDiffuse >= 0 ? 1 : 0);
    if (program.mLighting >= 0)
        glUniform1i(program.mLighting, state.mLighting ? 1 : 0);
    if (program.mEmissiveFromVertex >= 0)
        glUniform1i(program.mEmissiveFromVertex, state.mEmissiveFromVertex ? 1 : 0);
    if (program.mDiffuseFromVertex >= 0)
        glUniform1i(program.mDiffuseFromVertex, state.mDiffuseFromVertex ? 1 : 0);
    // The texture operations cover stages 0 and 1, while textures are bound for stages 0 to 3
    // below.
    if (program.mColourOp >= 0)
    {
        GLint colour[2] = {state.mStages[0].mColourOp, state.mStages[1].mColourOp};
        GLint alpha[2] = {state.mStages[0].mAlphaOp, state.mStages[1].mAlphaOp};
        GLint index[2] = {state.mStages[0].mTexCoordIndex, state.mStages[1].mTexCoordIndex};
        glUniform1iv(program.mColourOp, 2, colour);
        if (program.mAlphaOp >= 0)
            glUniform1iv(program.mAlphaOp, 2, alpha);
        if (program.mTexCoordIndex >= 0)
            glUniform1iv(program.mTexCoordIndex, 2, index);
    }
    for (int unit = 0; unit < 4; ++unit)
        BindTexture(unit, state.mStages[unit].mTexture, state.mStages[unit]);
    glActiveTexture(GL_TEXTURE0);
}

namespace
{
void AddIndexTicks(const DrawCall& call, uint64_t since)
{
    if (call.mStatistics != nullptr)
        call.mStatistics->mIndexTicks += Timer::ReadCounter() - since;
}
} // namespace

// Picks a program, applies the state, hands over the vertices and then the indices, and draws.
// Vertices and indices come from memory or from a buffer object, independently of each other.
// Returns false off the device thread, when no scene target or program can be had, and when GL
// reports an error.
bool OpenGLBackend::Draw(const DrawCall& call)
{
    if (!IsDeviceThread())
        return false;
    MakeCurrent();
    // A draw before the first BeginScene begins the scene by itself.
    if (mSceneFramebuffer == 0 && !BeginScene())
        return false;
    DeletePending();
    const DeviceState& state = *call.mState;
    const VertexLayout& layout = *call.mLayout;

    GLuint vertexShader = mFixedVertexShader, pixelShader = mFixedPixelShader;
    bool fixedVertex = true;
    // A shader object without a GL shader gives way to the built-in one. The vertex and the pixel
    // side are decided separately, so a game shader can run with a built-in partner.
    if (state.mVertexShader != nullptr && state.mVertexShader->mShader != 0)
    {
        vertexShader = state.mVertexShader->mShader;
        fixedVertex = false;
    }
    if (state.mPixelShader != nullptr && state.mPixelShader->mShader != 0)
        pixelShader = state.mPixelShader->mShader;
    Program* program = GetProgram(vertexShader, pixelShader, fixedVertex);
    // A pair that does not link is drawn with the built-in programs instead. GetProgram remembers
    // the failure, so later draws pay for a lookup, not for another link.
    if (program == nullptr)
        program = GetProgram(mFixedVertexShader, mFixedPixelShader, true);
    if (program == nullptr)
        return false;
    ApplyState(state, layout, *program);

    // The vertex array object records the index buffer binding, so it is bound before the
    // GL_ELEMENT_ARRAY_BUFFER calls below.
    glBindVertexArray(mVertexArray);
    uint64_t mark = Timer::ReadCounter();
    const uint8_t* vertexBase = nullptr;
    if (call.mVertexBuffer != nullptr)
    {
        VertexBuffer& buffer = *call.mVertexBuffer;
        // The GL buffer is made on first use and filled again from the copy in memory whenever
        // that has changed.
        if (buffer.mGpuBuffer == 0)
            glGenBuffers(1, &buffer.mGpuBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer.mGpuBuffer);
        if (buffer.mGpuDirty)
        {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(buffer.GetStride()) * buffer.GetCount()), buffer.GetData(),
                         GL_DYNAMIC_DRAW);
            buffer.mGpuDirty = false;
        }
        // The base vertex is applied by moving the start of the attributes, so the indices stay as
        // they are: vertex 100 at stride 32 starts at byte 3200. This needs the layout's stride to
        // match the buffer's.
        vertexBase = reinterpret_cast<const uint8_t*>(uintptr_t(call.mBaseVertex) * layout.mStride);
    }
    else
    {
        glBindBuffer(GL_ARRAY_BUFFER, mStreamVertices);
        // New storage for each draw means that GL need not wait for an earlier draw that still
        // reads the old vertices.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(call.mVertexCount) * layout.mStride), call.mVertices,
                     GL_STREAM_DRAW);
    }
    SetVertexAttributes(layout, vertexBase);
    if (call.mStatistics != nullptr)
    {
        // One reading ends the vertex time and starts the index time, so no ticks are lost or
        // counted twice. The work of ApplyState is in neither.
        const uint64_t now = Timer::ReadCounter();
        call.mStatistics->mVertexTicks += now - mark;
        mark = now;
    }

    const uint16_t* indices = call.mIndices;
    // The copy in memory, which the line list below is built from. Triangles from an index buffer
    // do not use this pointer.
    if (call.mIndexBuffer != nullptr)
        indices = call.mIndexBuffer->GetData() + call.mStartIndex;
    unsigned indexCount = call.mIndexCount;
    GLenum primitive = GL_TRIANGLES;
    if (call.mLines)
    {
        // Every edge as a line, so that degenerate triangles still show.
        mLineIndices.resize(size_t(indexCount) * 2);
        for (unsigned t = 0; t + 2 < indexCount; t += 3)
        {
            uint16_t* out = &mLineIndices[size_t(t) * 2];
            out[0] = indices[t];
            out[1] = indices[t + 1];
            out[2] = indices[t + 1];
            out[3] = indices[t + 2];
            out[4] = indices[t + 2];
            out[5] = indices[t];
        }
        indices = mLineIndices.data();
        indexCount *= 2;
        primitive = GL_LINES;
    }
    // Lines take the streaming path even with an index buffer, as their edge list exists just in
    // memory.
    if (call.mIndexBuffer != nullptr && !call.mLines)
    {
        IndexBuffer& buffer = *call.mIndexBuffer;
        if (buffer.mGpuBuffer == 0)
            glGenBuffers(1, &buffer.mGpuBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer.mGpuBuffer);
        if (buffer.mGpuDirty)
        {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(buffer.GetCount()) * 2), buffer.GetData(),
                         GL_DYNAMIC_DRAW);
            buffer.mGpuDirty = false;
        }
        // Taken before the draw call, so the index time covers the line list and the upload but
        // not the drawing.
        AddIndexTicks(call, mark);
        // With an index buffer bound the last argument is a byte offset: start index 30 at two
        // bytes each is 60.
        glDrawElements(primitive, GLsizei(indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(uintptr_t(call.mStartIndex) * 2));
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mStreamIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(indexCount) * 2), indices, GL_STREAM_DRAW);
        AddIndexTicks(call, mark);
        glDrawElements(primitive, GLsizei(indexCount), GL_UNSIGNED_SHORT, nullptr);
    }
    return glGetError() == GL_NO_ERROR;
}

uint64_t OpenGLBackend::GetAvailableTextureMemory() const
{
    // Two vendor extensions tell the free memory, both in KiB; others keep
    // it to themselves.
    constexpr GLenum kFreeVideoMemory = 0x9049;   // current available video memory
    constexpr GLenum kFreeTextureMemory = 0x87FC; // texture free memory
    // Four entries because the GL_ATI_meminfo query writes four values; the first one is used.
    GLint values[4] = {0, 0, 0, 0};
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info"))
        glGetIntegerv(kFreeVideoMemory, values);
    else if (SDL_GL_ExtensionSupported("GL_ATI_meminfo"))
        glGetIntegerv(kFreeTextureMemory, values);
    else
        return 0;
    // KiB to bytes: 1048576 shifted by 10 is 1073741824. The cast comes first because the result
    // can exceed 32 bits. Zero or less counts as unknown.
    return values[0] > 0 ? uint64_t(values[0]) << 10 : 0;
}

// When Initialise fails, the backend is destroyed on return and its destructor deletes the context
// if there is one.
std::unique_ptr<Device3DBackend> CreateOpenGLBackend(Window* window, std::string& error, int& code)
{
    auto backend = std::make_unique<OpenGLBackend>(window);
    if (!backend->Initialise(error, code))
        return nullptr;
    return backend;
}
