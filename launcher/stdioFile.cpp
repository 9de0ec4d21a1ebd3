/*
 * Reads, writes and seeks one disk file through a stdio handle that the constructor opens and
 * Close or the destructor releases. mPosition is kept beside the handle's own offset, and GetSize
 * relies on it to return there after measuring the end. A null handle marks a closed or unopened
 * file, which the reading, writing and seeking methods answer without calling stdio.
 */
#include "launcher/stdioFile.h"

#include <chrono>
#include <filesystem>
#include <limits>

#include "util/string.h"

StdioFile::StdioFile(const char* path, const char* mode) : mPath(StringDuplicate(path != nullptr ? path : ""))
{
    // Opened in the body, not in the initialiser list: mHandle is declared before mPath and would
    // be initialised before mPath holds the copy.
    mHandle = std::fopen(mPath, mode);
}

StdioFile::~StdioFile()
{
    Close();
    delete[] mPath;
}

bool StdioFile::Close()
{
    if (mHandle == nullptr)
        return true;
    // ferror also catches an earlier write that failed. fclose below runs whatever this yields, so
    // the handle is released either way.
    bool flushed = std::fflush(mHandle) == 0 && std::ferror(mHandle) == 0;
    bool closed = std::fclose(mHandle) == 0;
    mHandle = nullptr;
    return flushed && closed;
}

uint32_t StdioFile::GetModificationTime()
{
    std::error_code error;
    auto written = std::filesystem::last_write_time(mPath, error);
    // The largest 32-bit value stands for a time that cannot be read.
    if (error)
        return std::numeric_limits<uint32_t>::max();
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch());
    return static_cast<uint32_t>(seconds.count());
}

int32_t StdioFile::GetSize()
{
    if (mSize >= 0 || mHandle == nullptr)
        return mSize;
    if (std::fseek(mHandle, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(mHandle);
    std::fseek(mHandle, static_cast<long>(mPosition), SEEK_SET);
    // Lengths past the signed 32-bit range cannot be described by the patch
    // format's offsets either; such a file counts as one whose size is unknown.
    if (end < 0 || end > std::numeric_limits<int32_t>::max())
        return -1;
    mSize = static_cast<int32_t>(end);
    return mSize;
}

uint32_t StdioFile::Read(void* buffer, uint32_t length)
{
    mPosition += length;
    if (mHandle == nullptr || length == 0)
        return 0;
    return static_cast<uint32_t>(std::fread(buffer, 1, length, mHandle));
}

bool StdioFile::Write(const void* buffer, uint32_t length)
{
    mPosition += length;
    if (length == 0)
        return true;
    if (mHandle == nullptr)
        return false;
    return std::fwrite(buffer, 1, length, mHandle) == length;
}

void StdioFile::Seek(uint32_t offset, int mode)
{
    if (mHandle == nullptr)
        return;
    switch (mode)
    {
    case 0:
        std::fseek(mHandle, static_cast<long>(offset), SEEK_SET);
        mPosition = offset;
        break;
    case 1:
        std::fseek(mHandle, static_cast<long>(offset), SEEK_CUR);
        mPosition += offset;
        break;
    // Mode 2 counts backwards from the current place: at 100, an offset of 30 leads to 70.
    case 2:
        std::fseek(mHandle, -static_cast<long>(offset), SEEK_CUR);
        mPosition -= offset;
        break;
    // Mode 3 counts back from the end: with 200 bytes, an offset of 20 leads to 180.
    case 3:
    {
        uint32_t target = static_cast<uint32_t>(GetSize()) - offset;
        std::fseek(mHandle, static_cast<long>(target), SEEK_SET);
        mPosition = target;
        break;
    }
    default:
        break;
    }
}
