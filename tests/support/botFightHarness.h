#pragma once

#include "creatures/attack.h"
#include "creatures/interact.h"
#include "creatures/skill.h"
#include "support/skillHarness.h"
#include "support/testPaths.h"
#include "util/string.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The skill harness with bots that fight as the shipped classes do.
class BotFightHarness : public SkillHarness
{
protected:
    // A bot of the class the file name tells, with the swing and the
    // interaction every creature file gives, a sword, and its controller.
    Creature* AddBot(const Vector3& position, const char* team, const char* fileName, float health)
    {
        Creature* bot = AddCreature(position, team, health, 300.0f, 300.0f);
        bot->mFileName = StringDuplicate(fileName);
        bot->mIsBot = true;
        auto* attack = new Attack("Attack");
        attack->mExecutor = bot;
        attack->mEndsOnDeath = true;
        attack->mInterruptibleAfterCasting = true;
        bot->mOwnActions.Add(attack);
        auto* interact = new Interact();
        interact->mExecutor = bot;
        bot->mOwnActions.Add(interact);
        GiveWeapon(bot, WEAPON_MELEE);
        bot->mBaseAttributes[ATTRIBUTE_MANA_REGENERATION] = 6.0f;
        bot->mBaseAttributes[ATTRIBUTE_STAMINA_REGENERATION] = 6.0f;
        bot->RecalculateAttributes();
        return bot;
    }

    // A skill with the levels of its shipped file.
    void LearnShipped(Creature* creature, const char* className, const char* name, int level)
    {
        const std::string path =
            std::string(MIRELUNE_TEST_GAME_DIR) + "/data/skills/" + className + "/" + name + ".xml";
        std::ifstream file(path);
        ASSERT_TRUE(file.good()) << path;
        std::stringstream text;
        text << file.rdbuf();
        Skill* skill = CreateSkill(name);
        ASSERT_NE(skill, nullptr) << name;
        ASSERT_TRUE(skill->ParseLevelText(text.str().c_str())) << path;
        creature->mSkills.Add(skill);
        skill->Load(creature, level);
    }
};
