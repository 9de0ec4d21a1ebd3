#pragma once

#include "platform/graphics/device3DResource.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Vertices on the GPU (kept in memory too, so that Lock and Write work on
// both backends). Usage 0 is rewritten often, 1 rarely.
class VertexBuffer : public Device3DResource
{
public:
    VertexBuffer(Device3D* device, unsigned stride, unsigned count, int usage);
    ~VertexBuffer() override;
    bool AcquireDevice3DResource() override;
    bool ReleaseDevice3DResource() override;

    // Copies count vertices to the vertex at offset; false beyond the end.
    bool Write(unsigned offset, const void* data, unsigned count);
    // Memory for count vertices from the start (null beyond the end); the
    // GPU gets it at Unlock.
    void* Lock(unsigned count);
    void Unlock();

    // The format code the vertices are drawn as (RenderBuffers takes its own).
    void SetVertexDeclaration(uint32_t format) { mFormat = format; }
    uint32_t GetVertexDeclaration() const { return mFormat; }
    // Called when the device was lost and the contents must be written again.
    void SetOnDeviceLostCallback(void (*callback)(VertexBuffer*)) { mOnDeviceLost = callback; }
    void (*GetOnDeviceLostCallback() const)(VertexBuffer*) { return mOnDeviceLost; }

    unsigned GetStride() const { return mStride; }
    unsigned GetCount() const { return mCount; }
    const uint8_t* GetData() const { return mData.data(); }

    // Kept by the OpenGL backend.
    // 0 rewritten often, 1 rarely.
    int GetUsage() const { return mUsage; }

    unsigned mGpuBuffer = 0;
    std::atomic<bool> mGpuDirty{true};

private:
    unsigned mStride;
    unsigned mCount;
    int mUsage;
    uint32_t mFormat = 0;
    bool mLocked = false;
    void (*mOnDeviceLost)(VertexBuffer*) = nullptr;
    std::vector<uint8_t> mData;
};
