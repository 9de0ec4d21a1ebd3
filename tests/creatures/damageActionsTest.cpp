/*
 * Checks what TakeDamage and Die do to a creature's actions: modifiers on both sides hear of a hit
 * and may change it, playing actions end according to their own flags, and death clears cooldowns.
 * Using an action makes a playing clone in mPlayingActions, and the tests shape each case by
 * writing to that clone, while the cooldown is kept on the action it came from.
 */
#include "creatures/damage.h"
#include "support/actionTestSupport.h"

namespace
{
// Splits the total evenly over the three physical parts.
Damage Physical(float total)
{
    Damage damage;
    damage.mPhysical = Vector3(total / 3, total / 3, total / 3);
    return damage;
}
} // namespace

TEST_F(ActionFixture, DamageModifiersHearOutgoingIncomingAndDealtInOrderAndMayChangeIt)
{
    Creature* attacker = AddCreature();
    auto* outgoing = new RecordingModifier();
    auto* incoming = new RecordingModifier();
    attacker->AddActionModifier(outgoing);
    mCreature->AddActionModifier(incoming);
    mCreature->mHealth.current = 10.0f;
    TestAction* swing = AddPrototype(attacker, "Attack");
    // 30 damage against 10 health is enough to kill. The attacker's modifier hears the hit going
    // out and then dealt, the victim's hears it coming in.
    mCreature->TakeDamage(Physical(30), attacker, swing, nullptr);
    ASSERT_EQ(outgoing->mEvents.size(), 2u);
    EXPECT_EQ(outgoing->mEvents[0].code, MODIFIER_DAMAGE_OUT);
    EXPECT_EQ(outgoing->mEvents[1].code, MODIFIER_DAMAGE_DEALT);
    ASSERT_EQ(incoming->mEvents.size(), 1u);
    EXPECT_EQ(incoming->mEvents[0].code, MODIFIER_DAMAGE_IN);
    EXPECT_EQ(incoming->mEvents[0].action, swing);
    EXPECT_FALSE(mCreature->IsAlive());

    // A defender's hook that clears the damage at the incoming event keeps
    // it alive: health and death follow what the modifiers left.
    Creature* defender = AddCreature();
    auto* shield = new RecordingModifier();
    defender->AddActionModifier(shield);
    shield->mHook = [&](Creature*, int event, Action*)
    {
        if (event == MODIFIER_DAMAGE_IN)
        {
            // The recorded data points at the hit being worked on and not at a copy, so clearing
            // it here changes what reaches the health. The event is recorded before the hook runs,
            // which is why back() is the current one.
            static_cast<Damage*>(shield->mEvents.back().data)->ClearAmounts();
        }
    };
    defender->mHealth.current = 10.0f;
    const Damage dealt = defender->TakeDamage(Physical(30), attacker, swing, nullptr);
    EXPECT_EQ(dealt.Total(), 0.0f);
    EXPECT_EQ(defender->mHealth.current, 10.0f);
    EXPECT_TRUE(defender->IsAlive());

    outgoing->Release();
    incoming->Release();
    shield->Release();
}

TEST_F(ActionFixture, HitsEndThePlayingActionsThatEndOnThemRefundingEarlyOnes)
{
    Creature* attacker = AddCreature();
    struct Case
    {
        const char* what;
        float elapsed;
        float castingTime;
        bool endsOnDamage;
        bool endsOnHarmless;
        float damage;
        int reason;
    };
    // A reason of -1 means that the action plays on. In the third case 2.5 s have passed of a 3 s
    // casting time, so the action is interrupted although the two seconds of the second case are
    // over.
    const Case cases[] = {
        {"early: interrupted", 0.5f, 0.0f, true, false, 10, END_INTERRUPTED},
        {"after two seconds: done", 2.5f, 0.0f, true, false, 10, END_DONE},
        {"still casting: interrupted", 2.5f, 3.0f, true, false, 10, END_INTERRUPTED},
        {"harmless hit ends the watchful", 0.5f, 0.0f, false, true, 0, END_INTERRUPTED},
        {"harmless hit spares the rest", 0.5f, 0.0f, true, false, 0, -1},
        {"damage spares the harmless-only", 0.5f, 0.0f, false, true, 10, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), -1));
        // New clones are added at the end, so the last entry is the one just started.
        Action* clone = mCreature->mPlayingActions[mCreature->mPlayingActions.Size() - 1];
        clone->mElapsed = c.elapsed;
        clone->mCastingTime = c.castingTime;
        clone->mEndsOnDamage = c.endsOnDamage;
        clone->mEndsOnHarmlessHit = c.endsOnHarmless;
        mCreature->mHealth.current = 100.0f;
        mCreature->TakeDamage(Physical(c.damage), attacker, nullptr, nullptr);
        EXPECT_EQ(clone->HasEnded(), c.reason != -1);
        if (c.reason != -1)
        {
            EXPECT_EQ(clone->mEndReason, c.reason);
        }
        // Ending the clone, lifting the lock and clearing the cooldown let the next case use the
        // same skill; the update then gives the creature a chance to drop the ended clone.
        clone->End(END_DONE);
        mCreature->mActionLockTime = 0.0f;
        mSkill->mRemainingCooldown = 0.0f;
        mWorld.Update(0.01f);
    }
}

TEST_F(ActionFixture, DeathEndsCastingAndDeathBoundActionsAndClearsCooldowns)
{
    ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), -1));
    Action* casting = mCreature->mPlayingActions[0];
    casting->mCastingTime = 5.0f;
    casting->mCooldownOnEnd = true;
    // Using an action locks the creature for a while. Without this reset the next UseAction could
    // be refused, and the indices 0, 1 and 2 would not match the order of use.
    mCreature->mActionLockTime = 0.0f;
    TestAction* aura = AddPrototype(mCreature, "Aura");
    ASSERT_TRUE(mCreature->UseAction(aura, Self(), -1));
    Action* bound = mCreature->mPlayingActions[1];
    bound->mEndsOnDeath = true;
    mCreature->mActionLockTime = 0.0f;
    TestAction* lasting = AddPrototype(mCreature, "Banner");
    ASSERT_TRUE(mCreature->UseAction(lasting, Self(), -1));
    Action* kept = mCreature->mPlayingActions[2];
    mSkill->mRemainingCooldown = 7.0f;

    mCreature->Die();
    EXPECT_TRUE(casting->HasEnded());
    EXPECT_EQ(casting->mEndReason, END_DONE);
    // The flag is dropped on death, so the ended cast can't start a cooldown just as death clears
    // them.
    EXPECT_FALSE(casting->mCooldownOnEnd);
    EXPECT_TRUE(bound->HasEnded());
    EXPECT_FALSE(kept->HasEnded());
    EXPECT_EQ(mSkill->mRemainingCooldown, 0.0f);
    // Dying twice changes nothing more.
    mCreature->Die();
    EXPECT_FALSE(kept->HasEnded());
}
