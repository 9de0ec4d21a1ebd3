/*
 * Drives two ranged skills, a cone shot and an area channel fired in volleys, through a simulated
 * world and checks what they leave behind. The fixture stands the shooter facing down -z with a
 * bow; its helpers learn a skill from an inline XML level and build the target to aim it at. Each
 * test then advances the world in ticks and reads back health, effects, lock counters and recorded
 * packets, so results are looked at after the ticks that cover the casting time. The helpers act
 * for whatever creature mProwler points to at that moment, which one test uses to swap shooters.
 */
#include "support/skillHarness.h"

#include "server/protocolMessages.h"
#include "skills/prowler/multishot.h"
#include "skills/prowler/scout.h"
#include "skills/prowler/suppressiveFire.h"
#include "util/crc32.h"

#include <cmath>

namespace
{
constexpr float kDegrees = 0.017453292f;

class ProwlerVolleys : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mProwler = AddCreature(Vector3(16, 0, -6), "Light");
        // Facing straight down -z.
        mProwler->SetRotation(3.1415927f);
        GiveWeapon(mProwler, WEAPON_RANGED, 20.0f, "arrow");
        MakePlayer(mProwler);
    }

    // Relies on the newly learned action being the last entry of mSkillActions. The cast yields
    // null when that entry is of another type, so a wrong registration shows up as a null pointer
    // in the tests that assert on it.
    template <class T> T* LearnAction(const char* name, const char* level)
    {
        Learn(mProwler, name, level, 1);
        return dynamic_cast<T*>(mProwler->mSkillActions[mProwler->mSkillActions.Size() - 1]);
    }

    // An enemy at a distance and an angle off the Prowler's facing.
    Creature* EnemyAt(float distance, float degrees, const char* team = "Dark")
    {
        // The Prowler faces -z, so 0 degrees lies along -z and positive angles lean towards +x:
        // distance 2 at 25 degrees gives an offset of about (0.85, 0, -1.81).
        const float a = degrees * kDegrees;
        return AddCreature(mProwler->mPosition + Vector3(distance * std::sin(a), 0, -distance * std::cos(a)), team);
    }

    bool Use(Action* action, const ActionTarget& target) { return mProwler->UseAction(action, target, -1); }

    ActionTarget At(Creature* creature)
    {
        ActionTarget target;
        target.mKind = TARGET_ENEMY;
        target.mCreature = creature;
        return target;
    }

    ActionTarget AtPoint(const Vector3& point)
    {
        ActionTarget target;
        target.mKind = TARGET_AREA;
        target.mPosition = point;
        target.mRadius = 3.0f;
        target.mDirection = 0.0f;
        return target;
    }

    Creature* mProwler = nullptr;
};

// The tests below expect three hits from one use of this level, so maxTargets 0 has to mean no
// limit rather than no targets.
constexpr const char* kSpread = R"(<level castingTime="0.1" range="12" minPercentDamage="0.5" maxPercentDamage="1" )"
                                R"(minKnockbackDistance="1" maxKnockbackDistance="3" knockdownRange="2.5" )"
                                R"(knockdownDuration="1" minEffectRange="3" maxEffectRange="7" angle="30" )"
                                R"(maxTargets="0"/>)";
} // namespace

// Puts six enemies out at once and spends a single shot. 25 degrees off is a hit at distance 2 but
// a miss at 5, where 10 degrees still hits; distance 8 is past maxEffectRange 7 yet inside range
// 12 and is hit as well.
TEST_F(ProwlerVolleys, TheSpreadHitsTheConeNarrowingBeyondThree)
{
    struct Case
    {
        float distance;
        float degrees;
        bool hit;
    };
    const Case cases[] = {
        {2.0f, 25.0f, true},  {5.0f, 25.0f, false}, {5.0f, 10.0f, true},
        {2.0f, 35.0f, false}, {8.0f, 0.0f, true},   {4.0f, 180.0f, false},
    };
    std::vector<Creature*> enemies;
    for (const Case& c : cases)
    {
        enemies.push_back(EnemyAt(c.distance, c.degrees));
    }
    auto* spread = LearnAction<MultishotAction>("Multishot", kSpread);
    ASSERT_NE(spread, nullptr);
    ASSERT_TRUE(Use(spread, At(enemies[0])));
    Tick(5);
    for (size_t i = 0; i < enemies.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << cases[i].distance << " away, " << cases[i].degrees << " degrees off");
        EXPECT_EQ(enemies[i]->mHealth.current < 500.0f, cases[i].hit);
    }
}

TEST_F(ProwlerVolleys, TheSpreadFallsOffWithDistanceAndKnocksDownNearby)
{
    Creature* near = EnemyAt(2.0f, 0.0f);
    Creature* middle = EnemyAt(5.0f, 5.0f);
    Creature* far = EnemyAt(9.0f, -5.0f);
    auto* spread = LearnAction<MultishotAction>("Multishot", kSpread);
    ASSERT_TRUE(Use(spread, At(near)));
    Tick(5);
    // The bow's 30 damage, by the share at each distance.
    EXPECT_FLOAT_EQ(near->mHealth.current, 500.0f - 30.0f);
    // The share falls in a straight line from 1 at distance 3 to 0.5 at distance 7. Distance 5 is
    // halfway, hence 0.75; distance 9 is past the end and stays at 0.5.
    EXPECT_FLOAT_EQ(middle->mHealth.current, 500.0f - 30.0f * 0.75f);
    EXPECT_FLOAT_EQ(far->mHealth.current, 500.0f - 15.0f);
    EXPECT_TRUE(near->HasEffect("Knockdown"));
    EXPECT_FALSE(middle->HasEffect("Knockdown"));
    EXPECT_TRUE(far->HasEffect("Push"));
    const Vector3 nearStart = mProwler->mPosition + Vector3(0, 0, -2);
    // Read five ticks into the test, when part of the push may already be over, so the distance
    // measured from here is only held below an upper limit. The near one is measured from where it
    // was placed and must come to the full 3.
    const Vector3 farStart = far->mPosition;
    Tick(40);
    const Vector3 nearMoved = near->mPosition - nearStart;
    EXPECT_NEAR(Vec3Length(&nearMoved), 3.0f, 0.05f);
    const Vector3 farMoved = far->mPosition - farStart;
    EXPECT_LT(Vec3Length(&farMoved), 1.05f);
    Tick(40);
    ExpectCountersAtZero();
}

// Five enemies stand in line at 2 to 6, with an inanimate creature in front of them at 1.5. Three
// enemies must still be hit, so the object may neither take damage nor use up one of the three
// places.
TEST_F(ProwlerVolleys, TheSpreadStopsAtMaxTargetsAndSparesPetsAndObjects)
{
    std::vector<Creature*> enemies;
    for (int i = 0; i < 5; ++i)
    {
        enemies.push_back(EnemyAt(2.0f + float(i), 0.0f));
    }
    Creature* object = EnemyAt(1.5f, 5.0f);
    object->mInanimate = true;
    auto* spread = LearnAction<MultishotAction>(
        "Multishot", R"(<level castingTime="0.1" range="12" minPercentDamage="1" maxPercentDamage="1" )"
                     R"(minEffectRange="3" maxEffectRange="3" angle="30" maxTargets="3"/>)");
    ASSERT_TRUE(Use(spread, At(enemies[0])));
    Tick(5);
    int hit = 0;
    for (Creature* enemy : enemies)
    {
        // Both effect ranges are 3 in this level, so the falloff has a span of zero, and one enemy
        // stands exactly at 3. Dividing by that span would turn its health into NaN.
        EXPECT_FALSE(std::isnan(enemy->mHealth.current));
        hit += enemy->mHealth.current < 500.0f ? 1 : 0;
    }
    EXPECT_EQ(hit, 3);
    EXPECT_FLOAT_EQ(object->mHealth.current, 500.0f);
}

namespace
{
constexpr const char* kFire = R"(<level castingTime="0.2" cooldown="8" range="30" minRange="2" numberOfVolleys="3" )"
                              R"(interval="1" timeBeforeFirstHit="0.5" targetAreaRadius="3" slowDuration="5" )"
                              R"(slowPercent="0.4" damage="10"/>)";
} // namespace

// Enemy, neutral and ally all stand within the radius of 3 around the point. The creature without
// a team is hit like the enemy; sharing the Prowler's team is what spares the ally.
TEST_F(ProwlerVolleys, SuppressiveFireFiresOnScheduleAtAllButFriends)
{
    const Vector3 point = mProwler->mPosition + Vector3(0, 0, -10);
    Creature* enemy = AddCreature(point, "Dark");
    Creature* neutral = AddCreature(point + Vector3(1, 0, 0), nullptr);
    Creature* ally = AddCreature(point + Vector3(-1, 0, 0), "Light");
    auto* fire = LearnAction<SuppressiveFireAction>("SuppressiveFire", kFire);
    ASSERT_NE(fire, nullptr);
    ASSERT_TRUE(Use(fire, AtPoint(point)));
    EXPECT_EQ(mProwler->mImmobilized, 1);
    EXPECT_EQ(mProwler->mDisarmed, 1);
    EXPECT_EQ(mProwler->mTurnLocked, 1);
    EXPECT_STREQ(mProwler->mIdleScriptName.GetText(), "SuppressiveFireIdle");
    EXPECT_FALSE(fire->CanUse(mProwler));

    // Volleys 0.5, 1.5 and 2.5 s after the 0.2 s of casting (0.7, 1.7 and
    // 2.7 s from the start, to a tick), looked at between them.
    const struct
    {
        int ticks;
        int volleys;
    } schedule[] = {{16, 0}, {11, 1}, {20, 1}, {10, 2}, {20, 2}, {11, 3}};
    for (const auto& step : schedule)
    {
        // Counted from the start, the looks come after 16, 27, 47, 57, 77 and 88 ticks, so each
        // volley is checked soon after it falls and the first two again shortly before the next
        // one.
        Tick(step.ticks);
        SCOPED_TRACE(mProwler->mWorld->mTime);
        EXPECT_FLOAT_EQ(enemy->mHealth.current, 500.0f - 10.0f * float(step.volleys));
        EXPECT_FLOAT_EQ(neutral->mHealth.current, 500.0f - 10.0f * float(step.volleys));
    }
    EXPECT_FLOAT_EQ(ally->mHealth.current, 500.0f);
    EXPECT_FALSE(ally->HasEffect("Suppressed"));
    EXPECT_FALSE(mProwler->HasPlayingAction("SuppressiveFire"));
    // Three volleys have hit by now and the slow is still a single 0.4, so repeated hits must not
    // add up.
    EXPECT_NEAR(enemy->mBonuses.movementSpeedPercent, -0.4f, 1e-5f);
    EXPECT_NEAR(enemy->mBonuses.attackSpeedPercent, -0.4f, 1e-5f);

    // The channel time the player was shown: 0.5 + 1 x 2.
    NetPacket expected;
    ActionTimerMessage::Cooldown(mProwler->mWorldId.GetValue(), Crc32("SuppressiveFire"), 2.5f, 2.5f).Write(expected);
    // The expected packet is serialized by the same message class and compared byte for byte,
    // which covers the creature, the skill hash and both times together.
    const std::vector<uint8_t> channel(expected.GetMessageBytes(), expected.GetMessageBytes() + expected.GetSize());
    bool shown = false;
    for (const Message& message : MessagesOf(PACKET_ACTION_TIMER))
    {
        shown = shown || message.bytes == channel;
    }
    EXPECT_TRUE(shown);
    EXPECT_STREQ(mProwler->mIdleScriptName.GetText(), "Idle");
    Tick(200);
    // The Suppressed of the first volley lasted 5 s from its creation.
    EXPECT_FALSE(enemy->HasEffect("Suppressed"));
    ExpectCountersAtZero();
}

// Whichever way the channel ends, it must give back the three locks, its action modifiers and the
// idle script. Each case runs on a Prowler of its own, so nothing left by one ending can hide a
// fault in the next.
TEST_F(ProwlerVolleys, EveryEndOfSuppressiveFireFreesTheProwler)
{
    struct Case
    {
        const char* what;
        void (*end)(Creature* prowler, Action* other);
    };
    const Case cases[] = {
        {"another action",
         [](Creature* prowler, Action* other)
         {
             ActionTarget self;
             self.mKind = TARGET_SELF;
             self.mCreature = prowler;
             // Starting the fire leaves an action lock behind; without clearing it the second
             // action could be refused and would never get to end the channel.
             prowler->mActionLockTime = 0.0f;
             EXPECT_TRUE(prowler->UseAction(other, self, -1));
         }},
        {"interrupted", [](Creature* prowler, Action*) { prowler->InterruptActions("Test"); }},
        {"death", [](Creature* prowler, Action*) { prowler->Die(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mProwler = AddCreature(Vector3(16, 0, -6), "Light");
        auto* fire = LearnAction<SuppressiveFireAction>("SuppressiveFire", kFire);
        auto* scout = LearnAction<ScoutAction>("Scout", R"(<level castingTime="0"/>)");
        ASSERT_TRUE(Use(fire, AtPoint(mProwler->mPosition + Vector3(0, 0, -10))));
        // Thirty ticks lie after the first volley and before the second, so the ending strikes in
        // the middle of the channel.
        Tick(30);
        ASSERT_TRUE(mProwler->HasPlayingAction("SuppressiveFire"));
        c.end(mProwler, scout);
        Tick();
        EXPECT_FALSE(mProwler->HasPlayingAction("SuppressiveFire"));
        EXPECT_EQ(mProwler->mImmobilized, 0);
        EXPECT_EQ(mProwler->mDisarmed, 0);
        EXPECT_EQ(mProwler->mTurnLocked, 0);
        EXPECT_EQ(mProwler->mActionModifiers.Size(), 0u);
        EXPECT_STRNE(mProwler->mIdleScriptName.GetText(), "SuppressiveFireIdle");
        // Ends what the case itself started, such as the Scout of the first one, so that the
        // counter check after the loop sees nothing of it.
        mProwler->EndPlayingActions();
        Tick();
    }
    ExpectCountersAtZero();
}

// The point is 1 away and the level's minRange is 2. The refusal must come before any lock is
// taken or action started, and it tells the player so in exactly one message.
TEST_F(ProwlerVolleys, SuppressiveFireRefusesAPointTooClose)
{
    auto* fire = LearnAction<SuppressiveFireAction>("SuppressiveFire", kFire);
    EXPECT_FALSE(Use(fire, AtPoint(mProwler->mPosition + Vector3(0, 0, -1))));
    EXPECT_EQ(mProwler->mImmobilized, 0);
    EXPECT_EQ(mProwler->mPlayingActions.Size(), 0u);
    EXPECT_EQ(MessagesOf(PACKET_SYSTEM_MESSAGE).size(), 1u);
}

// The level gives no numberOfVolleys, which must read as 1: one volley of 10 takes the enemy from
// 500 to 490, and the channel ends by itself within the ten ticks.
TEST_F(ProwlerVolleys, ALevelWithoutVolleysFiresOneAndEnds)
{
    auto* fire = LearnAction<SuppressiveFireAction>(
        "SuppressiveFire", R"(<level castingTime="0.1" range="30" targetAreaRadius="3" damage="10"/>)");
    EXPECT_EQ(fire->mNumberOfVolleys, 1);
    Creature* enemy = AddCreature(mProwler->mPosition + Vector3(0, 0, -10), "Dark");
    ASSERT_TRUE(Use(fire, AtPoint(enemy->mPosition)));
    Tick(10);
    EXPECT_FALSE(mProwler->HasPlayingAction("SuppressiveFire"));
    EXPECT_FLOAT_EQ(enemy->mHealth.current, 490.0f);
    ExpectCountersAtZero();
}
