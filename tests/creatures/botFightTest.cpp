/*
 * Puts two bots with "Experimental" controllers ten units apart on opposite teams and lets the
 * world's own tick run the whole fight, from approach to death. AddFighter prepares each creature
 * with equal attack and defence ratings, so the unarmed damage of 24 against 12 is what tips the
 * result. The random generator is seeded before either creature is made, which makes the rolls
 * repeatable.
 */
#include "controllerTestSupport.h"

#include "creatures/attack.h"
#include "creatures/botController.h"
#include "creatures/controllerFactory.h"
#include "util/random.h"

namespace
{
class BotFight : public ControllerFixture
{
protected:
    // A bot with bare hands and the real swing in place of the fixture's.
    Creature* AddFighter(Team* team, Vector3 position, const char* fileName, float damage)
    {
        Creature* creature = AddCreature(team, position, fileName);
        creature->mBaseAttributes[ATTRIBUTE_ATTACK_RATING] = 100.0f;
        creature->mBaseAttributes[ATTRIBUTE_DEFENCE_RATING] = 100.0f;
        creature->mBaseAttributes[ATTRIBUTE_UNARMED_DAMAGE] = damage;
        // The base values above take effect through this call, so it has to follow them.
        creature->RecalculateAttributes();
        Attack* attack = new Attack();
        attack->mExecutor = creature;
        attack->mEndsOnDeath = true;
        attack->mInterruptibleAfterCasting = true;
        // The slot's old action is released before it is overwritten; the new action's first
        // reference then belongs to the slot.
        creature->mOwnActions[0]->Release();
        creature->mOwnActions[0] = attack;
        creature->mController = CreateController("Experimental", creature);
        return creature;
    }
};
} // namespace

TEST_F(BotFight, TwoBotsOfOppositeTeamsFightUntilOneDies)
{
    SeedRand15(11);
    // The stronger fist should win, but it is the damage model's rolls and
    // each side's health that decide.
    Creature* light = AddFighter(mLight, Vector3(10.0f, 0.0f, -10.0f), "LightReaver.xml", 24.0f);
    Creature* dark = AddFighter(mDark, Vector3(20.0f, 0.0f, -10.0f), "DarkReaver.xml", 12.0f);
    int ticks = 0;
    // 4000 ticks of 0.05 s allow 200 simulated seconds.
    for (; ticks < 4000 && light->IsAlive() && dark->IsAlive(); ++ticks)
    {
        mWorld.Update(0.05f);
    }
    ASSERT_LT(ticks, 4000) << "nobody died";
    EXPECT_NE(light->IsAlive(), dark->IsAlive()) << "exactly one falls";
    Creature* loser = light->IsAlive() ? dark : light;
    Creature* winner = light->IsAlive() ? light : dark;
    EXPECT_LE(loser->mHealth.current, 0.0f);
    EXPECT_LT(winner->mHealth.current, winner->mHealth.maximum) << "both sides landed blows";
    EXPECT_EQ(winner, light);
}
