/*
 * Tests an action against the creature that executes it: whether it may start, what a start takes
 * and which locks it sets, which targets and distances it accepts, and what an early end gives
 * back. The tests share mSkill, an action held by the fixture, mCreature, its executor, and mNet,
 * which keeps the packets sent. StartBase is called straight on the action, while UseAction puts a
 * clone among the creature's playing actions. Ending that clone as interrupted queues it on the
 * creature, and RefundInterruptedActions then pays into the pools and shortens the cooldown of
 * mSkill.
 */
#include "support/actionTestSupport.h"

#include "creatures/icon.h"
#include "server/packetType.h"
#include "util/crc32.h"

#include <cstring>

namespace
{
using CanUse = ActionFixture;

// Every row gets its own creature and action, so a state set by one row, such as being dead or
// silenced, cannot decide the result of the next.
TEST_F(CanUse, StatesCooldownsAndCostsWithTheirMultipliers)
{
    struct Case
    {
        const char* what;
        const char* action;
        // Costs before the creature's multipliers. CanUse compares each pool with cost times
        // multiplier, and a pool equal to the product is enough.
        float mana, stamina, health;
        std::function<void(Creature*)> setUp;
        bool expected;
    };
    // Silence refuses an action that costs mana, exhaustion one that costs stamina, and
    // incapacitation refuses both. The swing, known by its name "Attack", is exempt from the first
    // two even when it has such a cost.
    const Case cases[] = {
        {"no costs", "Fireball", 0, 0, 0, [](Creature*) {}, true},
        {"dead", "Fireball", 0, 0, 0, [](Creature* c) { c->mState = STATE_DEAD; }, false},
        {"removed", "Fireball", 0, 0, 0, [](Creature* c) { c->mRemovedTime = 3.0f; }, false},
        {"silenced, mana cost", "Fireball", 10, 0, 0, [](Creature* c) { c->mSilenced = 1; }, false},
        {"silenced, no mana cost", "Fireball", 0, 10, 0, [](Creature* c) { c->mSilenced = 1; }, true},
        {"silenced swing with a mana cost", "Attack", 10, 0, 0, [](Creature* c) { c->mSilenced = 1; }, true},
        {"exhausted, stamina cost", "Fireball", 0, 10, 0, [](Creature* c) { c->mExhausted = 2; }, false},
        {"exhausted swing with a stamina cost", "Attack", 0, 10, 0, [](Creature* c) { c->mExhausted = 2; }, true},
        {"incapacitated, mana cost", "Fireball", 10, 0, 0, [](Creature* c) { c->mIncapacitated = 1; }, false},
        {"incapacitated, stamina cost", "Fireball", 0, 10, 0, [](Creature* c) { c->mIncapacitated = 1; }, false},
        {"mana short", "Fireball", 20, 0, 0, [](Creature* c) { c->mMana.current = 19.9f; }, false},
        {"half mana cost", "Fireball", 20, 0, 0,
         [](Creature* c)
         {
             // 20 * 0.5 = 10, exactly the pool. Without the multiplier the cost of 20 would be
             // refused.
             c->mMana.current = 10.0f;
             c->mBonuses.manaCostMultiplier = 0.5f;
         },
         true},
        {"double health cost", "Fireball", 0, 0, 30,
         [](Creature* c)
         {
             // 30 * 2 = 60, one more than the pool, though the plain cost of 30 would fit.
             c->mHealth.current = 59.0f;
             c->mBonuses.healthCostMultiplier = 2.0f;
         },
         false},
        {"stamina exactly enough", "Fireball", 0, 25, 0, [](Creature* c) { c->mStamina.current = 25.0f; }, true},
    };
    for (const Case& c : cases)
    {
        Creature* creature = AddCreature();
        TestAction* action = AddPrototype(creature, c.action);
        action->mManaCost = c.mana;
        action->mStaminaCost = c.stamina;
        action->mHealthCost = c.health;
        c.setUp(creature);
        EXPECT_EQ(action->CanUse(creature), c.expected) << c.what;
    }
    // The fixture's own action has no other obstacle here, so even a ten-thousandth of a second of
    // cooldown is what refuses it.
    mSkill->mRemainingCooldown = 0.0001f;
    EXPECT_FALSE(mSkill->CanUse(mCreature)) << "any cooldown left";
}

TEST_F(CanUse, StartPaysWithTheMultipliersAndSetsTheLocks)
{
    mSkill->mManaCost = 20.0f;
    mSkill->mStaminaCost = 10.0f;
    mSkill->mHealthCost = 200.0f;
    mSkill->mExecutionTime = 1.5f;
    mSkill->mCastingTime = 0.75f;
    mCreature->mMana.current = 10.0f;
    mCreature->mBonuses.manaCostMultiplier = 0.5f;
    mCreature->mBonuses.staminaCostMultiplier = 2.0f;
    // Longer than the execution time of 1.5, to show that a start may raise the attack lock but
    // does not shorten one already running.
    mCreature->mAttackLockTime = 3.0f;
    ASSERT_TRUE(mSkill->StartBase(mCreature, Self()));
    // Mana pays 20 * 0.5 = 10 out of 10, and stamina pays 10 * 2 = 20 out of 100. StartBase goes
    // through although the health cost of 200 is more than the pool, which stops at 0 instead of
    // going negative.
    EXPECT_EQ(mCreature->mMana.current, 0.0f);
    EXPECT_EQ(mCreature->mStamina.current, 80.0f);
    EXPECT_EQ(mCreature->mHealth.current, 0.0f) << "a cost beyond the pool leaves it empty";
    EXPECT_EQ(mCreature->mAttackLockTime, 3.0f) << "the larger lock stays";
    EXPECT_EQ(mCreature->mActionLockTime, 1.5f);
    EXPECT_EQ(mCreature->mMovementLock, 0.75f);

    // A swing (whatever the case of its name) leaves the action lock alone.
    mCreature->mActionLockTime = 0.0f;
    // With an execution time of 4 the attack lock rises from 3 to 4, while the action lock, just
    // cleared, must still be 0.
    TestAction* swing = AddPrototype(mCreature, "ATTACK");
    swing->mExecutionTime = 4.0f;
    swing->StartBase(mCreature, Self());
    EXPECT_EQ(mCreature->mActionLockTime, 0.0f);
    EXPECT_EQ(mCreature->mAttackLockTime, 4.0f);
}

TEST_F(CanUse, AnAreaAimedAtACreatureStaysWhereTheCreatureStood)
{
    Creature* other = AddCreature();
    other->mPosition = Vector3(5.0f, 0.0f, -5.0f);
    // This value comes back below as the radius of the area, so the area is as wide as the
    // creature it was aimed at.
    other->mAttributes[1] = 0.6f;
    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = other;
    mSkill->mTargetKind = TARGET_AREA;
    mSkill->StartBase(mCreature, target);
    EXPECT_EQ(mSkill->mTarget.mKind, TARGET_AREA);
    EXPECT_EQ(mSkill->mTarget.GetCreature(), nullptr);
    EXPECT_EQ(mSkill->mTarget.mPosition.x, 5.0f);
    EXPECT_EQ(mSkill->mTarget.mRadius, 0.6f);

    // An action that takes an enemy keeps the creature itself. GetPosition then follows it to 9,
    // while the stored mPosition keeps the 5 from the moment of the start.
    mSkill->mTargetKind = TARGET_ENEMY;
    mSkill->StartBase(mCreature, target);
    EXPECT_EQ(mSkill->mTarget.GetCreature(), other);
    other->mPosition = Vector3(9.0f, 0.0f, -9.0f);
    EXPECT_EQ(mSkill->mTarget.GetPosition().x, 9.0f);
    EXPECT_EQ(mSkill->mTarget.mPosition.x, 5.0f);
}

TEST_F(CanUse, TargetRulesAndRange)
{
    Creature* other = AddCreature();
    struct Case
    {
        int accepted;
        int kind;
        bool inanimate;
        bool expected;
    };
    // Any creature does not include the executor itself. An inanimate creature is refused as any
    // creature and as a friend, but accepted as an enemy. An area action does not take a bare
    // position.
    const Case cases[] = {
        {TARGET_ANY_CREATURE, TARGET_FRIEND, false, true},   {TARGET_ANY_CREATURE, TARGET_ENEMY, false, true},
        {TARGET_ANY_CREATURE, TARGET_SELF, false, false},    {TARGET_ANY_CREATURE, TARGET_ENEMY, true, false},
        {TARGET_SELF_OR_FRIEND, TARGET_SELF, false, true},   {TARGET_SELF_OR_FRIEND, TARGET_FRIEND, false, true},
        {TARGET_SELF_OR_FRIEND, TARGET_ENEMY, false, false}, {TARGET_ENEMY, TARGET_ENEMY, true, true},
        {TARGET_FRIEND, TARGET_FRIEND, true, false},         {TARGET_AREA, TARGET_AREA, false, true},
        {TARGET_AREA, TARGET_POSITION, false, false},
    };
    for (const Case& c : cases)
    {
        ActionTarget target;
        target.mKind = c.kind;
        // Areas and positions name no creature, so the pointer is left as the target was
        // constructed.
        if (c.kind != TARGET_AREA && c.kind != TARGET_POSITION)
        {
            target.mCreature = other;
        }
        other->mInanimate = c.inanimate;
        mSkill->mTargetKind = c.accepted;
        EXPECT_EQ(mSkill->IsValidTarget(target), c.expected) << c.accepted << " takes " << c.kind;
    }
    other->mInanimate = false;
    mSkill->mTargetKind = TARGET_ENEMY;
    ActionTarget enemy;
    enemy.mKind = TARGET_ENEMY;
    enemy.mCreature = other;
    other->mState = STATE_DEAD;
    EXPECT_FALSE(mSkill->IsValidTarget(enemy)) << "dead";
    other->mState = STATE_ALIVE;
    // The blindness is on the executor, not on the target: a living enemy becomes invalid because
    // the executor cannot see it.
    mCreature->mBlinded = 1;
    EXPECT_FALSE(mSkill->IsValidTarget(enemy)) << "unseen";
    mCreature->mBlinded = 0;

    // Range: the executor at the origin faces +z.
    mSkill->mRange = 5.0f;
    struct RangeCase
    {
        Vector3 at;
        bool expected;
    };
    // The limit itself is out: distance 5 fails at range 5. A target behind fails at any distance.
    // Sideways, 0.3 over 4 is about 4 degrees off the facing and passes, while 1 over 4 is about
    // 14 degrees and fails.
    const RangeCase ranges[] = {
        {Vector3(0.0f, 0.0f, 4.0f), true},
        {Vector3(0.0f, 0.0f, 5.0f), false},
        {Vector3(0.0f, 0.0f, -4.0f), false},
        // Straight above: there is no direction to face.
        {Vector3(0.01f, 4.0f, 0.0f), true},
        {Vector3(0.3f, 0.0f, 4.0f), true},
        {Vector3(1.0f, 0.0f, 4.0f), false},
    };
    for (const RangeCase& r : ranges)
    {
        other->mPosition = r.at;
        EXPECT_EQ(mSkill->IsInRange(enemy), r.expected) << r.at.x << " " << r.at.y << " " << r.at.z;
    }
    other->mPosition = Vector3(100.0f, 0.0f, 0.0f);
    EXPECT_TRUE(mSkill->IsInRange(Self())) << "self is always in range";
}

using Refund = ActionFixture;

TEST_F(Refund, InterruptionGivesBackThreeQuartersAndAQuarterCooldownAndSendsIt)
{
    mSkill->mManaCost = 40.0f;
    mSkill->mStaminaCost = 20.0f;
    mSkill->mHealthCost = 8.0f;
    mSkill->mCooldown = 12.0f;
    mSkill->mCastingTime = 3.0f;
    ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), -1));
    EXPECT_EQ(mCreature->mMana.current, 60.0f);
    EXPECT_EQ(mSkill->mRemainingCooldown, 12.0f);
    Action* clone = Playing(0);

    // Ended twice on purpose: a second interruption must not queue the clone again, or the refund
    // would be paid twice.
    clone->End(END_INTERRUPTED);
    clone->End(END_INTERRUPTED);
    ASSERT_EQ(mCreature->mInterruptedActions.Size(), 1u) << "queued once";
    // Drops the packets sent by the start, so that the ones counted below come from the refund.
    mNet.mSent.clear();
    mCreature->RefundInterruptedActions();
    EXPECT_EQ(mCreature->mInterruptedActions.Size(), 0u);
    // Three quarters of each cost return to what the start left: mana 60 + 30, stamina 80 + 15,
    // health 92 + 6. The cooldown drops to a quarter, 12 * 0.25 = 3.
    EXPECT_EQ(mCreature->mMana.current, 90.0f);
    EXPECT_EQ(mCreature->mStamina.current, 95.0f);
    EXPECT_EQ(mCreature->mHealth.current, 98.0f);
    EXPECT_EQ(mSkill->mRemainingCooldown, 3.0f);
    EXPECT_EQ(mSkill->mShownCooldown, 3.0f);
    const auto sent = SentOfType(PACKET_SET_COOLDOWN);
    ASSERT_EQ(sent.size(), 1u);
    // One byte, then three fields of four bytes each at offsets 1, 5 and 9: the creature's world
    // id, the checksum of the action's name and the new cooldown.
    ASSERT_EQ(sent[0].bytes.size(), 13u);
    EXPECT_EQ(sent[0].player, nullptr);
    EXPECT_EQ(ReadU32(sent[0].bytes, 1), mCreature->mWorldId.GetValue());
    EXPECT_EQ(ReadU32(sent[0].bytes, 5), Crc32("Fireball"));
    EXPECT_EQ(ReadF32(sent[0].bytes, 9), 3.0f);
}

TEST_F(Refund, AnotherEndWithdrawsTheRefundAndCallbacksHearTheFirstEndOnly)
{
    RecordingCallback* ended = new RecordingCallback(CALLBACK_ACTION_ENDED);
    mCreature->AddCreatureCallback(ended);
    mSkill->mManaCost = 40.0f;
    mSkill->mCooldown = 12.0f;
    ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), -1));
    Action* clone = Playing(0);
    clone->End(END_INTERRUPTED);
    // The later reason replaces the interruption and takes the clone out of the queue, so the
    // pools and the cooldown stay as the start left them. The callback is not called again and
    // still holds the first reason.
    clone->End(END_DONE);
    EXPECT_EQ(clone->mEndReason, END_DONE);
    EXPECT_EQ(mCreature->mInterruptedActions.Size(), 0u);
    mNet.mSent.clear();
    mCreature->RefundInterruptedActions();
    EXPECT_EQ(mCreature->mMana.current, 60.0f);
    EXPECT_EQ(mSkill->mRemainingCooldown, 12.0f);
    EXPECT_TRUE(SentOfType(PACKET_SET_COOLDOWN).empty());
    ASSERT_EQ(ended->mEnded.size(), 1u);
    EXPECT_EQ(ended->mEnded[0].first, clone);
    EXPECT_EQ(ended->mEnded[0].second, END_INTERRUPTED);
    ended->Release();
}

TEST_F(Refund, TargetLostEndsWithARefundOnlyEarlyOrWhileCasting)
{
    struct Case
    {
        float elapsed, casting;
        int expected;
    };
    // At 1.5 s the cast of 1 s is over, but it is early enough for a refund. At 2.5 s it is too
    // late, unless the cast of 3 s is still going on.
    const Case cases[] = {{1.5f, 1.0f, END_INTERRUPTED}, {2.5f, 1.0f, END_DONE}, {2.5f, 3.0f, END_INTERRUPTED}};
    for (const Case& c : cases)
    {
        Creature* other = AddCreature();
        ActionTarget target;
        target.mKind = TARGET_ENEMY;
        target.mCreature = other;
        mSkill->mTargetKind = TARGET_ENEMY;
        mSkill->mCastingTime = c.casting;
        ASSERT_TRUE(mCreature->UseAction(mSkill, target, -1));
        // The newest action is the last in the list. Index 0 could be a clone from an earlier row.
        Action* clone = mCreature->mPlayingActions[mCreature->mPlayingActions.Size() - 1];
        clone->mElapsed = c.elapsed;
        clone->CheckTargetLost();
        EXPECT_FALSE(clone->HasEnded()) << "the target is still there";
        other->mState = STATE_DEAD;
        clone->CheckTargetLost();
        EXPECT_TRUE(clone->HasEnded());
        EXPECT_EQ(clone->mEndReason, c.expected) << c.elapsed << " s, casting " << c.casting;
        // CanUse refuses an action with any cooldown left, so the next row could not start without
        // this. The action lock from this start is cleared as well.
        mSkill->mRemainingCooldown = 0.0f;
        mCreature->mActionLockTime = 0.0f;
    }
}
} // namespace

namespace
{
// A second call must return the same object. The icon exists even without a device and then simply
// has no texture.
TEST_F(CanUse, TheIconIsMadeOnceAndKept)
{
    Icon* icon = mSkill->GetIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(mSkill->GetIcon(), icon);
    EXPECT_EQ(icon->mTexture, nullptr) << "no device in the tests";
}
} // namespace
