/*
 * Plays swings, shots and interactions in small time steps and checks when blows land, whether
 * they hit and when the playing clone of the action goes away. Hold arms the attacker; Run uses
 * the attack, steps the attacker's clocks and reads the blows from a recorder hooked on the
 * defender. A swing locks the next one, so tests that swing more than once set mAttackLockTime
 * back to 0 in between. The recorder keeps its events across runs, so Misses counts from the last
 * clear. The client case builds its own world, because the fixture's is a server.
 */
#include "effectsTestSupport.h"
#include "support/actionTestSupport.h"

#include "creatures/attack.h"
#include "creatures/creatureCallback.h"
#include "creatures/interact.h"
#include "creatures/item.h"
#include "creatures/prowlerPetController.h"
#include "util/random.h"
#include "world/compoundObject.h"

#include <cmath>

namespace
{
// Ticks that never fall on a blow's time: a blow at T lands in the first
// tick that passes T.
constexpr float kTick = 0.07f;

// Two creatures of opposite teams on flat ground: the attacker faces -z,
// towards the defender 2 units away.
class AttackWorld : public ServerWorldTest
{
protected:
    void SetUp() override
    {
        ServerWorldTest::SetUp();
        mAttacker = AddCreature(Vector3(10, 0, -8));
        mDefender = AddCreature(Vector3(10, 0, -10), 1000.0f);
        // A rotation of pi looks along -z and 0 looks along +z, so the two face each other. The
        // shot, reach and shield tests turn one of them away from this pose.
        mAttacker->SetRotation(3.1415927f);
        mDefender->SetRotation(0.0f);
        mAttacker->mAttributes[ATTRIBUTE_ATTACK_RATING] = 100.0f;
        mAttacker->mAttributes[ATTRIBUTE_UNARMED_DAMAGE] = 30.0f;
        mDefender->mDefenceRating = 100.0f;
        mAttack = new Attack();
        mAttack->mExecutor = mAttacker;
        // The list takes over the reference that new gave, so the fixture does not release the
        // attack itself.
        mAttacker->mOwnActions.Add(mAttack);
        // Two references exist after these lines, the fixture's own and the defender's. TearDown
        // gives back both, and does so before the base class tears the world down.
        mDefenderEvents = new RecordingModifier();
        mDefender->AddActionModifier(mDefenderEvents);
        // A fixed seed repeats the same random draws in each run, which lets the tests expect
        // exact numbers of hits and misses.
        SeedRand15(7);
    }
    void TearDown() override
    {
        mDefender->RemoveActionModifier(mDefenderEvents);
        mDefenderEvents->Release();
        ServerWorldTest::TearDown();
    }

    // Makes a weapon, adds it to the carried items and puts the same pointer in the slot. Filling
    // a slot again replaces only what is held; the earlier weapon stays in mItems. A two-handed
    // weapon needs its second slot filled by the caller, as the bow test does.
    Weapon* Hold(const char* id, int slot, int type = WEAPON_MELEE, const char* twoHand = "no")
    {
        Weapon* weapon = new Weapon();
        weapon->mId = StringDuplicate(id);
        weapon->mTwoHand = StringDuplicate(twoHand);
        weapon->mType = type;
        weapon->mDamage = 30.0f;
        weapon->mAttackSpeed = 1.0f;
        weapon->mRange = 1.0f;
        mAttacker->mItems.Add(weapon);
        mAttacker->mSlots[slot] = weapon;
        return weapon;
    }

    ActionTarget AtDefender() const
    {
        ActionTarget target;
        target.mKind = TARGET_ENEMY;
        target.mCreature = mDefender;
        return target;
    }

    // The times (since the start) at which blows reached the defender,
    // hits and misses alike, and when the swing's clone went away.
    struct Swing
    {
        // Each time is the end of the tick in which the blow was seen, so it is a multiple of
        // kTick and may be up to one tick late.
        std::vector<float> blows;
        // Stays at -1 while the clone is playing. Run uses that as its loop condition, and a
        // caller sees -1 if the clone outlasted the 40 ticks, 2.8 s.
        float gone = -1.0f;
    };
    // Uses the attack on the defender and ticks until the attacker has no playing action left. The
    // callback gets the time at the start of a tick, so a move made in it is in force before that
    // tick's blows are worked out.
    Swing Run(const std::function<void(float)>& each = nullptr)
    {
        Swing swing;
        EXPECT_TRUE(mAttacker->UseAction(mAttack, AtDefender(), -1));
        float time = 0.0f;
        for (int i = 0; i < 40 && swing.gone < 0.0f; ++i)
        {
            if (each)
            {
                each(time);
            }
            // Remembering the count before the tick picks out the events this tick adds, so a blow
            // gets the right time even if the recorder still holds events of earlier runs.
            const size_t before = mDefenderEvents->mEvents.size();
            time += kTick;
            // The clocks go forward first and UpdateActions then acts on the new times. Blows are
            // stamped with the end of the tick, so time is raised before both.
            mAttacker->AdvanceActionAndEffectTimes(kTick);
            mAttacker->UpdateActions(kTick);
            for (size_t e = before; e < mDefenderEvents->mEvents.size(); ++e)
            {
                const int code = mDefenderEvents->mEvents[e].code;
                // The recorder hears other events as well. A miss counts as a blow here because
                // Run measures when a blow arrives, not what it does.
                if (code == MODIFIER_HIT_TAKEN || code == MODIFIER_MISS_TAKEN)
                {
                    swing.blows.push_back(time);
                }
            }
            if (mAttacker->mPlayingActions.Size() == 0)
            {
                swing.gone = time;
            }
        }
        return swing;
    }
    int Misses() const
    {
        int misses = 0;
        for (const RecordingModifier::Event& event : mDefenderEvents->mEvents)
        {
            misses += event.code == MODIFIER_MISS_TAKEN ? 1 : 0;
        }
        return misses;
    }

    Creature* mAttacker = nullptr;
    Creature* mDefender = nullptr;
    Attack* mAttack = nullptr;
    RecordingModifier* mDefenderEvents = nullptr;
};
} // namespace

TEST_F(AttackWorld, BlowsLandAtTheirTimes)
{
    const struct
    {
        const char* what;
        bool ambidextrous;
        bool twoSwords;
        bool shield;
        bool pet;
        // Ends of the ticks in which the blows show up: 0.28, 0.35, 0.56 and 0.63 are ticks 4, 5,
        // 8 and 9. A blow due at 0.5 is not yet passed at 0.49, so it is seen at 0.56.
        std::vector<float> blows;
        int misses;
    } cases[] = {
        {"one sword", false, false, false, false, {0.56f}, 0},
        {"two swords, one hand each", true, true, false, false, {0.35f, 0.63f}, 0},
        {"sword and shield", true, false, true, false, {0.35f}, 0},
        {"bare hands", true, false, false, false, {0.35f, 0.63f}, 0},
        {"pet", false, false, false, true, {0.28f}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mAttacker->mAmbidextrous = c.ambidextrous;
        // The creature's id is an array from new[], so the old one is freed before it is replaced.
        // The pet case differs from "one sword" in this id alone, and its blow comes at 0.28
        // instead of 0.56.
        delete[] mAttacker->mId;
        mAttacker->mId = StringDuplicate(c.pet ? "prowlerPET" : "Templar");
        // Weapons from the case before would still be in hand and change the timing, so the slots
        // are emptied first.
        for (Item*& slot : mAttacker->mSlots)
        {
            slot = nullptr;
        }
        // True for each case but the bare hands, which are ambidextrous with neither a second
        // sword nor a shield.
        if (c.twoSwords || c.shield || !c.ambidextrous)
        {
            Hold("sword", SLOT_WEAPON_RIGHT_0);
        }
        if (c.twoSwords)
        {
            Hold("sword2", SLOT_WEAPON_LEFT_0);
        }
        if (c.shield)
        {
            Hold("shield", SLOT_WEAPON_LEFT_0, WEAPON_SHIELD);
        }
        mDefenderEvents->mEvents.clear();
        mAttacker->mAttackLockTime = 0.0f;
        const float health = mDefender->mHealth.current;
        const Swing swing = Run();
        // An assertion, because the loop below indexes swing.blows by the expected count.
        ASSERT_EQ(swing.blows.size(), c.blows.size());
        for (size_t i = 0; i < c.blows.size(); ++i)
        {
            EXPECT_NEAR(swing.blows[i], c.blows[i], 1e-3f);
        }
        EXPECT_EQ(Misses(), c.misses);
        // The clone goes with its last blow (the second swing of a shield
        // hand ends it without one).
        EXPECT_NEAR(swing.gone, c.ambidextrous ? 0.63f : c.blows.back(), 1e-3f);
        EXPECT_LT(mDefender->mHealth.current, health) << "the damage model took the blows";
        // The swing time locks the next swing, not the clone.
        EXPECT_FLOAT_EQ(mAttack->mExecutionTime, mAttacker->GetAttackTime());
    }
}

TEST_F(AttackWorld, AMeleeTargetThatWalkedAwayIsMissed)
{
    Hold("sword", SLOT_WEAPON_RIGHT_0);
    // The step is sideways from 2 units ahead, so the centres end up about 3.2 units apart for 2.5
    // and about 4.0 for 3.5. The sword's reach with both radii has to lie between the two.
    const struct
    {
        float moved;
        bool hit;
    } cases[] = {{2.5f, true}, {3.5f, false}};
    for (const auto& c : cases)
    {
        mDefender->SetPosition(Vector3(10, 0, -10));
        mDefenderEvents->mEvents.clear();
        mAttacker->mAttackLockTime = 0.0f;
        const float health = mDefender->mHealth.current;
        Run(
            [&](float time)
            {
                // First true at 0.21, before the fourth tick. The swing has begun by then but its
                // blow is due only at 0.5, so reach has to be judged when the blow lands.
                if (time > 0.2f)
                {
                    mDefender->SetPosition(Vector3(10 + c.moved, 0, -10));
                }
            });
        EXPECT_EQ(Misses(), c.hit ? 0 : 1) << c.moved;
        EXPECT_EQ(mDefender->mHealth.current < health, c.hit) << c.moved;
    }
}

TEST_F(AttackWorld, AWellAimedShotFollowsItsTarget)
{
    Hold("bow", SLOT_WEAPON_RIGHT_0, WEAPON_RANGED, "yes");
    // A two-handed weapon fills both hands of its set with one and the same pointer.
    mAttacker->mSlots[SLOT_WEAPON_LEFT_0] = mAttacker->mSlots[SLOT_WEAPON_RIGHT_0];
    // Ten units ahead; the target steps eight to the side as the arrow flies.
    const struct
    {
        // Radians off the line to the target when the shot is let go. At ten units, 0.2 points
        // about two units beside it.
        float aimError;
        bool hit;
    } cases[] = {{0.0f, true}, {0.2f, false}};
    for (const auto& c : cases)
    {
        mDefender->SetPosition(Vector3(10, 0, -18));
        mAttacker->SetRotation(3.1415927f + c.aimError);
        mDefenderEvents->mEvents.clear();
        mAttacker->mAttackLockTime = 0.0f;
        // The target steps aside before the first tick but after the shot was accepted. It then
        // stands about 0.67 rad off the attacker's facing, more than the 0.2 that misses, so a hit
        // shows that the aim counts from the start of the shot.
        const Swing swing = Run([&](float) { mDefender->SetPosition(Vector3(18, 0, -18)); });
        // A shot lands after 0.05 s per unit, at most the swing's half second.
        ASSERT_EQ(swing.blows.size(), 1u);
        EXPECT_NEAR(swing.blows[0], 0.56f, 1e-3f);
        EXPECT_EQ(Misses(), c.hit ? 0 : 1) << c.aimError;
    }
    // Close by, the shot is quicker than a swing.
    mDefender->SetPosition(Vector3(10, 0, -10));
    mAttacker->SetRotation(3.1415927f);
    mAttacker->mAttackLockTime = 0.0f;
    // Two units take 0.1 s, which the second tick passes at 0.14.
    EXPECT_NEAR(Run().blows.at(0), 0.14f, 1e-3f);
}

TEST_F(AttackWorld, ReachAndFacing)
{
    Weapon* spear = Hold("spear", SLOT_WEAPON_RIGHT_0);
    spear->mRange = 1.2f;
    const float radii = mAttacker->GetRadius() + mDefender->GetRadius();
    // GetRange includes the attacker's radius but not the target's. IsInRange allows for both,
    // which is why the distances below are built from the sum of the radii.
    EXPECT_FLOAT_EQ(mAttack->GetRange(), 1.2f + mAttacker->GetRadius());
    const struct
    {
        float distance;
        // Radians away from facing the defender. The last two cases stand well within reach, so
        // facing alone decides them, and the limit lies between 0.09 and 0.11.
        float turn;
        bool inRange;
    } cases[] = {
        {1.2f + radii - 0.01f, 0.0f, true},
        {1.2f + radii + 0.01f, 0.0f, false},
        {1.0f, 0.09f, true},
        {1.0f, 0.11f, false},
    };
    for (const auto& c : cases)
    {
        mDefender->SetPosition(Vector3(10, 0, -8 - c.distance));
        mAttacker->SetRotation(3.1415927f + c.turn);
        EXPECT_EQ(mAttack->IsInRange(AtDefender()), c.inRange) << c.distance << " " << c.turn;
    }
    // An attack's own range replaces the weapons' reach.
    mAttack->mRange = 5.0f;
    EXPECT_FLOAT_EQ(mAttack->GetRange(), 5.0f + mAttacker->GetRadius());
}

// The creatures are not added to the world, so the test lets go of them itself at the end.
TEST(AttackOnClient, TheCloneEndsAtOnceWithoutDamage)
{
    World world(World::kClient);
    Creature* attacker = new Creature(&world);
    Creature* defender = new Creature(&world);
    defender->mHealth.maximum = defender->mHealth.current = 100.0f;
    Attack* attack = new Attack();
    attack->mExecutor = attacker;
    attacker->mOwnActions.Add(attack);
    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = defender;
    ASSERT_TRUE(attacker->UseAction(attack, target, 3));
    ASSERT_EQ(attacker->mPlayingActions.Size(), 1u);
    // One second is longer than any blow took in the server tests, so damage would show by now if
    // the client dealt it.
    attacker->AdvanceActionAndEffectTimes(1.0f);
    attacker->UpdateActions(1.0f);
    EXPECT_EQ(attacker->mPlayingActions.Size(), 0u);
    EXPECT_EQ(defender->mHealth.current, 100.0f);
    // The attack points back at its executor, so the actions are let go while the attacker still
    // exists.
    attacker->ReleaseActionsAndHooks();
    attacker->Release();
    defender->Release();
}

TEST_F(AttackWorld, InteractionsOneAtATimeAndNotDuringASkill)
{
    Interact* interact = new Interact();
    interact->mExecutor = mAttacker;
    interact->mCastingTime = 1.0f;
    mAttacker->mOwnActions.Add(interact);
    EXPECT_TRUE(interact->IsA("Interact"));
    EXPECT_FALSE(interact->IsA("Attack"));
    EXPECT_FLOAT_EQ(interact->GetRange(), mAttacker->GetRadius() + 1.0f);

    CompoundObject* object = new CompoundObject(&mWorld);
    mWorld.AddObject(object);
    RecordingCallback* told = new RecordingCallback(CALLBACK_INTERACT);
    mAttacker->AddCreatureCallback(told);

    mAttacker->mActionLockTime = 0.5f;
    // The action lock does not enter into CanUse. InteractWith checks it, so the same moment gives
    // true here and false on the next line.
    EXPECT_TRUE(interact->CanUse(mAttacker));
    EXPECT_FALSE(mAttacker->InteractWith(object)) << "a skill's lock holds";
    mAttacker->mActionLockTime = 0.0f;
    EXPECT_TRUE(mAttacker->InteractWith(object));
    // One call after two attempts: the refused one told the callback nothing.
    EXPECT_EQ(told->mCalls, 1);

    ActionTarget target;
    target.mKind = TARGET_OBJECT;
    target.mObject = object;
    ASSERT_TRUE(mAttacker->UseAction(interact, target, -1));
    EXPECT_FALSE(interact->CanUse(mAttacker)) << "one interaction at a time";
    EXPECT_FALSE(mAttacker->InteractWith(object));

    // The clone lives for its casting time, then the clients hear it ended.
    mNet.mSent.clear();
    // The limit of 30 steps, 3 s against a casting time of 1 s, keeps a clone that never ends from
    // hanging the test.
    for (int i = 0; i < 30 && mAttacker->mPlayingActions.Size() > 0; ++i)
    {
        mAttacker->AdvanceActionAndEffectTimes(0.1f);
        mAttacker->UpdateActions(0.1f);
    }
    EXPECT_EQ(mAttacker->mPlayingActions.Size(), 0u);
    bool ended = false;
    for (const CapturingNetServer::Sent& sent : mNet.Messages())
    {
        // The first byte of a message is its packet type. Messages were cleared after the use, so
        // a match comes from the clone's ending.
        ended = ended || sent.bytes[0] == PACKET_ACTION_ENDED;
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(interact->CanUse(mAttacker));
    mAttacker->RemoveCreatureCallback(told);
    told->Release();
    object->Release();
}

TEST_F(AttackWorld, AShieldInTheDefendersHandCatchesSwingsFromTheFront)
{
    Hold("sword", SLOT_WEAPON_RIGHT_0);
    Weapon* shield = new Weapon();
    shield->mType = WEAPON_SHIELD;
    // A certain block that absorbs far more than the sword's 30 leaves the facing as the one thing
    // that decides whether damage gets through.
    shield->mPercentBlockChance = 1.0f;
    shield->mDamageAbsorb = 1000.0f;
    mDefender->mItems.Add(shield);
    mDefender->mSlots[SLOT_WEAPON_LEFT_0] = shield;

    const float health = mDefender->mHealth.current;
    Run();
    EXPECT_EQ(mDefender->mHealth.current, health);

    // Turned away, the shield is of no use.
    mDefender->SetRotation(3.1415927f);
    mAttacker->mAttackLockTime = 0.0f;
    Run();
    EXPECT_LT(mDefender->mHealth.current, health);
}

TEST_F(AttackWorld, APetsBlowsCountForItsMaster)
{
    KillRecorder* modes = new KillRecorder(&mWorld);
    mWorld.mGameMode = modes;
    Creature* master = AddCreature(Vector3(20, 0, -20));
    mAttacker->mId = StringDuplicate("ProwlerPet");
    std::unique_ptr<ProwlerPetController> pet(ProwlerPetController::Create(mAttacker, master));
    ASSERT_NE(pet, nullptr);
    mAttacker->mController = pet.get();
    // Low enough for the first blow to kill.
    mDefender->mHealth.current = 1.0f;
    Run();
    ASSERT_EQ(modes->mKills.size(), 1u);
    EXPECT_EQ(modes->mKills[0].victim, mDefender);
    EXPECT_EQ(modes->mKills[0].killer, master) << "the kill goes to the master";
    // The controller belongs to the local pet pointer and dies with this scope, while the attacker
    // lives on until TearDown. Without this line the creature would keep a pointer to a deleted
    // controller.
    mAttacker->mController = nullptr;
}
