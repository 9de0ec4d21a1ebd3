/*
 * Runs the Witch's skills as live actions: learned from a level text, started with UseAction,
 * advanced by Tick or Run, and judged by the health, mana, effects, modifiers and counters found
 * on the creatures. The fixture supplies a Witch and an enemy five units apart; LearnAction hands
 * back the typed action and UseOn builds its aim. Order matters within a test: casting, action
 * lock and cooldown must have run out or been reset before the next use can start. Many tests end
 * with ExpectCountersAtZero, which catches an effect that stops without undoing itself.
 */
#include "support/skillHarness.h"

#include "creatures/attributeBonuses.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "creatures/skillIcons.h"
#include "skills/skillFactories.h"
#include "skills/witch/channelLife.h"
#include "skills/witch/channelMana.h"
#include "skills/witch/cursedEarth.h"
#include "skills/witch/displace.h"
#include "skills/witch/etherealForm.h"
#include "skills/witch/manaVoid.h"
#include "skills/witch/naturesWrath.h"
#include "skills/witch/plagueOfWeakness.h"
#include "skills/witch/soulTrap.h"

#include <cmath>
#include <set>
#include <string>

namespace
{
// Makes its creature shrug off every interruption by chance alone.
class Steadfast : public BonusModifier
{
public:
    Steadfast() : BonusModifier("SteadfastBonusModifier") {}
    // Adds a full 1.0, so the roll is certain and the test does not hang on luck.
    void Apply(Creature*, AttributeBonuses* bonuses) override { bonuses->interruptResistance += 1.0f; }
};

class WitchSkills : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mWitch = AddCreature(Vector3(10, 0, -10), "Light");
        mEnemy = AddCreature(Vector3(10, 0, -15), "Dark");
    }

    // Learns the skill at level 1 and returns the first of the learner's skill actions that is a
    // T, found by type and not by name. Null means that the learning failed or that no action has
    // that type. Without who, the Witch learns.
    template <class T> T* LearnAction(const char* skill, const std::string& level, Creature* who = nullptr)
    {
        Skill* learned = Learn(who != nullptr ? who : mWitch, skill, level, 1);
        if (learned == nullptr)
        {
            return nullptr;
        }
        for (Action* action : (who != nullptr ? who : mWitch)->mSkillActions)
        {
            if (auto* found = dynamic_cast<T*>(action))
            {
                return found;
            }
        }
        return nullptr;
    }

    // A null target means the user itself. Friend or enemy is judged from mWitch's side, even when
    // someone else is the user. The result is UseAction's own, so false can also mean that a
    // channel already playing took the use up.
    bool UseOn(Action* action, Creature* target, Creature* user = nullptr)
    {
        ActionTarget aim;
        aim.mKind = target == nullptr ? TARGET_SELF : (target->IsAlly(mWitch) ? TARGET_FRIEND : TARGET_ENEMY);
        aim.mCreature = target != nullptr ? target : (user != nullptr ? user : mWitch);
        if (target == nullptr)
        {
            aim.mKind = TARGET_SELF;
        }
        return (user != nullptr ? user : mWitch)->UseAction(action, aim, -1);
    }

    // Ticks for about the given seconds.
    void Run(float seconds) { Tick(int(std::ceil(seconds / kTick))); }

    Creature* mWitch = nullptr;
    Creature* mEnemy = nullptr;
};

// Compares the ground position only; a difference in height is ignored.
bool Near(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}
} // namespace

// ---- Displace ------------------------------------------------------------

TEST_F(WitchSkills, DisplaceSwapsPlacesUnlessTheInterruptionIsResisted)
{
    const char* level = R"(<level castingTime="0.3" cooldown="10" manaCost="20" range="15"/>)";
    auto* displace = LearnAction<DisplaceAction>("Displace", level);
    ASSERT_NE(displace, nullptr);
    // Copies, not references: the swap overwrites both positions, and the old ones are needed for
    // the comparison.
    const Vector3 witchAt = mWitch->mPosition;
    const Vector3 enemyAt = mEnemy->mPosition;

    ASSERT_TRUE(UseOn(displace, mEnemy));
    // 0.2 of the 0.3 seconds of casting. The next run brings the total to 0.5, past the moment of
    // the swap.
    Run(0.2f);
    EXPECT_TRUE(Near(mWitch->mPosition, witchAt)) << "nobody moves while the casting runs";
    Run(0.3f);
    EXPECT_TRUE(Near(mWitch->mPosition, enemyAt));
    EXPECT_TRUE(Near(mEnemy->mPosition, witchAt));
    EXPECT_FALSE(mWitch->HasPlayingAction("Displace"));

    // A target that resists the interruption stays where it is, and so does
    // the Witch.
    auto* steadfast = new Steadfast();
    mEnemy->AddBonusModifier(steadfast);
    // The new resistance enters the totals only when they are worked out again.
    mEnemy->RecalculateAttributes();
    // Lets the action lock of the first use pass; the cooldown of 10 would take too long and is
    // cleared by hand.
    Run(0.5f);
    displace->mRemainingCooldown = 0.0f;
    const Vector3 before = mWitch->mPosition;
    // The use is accepted all the same. The resistance counts when the swap is due, not when the
    // target is chosen.
    ASSERT_TRUE(UseOn(displace, mEnemy));
    Run(0.6f);
    EXPECT_TRUE(Near(mWitch->mPosition, before));
    // Since the first swap the enemy stands where the Witch began, so witchAt is its unmoved place
    // here.
    EXPECT_TRUE(Near(mEnemy->mPosition, witchAt));
    EXPECT_FALSE(mWitch->HasPlayingAction("Displace"));
    // The test kept its own reference so that it could still name the modifier here. The creature
    // lets go first, then the test.
    mEnemy->RemoveBonusModifier(steadfast);
    steadfast->Release();
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, DisplaceIsRefusedWithoutManaAndEndsWhenItsTargetDies)
{
    const char* level = R"(<level castingTime="0.5" cooldown="10" manaCost="20" range="15"/>)";
    auto* displace = LearnAction<DisplaceAction>("Displace", level);
    ASSERT_NE(displace, nullptr);
    mWitch->mMana.current = 10.0f;
    EXPECT_FALSE(UseOn(displace, mEnemy));
    mWitch->mMana.current = 200.0f;

    const Vector3 witchAt = mWitch->mPosition;
    ASSERT_TRUE(UseOn(displace, mEnemy));
    Tick();
    // The enemy dies one tick into a casting of 0.5 seconds. The run that follows passes the time
    // at which the swap would have come.
    mEnemy->Die();
    Run(0.6f);
    EXPECT_FALSE(mWitch->HasPlayingAction("Displace"));
    EXPECT_TRUE(Near(mWitch->mPosition, witchAt));
    ExpectCountersAtZero();
}

// ---- EtherealForm --------------------------------------------------------

namespace
{
// The bonuses all differ, so a value that landed in the wrong total is noticed. Two charges with a
// chance of 0 make the resistances countable: once the charges are spent, nothing is left to luck.
constexpr const char* kForm =
    R"(<level castingTime="0.1" cooldown="20" manaCost="10" duration="2" movementSpeedBonus="0.2"
        physicalDamageReduction="0.4" elementalDamageReduction="0.1" magicDamageBoost="0.3" poisonDamageBoost="0.25"
        manaCostReduction="0.15" stunResistancePercent="0" stunResistanceCount="2"/>)";
}

TEST_F(WitchSkills, EtherealFormChargesShrugOffStunsAndInterruptsButNotHeavyBlows)
{
    auto* form = LearnAction<EtherealFormAction>("EtherealForm", kForm);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(UseOn(form, nullptr));
    Run(0.2f);
    ASSERT_TRUE(form->IsActiveOn(mWitch));
    EXPECT_FALSE(form->CanUse(mWitch)) << "the form cannot start again while it plays";
    // The effect's name is one letter shorter than the action's, so the two lookups cannot share a
    // string.
    EXPECT_NE(mWitch->GetEffect("EtheralForm", nullptr), nullptr);

    // Heavy blows and displacement never spend a charge.
    EXPECT_FALSE(mWitch->ResistsInterrupt("HighDamage"));
    EXPECT_FALSE(mWitch->ResistsInterrupt("Displace"));
    // Two charges, shared by stuns and interruptions; the third goes to the
    // resistance roll, which at 0 % never resists.
    EXPECT_TRUE(mWitch->ResistsStun("Stun"));
    // Each resisted call spends a charge, so the number and order of the calls are part of the
    // test: the stun takes the count from 2 to 1, this interruption from 1 to 0.
    EXPECT_TRUE(mWitch->ResistsInterrupt("Stun"));
    EXPECT_FALSE(mWitch->ResistsStun("Stun"));
    EXPECT_FALSE(mWitch->ResistsInterrupt("Stun"));
}

TEST_F(WitchSkills, EtherealFormChangesTheAttributesOnlyWhileItPlays)
{
    auto* form = LearnAction<EtherealFormAction>("EtherealForm", kForm);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(UseOn(form, nullptr));
    Tick();
    EXPECT_FLOAT_EQ(mWitch->mBonuses.physicalReduction, 0.0f) << "nothing while the casting runs";
    Run(0.2f);
    // A reference to the Witch's live totals, not a snapshot. One elemental value feeds the cold,
    // fire and lightning reductions alike, while the two boosts go into the sensitivities.
    const AttributeBonuses& on = mWitch->mBonuses;
    EXPECT_FLOAT_EQ(on.movementSpeedPercent, 0.2f);
    EXPECT_FLOAT_EQ(on.physicalReduction, 0.4f);
    EXPECT_FLOAT_EQ(on.coldReduction, 0.1f);
    EXPECT_FLOAT_EQ(on.fireReduction, 0.1f);
    EXPECT_FLOAT_EQ(on.lightningReduction, 0.1f);
    EXPECT_FLOAT_EQ(on.magicSensitivity, 0.3f);
    EXPECT_FLOAT_EQ(on.poisonSensitivity, 0.25f);
    // The multiplier is 1 less the reduction: 1 - 0.15 = 0.85. Its resting value is therefore 1
    // and not 0, as the check after the form shows.
    EXPECT_FLOAT_EQ(on.manaCostMultiplier, 0.85f);

    // With the 0.2 already run, this passes the 0.1 of casting and the 2 seconds of the form.
    Run(2.1f);
    EXPECT_FALSE(mWitch->HasPlayingAction("EtherealForm"));
    EXPECT_FLOAT_EQ(mWitch->mBonuses.physicalReduction, 0.0f);
    EXPECT_FLOAT_EQ(mWitch->mBonuses.manaCostMultiplier, 1.0f);
    EXPECT_EQ(mWitch->mBonusModifiers.Size(), 0u);
    EXPECT_EQ(mWitch->mCreatureCallbacks.Size(), 0u);
    // Modifier and callback are gone as soon as the action is; the effect is given one more tick
    // before it is looked for.
    Tick();
    EXPECT_EQ(mWitch->GetEffect("EtheralForm", nullptr), nullptr);
    EXPECT_GT(form->mRemainingCooldown, 0.0f) << "the cooldown starts when the form ends";
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, EtherealFormEndsWithTheWitchsDeath)
{
    auto* form = LearnAction<EtherealFormAction>("EtherealForm", kForm);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(UseOn(form, nullptr));
    Run(0.3f);
    // Only 0.3 of about 2.1 seconds have passed, so it is the death that ends the form and not its
    // duration.
    mWitch->Die();
    Run(0.1f);
    EXPECT_FALSE(mWitch->HasPlayingAction("EtherealForm"));
    EXPECT_EQ(mWitch->mBonusModifiers.Size(), 0u);
    EXPECT_EQ(mWitch->mCreatureCallbacks.Size(), 0u);
    ExpectCountersAtZero();
}

// ---- ManaVoid ------------------------------------------------------------

TEST_F(WitchSkills, ManaVoidHurtsByTheMissingManaUpToItsCap)
{
    const char* level = R"(<level castingTime="0.1" manaCost="5" range="15" convertedToDamage="0.5" maxDamage="80"/>)";
    auto* voidAction = LearnAction<ManaVoidAction>("ManaVoid", level);
    ASSERT_NE(voidAction, nullptr);
    struct Case
    {
        float mana;
        float damage;
    };
    // The victim holds at most 200 mana.
    const Case cases[] = {{200.0f, 0.0f}, {100.0f, 50.0f}, {0.0f, 80.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mana);
        // Health, mana and cooldown are set anew for each case, since the case before has changed
        // all of them.
        mEnemy->mHealth.current = 500.0f;
        mEnemy->mMana.current = c.mana;
        voidAction->mRemainingCooldown = 0.0f;
        ASSERT_TRUE(UseOn(voidAction, mEnemy));
        Run(0.7f);
        // Half of the missing mana, capped at 80. At 200 nothing is missing; at 100 it is 100 x
        // 0.5 = 50; at 0 it would be 200 x 0.5 = 100, which the cap cuts to 80.
        EXPECT_NEAR(500.0f - mEnemy->mHealth.current, c.damage, 1e-3f);
        EXPECT_FALSE(mWitch->HasPlayingAction("ManaVoid"));
        EXPECT_EQ(mEnemy->GetEffect("ManaVoid", nullptr), nullptr) << "no rates, no void";
    }
}

TEST_F(WitchSkills, AVoidHurtsOnlyManaAboveItsHighestMarkAndEveryCostlyAction)
{
    const char* level = R"(<level castingTime="0" manaCost="5" range="15" convertedToDamage="1" maxDamage="100"
        damagePerRegeneratedMana="2" damagePerManaOnAction="0.5" duration="30"/>)";
    auto* voidAction = LearnAction<ManaVoidAction>("ManaVoid", level);
    ASSERT_NE(voidAction, nullptr);
    // A victim with full mana takes nothing from the strike but is voided.
    ASSERT_TRUE(UseOn(voidAction, mEnemy));
    // Changed after the use but before the first tick. The strike falls in the update and so finds
    // 50 of 200 missing, which at a rate of 1 makes 50 damage.
    mEnemy->mMana.current = 150.0f;
    Run(0.1f);
    // A static_cast passes null through unchanged, so the assert below still catches a missing
    // effect.
    auto* effect = static_cast<ManaVoidEffect*>(mEnemy->GetEffect("ManaVoid", nullptr));
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(mEnemy->mHealth.current, 500.0f - 50.0f, 1e-3f) << "the strike came after the mana was spent";

    // Spent and won back up to the earlier mark: nothing.
    const float health = mEnemy->mHealth.current;
    // Were every gain counted, the 30 won back from 120 to 150 would cost 60 health at 2 a point.
    mEnemy->mMana.current = 120.0f;
    Tick();
    mEnemy->mMana.current = 150.0f;
    Tick();
    EXPECT_FLOAT_EQ(mEnemy->mHealth.current, health);
    // Ten above the mark: twenty damage, and the mark rises.
    mEnemy->mMana.current = 160.0f;
    Tick();
    EXPECT_NEAR(health - mEnemy->mHealth.current, 20.0f, 1e-3f);
    EXPECT_EQ(effect->mReferenceMana, 160);

    // An action with a mana cost hurts its user at once: 40 mana x 0.5.
    const char* spell = R"(<level castingTime="1" manaCost="40" range="15" convertedToDamage="0" maxDamage="0"/>)";
    // This spell converts nothing and has a damage cap of 0, so it hurts nobody itself. What its
    // user loses comes from the void that the user carries.
    auto* own = LearnAction<ManaVoidAction>("ManaVoid", spell, mEnemy);
    ASSERT_NE(own, nullptr);
    const float beforeCast = mEnemy->mHealth.current;
    ASSERT_TRUE(UseOn(own, mWitch, mEnemy));
    // Measured without a tick in between: the damage is dealt inside UseAction.
    EXPECT_NEAR(beforeCast - mEnemy->mHealth.current, 20.0f, 1e-3f);
}

TEST_F(WitchSkills, AVoidRefreshTakesTheLargerValuesWithoutStartingOver)
{
    // The effect is never added to the creature, so nothing but Refresh changes it. The test holds
    // the reference from new and releases it at the end.
    auto* effect = new ManaVoidEffect(mEnemy, nullptr);
    effect->Refresh(1.0f, 0.5f, 4.0f);
    effect->mElapsed = 1.0f;
    // Each value is compared by itself: the first rate stays at 1.0, the second rises from 0.5 to
    // 2.0, and the duration of 4 outweighs the 3.
    effect->Refresh(0.5f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(effect->mDamagePerRegeneratedMana, 1.0f);
    EXPECT_FLOAT_EQ(effect->mDamagePerManaOnAction, 2.0f);
    EXPECT_FLOAT_EQ(effect->mDuration, 4.0f) << "counted from the first, not from the refresh";
    // One second has elapsed, so counting from this refresh would give 1 + 6 = 7. The duration is
    // the plain larger value, 6.
    effect->Refresh(0.0f, 0.0f, 6.0f);
    EXPECT_FLOAT_EQ(effect->mDuration, 6.0f);
    effect->Release();
}

// ---- PlagueOfWeakness ----------------------------------------------------

namespace
{
// A chance of 1 takes luck out of the spreading. With a duration of 1.5, the time left falls to a
// whole second about 0.5 seconds after the infection.
constexpr const char* kPlague = R"(<level castingTime="0.1" manaCost="5" range="15" percentDamageReduction="0.2"
    percentDamageSensitivity="0.1" percentChanceToSpread="1" spreadingRange="3" duration="1.5"/>)";
}

TEST_F(WitchSkills, APlagueWeakensSpreadsOnceASecondToEnemiesInReachAndWearsOff)
{
    auto* plague = LearnAction<PlagueOfWeaknessAction>("PlagueOfWeakness", kPlague);
    ASSERT_NE(plague, nullptr);
    // Seen from the enemy, the neighbour is 2 away and within the spreading range of 3, while the
    // next one is 10 away. The friend is only 1 away, so nothing but its side can spare it.
    Creature* neighbour = AddCreature(Vector3(12, 0, -15), "Dark");
    Creature* far = AddCreature(Vector3(20, 0, -15), "Dark");
    Creature* friendNearby = AddCreature(Vector3(10, 0, -16), "Light");

    ASSERT_TRUE(UseOn(plague, mEnemy));
    Run(0.2f);
    ASSERT_NE(mEnemy->GetEffect("Plague", nullptr), nullptr);
    // The reduction is kept as a negative share of the damage the carrier deals; the sensitivity
    // is a positive share of what it takes.
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.damagePhysicalPercent, -0.2f);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.physicalSensitivity, 0.1f);
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.magicSensitivity, 0.1f);
    // The first attempt comes once the time left passes a whole second.
    EXPECT_EQ(neighbour->GetEffect("Plague", nullptr), nullptr);
    // About 1.4 seconds of plague were left; half a second more takes it to 0.9, across the whole
    // second at which the spreading is tried.
    Run(0.5f);
    EXPECT_NE(neighbour->GetEffect("Plague", nullptr), nullptr);
    EXPECT_EQ(far->GetEffect("Plague", nullptr), nullptr);
    EXPECT_EQ(friendNearby->GetEffect("Plague", nullptr), nullptr);

    // Two plagued creatures in reach of each other keep re-infecting each
    // other at this chance; without it, the plague wears off.
    auto* playing = static_cast<PlagueOfWeaknessAction*>(mWitch->GetPlayingAction("PlagueOfWeakness", -1));
    ASSERT_NE(playing, nullptr);
    ASSERT_EQ(playing->mInfected.size(), 2u);
    // Changed on the running action, so the next attempts already use it.
    playing->mPercentChanceToSpread = 0.0f;
    // The two plagues began at different times; 4 seconds outlast the 1.5 of either.
    Run(4.0f);
    for (Creature* creature : {mEnemy, neighbour})
    {
        EXPECT_EQ(creature->GetEffect("Plague", nullptr), nullptr);
        EXPECT_FLOAT_EQ(creature->mBonuses.physicalSensitivity, 0.0f);
        EXPECT_EQ(creature->mBonusModifiers.Size(), 0u);
    }
    EXPECT_FALSE(mWitch->HasPlayingAction("PlagueOfWeakness"));
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, ALonePlagueNeverSpreadsBackToItsCarrier)
{
    auto* plague = LearnAction<PlagueOfWeaknessAction>("PlagueOfWeakness", kPlague);
    ASSERT_NE(plague, nullptr);
    ASSERT_TRUE(UseOn(plague, mEnemy));
    // 0.1 s casting and 1.5 s of plague: a carrier that infected itself at
    // its attempt would still be plagued at 2 s.
    Run(2.0f);
    // The attempt falls at about 0.1 + 0.5 = 0.6 seconds. A plague renewed there would run until
    // about 2.1, while the first one ends at about 1.6.
    EXPECT_EQ(mEnemy->GetEffect("Plague", nullptr), nullptr);
    EXPECT_FALSE(mWitch->HasPlayingAction("PlagueOfWeakness"));
}

// A plague still spreading when its Witch leaves ends at once: the world
// that goes away with her asks her playing actions to end and expects them
// to stop.
TEST_F(WitchSkills, APlagueEndsWithItsWitchLeaving)
{
    auto* plague = LearnAction<PlagueOfWeaknessAction>("PlagueOfWeakness", kPlague);
    ASSERT_NE(plague, nullptr);
    ASSERT_TRUE(UseOn(plague, mEnemy));
    Run(0.2f);
    auto* playing = static_cast<PlagueOfWeaknessAction*>(mWitch->GetPlayingAction("PlagueOfWeakness", -1));
    ASSERT_NE(playing, nullptr);
    // Something must still be infected here, or the empty list at the end would prove nothing.
    ASSERT_FALSE(playing->mInfected.empty());
    playing->End(END_REMOVED);
    // A step of zero time cannot make anything run out, so the false, which says the action is
    // over, comes from End alone.
    EXPECT_FALSE(playing->Update(0.0f)) << "the plague keeps spreading for a Witch who has left";
    EXPECT_TRUE(playing->mInfected.empty());
}

// ---- SoulTrap ------------------------------------------------------------

namespace
{
// The speed bonus is negative and so slows: each metre from the spot takes 5 % of the speed and
// costs 2 health a second.
constexpr const char* kTrap = R"(<level castingTime="0.1" cooldown="10" manaCost="10" range="20"
    damagePerSecondAndMeter="2" percentMovementSpeedBonusPerMeter="-0.05" duration="3" maxTargets="3"/>)";
}

TEST_F(WitchSkills, ATrapHurtsAndSlowsByTheDistanceFromItsSpot)
{
    auto* trap = LearnAction<SoulTrapAction>("SoulTrap", kTrap);
    ASSERT_NE(trap, nullptr);
    ASSERT_TRUE(UseOn(trap, mEnemy));
    Run(0.2f);
    ASSERT_NE(mEnemy->GetEffect("SoulTrap", nullptr), nullptr);
    EXPECT_EQ(mWitch->mImmobilized, 1) << "the Witch stands while she channels";
    Tick(3);
    EXPECT_FLOAT_EQ(mEnemy->mHealth.current, 500.0f) << "standing still costs nothing";
    EXPECT_FLOAT_EQ(mEnemy->mBonuses.movementSpeedPercent, 0.0f);

    const Vector3 spot = mEnemy->mPosition;
    mEnemy->SetPosition(Vector3(spot.x + 5.0f, spot.y, spot.z));
    // The destination moves along with the creature. Otherwise it could walk back towards its old
    // goal during the tick, and the distance would no longer be 5.
    mEnemy->mDestination = mEnemy->mPosition;
    Tick();
    // 5 metres x 2 make 10 damage a second, here for a single tick. The slowing is 5 x -0.05 =
    // -0.25.
    EXPECT_NEAR(500.0f - mEnemy->mHealth.current, 5.0f * 2.0f * kTick, 1e-3f);
    EXPECT_NEAR(mEnemy->mBonuses.movementSpeedPercent, -0.25f, 1e-5f);

    Run(3.0f);
    EXPECT_FALSE(mWitch->HasPlayingAction("SoulTrap"));
    // The channel ends first; its effect on the enemy is looked for one tick later.
    Tick();
    EXPECT_EQ(mEnemy->GetEffect("SoulTrap", nullptr), nullptr);
    EXPECT_EQ(mEnemy->mBonusModifiers.Size(), 0u);
    EXPECT_EQ(mWitch->mActionModifiers.Size(), 0u);
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, FurtherUsesTrapUpToTheNumberThenTellThePlayer)
{
    auto* trap = LearnAction<SoulTrapAction>("SoulTrap", kTrap);
    ASSERT_NE(trap, nullptr);
    // The refusal is told to a player, so the Witch has to be one for it to turn up in mMessages.
    MakePlayer(mWitch);
    Creature* second = AddCreature(Vector3(14, 0, -15), "Dark");
    Creature* third = AddCreature(Vector3(6, 0, -15), "Dark");
    Creature* fourth = AddCreature(Vector3(10, 0, -19), "Dark");
    ASSERT_TRUE(UseOn(trap, mEnemy));
    // Past the casting and the action lock.
    Run(0.7f);
    // Further uses start nothing; they add to the channel.
    EXPECT_FALSE(UseOn(trap, second));
    EXPECT_FALSE(UseOn(trap, mEnemy)) << "trapping the same creature again changes nothing";
    // This takes the third and last place. The repeated use on the first enemy took none, or this
    // creature would have been turned away.
    EXPECT_FALSE(UseOn(trap, third));
    // Emptied so that the text found below can only stem from the use on the fourth creature.
    mMessages.clear();
    EXPECT_FALSE(UseOn(trap, fourth));
    Tick();
    for (Creature* creature : {mEnemy, second, third})
    {
        EXPECT_NE(creature->GetEffect("SoulTrap", nullptr), nullptr);
    }
    EXPECT_EQ(fourth->GetEffect("SoulTrap", nullptr), nullptr);
    bool told = false;
    for (const Message& message : MessagesOf(PACKET_SYSTEM_MESSAGE))
    {
        // The packet is searched as plain text, so the test does not depend on where in the packet
        // the words stand.
        const std::string text(message.bytes.begin(), message.bytes.end());
        told = told || text.find("You cannot trap anymore enemies at this time") != std::string::npos;
    }
    EXPECT_TRUE(told);

    // The Witch's death frees every creature of her channel.
    mWitch->Die();
    // Well short of the 3 seconds that the trap lasts, so the creatures are not freed by time.
    Run(0.2f);
    for (Creature* creature : {mEnemy, second, third})
    {
        EXPECT_EQ(creature->GetEffect("SoulTrap", nullptr), nullptr);
        EXPECT_EQ(creature->mBonusModifiers.Size(), 0u);
    }
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, ATargetTrappedByAnotherWitchResists)
{
    auto* trap = LearnAction<SoulTrapAction>("SoulTrap", kTrap);
    ASSERT_NE(trap, nullptr);
    Creature* rival = AddCreature(Vector3(16, 0, -10), "Light");
    auto* rivalTrap = LearnAction<SoulTrapAction>("SoulTrap", kTrap, rival);
    ASSERT_NE(rivalTrap, nullptr);
    MakePlayer(mWitch);
    ASSERT_TRUE(UseOn(rivalTrap, mEnemy, rival));
    Run(0.2f);
    ASSERT_NE(mEnemy->GetEffect("SoulTrap", nullptr), nullptr);
    mMessages.clear();
    const float mana = mWitch->mMana.current;
    // The use is accepted and paid for although the enemy is already held. The resistance shows
    // only when the casting of 0.1 seconds is done.
    ASSERT_TRUE(UseOn(trap, mEnemy));
    Run(0.2f);
    EXPECT_FALSE(mWitch->HasPlayingAction("SoulTrap"));
    // Of the 10 mana paid 7.5 come back, so the Witch is short of 2.5.
    EXPECT_NEAR(mWitch->mMana.current, mana - 10.0f * 0.25f, 1e-3f)
        << "ended as interrupted: three quarters of the cost come back";
    bool resisted = false;
    for (const Message& message : MessagesOf(PACKET_COMBAT_TEXT))
    {
        const std::string text(message.bytes.begin(), message.bytes.end());
        resisted = resisted || text.find("Resisted") != std::string::npos;
    }
    EXPECT_TRUE(resisted);
    // An end on this path must leave no root behind, as the Witch never got to channel.
    EXPECT_EQ(mWitch->mImmobilized, 0);
}

TEST_F(WitchSkills, TheTrapChannelOutlastsVeilOfDarknessButNotOtherBreaks)
{
    auto* trap = LearnAction<SoulTrapAction>("SoulTrap", kTrap);
    ASSERT_NE(trap, nullptr);
    auto* voidAction = LearnAction<ManaVoidAction>("ManaVoid", R"(<level castingTime="0" range="20"/>)");
    ASSERT_NE(voidAction, nullptr);

    ASSERT_TRUE(UseOn(trap, mEnemy));
    Run(0.2f);
    // The argument names the cause of the interruption. The trap lets this one pass; the same call
    // with Stun ends it.
    mWitch->InterruptActions("VeilOfDarkness");
    Tick();
    EXPECT_TRUE(mWitch->HasPlayingAction("SoulTrap"));
    mWitch->InterruptActions("Stun");
    Tick();
    EXPECT_FALSE(mWitch->HasPlayingAction("SoulTrap"));

    // Starting anything else ends the channel too.
    Run(0.6f);
    // The run before lets the action lock pass; the cooldown of 10 seconds is too long to wait
    // for.
    trap->mRemainingCooldown = 0.0f;
    ASSERT_TRUE(UseOn(trap, mEnemy));
    Run(0.7f);
    ASSERT_TRUE(mWitch->HasPlayingAction("SoulTrap"));
    // ManaVoid stands for any other action here. It has no casting time and its level names no
    // cost, so it starts at once.
    ASSERT_TRUE(UseOn(voidAction, mEnemy));
    Tick();
    EXPECT_FALSE(mWitch->HasPlayingAction("SoulTrap"));
    // A second tick, since the first ends the channel and the enemy's effect is only looked for
    // after this one.
    Tick();
    EXPECT_EQ(mEnemy->GetEffect("SoulTrap", nullptr), nullptr);
    ExpectCountersAtZero();
}

// ---- ChannelLife and ChannelMana -----------------------------------------

namespace
{
// No casting time, so the channel drains from its first tick: 30 a second leave the steal end, and
// half of that, 15, reaches the give end.
constexpr const char* kChannel = R"(<level castingTime="0" cooldown="5" manaCost="5" range="10" amountStolen="30"
    percentGiven="0.5" duration="10"/>)";
}

TEST_F(WitchSkills, ALifeChannelDrainsTheEnemyAndHealsTheWitchByPartOfIt)
{
    auto* channel = LearnAction<ChannelLifeAction>("ChannelLife", kChannel);
    ASSERT_NE(channel, nullptr);
    mWitch->mHealth.current = 100.0f;
    ASSERT_TRUE(UseOn(channel, mEnemy));
    Tick(10);
    const float drained = 500.0f - mEnemy->mHealth.current;
    // 30 a second over ten ticks. The Witch gains half of what was measured, not of what was
    // planned, so the two checks stay in step.
    EXPECT_NEAR(drained, 30.0f * 10 * kTick, 1e-3f);
    EXPECT_NEAR(mWitch->mHealth.current - 100.0f, drained * 0.5f, 1e-3f);
    EXPECT_EQ(mWitch->mImmobilized, 1);
    EXPECT_EQ(mWitch->mDisarmed, 1);
    // The creature has to point at the very action that plays, and back to null once it is over.
    EXPECT_EQ(mWitch->mChannelingAction, mWitch->GetPlayingAction("ChannelLife", -1));

    // Walking out of range + 4 loses the steal end; with the Witch at the
    // give end too, the channel is over.
    mEnemy->SetPosition(Vector3(10, 0, -10 - 10 - 4.5f));
    // The Witch stands at z -10, so the enemy is now 14.5 away, just past 10 + 4 = 14. Its
    // destination moves too, so that it does not walk back in.
    mEnemy->mDestination = mEnemy->mPosition;
    Tick();
    EXPECT_FALSE(mWitch->HasPlayingAction("ChannelLife"));
    EXPECT_EQ(mWitch->mChannelingAction, nullptr);
    EXPECT_EQ(mWitch->mActionModifiers.Size(), 0u);
    // The learned action must let go of its target as well, or the next use would find that end
    // taken.
    EXPECT_EQ(channel->mStealTarget.Get(), nullptr);
    EXPECT_GT(channel->mRemainingCooldown, 0.0f) << "the cooldown starts when the channel ends";
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, ALifeChannelToAnAllyDrainsTheWitchWithoutKillingHer)
{
    auto* channel = LearnAction<ChannelLifeAction>("ChannelLife", kChannel);
    ASSERT_NE(channel, nullptr);
    Creature* ally = AddCreature(Vector3(12, 0, -10), "Light");
    ally->mHealth.current = 100.0f;
    mWitch->mHealth.current = 2.0f;
    ASSERT_TRUE(UseOn(channel, ally));
    // At 30 a second, half a second would take 15 health from a Witch who has 2. She lives only
    // because the channel stops itself.
    Run(0.5f);
    EXPECT_FALSE(mWitch->HasPlayingAction("ChannelLife")) << "below 1 health the channel ends";
    EXPECT_EQ(mWitch->mState, STATE_ALIVE);
    EXPECT_GE(mWitch->mHealth.current, 0.0f);
    EXPECT_LT(mWitch->mHealth.current, 1.0f);
    EXPECT_GT(ally->mHealth.current, 100.0f);
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, UsingTheChannelAgainFillsItsFreeEndThenRefusesMore)
{
    auto* channel = LearnAction<ChannelLifeAction>("ChannelLife", kChannel);
    ASSERT_NE(channel, nullptr);
    Creature* ally = AddCreature(Vector3(12, 0, -10), "Light");
    Creature* otherAlly = AddCreature(Vector3(8, 0, -10), "Light");
    ally->mHealth.current = 100.0f;
    ASSERT_TRUE(UseOn(channel, ally));
    // Lets the action lock pass, so that the next use is judged by the channel's ends and not
    // refused for the lock.
    Run(0.6f);
    auto* playing = static_cast<ChannelLifeAction*>(mWitch->GetPlayingAction("ChannelLife", -1));
    ASSERT_NE(playing, nullptr);
    // With an ally at the give end and no enemy yet, the Witch fills the steal end herself.
    EXPECT_EQ(playing->mStealTarget.Get(), mWitch);
    EXPECT_EQ(playing->mGiveTarget.Get(), ally);

    // The enemy takes the steal end; no second channel starts.
    EXPECT_FALSE(UseOn(channel, mEnemy));
    // The false return is no failure: the playing channel took the enemy in, and still only one
    // action plays.
    EXPECT_EQ(mWitch->mPlayingActions.Size(), 1u);
    EXPECT_EQ(playing->mStealTarget.Get(), mEnemy);
    // Read after the enemy took over the steal end, so any further loss would mean that the Witch
    // is still being drained.
    const float witchHealth = mWitch->mHealth.current;
    Tick(5);
    EXPECT_FLOAT_EQ(mWitch->mHealth.current, witchHealth) << "the Witch no longer feeds the ally herself";
    EXPECT_LT(mEnemy->mHealth.current, 500.0f);

    // Both ends are taken: another ally or enemy is refused by the end test,
    // and a use anyway changes nothing.
    ActionTarget friendTarget;
    // These aims are asked of IsValidTarget directly, which looks at the ends of the channel; the
    // friendly one is asked again once the channel is over.
    friendTarget.mKind = TARGET_FRIEND;
    friendTarget.mCreature = otherAlly;
    EXPECT_FALSE(channel->IsValidTarget(friendTarget));
    ActionTarget enemyTarget;
    enemyTarget.mKind = TARGET_ENEMY;
    enemyTarget.mCreature = mEnemy;
    EXPECT_FALSE(channel->IsValidTarget(enemyTarget));
    EXPECT_FALSE(UseOn(channel, otherAlly));
    EXPECT_EQ(playing->mGiveTarget.Get(), ally);

    // Starting any other action ends the channel at once.
    auto* voidAction = LearnAction<ManaVoidAction>("ManaVoid", R"(<level castingTime="0" range="20"/>)");
    ASSERT_NE(voidAction, nullptr);
    ASSERT_TRUE(UseOn(voidAction, mEnemy));
    Tick();
    EXPECT_FALSE(mWitch->HasPlayingAction("ChannelLife"));
    EXPECT_TRUE(channel->IsValidTarget(friendTarget)) << "the ends are free again";
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, AManaChannelGivesAtTheFullRateFromAnEmptyWitch)
{
    auto* channel = LearnAction<ChannelManaAction>("ChannelMana", kChannel);
    ASSERT_NE(channel, nullptr);
    Creature* ally = AddCreature(Vector3(12, 0, -10), "Light");
    ally->mMana.current = 0.0f;
    // Exactly the cost of 5, so the channel begins with the Witch at 0. The ally is still given 30
    // x 0.5 = 15 a second.
    mWitch->mMana.current = 5.0f;
    ASSERT_TRUE(UseOn(channel, ally));
    EXPECT_FLOAT_EQ(mWitch->mMana.current, 0.0f);
    Tick(10);
    EXPECT_TRUE(mWitch->HasPlayingAction("ChannelMana"));
    EXPECT_NEAR(ally->mMana.current, 30.0f * 0.5f * 10 * kTick, 1e-3f);

    // An enemy steal end with nothing left to drain is lost at once.
    mEnemy->mMana.current = 0.2f;
    // False again means that no second action started, not that the enemy was left alone.
    EXPECT_FALSE(UseOn(channel, mEnemy));
    Tick();
    auto* playing = static_cast<ChannelManaAction*>(mWitch->GetPlayingAction("ChannelMana", -1));
    ASSERT_NE(playing, nullptr);
    // With the enemy dropped, the Witch is back at the steal end and the channel to the ally goes
    // on.
    EXPECT_EQ(playing->mStealTarget.Get(), mWitch);
    mWitch->Die();
    Tick();
    EXPECT_FALSE(mWitch->HasPlayingAction("ChannelMana"));
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, AChannelEndTakenOutOfTheWorldIsDroppedNotRead)
{
    auto* channel = LearnAction<ChannelLifeAction>("ChannelLife", kChannel);
    ASSERT_NE(channel, nullptr);
    // Only the world holds this one: once it goes, nothing but the channel
    // could still point at it.
    auto* passerby = new Creature(&mWorld);
    // Built by hand instead of through AddCreature, so the attributes, the place and the team have
    // to be set here as well.
    passerby->mBaseAttributes[ATTRIBUTE_HEALTH] = 100.0f;
    passerby->mBaseAttributes[ATTRIBUTE_RADIUS] = 0.5f;
    passerby->SetPosition(Vector3(10, 0, -13));
    mWorld.AddObject(passerby);
    passerby->RecalculateAttributes();
    passerby->mHealth.current = 100.0f;
    passerby->SetTeam(mWorld.GetTeam("Dark"));
    // Gives up the reference from new. The bare pointer is good only until RemoveObject and must
    // not be used after it.
    passerby->Release();
    ASSERT_TRUE(UseOn(channel, passerby));
    Tick(3);
    // The channel has to be playing here; otherwise its absence after the removal would prove
    // nothing.
    ASSERT_TRUE(mWitch->HasPlayingAction("ChannelLife"));
    mWorld.RemoveObject(passerby);
    Tick(3);
    EXPECT_FALSE(mWitch->HasPlayingAction("ChannelLife"));
    EXPECT_EQ(channel->mStealTarget.Get(), nullptr);
    ExpectCountersAtZero();
}

// ---- CursedEarth and NaturesWrath ----------------------------------------

namespace
{
// A chance of 1 makes every roll succeed. The curse rolls once a second for 3 seconds, and whoever
// it catches is held for 2.
constexpr const char* kCurse = R"(<level castingTime="0.1" cooldown="1" manaCost="5" range="20"
    percentChanceToEnsnare="1" damagePerSecond="30" ensnareDuration="2" ensnareInterval="1" ensnareRange="3"
    duration="3"/>)";

// Repeats one level, so a skill can be learned at any level up to count with the same values. What
// then differs between two casters is the level number alone.
std::string Levels(const char* level, int count)
{
    std::string levels;
    for (int i = 0; i < count; ++i)
    {
        levels += level;
    }
    return levels;
}

// An area aim carries a place and a radius but names no creature.
ActionTarget AreaAt(const Vector3& position, float radius)
{
    ActionTarget target;
    target.mKind = TARGET_AREA;
    target.mPosition = position;
    target.mRadius = radius;
    return target;
}
} // namespace

TEST_F(WitchSkills, ASureCurseEnsnaresEveryEnemyInItsCircleButPets)
{
    auto* curse = LearnAction<CursedEarthAction>("CursedEarth", kCurse);
    ASSERT_NE(curse, nullptr);
    // The circle is centred on (10, 0, -15) and reaches 3. This creature is 4.5 away; the ally,
    // the pet and the second enemy are 1 away, so distance cannot be what spares the ally or the
    // pet.
    Creature* outside = AddCreature(Vector3(10, 0, -19.5f), "Dark");
    Creature* ally = AddCreature(Vector3(11, 0, -15), "Light");
    Creature* pet = AddCreature(Vector3(9, 0, -15), "Dark");
    // The name of its AI is what sets the pet apart: by side and place it would be caught like the
    // others.
    pet->mAi = StringDuplicate("prowlerPet");
    Creature* second = AddCreature(Vector3(10, 0, -16), "Dark");

    ASSERT_TRUE(mWitch->UseAction(curse, AreaAt(Vector3(10, 0, -15), 1.0f), -1));
    Run(0.2f);
    for (Creature* creature : {mEnemy, second})
    {
        EXPECT_NE(creature->GetEffect("Ensnare", nullptr), nullptr);
        EXPECT_EQ(creature->mImmobilized, 1);
    }
    for (Creature* creature : {outside, ally, pet})
    {
        EXPECT_EQ(creature->GetEffect("Ensnare", nullptr), nullptr);
    }
    const float health = mEnemy->mHealth.current;
    Tick(10);
    EXPECT_NEAR(health - mEnemy->mHealth.current, 30.0f * 10 * kTick, 1e-2f);

    // Pushed away from where it was caught, a creature is free.
    second->SetPosition(Vector3(10, 0, -16.8f));
    // The creature was moved by 0.8 and is still inside the circle, 1.8 from its centre. It is the
    // shift from its own spot that frees it. A single tick is run, so that no new roll catches it
    // again first.
    Tick();
    EXPECT_EQ(second->GetEffect("Ensnare", nullptr), nullptr);
    EXPECT_EQ(second->mImmobilized, 0);

    // Outlasts the 3 seconds of the curse and the 2 seconds for which its last roll can still hold
    // a creature.
    Run(6.0f);
    EXPECT_FALSE(mWitch->HasPlayingAction("CursedEarth"));
    EXPECT_EQ(mWorld.GetEffectsInRange(Sphere(Vector3(10, 0, -15), 10.0f), 0.0f, nullptr).Size(), 0u)
        << "the marker goes with the curse";
    EXPECT_EQ(mEnemy->GetEffect("Ensnare", nullptr), nullptr);
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, OverlappingCursesOfOneTeamShareTheirCreatures)
{
    struct Case
    {
        const char* what;
        int firstLevel;
        int secondLevel;
        // Whether the first curse keeps the creature that stands in both circles. The second must
        // then hold it exactly when the first does not.
        bool firstKeepsTheShared;
    };
    const Case cases[] = {
        {"equal levels: the one placed first", 3, 3, true},
        {"a higher level placed later", 3, 5, false},
        {"a higher level placed first", 5, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* first = AddCreature(Vector3(4, 0, -4), "Light");
        Creature* second = AddCreature(Vector3(4, 0, -6), "Light");
        auto* firstCurse = static_cast<CursedEarth*>(Learn(first, "CursedEarth", Levels(kCurse, 5), c.firstLevel));
        auto* secondCurse = static_cast<CursedEarth*>(Learn(second, "CursedEarth", Levels(kCurse, 5), c.secondLevel));
        ASSERT_NE(firstCurse, nullptr);
        ASSERT_NE(secondCurse, nullptr);
        // It stands at x 22, 2 away from either centre at 20 and 24, and so inside both circles.
        // The next one stands on the second centre, 4 from the first and out of its reach.
        Creature* shared = AddCreature(Vector3(22, 0, -20), "Dark");
        Creature* onlySecond = AddCreature(Vector3(24, 0, -20), "Dark");

        ASSERT_TRUE(first->UseAction(firstCurse->mAction, AreaAt(Vector3(20, 0, -20), 1.0f), -1));
        // The tick puts the first curse ahead of the second, which is what decides between equal
        // levels.
        Tick();
        ASSERT_TRUE(second->UseAction(secondCurse->mAction, AreaAt(Vector3(24, 0, -20), 1.0f), -1));
        // Past both castings: the first curse rolled before the second was
        // placed. From the next rolls on, both markers stand.
        Run(0.3f);
        auto* firstPlaying = static_cast<CursedEarthAction*>(first->GetPlayingAction("CursedEarth", -1));
        auto* secondPlaying = static_cast<CursedEarthAction*>(second->GetPlayingAction("CursedEarth", -1));
        ASSERT_NE(firstPlaying, nullptr);
        ASSERT_NE(secondPlaying, nullptr);
        // Throws away what was caught before both markers stood, so the lists read below hold only
        // creatures from rolls that knew of the other curse.
        firstPlaying->mEnsnared.clear();
        secondPlaying->mEnsnared.clear();
        // One whole ensnareInterval, so that each curse gets to roll again.
        Run(1.0f);
        auto holds = [](CursedEarthAction* action, Creature* creature)
        {
            for (const SmartPointer<Creature>& known : action->mEnsnared)
            {
                if (known.Get() == creature)
                {
                    return true;
                }
            }
            return false;
        };
        EXPECT_EQ(holds(firstPlaying, shared), c.firstKeepsTheShared);
        EXPECT_EQ(holds(secondPlaying, shared), !c.firstKeepsTheShared);
        EXPECT_TRUE(holds(secondPlaying, onlySecond));
        // The casters' deaths end both curses. The victims are then moved off and killed, and the
        // last run outlasts a hold of 2 seconds, because the next case uses the same places.
        first->Die();
        second->Die();
        Run(0.2f);
        for (Creature* creature : {shared, onlySecond})
        {
            creature->SetPosition(Vector3(2, 0, -30));
            creature->Die();
        }
        Run(2.5f);
    }
    ExpectCountersAtZero();
}

namespace
{
// About 30 bolts a second, for longer than the test runs. Stun and splash are switched off, so
// each bolt hurts a single creature and damage can stand for the number of hits.
constexpr const char* kStorm = R"(<level castingTime="0.1" cooldown="1" manaCost="5" range="20"
    lightningBoltDelay="0.033" damage="10" duration="20" radius="10" stunDuration="0" splashRange="0"
    splashDamage="0"/>)";
}

TEST_F(WitchSkills, BoltsFallFourTimesAsOftenOnTheNearestEnemies)
{
    auto* storm = LearnAction<NaturesWrathAction>("NaturesWrath", kStorm);
    ASSERT_NE(storm, nullptr);
    // This enemy is 1 from the centre and the next 7, both within the radius of 10; mEnemy is
    // about 11 away and takes no bolts. The health is far above what some 450 bolts of 10 can
    // take, so neither dies and shifts the odds.
    Creature* near = AddCreature(Vector3(21, 0, -20), "Dark", 100000.0f);
    Creature* far = AddCreature(Vector3(27, 0, -20), "Dark", 100000.0f);
    ASSERT_TRUE(mWitch->UseAction(storm, AreaAt(Vector3(20, 0, -20), 1.0f), -1));
    Run(15.0f);
    const float nearHits = 100000.0f - near->mHealth.current;
    const float farHits = 100000.0f - far->mHealth.current;
    // Checked before the division below, which needs a far enemy that was hit at least once.
    ASSERT_GT(farHits, 0.0f);
    const float ratio = nearHits / farHits;
    // The targets are drawn by chance, so the bounds leave room around 4. Of 450 bolts, about 360
    // should fall near and 90 far.
    EXPECT_GT(ratio, 3.2f);
    EXPECT_LT(ratio, 5.0f);
}

TEST_F(WitchSkills, ABoltSplashesAndStunsAndAnEmptyStormThrowsNothing)
{
    const char* level = R"(<level castingTime="0" manaCost="5" range="20" lightningBoltDelay="1" damage="40"
        duration="2.5" radius="1" stunDuration="0.5" splashRange="3" splashDamage="15"/>)";
    auto* storm = LearnAction<NaturesWrathAction>("NaturesWrath", level);
    ASSERT_NE(storm, nullptr);
    // Nobody in the circle: no bolt, but the timer runs on.
    ASSERT_TRUE(mWitch->UseAction(storm, AreaAt(Vector3(25, 0, -25), 1.0f), -1));
    Run(1.5f);
    auto* playing = static_cast<NaturesWrathAction*>(mWitch->GetPlayingAction("NaturesWrath", -1));
    ASSERT_NE(playing, nullptr);
    // A positive timer shows that the bolt that found nobody was still counted, instead of being
    // saved up for the first enemy to arrive.
    EXPECT_GT(playing->mBoltTimer, 0.0f);
    // An enemy walks in; one beside it, outside the circle, takes the
    // splash, and an ally there nothing.
    Creature* beside = AddCreature(Vector3(27, 0, -25), "Dark");
    // Both bystanders are 2 from the centre: outside the circle of 1 but within the splash range
    // of 3, so only their side tells them apart.
    Creature* ally = AddCreature(Vector3(23, 0, -25), "Light");
    mEnemy->SetPosition(Vector3(25, 0, -25));
    mEnemy->mDestination = mEnemy->mPosition;
    // Takes the storm from 1.5 to 2.1 seconds, past the bolt due at about 2 and short of the end
    // at 2.5.
    Run(0.6f);
    // One bolt of 40 leaves 460. The struck enemy does not take the 15 of splash on top, or it
    // would be at 445; the one beside it takes only those 15.
    EXPECT_FLOAT_EQ(mEnemy->mHealth.current, 460.0f);
    EXPECT_FLOAT_EQ(beside->mHealth.current, 485.0f);
    EXPECT_FLOAT_EQ(ally->mHealth.current, 500.0f);
    EXPECT_NE(mEnemy->GetEffect("Stun", nullptr), nullptr);
    Run(1.5f);
    EXPECT_FALSE(mWitch->HasPlayingAction("NaturesWrath"));
    ExpectCountersAtZero();
}

TEST_F(WitchSkills, EachActionShowsItsOwnIconCell)
{
    std::set<std::string> cells;
    for (const char* name : {"ChannelLife", "ChannelMana", "CursedEarth", "NaturesWrath", "Displace", "EtherealForm",
                             "ManaVoid", "PlagueOfWeakness", "SoulTrap"})
    {
        Action* action = CreateAction(name);
        ASSERT_NE(action, nullptr) << name;
        // Looked up by the name the action gives itself, not by the one it was created with.
        const Vector2 cell = GetSkillIconRect(action->GetName());
        EXPECT_FALSE(cell.x == 0.0f && cell.y == 0.0f) << name << " falls back to the sheet's first cell";
        cells.insert(std::to_string(cell.x) + "," + std::to_string(cell.y));
        // No creature learned this action, so the test's reference is the one to drop once the
        // name has been used.
        action->Release();
    }
    // The set keeps equal cells once, so a number below the nine names means that two of them
    // coincide.
    EXPECT_EQ(cells.size(), 9u) << "two actions share a cell";
}

TEST_F(WitchSkills, AStormWithoutABoltDelayThrowsOneBoltATickInsteadOfHanging)
{
    // A level that leaves the delay out reads it as 0: the bolt timer would
    // never climb back above 0.
    const char* level = R"(<level castingTime="0" manaCost="5" range="20" damage="10" duration="1" radius="5"/>)";
    auto* storm = LearnAction<NaturesWrathAction>("NaturesWrath", level);
    ASSERT_NE(storm, nullptr);
    ASSERT_TRUE(mWitch->UseAction(storm, AreaAt(mEnemy->mPosition, 1.0f), -1));
    // One bolt of 10 in each of three ticks makes 30. The storm is centred on the enemy, so every
    // bolt has a target.
    Tick(3);
    EXPECT_NEAR(500.0f - mEnemy->mHealth.current, 30.0f, 1e-3f);
}

TEST_F(WitchSkills, ChannelsStillPlayingWhenTheirWitchLeavesTheWorldLetGo)
{
    auto* trap = LearnAction<SoulTrapAction>("SoulTrap", kTrap);
    ASSERT_NE(trap, nullptr);
    Creature* second = AddCreature(Vector3(4, 0, -4), "Light");
    auto* channel = LearnAction<ChannelLifeAction>("ChannelLife", kChannel, second);
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(UseOn(trap, mEnemy));
    ASSERT_TRUE(UseOn(channel, mEnemy, second));
    // Past the trap's casting of 0.1 seconds, so that its effect is on the enemy when the Witch
    // goes.
    Run(0.3f);
    ASSERT_NE(mEnemy->GetEffect("SoulTrap", nullptr), nullptr);
    // Taken out at once, without a last update of their channels.
    mWorld.RemoveObject(mWitch);
    mWorld.RemoveObject(second);
    // The enemy stays in the world and is updated on, so anything the two channels left on it
    // would show now.
    Tick(2);
    EXPECT_EQ(mEnemy->GetEffect("SoulTrap", nullptr), nullptr);
    EXPECT_EQ(mEnemy->mBonusModifiers.Size(), 0u);
    ExpectCountersAtZero();
}
