/*
 * Keeps the contents of vertex and index buffers in system memory and tracks when the GPU copy is
 * out of date. Writes change mData and set mGpuDirty. Releasing drops only the GPU object, so
 * acquiring again needs no more than marking the kept data dirty.
 */
#include "platform/graphics/device3D.h"
#include "platform/graphics/device3DBackend.h"
#include "platform/graphics/indexBuffer.h"
#include "platform/graphics/vertexBuffer.h"

#include <cstring>

VertexBuffer::VertexBuffer(Device3D* device, unsigned stride, unsigned count, int usage)
    : Device3DResource(device, 2), mStride(stride), mCount(count), mUsage(usage), mData(size_t(stride) * count, 0)
{
    mTypeName = "VertexBuffer";
    mAcquired = true;
    mSize = unsigned(mData.size());
}

VertexBuffer::~VertexBuffer()
{
    ReleaseDevice3DResource();
}

bool VertexBuffer::AcquireDevice3DResource()
{
    mAcquired = true;
    mGpuDirty = true;
    if (mOnDeviceLost != nullptr)
        mOnDeviceLost(this);
    return true;
}

bool VertexBuffer::ReleaseDevice3DResource()
{
    if (mGpuBuffer != 0 && mDevice != nullptr)
        mDevice->GetBackend()->ReleaseBufferObject(mGpuBuffer);
    mGpuBuffer = 0;
    mAcquired = false;
    return true;
}

bool VertexBuffer::Write(unsigned offset, const void* data, unsigned count)
{
    // Testing offset first keeps the subtraction from wrapping. With 100 vertices, offset 90 and
    // count 20, 20 exceeds the 10 left and the write is refused.
    if (mLocked || data == nullptr || offset > mCount || count > mCount - offset)
        return false;
    memcpy(mData.data() + size_t(offset) * mStride, data, size_t(count) * mStride);
    mGpuDirty = true;
    return true;
}

// Returns the start of the whole buffer; count is only checked against its size. Until Unlock, a
// further Lock gets null and Write is refused.
void* VertexBuffer::Lock(unsigned count)
{
    if (mLocked || count > mCount)
        return nullptr;
    mLocked = true;
    return mData.data();
}

void VertexBuffer::Unlock()
{
    if (!mLocked)
        return;
    mLocked = false;
    mGpuDirty = true;
}

// An index size other than 2 yields a buffer of zero indices.
IndexBuffer::IndexBuffer(Device3D* device, unsigned indexSize, unsigned count, int usage)
    : Device3DResource(device, 3), mCount(indexSize == 2 ? count : 0), mUsage(usage), mData(mCount, 0)
{
    mTypeName = "IndexBuffer";
    mAcquired = true;
    mSize = mCount * 2;
}

IndexBuffer::~IndexBuffer()
{
    ReleaseDevice3DResource();
}

bool IndexBuffer::AcquireDevice3DResource()
{
    mAcquired = true;
    mGpuDirty = true;
    return true;
}

bool IndexBuffer::ReleaseDevice3DResource()
{
    if (mGpuBuffer != 0 && mDevice != nullptr)
        mDevice->GetBackend()->ReleaseBufferObject(mGpuBuffer);
    mGpuBuffer = 0;
    mAcquired = false;
    return true;
}

bool IndexBuffer::Write(unsigned offset, const void* data, unsigned count)
{
    if (data == nullptr || offset > mCount || count > mCount - offset)
        return false;
    memcpy(mData.data() + offset, data, size_t(count) * 2);
    mGpuDirty = true;
    // The cached maxima describe the old indices.
    mRanges.clear();
    return true;
}

// Finds the highest index in a range, remembering the result for that exact start and count. The
// range must lie inside the buffer, and an empty one gives 0.
unsigned IndexBuffer::GetRangeMaximum(unsigned start, unsigned count)
{
    for (const Range& range : mRanges)
    {
        if (range.mStart == start && range.mCount == count)
            return range.mMaximum;
    }
    unsigned maximum = 0;
    for (unsigned i = start; i < start + count; ++i)
        maximum = mData[i] > maximum ? mData[i] : maximum;
    // A buffer drawn in ever new ranges starts its list again rather than
    // growing it.
    if (mRanges.size() >= kMaxRanges)
        mRanges.clear();
    mRanges.push_back(Range{start, count, maximum});
    return maximum;
}
