/*
 * Runs the file helpers against real files and compares the results with what std::filesystem
 * sees. The FileTest fixture gives each of its tests an empty folder below the working directory,
 * and Path names files inside it. Files and Directories copy a listing into vectors, so that
 * content and order are checked together. Pattern matching and name sorting work on plain strings
 * and need no folder.
 */
#include "util/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The folder is named after the running test and emptied before it, so leftovers of an earlier run
// cannot change a listing or make a missing file exist. Nothing removes it afterwards.
class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = std::string("files_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    std::string Path(const char* name) const { return mFolder + "/" + name; }
    std::string mFolder;
};

std::vector<std::string> Files(const DirectoryListing& listing)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < listing.GetNumFiles(); ++i)
        names.push_back(listing.GetFile(i));
    return names;
}

std::vector<std::string> Directories(const DirectoryListing& listing)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < listing.GetNumDirectories(); ++i)
        names.push_back(listing.GetDirectory(i));
    return names;
}
} // namespace

TEST_F(FileTest, BackslashPathsReachTheRealFolders)
{
    const std::string folder = mFolder + "\\sub";
    EXPECT_TRUE(MakeDirectory(folder.c_str()));
    EXPECT_FALSE(MakeDirectory(folder.c_str())); // already there
    // Checked with a forward slash through std::filesystem: where a backslash is an ordinary
    // character in names, an unconverted path would have made one oddly named folder instead.
    EXPECT_TRUE(fs::is_directory(mFolder + "/sub"));

    const std::string file = folder + "\\a.txt";
    EXPECT_TRUE(WriteTextFile(file.c_str(), "one"));
    EXPECT_TRUE(AppendTextToFile(file.c_str(), " two"));
    EXPECT_TRUE(fs::exists(mFolder + "/sub/a.txt"));
    EXPECT_EQ(GetFileSize(file.c_str()), 7u);
    // The caller owns the returned text and frees it with delete[], hence the array form of
    // unique_ptr.
    std::unique_ptr<char[]> text(ReadTextFile(file.c_str()));
    EXPECT_STREQ(text.get(), "one two");

    // The zero in the middle shows that the length argument decides how much is written, not a
    // terminator.
    const unsigned char bytes[] = {1, 0, 2};
    EXPECT_TRUE(WriteBinaryFile(Path("b.bin").c_str(), bytes, 3));
    EXPECT_EQ(GetFileSize(Path("b.bin").c_str()), 3u);
}

TEST_F(FileTest, MissingFilesReadEmpty)
{
    std::unique_ptr<char[]> text(ReadTextFile(Path("missing.txt").c_str()));
    // A missing file reads as an allocated empty string, not null; its size and time are 0, so
    // these calls alone do not tell it from an empty file.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "");
    EXPECT_EQ(GetFileSize(Path("missing.txt").c_str()), 0u);
    EXPECT_EQ(GetFileModificationTime(Path("missing.txt").c_str()), 0u);
    EXPECT_FALSE(WriteTextFile(Path("no/such/folder.txt").c_str(), "x"));
}

TEST_F(FileTest, OutdatedTargets)
{
    const std::string target = Path("target"), source = Path("source"), second = Path("second");
    const std::string missing = Path("missing");
    std::ofstream(target) << "t";
    std::ofstream(source) << "s";
    std::ofstream(second) << "2";
    const auto now = fs::file_time_type::clock::now();
    // The times are set by hand because files written one after another may get equal stamps. From
    // oldest to newest they are source, target, second.
    fs::last_write_time(target, now - std::chrono::hours(2));
    fs::last_write_time(source, now - std::chrono::hours(3));
    fs::last_write_time(second, now - std::chrono::hours(1));

    // Unix times of the real file system.
    const long long expected = std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::file_clock::to_sys(now - std::chrono::hours(2)).time_since_epoch())
                                   .count();
    // The file clock may count from another epoch, so the expected time is converted to system
    // time and cut to whole seconds.
    EXPECT_EQ(GetFileModificationTime(target.c_str()), static_cast<unsigned>(expected));

    EXPECT_FALSE(IsFileOutdated(target.c_str(), source.c_str(), nullptr));
    // One source newer than the target is enough, even if the other is older.
    EXPECT_TRUE(IsFileOutdated(target.c_str(), source.c_str(), second.c_str()));
    // A missing source never makes an existing target outdated; a missing target is outdated only
    // if some source exists to build it from.
    EXPECT_FALSE(IsFileOutdated(target.c_str(), missing.c_str(), nullptr));
    EXPECT_TRUE(IsFileOutdated(missing.c_str(), source.c_str(), nullptr));
    EXPECT_FALSE(IsFileOutdated(missing.c_str(), missing.c_str(), missing.c_str()));
}

TEST_F(FileTest, ListingSeparatesAndSortsWithoutCase)
{
    // Mixed case on purpose: sorting by byte value would put "B.txt" before "a.txt" and "Zeta"
    // before "alpha".
    for (const char* name : {"B.txt", "a.txt", "c.XML", "noDot", "d.xml"})
        std::ofstream(Path(name)) << "x";
    fs::create_directories(Path("Zeta"));
    fs::create_directories(Path("alpha"));
    fs::create_directories(Path("beta.d"));

    DirectoryListing all((mFolder + "\\*").c_str());
    EXPECT_EQ(all.GetError(), 0);
    EXPECT_EQ(Files(all), (std::vector<std::string>{"a.txt", "B.txt", "c.XML", "d.xml", "noDot"}));
    EXPECT_EQ(Directories(all), (std::vector<std::string>{".", "..", "alpha", "beta.d", "Zeta"}));

    // The pattern filters directories too, so even "." and ".." drop out here.
    DirectoryListing xml((mFolder + "/*.xml").c_str());
    EXPECT_EQ(Files(xml), (std::vector<std::string>{"c.XML", "d.xml"}));
    EXPECT_EQ(Directories(xml), (std::vector<std::string>{}));

    // A pattern ending in a dot selects names without one: "beta.d" is left out, while "." and
    // ".." still match.
    DirectoryListing noDot((mFolder + "/*.").c_str());
    EXPECT_EQ(Files(noDot), (std::vector<std::string>{"noDot"}));
    EXPECT_EQ(Directories(noDot), (std::vector<std::string>{".", "..", "alpha", "Zeta"}));

    DirectoryListing missing((mFolder + "/nothing/*").c_str());
    EXPECT_NE(missing.GetError(), 0);
    EXPECT_EQ(missing.GetNumFiles() + missing.GetNumDirectories(), 0u);
}

TEST(FileNames, PatternMatchTable)
{
    // The pattern has to cover the whole name, so "*.xml" refuses "a.xml.bak", and a "?" must
    // stand for a character. "*.*" also takes names without a dot.
    const struct
    {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything.x", true},
        {"*.*", "noDot", true},
        {"*.xml", "A.XML", true},
        {"*.xml", "a.xml.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.", "noDot", true},
        {"*.", "has.dot", false},
        {"l*_*.cmp", "Lamp_01.cmp", true},
        {"", "x", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(MatchFileNamePattern(c.pattern, c.name), c.match);
    }

    char a[] = "b", b[] = "A", c[] = "a", d[] = "C";
    char* names[] = {a, b, c, d};
    // By byte value the order would be A, C, a, b; without case C comes last.
    SortNamesNoCase(names, 4);
    // "A" and "a" are equal without case and keep their order.
    EXPECT_STREQ(names[0], "A");
    EXPECT_STREQ(names[1], "a");
    EXPECT_STREQ(names[2], "b");
    EXPECT_STREQ(names[3], "C");
}
