/*
 * Tests the slowing bow shot from learning it to the end of its slow, on a hunter and a prey set
 * up anew for each test. LearnShot teaches the skill and hands back its action, Shoot aims that
 * action at the prey, and Tick moves time on, so a shooting test arms the hunter, shoots and
 * counts ticks. Results are read from the prey's health and bonuses, the projectile messages, and
 * whether the hunter still plays the action.
 */
#include "support/skillHarness.h"

#include "creatures/actionModifier.h"
#include "skills/cripplingShot.h"

namespace
{
// Turns every blow that lands on its creature into a miss.
class Evasion : public ActionModifier
{
public:
    Evasion() : ActionModifier("EvasionActionModifier") {}
    void OnAction(Creature*, int event, Action* action, void*) override
    {
        // The cast is unchecked, so it relies on this event coming with an Attack. Other events
        // pass through untouched.
        if (event == MODIFIER_HIT_TAKEN)
        {
            static_cast<Attack*>(action)->mHitFactor = 0.0f;
        }
    }
};

constexpr const char* kLevel =
    R"(<level castingTime="0" cooldown="5" range="20" duration="1" percentSlow="0.3" fireTime="0.1"/>)";

class CripplingShots : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        // The two stand 10 units apart along z, from -2 to -12, inside the level's range of 20.
        mHunter = AddCreature(Vector3(10, 0, -2), "Light");
        mPrey = AddCreature(Vector3(10, 0, -12), "Dark");
        // Facing the prey, straight down -z.
        mHunter->SetRotation(3.1415927f);
    }

    CripplingShotAction* LearnShot(const char* level = kLevel)
    {
        auto* skill = static_cast<CripplingShot*>(Learn(mHunter, "CripplingShot", level, 1));
        // Null when nothing was learned, and also at level 0, where the skill exists without an
        // action.
        return skill != nullptr ? skill->mAction : nullptr;
    }

    bool Shoot(CripplingShotAction* shot)
    {
        ActionTarget target;
        target.mKind = TARGET_ENEMY;
        target.mCreature = mPrey;
        return mHunter->UseAction(shot, target, -1);
    }

    Creature* mHunter = nullptr;
    Creature* mPrey = nullptr;
};
} // namespace

TEST_F(CripplingShots, OnlyABowInTheFirstHandShoots)
{
    struct Case
    {
        const char* what;
        int right;
        int left;
        bool usable;
    };
    // -1: nothing in that hand.
    const Case cases[] = {
        {"a bow", WEAPON_RANGED, -1, true},
        {"a sword", WEAPON_MELEE, -1, false},
        {"a shield", WEAPON_SHIELD, -1, false},
        {"empty hands", -1, -1, false},
        {"a sword with a bow behind it", WEAPON_MELEE, WEAPON_RANGED, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh creature for each case, so no weapon is left over from the case before.
        Creature* archer = AddCreature(Vector3(4, 0, -4));
        if (c.right >= 0)
        {
            GiveWeapon(archer, c.right);
        }
        if (c.left >= 0)
        {
            GiveWeapon(archer, c.left, 20.0f, "arrow", true);
        }
        auto* skill = static_cast<CripplingShot*>(Learn(archer, "CripplingShot", kLevel, 1));
        ASSERT_NE(skill, nullptr);
        ASSERT_NE(skill->mAction, nullptr);
        // Learning adds the action whatever the hands hold; only CanUse looks at the weapon.
        EXPECT_TRUE(archer->mSkillActions.Contains(skill->mAction));
        EXPECT_EQ(skill->mAction->CanUse(archer), c.usable);
    }
}

TEST_F(CripplingShots, AShotOnTheSpotFliesAndLandsInTheFirstUpdate)
{
    GiveWeapon(mHunter, WEAPON_RANGED, 20.0f, "arrow");
    // With no distance to fly and a fireTime of 0, firing and hitting both fall into the single
    // tick below.
    mPrey->SetPosition(mHunter->mPosition);
    CripplingShotAction* shot =
        LearnShot(R"(<level castingTime="0" range="20" duration="1" percentSlow="0.3" fireTime="0"/>)");
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(Shoot(shot));
    Tick();
    EXPECT_EQ(MessagesOf(PACKET_SPAWN_PROJECTILE).size(), 1u);
    EXPECT_LT(mPrey->mHealth.current, 500.0f);
    EXPECT_FLOAT_EQ(mPrey->mBonuses.movementSpeedPercent, -0.3f);
}

TEST_F(CripplingShots, AHitSlowsForTheDurationFromTheHit)
{
    GiveWeapon(mHunter, WEAPON_RANGED, 20.0f, "arrow");
    CripplingShotAction* shot = LearnShot();
    ASSERT_TRUE(Shoot(shot));
    // Fired at 0.1 s; 10 units take 0.5 s: the hit comes at 0.6 s, in the
    // 19th tick.
    Tick(18);
    EXPECT_EQ(MessagesOf(PACKET_SPAWN_PROJECTILE).size(), 1u);
    EXPECT_FLOAT_EQ(mPrey->mHealth.current, 500.0f);
    Tick();
    EXPECT_LT(mPrey->mHealth.current, 500.0f);
    EXPECT_FLOAT_EQ(mPrey->mBonuses.movementSpeedPercent, -0.3f);
    // One second counted from the hit, the tick of the hit included.
    Tick(29);
    EXPECT_FLOAT_EQ(mPrey->mBonuses.movementSpeedPercent, -0.3f);
    EXPECT_TRUE(mHunter->HasPlayingAction("CripplingShot"));
    // The 29 ticks and the tick of the hit make 30; two more bring 32, which is past the full
    // second.
    Tick(2);
    EXPECT_FLOAT_EQ(mPrey->mBonuses.movementSpeedPercent, 0.0f);
    EXPECT_EQ(mPrey->mBonusModifiers.Size(), 0u);
    EXPECT_FALSE(mHunter->HasPlayingAction("CripplingShot"));
}

TEST_F(CripplingShots, AMissSlowsNothingAndEndsTheShot)
{
    GiveWeapon(mHunter, WEAPON_RANGED, 20.0f, "arrow");
    auto* evasion = new Evasion();
    mPrey->AddActionModifier(evasion);
    // Gives up the test's own reference; from here the modifier lives by the one the creature
    // holds.
    evasion->Release();
    ASSERT_TRUE(Shoot(LearnShot()));
    // The 19th tick is the one in which the arrow arrives, so the shot must end with the miss
    // itself and not wait out the duration.
    Tick(19);
    EXPECT_FLOAT_EQ(mPrey->mHealth.current, 500.0f);
    EXPECT_EQ(mPrey->mBonusModifiers.Size(), 0u);
    EXPECT_FALSE(mHunter->HasPlayingAction("CripplingShot"));
}

TEST_F(CripplingShots, AShotWithoutABowAtTheFireMomentEnds)
{
    GiveWeapon(mHunter, WEAPON_RANGED, 20.0f, "arrow");
    ASSERT_TRUE(Shoot(LearnShot()));
    // The bow is put away before the arrow leaves.
    mHunter->mSlots[SLOT_WEAPON_RIGHT_0] = nullptr;
    // Four ticks reach past the fire moment at 0.1 s, where the bow is looked for again.
    Tick(4);
    EXPECT_TRUE(MessagesOf(PACKET_SPAWN_PROJECTILE).empty());
    EXPECT_FALSE(mHunter->HasPlayingAction("CripplingShot"));
}

TEST_F(CripplingShots, OnlyACriticalStrikeIsNotFree)
{
    auto* action = new CripplingShotAction();
    EXPECT_FALSE(action->IsCriticalStrikeFree("CriticalStrike"));
    // Near misses in case and length as well as strangers: the name must match exactly.
    for (const char* name : {"criticalstrike", "CriticalStrikes", "Stun", ""})
    {
        EXPECT_TRUE(action->IsCriticalStrikeFree(name)) << name;
    }
    action->Release();
}

TEST_F(CripplingShots, LevelZeroTakesTheActionAway)
{
    auto* skill = static_cast<CripplingShot*>(Learn(mHunter, "CripplingShot", kLevel, 0));
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->mAction, nullptr);
    EXPECT_EQ(mHunter->mSkillActions.Size(), 0u);
    // Raising the level builds the action again with the values of that level, and going back to 0
    // removes it from the creature too.
    skill->SetLevel(1);
    ASSERT_NE(skill->mAction, nullptr);
    EXPECT_FLOAT_EQ(skill->mAction->mPercentSlow, 0.3f);
    EXPECT_FLOAT_EQ(skill->mAction->mCooldown, 5.0f);
    skill->SetLevel(0);
    EXPECT_EQ(skill->mAction, nullptr);
    EXPECT_EQ(mHunter->mSkillActions.Size(), 0u);
}
