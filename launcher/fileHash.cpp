#include "launcher/fileHash.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "launcher/stdioFile.h"
#include "launcher/tigerStream.h"
#include "util/log.h"

const char* const kFailureHash = "000000000000000000000000000000000000000000000000";

namespace
{
constexpr uint32_t kLocalFileHeaderSignature = 0x04034B50u;
// Version, flags, method, time, date, CRC, both sizes and the name length:
// the local file header after its signature, up to the extra-field length.
constexpr uint32_t kLocalHeaderFields = 24;
constexpr uint32_t kReadBlock = 64 * 1024;

uint32_t LittleEndian32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

void SetDigestText(const uint64_t digest[3], String& out)
{
    unsigned char bytes[24];
    for (int word = 0; word < 3; ++word)
        for (int i = 0; i < 8; ++i)
            bytes[word * 8 + i] = static_cast<unsigned char>(digest[word] >> (8 * i));
    out = String(HexEncode(bytes, 24), String::kAdopt);
}

// A file the installation does not have yet is the normal state of a new
// installation (it gets the failure hash, under which a patch builds it);
// one that is there and cannot be read is a fault.
void LogUnreadable(const char* function, const char* path)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        LogInfo("%s is not installed yet; it is named by the failure hash", path);
    else
        LogError("%s failed for: %s", function, path);
}
} // namespace

void HashFileContent(LauncherFile& file, uint64_t digest[3])
{
    TigerStream stream;
    std::vector<unsigned char> block(kReadBlock);
    for (;;)
    {
        uint32_t got = file.Read(block.data(), kReadBlock);
        stream.Add(block.data(), got);
        if (got < kReadBlock)
            break;
    }
    stream.Finish(digest);
}

bool HashPackageEntries(LauncherFile& file, uint64_t digest[3])
{
    int32_t size = file.GetSize();
    if (size < 0)
        return false;
    TigerStream stream;
    unsigned char signature[4];
    if (file.Read(signature, 4) == 4)
    {
        while (LittleEndian32(signature) == kLocalFileHeaderSignature)
        {
            unsigned char header[kLocalHeaderFields];
            // A header cut short by the end of the file is no entry.
            if (file.Read(header, kLocalHeaderFields) != kLocalHeaderFields)
                break;
            const unsigned char* crc = header + 10;
            uint32_t compressedSize = LittleEndian32(header + 14);
            uint32_t nameLength = uint32_t(header[22]) | (uint32_t(header[23]) << 8);
            stream.Add(crc, 4);
            uint64_t next = uint64_t(file.GetPosition()) + nameLength + compressedSize + 2;
            // Past the end nothing more can be read: the walk ends with the
            // entries found so far.
            if (next + 4 > uint64_t(size))
                break;
            file.Seek(static_cast<uint32_t>(next), 0);
            if (file.Read(signature, 4) != 4)
                break;
        }
    }
    stream.Finish(digest);
    return true;
}

bool GetFileHash(const char* path, String& out)
{
    StdioFile file(path, "rb");
    if (!file.IsOpen())
    {
        LogUnreadable("GetFileHash", path);
        out = kFailureHash;
        return false;
    }
    uint64_t digest[3];
    HashFileContent(file, digest);
    SetDigestText(digest, out);
    return true;
}

bool GetPackageHash(const char* path, String& out)
{
    StdioFile file(path, "rb");
    uint64_t digest[3];
    if (!file.IsOpen() || !HashPackageEntries(file, digest))
    {
        LogUnreadable("GetPackageHash", path);
        out = kFailureHash;
        return false;
    }
    SetDigestText(digest, out);
    return true;
}

bool GetHash(const char* path, String& out)
{
    out = path;
    if (out.EndsWith(".pkg"))
        return GetPackageHash(path, out);
    return GetFileHash(path, out);
}

char* HexEncode(const void* bytes, unsigned count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    char* text = new char[2 * size_t(count) + 1];
    for (unsigned i = 0; i < count; ++i)
    {
        text[2 * i] = kDigits[in[i] >> 4];
        text[2 * i + 1] = kDigits[in[i] & 0xF];
    }
    text[2 * size_t(count)] = 0;
    return text;
}
