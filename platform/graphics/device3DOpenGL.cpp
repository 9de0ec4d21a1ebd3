#include "platform/graphics/device3DOpenGL.h"

#include "platform/graphics/window.h"

#include <SDL.h>

#include <cstring>

OpenGLBackend::~OpenGLBackend()
{
    if (mContext != nullptr)
    {
        SDL_GL_MakeCurrent(mSdlWindow, mContext);
        DestroySceneTarget();
        SDL_GL_DeleteContext(mContext);
    }
}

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
    if (epoxy_gl_version() < 33)
    {
        code = 2;
        error = "OpenGL 3.3 is not available";
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    mDescription = renderer != nullptr ? renderer : "OpenGL";
    glGenVertexArrays(1, &mEmptyVertexArray);
    glBindVertexArray(mEmptyVertexArray);
    return true;
}

void OpenGLBackend::GetViewportSize(unsigned& width, unsigned& height) const
{
    GetWindowClientSize(mWindow, width, height);
}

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
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

bool OpenGLBackend::BeginScene()
{
    MakeCurrent();
    if (!EnsureSceneTarget())
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, mSceneFramebuffer);
    glViewport(0, 0, GLsizei(mSceneWidth), GLsizei(mSceneHeight));
    return true;
}

void OpenGLBackend::Clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil)
{
    MakeCurrent();
    GLbitfield mask = 0;
    if (clearColour)
    {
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
    // A clear covers the whole target, whatever scissor a draw left behind.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    if (mask != 0)
        glClear(mask);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    OnClearChangedState();
}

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
    SDL_GL_GetDrawableSize(mSdlWindow, &width, &height);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, GLint(mSceneWidth), GLint(mSceneHeight), 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(mSdlWindow);
    glBindFramebuffer(GL_FRAMEBUFFER, mSceneFramebuffer);
}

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
    for (unsigned y = 0; y < height; ++y)
        memcpy(&pixels[size_t(y) * width], &rows[size_t(height - 1 - y) * width], width * sizeof(uint32_t));
    return true;
}

void OpenGLBackend::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() != mContext)
        SDL_GL_MakeCurrent(mSdlWindow, mContext);
}

void OpenGLBackend::OnClearChangedState()
{
}

std::unique_ptr<Device3DBackend> CreateOpenGLBackend(Window* window, std::string& error, int& code)
{
    auto backend = std::make_unique<OpenGLBackend>(window);
    if (!backend->Initialise(error, code))
        return nullptr;
    return backend;
}
