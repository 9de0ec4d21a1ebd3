#include "creatures/skillIcons.h"
#include "platform/graphics/ddsImage.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The shipped sheet has an icon at every numbered cell: framed (a lit upper
// left edge against the dark gap beside it) and unlike the icon of any other
// number, so that no two skills or effects look the same.
TEST(ShippedIconSheet, EveryNumberedCellHoldsAFramedIconOfItsOwn)
{
    std::ifstream file(std::string(MIRELUNE_TEST_GAME_DIR) + "/system/textures/icons.dds", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DdsImage image;
    std::string error;
    ASSERT_TRUE(ParseDds(bytes.data(), bytes.size(), image, error)) << error;
    ASSERT_EQ(image.mWidth, unsigned(kSkillIconSheetSize));
    ASSERT_EQ(image.mHeight, unsigned(kSkillIconSheetSize));
    std::vector<uint32_t> pixels(size_t(image.mWidth) * image.mHeight);
    DecodeToArgb(image.mFormat, image.mWidth, image.mHeight, image.mLevels[0].data(), pixels.data());
    auto at = [&](int x, int y) { return pixels[size_t(y) * image.mWidth + size_t(x)]; };
    auto brightness = [](uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };

    std::map<std::vector<uint32_t>, int> seen;
    for (const SkillIconName* e = kSkillIconNames; e->name != nullptr; ++e)
    {
        const int index = e->number - 1;
        const int x = (index % kSkillIconsPerRow) * kSkillIconPitch;
        const int y = (index / kSkillIconsPerRow) * kSkillIconPitch;
        EXPECT_GT(brightness(at(x + 8, y + 1)), 150) << e->name << ": no frame at the cell's top";
        if (x > 0)
        {
            EXPECT_LT(brightness(at(x - 2, y + 24)), 60) << e->name << ": no gap before the cell";
        }
        // A coarse print of the icon: every eighth pixel inside the frame.
        std::vector<uint32_t> print;
        for (int py = 4; py < kSkillIconSize - 4; py += 8)
            for (int px = 4; px < kSkillIconSize - 4; px += 8)
                print.push_back(at(x + px, y + py) & 0xF0F0F0);
        const auto [place, added] = seen.emplace(print, e->number);
        EXPECT_TRUE(added || place->second == e->number) << e->name << " looks like icon " << place->second;
    }
}
