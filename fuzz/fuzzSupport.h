#pragma once

// Helpers shared by the fuzz targets. A header, since every source file of this
// folder is a target of its own.
#include "platform/storage/storage.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace FuzzSupport
{
// A little-endian 32-bit number, as the game's binary files hold them.
inline void Append32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes.push_back(uint8_t(value >> (8 * i)));
    }
}

// Fails the input the way a sanitizer does, so that the fuzzer keeps it.
inline void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

// Makes a scratch folder of its own under the system's temporary folder and
// makes it the current folder, for targets whose readers take paths relative
// to the game folder. Nothing is written where the program was started, and
// the folder is removed when the program ends. Paths given on the command line
// must therefore be absolute (scripts/fuzz.sh passes them so).
inline bool EnterScratchFolder(const char* name)
{
    static std::filesystem::path folder;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
    {
        return false;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const std::filesystem::path candidate =
            base / ("mirelune-fuzz-" + std::string(name) + "-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, error))
        {
            folder = candidate;
            break;
        }
    }
    if (folder.empty())
    {
        return false;
    }
    std::filesystem::current_path(folder, error);
    if (error)
    {
        return false;
    }
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::current_path(folder.parent_path(), ignored);
            std::filesystem::remove_all(folder, ignored);
        });
    return true;
}

// Fills the current folder with links to everything of the game folder, the
// way a game folder stands beside the program, except that each of the given
// folders (relative, such as "system" or "data/creatures") is a folder of its
// own with links to its entries: a target may then put its own file in the
// place of one of them without touching the shipped content.
inline bool LinkGameFolder(const std::filesystem::path& game, const std::vector<std::filesystem::path>& ownFolders)
{
    namespace fs = std::filesystem;
    std::error_code error;
    auto isOwn = [&](const fs::path& relative)
    {
        for (const fs::path& own : ownFolders)
        {
            const std::string ownText = own.generic_string();
            const std::string text = relative.generic_string();
            if (text == ownText || ownText.rfind(text + "/", 0) == 0)
            {
                return true;
            }
        }
        return false;
    };
    // Walks down only the folders on the way to an own folder.
    std::vector<fs::path> pending = {fs::path()};
    while (!pending.empty())
    {
        const fs::path relative = pending.back();
        pending.pop_back();
        fs::create_directories(relative.empty() ? fs::path(".") : relative, error);
        for (const auto& entry : fs::directory_iterator(game / relative, error))
        {
            const fs::path child = relative / entry.path().filename();
            if (entry.is_directory() && isOwn(child))
            {
                pending.push_back(child);
            }
            else
            {
                fs::create_symlink(entry.path(), child, error);
            }
        }
        if (error)
        {
            return false;
        }
    }
    return true;
}

// A scratch folder that stands for the game folder: the current folder and
// the storage's root, linked to the shipped game folder but for the given
// folders, which hold links to their own entries (so that a target can
// replace one file).
inline bool EnterScratchGameFolder(const char* name, const std::filesystem::path& game,
                                   const std::vector<std::filesystem::path>& ownFolders)
{
    if (!EnterScratchFolder(name) || !LinkGameFolder(game, ownFolders))
    {
        return false;
    }
    GetStorage()->SetRoot(std::filesystem::current_path().c_str());
    return true;
}

// Writes bytes to a file of the current folder, replacing it.
inline bool WriteFile(const char* path, const uint8_t* data, size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return bool(file);
}

// The same for a file that may be a link into the game folder: the link
// goes first, so that the shipped file stays as it is.
inline bool ReplaceFile(const char* path, const uint8_t* data, size_t size)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    return WriteFile(path, data, size);
}
} // namespace FuzzSupport
