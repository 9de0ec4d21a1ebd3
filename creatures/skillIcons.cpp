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
    // The Templar's: cells 1 to 10 of the sheet.
    {"angelicarc", 0.125f, 0.0f},
    {"bash", 0.25f, 0.0f},
    {"blessedstrike", 0.375f, 0.0f},
    {"cure", 0.5f, 0.0f},
    {"divineshield", 0.625f, 0.0f},
    {"heal", 0.75f, 0.0f},
    {"revive", 0.875f, 0.0f},
    {"angelicarmor", 0.0f, 0.125f},
    {"heroism", 0.125f, 0.125f},
    {"inspiredresurgance", 0.25f, 0.125f},
    // The Shadowblade's: cells 40 to 49 of the sheet.
    {"backstab", 0.0f, 0.625f},
    {"daggerstrike", 0.125f, 0.625f},
    {"hamstring", 0.25f, 0.625f},
    {"poisonedstrike", 0.375f, 0.625f},
    {"nervepoison", 0.5f, 0.625f},
    {"paralyzingpoison", 0.625f, 0.625f},
    {"shadowmeld", 0.75f, 0.625f},
    {"shadowstep", 0.875f, 0.625f},
    {"counterblow", 0.0f, 0.75f},
    {"veilofdarkness", 0.125f, 0.75f},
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
