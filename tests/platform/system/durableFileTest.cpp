/*
 * Exercises replacing one file with another and writing a file that its owner alone can read,
 * using real files under the working folder. Each test first puts older content in place, so
 * success can't come from an empty start. The checks then read back bytes, existence and
 * permissions.
 */
#include "platform/system/durableFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{
void Write(const fs::path& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(DurableFile, ReplacesTheOldFileInOneStep)
{
    const fs::path folder = fs::current_path() / "durable";
    fs::remove_all(folder);
    fs::create_directories(folder);
    Write(folder / "game", "old");
    Write(folder / "game.new", "new");
    ASSERT_TRUE(ReplaceFileDurably((folder / "game.new").c_str(), (folder / "game").c_str()));
    EXPECT_EQ(Read(folder / "game"), "new");
    EXPECT_FALSE(fs::exists(folder / "game.new"));

    // A missing source changes nothing.
    EXPECT_FALSE(ReplaceFileDurably((folder / "none").c_str(), (folder / "game").c_str()));
    EXPECT_EQ(Read(folder / "game"), "new");
    EXPECT_FALSE(ReplaceFileDurably("", (folder / "game").c_str()));
}

TEST(DurableFile, PrivateFilesAreTheOwnersAlone)
{
    const fs::path path = fs::current_path() / "secret.key";
    Write(path, "an older, readable file");
    // Starting at 0644 makes the last check prove that an existing file is narrowed to 0600.
    fs::permissions(path, fs::perms(0644));
    ASSERT_TRUE(WritePrivateFile(path.c_str(), "key", 3));
    EXPECT_EQ(Read(path), "key");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
