/*
 * Checks the request for a new level, builds its files in memory and writes them by way of a
 * temporary file. NewLevelRequest::Check turns the window's texts into a name and two patch
 * counts, the very arguments CreateNewLevel takes. CreateNewLevel tests the name again but neither
 * the patch counts nor whether the level exists, so Check has to come first.
 */
#include "world/editorLevelFiles.h"

#include "platform/system/durableFile.h"
#include "util/file.h"
#include "util/log.h"
#include "util/random.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

// The length is handed on as an int and must fit in one.
bool WriteLevelFileSafely(const char* path, const void* bytes, size_t length)
{
    if (path == nullptr)
        return false;
    // Placed in the target's own folder, so that the replacement stays a rename within one file
    // system.
    const std::string temporary = std::string(path) + ".saving";
    // The size on disk is compared too, so a file that came out short never replaces the old one.
    if (!WriteBinaryFile(temporary.c_str(), bytes, int(length)) || GetFileSize(temporary.c_str()) != length)
    {
        LogError("Could not write \"%s\"", temporary.c_str());
        // The overload with an error code does not throw; a failed removal is ignored, as the
        // result is false either way.
        std::error_code error;
        std::filesystem::remove(NativePath(temporary.c_str()), error);
        return false;
    }
    if (!ReplaceFileDurably(NativePath(temporary.c_str()).c_str(), NativePath(path).c_str()))
    {
        LogError("Could not put \"%s\" in place of \"%s\"", temporary.c_str(), path);
        std::error_code error;
        std::filesystem::remove(NativePath(temporary.c_str()), error);
        return false;
    }
    return true;
}

// The name becomes part of a path, so dots, slashes and backslashes are refused along with
// everything else outside the allowed set. A name of 18 characters passes, one of 19 does not.
bool IsValidNewLevelName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == ' ')
        return false;
    size_t length = 0;
    for (const char* c = name; *c != '\0'; ++c, ++length)
    {
        const char ch = *c;
        const bool allowed = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                             ch == ' ' || ch == '_' || ch == '-';
        if (!allowed)
            return false;
    }
    // The empty name was refused at the top, so length - 1 cannot wrap.
    return length <= NewLevelRequest::kMaxNewLevelName && name[length - 1] != ' ';
}

bool LevelExists(const char* name)
{
    // With an error code a failed query does not throw and reads as "does not exist".
    std::error_code error;
    return std::filesystem::exists(NativePath((std::string("levels/") + name).c_str()), error);
}

namespace
{
// A size text as the window reads it: its leading number (leading zeros
// and all), 0 when there is none.
int ReadSize(const char* text)
{
    // atoi stops at the first character that is no digit: "512m" reads as 512 and "abc" as 0,
    // which the range test then refuses.
    return text != nullptr ? atoi(text) : 0;
}

bool IsValidSize(int size)
{
    // 256, 272 and 2048 pass; 264 is in range but no multiple of 16.
    return size >= NewLevelRequest::kMinSize && size <= NewLevelRequest::kMaxSize && size % 16 == 0;
}
} // namespace

bool NewLevelRequest::Check(const char* name, const char* sizeX, const char* sizeZ)
{
    // Cleared first, so that a refusal from an earlier try does not outlive a successful one.
    mError.clear();
    // The name is tested before LevelExists uses it, which could not build a path from null.
    if (!IsValidNewLevelName(name))
    {
        mError = "ERROR: Invalid name, use up to 18 letters, digits, blanks, '_' and '-'";
        return false;
    }
    const int x = ReadSize(sizeX);
    const int z = ReadSize(sizeZ);
    if (!IsValidSize(x))
    {
        mError = "ERROR: Invalid X size, must be in the range 256 - 2048 in steps of 16.";
        return false;
    }
    if (!IsValidSize(z))
    {
        mError = "ERROR: Invalid Z size, must be in the range 256 - 2048 in steps of 16.";
        return false;
    }
    // An existing level is never written over: its work would be lost.
    if (LevelExists(name))
    {
        mError = "ERROR: A level of that name exists already, choose another name";
        return false;
    }
    // Written only once every test has passed; a refused request keeps the values of the last
    // accepted one.
    mName = name;
    // A patch covers 16 world units, so 512 units make 32 patches and the allowed range is 16 to
    // 128.
    mPatchesX = uint32_t(x / 16);
    mPatchesZ = uint32_t(z / 16);
    return true;
}

void BuildNewHeightMap(uint32_t patchesX, uint32_t patchesZ, std::string& bytes)
{
    const size_t n = size_t(64) * patchesX * patchesZ;
    // 1036 is 12 bytes of header plus 256 entries of four bytes. With 64 samples a patch the rest
    // comes to 384 + 16 = 400 bytes, so 16 x 16 patches take 103436 bytes.
    bytes.assign(1036 + 6 * n + n / 4, '\0');
    // Writes the low byte first whatever the processor's own byte order.
    auto putUInt = [&bytes](size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'm';
    bytes[1] = 'l';
    bytes[2] = 'h';
    bytes[3] = 'm';
    putUInt(4, patchesX);
    putUInt(8, patchesZ);
    for (size_t i = 0; i < 256; ++i)
        putUInt(12 + 4 * i, 0xFFFFFFFFu);
    // Heights and materials stay 0; the block after them is never read.
    const size_t skipped = 1036 + 3 * n;
    for (size_t i = 0; i < n; ++i)
        bytes[skipped + i] = char(Rand15() / 1928);
    // The colour indices begin after two bytes of height, one of material and one skipped byte for
    // each sample. What follows them stays zero.
    const size_t colours = 1036 + 4 * n;
    for (size_t i = 0; i < n; ++i)
        bytes[colours + i] = char(0xFF);
}

bool CreateNewLevel(const char* name, uint32_t patchesX, uint32_t patchesZ)
{
    if (!IsValidNewLevelName(name))
    {
        LogError("No level made: the name \"%s\" is refused", name != nullptr ? name : "");
        return false;
    }
    const std::string folder = std::string("levels/") + name;
    // The results are not looked at: a folder that could not be made shows up as a failed write
    // below.
    MakeDirectory("levels");
    MakeDirectory(folder.c_str());
    std::string heightMap;
    BuildNewHeightMap(patchesX, patchesZ, heightMap);
    // The loader's defaults would leave a new level unlit in black fog and
    // its flat ground under the water; it starts with a daylight sky and no
    // water instead, which the designer changes in the settings.
    static const char kWorld[] =
        "<world>\n"
        "\t<settings fogColorR=\"176\" fogColorG=\"192\" fogColorB=\"206\" fogStart=\"70\" fogEnd=\"260\"\n"
        "\t\tambienceR=\"0.42\" ambienceG=\"0.44\" ambienceB=\"0.50\"\n"
        "\t\tlightColorR=\"0.95\" lightColorG=\"0.90\" lightColorB=\"0.78\"\n"
        "\t\tnoWater=\"true\" noSkyDome=\"false\" noClouds=\"false\" />\n"
        "</world>\n";
    // The size less one leaves the string's closing zero out of the file.
    if (!WriteLevelFileSafely((folder + "/heightMap.hm").c_str(), heightMap.data(), heightMap.size()) ||
        !WriteLevelFileSafely((folder + "/world.xml").c_str(), kWorld, sizeof(kWorld) - 1))
    {
        LogError("The new level %s could not be written", name);
        return false;
    }
    LogInfo("Made the new level %s of %u x %u patches", name, patchesX, patchesZ);
    return true;
}
