#pragma once

#include "platform/graphics/device3DResource.h"

#include <atomic>
#include <cstdint>
#include <vector>

// 16-bit indices on the GPU (kept in memory too). The index size must be 2.
class IndexBuffer : public Device3DResource
{
public:
    IndexBuffer(Device3D* device, unsigned indexSize, unsigned count, int usage);
    ~IndexBuffer() override;
    bool AcquireDevice3DResource() override;
    bool ReleaseDevice3DResource() override;

    // Copies count indices to the index at offset; false beyond the end.
    bool Write(unsigned offset, const void* data, unsigned count);

    unsigned GetCount() const { return mCount; }
    const uint16_t* GetData() const { return mData.data(); }
    // The largest index of count indices from start (which must lie within
    // the buffer), worked out at the first ask after a Write and remembered
    // until the next, so that a draw need not look at every index.
    unsigned GetRangeMaximum(unsigned start, unsigned count);

    // 0 rewritten often, 1 rarely.
    int GetUsage() const { return mUsage; }

    unsigned mGpuBuffer = 0;
    std::atomic<bool> mGpuDirty{true};

private:
    static constexpr size_t kMaxRanges = 32;
    struct Range
    {
        unsigned mStart;
        unsigned mCount;
        unsigned mMaximum;
    };
    unsigned mCount;
    int mUsage;
    std::vector<uint16_t> mData;
    // The ranges asked for since the last Write; few per buffer.
    std::vector<Range> mRanges;
};
