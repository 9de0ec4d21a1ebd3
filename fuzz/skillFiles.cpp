// Loads outside text as a skill's level file, the way a mod's skill reaches
// the program, for a skill of the catalogue on a class creature of the
// shipped content, and lets the creature live a few ticks at two levels. The
// skill screen's reader of a level's stats line reads the same text. Whatever
// the file holds, the skill's level stays within its levels and the creature
// stays where it can be drawn.
//
// The input: a byte choosing the skill (of the shipped skill files), a byte
// for the level it is loaded at and one for the level it moves to, then the
// file's text.
#include "creatures/creature.h"
#include "creatures/skill.h"
#include "frontend/skillsAndAttributesScreen.h"
#include "fuzz/fuzzSupport.h"
#include "mireluneSourcePaths.h"
#include "platform/storage/storage.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using FuzzSupport::Check;
namespace fs = std::filesystem;

namespace
{
struct SkillFile
{
    std::string mName;
    std::string mClass; // its creature file, without skills
};

// The creature file with its "<skill .../>" elements taken out.
std::string WithoutSkills(const std::string& text)
{
    std::string out;
    size_t at = 0;
    for (size_t found; (found = text.find("<skill ", at)) != std::string::npos;)
    {
        const size_t end = text.find("/>", found);
        if (end == std::string::npos)
        {
            break;
        }
        out.append(text, at, found - at);
        at = end + 2;
    }
    out.append(text, at, std::string::npos);
    return out;
}

// A game folder over the shipped content whose class creatures learn no
// skills of their own, so that the fuzzed skill is the only one of its name.
bool MakeScratchFolder(std::vector<SkillFile>& skills)
{
    if (!FuzzSupport::EnterScratchFolder("skillFiles"))
    {
        return false;
    }
    const fs::path game = MIRELUNE_GAME_DIR;
    std::error_code error;
    if (!FuzzSupport::LinkGameFolder(game, {"data/creatures"}))
    {
        return false;
    }
    const char* classes[] = {"Templar", "Witch", "Reaver", "Seeker", "Shadowblade", "Prowler"};
    for (const char* className : classes)
    {
        std::string lower = className;
        lower[0] = char(lower[0] - 'A' + 'a');
        std::ifstream in(game / "data/creatures" / (lower + ".xml"));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(fs::path("data/creatures") / ("fuzz" + std::string(className) + ".xml")) << WithoutSkills(text);
        for (const auto& entry : fs::directory_iterator(game / "data/skills" / className, error))
        {
            skills.push_back({entry.path().stem().string(), className});
        }
    }
    for (const auto& entry : fs::directory_iterator(game / "data/skills", error))
    {
        if (entry.is_regular_file())
        {
            skills.push_back({entry.path().stem().string(), "Templar"});
        }
    }
    // The order of the folder listings is the file system's: sorted, a byte
    // names the same skill everywhere.
    std::sort(skills.begin(), skills.end(),
              [](const SkillFile& a, const SkillFile& b) { return a.mClass + a.mName < b.mClass + b.mName; });
    GetStorage()->SetRoot(fs::current_path().c_str());
    return !skills.empty();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<SkillFile> skills;
    static bool ready = MakeScratchFolder(skills);
    if (!ready || size < 3 || size > (64u << 10))
    {
        return 0;
    }
    const SkillFile& chosen = skills[data[0] % skills.size()];
    const int level = int(data[1] % 24) - 1;
    const int nextLevel = int(data[2] % 24) - 1;
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);

    for (int statsLevel : {level, nextLevel})
    {
        for (const SkillsAndAttributesScreen::LevelStat& stat :
             SkillsAndAttributesScreen::ReadLevelStats(text.c_str(), statsLevel))
        {
            Check(stat.mKey != nullptr && !stat.mText.empty());
        }
    }

    Skill* skill = CreateSkill(chosen.mName.c_str());
    if (skill == nullptr)
    {
        return 0;
    }
    if (!skill->ParseLevelText(text.c_str()))
    {
        delete skill;
        return 0;
    }
    World world(World::kServer);
    Creature* creature = new Creature(&world);
    if (!creature->Load(("data/creatures/fuzz" + chosen.mClass + ".xml").c_str()))
    {
        delete skill;
        creature->Release();
        return 0;
    }
    creature->mSkills.Add(skill);
    skill->Load(creature, level);
    Check(skill->mLevel >= 0 && skill->mLevel <= skill->mLevelCount && skill->mLevelCount <= kMaxSkillLevels);
    world.AddObject(creature);
    creature->SetPosition(Vector3(2.0f, 0.0f, -2.0f));
    for (float dt : {0.0f, 0.1f, 1.0f})
    {
        creature->Update(dt);
    }
    skill->SetLevel(nextLevel);
    Check(skill->mLevel >= 0 && skill->mLevel <= skill->mLevelCount);
    skill->FormatTooltip();
    for (float dt : {0.016f, 1.0f})
    {
        creature->Update(dt);
        const Vector3 position = creature->GetPosition();
        Check(std::isfinite(position.x) && std::isfinite(position.z));
    }
    world.RemoveObject(creature);
    creature->Release();
    return 0;
}
