#include "platform/socket/byteBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ByteBuffer, GrowthByMode)
{
    struct Case
    {
        uint32_t growMode;
        uint32_t growStep;
        uint32_t appended;
        uint32_t capacity;
    };
    // Capacity 8 and length 3 before each append.
    const Case cases[] = {
        {3, 0, 5, 13},  // 3 + 5 is not below 8: exactly what is needed
        {1, 0, 5, 16},  // twice the capacity
        {0, 4, 5, 13},  // capacity + step would be less than needed
        {0, 16, 5, 16}, // capacity below the step: twice the capacity
        {2, 10, 5, 18}, // capacity + step
        {7, 10, 5, 13}, // unknown modes grow exactly
        {1, 0, 4, 8},   // 3 + 4 is below 8: copied in place
    };
    for (const Case& c : cases)
    {
        ByteBuffer buffer;
        buffer.Append("abc", 3);
        ASSERT_TRUE(buffer.Reserve(5));
        ASSERT_EQ(buffer.GetCapacity(), 8u);
        buffer.mGrowMode = c.growMode;
        buffer.mGrowStep = c.growStep;
        ASSERT_TRUE(buffer.Append("12345", c.appended));
        EXPECT_EQ(buffer.GetCapacity(), c.capacity) << "mode " << c.growMode << " step " << c.growStep;
        EXPECT_EQ(buffer.GetLength(), 3 + c.appended);
        EXPECT_EQ(std::memcmp(buffer.GetData(), "abc12345", 3 + c.appended), 0);
    }
}

TEST(ByteBuffer, AssignmentCopiesBytesAndModes)
{
    ByteBuffer source;
    source.mGrowMode = 1;
    source.Append("hello", 5);
    source.mGrowStep = 7;
    ByteBuffer copy;
    copy.Append("something longer", 16);
    copy = source;
    EXPECT_EQ(copy.GetLength(), 5u);
    EXPECT_EQ(std::memcmp(copy.GetData(), "hello", 5), 0);
    EXPECT_EQ(copy.mGrowMode, 1u);
    EXPECT_EQ(copy.mGrowStep, 7u);
    ByteBuffer empty;
    copy = empty;
    EXPECT_EQ(copy.GetLength(), 0u);
}

TEST(ByteBuffer, RefusesSizesBeyond32Bits)
{
    ByteBuffer buffer;
    buffer.Append("ab", 2);
    EXPECT_FALSE(buffer.Append("x", UINT32_MAX));
    EXPECT_EQ(buffer.GetLength(), 2u);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "ab", 2), 0);
}
