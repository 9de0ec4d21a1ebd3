/*
 * Tests file access below a root folder: names are matched without regard to case or kind of
 * separator, paths that lead outside are refused, and files are read, written and listed. Each
 * test builds a small folder tree, makes it the root of the one storage that GetStorage hands out,
 * and works through relative paths. Since that root is shared state, it is set before each test
 * and reset afterwards. The comparison and hash of file names are tested without any files.
 */
#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A small game folder of its own per test, with names in mixed case.
class StorageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Named after the running test, so tests do not meet in one folder; what an earlier run
        // left there is removed first.
        mRoot = fs::absolute(std::string("storage_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "system" / "Textures");
        fs::create_directories(mRoot / "levels" / "Arena");
        Write("system/settings.xml", "<settings/>");
        Write("system/Textures/Gui.dds", "DDS ");
        Write("levels/Arena/world.xml", "<world/>");
        // The length is given because the text contains zero bytes, at which a string built from
        // the literal alone would end.
        Write("numbers.bin", std::string("\x01\x02\x03\x04\xff\x00\x00\x80\x7f", 9));
        GetStorage()->SetRoot(mRoot.c_str());
    }
    void TearDown() override { GetStorage()->SetRoot(""); }

    void Write(const std::string& path, const std::string& content)
    {
        std::ofstream file(mRoot / path, std::ios::binary);
        file << content;
    }

    // Returns the whole file, or a marker when it cannot be opened, so that a missing file differs
    // from an empty one.
    std::string ReadAll(const char* path)
    {
        std::unique_ptr<File> file(GetStorage()->OpenFile(path, "rb"));
        if (!file)
            return "<null>";
        std::string text(file->Size(), '\0');
        file->Read(text.data(), unsigned(text.size()));
        return text;
    }

    fs::path mRoot;
};
} // namespace

TEST_F(StorageTest, NamesMatchWithoutCaseAndWithEitherSeparator)
{
    EXPECT_EQ(ReadAll("System\\Settings.XML"), "<settings/>");
    EXPECT_EQ(ReadAll("system/settings.xml"), "<settings/>");
    EXPECT_EQ(ReadAll("SYSTEM/textures\\GUI.DDS"), "DDS ");
    EXPECT_EQ(ReadAll("levels//arena/./WORLD.xml"), "<world/>");
    EXPECT_EQ(ReadAll("levels/arena/../Arena/world.xml"), "<world/>");
    EXPECT_TRUE(GetStorage()->Exists("LEVELS\\ARENA\\WORLD.XML"));
    EXPECT_FALSE(GetStorage()->Exists("levels/arena/missing.xml"));
    EXPECT_FALSE(GetStorage()->Exists("levels/arena")); // a folder is not a file
    EXPECT_EQ(ReadAll("missing/settings.xml"), "<null>");
}

TEST_F(StorageTest, FolderChangesAreSeenAfterAnOtherCaseLookup)
{
    EXPECT_EQ(ReadAll("SYSTEM/SETTINGS.XML"), "<settings/>"); // the folder's names are now known
    // Where the file system tells case apart, the spelling remembered from the first lookup no
    // longer exists. The storage has to notice this and look at the folder again.
    fs::rename(mRoot / "system" / "settings.xml", mRoot / "system" / "Settings.Xml");
    Write("system/added.xml", "<added/>");
    EXPECT_EQ(ReadAll("SYSTEM/SETTINGS.XML"), "<settings/>");
    EXPECT_EQ(ReadAll("System/ADDED.xml"), "<added/>");
    fs::remove(mRoot / "system" / "added.xml");
    EXPECT_FALSE(GetStorage()->Exists("System/ADDED.xml"));
}

TEST_F(StorageTest, PathsOutsideTheGameFolderAreRefused)
{
    // A file beside the game folder that a climbing path would reach.
    std::ofstream(mRoot.parent_path() / "x") << "outside";
    // These climb out directly or after entering a folder, start at the file system's root, or
    // name a drive, with either separator. "a/../../x" enters one folder and leaves two, so it
    // ends beside the root.
    for (const char* path :
         {"../x", "/etc/passwd", "a/../../x", "\\etc\\passwd", "..\\x", "system/../../x", "C:\\x", "c:x", ".."})
    {
        EXPECT_EQ(GetStorage()->OpenFile(path, "rb"), nullptr) << path;
        EXPECT_FALSE(GetStorage()->Exists(path)) << path;
        EXPECT_EQ(GetStorage()->OpenFile(path, "wb"), nullptr) << path;
        EXPECT_EQ(GetStorage()->OpenDirectory(path), nullptr) << path;
    }
    EXPECT_EQ(GetStorage()->OpenFile(nullptr, "rb"), nullptr);
    // The file exists, so it is the unknown mode that is refused.
    EXPECT_EQ(GetStorage()->OpenFile("system/settings.xml", "x"), nullptr);
}

TEST_F(StorageTest, WritingReplacesTheFileOfAnyCase)
{
    {
        // The inner block closes the file before it is read back, so buffered bytes cannot be
        // missing.
        std::unique_ptr<File> file(GetStorage()->OpenFile("SYSTEM\\SETTINGS.XML", "wb"));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Write("<new/>", 6), 6u);
    }
    EXPECT_EQ(ReadAll("system/settings.xml"), "<new/>");
    // On a file system that tells case apart, this would find a second file created under the
    // requested spelling.
    EXPECT_FALSE(fs::exists(mRoot / "system" / "SETTINGS.XML"));
    {
        // The root has no such file, only the system folder does, so a new one is created with the
        // spelling given.
        std::unique_ptr<File> file(GetStorage()->OpenFile("Settings.xml", "wb"));
        ASSERT_TRUE(file);
        file->Write("user", 4);
    }
    EXPECT_TRUE(fs::exists(mRoot / "Settings.xml"));
}

TEST_F(StorageTest, ReadsSeeksAndSizes)
{
    std::unique_ptr<File> file(GetStorage()->OpenFile("numbers.bin", "rb"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 9u);
    // The lowest byte comes first: 01 02 03 04 gives 0x04030201, and ff 00 00 80 gives 0x800000ff.
    EXPECT_EQ(file->ReadUInt(), 0x04030201u);
    EXPECT_EQ(file->ReadUInt(), 0x800000ffu);
    EXPECT_EQ(file->Position(), 8u);
    EXPECT_EQ(file->ReadByte(), 0x7f);

    // Reading past the end gives what is there and zeros for the rest.
    unsigned char buffer[4] = {9, 9, 9, 9};
    // Origin 3 counts from the end, so -2 leads to 9 - 2 = 7. Origins 0 and 1, used below, count
    // from the start and from the current position.
    EXPECT_TRUE(file->Seek(-2, 3));
    EXPECT_EQ(file->Read(buffer, 4), 2u);
    EXPECT_EQ(buffer[0], 0x80);
    EXPECT_EQ(buffer[1], 0x7f);
    EXPECT_EQ(buffer[2], 0);
    EXPECT_EQ(buffer[3], 0);
    // At the end ReadByte gives 0, which looks the same as a zero in the file; a caller that must
    // know compares Position with Size.
    EXPECT_EQ(file->ReadByte(), 0);

    EXPECT_TRUE(file->Seek(2, 0));
    EXPECT_TRUE(file->Seek(1, 1));
    EXPECT_EQ(file->ReadByte(), 0x04);
    EXPECT_FALSE(file->Seek(-100, 0));
    EXPECT_FALSE(file->Seek(0, 7));
}

TEST_F(StorageTest, DirectoryListingIsSortedWithoutCase)
{
    Write("system/alpha.xml", "");
    Write("system/Beta.xml", "");
    std::unique_ptr<FileNameCollection> names(GetStorage()->OpenDirectory("SYSTEM"));
    ASSERT_TRUE(names);
    std::vector<std::string> listed;
    for (unsigned i = 0; i < names->GetCount(); ++i)
        listed.push_back(names->GetName(i));
    // Sorting by character codes would put Beta and Textures before alpha. Folders are listed
    // among the files.
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha.xml", "Beta.xml", "settings.xml", "Textures"}));
    EXPECT_TRUE(names->IsDirectory(3));
    EXPECT_FALSE(names->IsDirectory(0));
    // An index past the end gives an empty text and not null.
    EXPECT_STREQ(names->GetName(99), "");
    EXPECT_EQ(GetStorage()->OpenDirectory("nothing"), nullptr);
}

TEST(FileNames, HashAndCompareIgnoreCaseAndSeparators)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"System\\Textures\\Gui.dds", "system/textures/gui.dds", true},
        {"data//a.xml", "data/./a.xml", true},
        {"data/x/../a.xml", "data/a.xml", true},
        {"data/a.xml", "data/b.xml", false},
        {"data/a.xml", "dat/aa.xml", false},
        {"", "", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FileNameCompare(c.a, c.b), c.same) << c.a << " " << c.b;
        if (c.same)
        {
            EXPECT_EQ(FileNameTo32BitHash(c.a), FileNameTo32BitHash(c.b)) << c.a;
        }
    }
    EXPECT_NE(FileNameTo32BitHash("data/a.xml"), FileNameTo32BitHash("data/b.xml"));
}

TEST_F(StorageTest, ManyThreadsOpenFilesAtOnce)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 200; ++i)
                {
                    // The spelling differs from the one on disk, so all 1600 opens have to search
                    // for the name while other threads do the same.
                    std::unique_ptr<File> file(GetStorage()->OpenFile("SYSTEM\\textures\\gui.DDS", "rb"));
                    // The four bytes "DDS " read lowest first are 44 44 53 20, hence 0x20534444.
                    if (!file || file->ReadUInt() != 0x20534444u)
                        ++failures;
                }
            });
    // All threads must be done before the count is read and before TearDown changes the root they
    // use.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}
