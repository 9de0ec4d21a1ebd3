#include "creatures/controllerFactory.h"
#include "support/botFightHarness.h"
#include "support/testPaths.h"

#include "creatures/attack.h"
#include "creatures/interact.h"
#include "util/crc32.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
// The skills the bots' table gives a Reaver to use.
const char* const kBotSkills[] = {"BoneBlades",      "BoneArmor",       "Metabolism", "FocusAttack", "Flurry",
                                  "TelekineticPush", "TelekineticHold", "Whirlwind",  "Sprint"};
const char* const kAllSkills[] = {"Gash",      "FocusAttack", "BoneBlades", "Flurry",          "Whirlwind",
                                  "BoneArmor", "Metabolism",  "Sprint",     "TelekineticHold", "TelekineticPush"};

class ReaverFight : public BotFightHarness
{
protected:
    // A fighter as a creature file would make it: the plain swing and the
    // interaction first, a bot's controller, the class in its file name.
    Creature* AddFighter(const Vector3& position, const char* team, const char* fileName, float health)
    {
        Creature* creature = AddCreature(position, team, health, 200.0f, 300.0f);
        creature->mFileName = StringDuplicate(fileName);
        auto* attack = new Attack("Attack");
        attack->mExecutor = creature;
        attack->mEndsOnDeath = true;
        attack->mInterruptibleAfterCasting = true;
        creature->mOwnActions.Add(attack);
        auto* interact = new Interact();
        interact->mExecutor = creature;
        interact->mTargetKind = TARGET_OBJECT;
        interact->mRange = 1.0f;
        creature->mOwnActions.Add(interact);
        GiveWeapon(creature, WEAPON_MELEE);
        creature->mBaseAttributes[ATTRIBUTE_STAMINA_REGENERATION] = 10.0f;
        creature->mBaseAttributes[ATTRIBUTE_MANA_REGENERATION] = 5.0f;
        // As quick on its feet as the shipped characters.
        creature->mBaseAttributes[ATTRIBUTE_ROTATION_SPEED] = 540.0f;
        creature->AttachWeapons(false);
        return creature;
    }
};
} // namespace

TEST_F(ReaverFight, ABotReaverUsesEverySkillOfItsTableAndTheFightEndsInADeath)
{
    Creature* reaver = AddFighter(Vector3(2, 0, -2), "Light", "LightReaver.xml", 3000.0f);
    Creature* templar = AddFighter(Vector3(29, 0, -29), "Dark", "DarkTemplar.xml", 2000.0f);
    for (const char* name : kAllSkills)
    {
        LearnShipped(reaver, "Reaver", name, 5);
    }
    // A slow opponent, so that the Reaver has the distance to sprint.
    templar->mBaseAttributes[ATTRIBUTE_MOVEMENT_SPEED] = 1.0f;
    reaver->RecalculateAttributes();
    templar->RecalculateAttributes();
    // Facing each other across the ground.
    reaver->SetRotation(Creature::GetYawFromDirection(templar->mPosition - reaver->mPosition));
    templar->SetRotation(Creature::GetYawFromDirection(reaver->mPosition - templar->mPosition));
    for (const char* name : kAllSkills)
    {
        ASSERT_NE(reaver->GetAction(name), nullptr) << name;
    }
    reaver->mController = CreateController("Experimental", reaver);
    templar->mController = CreateController("Experimental", templar);

    // Three minutes of fight at most.
    std::map<uint32_t, std::string> names;
    for (const char* name : kAllSkills)
    {
        names[Crc32(name)] = name;
    }
    std::map<std::string, int> used;
    for (int i = 0; i < 6000 && reaver->IsAlive() && templar->IsAlive(); ++i)
    {
        // The creatures have no model: a model without blocking animations
        // frees the feet every update, which their update skips without one.
        reaver->mMovementLock = 0.0f;
        templar->mMovementLock = 0.0f;
        Tick();
        for (const Message& message : mMessages)
        {
            if (message.Type() != PACKET_START_ACTION || message.bytes.size() < 9)
            {
                continue;
            }
            uint32_t id = 0;
            uint32_t hash = 0;
            std::memcpy(&id, &message.bytes[1], 4);
            std::memcpy(&hash, &message.bytes[5], 4);
            if (id == reaver->mWorldId.GetValue() && names.count(hash) != 0)
            {
                ++used[names[hash]];
            }
        }
        mMessages.clear();
    }
    for (const char* name : kBotSkills)
    {
        EXPECT_GT(used[name], 0) << name << " was never used";
    }
    EXPECT_TRUE(!reaver->IsAlive() || !templar->IsAlive()) << "nobody died";
    // Whatever the fight left running ends with its time or its creature.
    for (int i = 0; i < 900; ++i)
    {
        reaver->mMovementLock = 0.0f;
        Tick();
    }
    reaver->Die();
    Tick(300);
    ExpectCountersAtZero();
}
