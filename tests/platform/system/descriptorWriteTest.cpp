#include "platform/system/descriptorWrite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

TEST(DescriptorWrite, AWriteLargerThanAPipeHoldsArrivesWholeAndInOrder)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Sixteen times what a pipe holds at once, so the bytes go through in
    // many pieces while the other end drains them.
    std::vector<unsigned char> sent(1 << 20);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<unsigned char>(i * 7 + i / 251);
    std::vector<unsigned char> received;
    std::thread reader(
        [&]
        {
            unsigned char block[1000];
            ssize_t got;
            while ((got = read(ends[0], block, sizeof(block))) > 0)
                received.insert(received.end(), block, block + got);
        });
    const bool written = WriteAllToDescriptor(ends[1], sent.data(), sent.size());
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_TRUE(written);
    EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
}

TEST(DescriptorWrite, RefusalsSayWhy)
{
    const int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    int error = 0;
    EXPECT_FALSE(WriteAllToDescriptor(readOnly, "x", 1, &error));
    EXPECT_EQ(error, EBADF);
    EXPECT_FALSE(WriteAllToDescriptor(readOnly, "x", 1)) << "the error is optional";
    // Nothing to write is done at once, whatever the descriptor.
    error = 0;
    EXPECT_TRUE(WriteAllToDescriptor(readOnly, nullptr, 0, &error));
    EXPECT_EQ(error, 0);
    close(readOnly);
}
