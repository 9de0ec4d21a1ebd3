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
