#include "creatures/skillIcons.h"

#include <cstring>

// Several effects share the icon of the skill that causes them. Names are
// lower case; the first equal name wins.
const SkillIconName kSkillIconNames[] = {
    {"angelicarc", 1},
    {"angelicarmor", 2},
    {"bash", 3},
    {"blessedstrike", 4},
    {"divineshield", 5},
    {"heal", 6},
    {"heroism", 7},
    {"inspiredresurgance", 8},
    {"seraphimblade", 9},
    {"kneecapbuster", 10},
    {"fragmine", 12},
    {"boneblades", 13},
    {"focusattack", 14},
    {"sprint", 16},
    {"telekineticpush", 17},
    {"bonearmor", 18},
    {"bullrush", 19},
    {"whirlwind", 20},
    {"nervepoison", 21},
    {"poisonedstrike", 22},
    {"poison", 22},
    {"bombard", 23},
    {"hamstring", 24},
    {"berserkerfury", 25},
    {"aimedshot", 26},
    {"shadowmeld", 27},
    {"shadowstep", 28},
    {"backstab", 29},
    {"veilofdarkness", 30},
    {"metabolism", 31},
    {"armorbreaker", 32},
    {"armorbreak", 32},
    {"channelmana", 33},
    {"netherrift", 34},
    {"etherealform", 35},
    {"etheralform", 35},
    {"taunt", 36},
    {"taunted", 36},
    {"channellife", 37},
    {"plagueofweakness", 38},
    {"plague", 38},
    {"natureswrath", 39},
    {"manavoid", 40},
    {"soultrap", 41},
    {"stickybomb", 42},
    {"cursedearth", 43},
    {"silenced", 44},
    {"mithraljaws", 45},
    {"paralyzingpoison", 46},
    {"gash", 47},
    {"cure", 48},
    {"revive", 49},
    {"counterblow", 50},
    {"nethergate", 51},
    {"nethergateexit", 51},
    {"brutalcombination", 52},
    {"daggerstrike", 53},
    {"flurry", 54},
    {"telekinetichold", 55},
    {"displace", 56},
    {"scout", 57},
    {"prowl", 58},
    {"reinvigorate", 59},
    {"shriek", 60},
    {"sacrifice", 61},
    {"callcompanion", 62},
    {"multishot", 63},
    {"entangle", 64},
    {"suppressivefire", 65},
    {"suppressed", 65},
    {"strength", 72},
    {"constitution", 73},
    {"wisdom", 74},
    {"slowedbyearthquake", 76},
    {"dazed", 77},
    {"summoningrelic", 78},
    {"sympathyrelic", 79},
    {"firerelic", 80},
    {"earthrelic", 81},
    {"sprintdamagebonus", 82},
    {"shockrelic", 87},
    {"stun", 88},
    {"stealthadvantage", 89},
    {"knockdown", 94},
    {"invulnerable", 95},
    {"ensnare", 96},
    {"burning", 97},
    {"bleed", 100},
    {nullptr, 0},
};

int GetSkillIconNumber(const char* name)
{
    if (name == nullptr)
        return 0;
    // Setting bit 5 lower-cases letters; the table holds only letters, so
    // what it does to other characters cannot make a false match.
    char lower[64];
    const size_t length = std::strlen(name);
    if (length >= sizeof(lower))
        return 0;
    for (size_t i = 0; i < length; ++i)
        lower[i] = char(name[i] | 0x20);
    lower[length] = '\0';
    for (const SkillIconName* entry = kSkillIconNames; entry->name != nullptr; ++entry)
    {
        if (std::strcmp(lower, entry->name) == 0)
            return entry->number;
    }
    return 0;
}

SkillIconBounds GetSkillIconCellBounds(int number)
{
    const int index = number >= 1 ? number - 1 : 0;
    const int column = index % kSkillIconsPerRow;
    const int row = index / kSkillIconsPerRow;
    const float size = float(kSkillIconSheetSize);
    SkillIconBounds bounds;
    bounds.left = float(kSkillIconPitch * column) / size;
    bounds.top = float(kSkillIconPitch * row) / size;
    bounds.right = float(kSkillIconPitch * column + kSkillIconSize) / size;
    bounds.bottom = float(kSkillIconPitch * row + kSkillIconSize) / size;
    return bounds;
}

SkillIconBounds GetSkillIconBounds(const char* name)
{
    return GetSkillIconCellBounds(GetSkillIconNumber(name));
}

Vector2 GetSkillIconRect(const char* name)
{
    const SkillIconBounds bounds = GetSkillIconBounds(name);
    return Vector2(bounds.left, bounds.top);
}
