/*
 * Runs a content generator twice and compares the two sets of files in memory, then writes the
 * first set to a scratch folder and compares what is read back, and last compares it with the
 * committed game folder. The checks before the loop stop the function, because the loop indexes
 * both sets with one counter.
 */
#include "support/committedContent.h"

#include "platform/storage/storage.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as no bytes, so a missing file shows up as a difference
    // from any file with content.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

void ExpectSameTwiceAndCommitted(const std::function<std::vector<ContentFiles::OutputFile>()>& make, const char* tool)
{
    const std::vector<ContentFiles::OutputFile> first = make();
    const std::vector<ContentFiles::OutputFile> second = make();
    ASSERT_FALSE(first.empty()) << tool << " makes nothing";
    ASSERT_EQ(first.size(), second.size()) << tool << " makes another number of files the second time";

    // Written the way the tool writes them, into a folder of this test's own;
    // the storage root the test had is kept.
    const std::string root = GetStorage()->GetRoot();
    const std::filesystem::path folder = MakeScratchGameFolder("written") / "written";
    GetStorage()->SetRoot(root.c_str());
    std::string error;
    ASSERT_TRUE(ContentFiles::WriteOutputFiles(folder, first, error)) << tool << ": " << error;

    const std::filesystem::path committed = MIRELUNE_TEST_GAME_DIR;
    for (size_t i = 0; i < first.size(); ++i)
    {
        const ContentFiles::OutputFile& file = first[i];
        ASSERT_EQ(file.mPath, second[i].mPath) << tool << " makes its files in another order the second time";
        // Comparing inside EXPECT_TRUE keeps the file's bytes out of the failure message.
        EXPECT_TRUE(file.mBytes == second[i].mBytes) << file.mPath << " differs between two runs of " << tool;
        EXPECT_TRUE(ReadBytes(folder / file.mPath) == file.mBytes) << file.mPath << " does not read back as written";
        EXPECT_TRUE(ReadBytes(committed / file.mPath) == file.mBytes)
            << file.mPath << " is not what " << tool << " makes: run it on game/ and commit the result";
    }
}
