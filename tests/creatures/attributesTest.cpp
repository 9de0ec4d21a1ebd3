/*
 * Checks how a creature's attributes are rebuilt from base values, bonus modifiers and worn items,
 * and how its lists of modifiers and callbacks behave when hooks come and go. Adding or removing a
 * bonus modifier recalculates at once; a change to base attributes, slots or skills waits for the
 * next RecalculateAttributes. The tests work on the fixture's mCreature and follow ownership
 * through reference counts: attaching adds a reference, removing gives it back, and the test
 * releases the one it got from new. The Hooks tests run in a directory of their own, because one
 * of them reads the application log.
 */
#include "support/actionTestSupport.h"

#include "creatures/bonusModifier.h"
#include "creatures/item.h"
#include "server/packetType.h"
#include "support/applicationLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Adds fixed values to health and armor, and records when it is applied.
class FixedBonus : public BonusModifier
{
public:
    // Without an order vector nothing is noted and the tag is unused. The vector is borrowed, so
    // it has to outlive the modifier's last recalculation.
    FixedBonus(float health, float armorFixed, float armorPercent, std::vector<int>* order = nullptr, int tag = 0)
        : BonusModifier("FixedBonusModifier"), mHealth(health), mArmorFixed(armorFixed), mArmorPercent(armorPercent),
          mOrder(order), mTag(tag)
    {
    }
    // Adds to what is already in the record instead of setting it, so the same modifier attached
    // twice counts twice. The halved mana cost shows how often modifiers were applied: three times
    // give 0.125.
    void Apply(Creature*, AttributeBonuses* bonuses) override
    {
        bonuses->healthFixed += mHealth;
        bonuses->armorFixed += mArmorFixed;
        bonuses->armorPercent += mArmorPercent;
        // Each modifier sees what the ones before it added.
        bonuses->manaCostMultiplier *= 0.5f;
        if (mOrder != nullptr)
        {
            mOrder->push_back(mTag);
        }
    }
    float mHealth, mArmorFixed, mArmorPercent;
    std::vector<int>* mOrder;
    int mTag;
};

// An item that may never be held.
class Unwieldy : public Item
{
};

// Items put into mCreature->mItems by these tests are deleted in TearDown, so a test must not
// delete them itself, even after they have left their slots.
class Attributes : public ActionFixture
{
protected:
    // The piece is only carried at first. A test wears it by putting the pointer into a slot.
    Armor* Piece(float armor)
    {
        Armor* piece = new Armor();
        piece->mArmor = armor;
        mCreature->mItems.Add(piece);
        return piece;
    }
    void TearDown() override
    {
        for (Item* item : mCreature->mItems)
        {
            delete item;
        }
        // The creature outlives this loop, so its list must not go on holding pointers to deleted
        // items.
        mCreature->mItems.Clear();
    }
};

TEST_F(Attributes, ArmorIsCappedBeforeWornPiecesAreAdded)
{
    mCreature->mBaseAttributes[7] = 150.0f;
    mCreature->mBaseAttributes[3] = 12.0f;
    FixedBonus* bonus = new FixedBonus(0.0f, 0.0f, 0.5f);
    mCreature->AddBonusModifier(bonus);
    // 150 with a bonus of one half would be 225 and is capped at 200. No recalculation is asked
    // for here; adding the modifier did it.
    EXPECT_EQ(mCreature->mAttributes[7], 200.0f);
    EXPECT_EQ(mCreature->mDefenceRating, 12.0f);

    Armor* torso = Piece(20.0f);
    Armor* spare = Piece(5.0f);
    Armor* inActiveSet = Piece(7.0f);
    Armor* inOtherSet = Piece(100.0f);
    Piece(1000.0f); // carried, not worn
    mCreature->mSlots[5] = torso;
    mCreature->mSpareSlot = spare;
    // A weapon set has two neighbouring slots, so set 1 owns slots 2 and 3, and slot 0 belongs to
    // set 0.
    mCreature->mSlots[2 + 1] = inActiveSet;
    mCreature->mSlots[0] = inOtherSet;
    mCreature->mActiveWeaponSet = 1;
    mCreature->RecalculateAttributes();
    // The capped 200 plus the worn 20, 5 and 7. The 100 in the other set and the 1000 that is
    // merely carried do not count, and the cap does not apply to the sum.
    EXPECT_EQ(mCreature->mAttributes[7], 232.0f);

    // Negative totals stop at 0 before the pieces count.
    mCreature->mBaseAttributes[7] = -500.0f;
    mCreature->RecalculateAttributes();
    // The total is raised to 0 first, so the worn 32 remains whole instead of vanishing in the
    // negative sum.
    EXPECT_EQ(mCreature->mAttributes[7], 32.0f);
    mCreature->RemoveBonusModifier(bonus);
    bonus->Release();
}

TEST_F(Attributes, ModifiersApplyInOrderOnAFreshRecord)
{
    std::vector<int> order;
    FixedBonus* a = new FixedBonus(10.0f, 0.0f, 0.0f, &order, 1);
    FixedBonus* b = new FixedBonus(5.0f, 0.0f, 0.0f, &order, 2);
    // Entry 9 feeds the physical damage bonus. It must come out as 0.3 however many modifiers and
    // recalculations there are.
    mCreature->mBaseAttributes[9] = 0.3f;
    mCreature->AddBonusModifier(a);
    mCreature->AddBonusModifier(b);
    mCreature->AddBonusModifier(a);
    // Each of the three additions already recalculated and noted its tags; only the run below is
    // of interest.
    order.clear();
    mCreature->RecalculateAttributes();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
    // 100 of its own plus 10, 5 and 10 again, as the first modifier is attached twice.
    EXPECT_EQ(mCreature->mHealth.maximum, 125.0f);
    EXPECT_EQ(mCreature->mBonuses.manaCostMultiplier, 0.125f) << "rebuilt from 1, not from the last result";
    EXPECT_FLOAT_EQ(mCreature->mBonuses.damagePhysicalPercent, 0.3f) << "the damage bonus, once";
    EXPECT_TRUE(mCreature->HasBonusModifier(b));
    // Removing takes away one attachment, so a modifier added twice has to be removed twice.
    mCreature->RemoveBonusModifier(a);
    EXPECT_TRUE(mCreature->HasBonusModifier(a)) << "one of two attachments";
    mCreature->RemoveBonusModifier(a);
    mCreature->RemoveBonusModifier(b);
    EXPECT_FALSE(mCreature->HasBonusModifier(a));
    EXPECT_EQ(mCreature->mHealth.maximum, 100.0f);
    a->Release();
    b->Release();
}

TEST_F(Attributes, PoolsFollowTheirMaxima)
{
    // The fixture's creature had its first recalculation: full pools.
    EXPECT_EQ(mCreature->mHealth.current, 100.0f);
    EXPECT_EQ(mCreature->mMana.current, 100.0f);
    // Entry 11 feeds health regeneration. The value reaches the pool when the modifier added below
    // triggers a recalculation.
    mCreature->mBaseAttributes[11] = 2.0f;
    FixedBonus* bonus = new FixedBonus(20.0f, 0.0f, 0.0f);
    mCreature->mHealth.current = 50.0f;
    mCreature->AddBonusModifier(bonus);
    EXPECT_EQ(mCreature->mHealth.maximum, 120.0f);
    // The maximum grew by 20, and so did the current value: 50 becomes 70, not 120.
    EXPECT_EQ(mCreature->mHealth.current, 70.0f) << "growth is given to the current value";
    EXPECT_EQ(mCreature->mHealth.regeneration, 2.0f);
    mCreature->mHealth.current = 115.0f;
    mCreature->RemoveBonusModifier(bonus);
    EXPECT_EQ(mCreature->mHealth.maximum, 100.0f);
    // A shrinking maximum only cuts off what is above it: 115 becomes 100. Had the 20 been taken
    // away as well, 95 would be left.
    EXPECT_EQ(mCreature->mHealth.current, 100.0f);
    bonus->Release();

    // A creature without any mana is not healed by a recalculation.
    Creature* monster = AddCreature();
    monster->mBaseAttributes[12] = 0.0f;
    // Brings the mana maximum to 0 before the health is lowered, so the next recalculation starts
    // from a creature that already has no mana.
    monster->RecalculateAttributes();
    monster->mHealth.current = 30.0f;
    monster->RecalculateAttributes();
    EXPECT_EQ(monster->mHealth.current, 30.0f);
}

TEST_F(Attributes, WeaponsThatMayNotBeHeldLeaveTheirSlots)
{
    Unwieldy* unwieldy = new Unwieldy();
    Weapon* sword = new Weapon();
    Unwieldy* inOtherSet = new Unwieldy();
    mCreature->mItems.Add(unwieldy);
    mCreature->mItems.Add(sword);
    mCreature->mItems.Add(inOtherSet);
    // Slot 2 lies in the second weapon set and slot 1 in the first, so whichever set is active,
    // one of the two items is in the other.
    mCreature->mSlots[2] = unwieldy;
    mCreature->mSlots[0] = sword;
    mCreature->mSlots[1] = inOtherSet;
    mCreature->RecalculateAttributes();
    EXPECT_EQ(mCreature->mSlots[2], nullptr);
    EXPECT_EQ(mCreature->mSlots[1], nullptr) << "both sets are checked";
    EXPECT_EQ(mCreature->mSlots[0], sword);
    // Leaving a slot does not delete the item or drop it from the carried ones, and TearDown still
    // frees it.
    EXPECT_EQ(mCreature->mItems.Size(), 3u) << "still carried";
}

TEST_F(Attributes, TheActionListIsRebuiltAndAPlayerIsToldItsPools)
{
    TestAction* granted = new TestAction("Heal");
    granted->mExecutor = mCreature;
    // The skill list takes over the reference from new. The creature's own list adds another when
    // it is rebuilt.
    mCreature->mSkillActions.Add(granted);
    // "Attack", "Interact", then the skills' "Fireball" and "Heal".
    TestAction* dropped = new TestAction("Dropped");
    mCreature->mOwnActions.Add(dropped);
    // A second reference keeps the action alive after the creature drops it, so that its count can
    // still be read below.
    dropped->AddRef();
    mCreature->RecalculateAttributes();
    ASSERT_EQ(mCreature->mOwnActions.Size(), 4u);
    EXPECT_EQ(mCreature->mOwnActions[0], mAttack);
    EXPECT_EQ(mCreature->mOwnActions[1], mInteract);
    EXPECT_EQ(mCreature->mOwnActions[2], mSkill);
    EXPECT_EQ(mCreature->mOwnActions[3], granted);
    // One reference for the skill list and one for the creature's own list.
    EXPECT_EQ(granted->GetNumReferences(), 2u);
    EXPECT_EQ(dropped->GetNumReferences(), 1u) << "not a skill's any more: released";
    dropped->Release();
    mCreature->RecalculateAttributes();
    EXPECT_EQ(mCreature->mOwnActions.Size(), 4u);
    // Rebuilding again has to release the old entries as it adds the new ones; otherwise the count
    // would grow with each recalculation.
    EXPECT_EQ(granted->GetNumReferences(), 2u);

    MakePlayer(mCreature);
    mCreature->mMana.current = 50.0f;
    // A leftover value that the recalculation has to replace. With no modifiers attached, the
    // packet must carry 1, not 7.
    mCreature->mBonuses.manaCostMultiplier = 7.0f;
    mNet.mSent.clear();
    mCreature->RecalculateAttributes();
    const auto pools = SentOfType(PACKET_CREATURE_POOLS);
    ASSERT_EQ(pools.size(), 1u);
    EXPECT_EQ(pools[0].player, mPlayer);
    const std::vector<uint8_t>& bytes = pools[0].bytes;
    // One byte of type, four of world id, four floats and three single bytes, 24 in all. The
    // offsets read below follow from this layout.
    ASSERT_EQ(bytes.size(), 1u + 4 + 16 + 3);
    EXPECT_EQ(ReadU32(bytes, 1), mCreature->mWorldId.GetValue());
    EXPECT_EQ(ReadF32(bytes, 5), 100.0f);
    EXPECT_EQ(ReadF32(bytes, 9), 100.0f);
    EXPECT_EQ(ReadF32(bytes, 13), 100.0f);
    EXPECT_EQ(ReadF32(bytes, 17), 1.0f) << "the multiplier as recalculated";
    EXPECT_EQ(bytes[21], 255);
    // Fill levels are sent as a share of 255. Mana at 50 of 100 gives 127.5, which is cut to 127
    // rather than rounded.
    EXPECT_EQ(bytes[22], 127);
    EXPECT_EQ(bytes[23], 255);
}

class Hooks : public ActionFixture
{
protected:
    // Gives each test a directory named after it and removes a log left by an earlier run, whose
    // warnings could otherwise satisfy the searches. The id is set because the warnings quote it.
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories("scratch_" + name);
        std::filesystem::current_path("scratch_" + name);
        std::filesystem::remove("application.log");
        // Seven characters and the terminating zero. A longer id needs a larger array.
        mCreature->mId = new char[8];
        std::strcpy(mCreature->mId, "wolf_01");
    }
    // The scratch paths are relative, so without the way back the next test would nest its
    // directory inside this one.
    void TearDown() override { std::filesystem::current_path(mPrevious); }
    std::filesystem::path mPrevious;
};

TEST_F(Hooks, ModifiersAttachOnceCallbacksAsOftenAsAdded)
{
    RecordingModifier* modifier = new RecordingModifier();
    mCreature->AddActionModifier(modifier);
    mCreature->AddActionModifier(modifier);
    EXPECT_EQ(mCreature->mActionModifiers.Size(), 1u);
    // The test's reference and one from the creature: the second attempt to attach took none.
    EXPECT_EQ(modifier->GetNumReferences(), 2u);
    mCreature->NotifyActionModifiers(MODIFIER_DAMAGE_IN, mSkill, &mWorld);
    ASSERT_EQ(modifier->mEvents.size(), 1u);
    EXPECT_EQ(modifier->mEvents[0].code, MODIFIER_DAMAGE_IN);
    // The data pointer is handed through unchanged. The world serves only as an address that can
    // be recognised.
    EXPECT_EQ(modifier->mEvents[0].data, &mWorld);

    RecordingCallback* callback = new RecordingCallback(CALLBACK_OPTION_CHOSEN);
    mCreature->AddCreatureCallback(callback);
    mCreature->AddCreatureCallback(callback);
    mCreature->CallCreatureCallbacks(CALLBACK_OPTION_CHOSEN, nullptr);
    mCreature->CallCreatureCallbacks(CALLBACK_INTERACT, nullptr);
    // Two attachments make two calls for one event, and the event of another kind adds none.
    EXPECT_EQ(callback->mCalls, 2);
    EXPECT_TRUE(mCreature->HasActionModifier(modifier));
    mCreature->RemoveActionModifier(modifier);
    EXPECT_FALSE(mCreature->HasActionModifier(modifier));
    mCreature->RemoveCreatureCallback(callback);
    mCreature->RemoveCreatureCallback(callback);
    EXPECT_EQ(callback->GetNumReferences(), 1u);
    modifier->Release();
    callback->Release();
}

TEST_F(Hooks, AHookMayDetachItselfWhileItIsTold)
{
    RecordingCallback* first = new RecordingCallback(CALLBACK_INTERACT);
    RecordingCallback* second = new RecordingCallback(CALLBACK_INTERACT);
    // The callback removes itself in the middle of the walk over the list. The test's own
    // reference keeps it alive here; the case without one is tested further down.
    first->mHook = [first](Creature* creature) { creature->RemoveCreatureCallback(first); };
    mCreature->AddCreatureCallback(first);
    mCreature->AddCreatureCallback(second);
    mCreature->CallCreatureCallbacks(CALLBACK_INTERACT, nullptr);
    EXPECT_EQ(first->mCalls, 1);
    // The list is re-read: the second moved into the first's place and is
    // skipped this time, never called on freed memory.
    mCreature->CallCreatureCallbacks(CALLBACK_INTERACT, nullptr);
    EXPECT_EQ(first->mCalls, 1);
    // One or two calls are both accepted, as the second callback may or may not be reached in the
    // round in which the first one leaves.
    EXPECT_GE(second->mCalls, 1);
    first->Release();
    second->Release();

    RecordingModifier* modifier = new RecordingModifier();
    modifier->mHook = [modifier](Creature* creature, int, Action*) { creature->RemoveActionModifier(modifier); };
    mCreature->AddActionModifier(modifier);
    mCreature->NotifyActionModifiers(MODIFIER_ATTACK_HIT, mAttack, nullptr);
    mCreature->NotifyActionModifiers(MODIFIER_ATTACK_HIT, mAttack, nullptr);
    // The first notification detached the modifier, so the second finds it gone.
    EXPECT_EQ(modifier->mEvents.size(), 1u);
    modifier->Release();
}

namespace
{
// Hooks that the creature alone holds and that detach themselves while they
// are told, then note that they were: the note is written after the
// creature's list let go of them.
class DetachingModifier : public ActionModifier
{
public:
    explicit DetachingModifier(int* told) : ActionModifier("DetachingActionModifier"), mTold(told) {}
    // The order matters: the counter is reached through a member after the list has let go, so
    // whoever calls this has to hold a reference until it returns.
    void OnAction(Creature* creature, int, Action*, void*) override
    {
        creature->RemoveActionModifier(this);
        ++*mTold;
    }
    // Points to the test's counter, which both kinds of hook share and which must outlive them.
    int* mTold;
};

class DetachingCallback : public CreatureCallback
{
public:
    explicit DetachingCallback(int* told)
        : CreatureCallback("DetachingCreatureCallback", CALLBACK_INTERACT), mTold(told)
    {
    }
    void Call(Creature* creature, void*) override
    {
        creature->RemoveCreatureCallback(this);
        ++*mTold;
    }
    int* mTold;
};
} // namespace

TEST_F(Hooks, AHookHeldOnlyByTheCreatureOutlivesItsOwnDetaching)
{
    int told = 0;
    DetachingModifier* modifier = new DetachingModifier(&told);
    mCreature->AddActionModifier(modifier);
    // From here the creature's list holds the last reference, so detaching would destroy the
    // modifier in the middle of its own call unless the notifying code holds one too.
    modifier->Release();
    DetachingCallback* callback = new DetachingCallback(&told);
    mCreature->AddCreatureCallback(callback);
    callback->Release();

    mCreature->NotifyActionModifiers(MODIFIER_ATTACK_HIT, mAttack, nullptr);
    mCreature->CallCreatureCallbacks(CALLBACK_INTERACT, nullptr);
    // One from the modifier and one from the callback.
    EXPECT_EQ(told, 2);
    mCreature->NotifyActionModifiers(MODIFIER_ATTACK_HIT, mAttack, nullptr);
    mCreature->CallCreatureCallbacks(CALLBACK_INTERACT, nullptr);
    EXPECT_EQ(told, 2) << "gone after detaching";
}

TEST_F(Hooks, RemovingWhatIsNotAttachedWarnsAndChangesNothing)
{
    FixedBonus* bonus = new FixedBonus(10.0f, 0.0f, 0.0f);
    RecordingModifier* modifier = new RecordingModifier();
    RecordingCallback* callback = new RecordingCallback(CALLBACK_INTERACT);
    mCreature->RemoveBonusModifier(bonus);
    mCreature->RemoveActionModifier(modifier);
    mCreature->RemoveCreatureCallback(callback);
    // Removing null has to be harmless as well, and the maximum checked next must not move.
    mCreature->RemoveBonusModifier(nullptr);
    EXPECT_EQ(mCreature->mHealth.maximum, 100.0f);
    // A failed removal must not release a reference that the creature never took.
    EXPECT_EQ(bonus->GetNumReferences(), 1u);
    const std::string log = ReadApplicationLog();
    // Each warning names the kind of hook, its own name and the creature's id, so the three
    // searches cannot match one another's lines.
    EXPECT_NE(log.find(" - WARNING : Can't remove BonusModifier \"FixedBonusModifier\" from Creature \"wolf_01\" "
                       "(doesn't exist for this creature)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" - WARNING : Can't remove ActionModifier \"RecordingActionModifier\" from Creature "
                       "\"wolf_01\" (doesn't exist for this creature)\n"),
              std::string::npos);
    EXPECT_NE(log.find(" - WARNING : Can't remove CreatureCallback \"RecordingCreatureCallback\" from Creature "
                       "\"wolf_01\" (doesn't exist for this creature)\n"),
              std::string::npos);
    bonus->Release();
    modifier->Release();
    callback->Release();
}

TEST_F(Hooks, EventsOfOneUseArriveInOrder)
{
    std::vector<std::string> events;
    RecordingModifier* modifier = new RecordingModifier();
    modifier->mHook = [&events](Creature*, int event, Action* action)
    { events.push_back("modifier " + std::to_string(event) + " " + action->GetName()); };
    RecordingCallback* ended = new RecordingCallback(CALLBACK_ACTION_ENDED);
    // The recording callback has stored the ended action before it runs the hook, so back() is the
    // one being reported.
    ended->mHook = [&events, ended](Creature*)
    {
        events.push_back("ended " + std::string(ended->mEnded.back().first->GetName()) + " " +
                         std::to_string(ended->mEnded.back().second));
    };
    mCreature->AddActionModifier(modifier);
    mCreature->AddCreatureCallback(ended);
    // Long enough for the skill to be still casting when it is interrupted at 0.5 s.
    mSkill->mCastingTime = 1.0f;
    ASSERT_TRUE(mCreature->UseAction(mAttack, Self(), -1));
    ASSERT_TRUE(mCreature->UseAction(mSkill, Self(), -1));
    mCreature->AdvanceActionAndEffectTimes(0.5f);
    mCreature->InterruptActions("Bash");
    // The attack is over before the skill's use is announced. The last number is how the action
    // ended: 0 for the attack that ran its course, 2 for the interrupted skill.
    EXPECT_EQ(events, (std::vector<std::string>{"modifier 0 Attack", "ended Attack 0", "modifier 0 Fireball",
                                                "ended Fireball 2"}));
    // Both hooks write to the local events vector, so they are detached before it goes out of
    // scope.
    mCreature->RemoveActionModifier(modifier);
    mCreature->RemoveCreatureCallback(ended);
    modifier->Release();
    ended->Release();
}
} // namespace
