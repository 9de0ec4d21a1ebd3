/*
 * Runs the barrage skill end to end in a simulated world: a test teaches the Seeker a level
 * written as XML, aims at an area, steps time in ticks of 0.033 s and reads the result from
 * health, effects, sent messages and the caster's own state. The fixture's helpers all work on the
 * current mSeeker, so NewSeeker must come before LearnBarrage, and LearnBarrage before Fire.
 * Learning yields one action object, while a cast plays as a separate clone reached through
 * Playing. Time moves only through Tick, so the tick counts in the tests follow from casting time,
 * interval and flight time.
 */
#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/dazedEffect.h"
#include "creatures/effect.h"
#include "server/protocolMessages.h"
#include "skills/seeker/bombard.h"
#include "util/crc32.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace
{
// Shells fly 12 units at 20 a second: each lands 0.6 s after it left.
const Vector3 kSeekerAt(4, 0, -16);
const Vector3 kTargetAt(16, 0, -16);

class SeekerBombard : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        NewSeeker(kSeekerAt);
    }

    // A Seeker of its own for each case of a table; the cases stand on rows
    // far enough apart that no shell reaches another row.
    void NewSeeker(const Vector3& at)
    {
        // Replaces mSeeker without removing the earlier one, which stays in the world. The new
        // Seeker knows no skill yet.
        mSeeker = AddCreature(at, "Light");
        MakePlayer(mSeeker);
    }

    // The barrage with the given shell count, area radius and interval.
    BombardAction* LearnBarrage(int shells, float radius = 3.0f, float interval = 0.3f)
    {
        // Damage is 30 up to 1 unit from the impact and 10 at 4 units; daze runs from 0.4 to 0.1
        // over the same span. Tests that expect exact values rely on these numbers.
        const std::string level =
            "<level castingTime=\"0.1\" cooldown=\"5\" staminaCost=\"20\" range=\"20\" minRange=\"5\" "
            "numberOfProjectiles=\"" +
            std::to_string(shells) + "\" projectileSpeed=\"20\" minTravelTime=\"0.5\" targetAreaRadius=\"" +
            std::to_string(radius) + "\" interval=\"" + std::to_string(interval) +
            "\" playHitSecondsBefore=\"0.2\" minDamage=\"10\" minDamageRange=\"4\" minDazeEffect=\"0.1\" "
            "minDazeDuration=\"1\" maxDamage=\"30\" maxDamageRange=\"1\" maxDazeEffect=\"0.4\" "
            "maxDazeDuration=\"2\"/>";
        Learn(mSeeker, "Bombard", level, 1);
        mSeeker->RecalculateAttributes();
        // The cast gives null if the skill was not learned or is of another type, so callers
        // assert on the result before firing.
        return dynamic_cast<BombardAction*>(mSeeker->GetAction("Bombard"));
    }

    // The aim's radius of 1 does not set the spread of the shells: the pattern test finds them
    // scaled by the level's targetAreaRadius of 3.
    bool Fire(Action* action, const Vector3& at)
    {
        ActionTarget aim;
        aim.mKind = TARGET_AREA;
        aim.mPosition = at;
        aim.mRadius = 1.0f;
        return mSeeker->UseAction(action, aim, -1);
    }

    // Looks the clone up afresh on each call and gives null once the barrage has left play, so a
    // result should not be kept across a Tick.
    BombardAction* Playing() { return dynamic_cast<BombardAction*>(mSeeker->GetPlayingAction("Bombard", -1)); }

    float Lost(Creature* creature) { return creature->mHealth.maximum - creature->mHealth.current; }

    bool WasTold(const char* text)
    {
        for (const Message& message : MessagesOf(PACKET_SYSTEM_MESSAGE))
        {
            // The search starts after the first five bytes, so each system message must hold at
            // least that many.
            if (std::string(message.bytes.begin() + 5, message.bytes.end()).find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    // The barrage left nothing behind on the Seeker.
    void ExpectSeekerFreed()
    {
        EXPECT_EQ(mSeeker->mIncapacitated, 0);
        EXPECT_STREQ(mSeeker->mIdleScriptName.GetText(), "Idle");
        EXPECT_EQ(mSeeker->mActionModifiers.Size(), 0u);
        ExpectCountersAtZero();
    }

    Creature* mSeeker = nullptr;
};
} // namespace

// Collects the impact point of each shell as it is fired, then checks that the number of distinct
// points equals the number of shots and that each point belongs to the pattern.
TEST_F(SeekerBombard, EachShellOfACastLandsOnAPointOfThePatternNoOtherShellUsed)
{
    // A level asking for more shells than the pattern holds fires twelve,
    // and one asking for none fires one.
    const struct
    {
        int asked;
        int fired;
    } cases[] = {{1, 1}, {5, 5}, {12, 12}, {15, 12}, {0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        NewSeeker(kSeekerAt);
        BombardAction* bombard = LearnBarrage(c.asked, 3.0f, 0.0f);
        ASSERT_NE(bombard, nullptr);
        ASSERT_TRUE(Fire(bombard, kTargetAt));
        EXPECT_EQ(mSeeker->mIncapacitated, 1) << "rooted while it fires";
        std::set<std::pair<float, float>> points;
        int fired = 0;
        // The limit of 100 ticks, 3.3 s, turns a barrage that never ends into a failed check below
        // instead of an endless loop.
        for (int i = 0; i < 100 && mSeeker->HasPlayingAction("Bombard"); ++i)
        {
            Tick();
            if (BombardAction* playing = Playing())
            {
                // The shells fired in this tick are the newest in the list.
                const size_t fresh = size_t(playing->mShotsFired - fired);
                // Guards the unsigned subtraction in the loop below: with more fresh shots than
                // listed shells, the start index would wrap round to a huge number.
                ASSERT_LE(fresh, playing->mShells.size());
                for (size_t s = playing->mShells.size() - fresh; s < playing->mShells.size(); ++s)
                {
                    const BombardShell& shell = playing->mShells[s];
                    // Offsets become whole percentages of the radius, so float noise cannot make
                    // one point look like two. An impact at x 14.38 gives (14.38 - 16) / 3 * 100 =
                    // -54.
                    points.insert({std::round((shell.impactPosition.x - kTargetAt.x) / 3.0f * 100.0f),
                                   std::round((shell.impactPosition.z - kTargetAt.z) / 3.0f * 100.0f)});
                }
                fired = playing->mShotsFired;
            }
        }
        EXPECT_EQ(fired, c.fired);
        // The set merges equal points, so a repeated one makes it smaller than the shot count.
        EXPECT_EQ(int(points.size()), c.fired) << "a pattern point was used twice";
        for (const auto& point : points)
        {
            // Moves the centre from 0 to 100 to match the table: an offset of -54 becomes 46.
            const std::pair<float, float> percent(point.first + 100.0f, point.second + 100.0f);
            const std::set<std::pair<float, float>> pattern = {
                {46, 46},   {98, 27},  {157, 35},  {88, 77},   {138, 76},  {35, 101},
                {114, 116}, {78, 138}, {178, 131}, {136, 154}, {107, 185}, {36, 155},
            };
            EXPECT_EQ(pattern.count(percent), 1u) << percent.first << ", " << percent.second;
        }
        EXPECT_FALSE(mSeeker->HasPlayingAction("Bombard"));
        ExpectSeekerFreed();
    }
}

TEST_F(SeekerBombard, ASingleShellLeavesAtOnceAndShowsNoBarrageTime)
{
    BombardAction* bombard = LearnBarrage(1);
    ASSERT_NE(bombard, nullptr);
    ASSERT_TRUE(Fire(bombard, kTargetAt));
    // The casting time of 0.1 s passes in the fourth tick.
    Tick(3);
    ASSERT_NE(Playing(), nullptr);
    // Three ticks make 0.099 s, just short of the casting time; the fourth reaches 0.132 s.
    EXPECT_EQ(Playing()->mShotsFired, 0);
    Tick();
    ASSERT_NE(Playing(), nullptr) << "the clone waits for its shell";
    EXPECT_EQ(Playing()->mShotsFired, 1);
    // The action counts as ended once its last shot is fired, although it stays in play while that
    // shell flies.
    EXPECT_TRUE(Playing()->HasEnded());
    // The button was told of a barrage of no time, and no NaN went out.
    NetPacket expected;
    // Writing the expected message with the same class gives bytes to compare whole, without
    // knowing their layout. A NaN in place of either zero would have other bytes and not be
    // counted.
    ActionTimerMessage::Cooldown(mSeeker->mWorldId.GetValue(), Crc32("Bombard"), 0.0f, 0.0f).Write(expected);
    const std::vector<uint8_t> cleared(expected.GetMessageBytes(), expected.GetMessageBytes() + expected.GetSize());
    int shown = 0;
    for (const Message& message : MessagesOf(PACKET_ACTION_TIMER))
    {
        shown += message.bytes == cleared ? 1 : 0;
    }
    EXPECT_EQ(shown, 2) << "shown at the first shot and cleared at the end";
    // The shell is still in the air here, so the Seeker is freed by the last shot and not by the
    // landing.
    ExpectSeekerFreed();
}

TEST_F(SeekerBombard, DamageAndDazeFallOffWithTheDistanceFromTheImpact)
{
    // A radius of 0 lands the shell on the target point itself.
    BombardAction* bombard = LearnBarrage(1, 0.0f);
    ASSERT_NE(bombard, nullptr);
    // Between the two ranges the values fall in a straight line. At 2.5 units, half-way from 1 to
    // 4, damage is 30 - 0.5 * 20 = 20 and daze 0.4 - 0.5 * 0.3 = 0.25.
    const struct
    {
        const char* what;
        float distance;
        const char* team;
        bool inanimate;
        float damage;
        float daze;
    } cases[] = {
        {"at the inner range", 1.0f, "Dark", false, 30.0f, 0.4f},
        {"half-way out", 2.5f, "Dark", false, 20.0f, 0.25f},
        {"found by its body, its centre beyond the outer range", 4.3f, "Dark", false, 0.0f, 0.0f},
        {"beyond the outer range with its body", 4.6f, "Dark", false, 0.0f, 0.0f},
        {"an inanimate creature at the inner range", 1.0f, "Dark", true, 30.0f, 0.0f},
        {"an ally at the point", 0.0f, "Light", false, 0.0f, 0.0f},
        {"a creature of no team", 2.5f, nullptr, false, 20.0f, 0.25f},
    };
    std::vector<Creature*> standing;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // Each on its own side of the point, all at their distances.
        const float angle = float(i) * 0.9f;
        // Sine and cosine form a unit vector, so the distance is kept whatever the angle. Seven
        // steps of 0.9 end at 5.4 radians, short of a full turn, so no two creatures share a
        // direction.
        Creature* creature =
            AddCreature(kTargetAt + Vector3(std::sin(angle), 0.0f, std::cos(angle)) * cases[i].distance, cases[i].team);
        creature->mInanimate = cases[i].inanimate;
        standing.push_back(creature);
    }
    ASSERT_TRUE(Fire(bombard, kTargetAt));
    Tick(40);
    // The 40 ticks make 1.32 s. The shell lands at about 0.73 s and the shortest daze lasts 1 s,
    // so dazes are still active when read; a much longer wait would lose them.
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        EXPECT_NEAR(Lost(standing[i]), cases[i].damage, 0.01f);
        auto* dazed = dynamic_cast<DazedEffect*>(standing[i]->GetEffect("Dazed", nullptr));
        // Exact comparison works because the table holds a literal zero. No daze means no effect
        // object at all, not one of strength zero.
        if (cases[i].daze == 0.0f)
        {
            EXPECT_EQ(dazed, nullptr);
        }
        else
        {
            ASSERT_NE(dazed, nullptr);
            EXPECT_NEAR(dazed->mMovementSlow, cases[i].daze, 1e-5f);
        }
    }
    EXPECT_NEAR(Lost(mSeeker), 0.0f, 0.01f);
}

// Each case stops a barrage of six after two shots, with both shells in the air, and counts what
// still reaches the enemy.
TEST_F(SeekerBombard, EveryEndFreesTheSeekerAndOnlyLeavingTheWorldTakesTheShellsInFlight)
{
    const struct
    {
        const char* how;
        int shellsThatLand;
    } cases[] = {{"interrupted", 2}, {"another action", 2}, {"killed", 2}, {"removed", 0}};
    float row = -4.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        NewSeeker(Vector3(kSeekerAt.x, 0.0f, row));
        const Vector3 target(kTargetAt.x, 0.0f, row);
        // Rows 7 units apart keep each enemy beyond the 4 unit damage range of the neighbouring
        // row.
        row -= 7.0f;
        BombardAction* bombard = LearnBarrage(6, 0.0f, 0.3f);
        ASSERT_NE(bombard, nullptr);
        // The trigger delay of 20 lies far beyond the time simulated here, so this skill's own
        // damage cannot mix with that of the shells.
        Learn(mSeeker, "StickyBomb", R"(<level castingTime="0" range="30" damage="1" triggerDelay="20"/>)", 1);
        mSeeker->RecalculateAttributes();
        ASSERT_NE(mSeeker->GetAction("StickyBomb"), nullptr);
        Creature* enemy = AddCreature(target, "Dark");
        ASSERT_TRUE(Fire(bombard, target));
        // Shots leave at 0.13 s and 0.43 s; none has landed at 0.5 s.
        Tick(15);
        ASSERT_NE(Playing(), nullptr);
        ASSERT_EQ(Playing()->mShotsFired, 2);
        // The first shell leaves at 0.13 s and flies 0.6 s, so it lands at about 0.73 s.
        ASSERT_FLOAT_EQ(Lost(enemy), 0.0f);
        const std::string how = c.how;
        if (how == "interrupted")
        {
            ASSERT_TRUE(mSeeker->InterruptActions("HighDamage"));
        }
        else if (how == "another action")
        {
            ActionTarget aim;
            aim.mKind = TARGET_ENEMY;
            aim.mCreature = enemy;
            // Cleared so that a lock left by the barrage cannot refuse the second action.
            mSeeker->mActionLockTime = 0.0f;
            ASSERT_TRUE(mSeeker->UseAction(mSeeker->GetAction("StickyBomb"), aim, -1));
        }
        else if (how == "killed")
        {
            mSeeker->Die();
        }
        else
        {
            mWorld.RemoveObject(mSeeker);
        }
        Tick(40);
        // With radius 0 each shell deals its full 30, so two make 60. The clock is now near 1.8 s;
        // had firing gone on, the third and fourth shells would have landed by about 1.63 s and
        // raised the sum.
        EXPECT_NEAR(Lost(enemy), 30.0f * float(c.shellsThatLand), 0.01f);
        EXPECT_FALSE(mSeeker->HasPlayingAction("Bombard"));
        EXPECT_EQ(mSeeker->mIncapacitated, 0);
        EXPECT_EQ(mSeeker->mActionModifiers.Size(), 0u);
        EXPECT_STREQ(mSeeker->mIdleScriptName.GetText(), "Idle");
        if (how == "another action")
        {
            // Read from the learned action, not from the clone that was playing.
            EXPECT_GT(bombard->mRemainingCooldown, 0.0f) << "the cooldown starts at the end";
        }
    }
    ExpectCountersAtZero();
}

TEST_F(SeekerBombard, ACastIsRefusedTooCloseWithoutStaminaOrWhileOneIsFiring)
{
    BombardAction* bombard = LearnBarrage(3);
    ASSERT_NE(bombard, nullptr);
    // Inside the least range: refused before anything is paid, with a word.
    ASSERT_FALSE(Fire(bombard, kSeekerAt + Vector3(3, 0, 0)));
    // The aim was 3 units away against a minRange of 5. Full stamina and a zero cooldown show that
    // the refusal cost nothing.
    EXPECT_FLOAT_EQ(mSeeker->mStamina.current, mSeeker->mStamina.maximum);
    EXPECT_FLOAT_EQ(bombard->mRemainingCooldown, 0.0f);
    EXPECT_TRUE(WasTold("%game.ui.targetTooClose%"));
    EXPECT_EQ(mSeeker->mIncapacitated, 0);
    // One barrage at a time.
    ASSERT_TRUE(Fire(bombard, kTargetAt));
    Tick();
    // Rules out the cooldown as the reason for the refusal checked next.
    bombard->mRemainingCooldown = 0.0f;
    EXPECT_FALSE(bombard->CanUse(mSeeker));
    Tick(100);
    EXPECT_FALSE(mSeeker->HasPlayingAction("Bombard"));
    // Too tired.
    bombard->mRemainingCooldown = 0.0f;
    // Half the cost of 20. The cooldown was cleared first because its 5 s outlast the 3.3 s just
    // simulated and could refuse the cast instead.
    mSeeker->mStamina.current = 10.0f;
    EXPECT_FALSE(Fire(bombard, kTargetAt));
    // No tick passes between setting and reading the stamina, so the exact value must remain.
    EXPECT_FLOAT_EQ(mSeeker->mStamina.current, 10.0f);
    ExpectSeekerFreed();
}

TEST_F(SeekerBombard, ALevelWithoutAShellSpeedFliesForTheLeastTime)
{
    // With no projectileSpeed there is no flight time to work out from the distance, and
    // minTravelTime alone decides it.
    Learn(mSeeker, "Bombard",
          R"(<level castingTime="0.1" range="20" minRange="5" numberOfProjectiles="1" minTravelTime="0.5" )"
          R"(maxDamage="30" maxDamageRange="1" minDamage="10" minDamageRange="4"/>)",
          1);
    mSeeker->RecalculateAttributes();
    Action* bombard = mSeeker->GetAction("Bombard");
    ASSERT_NE(bombard, nullptr);
    Creature* enemy = AddCreature(kTargetAt, "Dark");
    ASSERT_TRUE(Fire(bombard, kTargetAt));
    // Cast by 0.132 s, landed half a second later.
    Tick(18);
    // Eighteen ticks make 0.594 s, before the landing due at about 0.632 s; two more make 0.66 s.
    // At a speed of 20 the shell would still be flying then.
    EXPECT_FLOAT_EQ(Lost(enemy), 0.0f);
    Tick(2);
    EXPECT_NEAR(Lost(enemy), 30.0f, 0.01f);
    EXPECT_FALSE(mSeeker->HasPlayingAction("Bombard"));
    ExpectSeekerFreed();
}
