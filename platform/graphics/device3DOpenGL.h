#pragma once

#include "platform/graphics/device3DBackend.h"

#include <epoxy/gl.h>

struct SDL_Window;

// The OpenGL 3.3 core backend. Its context belongs to the thread that made
// the device; everything that touches GL runs there.
class OpenGLBackend : public Device3DBackend
{
public:
    explicit OpenGLBackend(Window* window) : mWindow(window) {}
    ~OpenGLBackend() override;

    bool Initialise(std::string& error, int& code);

    const char* GetDescription() const override { return mDescription.c_str(); }
    void GetViewportSize(unsigned& width, unsigned& height) const override;
    bool BeginScene() override;
    void Clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
    void EndScene() override;
    void Present() override;
    bool ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height) override;

    void MakeCurrent();

private:
    bool EnsureSceneTarget();
    void DestroySceneTarget();
    // A clear changes write masks that draws set for themselves.
    void OnClearChangedState();

    Window* mWindow;
    SDL_Window* mSdlWindow = nullptr;
    void* mContext = nullptr;
    std::string mDescription;
    GLuint mEmptyVertexArray = 0;
    GLuint mSceneFramebuffer = 0;
    GLuint mSceneColour = 0;
    GLuint mSceneDepth = 0;
    unsigned mSceneWidth = 0;
    unsigned mSceneHeight = 0;
};
