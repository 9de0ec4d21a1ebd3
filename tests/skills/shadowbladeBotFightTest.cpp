#include "support/botFightHarness.h"

#include "creatures/attack.h"
#include "creatures/botController.h"
#include "creatures/controllerFactory.h"
#include "creatures/creatureController.h"
#include "creatures/interact.h"
#include "util/math/vector3.h"
#include "util/random.h"

#include <string>

namespace
{
// The levels the bot plays with: short casts and cooldowns, so that a short
// fight sees each of them.
const struct
{
    const char* name;
    const char* action;
    const char* level;
} kShadowbladeSkills[] = {
    {"BackStab", "Backstab",
     R"(<level castingTime="0.2" cooldown="3" staminaCost="5" range="0" damageBonusAngle="120" damageBonus="20")"
     R"( percentArmorPenetration="0.2"/>)"},
    {"DaggerStrike", "DaggerStrike",
     R"(<level castingTime="0" cooldown="3" staminaCost="5" range="7" damage="20" damageTime="0.2")"
     R"( percentDamageBonusFromBehind="0.5" fullDamageAngle="40"/>)"},
    {"Hamstring", "Hamstring",
     R"(<level castingTime="0.2" cooldown="4" staminaCost="5" range="0" damageBonus="5" hamstringDuration="3")"
     R"( hamstringPercentSlow="0.3" hamstringDamageOnMove="5" stunDuration="0.3"/>)"},
    {"PoisonedStrike", "PoisonedStrike",
     R"(<level castingTime="0.2" cooldown="4" staminaCost="5" range="0" damageBonus="5" duration="4")"
     R"( percentDamage="0.1" percentSensitivityBoost="0.1"/>)"},
    {"NervePoison", "NervePoison",
     R"(<level castingTime="0.2" cooldown="4" staminaCost="5" range="0" damageBonus="5" percentSlow="0.2")"
     R"( percentDamage="0.3" percentAttackSpeedSlow="0.2" duration="4"/>)"},
    {"ShadowMeld", "ShadowMeld",
     R"(<level castingTime="0.3" cooldown="6" manaCost="10" movementSpeed="0.8" exitDamageBonus="15")"
     R"( exitDamageBonusDuration="3" percentArmorPenetrationBonus="0.2" percentDamageSensitivity="0.2")"
     R"( duration="4"/>)"},
    {"ShadowStep", "ShadowStep",
     R"(<level castingTime="0.1" cooldown="5" manaCost="20" range="14" invisibleTime="0.5"/>)"},
    {"CounterBlow", "CounterBlow",
     R"(<level castingTime="0.1" cooldown="5" staminaCost="5" damage="15" percentDamageReduction="0.5")"
     R"( moveAngle="60" duration="2"/>)"},
};

class ShadowbladeBotFight : public BotFightHarness
{
};
} // namespace

TEST_F(ShadowbladeBotFight, AShadowbladeBotUsesEverySkillItMayAndTheFightEndsInADeath)
{
    SeedRand15(3);
    Creature* blade = AddBot(Vector3(6, 0, -10), "Light", "LightShadowblade.xml", 1500.0f);
    for (const auto& skill : kShadowbladeSkills)
    {
        ASSERT_NE(Learn(blade, skill.name, skill.level, 1), nullptr) << skill.name;
    }
    blade->RecalculateAttributes();
    blade->mController = CreateController("Experimental", blade);
    Creature* reaver = AddBot(Vector3(22, 0, -10), "Dark", "DarkReaver.xml", 2000.0f);
    reaver->mController = CreateController("Experimental", reaver);

    int ticks = 0;
    for (; ticks < 20000 && blade->IsAlive() && reaver->IsAlive(); ++ticks)
    {
        Tick();
        // Now and then the Reaver breaks away a few steps, as a fight on open
        // ground goes: the Shadowblade then closes in from a distance.
        if (ticks % 300 == 299)
        {
            Vector3 away = reaver->mPosition - blade->mPosition;
            away.y = 0.0f;
            const float length = Vec3Length(&away);
            if (length > 0.0f)
            {
                const Vector3 point = blade->mPosition + away * (6.0f / length);
                if (mWorld.IsWalkable(point))
                {
                    reaver->SetPosition(point);
                    reaver->mDestination = point;
                }
            }
        }
        // Without a model no animation holds the feet: a cast's hold lasts
        // until nothing plays.
        for (Creature* bot : {blade, reaver})
        {
            if (bot->mPlayingActions.IsEmpty())
            {
                bot->mMovementLock = 0.0f;
            }
        }
    }
    ASSERT_LT(ticks, 20000) << "nobody died";
    EXPECT_NE(blade->IsAlive(), reaver->IsAlive());
    // The server counts every start of a prototype.
    for (const auto& skill : kShadowbladeSkills)
    {
        Action* action = blade->GetAction(skill.action);
        ASSERT_NE(action, nullptr) << skill.name;
        // Each start counts up from -1.
        EXPECT_GE(action->mInstanceId, 0) << skill.name << " was never used";
    }
    // Whatever stance or hiding is still up, ending it leaves no counter
    // behind.
    blade->EndPlayingActions();
    Tick(2);
    ExpectCountersAtZero();
}
