#include "creatures/skillIcons.h"

#include "util/string.h"

namespace
{
struct SkillIconCell
{
    const char* name;
    float x;
    float y;
};

// The in-game interface's table of icon cells; it is filled with the skill
// catalogue's icons. Names are lower case. The table ends with an empty row.
const SkillIconCell kSkillIconCells[] = {
    // The Reaver's skills: the sheet's cells 16 to 25.
    {"gash", 0.0f, 0.25f},
    {"focusattack", 0.125f, 0.25f},
    {"boneblades", 0.25f, 0.25f},
    {"flurry", 0.375f, 0.25f},
    {"whirlwind", 0.5f, 0.25f},
    {"bonearmor", 0.625f, 0.25f},
    {"metabolism", 0.75f, 0.25f},
    {"sprint", 0.875f, 0.25f},
    {"telekinetichold", 0.0f, 0.375f},
    {"telekineticpush", 0.125f, 0.375f},
    {nullptr, 0.0f, 0.0f},
};
} // namespace

Vector2 GetSkillIconRect(const char* name)
{
    if (name != nullptr)
    {
        for (const SkillIconCell* cell = kSkillIconCells; cell->name != nullptr; ++cell)
        {
            if (String::TextEqualsNoCase(name, cell->name))
            {
                return Vector2(cell->x, cell->y);
            }
        }
    }
    return Vector2(0.0f, 0.0f);
}
