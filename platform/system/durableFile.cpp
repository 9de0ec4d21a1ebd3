#include "platform/system/durableFile.h"

#include "platform/system/descriptorWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
bool SyncDescriptor(int fd)
{
    while (fsync(fd) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The folder that holds path, for syncing its entries after a rename.
std::string FolderOf(const char* path)
{
    std::string text(path);
    size_t slash = text.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return text.substr(0, slash);
}
} // namespace

bool SyncFileToDisk(const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = SyncDescriptor(fd);
    close(fd);
    return synced;
}

bool ReplaceFileDurably(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || *from == 0 || *to == 0)
        return false;
    if (!SyncFileToDisk(from))
        return false;
    if (std::rename(from, to) != 0)
        return false;
    // The rename itself lives in the folder's entries; without this a crash
    // can bring the old name back after the new data was written.
    int folder = open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        SyncDescriptor(folder);
        close(folder);
    }
    return true;
}

bool WritePrivateFile(const char* path, const void* data, size_t size)
{
    if (path == nullptr || *path == 0 || (data == nullptr && size > 0))
        return false;
    std::remove(path);
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = WriteAllToDescriptor(fd, data, size);
    ok = SyncDescriptor(fd) && ok;
    close(fd);
    if (!ok)
        std::remove(path);
    return ok;
}
