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
    // The Witch's skills: cells 20 to 29 of the sheet (28 is kept for the gate).
    {"channellife", 0.5f, 0.25f},
    {"channelmana", 0.625f, 0.25f},
    {"cursedearth", 0.75f, 0.25f},
    {"natureswrath", 0.875f, 0.25f},
    {"displace", 0.0f, 0.375f},
    {"etherealform", 0.125f, 0.375f},
    {"manavoid", 0.25f, 0.375f},
    {"plagueofweakness", 0.375f, 0.375f},
    {"soultrap", 0.625f, 0.375f},
    // The Reaver's skills: the sheet's cells 30 to 39.
    {"gash", 0.75f, 0.375f},
    {"focusattack", 0.875f, 0.375f},
    {"boneblades", 0.0f, 0.5f},
    {"flurry", 0.125f, 0.5f},
    {"whirlwind", 0.25f, 0.5f},
    {"bonearmor", 0.375f, 0.5f},
    {"metabolism", 0.5f, 0.5f},
    {"sprint", 0.625f, 0.5f},
    {"telekinetichold", 0.75f, 0.5f},
    {"telekineticpush", 0.875f, 0.5f},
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
