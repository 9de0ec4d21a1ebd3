/*
 * Serves reads, writes and seeks from a byte vector, all moving the same 32-bit position.
 */
#include "launcher/memoryFile.h"

#include <cstring>
#include <limits>

MemoryFile::MemoryFile(const void* data, size_t length)
    : mBytes(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length)
{
}

int32_t MemoryFile::GetSize()
{
    // A larger size does not fit the result; the patch applier takes -1 as a failure.
    if (mBytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return -1;
    return static_cast<int32_t>(mBytes.size());
}

uint32_t MemoryFile::Read(void* buffer, uint32_t length)
{
    uint32_t start = mPosition;
    // The position moves by the full request even when fewer bytes remain: reading 10 at position
    // 5 of 8 yields 3 and leaves it at 15.
    mPosition += length;
    if (start >= mBytes.size())
        return 0;
    size_t available = mBytes.size() - start;
    size_t count = length < available ? length : available;
    std::memcpy(buffer, mBytes.data() + start, count);
    return static_cast<uint32_t>(count);
}

bool MemoryFile::Write(const void* buffer, uint32_t length)
{
    // Writing after a seek past the end fills the gap with zero bytes.
    size_t end = size_t(mPosition) + length;
    if (end > mBytes.size())
        mBytes.resize(end);
    if (length > 0)
        std::memcpy(mBytes.data() + mPosition, buffer, length);
    mPosition += length;
    return true;
}

void MemoryFile::Seek(uint32_t offset, int mode)
{
    switch (mode)
    {
    case 0:
        mPosition = offset;
        break;
    case 1:
        mPosition += offset;
        break;
    case 2:
        mPosition -= offset;
        break;
    case 3:
        // Counted back from the end: offset 4 in 10 bytes gives position 6.
        mPosition = static_cast<uint32_t>(mBytes.size()) - offset;
        break;
    default:
        break;
    }
}
