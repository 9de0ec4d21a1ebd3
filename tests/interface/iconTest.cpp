/*
 * Checks how a skill name becomes a cell of the icon sheet, and how that cell ends up as texture
 * coordinates on an image. Names are looked up to a number counted from 1, and the number gives
 * the column and row. Cells are 48 pixels wide, spaced 51 apart on a 512 pixel sheet.
 */
#include "creatures/skillIcons.h"
#include "graphics/textureRect.h"
#include "interface/iconCells.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(SkillIcons, CellsOfNames)
{
    struct Case
    {
        const char* name;
        int column;
        int row;
    };
    // Heal and the lower-case heal below must find the same icon, number 6 in column 5. Two names
    // may share a cell, and unknown or empty names fall back to the top left one.
    const Case cases[] = {
        {"Heal", 5, 0},       {"bleed", 9, 9},          {"stun", 7, 8},          {"ANGELICARC", 0, 0},
        {"poison", 1, 2},     {"poisonedstrike", 1, 2}, {"etheralform", 4, 3},   {"nethergateexit", 0, 5},
        {"suppressed", 4, 6}, {"wisdom", 3, 7},         {"no such skill", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        const SkillIconBounds b = GetSkillIconBounds(c.name);
        EXPECT_FLOAT_EQ(b.left, 51.0f * c.column / 512.0f) << c.name;
        EXPECT_FLOAT_EQ(b.top, 51.0f * c.row / 512.0f) << c.name;
        EXPECT_FLOAT_EQ(b.right, (51.0f * c.column + 48.0f) / 512.0f) << c.name;
        EXPECT_FLOAT_EQ(b.bottom, (51.0f * c.row + 48.0f) / 512.0f) << c.name;
    }
    EXPECT_EQ(GetSkillIconNumber(nullptr), 0);
    EXPECT_EQ(GetSkillIconNumber("heal"), 6);
    // The action base builds its icon from the top left corner.
    EXPECT_FLOAT_EQ(GetSkillIconRect("heal").x, 255.0f / 512.0f);
}

TEST(SkillIcons, EveryNameIsListedOnceAndLiesOnTheSheet)
{
    std::set<std::string> names;
    int count = 0;
    for (const SkillIconName* e = kSkillIconNames; e->name != nullptr; ++e, ++count)
    {
        EXPECT_TRUE(names.insert(e->name).second) << "twice: " << e->name;
        EXPECT_EQ(GetSkillIconNumber(e->name), e->number) << e->name;
        const SkillIconBounds b = GetSkillIconCellBounds(e->number);
        // A cell in column 9 ends at 51 * 9 + 48 = 507 and fits; column 10 would end at 558.
        EXPECT_LE(b.right, 1.0f) << e->name;
        EXPECT_LE(b.bottom, 1.0f) << e->name;
    }
    // Adding or removing a name means changing this count.
    EXPECT_EQ(count, 88);
}

TEST(SkillIcons, ImagesTakeTheCellOfANameOrANumber)
{
    TextureRect image;
    SetSkillIcon(image, "stun");
    EXPECT_FLOAT_EQ(image.mLeft, 357.0f / 512.0f);
    EXPECT_FLOAT_EQ(image.mBottom, 456.0f / 512.0f);
    // Without a texture a pixel cell cannot be set.
    TextureRect empty;
    SetIconCell(empty, 3);
    EXPECT_FLOAT_EQ(empty.mLeft, 0.0f);
}
