#include "tools/content/contentFiles.h"

#include "platform/storage/storage.h"
#include "support/scratchGameFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
using ContentFiles::OutputFile;

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch game folder that leaves the storage root as the test had it.
std::filesystem::path ScratchFolder()
{
    const std::string root = GetStorage()->GetRoot();
    const std::filesystem::path folder = MakeScratchGameFolder("game") / "game";
    GetStorage()->SetRoot(root.c_str());
    return folder;
}
} // namespace

// Files land under the game folder with their folders made; a file that
// cannot be written, or that its generator left empty, stops the writing
// with the file's name, and the files before it stay written.
TEST(ContentFiles, WritesEveryFileAndStopsAtTheFirstThatFails)
{
    const std::filesystem::path folder = ScratchFolder();
    std::string error;
    ASSERT_TRUE(ContentFiles::WriteOutputFiles(
        folder, {{"a/b/c.txt", ContentFiles::TextBytes("deep")}, {"top.txt", ContentFiles::TextBytes("top")}}, error))
        << error;
    EXPECT_EQ(ReadText(folder / "a/b/c.txt"), "deep");
    EXPECT_EQ(ReadText(folder / "top.txt"), "top");

    const struct
    {
        OutputFile failing;
        const char* message;
    } cases[] = {
        {{"empty.dds", {}}, "nothing made for empty.dds"},
        // A file in the way of a folder.
        {{"top.txt/inside.txt", ContentFiles::TextBytes("x")}, "cannot write "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.failing.mPath);
        error.clear();
        const std::vector<OutputFile> files = {{"before.txt", ContentFiles::TextBytes("before")},
                                               c.failing,
                                               {"after.txt", ContentFiles::TextBytes("after")}};
        std::filesystem::remove(folder / "after.txt");
        EXPECT_FALSE(ContentFiles::WriteOutputFiles(folder, files, error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_NE(error.find(c.failing.mPath), std::string::npos) << error;
        EXPECT_EQ(ReadText(folder / "before.txt"), "before");
        EXPECT_FALSE(std::filesystem::exists(folder / "after.txt"));
    }
}

// The command line of a tool: a wrong one is refused with 2 before anything
// is made, a failure to make or write is 1, and success writes the files.
TEST(ContentFiles, RunContentToolChecksItsCommandLineAndTellsFailures)
{
    const std::filesystem::path folder = ScratchFolder();
    std::string folderText = folder.string();
    char tool[] = "makeTest";
    char* good[] = {tool, folderText.data()};
    char* none[] = {tool};
    int made = 0;
    auto make = [&](std::vector<OutputFile> result, bool ok)
    {
        return [&made, result, ok](const std::filesystem::path&, std::vector<OutputFile>& files, std::string& error)
        {
            ++made;
            files = result;
            if (!ok)
                error = "broken";
            return ok;
        };
    };
    const std::vector<OutputFile> one = {{"made/one.txt", ContentFiles::TextBytes("one")}};

    EXPECT_EQ(ContentFiles::RunContentTool(1, none, "makeTest", "one file", make(one, true)), 2);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(ContentFiles::RunContentTool(2, good, "makeTest", "one file", make(one, false)), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "made/one.txt"));
    EXPECT_EQ(ContentFiles::RunContentTool(2, good, "makeTest", "nothing", make({{"made/empty.txt", {}}}, true)), 1);
    EXPECT_EQ(ContentFiles::RunContentTool(2, good, "makeTest", "one file", make(one, true)), 0);
    EXPECT_EQ(ReadText(folder / "made/one.txt"), "one");
}
