/*
 * Tests how the blade hides and comes out again, through the meld stance and the step to a point.
 * The hidden state is the counter mInvisible, which both skills raise and must lower again, so the
 * tests read it after every way out. Leaving a meld alive can give an effect that strengthens the
 * next weapon blow, and a step also moves the blade and clears the target of an enemy that
 * followed it. Fresh blades are made where a test needs several runs, so that no state carries
 * over.
 */
#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/damage.h"
#include "creatures/effect.h"

#include <cmath>
#include <string>

namespace
{
constexpr float kPi = 3.1415927f;

class ShadowbladeStealth : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mBlade = MakeBlade(Vector3(16, 0, -16));
        mEnemy = AddCreature(Vector3(16, 0, -20), "Dark");
    }

    // Kept apart from SetUp so that a test can make further blades, armed and set up like the
    // fixture's own.
    Creature* MakeBlade(const Vector3& position)
    {
        Creature* blade = AddCreature(position, "Light");
        GiveWeapon(blade, WEAPON_MELEE);
        blade->SetRotation(kPi);
        blade->RecalculateAttributes();
        return blade;
    }

    // Gives back the newly added action, or null if learning didn't add exactly one. The blade is
    // a parameter because an action must be learned by the creature that will use it.
    Action* LearnAction(Creature* blade, const char* skill, const std::string& level)
    {
        const unsigned before = blade->mSkillActions.Size();
        Learn(blade, skill, level, 1);
        blade->RecalculateAttributes();
        return blade->mSkillActions.Size() == before + 1 ? blade->mSkillActions[before] : nullptr;
    }

    // Cooldown and action lock are cleared first, so a refusal means that the action itself can't
    // be used.
    bool UseOnSelf(Creature* blade, Action* action)
    {
        action->mRemainingCooldown = 0.0f;
        blade->mActionLockTime = 0.0f;
        ActionTarget self;
        self.mKind = TARGET_SELF;
        self.mCreature = blade;
        return blade->UseAction(action, self, -1);
    }

    static ActionTarget Point(const Vector3& point)
    {
        ActionTarget aim;
        aim.mKind = TARGET_AREA;
        aim.mPosition = point;
        return aim;
    }

    // A blow of the given kind from the attacker.
    static float Hit(Creature* attacker, Creature* victim, Action* through, int kind, float amount)
    {
        Damage damage;
        damage.ClearAmounts();
        damage.mPhysical = Vector3(amount / 3.0f, amount / 3.0f, amount / 3.0f);
        damage.mKind = kind;
        const float before = victim->mHealth.current;
        victim->TakeDamage(damage, attacker, through, nullptr);
        return before - victim->mHealth.current;
    }

    Creature* mBlade = nullptr;
    Creature* mEnemy = nullptr;
};

// A duration of 0 keeps the stance up until something ends it. Tests that need another value
// replace the attribute in this text, so its spelling and spacing must match what they search for.
const char* kMeld = R"(<level castingTime="0.5" cooldown="4" movementSpeed="0.5" exitDamageBonus="30")"
                    R"( exitDamageBonusDuration="3" percentArmorPenetrationBonus="0.2")"
                    R"( percentDamageSensitivity="0.5" duration="0"/>)";
} // namespace

// Melds a fresh blade for each way out, checks the hidden state, leaves the stance that way and
// expects invisibility, speed and modifiers to be back as they were. Each way but death also
// leaves the advantage behind.
TEST_F(ShadowbladeStealth, TheMeldHidesAfterItsCastAndEveryWayOutUndoesIt)
{
    enum Way
    {
        ACTS,
        HIT,
        DIES,
        CANCELLED,
        EXPIRES,
    };
    struct Case
    {
        const char* what;
        Way way;
        bool advantage;
    };
    const Case cases[] = {
        {"starting another action", ACTS, true}, {"a weapon blow", HIT, true},    {"death", DIES, false},
        {"a cancel", CANCELLED, true},           {"its duration", EXPIRES, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* blade = MakeBlade(Vector3(10, 0, -10));
        // The search can't hit exitDamageBonusDuration, which has a capital D. The 12 characters
        // replaced are the whole attribute with its quotes.
        const std::string level =
            c.way == EXPIRES
                ? std::string(kMeld).replace(std::string(kMeld).find("duration=\"0\""), 12, "duration=\"1\"")
                : std::string(kMeld);
        Action* meld = LearnAction(blade, "ShadowMeld", level);
        // With no invisible time, this step can't add to the counter that shows whether the meld
        // let go.
        Action* other = LearnAction(blade, "ShadowStep", R"(<level castingTime="0" range="10" invisibleTime="0"/>)");
        ASSERT_TRUE(meld != nullptr && other != nullptr);
        const float speed = blade->GetMovementSpeed();
        ASSERT_TRUE(UseOnSelf(blade, meld));
        // Not hidden while it melds, but free to walk.
        Tick(5);
        EXPECT_EQ(blade->mInvisible, 0);
        EXPECT_EQ(blade->mMovementLock, 0.0f);
        Tick(12);
        EXPECT_EQ(blade->mInvisible, 1);
        EXPECT_NEAR(blade->GetMovementSpeed(), speed * 0.5f, 0.01f);
        EXPECT_NE(blade->GetEffect("ShadowMeld", nullptr), nullptr);
        // On while it plays, and not to be started a second time.
        EXPECT_TRUE(meld->IsActiveOn(blade));
        EXPECT_FALSE(meld->CanUse(blade));
        // A poison's tick leaves the stance up.
        Hit(nullptr, blade, meld, DAMAGE_PURE, 1.0f);
        Tick();
        EXPECT_EQ(blade->mInvisible, 1);
        switch (c.way)
        {
        case ACTS:
            other->mRemainingCooldown = 0.0f;
            ASSERT_TRUE(blade->UseAction(other, Point(blade->mPosition + Vector3(2, 0, 0)), -1));
            break;
        case HIT:
            Hit(mEnemy, blade, meld, DAMAGE_WEAPON, 5.0f);
            break;
        case DIES:
            // With no health left, the blow is deadly whatever the creature's maximum is.
            blade->mHealth.current = 0.0f;
            Hit(mEnemy, blade, meld, DAMAGE_WEAPON, 50.0f);
            break;
        case CANCELLED:
        {
            // End has to go to the action that is playing, which is looked up by name, and not to
            // the learned one. The braces keep this variable out of the later cases.
            Action* playing = blade->GetPlayingAction("ShadowMeld", -1);
            ASSERT_NE(playing, nullptr);
            playing->End(END_DONE);
        }
        break;
        case EXPIRES:
            Tick(int(1.0f / kTick));
            break;
        }
        Tick(3);
        EXPECT_FALSE(blade->HasPlayingAction("ShadowMeld"));
        EXPECT_EQ(blade->mInvisible, 0);
        // The advantage brings a modifier of its own, so that one is taken off before checking
        // that the stance's is gone.
        EXPECT_EQ(blade->mActionModifiers.Size() - (blade->GetEffect("StealthAdvantage", nullptr) != nullptr ? 1 : 0),
                  0u);
        EXPECT_EQ(blade->GetEffect("StealthAdvantage", nullptr) != nullptr, c.advantage);
        if (c.way != DIES)
        {
            EXPECT_NEAR(blade->GetMovementSpeed(), speed, 0.01f);
        }
        mWorld.RemoveObject(blade);
    }
    Tick();
    ExpectCountersAtZero();
}

// Leaves a meld and strikes three times in a row. The pure damage stays at 10 and doesn't use up
// the bonus, the first weapon blow deals 10 + 30 = 40, and the second is back to 10. The bonus
// would last 3 seconds, so it's the blow that ends it here.
TEST_F(ShadowbladeStealth, TheAdvantageStrengthensOnlyTheFirstWeaponBlowAndNeedsADuration)
{
    Action* meld = LearnAction(mBlade, "ShadowMeld", kMeld);
    ASSERT_NE(meld, nullptr);
    ASSERT_TRUE(UseOnSelf(mBlade, meld));
    // Long enough to be past the cast and hidden. The advantage is for coming out of a finished
    // meld.
    Tick(20);
    mBlade->GetPlayingAction("ShadowMeld", -1)->End(END_DONE);
    Tick(2);
    ASSERT_NE(mBlade->GetEffect("StealthAdvantage", nullptr), nullptr);
    // A tick over time is no weapon blow and leaves it.
    EXPECT_NEAR(Hit(mBlade, mEnemy, meld, DAMAGE_PURE, 10.0f), 10.0f, 0.01f);
    EXPECT_NEAR(Hit(mBlade, mEnemy, meld, DAMAGE_WEAPON, 10.0f), 40.0f, 0.01f);
    EXPECT_NEAR(Hit(mBlade, mEnemy, meld, DAMAGE_WEAPON, 10.0f), 10.0f, 0.01f);
    Tick(2);
    EXPECT_EQ(mBlade->GetEffect("StealthAdvantage", nullptr), nullptr);

    Creature* other = MakeBlade(Vector3(8, 0, -8));
    std::string level(kMeld);
    // The 27 characters are the whole attribute, so the only change in the level is a bonus that
    // lasts 0 seconds, and none may appear.
    level.replace(level.find("exitDamageBonusDuration=\"3\""), 27, "exitDamageBonusDuration=\"0\"");
    Action* plain = LearnAction(other, "ShadowMeld", level);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(UseOnSelf(other, plain));
    Tick(20);
    other->GetPlayingAction("ShadowMeld", -1)->End(END_DONE);
    Tick(2);
    EXPECT_EQ(other->GetEffect("StealthAdvantage", nullptr), nullptr);
    ExpectCountersAtZero();
}

// Steps once and follows the hiding to its end, then steps again while still hidden. The counter
// has to come back to zero both times, also when one hiding is cut off by the next.
TEST_F(ShadowbladeStealth, AStepLandsOnItsPointAndShakesOffWhatFollowed)
{
    Action* step = LearnAction(mBlade, "ShadowStep", R"(<level castingTime="0" range="10" invisibleTime="1"/>)");
    ASSERT_NE(step, nullptr);
    mEnemy->SetTarget(mBlade, true);
    const Vector3 point = mBlade->mPosition + Vector3(-3, 0, 4);
    ASSERT_TRUE(step->IsValidTarget(Point(point)));
    ASSERT_TRUE(mBlade->UseAction(step, Point(point), -1));
    Tick(2);
    EXPECT_NEAR(mBlade->mPosition.x, point.x, 0.01f);
    EXPECT_NEAR(mBlade->mPosition.z, point.z, 0.01f);
    EXPECT_EQ(mEnemy->mTarget.Get(), nullptr);
    EXPECT_EQ(mBlade->mInvisible, 1);
    // Facing along the step: towards +z, turned to -x.
    EXPECT_NEAR(mBlade->GetDirection().x, -0.6f, 0.01f);
    EXPECT_NEAR(mBlade->GetDirection().z, 0.8f, 0.01f);
    // A meld keeps it hidden; the invisibility runs out by itself.
    Action* meld = LearnAction(mBlade, "ShadowMeld", kMeld);
    ASSERT_NE(meld, nullptr);
    ASSERT_TRUE(UseOnSelf(mBlade, meld));
    Tick();
    // One tick in, the meld is still within its cast and hides nothing yet, so the count comes
    // from the step that began before it.
    EXPECT_GE(mBlade->mInvisible, 1);
    mBlade->GetPlayingAction("ShadowMeld", -1)->End(END_DONE);
    Tick(int(1.2f / kTick));
    EXPECT_EQ(mBlade->mInvisible, 0);
    EXPECT_FALSE(mBlade->HasPlayingAction("ShadowStep"));

    // Any other action ends the hiding at once.
    ASSERT_TRUE(mBlade->UseAction(step, Point(mBlade->mPosition + Vector3(2, 0, 0)), -1));
    Tick(2);
    ASSERT_EQ(mBlade->mInvisible, 1);
    step->mRemainingCooldown = 0.0f;
    mBlade->mActionLockTime = 0.0f;
    ASSERT_TRUE(mBlade->UseAction(step, Point(mBlade->mPosition + Vector3(2, 0, 0)), -1));
    Tick(2);
    Tick(int(1.2f / kTick));
    // The second step brought its own second of hiding, which is over by now. If the first had not
    // been taken back when it was cut off, the counter would still show 1.
    EXPECT_EQ(mBlade->mInvisible, 0);
    ExpectCountersAtZero();
}

// Starts at x = 16 and aims at -4, 20 away, which is off the ground. Cut to the range of 10 the
// step lands at 6, which is walkable, so it goes ahead.
TEST_F(ShadowbladeStealth, AStepBeyondItsRangeLandsAtTheRangeWhenThatIsWalkable)
{
    Action* step = LearnAction(mBlade, "ShadowStep", R"(<level castingTime="0" range="10" invisibleTime="0"/>)");
    ASSERT_NE(step, nullptr);
    // 20 away along +x: the point at 10 is on the ground.
    ASSERT_TRUE(mBlade->UseAction(step, Point(mBlade->mPosition + Vector3(-20, 0, 0)), -1));
    Tick(2);
    EXPECT_NEAR(mBlade->mPosition.x, 6.0f, 0.01f);
    // Without invisibility the step ends at once.
    EXPECT_FALSE(mBlade->HasPlayingAction("ShadowStep"));
    EXPECT_EQ(mBlade->mInvisible, 0);
    // Off the ground: neither the point nor the one at the range is walkable.
    EXPECT_FALSE(step->IsValidTarget(Point(Vector3(-30, 0, -16))));
    EXPECT_FALSE(step->IsInRange(Point(Vector3(-30, 0, -16))));
    // A step onto its own spot has no direction: the facing stays as it was.
    step->mRemainingCooldown = 0.0f;
    mBlade->mActionLockTime = 0.0f;
    const float facing = mBlade->mRotation;
    ASSERT_TRUE(mBlade->UseAction(step, Point(mBlade->mPosition), -1));
    Tick(2);
    EXPECT_NEAR(mBlade->mRotation, facing, 0.0001f);
    // Normalising a step of length 0 would divide by zero, and the result would show up as a
    // position that isn't finite.
    EXPECT_TRUE(std::isfinite(mBlade->mPosition.x));
    ExpectCountersAtZero();
}
