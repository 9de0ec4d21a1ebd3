/*
 * Small file operations built on open(2), whose flags carry the meaning: O_APPEND puts each write
 * at the current end of the file, O_TRUNC empties it, and O_EXCL refuses a name that is taken.
 * Descriptors are closed before the functions return, so callers hold nothing open.
 */
#include "platform/system/fileWrite.h"

#include "platform/system/descriptorWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

bool AppendBytesToFile(const char* path, const void* data, size_t size)
{
    if (path == nullptr || (data == nullptr && size > 0))
        return false;
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = WriteAllToDescriptor(fd, data, size);
    close(fd);
    return ok;
}

bool EmptyFile(const char* path)
{
    if (path == nullptr)
        return false;
    int fd = open(path, O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool CreateNewFile(const char* path, bool& existed)
{
    existed = false;
    if (path == nullptr)
        return false;
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        existed = errno == EEXIST;
        return false;
    }
    close(fd);
    return true;
}

bool FolderIsWritable(const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    // Only the last folder of the path is made. EEXIST also comes for a plain file of that name;
    // opening the probe below it then fails.
    if (mkdir(path, 0755) != 0 && errno != EEXIST)
        return false;
    // The process id keeps the probes of processes running at the same time apart.
    const std::string probe = std::string(path) + "/.writable_" + std::to_string(getpid());
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST)
    {
        // Left by a run that ended between making and removing it.
        unlink(probe.c_str());
        fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}
