#pragma once

#include "util/math/vector2.h"

// The icon sheet "system/textures/icons.dds" is 512 x 512 pixels: 48 x 48
// icons on a 51-pixel pitch, 10 to a row, numbered from 1 at the top left.
constexpr int kSkillIconSheetSize = 512;
constexpr int kSkillIconPitch = 51;
constexpr int kSkillIconSize = 48;
constexpr int kSkillIconsPerRow = 10;

// A cell of the icon sheet in texture coordinates (0..1).
struct SkillIconBounds
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// The icon number of a skill, action or effect name, compared in lower case;
// 0 for a name the sheet has no icon for.
int GetSkillIconNumber(const char* name);
// The cell of an icon number; number 0 shares the cell of number 1.
SkillIconBounds GetSkillIconCellBounds(int number);
// The cell of a name (unknown names give the sheet's first cell).
SkillIconBounds GetSkillIconBounds(const char* name);

// The normalised top left corner (x, y) of a name's cell.
Vector2 GetSkillIconRect(const char* name);

// Every name the sheet has an icon for, ending with a null entry; the
// content tool draws the sheet from it.
struct SkillIconName
{
    const char* name;
    int number;
};
extern const SkillIconName kSkillIconNames[];
