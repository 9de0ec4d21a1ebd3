#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Window;

// What a backend of Device3D does; the device keeps the state and hands it
// over with each call. Only platform/graphics includes this.
class Device3DBackend
{
public:
    virtual ~Device3DBackend() = default;

    virtual const char* GetDescription() const = 0;
    // Size of what the scene draws into.
    virtual void GetViewportSize(unsigned& width, unsigned& height) const = 0;
    virtual bool BeginScene() = 0;
    virtual void Clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) = 0;
    virtual void EndScene() = 0;
    virtual void Present() = 0;
    // 0xAARRGGBB, top row first.
    virtual bool ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height) = 0;
};

// Null on failure, with the reason in error.
std::unique_ptr<Device3DBackend> CreateOpenGLBackend(Window* window, std::string& error, int& code);
std::unique_ptr<Device3DBackend> CreateNullBackend(Window* window);
