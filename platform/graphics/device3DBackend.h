#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Window;
class VertexBuffer;
class IndexBuffer;
struct DeviceState;
struct VertexLayout;
struct RenderTargetObjects;
struct RenderStatistics;

// One draw: triangles (or, for wireframe, the lines of their edges) of
// vertices in memory or in a vertex buffer.
struct DrawCall
{
    const DeviceState* mState = nullptr;
    const VertexLayout* mLayout = nullptr;
    const uint8_t* mVertices = nullptr; // in memory, or null with mVertexBuffer
    unsigned mVertexCount = 0;
    const uint16_t* mIndices = nullptr; // in memory, or null with mIndexBuffer
    unsigned mIndexCount = 0;
    VertexBuffer* mVertexBuffer = nullptr;
    IndexBuffer* mIndexBuffer = nullptr;
    unsigned mBaseVertex = 0;
    unsigned mStartIndex = 0;
    bool mLines = false;
    // Where the backend adds the time it takes to hand the draw's indices
    // and vertices to the GPU; may be null.
    RenderStatistics* mStatistics = nullptr;
};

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
    // scissor (left, top, right, bottom) limits the clear when not null.
    virtual void Clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil, const int* scissor) = 0;
    virtual void EndScene() = 0;
    virtual void Present() = 0;
    // 0xAARRGGBB, top row first.
    virtual bool ReadPixels(std::vector<uint32_t>& pixels, unsigned& width, unsigned& height) = 0;

    // GPU objects of resources that are being destroyed, on any thread.
    virtual void ReleaseTextureObject(unsigned name) {}
    virtual void ReleaseBufferObject(unsigned name) {}
    virtual void ReleaseShaderObject(unsigned name) {}

    // A shader object of the GLSL source (0 with the compiler's log on failure).
    virtual unsigned CompileShader(bool vertex, const std::string& source, std::string& log)
    {
        log = "no device";
        return 0;
    }
    virtual bool Draw(const DrawCall& call) { return true; }
    // Free video memory for textures in bytes, 0 when unknown.
    virtual uint64_t GetAvailableTextureMemory() const { return 0; }
    // Capacity hint of the streaming buffers for a vertex format.
    virtual void ReserveStreaming(uint32_t format, unsigned vertexBytes, unsigned indexCount) {}
    virtual void ApplySettings(bool fullScreen, bool vSync) {}
    // Off-screen targets. Creation fails on a backend that draws nothing.
    virtual bool CreateRenderTarget(unsigned width, unsigned height, bool floatColour, RenderTargetObjects& out)
    {
        return false;
    }
    virtual void DeleteRenderTarget(RenderTargetObjects& objects) {}
    // Draws go to the target until EndRenderTarget brings them back to the scene.
    virtual bool BeginRenderTarget(const RenderTargetObjects& objects, unsigned width, unsigned height)
    {
        return false;
    }
    virtual void EndRenderTarget() {}
    virtual bool CopySceneToRenderTarget(const RenderTargetObjects& objects, unsigned width, unsigned height)
    {
        return false;
    }
    virtual bool ReadRenderTarget(const RenderTargetObjects& objects, unsigned width, unsigned height, bool floatColour,
                                  std::vector<uint32_t>& pixels)
    {
        return false;
    }
    // True when called on the thread that may touch the GPU.
    virtual bool IsDeviceThread() const { return true; }
};

// Null on failure, with the reason in error.
std::unique_ptr<Device3DBackend> CreateOpenGLBackend(Window* window, std::string& error, int& code);
std::unique_ptr<Device3DBackend> CreateNullBackend(Window* window);
