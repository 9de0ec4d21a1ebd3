#pragma once

#include <cstdint>

// A growable run of bytes: received network data, request bodies, decoded
// replies. The grow mode picks how much room a full buffer asks for:
//   0: capacity + growStep when capacity >= growStep, else twice the capacity
//   1: twice the capacity
//   2: capacity + growStep
//   3 (and any other value): nothing beyond what is needed
// The fields are public: the socket layer and its callers work on the bytes
// in place.
class ByteBuffer
{
public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer& other);
    ~ByteBuffer();

    // Copies the other's bytes in use, its length, grow step and grow mode.
    ByteBuffer& operator=(const ByteBuffer& other);

    // Appends count bytes. Copies in place while length + count stays below the
    // capacity (an append that exactly fills the buffer grows it). Returns false
    // and leaves the buffer as it was when the new size does not fit 32 bits.
    bool Append(const void* bytes, uint32_t count);

    // Grows the capacity by count bytes, keeping the bytes in use.
    bool Reserve(uint32_t count);
    // Sets the length to 0; the storage stays.
    void Clear() { mLength = 0; }

    const char* GetData() const { return mData; }
    char* GetData() { return mData; }
    uint32_t GetLength() const { return mLength; }
    uint32_t GetCapacity() const { return mCapacity; }

    uint32_t mCapacity = 0;
    uint32_t mLength = 0;
    uint32_t mGrowStep = 0;
    char* mData = nullptr;
    uint32_t mGrowMode = 3;

private:
    bool Reallocate(uint64_t capacity);
};
