/*
 * Drives a creature's actions from start to end and checks locks, cooldowns, refunds, packets and
 * log entries on the way. UseAction leaves the prototype where it is and puts a clone of it into
 * mPlayingActions; elapsed time and end reason live on the clone, while the cooldown is read from
 * the prototype. End and InterruptActions only mark a clone, which stays in the list until the
 * next UpdateActions, and the refund is a further step after the interruption. The last test runs
 * the same calls in a client world, where starts and stops come with the server's numbers.
 */
#include "support/actionTestSupport.h"

#include "server/gameLog.h"
#include "server/gameMode.h"
#include "server/packetType.h"
#include "support/applicationLog.h"
#include "util/crc32.h"
#include "util/random.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
using UseAction = ActionFixture;

TEST_F(UseAction, AClonePlaysOnAfterItsSkillDroppedTheAction)
{
    // Both ways a clone reports back: a refund after an interruption and a
    // cooldown started as it ends.
    for (const bool interrupted : {true, false})
    {
        TestAction* prototype = AddPrototype(mCreature, "Fireball");
        prototype->mCastingTime = 1.0f;
        prototype->mCooldown = 8.0f;
        // No cooldown starts on use, so the value checked at the end of each pass can only come
        // from the refund or from the clone's end.
        prototype->mCooldownOnUse = false;
        // A skill is refused while this lock runs, so whatever the first pass left of it is
        // cleared before the second start.
        mCreature->mActionLockTime = 0.0f;
        ASSERT_TRUE(mCreature->UseAction(prototype, Self(), -1));
        Action* clone = mCreature->mPlayingActions[mCreature->mPlayingActions.Size() - 1];
        // The update below drops the ended clone from the list; this reference keeps it readable
        // for the checks that follow.
        clone->AddRef();
        // A clone whose cooldown waits for its end, as channelled skills set.
        clone->mCooldownOnEnd = true;

        // The skill lets go of its action (as a level change or an unlearn
        // does) while the clone still plays.
        mCreature->mOwnActions.Remove(prototype);
        mCreature->mSkillActions.Remove(prototype);
        prototype->Release();
        prototype->Release();

        if (interrupted)
        {
            EXPECT_TRUE(mCreature->InterruptActions("Stun"));
            // The interruption alone refunds nothing; this call does, and leaves 8 * 0.25 = 2
            // seconds on the prototype although no cooldown had been started.
            mCreature->RefundInterruptedActions();
            EXPECT_FLOAT_EQ(clone->GetPrototype()->mRemainingCooldown, 2.0f) << "a quarter of the cooldown";
        }
        else
        {
            clone->End(END_DONE);
            // A step of zero seconds still retires the ended clone and starts its cooldown, but
            // takes nothing off it, so the full 8 seconds remain.
            mCreature->UpdateActions(0.0f);
            EXPECT_FLOAT_EQ(clone->GetPrototype()->mRemainingCooldown, 8.0f);
        }
        clone->Release();
    }
}

// An action whose every update takes longer than a hundredth of a second.
class SlowAction : public TestAction
{
public:
    SlowAction() : TestAction("Slowpoke") {}
    // UseAction plays a clone, so the subclass has to clone itself: a plain TestAction from the
    // base would update without the delay. CopyTo carries the settings over.
    Action* Clone() override
    {
        SlowAction* clone = new SlowAction();
        CopyTo(*clone);
        return clone;
    }
    bool Update(float dt) override
    {
        // Three times the 0.01 second limit, so the warning does not hang on the precision of the
        // clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return TestAction::Update(dt);
    }
};

TEST_F(UseAction, ASlowActionUpdateIsReportedByName)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::create_directories("scratch_slowAction");
    // The log is written to the current directory. A directory of its own, with the log of an
    // earlier run removed, makes sure that the lines found below come from this test.
    std::filesystem::current_path("scratch_slowAction");
    std::filesystem::remove("application.log");

    SlowAction* slow = new SlowAction();
    // AddPrototype makes plain TestActions, so the subclass is set up by hand: it needs its
    // executor, its target kind and a place in mOwnActions before it is used.
    slow->mExecutor = mCreature;
    slow->mTargetKind = TARGET_SELF;
    mCreature->mOwnActions.Add(slow);
    ASSERT_TRUE(mCreature->UseAction(slow, Self(), -1));
    mCreature->UpdateActions(0.1f);
    // The update before this one logs the line with "shutting down: false". The ended clone is
    // updated once more before it leaves the list, which logs the line with "true".
    mCreature->mPlayingActions[0]->End(END_DONE);
    mCreature->UpdateActions(0.1f);

    const std::string log = ReadApplicationLog();
    // The old directory is restored before the expectations, as the log has already been read into
    // memory.
    std::filesystem::current_path(previous);
    EXPECT_NE(log.find(" - WARNING : Action \"Slowpoke\" took more than 0.01 sec to update ("), std::string::npos)
        << log;
    EXPECT_NE(log.find(" sec, shutting down: false)\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" sec, shutting down: true)\n"), std::string::npos) << log;
}

// A swing waits for mAttackLockTime and a skill for mActionLockTime. The table sets one lock at a
// time and tries both kinds against it, so mixing up the two locks would fail two cases.
TEST_F(UseAction, SwingAndSkillEachWaitForTheirOwnLock)
{
    struct Case
    {
        const char* what;
        bool attack;
        float actionLock, attackLock;
        bool expected;
    };
    const Case cases[] = {
        {"swing, attack lock", true, 0.0f, 0.5f, false},
        {"swing, action lock", true, 0.5f, 0.0f, true},
        {"skill, action lock", false, 0.5f, 0.0f, false},
        {"skill, attack lock", false, 0.0f, 0.5f, true},
    };
    for (const Case& c : cases)
    {
        // A fresh creature for each case keeps locks and playing clones from leaking into the next
        // one. The name is the only thing that tells the swing's prototype from the skill's here.
        Creature* creature = AddCreature();
        TestAction* action = AddPrototype(creature, c.attack ? "Attack" : "Fireball");
        creature->mActionLockTime = c.actionLock;
        creature->mAttackLockTime = c.attackLock;
        EXPECT_EQ(creature->UseAction(action, Self(), -1), c.expected) << c.what;
        EXPECT_EQ(creature->mPlayingActions.Size(), c.expected ? 1u : 0u) << c.what;
    }
}

TEST_F(UseAction, StartsClonesNumbersThemAndReportsTheStart)
{
    RecordingModifier* modifier = new RecordingModifier();
    mCreature->AddActionModifier(modifier);
    // The hook runs inside UseAction, so it sees the creature's state at the moment of the report,
    // which cannot be checked once the call has returned.
    modifier->mHook = [](Creature* creature, int event, Action* action)
    {
        // The clone plays already when the modifiers hear of it.
        EXPECT_EQ(event, MODIFIER_ACTION_STARTED);
        EXPECT_TRUE(creature->mPlayingActions.Contains(action));
    };
    mSkill->mCooldown = 4.0f;
    mSkill->mCastingTime = 1.0f;
    mCreature->mPosition = Vector3(3.0f, 1.0f, -2.0f);
    mCreature->mRotation = 0.5f;

    // Lookup by name ignores case, so "fireBALL" finds "Fireball". Lookup by checksum, further
    // down, needs the exact spelling.
    ASSERT_TRUE(mCreature->UseActionByName("fireBALL", Self(), -1));
    ASSERT_EQ(mCreature->mPlayingActions.Size(), 1u);
    Action* clone = Playing(0);
    EXPECT_NE(clone, mSkill);
    EXPECT_EQ(clone->GetPrototype(), mSkill);
    EXPECT_EQ(clone->GetExecutor(), mCreature);
    // A prototype that has not been started holds -1. Each start raises the number by one and
    // gives it to the clone as well, so the first pair shares 0 and the second start yields 1.
    EXPECT_EQ(mSkill->mInstanceId, 0) << "the first start";
    EXPECT_EQ(clone->mInstanceId, 0);
    EXPECT_EQ(mSkill->mRemainingCooldown, 4.0f);
    EXPECT_EQ(mSkill->mShownCooldown, 4.0f);
    ASSERT_EQ(modifier->mEvents.size(), 1u);
    EXPECT_EQ(modifier->mEvents[0].action, clone);
    EXPECT_EQ(modifier->mEvents[0].data, nullptr);

    const auto starts = SentOfType(PACKET_START_ACTION);
    ASSERT_EQ(starts.size(), 1u);
    const std::vector<uint8_t>& bytes = starts[0].bytes;
    // The sum is 46 bytes: the packet type at 0, the world id at 1, the name's checksum at 5, the
    // instance number at 9, the position at 13, the rotation at 25 and the target kind at 29. The
    // z coordinate is the third float of the position, so it sits at 13 + 8 = 21. The last 16
    // bytes are covered by the size alone.
    ASSERT_EQ(bytes.size(), 1u + 4 + 4 + 4 + 12 + 4 + 1 + 12 + 4);
    EXPECT_EQ(ReadU32(bytes, 1), mCreature->mWorldId.GetValue());
    EXPECT_EQ(ReadU32(bytes, 5), Crc32("Fireball"));
    EXPECT_EQ(ReadU32(bytes, 9), 0u);
    EXPECT_EQ(ReadF32(bytes, 13), 3.0f);
    EXPECT_EQ(ReadF32(bytes, 21), -2.0f);
    EXPECT_EQ(ReadF32(bytes, 25), 0.5f);
    EXPECT_EQ(bytes[29], TARGET_SELF);

    // On cooldown: refused, and the prototype keeps its cooldown.
    EXPECT_FALSE(mCreature->UseActionByCrc(Crc32("Fireball"), Self(), -1));
    EXPECT_EQ(mSkill->mRemainingCooldown, 4.0f);
    // Both obstacles have to go before a second start: the cooldown on the prototype and the
    // creature's action lock. The first clone still plays, so the new one is at index 1.
    mSkill->mRemainingCooldown = 0.0f;
    mCreature->mActionLockTime = 0.0f;
    ASSERT_TRUE(mCreature->UseActionByCrc(Crc32("Fireball"), Self(), -1));
    EXPECT_EQ(Playing(1)->mInstanceId, 1);
    EXPECT_FALSE(mCreature->UseActionByCrc(Crc32("fireball"), Self(), -1)) << "the hash is of the exact name";
    EXPECT_FALSE(mCreature->UseActionByName("Frostbolt", Self(), -1));

    // Looking clones up: by exact name and instance.
    EXPECT_EQ(mCreature->GetPlayingAction("Fireball", 1), Playing(1));
    // An instance of -1 matches whatever number the clone has, and the first in the list is
    // returned.
    EXPECT_EQ(mCreature->GetPlayingAction("Fireball", -1), Playing(0));
    EXPECT_EQ(mCreature->GetPlayingAction("fireball", -1), nullptr);
    EXPECT_EQ(mCreature->GetAction("attack"), mAttack);
    mCreature->RemoveActionModifier(modifier);
    modifier->Release();
}

TEST_F(UseAction, ARefusedStartChangesNothing)
{
    mSkill->mCooldown = 4.0f;
    // The action's own start is reached and says no, hence mStarts is 1. Cooldown, instance
    // number, clone and packet must therefore come after that answer, or a refusal would leave
    // traces.
    mSkill->mStartResult = false;
    EXPECT_FALSE(mCreature->UseAction(mSkill, Self(), -1));
    EXPECT_EQ(mSkill->mStarts, 1);
    EXPECT_EQ(mSkill->mRemainingCooldown, 0.0f);
    EXPECT_EQ(mSkill->mInstanceId, -1);
    EXPECT_TRUE(mCreature->mPlayingActions.IsEmpty());
    EXPECT_TRUE(SentOfType(PACKET_START_ACTION).empty());

    // The dead and the silenced never get as far as the start.
    mSkill->mStartResult = true;
    mCreature->mState = STATE_DEAD;
    EXPECT_FALSE(mCreature->UseAction(mSkill, Self(), -1));
    // Still 1 from the first attempt: a dead creature is turned away before the action's start is
    // called.
    EXPECT_EQ(mSkill->mStarts, 1);
}

// A mode that refuses every action.
class RefusingMode : public GameMode
{
public:
    explicit RefusingMode(World* world) : GameMode(world, "Refusing") {}
    void Update(float) override {}
    void OnPlayerJoin(Creature*) override {}
    void OnPlayerLeave(Creature*) override {}
    void OnCreatureKilled(Creature*, Creature*, Action*) override {}
    bool CanUseAction(Creature*, Action*) override { return mAllowActions; }
    bool CancelInteraction(Creature*) override { return mAllowInterruptions; }
    void OnCreatureRevived(Creature*, Creature*) override {}
    void GetStartingPosition(Creature*, Vector3*, float*) override {}
    void HandlePacket(NetPlayer*, NetPacket*) override {}
    void ShowOverlay() override {}
    void HideOverlay() override {}
    // Flags instead of fixed answers let a test open one gate and keep the other shut. Both begin
    // shut, and mAllowInterruptions decides whether InterruptActions may go ahead.
    bool mAllowActions = false;
    bool mAllowInterruptions = false;
};

TEST_F(UseAction, GameModeRefusalClearsTheOrderOfThatAction)
{
    RefusingMode* mode = new RefusingMode(&mWorld);
    mWorld.mGameMode = mode;
    MakePlayer(mCreature);
    mCreature->mOrderAction = mSkill;
    // Set to something other than TARGET_POSITION, so that the reset of the order's target can be
    // seen.
    mCreature->mOrderTarget.mKind = TARGET_ENEMY;
    EXPECT_FALSE(mCreature->UseAction(mSkill, Self(), -1));
    // The mode is asked before the action's start, so a refusal by the mode leaves mStarts at 0.
    EXPECT_EQ(mSkill->mStarts, 0);
    EXPECT_EQ(mCreature->mOrderAction, nullptr);
    EXPECT_EQ(mCreature->mOrderTarget.mKind, TARGET_POSITION);
    // The player's client forgets its queued action.
    const auto unqueued = SentOfType(PACKET_UNQUEUE_ACTION);
    ASSERT_EQ(unqueued.size(), 1u);
    EXPECT_EQ(unqueued[0].player, mPlayer);

    mode->mAllowActions = true;
    mCreature->mOrderAction = mSkill;
    EXPECT_TRUE(mCreature->UseAction(mSkill, Self(), -1));
    EXPECT_EQ(mCreature->mOrderAction, nullptr) << "a started order is done";
    // The world's pointer is cleared before the mode is deleted, so that nothing reaches the
    // deleted mode through it.
    mWorld.mGameMode = nullptr;
    delete mode;
}

TEST_F(UseAction, ASkillCancelsTheSwingAndActionsThatEndOnOthers)
{
    ASSERT_TRUE(mCreature->UseAction(mAttack, Self(), -1));
    TestAction* channel = AddPrototype(mCreature, "Channel");
    channel->mEndsOnOtherAction = true;
    ASSERT_TRUE(mCreature->UseAction(channel, Self(), -1));
    Action* swing = Playing(0);
    Action* channelling = Playing(1);
    EXPECT_TRUE(swing->HasEnded()) << "the channel is a skill";
    EXPECT_EQ(swing->mEndReason, END_DONE);
    EXPECT_FALSE(channelling->HasEnded());

    // A swing leaves other swings alone but ends what ends on any action.
    mCreature->mAttackLockTime = 0.0f;
    ASSERT_TRUE(mCreature->UseAction(mAttack, Self(), -1));
    EXPECT_TRUE(channelling->HasEnded());
    // Ended clones keep their places until the next update: the list now holds the ended swing,
    // the ended channel and, at index 2, the new swing.
    EXPECT_FALSE(Playing(2)->HasEnded());
    EXPECT_TRUE(mCreature->mInterruptedActions.IsEmpty()) << "cancelled, not refunded";

    // Ended clones leave at the next update; the rest stays in order.
    mCreature->UpdateActions(0.1f);
    ASSERT_EQ(mCreature->mPlayingActions.Size(), 1u);
    EXPECT_STREQ(Playing(0)->GetName(), "Attack");
}

TEST_F(UseAction, TickCountsLocksAndCooldownsDownAndStartsCooldownsOnEnd)
{
    TestAction* aura = AddPrototype(mCreature, "Aura");
    aura->mCooldownOnUse = false;
    aura->mCooldownOnEnd = true;
    aura->mCooldown = 5.0f;
    aura->mExecutionTime = 0.25f;
    ASSERT_TRUE(mCreature->UseAction(aura, Self(), -1));
    EXPECT_EQ(aura->mRemainingCooldown, 0.0f) << "its cooldown waits for the end";
    Action* clone = Playing(0);
    // A clone is made by its class, which keeps its own cooldown rules.
    clone->mCooldownOnEnd = true;

    mCreature->AdvanceActionAndEffectTimes(0.5f);
    mCreature->AdvanceActionAndEffectTimes(0.25f);
    // After steps of 0.5 and 0.25 seconds the clone remembers where the last step began, 0.5, and
    // where it ended, 0.75. A moment equal to the elapsed time, 0.75, does not count as passed
    // yet.
    EXPECT_EQ(clone->mPreviousElapsed, 0.5f);
    EXPECT_EQ(clone->mElapsed, 0.75f);
    EXPECT_TRUE(clone->HasPassed(0.6f));
    EXPECT_FALSE(clone->HasPassed(0.75f));

    mCreature->UpdateActions(0.1f);
    // The start set the lock to the action's execution time, 0.25, and the update took 0.1 off.
    // The next update is longer than what is left, so the lock stops at 0 instead of going
    // negative.
    EXPECT_FLOAT_EQ(mCreature->mActionLockTime, 0.15f);
    mCreature->UpdateActions(1.0f);
    EXPECT_EQ(mCreature->mActionLockTime, 0.0f);
    // UpdateActions counts locks and cooldowns down but does not move the clone's elapsed time,
    // and the clone plays on until it is ended.
    EXPECT_EQ(mCreature->mPlayingActions.Size(), 1u);
    clone->End(END_DONE);
    mCreature->UpdateActions(0.1f);
    EXPECT_TRUE(mCreature->mPlayingActions.IsEmpty());
    // The update that retires the clone starts the cooldown after its own countdown, so the 0.1
    // seconds are not taken off. The later updates then give 5 - 2 = 3, and 3 - 4 stops at 0.
    EXPECT_EQ(aura->mRemainingCooldown, 5.0f);
    EXPECT_EQ(aura->mShownCooldown, 5.0f);
    mCreature->UpdateActions(2.0f);
    EXPECT_EQ(aura->mRemainingCooldown, 3.0f);
    mCreature->UpdateActions(4.0f);
    EXPECT_EQ(aura->mRemainingCooldown, 0.0f);
}

TEST_F(UseAction, SupportIsCreditedInTheGameLog)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::create_directories("scratch_support");
    std::filesystem::current_path("scratch_support");
    {
        RefusingMode mode(&mWorld);
        GameLog log(7, String("test"));
        mode.mGameLog = &log;
        mWorld.mGameMode = &mode;
        mWorld.mTime = 42.0;
        mCreature->mCharacterId = 1234;
        // Support worth nothing leaves no entry in the log.
        mSkill->ReportSupport(0);
        EXPECT_TRUE(log.GetEvents().IsEmpty());
        mSkill->ReportSupport(15);
        ASSERT_EQ(log.GetEvents().Size(), 1u);
        SupportEvent* event = dynamic_cast<SupportEvent*>(log.GetEvents()[0]);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->mSupporter, 1234);
        EXPECT_STREQ(event->mSkill.GetText(), "Fireball");
        EXPECT_EQ(event->mScore, 15u);
        EXPECT_EQ(event->mTime, 42.0f);
        // Mode and log live on the stack of this block. Both pointers are cleared first, since the
        // log is destroyed before the mode, and the world outlives them both.
        mWorld.mGameMode = nullptr;
        mode.mGameLog = nullptr;
    }
    // The block above has ended, so the destructors of log and mode have already run inside the
    // scratch directory.
    std::filesystem::current_path(previous);
}

using Interrupt = ActionFixture;

// During the casting time an interruption ends the clone with END_INTERRUPTED and is refunded.
// Afterwards only an action with mInterruptibleAfterCasting can be stopped: at 1.8 seconds still
// with a refund, at 2.3 seconds as END_DONE without one. An elapsed time equal to the casting
// time, as in the last case, already counts as afterwards.
TEST_F(Interrupt, TimingDecidesBetweenRefundCancelAndNothing)
{
    struct Case
    {
        float elapsed, casting;
        bool afterCasting;
        bool interrupted;
        int reason;
    };
    const Case cases[] = {
        {0.5f, 1.0f, false, true, END_INTERRUPTED}, {1.8f, 1.0f, true, true, END_INTERRUPTED},
        {2.3f, 3.0f, false, true, END_INTERRUPTED}, {2.3f, 1.0f, true, true, END_DONE},
        {1.8f, 1.0f, false, false, END_DONE},       {1.0f, 1.0f, false, false, END_DONE},
    };
    for (const Case& c : cases)
    {
        Creature* creature = AddCreature();
        TestAction* action = AddPrototype(creature, "Fireball");
        action->mCastingTime = c.casting;
        action->mInterruptibleAfterCasting = c.afterCasting;
        action->mManaCost = 20.0f;
        action->mCooldown = 8.0f;
        ASSERT_TRUE(creature->UseAction(action, Self(), -1));
        Action* clone = creature->mPlayingActions[0];
        creature->AdvanceActionAndEffectTimes(c.elapsed);
        // The call returns true even when no clone was ended; false is kept for a creature that
        // resists or a mode that forbids it.
        EXPECT_TRUE(creature->InterruptActions("Stun"));
        EXPECT_EQ(clone->HasEnded(), c.interrupted) << c.elapsed << " s of " << c.casting;
        if (c.interrupted)
        {
            EXPECT_EQ(clone->mEndReason, c.reason) << c.elapsed << " s of " << c.casting;
        }
        creature->RefundInterruptedActions();
        // The start costs 20 mana and leaves 80. A refund gives three quarters back, 80 + 15 = 95,
        // and cuts the cooldown from 8 to 2. An action that ended as END_DONE or plays on keeps
        // its full price.
        const bool refunded = c.interrupted && c.reason == END_INTERRUPTED;
        EXPECT_EQ(creature->mMana.current, refunded ? 95.0f : 80.0f) << c.elapsed << " s of " << c.casting;
        EXPECT_EQ(action->mRemainingCooldown, refunded ? 2.0f : 8.0f);
    }
}

TEST_F(Interrupt, TheWorldTickRetiresTheCloneAndRefundsAfterEveryUpdate)
{
    mSkill->mCastingTime = 1.0f;
    mSkill->mManaCost = 20.0f;
    mSkill->mCooldown = 8.0f;
    mWorld.Update(0.0f);
    ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), -1));
    Action* clone = Playing(0);
    clone->AddRef();
    mWorld.Update(0.5f);
    EXPECT_FLOAT_EQ(clone->mElapsed, 0.5f);
    EXPECT_FLOAT_EQ(mSkill->mRemainingCooldown, 7.5f);
    ASSERT_TRUE(mCreature->InterruptActions("Bash"));
    // Packets from the start are thrown away, so the single cooldown packet counted below belongs
    // to the refund.
    mNet.mSent.clear();
    mWorld.Update(0.25f);
    EXPECT_TRUE(mCreature->mPlayingActions.IsEmpty());
    EXPECT_TRUE(mCreature->mInterruptedActions.IsEmpty());
    EXPECT_EQ(mCreature->mMana.current, 95.0f);
    // The refund comes after the creature's update counted the cooldown down.
    EXPECT_EQ(mSkill->mRemainingCooldown, 2.0f);
    EXPECT_EQ(SentOfType(PACKET_SET_COOLDOWN).size(), 1u);
    EXPECT_EQ(clone->GetNumReferences(), 1u) << "only this test holds it now";
    clone->Release();
}

// Refuses interruptions by one source.
class StubbornAction : public TestAction
{
public:
    StubbornAction() : TestAction("Stubborn") {}
    // As with SlowAction, the playing clone has to be of this class, or its refusal would be lost.
    Action* Clone() override
    {
        StubbornAction* clone = new StubbornAction();
        CopyTo(*clone);
        return clone;
    }
    // strcmp returns 0 for equal strings, so "Shout" is the one source that does not interrupt it.
    bool IsInterruptedBy(const char* source) override { return std::strcmp(source, "Shout") != 0; }
};

TEST_F(Interrupt, ResistanceModeAndSourceStopIt)
{
    mSkill->mCastingTime = 2.0f;
    ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), -1));
    Action* clone = Playing(0);

    // A callback that answers the query with true makes the creature resist. It is removed again
    // before the next part, so each obstacle is tested alone.
    RecordingCallback* immune = new RecordingCallback(CALLBACK_INTERRUPT_QUERY, true);
    mCreature->AddCreatureCallback(immune);
    EXPECT_FALSE(mCreature->InterruptActions("Bash"));
    EXPECT_FALSE(clone->HasEnded());
    ASSERT_EQ(immune->mSources.size(), 1u);
    EXPECT_EQ(immune->mSources[0], "Bash");
    mCreature->RemoveCreatureCallback(immune);
    immune->Release();

    RefusingMode mode(&mWorld);
    // Actions are allowed here, which leaves the refused interruption as the only effect of the
    // mode.
    mode.mAllowActions = true;
    mWorld.mGameMode = &mode;
    EXPECT_FALSE(mCreature->InterruptActions("Bash"));
    EXPECT_FALSE(clone->HasEnded());
    mWorld.mGameMode = nullptr;

    StubbornAction* stubborn = new StubbornAction();
    stubborn->mExecutor = mCreature;
    stubborn->mCastingTime = 2.0f;
    mCreature->mOwnActions.Add(stubborn);
    mCreature->mActionLockTime = 0.0f;
    ASSERT_TRUE(mCreature->UseAction(stubborn, Self(), -1));
    // Callback and mode stop the interruption for the whole creature. An action's own refusal
    // spares that action alone: the call succeeds, the Fireball clone ends and the stubborn one
    // plays on.
    EXPECT_TRUE(mCreature->InterruptActions("Shout"));
    EXPECT_TRUE(clone->HasEnded());
    EXPECT_FALSE(Playing(1)->HasEnded());
}

TEST_F(Interrupt, APlayerIsToldInterruptedAboutItself)
{
    MakePlayer(mCreature);
    mSkill->mCastingTime = 2.0f;
    ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), -1));
    mNet.mSent.clear();
    EXPECT_TRUE(mCreature->InterruptActions("Bash"));
    const auto texts = SentOfType(PACKET_COMBAT_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].player, mPlayer);
    // The expected packet is built byte by byte: the type, the creature's world id with its lowest
    // byte first (0x01020304 goes out as 04 03 02 01), a zero, the text with its closing zero, and
    // one more zero. That makes 1 + 4 + 1 + 11 + 1 + 1 = 19 bytes.
    const std::vector<uint8_t> expected = [&]
    {
        std::vector<uint8_t> bytes{PACKET_COMBAT_TEXT};
        const uint32_t id = mCreature->mWorldId.GetValue();
        for (int i = 0; i < 4; ++i)
        {
            bytes.push_back(uint8_t(id >> (8 * i)));
        }
        bytes.push_back(0);
        for (const char* p = "Interrupted"; *p; ++p)
        {
            bytes.push_back(uint8_t(*p));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        return bytes;
    }();
    EXPECT_EQ(texts[0].bytes, expected);
}

TEST_F(Interrupt, ResistanceRollsAgainstTheChanceAndCallbacksAllRun)
{
    // The fixed seed makes the rolls repeatable. A chance of 0.25 over 4000 rolls gives about 1000
    // hits with a standard deviation near 27, so the limits of 850 and 1150 leave ample room.
    SeedRand15(1234);
    mCreature->mBonuses.stunResistance = 0.25f;
    int resisted = 0;
    for (int i = 0; i < 4000; ++i)
    {
        resisted += mCreature->ResistsStun("Bash") ? 1 : 0;
    }
    EXPECT_GT(resisted, 850);
    EXPECT_LT(resisted, 1150);

    RecordingCallback* first = new RecordingCallback(CALLBACK_STUN_QUERY, true);
    RecordingCallback* second = new RecordingCallback(CALLBACK_STUN_QUERY, false);
    RecordingCallback* other = new RecordingCallback(CALLBACK_INTERRUPT_QUERY, false);
    mCreature->AddCreatureCallback(first);
    mCreature->AddCreatureCallback(other);
    mCreature->AddCreatureCallback(second);
    // With no chance left, only a callback can bring about the resistance.
    mCreature->mBonuses.stunResistance = 0.0f;
    EXPECT_TRUE(mCreature->ResistsStun("Bash"));
    EXPECT_EQ(first->mCalls, 1);
    ASSERT_EQ(second->mCalls, 1) << "the second still runs";
    // The second callback is told what the first decided, and its own answer of false does not
    // take the resistance back. The third one listens to another query and is not called.
    EXPECT_TRUE(second->mSawResisted[0]);
    EXPECT_EQ(other->mCalls, 0);
    mCreature->mBonuses.interruptResistance = 1.0f;
    EXPECT_TRUE(mCreature->ResistsInterrupt("Bash")) << "a certain resistance";
    for (RecordingCallback* callback : {first, second, other})
    {
        callback->Release();
    }
}

// Puts the fixture's world into client mode, where UseAction repeats what the server has decided.
class ClientActions : public ActionFixture
{
protected:
    ClientActions() : ActionFixture(World::kClient) {}
};

TEST_F(ClientActions, ReplaysTheServersStartAndStop)
{
    mSkill->mCooldown = 6.0f;
    mSkill->mCooldownOnUse = true;
    // On the server a lock of 3 seconds would refuse this skill, as
    // SwingAndSkillEachWaitForTheirOwnLock shows. The client starts it all the same and takes over
    // the number 41 it is given.
    mCreature->mActionLockTime = 3.0f;
    ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), 41)) << "a client does not second-guess the server";
    EXPECT_EQ(Playing(0)->mInstanceId, 41);
    EXPECT_EQ(mSkill->mInstanceId, -1) << "only the server numbers starts";
    EXPECT_TRUE(mNet.mSent.empty());
    ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), 42));

    // The number picks one of the two clones with the same name. It leaves the list at once,
    // without waiting for an update.
    mCreature->StopPlayingActionByCrc(Crc32("Fireball"), 42);
    ASSERT_EQ(mCreature->mPlayingActions.Size(), 1u);
    EXPECT_EQ(Playing(0)->mInstanceId, 41);
    EXPECT_EQ(mSkill->mRemainingCooldown, 6.0f);

    // The stop of a dead creature's action leaves the button ready.
    mCreature->mState = STATE_DEAD;
    // Here -1 stops the remaining clone whatever its number. For a dead creature the remaining
    // cooldown is cleared too, while the shown length stays at 6.
    mCreature->StopPlayingActionByCrc(Crc32("Fireball"), -1);
    EXPECT_TRUE(mCreature->mPlayingActions.IsEmpty());
    EXPECT_EQ(mSkill->mRemainingCooldown, 0.0f);
    EXPECT_EQ(mSkill->mShownCooldown, 6.0f);
}
} // namespace
