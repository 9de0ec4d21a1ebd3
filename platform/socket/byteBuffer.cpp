/*
 * Manages the storage of a growable byte buffer that owns one heap array. Append and Reserve
 * choose a new capacity in 64 bits, so the sums cannot wrap, and pass it to Reallocate, which
 * refuses what 32 bits cannot hold.
 */
#include "platform/socket/byteBuffer.h"

#include <cstring>
#include <new>

ByteBuffer::ByteBuffer(const ByteBuffer& other)
{
    *this = other;
}

ByteBuffer::~ByteBuffer()
{
    delete[] mData;
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this == &other)
        return *this;
    mGrowMode = 3;
    mLength = 0;
    // Only the bytes in use are copied: the rest of the other's storage was
    // never written.
    Append(other.mData, other.mLength);
    mLength = other.mLength;
    mGrowStep = other.mGrowStep;
    mGrowMode = other.mGrowMode;
    return *this;
}

bool ByteBuffer::Reallocate(uint64_t capacity)
{
    if (capacity > UINT32_MAX)
        return false;
    char* data = new (std::nothrow) char[capacity];
    if (data == nullptr)
        return false;
    // The old array is released only after its bytes are copied, so a failed allocation leaves the
    // buffer unchanged.
    if (mLength > 0)
        std::memcpy(data, mData, mLength);
    delete[] mData;
    mData = data;
    mCapacity = static_cast<uint32_t>(capacity);
    return true;
}

bool ByteBuffer::Append(const void* bytes, uint32_t count)
{
    const uint64_t needed = uint64_t(mLength) + count;
    if (needed >= mCapacity)
    {
        // Adds to the capacity, not the length, so unused room stays on top. With capacity 100,
        // length 90 and 20 more bytes, this is 120; mode 1 raises it to 200.
        uint64_t capacity = uint64_t(mCapacity) + count;
        uint64_t wanted = 0;
        switch (mGrowMode)
        {
        case 0:
            wanted = mCapacity >= mGrowStep ? uint64_t(mCapacity) + mGrowStep : uint64_t(mCapacity) * 2;
            break;
        case 1:
            wanted = uint64_t(mCapacity) * 2;
            break;
        case 2:
            wanted = uint64_t(mCapacity) + mGrowStep;
            break;
        default:
            break;
        }
        if (wanted > capacity)
            capacity = wanted;
        // The grow mode may ask for more than 32 bits hold; what is needed may
        // still fit.
        if (capacity > UINT32_MAX)
            capacity = needed;
        if (!Reallocate(capacity))
            return false;
    }
    if (count > 0)
        std::memcpy(mData + mLength, bytes, count);
    mLength += count;
    return true;
}

bool ByteBuffer::Reserve(uint32_t count)
{
    // Counts from the capacity, not from the length, so repeated calls keep growing the storage.
    return Reallocate(uint64_t(mCapacity) + count);
}
