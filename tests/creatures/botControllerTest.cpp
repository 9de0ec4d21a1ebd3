/*
 * Drives BotController through its orders (idle, attack, support, defend, interact) in a small
 * world and checks which target, destination and action result. A test places creatures, gives
 * them their actions, builds the bot and then runs single ticks. The actions have to come first,
 * because the bot looks up its class skills while it is constructed. Most bots are local variables
 * that Tick updates by hand, with internal timers overwritten to force or suppress a decision in
 * that very tick. Where a bot is installed as its creature's controller, updating the world can
 * drive it instead.
 */
#include "controllerTestSupport.h"

#include "creatures/botController.h"
#include "creatures/controllerFactory.h"
#include "util/mathHelpers.h"
#include "util/random.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"

#include <memory>

namespace
{
// Extends the shared fixture with a hand-driven bot tick and with compound objects that are taken
// out of the world again at the end.
class Bots : public ControllerFixture
{
protected:
    // The body runs before the base class is destroyed, so mWorld still exists while the objects
    // are removed from it.
    ~Bots() override
    {
        for (CompoundObject* object : mObjects)
        {
            mWorld.RemoveObject(object);
        }
    }

    // Ticks the bot the way its creature's update would, with the clones'
    // times advanced so that locks run out.
    void Tick(BotController& bot, float dt)
    {
        // Locks are advanced before the bot decides, so an action lock that ends within dt no
        // longer holds the bot back in the same tick. Creatures outside the world are skipped.
        for (Creature* creature : mCreatures)
        {
            if (creature->mInWorld)
            {
                creature->UpdateActions(dt);
            }
        }
        bot.Update(dt);
    }

    // Returns a pointer the caller does not own. The creation reference is released once the world
    // holds the object, so the pointer is good only while the object stays in the world.
    CompoundObject* AddObject(Vector3 position)
    {
        CompoundObject* object = new CompoundObject(&mWorld);
        object->mPosition = position;
        mWorld.AddObject(object);
        object->Release();
        mObjects.push_back(object);
        return object;
    }

    // Holds plain pointers without references, kept only so that the destructor can remove the
    // objects.
    std::vector<CompoundObject*> mObjects;
};

TEST(BotClass, TheFirstClassWordOfTheFileNameWins)
{
    struct Case
    {
        const char* fileName;
        BotClass expected;
    };
    // Letter case is ignored, and a null name gives no class. The position inside the name does
    // not decide between two class words: SeekerWitch yields the witch although Seeker stands
    // first, so the order in which the words are tested matters.
    const Case cases[] = {
        {"data/creatures/Prowler.xml", BOT_CLASS_NONE},         {nullptr, BOT_CLASS_NONE},
        {"data/creatures/darkREAVER.xml", BOT_CLASS_REAVER},    {"data/creatures/SeekerWitch.xml", BOT_CLASS_WITCH},
        {"lightshadowblade_seeker.xml", BOT_CLASS_SHADOWBLADE}, {"TemplarOfTheReaver.xml", BOT_CLASS_TEMPLAR},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BotController::ClassFromFileName(c.fileName), c.expected) << (c.fileName ? c.fileName : "null");
    }
}

TEST_F(Bots, OnlyTheOwnClassGetsItsSkillsAndMissingOnesStayEmpty)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f), "LightSeeker.xml");
    // Bombard belongs in slot 2 of the seeker table. Slot 8 is for a skill this creature was not
    // given, so code that reads the table has to expect null entries.
    TestAction* bombard = AddAction(creature, "Bombard", TARGET_ENEMY, 40.0f);
    AddAction(creature, "Heal", TARGET_FRIEND, 10.0f);
    BotController bot(creature);
    EXPECT_EQ(bot.mClass, BOT_CLASS_SEEKER);
    ASSERT_NE(bot.mSeekerSkills, nullptr);
    EXPECT_EQ(bot.mTemplarSkills, nullptr);
    EXPECT_EQ(bot.mReaverSkills, nullptr);
    EXPECT_EQ(bot.mSeekerSkills[2], bombard);
    EXPECT_EQ(bot.mSeekerSkills[8], nullptr) << "a skill the creature lacks stays empty";
}

TEST_F(Bots, AnIdleBotFindsItsEnemyTakesTheOrderAndAttacksInRange)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f), "LightReaver.xml");
    // The enemy is 30 units away, inside the 48 units of the first look, while the other one at 60
    // units is outside.
    Creature* enemy = AddCreature(mDark, Vector3(40.0f, 0.0f, -10.0f));
    AddCreature(mDark, Vector3(70.0f, 0.0f, -10.0f)); // beyond the first look
    creature->mController = CreateController("Experimental", creature);
    // The static cast relies on the factory building a BotController for this name. As the
    // creature's own controller, the bot is run by the world's update, and Tick is not used.
    BotController& bot = *static_cast<BotController*>(creature->mController);
    EXPECT_EQ(bot.mOrder, BOT_IDLE);

    mWorld.Update(0.05f);
    EXPECT_EQ(bot.mOrder, BOT_ATTACK) << "the first tick already looks around";
    EXPECT_EQ(bot.mGoal.Get(), enemy);
    EXPECT_EQ(creature->mTarget.Get(), enemy);
    EXPECT_TRUE(creature->mAttackTarget);

    TestAction* attack = ActionOf(creature, "Attack");
    // The walk may take at most 400 steps of 0.05, which is 20 seconds of game time. The loop ends
    // at the first start, so the positions checked below are those at the moment of the attack.
    for (int i = 0; i < 400 && attack->mStarts == 0; ++i)
    {
        mWorld.Update(0.05f);
    }
    EXPECT_EQ(attack->mStarts, 1);
    // Starting 30 units apart and ending less than 2 apart means a walk of at least 28 units,
    // which also satisfies the check for more than 25.
    EXPECT_LT(Distance(creature->mPosition, enemy->mPosition), 2.0f) << "it walked into reach first";
    EXPECT_GT(Distance(creature->mPosition, Vector3(10.0f, 0.0f, -10.0f)), 25.0f);
    EXPECT_EQ(bot.mOrder, BOT_ATTACK);
}

TEST_F(Bots, WithoutAClassWordOnlyThePlainAttackIsUsed)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f), "Prowler.xml");
    Creature* enemy = AddCreature(mDark, Vector3(11.0f, 0.0f, -10.0f));
    TestAction* heal = AddAction(creature, "Heal", TARGET_SELF, 10.0f);
    TestAction* bash = AddAction(creature, "Bash", TARGET_ENEMY, 10.0f);
    // Low health would make healing attractive, and the enemy is 1 unit away, in reach of a bash.
    // Neither is used, because the file name carries no class word.
    creature->mHealth.current = 10.0f;
    BotController bot(creature);
    bot.SetAttack(enemy);
    Tick(bot, 0.05f);
    EXPECT_EQ(ActionOf(creature, "Attack")->mStarts, 1);
    EXPECT_EQ(heal->mStarts, 0);
    EXPECT_EQ(bash->mStarts, 0);
}

TEST_F(Bots, IdleLooksSearchFurtherEachTimeUntilSomethingIsFound)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    Creature* enemy = AddCreature(mDark, Vector3(110.0f, 0.0f, -10.0f));
    BotController bot(creature);
    // 48, then 96, then 144 units.
    for (int look = 1; look <= 3; ++look)
    {
        // Both timers have to be expired for a look to happen in this tick. The enemy is 100 units
        // away, so the looks at 48 and 96 miss it and the one at 144 finds it.
        bot.mIdleTimer = -1.0f;
        bot.mSearchDelay = -1.0f;
        Tick(bot, 0.001f);
        EXPECT_EQ(creature->mTarget.Get() == enemy, look == 3) << look;
    }
    EXPECT_EQ(bot.mOrder, BOT_ATTACK);
    EXPECT_FLOAT_EQ(bot.mAggressiveness, 1.0f) << "the order resets it";
}

TEST_F(Bots, AggressivenessZeroNeitherSearchesNorRetaliates)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    Creature* enemy = AddCreature(mDark, Vector3(15.0f, 0.0f, -10.0f));
    BotController bot(creature);
    // Values are clamped to the range 0 to 1: -3 becomes 0 here, and 7 becomes 1 at the end of the
    // test.
    bot.SetAggressiveness(-3.0f);
    EXPECT_FLOAT_EQ(bot.mAggressiveness, 0.0f);
    bot.OnAttacked(ActionOf(enemy, "Attack"));
    EXPECT_EQ(creature->mTarget.Get(), nullptr);

    // The forced look still works with the old value 0 and so ignores an enemy 5 units away. It
    // raises the value only for later, which is why the next attack is answered.
    bot.mIdleTimer = -1.0f;
    Tick(bot, 0.001f);
    EXPECT_EQ(creature->mTarget.Get(), nullptr);
    EXPECT_FLOAT_EQ(bot.mAggressiveness, 1.0f) << "the look still raises it";
    bot.OnAttacked(ActionOf(enemy, "Attack"));
    EXPECT_EQ(creature->mTarget.Get(), enemy);

    bot.SetAggressiveness(7.0f);
    EXPECT_FLOAT_EQ(bot.mAggressiveness, 1.0f);
}

TEST_F(Bots, ChasesGiveUpAtFiftyUnitsExceptAgainstTheGoal)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    // Goal and stray both start 60 units from the bot, past the limit of 50, so only the role of
    // the target makes the difference.
    Creature* goal = AddCreature(mDark, Vector3(70.0f, 0.0f, -10.0f));
    Creature* stray = AddCreature(mDark, Vector3(10.0f, 0.0f, -70.0f));
    BotController bot(creature);

    bot.SetAttack(goal);
    Tick(bot, 0.01f);
    EXPECT_EQ(creature->mTarget.Get(), goal);
    EXPECT_EQ(bot.mOrder, BOT_ATTACK);

    goal->SetPosition(Vector3(130.0f, 0.0f, -10.0f));
    Tick(bot, 0.01f);
    EXPECT_EQ(bot.mOrder, BOT_ATTACK) << "the goal is chased past 50 units";
    EXPECT_EQ(creature->mTarget.Get(), goal);
    // The offset is now 160 by 90 units, a distance of about 184, which exceeds the 150 allowed
    // even for the goal. The move before it gave 120 and was still accepted.
    goal->SetPosition(Vector3(170.0f, 0.0f, -100.0f));
    Tick(bot, 0.01f);
    EXPECT_EQ(bot.mOrder, BOT_IDLE) << "beyond 150 units the bot gives up";
    EXPECT_EQ(creature->mTarget.Get(), nullptr);

    // A long idle timer keeps the bot from looking around, so an empty target afterwards comes
    // from the dropped chase alone.
    bot.mIdleTimer = 10.0f;
    creature->SetTarget(stray, true);
    Tick(bot, 0.01f);
    EXPECT_EQ(creature->mTarget.Get(), nullptr) << "a target that is not the goal is dropped past 50 units";
}

TEST_F(Bots, ATargetThatLeftTheWorldIsDroppedWithoutBeingReadAfterwards)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    BotController bot(creature);
    // Held by the world and, once targeted, by the bot alone: leaving the
    // world leaves the bot's target holding the last reference.
    Creature* leaver = new Creature(&mWorld);
    mWorld.AddObject(leaver);
    leaver->SetTeam(mDark);
    leaver->SetPosition(Vector3(12.0f, 0.0f, -10.0f));
    leaver->Release();
    creature->SetTarget(leaver, true);
    // A dead creature's body leaves the world while the bot cannot act.
    leaver->mState = STATE_DEAD;
    mWorld.RemoveObject(leaver);

    bot.mIdleTimer = 10.0f;
    Tick(bot, 0.01f);
    // Clearing the target can release the last reference, so leaver must not be dereferenced after
    // the tick.
    EXPECT_EQ(creature->mTarget.Get(), nullptr);
}

TEST_F(Bots, ADeadGoalEndsTheAttack)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    Creature* goal = AddCreature(mDark, Vector3(20.0f, 0.0f, -10.0f));
    BotController bot(creature);
    bot.SetAttack(goal);
    // The goal dies only after the order was given, so it is the tick that has to notice. It
    // clears the goal and the target together with the order.
    goal->mState = STATE_DEAD;
    Tick(bot, 0.01f);
    EXPECT_EQ(bot.mOrder, BOT_IDLE);
    EXPECT_EQ(bot.mGoal.Get(), nullptr);
    EXPECT_EQ(creature->mTarget.Get(), nullptr);
}

TEST_F(Bots, ASupportingBotStaysWithItsAlly)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    Creature* ally = AddCreature(mLight, Vector3(14.0f, 0.0f, -10.0f));
    BotController bot(creature);
    // With a negative timeout the order outlasts the ticks below, until the next SetSupport call
    // replaces it.
    bot.SetSupport(ally, -1.0f);
    Tick(bot, 0.01f);
    EXPECT_EQ(creature->mDestination, Vector3(0.0f, 0.0f, 0.0f)) << "within 6 units it stands still";
    EXPECT_EQ(creature->mTarget.Get(), nullptr) << "the ally is no target";

    // Measured from the ally, the two enemies are 12 and 30 units away. The expired search delay
    // lets the bot search in the next tick.
    Creature* near = AddCreature(mDark, Vector3(14.0f, 0.0f, -22.0f));
    Creature* far = AddCreature(mDark, Vector3(14.0f, 0.0f, -40.0f));
    bot.mSearchDelay = -1.0f;
    Tick(bot, 0.01f);
    EXPECT_EQ(creature->mTarget.Get(), near) << "an enemy near the ally is fought";

    creature->SetTarget(far, true);
    Tick(bot, 0.01f);
    // Only the distant enemy is ruled out, since the bot may pick the closer one again in the same
    // tick.
    EXPECT_NE(creature->mTarget.Get(), far) << "an enemy 30 units from the ally is not fought";

    // The ally is now 20 units from the bot, past the 6 units at which it stands still, so the
    // ally's exact position becomes the destination.
    ally->SetPosition(Vector3(30.0f, 0.0f, -10.0f));
    Tick(bot, 0.01f);
    EXPECT_EQ(creature->mDestination, ally->mPosition);

    // After the first tick 0.01 of the 0.05 is left, and the second tick uses it up.
    bot.SetSupport(ally, 0.05f);
    Tick(bot, 0.04f);
    EXPECT_EQ(bot.mOrder, BOT_SUPPORT);
    Tick(bot, 0.04f);
    EXPECT_EQ(bot.mOrder, BOT_IDLE) << "the timeout ran out";

    bot.SetSupport(creature, -1.0f);
    EXPECT_EQ(bot.mOrder, BOT_IDLE) << "nobody supports itself";
}

TEST_F(Bots, DefendingBotsWanderNearThePointAndTimeOutThere)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    BotController bot(creature);
    // The arguments are the radius, the three coordinates of the point and the timeout.
    bot.SetDefend(5.0f, 50.0f, 0.0f, -50.0f, 1.0f);
    Tick(bot, 0.5f);
    // Wander points may lie up to a fifth outside the radius, here 6 units from the post for a
    // radius of 5.
    EXPECT_LE(Distance(creature->mDestination, Vector3(50.0f, 0.0f, -50.0f)), 5.0f * 1.2f);
    EXPECT_FLOAT_EQ(bot.mDefendTimeout, 1.0f) << "away from the post the timeout does not run";

    creature->SetPosition(Vector3(51.0f, 0.0f, -50.0f));
    // At 1 unit from the post the clock runs: 1.0 falls to 0.4, where the order still holds, and
    // then below 0, where it ends.
    Tick(bot, 0.6f);
    EXPECT_EQ(bot.mOrder, BOT_DEFEND);
    Tick(bot, 0.6f);
    EXPECT_EQ(bot.mOrder, BOT_IDLE);
}

TEST_F(Bots, SeededRunsPickTheWeightedCandidates)
{
    struct Case
    {
        const char* what;
        const char* fileName;
        float distance;
        std::vector<const char*> skills;
        // The skill counted and its share of the picks.
        const char* counted;
        double share;
        float targetMana;
    };
    // A share is the counted skill's weight divided by the weight of all candidates: 3 of 4 for
    // Bombard, 2 of 3 for Bullrush. The latter leaves no room for Bombard, which is therefore no
    // candidate at 12 units. ManaVoid at 3 has half the picks, so the other two weigh 3 together.
    const Case cases[] = {
        {"Bombard x3 against StickyBomb at 30",
         "LightSeeker.xml",
         30.0f,
         {"Bombard", "StickyBomb"},
         "Bombard",
         0.75,
         100.0f},
        {"Bullrush x2 against ArmorBreaker at 12",
         "LightSeeker.xml",
         12.0f,
         {"Bullrush", "ArmorBreaker", "Bombard"},
         "Bullrush",
         2.0 / 3.0,
         100.0f},
        {"ManaVoid x3 on a drained target",
         "DarkWitch.xml",
         12.0f,
         {"ManaVoid", "SoulTrap", "CursedEarth"},
         "ManaVoid",
         0.5,
         10.0f},
        {"ManaVoid left out on a full target",
         "DarkWitch.xml",
         12.0f,
         {"ManaVoid", "SoulTrap", "CursedEarth"},
         "ManaVoid",
         0.0,
         100.0f},
    };
    const int runs = 3000;
    for (const Case& c : cases)
    {
        Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f), c.fileName);
        Creature* enemy = AddCreature(mDark, Vector3(10.0f + c.distance, 0.0f, -10.0f));
        enemy->mMana.current = c.targetMana;
        std::vector<TestAction*> skills;
        for (const char* name : c.skills)
            skills.push_back(AddAction(creature, name, TARGET_ENEMY, 40.0f));
        BotController bot(creature);
        bot.SetAttack(enemy);
        // Seeding per case makes the picks repeatable and independent of the cases before it.
        SeedRand15(1234);
        for (int run = 0; run < runs; ++run)
        {
            // Clearing the delay and the lock lets the bot choose afresh in each run, and a time
            // step of 0 keeps everything else unchanged. Each update must then start exactly one
            // skill, which the total below confirms.
            bot.mAttackDelay = -1.0f;
            creature->mActionLockTime = 0.0f;
            bot.Update(0.0f);
        }
        int total = 0;
        int counted = 0;
        for (TestAction* skill : skills)
        {
            total += skill->mStarts;
            if (std::strcmp(skill->mName, c.counted) == 0)
                counted = skill->mStarts;
        }
        EXPECT_EQ(total, runs) << c.what;
        EXPECT_EQ(ActionOf(creature, "Attack")->mStarts, 0) << c.what << ": with candidates the plain attack waits";
        // With 3000 runs the standard deviation of a share is at most about 0.009, so 0.03 leaves
        // more than three of them as tolerance.
        EXPECT_NEAR(counted / double(runs), c.share, 0.03) << c.what;
        // Both leave the world so that they cannot become targets or allies in the next case.
        mWorld.RemoveObject(creature);
        mWorld.RemoveObject(enemy);
    }
}

TEST_F(Bots, SeekersTauntOnlyTargetsWithMoreThanFiftyHealth)
{
    // The limit is strict: 51 health draws the taunt, exactly 50 does not.
    for (float health : {51.0f, 50.0f})
    {
        Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f), "LightSeeker.xml");
        Creature* enemy = AddCreature(mDark, Vector3(13.0f, 0.0f, -10.0f));
        // Without a plain attack the taunt needs no roll.
        Action* attack = ActionOf(creature, "Attack");
        creature->mOwnActions.Remove(attack);
        attack->Release();
        TestAction* taunt = AddAction(creature, "Taunt", TARGET_ENEMY, 10.0f);
        enemy->mHealth.current = health;
        BotController bot(creature);
        bot.SetAttack(enemy);
        bot.Update(0.01f);
        EXPECT_EQ(taunt->mStarts, health > 50.0f ? 1 : 0) << health;
        mWorld.RemoveObject(creature);
        mWorld.RemoveObject(enemy);
    }
}

TEST_F(Bots, SupportingSkillsHealTheHurtPlayerFirst)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f), "LightTemplar.xml");
    Creature* hurtBot = AddCreature(mLight, Vector3(12.0f, 0.0f, -10.0f));
    Creature* hurtPlayer = AddCreature(mLight, Vector3(13.0f, 0.0f, -10.0f));
    Creature* healthy = AddCreature(mLight, Vector3(11.0f, 0.0f, -10.0f));
    TestAction* heal = AddAction(creature, "Heal", TARGET_FRIEND, 10.0f);
    // The player has more health left than the hurt bot, 70 against 50, and the healthy ally is
    // the nearest at 1 unit. Being a player therefore outweighs both lower health and distance.
    hurtBot->mHealth.current = 50.0f;
    hurtPlayer->mHealth.current = 70.0f;
    hurtPlayer->mIsPlayer = true;
    BotController bot(creature);
    bot.mIdleTimer = 10.0f;
    Tick(bot, 0.01f);
    // This has to stop the test on failure, because the next line reads the first playing action.
    ASSERT_EQ(heal->mStarts, 1);
    EXPECT_EQ(creature->mPlayingActions[0]->mTarget.GetCreature(), hurtPlayer);
    // Using a supporting skill starts a delay before the next one.
    EXPECT_GT(bot.mSupportDelay, 0.0f);
    (void)healthy;
}

TEST_F(Bots, AnObjectANearerMemberHeadsForIsLeftToIt)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    Creature* member = AddCreature(mLight, Vector3(30.0f, 0.0f, -10.0f));
    CompoundObject* relic = AddObject(Vector3(35.0f, 0.0f, -10.0f));
    creature->SetInteractivity(relic, true);
    // The member's target is what shows that it is heading for the object. It stands 5 units from
    // it, this bot 25.
    member->SetTarget(relic, true);
    member->mIsBot = true;
    BotController bot(creature);
    member->mController = new BotController(member);
    // The cast matches the controller installed just above. The member bot has to be reached
    // through its creature, because FindObjective changes the order of another creature's bot.
    BotController& memberBot = *static_cast<BotController*>(member->mController);

    bot.FindObjective();
    EXPECT_EQ(bot.mOrder, BOT_IDLE) << "the nearer member keeps the object";
    EXPECT_EQ(memberBot.mOrder, BOT_IDLE);

    // Farther away than this bot, the member bot escorts it instead.
    member->SetPosition(Vector3(60.0f, 0.0f, -10.0f));
    // From its new place the member is 25 units from the object, just like this bot, so a member
    // keeps the object only when it is strictly nearer.
    bot.FindObjective();
    EXPECT_EQ(bot.mOrder, BOT_IDLE);
    EXPECT_EQ(memberBot.mOrder, BOT_SUPPORT);
    EXPECT_EQ(memberBot.mGoal.Get(), creature);

    // A member that is not a bot only makes this bot go for the object.
    member->mIsBot = false;
    bot.FindObjective();
    EXPECT_EQ(bot.mOrder, BOT_INTERACT_WITH);
    EXPECT_EQ(bot.mGoal.Get(), relic);
}

TEST_F(Bots, AnObjectThatCanNoLongerBeUsedEndsTheOrder)
{
    Creature* creature = AddCreature(mLight, Vector3(10.0f, 0.0f, -10.0f));
    CompoundObject* relic = AddObject(Vector3(30.0f, 0.0f, -10.0f));
    // Usability is set per creature and object. The order ends in the first tick after it is
    // withdrawn, even though the object itself is still in the world.
    creature->SetInteractivity(relic, true);
    BotController bot(creature);
    bot.SetInteractWith(relic);
    Tick(bot, 0.01f);
    EXPECT_EQ(bot.mOrder, BOT_INTERACT_WITH);
    EXPECT_LE(Distance(creature->mDestination, relic->mPosition), 5.0f * 1.2f) << "it heads for the object";
    creature->SetInteractivity(relic, false);
    Tick(bot, 0.01f);
    EXPECT_EQ(bot.mOrder, BOT_IDLE);
}
} // namespace

namespace
{
TEST_F(Bots, ABotThatReachesItsObjectUsesItThenGuardsIt)
{
    for (bool canInteract : {true, false})
    {
        // The bot starts 1 unit from the object, so a single tick covers both the arrival and the
        // change of order.
        Creature* creature = AddCreature(mLight, Vector3(49.0f, 0.0f, -50.0f));
        if (canInteract)
            AddAction(creature, "Interact", TARGET_OBJECT, 1.0f);
        CompoundObject* relic = AddObject(Vector3(50.0f, 0.0f, -50.0f));
        CompoundObjectPart* part = new CompoundObjectPart(&mWorld);
        part->mOwner = relic;
        // The part's world position is filled in by hand, since the test runs no world update
        // before the bot reads it.
        part->mWorldPosition = relic->mPosition;
        part->mIsInteractive = true;
        part->mInteractionBoxSize = Vector3(2.0f, 2.0f, 2.0f);
        relic->mParts.Add(part);
        creature->SetInteractivity(relic, true);
        BotController bot(creature);
        bot.SetInteractWith(relic);
        Tick(bot, 0.01f);
        EXPECT_EQ(bot.mOrder, BOT_DEFEND) << canInteract;
        // A bot with the Interact action guards the object within 5 units for 3 seconds, and one
        // without it within 8 units for 2. The timeouts still have their full value, so the tick
        // that gives the order does not count against them.
        EXPECT_FLOAT_EQ(bot.mDefendRadius, canInteract ? 5.0f : 8.0f) << canInteract;
        EXPECT_FLOAT_EQ(bot.mDefendTimeout, canInteract ? 3.0f : 2.0f) << canInteract;
        EXPECT_EQ(bot.mDefendPoint, relic->mPosition) << canInteract;
        // Only the creature is removed here. The object stays until the fixture's destructor, so
        // the second round has two objects at the same place, and the bot uses the one named in
        // its order.
        mWorld.RemoveObject(creature);
    }
}
} // namespace
