// makePatch <old file> <new file> <patch out>: writes the
// patch that brings the old file to the new one, and checks it by applying it
// in memory. Prints the hash of the old file (the name the patch server files
// the patch under) and that of the new file (what the applier must verify).

#include <cstdio>
#include <vector>

#include "launcher/fileHash.h"
#include "launcher/memoryFile.h"
#include "launcher/patchApply.h"
#include "launcher/patchMaker.h"
#include "launcher/stdioFile.h"

namespace
{
bool ReadAll(const char* path, std::vector<unsigned char>& bytes)
{
    StdioFile file(path, "rb");
    int32_t size = file.GetSize();
    if (!file.IsOpen() || size < 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return file.Read(bytes.data(), static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: makePatch <old file> <new file> <patch out>\n");
        return 2;
    }
    String error;
    if (!MakePatchFile(argv[1], argv[2], argv[3], error))
    {
        std::fprintf(stderr, "makePatch: %s\n", error.GetText());
        return 1;
    }

    std::vector<unsigned char> oldBytes, newBytes, patchBytes;
    if (!ReadAll(argv[1], oldBytes) || !ReadAll(argv[2], newBytes) || !ReadAll(argv[3], patchBytes))
    {
        std::fprintf(stderr, "makePatch: cannot read the files back\n");
        return 1;
    }
    MemoryFile patch(patchBytes.data(), patchBytes.size());
    MemoryFile source(oldBytes.data(), oldBytes.size());
    MemoryFile output;
    if (!ApplyPatch(patch, source, output, error) || output.GetBytes() != newBytes)
    {
        std::fprintf(stderr, "makePatch: the patch does not reproduce the new file\n");
        return 1;
    }

    String oldHash, newHash;
    GetHash(argv[1], oldHash);
    GetFileHash(argv[2], newHash);
    std::printf("%s -> %s (%zu bytes)\n", oldHash.GetText(), newHash.GetText(), patchBytes.size());
    return 0;
}
