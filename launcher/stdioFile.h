#pragma once

#include <cstdio>

#include "launcher/launcherFile.h"

// A disk file through the C runtime's stdio functions. It owns its handle and
// a copy of its path; the handle is null when opening failed.
class StdioFile : public LauncherFile
{
public:
    // Modes as for fopen ("rb" and "wb" are the ones the launcher uses).
    StdioFile(const char* path, const char* mode);
    ~StdioFile() override;
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;

    bool IsOpen() const { return mHandle != nullptr; }
    const char* GetPath() const { return mPath; }
    // Flushes and closes the handle; false when the data could not all be
    // written out. Later operations see a closed file.
    bool Close();

    uint32_t GetPosition() override { return mPosition; }
    uint32_t GetModificationTime() override;
    // Taken once, on the first call, and cached.
    int32_t GetSize() override;
    uint32_t Read(void* buffer, uint32_t length) override;
    bool Write(const void* buffer, uint32_t length) override;
    void Seek(uint32_t offset, int mode) override;

private:
    FILE* mHandle = nullptr;
    uint32_t mPosition = 0;
    int32_t mSize = -1;
    char* mPath = nullptr;
};
