#include <gtest/gtest.h>

#include <chrono>

#include "launcher/stdioFile.h"
#include "launcherTestFiles.h"

TEST(StdioFile, CountsItsPositionAndSeeksInEveryMode)
{
    auto folder = MakeTestFolder("stdioFile");
    const auto path = folder / "data";
    WriteBytes(path, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A});

    StdioFile file(path.c_str(), "rb");
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.ReadU16(), 0x0201u);
    EXPECT_EQ(file.GetPosition(), 2u);
    // Taking the size does not move the read point.
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.ReadU32(), 0x06050403u);

    struct Case
    {
        uint32_t offset;
        int mode;
        uint32_t position;
        uint8_t next;
    } cases[] = {
        {1, 0, 1, 0x02}, // from the start
        {3, 1, 5, 0x06}, // forward from 2 (after the byte read)
        {4, 2, 2, 0x03}, // back from 6
        {2, 3, 8, 0x09}, // from the end
        {0, 7, 9, 0x0A}, // an unknown mode does nothing
    };
    for (const Case& c : cases)
    {
        file.Seek(c.offset, c.mode);
        EXPECT_EQ(file.GetPosition(), c.position) << "mode " << c.mode;
        EXPECT_EQ(file.ReadU8(), c.next) << "mode " << c.mode;
    }
    // A read past the end still moves the counted position, and says how
    // little came.
    unsigned char buffer[8];
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_EQ(file.GetPosition(), 18u);

    // The modification time is the file's, in seconds since 1970.
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1600000000))));
    EXPECT_EQ(file.GetModificationTime(), 1600000000u);

    StdioFile missing((folder / "absent").c_str(), "rb");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetSize(), -1);
    EXPECT_EQ(missing.GetModificationTime(), 0xFFFFFFFFu);
}
