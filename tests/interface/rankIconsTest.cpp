#include "interface/rankIcons.h"

#include "platform/gui/rect.h"

#include <gtest/gtest.h>

// Experience to the pixel corner of its rank cell: the rank edges, the
// start of each row and the top rank's own cell.
TEST(RankIcons, ExperienceMapsToItsRankCell)
{
    const struct
    {
        uint32_t experience;
        float x;
        float y;
    } cases[] = {
        {5000, 694, 358},   {9999, 694, 358},   {10000, 710, 358},   {65000, 790, 358},       {84999, 790, 358},
        {85000, 678, 342},  {105000, 694, 342}, {291000, 790, 342},  {337000, 678, 326},      {773000, 790, 326},
        {858000, 678, 310}, {999999, 678, 310}, {1000000, 808, 326}, {0xFFFFFFFFu, 808, 326},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.experience);
        const Rect cell = GetRankIconRect(c.experience);
        EXPECT_FLOAT_EQ(cell.left * 1024.0f, c.x);
        EXPECT_FLOAT_EQ(cell.top * 1024.0f, c.y);
        EXPECT_FLOAT_EQ((cell.right - cell.left) * 1024.0f, 16.0f);
        EXPECT_FLOAT_EQ((cell.bottom - cell.top) * 1024.0f, 16.0f);
    }
    // Below the first rank there is no icon at all.
    for (uint32_t experience : {0u, 4999u})
    {
        const Rect none = GetRankIconRect(experience);
        EXPECT_EQ(none.left, 0.0f);
        EXPECT_EQ(none.top, 0.0f);
        EXPECT_EQ(none.right, 0.0f);
        EXPECT_EQ(none.bottom, 0.0f);
    }
}
