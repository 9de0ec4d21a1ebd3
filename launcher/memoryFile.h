#pragma once

#include <cstddef>
#include <vector>

#include "launcher/launcherFile.h"

// A file held in memory: the source of the fuzz targets and of tests that
// hand the applier bytes directly. Reads past the end yield nothing; writes
// past the end grow it.
class MemoryFile : public LauncherFile
{
public:
    MemoryFile() = default;
    MemoryFile(const void* data, size_t length);

    const std::vector<unsigned char>& GetBytes() const { return mBytes; }

    uint32_t GetPosition() override { return mPosition; }
    uint32_t GetModificationTime() override { return 0xFFFFFFFFu; }
    int32_t GetSize() override;
    uint32_t Read(void* buffer, uint32_t length) override;
    bool Write(const void* buffer, uint32_t length) override;
    void Seek(uint32_t offset, int mode) override;

private:
    std::vector<unsigned char> mBytes;
    uint32_t mPosition = 0;
};
