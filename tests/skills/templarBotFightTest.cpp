/*
 * Lets a Templar bot fight a Reaver bot to the death and then checks that the Templar used all the
 * skills it was taught. The skills come from a table of inline levels, both bots are driven by the
 * "Experimental" controller, and the test itself only ticks the world and frees their feet. Usage
 * is read afterwards from the Templar's action prototypes.
 */
#include "support/botFightHarness.h"

#include "creatures/attack.h"
#include "creatures/botController.h"
#include "creatures/controllerFactory.h"
#include "creatures/creatureController.h"
#include "creatures/interact.h"
#include "util/random.h"

#include <string>

namespace
{
// The levels the bot plays with: short casts and cooldowns, so that a short
// fight sees each of them.
const struct
{
    // Serves both to learn the skill and to find its action after the fight.
    const char* name;
    // BlessedStrike needs blade charges, which AngelicArc and Bash supply here, so the bot has to
    // combine them.
    const char* level;
} kTemplarSkills[] = {
    {"AngelicArc", R"(<level castingTime="0.2" cooldown="3" manaCost="10" range="6" percentDamagePerTarget="0.8")"
                   R"( percentArmorPenetration="0.2" seraphimBladeDamageBonus="4")"
                   R"( seraphimBladePercentAttackSpeedBonus="0.1" seraphimBladePercentArmorNegation="0.2")"
                   R"( seraphimBladePercentManaCostAmplification="0.1" seraphimBladeMaxNumberOfUses="4")"
                   R"( seraphimBladeNumberOfExtraUses="2"/>)"},
    {"Bash", R"(<level castingTime="0" cooldown="4" staminaCost="10" range="0" knockBackDistance="1")"
             R"( damageBonus="6" stunDuration="0.5" seraphimBladeMaxNumberOfUses="4")"
             R"( seraphimBladeNumberOfExtraUses="1"/>)"},
    {"BlessedStrike", R"(<level castingTime="0" cooldown="3" manaCost="10" range="0" damageBonus="10")"
                      R"( damageBonusPerRemainingUse="3" minDamage="15"/>)"},
    {"DivineShield", R"(<level castingTime="0.3" cooldown="6" manaCost="15" range="10" health="40" duration="4"/>)"},
    {"Heal", R"(<level castingTime="0.5" cooldown="4" manaCost="15" range="12" instantEffect="40")"
             R"( overTimeDuration="3" overTimeEffect="5" percentSelfHeal="0.7"/>)"},
};

class TemplarBotFight : public BotFightHarness
{
};
} // namespace

TEST_F(TemplarBotFight, ATemplarBotUsesEverySkillItMayAndTheFightEndsInADeath)
{
    // A fixed seed makes the random choices, and so the fight, repeatable.
    SeedRand15(29);
    Creature* templar = AddBot(Vector3(10, 0, -10), "Light", "LightTemplar.xml", 600.0f);
    for (const auto& skill : kTemplarSkills)
    {
        ASSERT_NE(Learn(templar, skill.name, skill.level, 1), nullptr) << skill.name;
    }
    templar->RecalculateAttributes();
    templar->mController = CreateController("Experimental", templar);
    Creature* reaver = AddBot(Vector3(16, 0, -10), "Dark", "DarkReaver.xml", 700.0f);
    reaver->mController = CreateController("Experimental", reaver);

    int ticks = 0;
    // The limit keeps a fight in which nobody can win from running forever.
    for (; ticks < 20000 && templar->IsAlive() && reaver->IsAlive(); ++ticks)
    {
        Tick();
        // Without a model no animation holds the feet: a cast's hold lasts
        // until nothing plays.
        for (Creature* bot : {templar, reaver})
        {
            if (bot->mPlayingActions.IsEmpty())
            {
                // Left in place, the hold would root the bot after its first cast.
                bot->mMovementLock = 0.0f;
            }
        }
    }
    ASSERT_LT(ticks, 20000) << "nobody died";
    // Exactly one may survive; both dying in the same tick would fail here.
    EXPECT_NE(templar->IsAlive(), reaver->IsAlive());
    // The server counts every start of a prototype.
    for (const auto& skill : kTemplarSkills)
    {
        Action* action = templar->GetAction(skill.name);
        ASSERT_NE(action, nullptr) << skill.name;
        EXPECT_GT(action->mInstanceId, 0) << skill.name << " was never used";
    }
}
