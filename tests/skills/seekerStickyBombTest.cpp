/*
 * Checks bombs thrown onto an enemy one unit away, with a level that casts at once and sets the
 * blast half a second later. The fixture places both creatures and teaches the action; each test
 * then throws, lets the world tick and judges the blasts by the health they cost. The tests vary
 * how many bombs the bearer carries, who stands near it and whether it still lives.
 */
#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/effect.h"

#include <string>

namespace
{
class SeekerStickyBomb : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mSeeker = AddCreature(Vector3(16, 0, -6), "Light");
        mBearer = AddCreature(Vector3(16, 0, -7), "Dark");
        Learn(mSeeker, "StickyBomb",
              R"(<level castingTime="0" executionTime="0" range="10" damage="60" maxSplashDamage="24" )"
              R"(minSplashDamage="12" maxSplashDamageRange="1.5" minSplashDamageRange="4" triggerDelay="0.5"/>)",
              1);
        mSeeker->RecalculateAttributes();
        mBomb = mSeeker->GetAction("StickyBomb");
    }

    bool Throw()
    {
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = mBearer;
        return mSeeker->UseAction(mBomb, aim, -1);
    }

    float Lost(Creature* creature) { return creature->mHealth.maximum - creature->mHealth.current; }

    Creature* mSeeker = nullptr;
    Creature* mBearer = nullptr;
    Action* mBomb = nullptr;
};
} // namespace

TEST_F(SeekerStickyBomb, ThreeBombsGoOffOneAfterAnotherAtHalvingDamage)
{
    ASSERT_NE(mBomb, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(Throw()) << i;
        Tick(2);
    }
    std::vector<float> blasts;
    float last = 0.0f;
    // Each change of health counts as one blast, so two blasts within one tick would merge and
    // leave the list short of three. After 60 ticks the loop gives up and the size check below
    // fails.
    for (int i = 0; i < 60 && blasts.size() < 3; ++i)
    {
        Tick();
        if (Lost(mBearer) != last)
        {
            blasts.push_back(Lost(mBearer) - last);
            last = Lost(mBearer);
        }
    }
    ASSERT_EQ(blasts.size(), 3u);
    EXPECT_NEAR(blasts[0], 60.0f, 0.01f);
    EXPECT_NEAR(blasts[1], 30.0f, 0.01f);
    EXPECT_NEAR(blasts[2], 15.0f, 0.01f);
    EXPECT_EQ(mBearer->GetEffect("StickyBomb", nullptr), nullptr);
}

TEST_F(SeekerStickyBomb, TheThrowerNextToTheBearerTakesSplashItsAlliesDoNot)
{
    ASSERT_NE(mBomb, nullptr);
    // The ally is about 1.41 from the bearer, inside the full splash range of 1.5, so it is its
    // team and not the distance that spares it.
    Creature* ally = AddCreature(Vector3(17, 0, -6), "Light");
    Creature* other = AddCreature(Vector3(15, 0, -7), "Dark");
    ASSERT_TRUE(Throw());
    Tick(30);
    EXPECT_NEAR(Lost(mBearer), 60.0f, 0.01f);
    EXPECT_NEAR(Lost(mSeeker), 24.0f, 0.01f);
    EXPECT_NEAR(Lost(other), 24.0f, 0.01f);
    EXPECT_FLOAT_EQ(Lost(ally), 0.0f);
}

TEST_F(SeekerStickyBomb, ABombStaysOnADeadBearerAndStillGoesOff)
{
    ASSERT_NE(mBomb, nullptr);
    ASSERT_TRUE(Throw());
    Tick(2);
    ASSERT_NE(mBearer->GetEffect("StickyBomb", nullptr), nullptr);
    mBearer->Die();
    Tick();
    EXPECT_NE(mBearer->GetEffect("StickyBomb", nullptr), nullptr);
    Tick(30);
    // The Seeker is one unit from the corpse, so it takes the full splash.
    EXPECT_NEAR(Lost(mSeeker), 24.0f, 0.01f);
}
