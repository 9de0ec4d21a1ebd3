/*
 * Plays the Prowler's called pet and the two skills that use it up or send it out: a sacrifice
 * that strikes one enemy, and a shriek at a point that takes mana and silences. The call is itself
 * a playing action that holds the pet, so a test casts the call, waits for the pet, uses a pet
 * skill and then steps time through casting, flight and effect. The pet is loaded from a file that
 * the fixture writes and removes. The helpers act on mProwler and mEnemy, so a test that needs a
 * fresh pair reassigns those members.
 */
#include "support/skillHarness.h"

#include "creatures/prowlerPetController.h"
#include "skills/prowler/callCompanion.h"
#include "skills/prowler/sacrifice.h"
#include "skills/prowler/shriek.h"
#include "skills/prowler/silencedEffect.h"
#include "skills/witch/manaVoid.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
// Half a bite per second means an interval of 2 s between bites. The health of 200 differs from
// the 250 in the pet file, so a check can tell which of the two was used.
constexpr const char* kCallLevel = R"(<level castingTime="0.1" cooldown="30" manaCost="0" attackRange="8" )"
                                   R"(attacksPerSecond="0.5" health="200"/>)";
// The casting is over within 5 ticks (0.165 s) and the flight within 15 (0.495 s), which is why
// the tests step by 5 and then by 10.
constexpr const char* kSacrificeLevel = R"(<level castingTime="0.1" manaCost="20" range="30" damage="30" )"
                                        R"(flightTime="0.3" damageBonusPerPetHealth="0.5"/>)";

// A pet file of the scratch folder: the game's own one needs its models.
void WritePetFile()
{
    // The path is relative to the working directory. Folders that already exist are no error, so
    // this can run before each test.
    std::filesystem::create_directories("data/creatures");
    std::ofstream("data/creatures/ProwlerPet.xml")
        << R"(<creature version="4.0" id="ProwlerPet" name="Companion" ai="ProwlerPet" radii="0.45" height="1" )"
           R"(attackRating="40" defenceRating="30" attackSpeed="1" movementSpeed="5" rotationSpeed="540" )"
           R"(health="250" stamina="100" unarmedDamage="14"><body id="Light"/></creature>)";
}

class ProwlerCompanion : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        WritePetFile();
        mProwler = AddCreature(Vector3(10, 0, -10), "Light");
        mEnemy = AddCreature(Vector3(10, 0, -20), "Dark");
        mProwler->SetRotation(3.1415927f);
        MakePlayer(mProwler);
    }

    void TearDown() override
    {
        // Removing a file that is already gone is no error; the sacrifice test deletes it before
        // this runs.
        std::filesystem::remove("data/creatures/ProwlerPet.xml");
        SkillHarness::TearDown();
    }

    // Answers the skill's prototype, while PlayingCall gives the running copy. The static cast
    // holds only as long as the skill learned under this name is a CallCompanion.
    CallCompanionAction* LearnCall(const char* level = kCallLevel)
    {
        auto* skill = static_cast<CallCompanion*>(Learn(mProwler, "CallCompanion", level, 1));
        return skill != nullptr ? skill->mAction : nullptr;
    }

    // Takes the last action in the Prowler's list, so it counts on Learn having just added one
    // there. If that action is of another type, the dynamic cast gives null.
    template <class T> T* LearnAction(const char* name, const char* level)
    {
        Skill* skill = Learn(mProwler, name, level, 1);
        return skill != nullptr && mProwler->mSkillActions.Size() > 0
                   ? dynamic_cast<T*>(mProwler->mSkillActions[mProwler->mSkillActions.Size() - 1])
                   : nullptr;
    }

    // Calls the pet and waits for it.
    Creature* Summon(CallCompanionAction* call)
    {
        ActionTarget self;
        self.mKind = TARGET_SELF;
        self.mCreature = mProwler;
        EXPECT_TRUE(mProwler->UseAction(call, self, -1));
        // Past the casting and the call's own action lock.
        Tick(20);
        CallCompanionAction* playing = PlayingCall();
        // Null can mean that the call is not playing or that it plays without a pet because the
        // file did not load. A test that must tell them apart asks PlayingCall as well.
        return playing != nullptr ? playing->mPet.Get() : nullptr;
    }

    CallCompanionAction* PlayingCall()
    {
        return dynamic_cast<CallCompanionAction*>(mProwler->GetPlayingAction("CallCompanion", -1));
    }

    ActionTarget AtEnemy()
    {
        ActionTarget target;
        target.mKind = TARGET_ENEMY;
        target.mCreature = mEnemy;
        return target;
    }

    // An area target carries a place and a radius but no creature, so whoever stands there at the
    // time of the effect is what counts.
    ActionTarget AtPoint(const Vector3& point, float radius = 3.0f)
    {
        ActionTarget target;
        target.mKind = TARGET_AREA;
        target.mPosition = point;
        target.mRadius = radius;
        target.mDirection = 0.0f;
        return target;
    }

    // The texts of the messages the Prowler's player was shown, with their
    // colours.
    std::vector<std::pair<uint32_t, std::string>> ShownMessages()
    {
        std::vector<std::pair<uint32_t, std::string>> shown;
        for (const Message& message : MessagesOf(PACKET_SYSTEM_MESSAGE))
        {
            // One leading byte and four bytes of colour come before the text, so a shorter message
            // has nothing to read and is passed over.
            if (message.bytes.size() < 5)
            {
                continue;
            }
            uint32_t colour = 0;
            // Copied bytewise, because the colour starts one byte into the buffer, where a direct
            // 32-bit read could be misaligned.
            std::memcpy(&colour, message.bytes.data() + 1, 4);
            std::string text(message.bytes.begin() + 5, message.bytes.end());
            shown.emplace_back(colour, text);
        }
        return shown;
    }

    bool WasShown(const char* text)
    {
        for (const auto& [colour, shown] : ShownMessages())
        {
            // The first message that contains the text decides. If it has another colour the
            // answer is false, even when a later one would match.
            if (shown.find(text) != std::string::npos)
            {
                return colour == 0xFFFF0000u;
            }
        }
        return false;
    }

    Creature* mProwler = nullptr;
    Creature* mEnemy = nullptr;
};
} // namespace

TEST_F(ProwlerCompanion, ThePetSkillsAreRefusedWithoutACallAndTooClose)
{
    auto* sacrifice = LearnAction<SacrificeAction>("Sacrifice", kSacrificeLevel);
    auto* shriek =
        LearnAction<ShriekAction>("Shriek", R"(<level castingTime="0.1" manaCost="20" range="30" minRange="4"/>)");
    ASSERT_NE(sacrifice, nullptr);
    ASSERT_NE(shriek, nullptr);

    EXPECT_FALSE(mProwler->UseAction(sacrifice, AtEnemy(), -1));
    EXPECT_TRUE(WasShown("%game.ui.requiresCallCompanion%"));
    EXPECT_FALSE(mProwler->UseAction(shriek, AtPoint(mEnemy->mPosition), -1));
    // No cost beyond the refusal, nothing playing, the clients told it ended.
    EXPECT_FLOAT_EQ(mProwler->mMana.current, 200.0f);
    EXPECT_EQ(mProwler->mPlayingActions.Size(), 0u);
    // One message for each of the two refused skills.
    EXPECT_EQ(MessagesOf(PACKET_ACTION_ENDED).size(), 2u);
    EXPECT_EQ(MessagesOf(PACKET_SET_COOLDOWN).size(), 2u);

    ASSERT_NE(Summon(LearnCall()), nullptr);
    // Drops what was recorded so far; otherwise the text about the missing call would still be
    // found below.
    mMessages.clear();
    // Closer than the shriek's minimum range: refused for being too close.
    EXPECT_FALSE(mProwler->UseAction(shriek, AtPoint(mProwler->mPosition + Vector3(0, 0, -2)), -1));
    // The point lies 2 away, under the minimum range of 4, while the enemy at 10 lies between that
    // and the range of 30.
    EXPECT_TRUE(WasShown("%game.ui.targetTooClose%"));
    EXPECT_FALSE(WasShown("%game.ui.requiresCallCompanion%"));
    EXPECT_TRUE(mProwler->UseAction(shriek, AtPoint(mEnemy->mPosition), -1));
}

TEST_F(ProwlerCompanion, TheCalledPetJoinsTheProwlersTeamAtItsSide)
{
    CallCompanionAction* call = LearnCall();
    ASSERT_NE(call, nullptr);
    Creature* pet = Summon(call);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->mTeam, mProwler->mTeam);
    EXPECT_FLOAT_EQ(pet->mHealth.maximum, 200.0f);
    EXPECT_FLOAT_EQ(pet->mHealth.current, 200.0f);
    EXPECT_FALSE(pet->mTargetable);
    EXPECT_TRUE(pet->mNoCreatureCollision);
    EXPECT_TRUE(pet->mNoTerrainCollision);
    // The attribute holds seconds per bite: 1 / 0.5 = 2, in place of the 1 written in the pet
    // file.
    EXPECT_FLOAT_EQ(pet->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED], 2.0f);
    EXPECT_TRUE(mProwler->HasEffect("CallCompanion"));
    EXPECT_FALSE(MessagesOf(PACKET_CREATE_CREATURE).empty());
    EXPECT_TRUE(call->IsActiveOn(mProwler));
    // A call that is playing cannot be cast a second time.
    EXPECT_FALSE(call->CanUse(mProwler));

    const Vector3 offset = pet->mPosition - mProwler->mPosition;
    EXPECT_LT(Vec3Length(&offset), 1.0f);
}

TEST_F(ProwlerCompanion, EveryEndOfTheCallSendsThePetOff)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing and get what they act on as
        // arguments.
        void (*end)(Creature* prowler, Creature* pet, CallCompanionAction* playing);
    };
    const Case cases[] = {
        {"cancelled", [](Creature*, Creature*, CallCompanionAction* playing) { playing->End(END_DONE); }},
        {"the Prowler dies", [](Creature* prowler, Creature*, CallCompanionAction*) { prowler->Die(); }},
        {"the pet dies", [](Creature*, Creature* pet, CallCompanionAction*) { pet->Die(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The Prowler of the case before has lost its call and may be dead, so each case brings
        // its own.
        mProwler = AddCreature(Vector3(20, 0, -10), "Light");
        CallCompanionAction* call = LearnCall(R"(<level castingTime="0.1" attacksPerSecond="1" health="200"/>)");
        ASSERT_NE(call, nullptr);
        // Held by a smart pointer, because the pet leaves the world below and is still read
        // afterwards.
        SmartPointer<Creature> pet = Summon(call);
        ASSERT_NE(pet.Get(), nullptr);
        c.end(mProwler, pet.Get(), PlayingCall());
        Tick();
        EXPECT_EQ(PlayingCall(), nullptr);
        EXPECT_FALSE(mProwler->HasEffect("CallCompanion"));
        if (pet->IsAlive())
        {
            // A living pet fades for a second, then leaves the world.
            EXPECT_LE(pet->mRemovalCountdown, 1.0f);
            EXPECT_GT(pet->mRemovalCountdown, 0.0f);
        }
        // Forty ticks make 1.32 s, longer than the second that the fading takes.
        Tick(40);
        EXPECT_NE(pet->mRemovedTime, -1.0f);
    }
    // The smart pointers of the loop are gone by now, so they keep no pet alive while the counters
    // are read.
    ExpectCountersAtZero();
}

TEST_F(ProwlerCompanion, SacrificeGrowsWithThePetsHealth)
{
    struct Case
    {
        const char* what;
        bool petFile;
        float healthLeft;
    };
    // 30 damage, and 0.5 for each of the pet's 200 points of health.
    const Case cases[] = {
        {"a pet at full health", true, 500.0f - 30.0f - 100.0f},
        {"a call whose pet did not load", false, 500.0f - 30.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (!c.petFile)
        {
            // The file is not written again within this test, so the case without it has to come
            // last.
            std::filesystem::remove("data/creatures/ProwlerPet.xml");
        }
        mProwler = AddCreature(Vector3(20, 0, -10), "Light");
        // A new enemy starts at 500 health, so the losses of the first case do not carry over.
        mEnemy = AddCreature(Vector3(20, 0, -20), "Dark");
        CallCompanionAction* call = LearnCall();
        auto* sacrifice = LearnAction<SacrificeAction>("Sacrifice", kSacrificeLevel);
        ASSERT_NE(sacrifice, nullptr);
        Creature* pet = Summon(call);
        EXPECT_EQ(pet != nullptr, c.petFile);
        // The call plays either way, so the pet skill may be used.
        ASSERT_NE(PlayingCall(), nullptr);
        ASSERT_TRUE(mProwler->UseAction(sacrifice, AtEnemy(), -1));
        // The casting is over but the flight is not, which is why the enemy is still unhurt below.
        Tick(5);
        // Launched: the call is over and the pet sent off.
        EXPECT_EQ(PlayingCall(), nullptr);
        EXPECT_FLOAT_EQ(mEnemy->mHealth.current, 500.0f);
        // These 0.33 s finish the flight of 0.3 s. The pet's share still counts although the call
        // has ended: 500 - 30 - 200 * 0.5 = 370.
        Tick(10);
        EXPECT_FLOAT_EQ(mEnemy->mHealth.current, c.healthLeft);
        EXPECT_FALSE(mProwler->HasPlayingAction("Sacrifice"));
    }
}

TEST_F(ProwlerCompanion, ASacrificeTargetThatRanFarEnoughIsMissed)
{
    constexpr const char* kLevel = R"(<level castingTime="0.1" range="30" damage="30" flightTime="0.3" )"
                                   R"(knockdownDuration="1" bleedDamagePerSecond="5" bleedDuration="2" )"
                                   R"(dazedEffect="0.2" dazedDuration="2"/>)";
    struct Case
    {
        float moved;
        bool hit;
    };
    // From z = -20 the enemy ends at 14.5 or 15, which is 24.5 or 25 from the Prowler. The limit
    // lies between these two moves.
    for (const Case& c : {Case{34.5f, true}, Case{35.0f, false}})
    {
        SCOPED_TRACE(c.moved);
        mProwler = AddCreature(Vector3(30, 0, -10), "Light");
        mEnemy = AddCreature(Vector3(30, 0, -20), "Dark");
        CallCompanionAction* call = LearnCall();
        auto* sacrifice = LearnAction<SacrificeAction>("Sacrifice", kLevel);
        ASSERT_NE(Summon(call), nullptr);
        ASSERT_TRUE(mProwler->UseAction(sacrifice, AtEnemy(), -1));
        Tick(5);
        // Moved after the launch and before the landing, so it is the check at the end of the
        // flight that decides.
        mEnemy->SetPosition(mEnemy->mPosition + Vector3(0, 0, c.moved));
        Tick(10);
        EXPECT_EQ(mEnemy->mHealth.current < 500.0f, c.hit);
        for (const char* effect : {"Knockdown", "Bleed", "Dazed"})
        {
            // The side effects go with the damage: a hit brings the three of them and a miss
            // brings none.
            EXPECT_EQ(mEnemy->HasEffect(effect), c.hit) << effect;
        }
    }
    // These 3.3 s outlast the longest of the effects, which runs 2 s.
    Tick(100);
    ExpectCountersAtZero();
}

namespace
{
// The mana taken falls from 50 at the centre to 10 at a distance of 5, and the silence from 3 s to
// 1 s. The shriek time and the return time both run from the end of the casting, so with 0.1 s of
// casting the shriek comes at about 1.1 s and the pet is back at about 2.1 s.
constexpr const char* kShriekLevel = R"(<level castingTime="0.1" manaCost="10" range="30" minRange="2" )"
                                     R"(shriekRange="5" minManaDamage="10" maxManaDamage="50" flightTime="0.3" )"
                                     R"(shriekTime="1" returnTime="2" manaDamageBonusPerPetHealth="0.1" )"
                                     R"(minSilencedDuration="1" maxSilencedDuration="3"/>)";
} // namespace

TEST_F(ProwlerCompanion, AShriekTakesManaAndSilencesByDistance)
{
    CallCompanionAction* call = LearnCall();
    auto* shriek = LearnAction<ShriekAction>("Shriek", kShriekLevel);
    auto* sacrifice = LearnAction<SacrificeAction>("Sacrifice", kSacrificeLevel);
    Creature* pet = Summon(call);
    ASSERT_NE(pet, nullptr);
    // Stands exactly at the shriek's range of 5, which still counts as inside.
    Creature* edge = AddCreature(mEnemy->mPosition + Vector3(5, 0, 0), "Dark");
    // Has 5 mana. Even the smallest loss, 10 + 20 = 30, is more than that, so the mana has to stop
    // at zero.
    Creature* drained = AddCreature(mEnemy->mPosition + Vector3(-2.5f, 0, 0), "Dark", 500.0f, 5.0f);
    Creature* ally = AddCreature(mEnemy->mPosition + Vector3(0, 0, -1), "Light");
    ASSERT_TRUE(mProwler->UseAction(shriek, AtPoint(mEnemy->mPosition), -1));
    Tick(5);
    // The pet is away: the call reports itself off and cannot be hurled.
    EXPECT_FALSE(PlayingCall()->IsActiveOn(mProwler));
    EXPECT_FALSE(sacrifice->CanUse(mProwler));
    // With the 5 ticks before, this makes 1.155 s, just past the shriek.
    Tick(30);
    // The pet's 200 health add 20 everywhere.
    EXPECT_FLOAT_EQ(mEnemy->mMana.current, 200.0f - 50.0f - 20.0f);
    EXPECT_FLOAT_EQ(edge->mMana.current, 200.0f - 10.0f - 20.0f);
    EXPECT_FLOAT_EQ(drained->mMana.current, 0.0f);
    EXPECT_FLOAT_EQ(ally->mMana.current, 200.0f);
    ASSERT_TRUE(mEnemy->HasEffect("Silenced"));
    EXPECT_FLOAT_EQ(mEnemy->GetEffect("Silenced", nullptr)->mDuration, 3.0f);
    EXPECT_FLOAT_EQ(edge->GetEffect("Silenced", nullptr)->mDuration, 1.0f);
    EXPECT_TRUE(drained->HasEffect("Silenced"));
    EXPECT_FALSE(ally->HasEffect("Silenced"));
    // The field is a count, and one silence adds one to it.
    EXPECT_EQ(mEnemy->mSilenced, 1);
    // Another 3.3 s cover the pet's return and the end of the longest silence, at about 4.1 s.
    Tick(100);
    EXPECT_FALSE(mProwler->HasPlayingAction("Shriek"));
    EXPECT_TRUE(PlayingCall()->IsActiveOn(mProwler));
    ExpectCountersAtZero();
}

TEST_F(ProwlerCompanion, AShriekHurtsThoseUnderAManaVoidByTheManaItTakes)
{
    auto* voided = new ManaVoidEffect(mEnemy, nullptr);
    voided->mDamagePerManaOnAction = 2.0f;
    // Long enough not to run out while the pet is called and sent.
    voided->mDuration = 60.0f;
    mEnemy->AddEffect(voided);
    voided->Release();
    // Stands inside the shriek too but has no void effect, so it shows that losing mana does not
    // by itself cost health.
    Creature* plain = AddCreature(mEnemy->mPosition + Vector3(0, 0, 1), "Dark");
    const float healthBefore = mEnemy->mHealth.current;
    const float plainBefore = plain->mHealth.current;
    ASSERT_NE(Summon(LearnCall()), nullptr);
    ASSERT_TRUE(mProwler->UseAction(LearnAction<ShriekAction>("Shriek", kShriekLevel), AtPoint(mEnemy->mPosition), -1));
    // The harm comes to 70 mana * 2 * 0.5 = 70 health.
    Tick(35);
    // 50 at the centre and 20 for the pet's health, at half the void's rate.
    EXPECT_NEAR(healthBefore - mEnemy->mHealth.current, 70.0f * 2.0f * 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(plain->mHealth.current, plainBefore) << "no void, no harm";
}

TEST_F(ProwlerCompanion, ALaterShriekSetsTheSilenceInsteadOfAddingToIt)
{
    auto* silence = new SilencedEffect(mEnemy, nullptr);
    // Longer than the shriek's own 3 s. At the check about 8 s of it would still be left, so
    // finding 3 s shows that the time is set even where that shortens it.
    silence->mDuration = 10.0f;
    mEnemy->AddEffect(silence);
    silence->Release();
    Tick(3);
    ASSERT_NE(Summon(LearnCall()), nullptr);
    ASSERT_TRUE(mProwler->UseAction(LearnAction<ShriekAction>("Shriek", kShriekLevel), AtPoint(mEnemy->mPosition), -1));
    Tick(35);
    Effect* silenced = mEnemy->GetEffect("Silenced", nullptr);
    ASSERT_EQ(silenced, silence);
    // The time left is the duration less what has elapsed; the tolerance covers a tick between the
    // shriek and this check.
    EXPECT_NEAR(silenced->mDuration - silenced->mElapsed, 3.0f, 0.05f);
    EXPECT_EQ(mEnemy->mSilenced, 1);
}

TEST_F(ProwlerCompanion, ThePetIsHurtableOnlyAroundTheShriekAndNeverLeftShielded)
{
    // From the start, in ticks of 0.033 s: the casting ends at 0.1 s and the
    // shriek comes 1 s later, so the pet is open between 0.6 and 1.6 s.
    CallCompanionAction* call = LearnCall();
    auto* shriek = LearnAction<ShriekAction>("Shriek", kShriekLevel);
    Creature* pet = Summon(call);
    ASSERT_NE(pet, nullptr);
    ASSERT_TRUE(mProwler->UseAction(shriek, AtPoint(mEnemy->mPosition), -1));
    // The four checks fall at 0.33 s, before the pet opens up, at 0.825 s, while it is open, at
    // 1.815 s, when it is shielded again, and at 2.31 s, after its return.
    Tick(10);
    EXPECT_EQ(pet->mInvulnerable, 1);
    Tick(15);
    EXPECT_EQ(pet->mInvulnerable, 0);
    Tick(30);
    EXPECT_EQ(pet->mInvulnerable, 1);
    Tick(15);
    EXPECT_FALSE(mProwler->HasPlayingAction("Shriek"));
    EXPECT_EQ(pet->mInvulnerable, 0);

    struct Case
    {
        const char* what;
        void (*end)(Creature* prowler, Creature* pet);
    };
    const Case cases[] = {
        {"the pet dies", [](Creature*, Creature* pet) { pet->Die(); }},
        {"the Prowler dies", [](Creature* prowler, Creature*) { prowler->Die(); }},
        {"the call is cancelled",
         [](Creature* prowler, Creature*) { prowler->GetPlayingAction("CallCompanion", -1)->End(END_DONE); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mProwler = AddCreature(Vector3(20, 0, -10), "Light");
        MakePlayer(mProwler);
        CallCompanionAction* again = LearnCall();
        auto* shout = LearnAction<ShriekAction>("Shriek", kShriekLevel);
        SmartPointer<Creature> held = Summon(again);
        ASSERT_NE(held.Get(), nullptr);
        ASSERT_TRUE(mProwler->UseAction(shout, AtPoint(Vector3(20, 0, -20)), -1));
        // At 0.33 s the pet is in its first shielded stretch, so each of the ends has a shield to
        // take back.
        Tick(10);
        ASSERT_EQ(held->mInvulnerable, 1);
        c.end(mProwler, held.Get());
        Tick(2);
        // Whichever of the three goes first, the shriek has to end with it and lower the count it
        // raised, or the pet would stay invulnerable with no shriek playing.
        EXPECT_FALSE(mProwler->HasPlayingAction("Shriek"));
        EXPECT_EQ(held->mInvulnerable, 0);
    }
    ExpectCountersAtZero();
}

TEST_F(ProwlerCompanion, AShriekThatReturnsFirstTakesNoMana)
{
    ASSERT_NE(Summon(LearnCall()), nullptr);
    // The return at 0.1 + 0.5 = 0.6 s comes before the shriek at 1.1 s, so the action is over
    // before it would take anything.
    auto* shriek = LearnAction<ShriekAction>(
        "Shriek", R"(<level castingTime="0.1" range="30" shriekRange="5" maxManaDamage="50" flightTime="0.3" )"
                  R"(shriekTime="1" returnTime="0.5" maxSilencedDuration="3"/>)");
    ASSERT_TRUE(mProwler->UseAction(shriek, AtPoint(mEnemy->mPosition), -1));
    // Runs to 1.98 s, well past the moment the shriek would have come; an earlier check would
    // prove nothing.
    Tick(60);
    EXPECT_FALSE(mProwler->HasPlayingAction("Shriek"));
    EXPECT_FLOAT_EQ(mEnemy->mMana.current, 200.0f);
    EXPECT_FALSE(mEnemy->HasEffect("Silenced"));
    ExpectCountersAtZero();
}

TEST_F(ProwlerCompanion, ALevelWithoutAnAttackRateGivesABiteASecond)
{
    // The level names no attacksPerSecond, so there is no rate to divide by and the interval falls
    // back to 1 s.
    Creature* pet = Summon(LearnCall(R"(<level castingTime="0.1" health="200"/>)"));
    ASSERT_NE(pet, nullptr);
    EXPECT_FLOAT_EQ(pet->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED], 1.0f);
    auto* controller = dynamic_cast<ProwlerPetController*>(pet->mController);
    ASSERT_NE(controller, nullptr);
    // The interval is kept both in the pet's attribute and in its controller, and the two have to
    // agree.
    EXPECT_FLOAT_EQ(controller->mAttackInterval, 1.0f);
    EXPECT_EQ(controller->mMaster.Get(), mProwler);
}
