/*
 * Checks when the Prowler's two single-target shots may start, when they land and what they leave
 * on the target. A test learns a skill from an inline level, aims it at mEnemy through Shoot and
 * steps the simulation with Tick, about 30 to the second. Tick counts are chosen against the
 * casting and flight times in those levels, so changing either moves the moment at which a test
 * acts. Loops over cases swap mEnemy for a fresh creature, while the Prowler and its locks carry
 * over.
 */
#include "support/skillHarness.h"

#include "creatures/dazedEffect.h"
#include "skills/prowler/aimedShot.h"
#include "skills/prowler/entangle.h"
#include "skills/prowler/entangleEffect.h"

#include <cmath>

namespace
{
constexpr const char* kAimedLevel = R"(<level castingTime="0.3" manaCost="20" range="30" minRange="3" damage="60" )"
                                    R"(percentArmorPenetration="0.5" knockbackDistance="4" )"
                                    R"(knockdownDurationWhenDazed="1.5" flightTime="0.2"/>)";
constexpr const char* kEntangleLevel = R"(<level castingTime="0.1" range="30" minRange="3" slowDuration="2" )"
                                       R"(knockdownDuration="1" flightTime="0.2"/>)";

class ProwlerShots : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mProwler = AddCreature(Vector3(10, 0, -10), "Light");
        mEnemy = AddCreature(Vector3(13, 0, -20), "Dark");
        // Facing straight down -z; the enemy stands off that line.
        mProwler->SetRotation(3.1415927f);
        MakePlayer(mProwler);
    }

    // Takes the last entry of mSkillActions, so it has to follow Learn directly; learning the same
    // skill again in a loop yields the newest action. The result is null when that action is not a
    // T.
    template <class T> T* LearnAction(const char* name, const char* level)
    {
        Learn(mProwler, name, level, 1);
        return dynamic_cast<T*>(mProwler->mSkillActions[mProwler->mSkillActions.Size() - 1]);
    }

    bool Shoot(Action* action)
    {
        ActionTarget target;
        target.mKind = TARGET_ENEMY;
        target.mCreature = mEnemy;
        return mProwler->UseAction(action, target, -1);
    }

    // An aimed shot knocks down only a dazed target, so a test that expects a knockdown calls this
    // before shooting.
    void Daze(Creature* creature)
    {
        auto* daze = new DazedEffect(creature, nullptr);
        daze->Extend(0.1f, 0.1f, 10.0f);
        creature->AddEffect(daze);
        daze->Release();
    }

    Creature* mProwler = nullptr;
    Creature* mEnemy = nullptr;
};
} // namespace

TEST_F(ProwlerShots, AnAimedShotMissesATargetThatRanSevenAway)
{
    struct Case
    {
        float moved;
        bool hit;
    };
    for (const Case& c : {Case{6.9f, true}, Case{7.0f, false}})
    {
        SCOPED_TRACE(c.moved);
        mEnemy = AddCreature(Vector3(20, 0, -20), "Dark");
        Daze(mEnemy);
        auto* shot = LearnAction<AimedShotAction>("AimedShot", kAimedLevel);
        // Clears the locks the previous case left on the shared Prowler, so that they cannot
        // refuse the second shot.
        mProwler->mActionLockTime = 0.0f;
        mProwler->mAttackLockTime = 0.0f;
        ASSERT_TRUE(Shoot(shot));
        Tick(10);
        // Launched: the target runs across the line of fire.
        mEnemy->SetPosition(mEnemy->mPosition + Vector3(c.moved, 0, 0));
        Tick(8);
        EXPECT_FALSE(mProwler->HasPlayingAction("AimedShot"));
        EXPECT_EQ(mEnemy->mHealth.current < 500.0f, c.hit);
        EXPECT_EQ(mEnemy->HasEffect("Knockdown"), c.hit);
        EXPECT_EQ(mEnemy->HasEffect("Push"), c.hit);
    }
}

TEST_F(ProwlerShots, TheAimedShotPushesAlongTheFacingAtLaunch)
{
    auto* shot = LearnAction<AimedShotAction>("AimedShot", kAimedLevel);
    ASSERT_TRUE(Shoot(shot));
    Tick(10);
    // The Prowler turns away after letting go: the push keeps the old line.
    mProwler->SetRotation(1.5707964f);
    Tick(60);
    // The push of 4 runs down -z, from -20 to -24, and leaves x at 13. Along the line between the
    // two creatures it would also carry the enemy more than one unit in x.
    EXPECT_NEAR(mEnemy->mPosition.x, 13.0f, 0.01f);
    EXPECT_NEAR(mEnemy->mPosition.z, -24.0f, 0.05f);
    // 60 damage, a third of it per physical part, armor 0.
    EXPECT_FLOAT_EQ(mEnemy->mHealth.current, 440.0f);
    // Not dazed: never knocked down.
    EXPECT_FALSE(mEnemy->HasEffect("Knockdown"));
    ExpectCountersAtZero();
}

TEST_F(ProwlerShots, ShotsAtATargetTooCloseAreRefused)
{
    mEnemy->SetPosition(Vector3(10, 0, -12));
    auto* aimed = LearnAction<AimedShotAction>("AimedShot", kAimedLevel);
    auto* net = LearnAction<EntangleAction>("Entangle", kEntangleLevel);
    for (Action* action : {static_cast<Action*>(aimed), static_cast<Action*>(net)})
    {
        SCOPED_TRACE(action->GetName());
        EXPECT_FALSE(Shoot(action));
        EXPECT_EQ(mProwler->mPlayingActions.Size(), 0u);
    }
    // A refusal comes before payment, so the full 200 mana is still there, and each of the two
    // attempts sends one message.
    EXPECT_FLOAT_EQ(mProwler->mMana.current, 200.0f);
    const auto messages = MessagesOf(PACKET_SYSTEM_MESSAGE);
    ASSERT_EQ(messages.size(), 2u);
    for (const Message& message : messages)
    {
        const std::string text(message.bytes.begin() + 5, message.bytes.end());
        EXPECT_NE(text.find("%game.ui.targetTooClose%"), std::string::npos);
    }
}

TEST_F(ProwlerShots, AnAimedShotStoppedWhileAimingFreesTheProwler)
{
    auto* shot = LearnAction<AimedShotAction>("AimedShot", kAimedLevel);
    ASSERT_TRUE(Shoot(shot));
    // Three ticks are about 0.1 s of the 0.3 s of aiming, so nothing has been launched yet.
    Tick(3);
    ASSERT_GT(mProwler->mActionLockTime, 0.0f);
    mProwler->GetPlayingAction("AimedShot", -1)->End(END_INTERRUPTED);
    Tick();
    EXPECT_FALSE(mProwler->HasPlayingAction("AimedShot"));
    EXPECT_FLOAT_EQ(mProwler->mActionLockTime, 0.0f);
    EXPECT_FLOAT_EQ(mProwler->mAttackLockTime, 0.0f);
    EXPECT_FLOAT_EQ(mEnemy->mHealth.current, 500.0f);
}

TEST_F(ProwlerShots, TheNetKnocksDownOnlyARunningTarget)
{
    struct Case
    {
        const char* what;
        bool running;
    };
    for (const Case& c : {Case{"standing", false}, Case{"running", true}})
    {
        SCOPED_TRACE(c.what);
        mEnemy = AddCreature(Vector3(c.running ? 5 : 15, 0, -20), "Dark");
        auto* net = LearnAction<EntangleAction>("Entangle", kEntangleLevel);
        mProwler->mActionLockTime = 0.0f;
        ASSERT_TRUE(Shoot(net));
        for (int i = 0; i < 12; ++i)
        {
            if (c.running)
            {
                // Moves before each tick, so the target is still in motion when the net lands.
                mEnemy->SetPosition(mEnemy->mPosition + Vector3(0.1f, 0, 0));
            }
            Tick();
        }
        EXPECT_FALSE(mProwler->HasPlayingAction("Entangle"));
        EXPECT_TRUE(mEnemy->HasEffect("Entangle"));
        EXPECT_EQ(mEnemy->HasEffect("Knockdown"), c.running);
    }
}

TEST_F(ProwlerShots, TheNetLetsGoEvenlyOverTheSlowDuration)
{
    auto* net = LearnAction<EntangleAction>("Entangle", kEntangleLevel);
    ASSERT_TRUE(Shoot(net));
    Tick(11);
    auto* effect = static_cast<EntangleEffect*>(mEnemy->GetEffect("Entangle", nullptr));
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(mEnemy->mBonuses.movementSpeedPercent, -1.0f, 0.05f);
    // Halfway through its 2 s.
    Tick(30);
    // The slow fades linearly from a full stop: after about 1 s of 2 s it is -1 + 1 / 2 = -0.5.
    // This check ties the bonus to the effect's own clock, the next one ties that clock to the
    // ticks.
    EXPECT_NEAR(mEnemy->mBonuses.movementSpeedPercent, -1.0f + effect->mSlowElapsed / 2.0f, 1e-4f);
    EXPECT_NEAR(mEnemy->mBonuses.movementSpeedPercent, -0.5f, 0.05f);
    Tick(40);
    EXPECT_FALSE(mEnemy->HasEffect("Entangle"));
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.movementSpeedPercent, 0.0f);
    EXPECT_EQ(mEnemy->mBonusModifiers.Size(), 0u);
    ExpectCountersAtZero();
}

TEST_F(ProwlerShots, ANetWithoutASlowDurationLetsGoAtOnce)
{
    // Without slowDuration there is no span to spread the recovery over, and dividing by it would
    // leave a NaN in the bonus. The net must end with neither a slow nor an effect.
    auto* net = LearnAction<EntangleAction>("Entangle", R"(<level castingTime="0.1" range="30" flightTime="0.2"/>)");
    ASSERT_TRUE(Shoot(net));
    Tick(12);
    EXPECT_FALSE(std::isnan(mEnemy->mBonuses.movementSpeedPercent));
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.movementSpeedPercent, 0.0f);
    EXPECT_FALSE(mEnemy->HasEffect("Entangle"));
}
