/*
 * Plays the ten Reaver skills against creatures in a simulated world and checks damage, bleeds,
 * dazes, movement and clean endings. The fixture sets a sword-bearing Reaver 1.2 in front of an
 * enemy; a test learns a skill from an inline XML level, uses it, ticks the world and compares
 * health before and after. Start locks outlast many blows, so the waiting helpers have to run
 * between two uses or the second is refused. Many tests close by letting effects run out and
 * calling ExpectCountersAtZero, since locks and stuns are counters that each skill must lower as
 * often as it raised them.
 */
#include "support/skillHarness.h"

#include "creatures/creatureCallback.h"
#include "creatures/dazedEffect.h"
#include "creatures/effect.h"
#include "creatures/icon.h"
#include "creatures/skillIcons.h"
#include "skills/bleedEffect.h"
#include "skills/reaver/boneArmor.h"
#include "skills/reaver/boneBlades.h"
#include "skills/reaver/flurry.h"
#include "skills/reaver/focusAttack.h"
#include "skills/reaver/gash.h"
#include "skills/reaver/metabolism.h"
#include "skills/reaver/sprint.h"
#include "skills/reaver/telekineticHold.h"
#include "skills/reaver/telekineticPush.h"
#include "skills/reaver/whirlwind.h"
#include "skills/skillFactories.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
// The Reaver looks down -z at an enemy on the other team. Several tests add fighters of their own
// instead, and then call UseAction directly, because the Use helper acts for mReaver alone.
class ReaverSkills : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mReaver = AddCreature(Vector3(10, 0, -10), "Light");
        mEnemy = AddCreature(Vector3(10, 0, -11.2f), "Dark");
        // Facing the enemy, straight down -z.
        mReaver->SetRotation(3.1415927f);
        mSword = GiveWeapon(mReaver, WEAPON_MELEE);
        mReaver->AttachWeapons(false);
    }

    // The creature's action list is rebuilt with its attributes.
    Skill* LearnOn(Creature* creature, const char* skill, const std::string& level)
    {
        Skill* learned = Learn(creature, skill, level, 1);
        creature->RecalculateAttributes();
        return learned;
    }

    // Returns the action the creature itself finds by name, which is why the attributes have to be
    // recalculated first.
    Action* LearnAction(const char* skill, const std::string& level)
    {
        LearnOn(mReaver, skill, level);
        return mReaver->GetAction(skill);
    }

    // Derives the target kind from the creature: the Reaver itself means TARGET_SELF, anything
    // else TARGET_ENEMY. A null target is passed on as an enemy aim without a creature, while a
    // null action simply counts as refused.
    bool Use(Action* action, Creature* target)
    {
        ActionTarget aim;
        aim.mKind = target == mReaver ? TARGET_SELF : TARGET_ENEMY;
        aim.mCreature = target;
        return action != nullptr && mReaver->UseAction(action, aim, -1);
    }

    // Every "Bleed" the creature carries.
    std::vector<BleedEffect*> Bleeds(Creature* creature)
    {
        std::vector<BleedEffect*> found;
        for (Effect* effect : creature->mEffects)
        {
            if (std::string(effect->GetName()) == "Bleed")
            {
                // The cast is unchecked and rests on the name alone, so an effect of another class
                // must not be called "Bleed".
                found.push_back(static_cast<BleedEffect*>(effect));
            }
        }
        return found;
    }

    // Ticks until the creature plays no action of that name and may act
    // again (at most n ticks).
    void TickUntilDone(Creature* creature, const char* name, int n = 300)
    {
        // An action can be over while its locks still run, so both are waited for. When n runs out
        // the loop just stops without failing; the caller's next assertion has to notice.
        for (int i = 0; i < n && (creature->HasPlayingAction(name) || creature->mActionLockTime > 0.0f ||
                                  creature->mAttackLockTime > 0.0f);
             ++i)
        {
            Tick();
        }
    }

    // Ticks until the creature's start locks are over.
    void TickUntilFree(Creature* creature)
    {
        // For skills that stay active after their start, such as the blades or Metabolism: waiting
        // for those to stop playing would use up the whole tick limit or outlast the skill.
        for (int i = 0; i < 100 && (creature->mActionLockTime > 0.0f || creature->mAttackLockTime > 0.0f); ++i)
        {
            Tick();
        }
    }

    // Ticks until every effect of the test's creatures ran out.
    void TickUntilNoEffects(int n = 600)
    {
        // Looks before it ticks, so a world already free of effects does not advance at all.
        // Reaching n is not reported here; effects that linger are left for the checks that
        // follow.
        for (int i = 0; i < n; ++i)
        {
            bool any = false;
            for (Creature* creature : mCreatures)
            {
                any = any || creature->mEffects.Size() != 0;
            }
            if (!any)
            {
                return;
            }
            Tick();
        }
    }

    bool SawCombatText(const char* word)
    {
        for (const Message& message : MessagesOf(PACKET_COMBAT_TEXT))
        {
            // Searches the whole packet as raw characters, so the word is found wherever it stands
            // in the message and the layout need not be known.
            const std::string text(message.bytes.begin(), message.bytes.end());
            if (text.find(word) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    // The sword's damage as the Reaver deals it, worked out at the time of the call. Tests compare
    // against this instead of a fixed number, so they hold if the weapon's default damage changes.
    float WeaponBlow() { return mReaver->GetWeaponDamage(mSword).Total(); }

    Creature* mReaver = nullptr;
    Creature* mEnemy = nullptr;
    Weapon* mSword = nullptr;
};

constexpr const char* kGash = R"(<level castingTime="0.2" staminaCost="10" range="1" damageBonus="9" )"
                              R"(bleedDamagePerSecond="6" bleedDuration="3"/>)";
} // namespace

// A target carries one Gash bleed at a time: a new hit raises its strength to the larger of the
// two values and restarts its time. With 6 from the level, an old 2 becomes 6 and an old 10 stays
// 10.
TEST_F(ReaverSkills, GashHitsWithItsBonusAndLeavesOneBleedThatOnlyGrows)
{
    struct Case
    {
        const char* what;
        // -1: the target does not bleed yet.
        float bleedingAlready;
        float expectedPerSecond;
    };
    const Case cases[] = {
        {"a fresh wound", -1.0f, 6.0f},
        {"a weaker bleed is raised", 2.0f, 6.0f},
        {"a stronger bleed is kept", 10.0f, 10.0f},
    };
    Action* gash = LearnAction("Gash", kGash);
    ASSERT_NE(gash, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* victim = AddCreature(Vector3(10, 0, -11.2f), "Dark");
        // Moves the fixture's enemy off the spot where the victim of this case has just been
        // placed, so the blow has one body in front of it.
        mEnemy->SetPosition(Vector3(20, 0, -20));
        if (c.bleedingAlready >= 0.0f)
        {
            auto* old = new BleedEffect(victim, nullptr);
            old->Refresh(c.bleedingAlready, 0.0f, 1.0f);
            victim->AddEffect(old);
            // Drops the reference held since new; from here on the victim's effect list keeps the
            // bleed alive.
            old->Release();
        }
        const float before = victim->mHealth.current;
        ASSERT_TRUE(Use(gash, victim));
        // The blow lands in the seventh tick.
        Tick(7);
        ASSERT_FALSE(mReaver->HasPlayingAction("Gash"));
        // A lower bound only, because an old bleed goes on hurting during the seven ticks. The
        // strong one, at 10 a second, adds about 2 on top of the blow.
        EXPECT_GE(before - victim->mHealth.current, WeaponBlow() + 9.0f - 0.5f);
        const std::vector<BleedEffect*> bleeds = Bleeds(victim);
        ASSERT_EQ(bleeds.size(), 1u);
        EXPECT_FLOAT_EQ(bleeds[0]->mDamagePerSecond, c.expectedPerSecond);
        // Three seconds from the hit, whatever the old bleed had left.
        EXPECT_NEAR(bleeds[0]->mDuration - bleeds[0]->mElapsed, 3.0f, 0.1f);
        // Clears the place for the next case's victim, which is created at the same position.
        victim->Die();
        TickUntilDone(mReaver, "Gash");
    }
}

TEST_F(ReaverSkills, GashMissesATargetThatSteppedAwayAndStrikesNothingWithoutOne)
{
    Action* gash = LearnAction("Gash", kGash);
    ASSERT_NE(gash, nullptr);
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(gash, mEnemy));
    // 3.5 from where it stood at the start, before the blow lands.
    mEnemy->SetPosition(mEnemy->mPosition + Vector3(3.5f, 0, 0));
    TickUntilDone(mReaver, "Gash");
    EXPECT_EQ(mEnemy->mHealth.current, before);
    EXPECT_TRUE(Bleeds(mEnemy).empty());

    // No target at all: the swing ends without a blow.
    mReaver->GetAction("Gash")->mRemainingCooldown = 0.0f;
    // Using the skill without a target is accepted, so the action has to cope with a null creature
    // through to the landing of the blow and still release its locks.
    ASSERT_TRUE(Use(gash, nullptr));
    TickUntilDone(mReaver, "Gash");
    EXPECT_FALSE(mReaver->HasPlayingAction("Gash"));
    ExpectCountersAtZero();
}

// Each level costs 10 of one resource while the Reaver holds 5 of both, so it does not matter
// which of the two a skill draws on.
TEST_F(ReaverSkills, ReaverSkillsAreRefusedWithoutTheirCosts)
{
    const struct
    {
        const char* skill;
        std::string level;
    } cases[] = {
        {"Gash", kGash},
        {"FocusAttack", R"(<level staminaCost="10" damageBonus="1"/>)"},
        {"BoneBlades", R"(<level staminaCost="10" numberOfUses="2" damage="20" attackSpeed="1.2"/>)"},
        {"TelekineticHold", R"(<level manaCost="10" initialDamage="5" duration="1"/>)"},
        {"TelekineticPush", R"(<level manaCost="10" range="5" minDamage="1" maxDamage="2"/>)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.skill);
        Action* action = LearnAction(c.skill, c.level);
        ASSERT_NE(action, nullptr);
        const float mana = mReaver->mMana.current;
        const float stamina = mReaver->mStamina.current;
        mReaver->mMana.current = 5.0f;
        mReaver->mStamina.current = 5.0f;
        // The blades and the push are aimed at the Reaver and the rest at the enemy, so that the
        // target kind gives no reason for a refusal and only the cost is left.
        EXPECT_FALSE(Use(action, std::string(c.skill) == "BoneBlades" || std::string(c.skill) == "TelekineticPush"
                                     ? mReaver
                                     : mEnemy));
        EXPECT_FALSE(mReaver->HasPlayingAction(c.skill));
        // Put back to the old values, so the next case starts from full and the dead Reaver below
        // is not refused for lack of stamina.
        mReaver->mMana.current = mana;
        mReaver->mStamina.current = stamina;
    }
    // A dead Reaver uses nothing.
    mReaver->Die();
    EXPECT_FALSE(Use(mReaver->GetAction("Gash"), mEnemy));
    Tick();
    ExpectCountersAtZero();
}

// Covers three rules in turn: a chance of 0 leaves no bleed, an incapacitated target takes the
// extra bonus, and a chance of 1 bleeds on each hit. Unlike Gash, a second use adds another bleed
// instead of refreshing the first.
TEST_F(ReaverSkills, FocusAttackBleedsByChanceEachUseApartAndHitsStunnedTargetsHarder)
{
    // Chance 0 never bleeds.
    Action* never = LearnAction("FocusAttack", R"(<level damageBonus="3" bleedChance="0" bleedDamagePerSecond="4" )"
                                               R"(bleedDuration="2" incapacitatedDamageBonus="30"/>)");
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(never, mEnemy));
    TickUntilDone(mReaver, "FocusAttack");
    const float plain = before - mEnemy->mHealth.current;
    // Weapon damage plus the level's 3. The 30 for incapacitated targets must not show up yet, and
    // this value becomes the base for the next comparison.
    EXPECT_NEAR(plain, WeaponBlow() + 3.0f, 0.5f);
    EXPECT_TRUE(Bleeds(mEnemy).empty());

    // Against a stunned target the bonus comes on top.
    ++mEnemy->mIncapacitated;
    const float stunnedBefore = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(never, mEnemy));
    TickUntilDone(mReaver, "FocusAttack");
    EXPECT_NEAR(stunnedBefore - mEnemy->mHealth.current, plain + 30.0f, 0.5f);
    // The stun was set by hand as a bare counter, with no effect that would ever take it back, so
    // the test has to lower it itself.
    --mEnemy->mIncapacitated;

    // Chance 1 bleeds on every hit, a bleed of its own per use.
    Creature* striker = AddCreature(Vector3(10, 0, -12.4f), "Light");
    // The striker stands 1.2 beyond the enemy, on the far side from the Reaver, so it needs the
    // opposite rotation: 0 looks along +z.
    striker->SetRotation(0.0f);
    LearnOn(striker, "FocusAttack", R"(<level bleedChance="1" bleedDamagePerSecond="4" bleedDuration="2"/>)");
    Action* always = striker->GetAction("FocusAttack");
    ActionTarget aim;
    aim.mKind = TARGET_ENEMY;
    aim.mCreature = mEnemy;
    for (int use = 0; use < 2; ++use)
    {
        ASSERT_TRUE(striker->UseAction(always, aim, -1));
        TickUntilDone(striker, "FocusAttack");
    }
    EXPECT_EQ(Bleeds(mEnemy).size(), 2u);
    // The creature counts its bleeds as well as listing them; the two must agree here and the
    // counter must fall to zero once both have run out.
    EXPECT_EQ(mEnemy->mBleeding, 2);
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

namespace
{
// The bleed goes 2, then 2 + 3 = 5, then 5 + 3 = 8 cut to the maximum of 6, which uses up the
// three charges as well.
constexpr const char* kBlades = R"(<level castingTime="0.1" numberOfUses="3" damage="45" attackSpeed="2" )"
                                R"(bleedStart="2" bleedIncreasePerAttack="3" bleedMax="6" bleedDuration="5"/>)";
// Adds no bonus and no bleed, so whatever a blow does beyond its weapon damage comes from the
// skill under test.
constexpr const char* kFocus = R"(<level damageBonus="0" bleedChance="0"/>)";
} // namespace

// The blades act as a weapon in the empty hand set while they last. The test follows one
// activation through its three charges, checks that set, speed and modifiers are restored, then
// activates them again while the first bleed is still running.
TEST_F(ReaverSkills, BoneBladesReplaceTheWeaponAndBuildABleedUpToItsLimit)
{
    Action* blades = LearnAction("BoneBlades", kBlades);
    Action* focus = LearnAction("FocusAttack", kFocus);
    ASSERT_TRUE(Use(blades, mReaver));
    // Out of the sword's hands into the empty set.
    EXPECT_EQ(mReaver->mActiveWeaponSet, 1);
    TickUntilFree(mReaver);
    ASSERT_NE(mReaver->GetEffect("BoneBlades", nullptr), nullptr);
    EXPECT_FLOAT_EQ(mReaver->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED], 2.0f);
    EXPECT_TRUE(blades->IsActiveOn(mReaver));
    // The blades cannot be started a second time while they are active, which keeps the attack
    // speed and weapon set to be restored from being overwritten.
    EXPECT_FALSE(blades->CanUse(mReaver));

    const float expected[] = {2.0f, 5.0f, 6.0f};
    for (float perSecond : expected)
    {
        const float before = mEnemy->mHealth.current;
        // The order of blows matters, since each one spends a charge and raises the bleed by a
        // step. The health is read anew in each round because earlier bleeds keep draining it.
        ASSERT_TRUE(Use(focus, mEnemy));
        // The blow lands in the first tick.
        Tick();
        // The blades' damage, not the sword's.
        EXPECT_NEAR(before - mEnemy->mHealth.current, 45.0f, 1.0f);
        // The next use would be refused until the locks are over. The bleed lasts 5 seconds from
        // the hit, long enough to be still there when it is read below.
        TickUntilDone(mReaver, "FocusAttack");
        const std::vector<BleedEffect*> bleeds = Bleeds(mEnemy);
        ASSERT_EQ(bleeds.size(), 1u);
        EXPECT_FLOAT_EQ(bleeds[0]->mDamagePerSecond, perSecond);
    }
    // The third blow used the last charge: the blades are gone, the speed and
    // the sword are back.
    Tick(2);
    EXPECT_FALSE(mReaver->HasPlayingAction("BoneBlades"));
    EXPECT_EQ(mReaver->GetEffect("BoneBlades", nullptr), nullptr);
    EXPECT_FLOAT_EQ(mReaver->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED], 1.0f);
    EXPECT_EQ(mReaver->mActiveWeaponSet, 0);
    EXPECT_EQ(mReaver->mActionModifiers.Size(), 0u);

    // A new activation starts a bleed of its own at the start value.
    blades->mRemainingCooldown = 0.0f;
    // The cooldown was cleared above because the first activation has just ended; otherwise the
    // blades could be refused here.
    ASSERT_TRUE(Use(blades, mReaver));
    TickUntilFree(mReaver);
    ASSERT_TRUE(Use(focus, mEnemy));
    TickUntilDone(mReaver, "FocusAttack");
    std::vector<BleedEffect*> bleeds = Bleeds(mEnemy);
    ASSERT_EQ(bleeds.size(), 2u);
    // One bleed is left from the first activation at 6 and the new one begins at 2. The smaller is
    // taken, so the order of the effect list does not matter.
    EXPECT_FLOAT_EQ(std::min(bleeds[0]->mDamagePerSecond, bleeds[1]->mDamagePerSecond), 2.0f);
    // Death is the other way out of the blades: two charges are still unused here, and the
    // modifiers must go all the same.
    mReaver->Die();
    Tick(2);
    EXPECT_EQ(mReaver->mActionModifiers.Size(), 0u);
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

// Covers a start with both weapon sets empty. There is nothing to switch away from, so set 0 stays
// active, yet the ending still changes to the other set and leaves the Reaver in set 1.
TEST_F(ReaverSkills, BoneBladesEndWhenAWeaponIsTakenUpAndAlwaysSwitchBack)
{
    // Both sets empty: the start keeps the set, the end still switches.
    mReaver->mSlots[SLOT_WEAPON_RIGHT_0] = nullptr;
    mReaver->AttachWeapons(false);
    Action* blades = LearnAction("BoneBlades", kBlades);
    ASSERT_TRUE(Use(blades, mReaver));
    EXPECT_EQ(mReaver->mActiveWeaponSet, 0);
    Tick(5);
    ASSERT_TRUE(mReaver->HasPlayingAction("BoneBlades"));
    // A weapon in the active hands ends the blades in the next tick.
    mReaver->mSlots[SLOT_WEAPON_RIGHT_0] = mSword;
    mReaver->AttachWeapons(false);
    // The blades look at the active hands while they are updated, so one tick after the weapon is
    // attached is enough to end them.
    Tick();
    EXPECT_FALSE(mReaver->HasPlayingAction("BoneBlades"));
    EXPECT_EQ(mReaver->mActiveWeaponSet, 1);
    EXPECT_FLOAT_EQ(mReaver->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED], 1.0f);
    // The cooldown starts at the end, not at the start.
    EXPECT_FALSE(MessagesOf(PACKET_CHANGE_WEAPON_SET).empty());
    ExpectCountersAtZero();
}

// With a single charge the first hit is also the last one, so the bleed and the ending of the
// blades come from the same blow. Start and maximum of the bleed are both 1, which leaves it no
// room to grow.
TEST_F(ReaverSkills, BoneBladesWithOneChargeEndOnTheFirstMeleeHit)
{
    Action* blades = LearnAction("BoneBlades", R"(<level numberOfUses="1" damage="20" attackSpeed="1.5" )"
                                               R"(bleedStart="1" bleedMax="1" bleedDuration="1"/>)");
    Action* focus = LearnAction("FocusAttack", kFocus);
    ASSERT_TRUE(Use(blades, mReaver));
    TickUntilFree(mReaver);
    ASSERT_TRUE(Use(focus, mEnemy));
    TickUntilDone(mReaver, "FocusAttack");
    Tick();
    EXPECT_FALSE(mReaver->HasPlayingAction("BoneBlades"));
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

namespace
{
// Casting takes 0.3 s and the hold 1.5 s after it, about 1.8 s in all. The tick counts in the
// tests using this level are chosen to fall inside or beyond that time.
constexpr const char* kHold = R"(<level castingTime="0.3" manaCost="20" range="10" initialDamage="12" )"
                              R"(damageInterval="0.5" damagePerInterval="6" duration="1.5"/>)";
} // namespace

// Follows an undisturbed hold: the holder is locked from the moment of use, the target is stunned
// only when the casting ends, and both are released when the time is up. The damage is 12 at once
// plus two intervals of 6, so 24.
TEST_F(ReaverSkills, TelekineticHoldStunsTicksAndLetsGo)
{
    Action* hold = LearnAction("TelekineticHold", kHold);
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(hold, mEnemy));
    // Rooted and disarmed from the start.
    EXPECT_EQ(mReaver->mImmobilized, 1);
    EXPECT_EQ(mReaver->mDisarmed, 1);
    Tick(10);
    EXPECT_NE(mEnemy->GetEffect("TelekineticHold", nullptr), nullptr);
    EXPECT_EQ(mEnemy->mIncapacitated, 1);
    // The creature points at the action it is playing while it channels. That pointer must be null
    // again after the end, or it would refer to an action that is no longer playing.
    EXPECT_EQ(mReaver->mChannelingAction, mReaver->GetPlayingAction("TelekineticHold", -1));
    EXPECT_FALSE(hold->CanUse(mReaver));
    TickUntilDone(mReaver, "TelekineticHold");
    // The first blow and a tick each time 0.5 s have passed within the 1.5 s
    // (counted from the tick after the blow: two).
    EXPECT_NEAR(before - mEnemy->mHealth.current, 12.0f + 2 * 6.0f, 0.5f);
    EXPECT_EQ(mReaver->mChannelingAction, nullptr);
    EXPECT_EQ(mReaver->mActionModifiers.Size(), 0u);
    EXPECT_EQ(mEnemy->mActionModifiers.Size(), 0u);
    Tick();
    ExpectCountersAtZero();
}

// The hold touches two creatures at once, so each way of ending it has to undo the locks of the
// holder and the stun of the target together. Each case gets a holder, a victim and a third
// fighter of its own.
TEST_F(ReaverSkills, TelekineticHoldFreesBothSidesOnEveryEnd)
{
    enum Ending
    {
        ESCAPE,
        EXPIRY,
        HOLDER_DIES,
        TARGET_DIES,
        HOLDER_ACTS,
        THIRD_PARTY,
        INTERRUPTED,
    };
    const struct
    {
        const char* what;
        Ending ending;
    } cases[] = {
        {"the target escapes while casting", ESCAPE},
        {"the time runs out", EXPIRY},
        {"the holder dies", HOLDER_DIES},
        {"the target dies", TARGET_DIES},
        {"the holder starts something else", HOLDER_ACTS},
        {"somebody else hits the target", THIRD_PARTY},
        {"the hold is interrupted", INTERRUPTED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* reaver = AddCreature(Vector3(6, 0, -6), "Light");
        Creature* victim = AddCreature(Vector3(6, 0, -8), "Dark");
        // On the holder's team and 2 away from the victim; needed for the case in which a blow
        // from somebody else breaks the hold.
        Creature* third = AddCreature(Vector3(8, 0, -8), "Light");
        LearnOn(reaver, "TelekineticHold", kHold);
        LearnOn(reaver, "Gash", kGash);
        LearnOn(third, "Gash", kGash);
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = victim;
        ASSERT_TRUE(reaver->UseAction(reaver->GetAction("TelekineticHold"), aim, -1));
        if (c.ending == ESCAPE)
        {
            // Seven to the side leaves the victim about 7.3 from the holder, still less than the
            // level's range of 10. The hold must fail all the same.
            victim->SetPosition(victim->mPosition + Vector3(7, 0, 0));
        }
        // Held past the start locks, well before the time runs out.
        Tick(c.ending == ESCAPE ? 15 : 26);
        // Makes sure the hold had really taken effect before it is ended; otherwise the zero
        // counters below would prove nothing.
        if (c.ending != ESCAPE)
        {
            ASSERT_EQ(victim->mIncapacitated, 1);
        }
        // For the escape this is read after the casting time has passed, so it shows whether the
        // opening blow was dealt.
        const float held = victim->mHealth.current;
        switch (c.ending)
        {
        case HOLDER_DIES:
            reaver->Die();
            break;
        case TARGET_DIES:
            victim->Die();
            break;
        case HOLDER_ACTS:
            // The victim is held in place and the start locks have run out, so the Gash is
            // accepted and its start has to end the hold.
            ASSERT_TRUE(reaver->UseAction(reaver->GetAction("Gash"), aim, -1));
            break;
        case THIRD_PARTY:
        {
            Damage blow;
            blow.ClearAmounts();
            blow.mPhysical = Vector3(1, 1, 1);
            blow.mKind = DAMAGE_WEAPON;
            // Dealt directly and not through a swing, so the blow falls at once. What matters is
            // its source: a creature other than the holder.
            victim->TakeDamage(blow, third, third->GetAction("Gash"), nullptr);
            break;
        }
        case INTERRUPTED:
            // Ends the running action itself with the reason an interruption gives, instead of
            // going through the creature.
            reaver->GetPlayingAction("TelekineticHold", -1)->End(END_INTERRUPTED);
            break;
        default:
            break;
        }
        // Sixty more ticks carry the expiry case past the 1.5 s of the hold. The other endings
        // must have worked within two.
        Tick(c.ending == EXPIRY ? 60 : 2);
        EXPECT_FALSE(reaver->HasPlayingAction("TelekineticHold"));
        EXPECT_EQ(reaver->mImmobilized, 0);
        EXPECT_EQ(reaver->mDisarmed, 0);
        EXPECT_EQ(victim->mIncapacitated, 0);
        EXPECT_EQ(victim->GetEffect("TelekineticHold", nullptr), nullptr);
        if (c.ending == ESCAPE)
        {
            // No blow and no word for a target that got away.
            EXPECT_EQ(held, victim->mHealth.maximum);
            EXPECT_FALSE(SawCombatText("Resisted"));
        }
        // After the holder has acted its Gash is still under way; it is played out so that no lock
        // is open when the trio dies.
        TickUntilDone(reaver, "Gash");
        // Dead fighters take no further part, which matters because the next trio is placed on the
        // same three spots.
        reaver->Die();
        victim->Die();
        third->Die();
        Tick();
    }
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

// Damage from somebody else ends a hold, so the hold must tell its own damage apart or it would
// break itself on the first tick. An interval of 0 must also come to one portion per tick and not
// to an endless loop: four ticks of 3 take 12.
TEST_F(ReaverSkills, TelekineticHoldIsNotBrokenByTheHoldersOwnTicks)
{
    // Every tick after the casting deals its damage with an interval of 0.
    Action* hold = LearnAction("TelekineticHold", R"(<level castingTime="0.1" initialDamage="0" )"
                                                  R"(damageInterval="0" damagePerInterval="3" duration="0.5"/>)");
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(hold, mEnemy));
    // The casting ends in the fourth tick; the next four each deal 3.
    Tick(8);
    ASSERT_TRUE(mReaver->HasPlayingAction("TelekineticHold"));
    EXPECT_FLOAT_EQ(mEnemy->mHealth.current, before - 3.0f * 4);
    TickUntilDone(mReaver, "TelekineticHold");
    Tick();
    ExpectCountersAtZero();
}

// A target can be held by one creature at a time. The later hold fails when its casting ends,
// shows "Resisted", and gives back part of the mana, while the first hold and its stun run on.
TEST_F(ReaverSkills, ASecondHolderIsResistedAndPartlyRefunded)
{
    Creature* rival = AddCreature(Vector3(11, 0, -11.2f), "Light");
    MakePlayer(rival);
    LearnOn(rival, "TelekineticHold", kHold);
    Action* hold = LearnAction("TelekineticHold", kHold);
    ASSERT_TRUE(Use(hold, mEnemy));
    Tick(12);
    ASSERT_NE(mEnemy->GetEffect("TelekineticHold", nullptr), nullptr);
    ActionTarget aim;
    aim.mKind = TARGET_ENEMY;
    aim.mCreature = mEnemy;
    ASSERT_TRUE(rival->UseAction(rival->GetAction("TelekineticHold"), aim, -1));
    // The full cost of 20 is taken at the start, before it is known that the hold will be
    // resisted. The refund of 15 comes later and leaves 5 missing.
    EXPECT_FLOAT_EQ(rival->mMana.current, rival->mMana.maximum - 20.0f);
    Tick(12);
    EXPECT_TRUE(SawCombatText("Resisted"));
    EXPECT_FALSE(rival->HasPlayingAction("TelekineticHold"));
    // Three quarters of the cost come back.
    EXPECT_FLOAT_EQ(rival->mMana.current, rival->mMana.maximum - 5.0f);
    // The first hold goes on.
    EXPECT_TRUE(mReaver->HasPlayingAction("TelekineticHold"));
    TickUntilDone(mReaver, "TelekineticHold");
    Tick();
    ExpectCountersAtZero();
}

// Sets one creature for each rule around the Reaver: a near and a far enemy, a static one and a
// friend. The push is centred on the Reaver, so they stand on different sides and are thrown in
// different directions.
TEST_F(ReaverSkills, TelekineticPushHurtsByDistanceThrowsOutAndKnocksDownTheNear)
{
    // About 14 away from the Reaver and so well outside the push's range of 5.
    mEnemy->SetPosition(Vector3(20, 0, -20));
    Creature* near = AddCreature(Vector3(10, 0, -11.5f), "Dark");
    Creature* far = AddCreature(Vector3(14, 0, -10), "Dark");
    Creature* rock = AddCreature(Vector3(8, 0, -10), "Dark");
    rock->mStatic = true;
    Creature* friendly = AddCreature(Vector3(10, 0, -8.5f), "Light");
    Action* push = LearnAction("TelekineticPush", R"(<level castingTime="0.1" range="5" minDamage="10" )"
                                                  R"(maxDamage="50" knockDownDuration="1" knockDownRange="2"/>)");
    const Vector3 nearAt = near->mPosition;
    const Vector3 farAt = far->mPosition;
    const Vector3 rockAt = rock->mPosition;
    ASSERT_TRUE(Use(push, mReaver));
    Tick(4);
    // Damage falls off with the gap between the bodies: 1.5 - 1 of 5 for the
    // near one, 4 - 1 of 5 for the far one.
    EXPECT_NEAR(near->mHealth.maximum - near->mHealth.current, 10.0f + 40.0f * (1.0f - 0.5f / 5.0f), 0.5f);
    // With the bodies taken off, the near one has a gap of 0.5 and takes 10 + 40 x 0.9 = 46; the
    // far one has a gap of 3 and takes 10 + 40 x 0.4 = 26.
    EXPECT_NEAR(far->mHealth.maximum - far->mHealth.current, 10.0f + 40.0f * (1.0f - 3.0f / 5.0f), 0.5f);
    // Being static protects from the throw but not from the damage.
    EXPECT_LT(rock->mHealth.current, rock->mHealth.maximum);
    EXPECT_EQ(friendly->mHealth.current, friendly->mHealth.maximum);
    EXPECT_NE(near->GetEffect("Knockdown", nullptr), nullptr);
    EXPECT_EQ(far->GetEffect("Knockdown", nullptr), nullptr);
    TickUntilDone(mReaver, "TelekineticPush", 60);
    EXPECT_FALSE(mReaver->HasPlayingAction("TelekineticPush"));
    // Thrown outward; the static one stays.
    EXPECT_LT(near->mPosition.z, nearAt.z - 1.0f);
    // The far one stood towards +x and the near one towards -z, so moving away from the Reaver
    // shows on a different axis for each.
    EXPECT_GT(far->mPosition.x, farAt.x);
    EXPECT_EQ(rock->mPosition.x, rockAt.x);
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

// The action normally goes on while its victims are being thrown. With a static enemy there is
// nobody to throw, so it must end together with the blast instead of waiting, though the damage is
// still dealt.
TEST_F(ReaverSkills, TelekineticPushWithoutMovableEnemiesEndsInTheBlastTick)
{
    mEnemy->mStatic = true;
    Action* push = LearnAction("TelekineticPush", R"(<level castingTime="0.1" range="5" minDamage="1" )"
                                                  R"(maxDamage="2"/>)");
    ASSERT_TRUE(Use(push, mReaver));
    Tick(4);
    EXPECT_FALSE(mReaver->HasPlayingAction("TelekineticPush"));
    EXPECT_LT(mEnemy->mHealth.current, mEnemy->mHealth.maximum);
    ExpectCountersAtZero();
}

namespace
{
// Breaking the armor takes 50 points of physical damage. The burst then deals from 40 at no gap
// down to 10 at a gap of 4.
constexpr const char* kArmor = R"(<level castingTime="0.1" armorBonus="20" duration="2" armorHealth="50" )"
                               R"(explosionRange="4" explosionMinDamage="10" explosionMaxDamage="40"/>)";

// Builds a blow that can be handed to TakeDamage without an attacker or a weapon. The physical
// amount is spread evenly over the three physical components, so their sum is the number given.
Damage Blow(float physical, float fire, int kind)
{
    Damage damage;
    damage.ClearAmounts();
    damage.mPhysical = Vector3(physical / 3.0f, physical / 3.0f, physical / 3.0f);
    damage.mFire = fire;
    damage.mKind = kind;
    damage.mLethal = true;
    return damage;
}
} // namespace

// The armor keeps a store of its own that physical blows wear down. The hits run in order against
// the same store: the first two leave it at 50, the third takes 27 of its 30 and leaves 23, and a
// fourth one like it uses up the rest.
TEST_F(ReaverSkills, BoneArmorCountsOnlyPhysicalHitsAndBurstsWhenUsedUp)
{
    Action* armor = LearnAction("BoneArmor", kArmor);
    ASSERT_TRUE(Use(armor, mReaver));
    Tick(4);
    ASSERT_NE(mReaver->GetEffect("BoneArmor", nullptr), nullptr);
    // The remaining store is read from the action being played, not from the one learned and
    // returned by LearnAction.
    auto* worn = static_cast<BoneArmorAction*>(mReaver->GetPlayingAction("BoneArmor", -1));
    ASSERT_NE(worn, nullptr);
    EXPECT_FALSE(armor->CanUse(mReaver));
    const struct
    {
        const char* what;
        Damage blow;
        float left;
    } hits[] = {
        {"damage over time does not count", Blow(30, 0, DAMAGE_PURE), 50.0f},
        {"fire does not count", Blow(0, 30, DAMAGE_WEAPON), 50.0f},
        // What is left after the defence: the 20 armor take 10 %.
        {"a physical blow counts", Blow(30, 5, DAMAGE_WEAPON), 23.0f},
    };
    for (const auto& hit : hits)
    {
        SCOPED_TRACE(hit.what);
        mReaver->TakeDamage(hit.blow, nullptr, nullptr, nullptr);
        EXPECT_NEAR(worn->mArmorHealth, hit.left, 0.01f);
    }
    // The enemy stands 1.2 away, its body touching the Reaver's: the burst
    // hits it as from 0.1.
    const float before = mEnemy->mHealth.current;
    // This blow again comes to 27 after the defence, more than the 23 left, so the armor bursts.
    // At a gap of 0.2 the enemy takes 10 + 0.95 x 30 = 38.5.
    mReaver->TakeDamage(Blow(30, 0, DAMAGE_WEAPON), nullptr, nullptr, nullptr);
    Tick();
    EXPECT_FALSE(mReaver->HasPlayingAction("BoneArmor"));
    EXPECT_NEAR(before - mEnemy->mHealth.current, 10.0f + (1.0f - 0.2f / 4.0f) * 30.0f, 0.5f);
    EXPECT_EQ(mReaver->mActionModifiers.Size(), 0u);
    EXPECT_EQ(mReaver->mBonusModifiers.Size(), 0u);
    ExpectCountersAtZero();
}

// The same armor is ended in two ways: by its duration of 2 s, which must leave the enemy unhurt,
// and by the wearer's death, which must set off the burst. The enemy is 2 away and so inside the
// explosion range of 4 in both cases.
TEST_F(ReaverSkills, BoneArmorBurstsOnDeathButNotWhenItRunsOut)
{
    for (bool dies : {false, true})
    {
        SCOPED_TRACE(dies ? "the Reaver dies" : "the armor runs out");
        Creature* reaver = AddCreature(Vector3(20, 0, -20), "Light");
        Creature* enemy = AddCreature(Vector3(22, 0, -20), "Dark");
        LearnOn(reaver, "BoneArmor", kArmor);
        ActionTarget self;
        self.mKind = TARGET_SELF;
        self.mCreature = reaver;
        ASSERT_TRUE(reaver->UseAction(reaver->GetAction("BoneArmor"), self, -1));
        Tick(10);
        if (dies)
        {
            reaver->Die();
        }
        // Together with the ten ticks above this is longer than casting time and duration, so the
        // armor is over in both cases.
        Tick(70);
        EXPECT_FALSE(reaver->HasPlayingAction("BoneArmor"));
        EXPECT_EQ(enemy->mHealth.current < enemy->mHealth.maximum, dies);
        EXPECT_EQ(reaver->GetEffect("BoneArmor", nullptr), nullptr);
        reaver->Die();
        enemy->Die();
    }
    Tick();
    ExpectCountersAtZero();
}

// The Reaver gets back half of what its weapon blows take from the target. Health is set by hand
// first, once low enough for the heal to fit and once 1 below the maximum so that it cannot.
TEST_F(ReaverSkills, MetabolismHealsByWhatWeaponBlowsDealtAndNeverAboveTheMaximum)
{
    Action* metabolism = LearnAction("Metabolism", R"(<level percentDamageGivenToHealth="0.5" )"
                                                   R"(attackSpeedBonus="0.2" movementSpeedBonus="0.1" duration="0"/>)");
    Action* focus = LearnAction("FocusAttack", kFocus);
    const float speed = mReaver->mBonuses.movementSpeedPercent;
    ASSERT_TRUE(Use(metabolism, mReaver));
    Tick(2);
    EXPECT_NEAR(mReaver->mBonuses.movementSpeedPercent, speed + 0.1f, 1e-4f);
    TickUntilFree(mReaver);
    mReaver->mHealth.current = 100.0f;
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(focus, mEnemy));
    Tick();
    // Measured on the target, so the heal is compared with the damage that really arrived and not
    // with the weapon's nominal value.
    const float dealt = before - mEnemy->mHealth.current;
    EXPECT_NEAR(mReaver->mHealth.current, 100.0f + dealt * 0.5f, 0.01f);
    TickUntilDone(mReaver, "FocusAttack");
    // At full health the heal is lost, not stored above the maximum.
    mReaver->mHealth.current = mReaver->mHealth.maximum - 1.0f;
    ASSERT_TRUE(Use(focus, mEnemy));
    Tick();
    EXPECT_FLOAT_EQ(mReaver->mHealth.current, mReaver->mHealth.maximum);
    TickUntilDone(mReaver, "FocusAttack");
    // Duration 0: it lasts until the Reaver dies.
    Tick(100);
    EXPECT_TRUE(mReaver->HasPlayingAction("Metabolism"));
    // A duration of 0 gives no time at which the skill ends, so death has to remove its speed
    // bonus and modifiers.
    mReaver->Die();
    Tick(2);
    EXPECT_FALSE(mReaver->HasPlayingAction("Metabolism"));
    EXPECT_EQ(mReaver->mActionModifiers.Size(), 0u);
    EXPECT_EQ(mReaver->mBonusModifiers.Size(), 0u);
    ExpectCountersAtZero();
}

namespace
{
// The two bonus times are equal, so there is no span over which the bonus could grow from 5 to 30.
// Once 0.2 s of movement have passed it must be the full 30, with no division by that empty span.
constexpr const char* kSprint = R"(<level movementSpeedBonus="0.5" duration="0" staminaDrainOnMove="10" )"
                                R"(minDamageBonusTime="0.2" maxDamageBonusTime="0.2" minDamageBonus="5" )"
                                R"(maxDamageBonus="30"/>)";
} // namespace

// Movement both costs stamina and builds a damage bonus, kept in an effect separate from the
// sprint. The test stands, moves, strikes with a skill that leaves the bonus alone, then with one
// that spends it, and at last runs the Reaver out of stamina.
TEST_F(ReaverSkills, SprintPaysAndBuildsOnlyWhileMovingAndOneBlowSpendsTheBonus)
{
    Action* sprint = LearnAction("Sprint", kSprint);
    Action* gash = LearnAction("Gash", R"(<level damageBonus="0" bleedDuration="0"/>)");
    Action* focus = LearnAction("FocusAttack", kFocus);
    // Ten away, so the Reaver can run towards the enemy in small steps throughout the test without
    // reaching it.
    mEnemy->SetPosition(Vector3(10, 0, -20));
    ASSERT_TRUE(Use(sprint, mReaver));
    // Standing still: no stamina, no bonus.
    Tick(20);
    EXPECT_FLOAT_EQ(mReaver->mStamina.current, mReaver->mStamina.maximum);
    EXPECT_EQ(mReaver->GetEffect("SprintDamageBonus", nullptr), nullptr);
    // Moving: stamina drains and, with equal bonus times, the full bonus
    // comes at once past them.
    for (int i = 0; i < 9; ++i)
    {
        // The sprint goes by the change of position between ticks, so the Reaver has to be moved
        // before each one. Nine ticks last longer than the 0.2 s the bonus needs.
        mReaver->SetPosition(mReaver->mPosition + Vector3(0, 0, -0.2f));
        Tick();
    }
    EXPECT_LT(mReaver->mStamina.current, mReaver->mStamina.maximum - 2.0f);
    auto* bonus = static_cast<SprintDamageBonusEffect*>(mReaver->GetEffect("SprintDamageBonus", nullptr));
    ASSERT_NE(bonus, nullptr);
    ASSERT_NE(bonus->mModifier, nullptr);
    EXPECT_FLOAT_EQ(bonus->mModifier->mBonus, 30.0f);

    // A Gash does not spend it; the next focused blow does, once.
    const float beforeGash = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(gash, mEnemy));
    Tick();
    // The bare weapon blow: neither the 30 of the sprint nor a bleed is in it, as this Gash has a
    // bleed duration of 0.
    EXPECT_NEAR(beforeGash - mEnemy->mHealth.current, WeaponBlow(), 0.5f);
    EXPECT_NE(mReaver->GetEffect("SprintDamageBonus", nullptr), nullptr);
    // Moving on keeps the bonus while the locks run out.
    for (int i = 0; i < 40 && (mReaver->HasPlayingAction("Gash") || mReaver->mActionLockTime > 0.0f ||
                               mReaver->mAttackLockTime > 0.0f);
         ++i)
    {
        mReaver->SetPosition(mReaver->mPosition + Vector3(0, 0, -0.05f));
        Tick();
    }
    // The bonus has to outlive the waiting for the locks, or the next comparison would measure an
    // ordinary blow.
    ASSERT_TRUE(mReaver->GetEffect("SprintDamageBonus", nullptr) != nullptr);
    const float beforeFocus = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(focus, mEnemy));
    Tick();
    EXPECT_NEAR(beforeFocus - mEnemy->mHealth.current, WeaponBlow() + 30.0f, 0.5f);
    Tick();
    EXPECT_EQ(mReaver->GetEffect("SprintDamageBonus", nullptr), nullptr);

    // Running out of stamina ends the sprint in that tick.
    mReaver->mStamina.current = 0.2f;
    // At 10 stamina a second, one tick of movement costs more than the 0.2 left, so this step
    // empties the bar and must take the sprint with it.
    mReaver->SetPosition(mReaver->mPosition + Vector3(0.2f, 0, 0));
    Tick();
    EXPECT_FALSE(mReaver->HasPlayingAction("Sprint"));
    EXPECT_EQ(mReaver->GetEffect("Sprint", nullptr), nullptr);
    EXPECT_EQ(mReaver->mBonusModifiers.Size(), 0u);
    TickUntilNoEffects();
    EXPECT_EQ(mReaver->mActionModifiers.Size(), 0u);
    ExpectCountersAtZero();
}

namespace
{
// Three blows that add 3, 5 and 7 to the weapon, with a daze of 0.1, 0.15 and 0.2.
constexpr const char* kFlurry =
    R"(<level range="1" attackSpeed="0.2" damageBonus="3" additionalDamageBonusPerAttack="2" )"
    R"(dazeStart="0.1" dazeIncreasePerAttack="0.05" dazeDuration="5" numberOfAttacks="3"/>)";
} // namespace

// One use plays the whole series against the same target. Each hit raises the bonus and
// strengthens the one daze on the target, so after three blows 15 has been added and the slow
// stands at 0.2.
TEST_F(ReaverSkills, FlurrySwingsGrowAndDazeMoreUntilTheLastBlow)
{
    Action* flurry = LearnAction("Flurry", kFlurry);
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(flurry, mEnemy));
    Tick();
    // The Reaver is disarmed while the series runs, and the skill cannot be started again over
    // itself.
    EXPECT_EQ(mReaver->mDisarmed, 1);
    EXPECT_FALSE(flurry->CanUse(mReaver));
    TickUntilDone(mReaver, "Flurry");
    // Swing k adds 3 + 2k.
    EXPECT_NEAR(before - mEnemy->mHealth.current, 3 * WeaponBlow() + 3 + 5 + 7, 0.5f);
    auto* daze = static_cast<DazedEffect*>(mEnemy->GetEffect("Dazed", nullptr));
    ASSERT_NE(daze, nullptr);
    EXPECT_NEAR(daze->mAttackSlow, 0.1f + 2 * 0.05f, 1e-5f);
    EXPECT_EQ(mReaver->mActionModifiers.Size(), 0u);
    EXPECT_EQ(mReaver->mBonusModifiers.Size(), 0u);
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

// Two different weapons take turns, the right hand's first; the blows of
// each hand count its own damage.
TEST_F(ReaverSkills, FlurryAlternatesTwoDifferentWeapons)
{
    // The last argument puts this weapon in the other hand, beside the sword, so both belong to
    // the same set.
    Weapon* axe = GiveWeapon(mReaver, WEAPON_MELEE, 1.0f, nullptr, true);
    axe->mDamage = 90.0f;
    mReaver->AttachWeapons(false);
    const float sword = WeaponBlow();
    const float heavy = mReaver->GetWeaponDamage(axe).Total();
    // The bonuses of the blows differ by 4 at most. A gap of more than 20 between the weapons
    // makes it certain which hand struck.
    ASSERT_GT(heavy, sword + 20.0f);
    Action* flurry = LearnAction("Flurry", kFlurry);
    ASSERT_GT(mEnemy->mHealth.current, sword * 2 + heavy + 20.0f) << "the enemy outlives the run of blows";
    ASSERT_TRUE(Use(flurry, mEnemy));
    std::vector<float> blows;
    float last = mEnemy->mHealth.current;
    // Runs on until the action has ended and three blows were seen, with 200 ticks as the limit. A
    // fourth blow during the action would be recorded too and fail the count.
    for (int i = 0; i < 200 && (mReaver->HasPlayingAction("Flurry") || blows.size() < 3); ++i)
    {
        Tick();
        // Blows are told apart by the drop in health from one tick to the next, which works as
        // long as no two land in the same tick. The small margin leaves out rounding.
        if (mEnemy->mHealth.current < last - 0.01f)
            blows.push_back(last - mEnemy->mHealth.current);
        last = mEnemy->mHealth.current;
    }
    ASSERT_EQ(blows.size(), 3u);
    // Swing k adds 3 + 2k.
    EXPECT_NEAR(blows[0], sword + 3, 0.5f);
    EXPECT_NEAR(blows[1], heavy + 5, 0.5f);
    EXPECT_NEAR(blows[2], sword + 7, 0.5f);
}

// After the first blow the series can break in three ways, and the number of swings that counted
// is read back from the daze: 0.1 after one hit, 0.15 after two. The daze lasts 5 s, so it is
// still there when the 30 ticks are over.
TEST_F(ReaverSkills, FlurryBreaksOffOnAMissOnDistanceAndOnAnotherAction)
{
    enum Break
    {
        MISS,
        OUT_OF_REACH,
        OTHER_ACTION,
    };
    const struct
    {
        const char* what;
        Break how;
        int swings;
    } cases[] = {
        {"the target stepped 3.5 away", MISS, 1},
        {"the target stepped out of reach", OUT_OF_REACH, 2},
        {"the Reaver started something else", OTHER_ACTION, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* reaver = AddCreature(Vector3(20, 0, -20), "Light");
        Creature* victim = AddCreature(Vector3(20, 0, -21.2f), "Dark");
        reaver->SetRotation(3.1415927f);
        LearnOn(reaver, "Flurry", kFlurry);
        LearnOn(reaver, "Metabolism", R"(<level duration="1"/>)");
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = victim;
        ASSERT_TRUE(reaver->UseAction(reaver->GetAction("Flurry"), aim, -1));
        // The first blow lands in the first tick.
        Tick();
        const float afterFirst = victim->mHealth.current;
        if (c.how == MISS)
        {
            // Far enough from the place of the first hit for the next swing to miss, so neither
            // damage nor daze may follow.
            victim->SetPosition(victim->mPosition + Vector3(3.5f, 0, 0));
        }
        else if (c.how == OUT_OF_REACH)
        {
            // Still within 3.5 of the first hit, but beyond the reach.
            victim->SetPosition(victim->mPosition + Vector3(0, 0, -2.0f));
        }
        else
        {
            // The first swing has just set the lock; cleared, it lets the second action start at
            // once and before the next swing.
            reaver->mActionLockTime = 0.0f;
            ActionTarget self;
            self.mKind = TARGET_SELF;
            self.mCreature = reaver;
            ASSERT_TRUE(reaver->UseAction(reaver->GetAction("Metabolism"), self, -1));
        }
        Tick(30);
        EXPECT_FALSE(reaver->HasPlayingAction("Flurry"));
        auto* daze = static_cast<DazedEffect*>(victim->GetEffect("Dazed", nullptr));
        ASSERT_NE(daze, nullptr);
        // A miss adds no daze; a hit beyond reach still dazes, then ends it.
        EXPECT_NEAR(daze->mAttackSlow, 0.1f + 0.05f * float(c.swings - 1), 1e-5f);
        // Moving 2 back puts the victim 3.2 away, a gap of 2.2 against a range of 1, but it still
        // receives the second blow. In the other two cases health must stay exactly as it was
        // after the first.
        if (c.how != OUT_OF_REACH)
        {
            EXPECT_EQ(victim->mHealth.current, afterFirst);
        }
        EXPECT_EQ(reaver->mDisarmed, 0);
        reaver->Die();
        victim->Die();
        Tick();
    }
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

// With a single blow there is no waiting between swings, so the channel has a length of zero. It
// must still be announced by a timer packet, deal its one blow and end within three ticks.
TEST_F(ReaverSkills, FlurryWithOneBlowSendsAChannelOfNothing)
{
    MakePlayer(mReaver);
    Action* flurry = LearnAction("Flurry", R"(<level attackSpeed="0.5" numberOfAttacks="1"/>)");
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(flurry, mEnemy));
    Tick(3);
    EXPECT_FALSE(mReaver->HasPlayingAction("Flurry"));
    EXPECT_NEAR(before - mEnemy->mHealth.current, WeaponBlow(), 0.5f);
    EXPECT_FALSE(MessagesOf(PACKET_ACTION_TIMER).empty());
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

namespace
{
// The reduction chance is 1, so each physical blow is reduced and the tests do not depend on luck.
constexpr const char* kWhirlwind = R"(<level range="1.5" percentDamageBonus="0.5" movementSpeedPenalty="0.2" )"
                                   R"(rotationTime="0.5" duration="2" pullRange="5" pullStrength="2" )"
                                   R"(damageReductionChance="1" percentDamageReduction="0.5" dazedEffect="0.2" )"
                                   R"(dazedDuration="1"/>)";
} // namespace

// Two enemies stand 3.5 away on either side, beyond the strike range of 1.5 but within the pull
// range of 5. The movable one is drawn towards the Reaver and the static one keeps its place,
// while the enemy in front takes the first swing.
TEST_F(ReaverSkills, WhirlwindStrikesInItsSectorAndPullsMovableEnemiesIn)
{
    Creature* far = AddCreature(Vector3(13.5f, 0, -10), "Dark");
    Creature* rock = AddCreature(Vector3(6.5f, 0, -10), "Dark");
    rock->mStatic = true;
    Action* whirlwind = LearnAction("Whirlwind", kWhirlwind);
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(whirlwind, mReaver));
    Tick();
    EXPECT_EQ(mReaver->mDisarmed, 1);
    // The first swing goes straight ahead, at the enemy in front.
    EXPECT_NEAR(before - mEnemy->mHealth.current, WeaponBlow() * 1.5f, 0.5f);
    Tick(10);
    EXPECT_LT(far->mPosition.x, 13.5f - 0.1f);
    EXPECT_EQ(rock->mPosition.x, 6.5f);
    TickUntilDone(mReaver, "Whirlwind");
    EXPECT_EQ(mReaver->mActionModifiers.Size(), 0u);
    EXPECT_EQ(mReaver->mBonusModifiers.Size(), 0u);
    // The whirlwind also hooks into the creature through a callback, which has to be taken off at
    // the end; left in place it would go on changing stuns and blows.
    EXPECT_EQ(mReaver->mCreatureCallbacks.Size(), 0u);
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

// The spinning Reaver turns a stun into a daze, and the daze itself marks that this has been used.
// The calls therefore depend on their order: the first ResistsStun adds the effect that makes the
// second return false.
TEST_F(ReaverSkills, AWhirlwindingReaverIsDazedInsteadOfStunnedAndBlowsGlanceOff)
{
    Action* whirlwind = LearnAction("Whirlwind", kWhirlwind);
    ASSERT_TRUE(Use(whirlwind, mReaver));
    Tick(2);
    // A stun only dazes; a second one while dazed goes through, and so does
    // a heavy blow's interruption.
    EXPECT_TRUE(mReaver->ResistsStun("Bash"));
    EXPECT_NE(mReaver->GetEffect("Dazed", nullptr), nullptr);
    EXPECT_FALSE(mReaver->ResistsStun("Bash"));
    EXPECT_FALSE(mReaver->ResistsInterrupt("HighDamage"));
    // Half of the physical part is taken off; the fire stays whole.
    const float before = mReaver->mHealth.current;
    Damage blow = Blow(30, 10, DAMAGE_WEAPON);
    // Of 30 physical and 10 fire the half is taken from the physical part alone, so 15 + 10 = 25
    // arrive.
    mReaver->TakeDamage(blow, mEnemy, mReaver->GetAction("Whirlwind"), nullptr);
    EXPECT_NEAR(before - mReaver->mHealth.current, 15.0f + 10.0f, 0.5f);
    TickUntilDone(mReaver, "Whirlwind");
    TickUntilNoEffects();
    ExpectCountersAtZero();
}

// With a rotationTime of 0 there is no turning speed to work out a sector from. The first tick
// must cover the full circle and reach the enemy behind, without dividing by that zero.
TEST_F(ReaverSkills, AWhirlwindWithoutATurnTimeSweepsTheWholeCircle)
{
    // The enemy stands behind the Reaver, a little to the side.
    mReaver->SetRotation(0.0f);
    // Turned to 0 the Reaver looks along +z and has the enemy at its back. The step of 0.3 leaves
    // it about 1.24 away, inside the range of 1.5.
    mEnemy->SetPosition(mEnemy->mPosition + Vector3(0.3f, 0, 0));
    Action* whirlwind =
        LearnAction("Whirlwind", R"(<level range="1.5" percentDamageBonus="0" rotationTime="0" duration="0.5"/>)");
    const float before = mEnemy->mHealth.current;
    ASSERT_TRUE(Use(whirlwind, mReaver));
    Tick();
    EXPECT_NEAR(before - mEnemy->mHealth.current, WeaponBlow(), 0.5f);
    TickUntilDone(mReaver, "Whirlwind");
    EXPECT_TRUE(std::isfinite(mEnemy->mHealth.current));
    ExpectCountersAtZero();
}

// Creates each action by name through the factory, without any creature, and collects the icon
// cells in a set. Two skills with the same cell would make the set smaller than ten.
TEST_F(ReaverSkills, EachReaverSkillShowsAnIconCellOfItsOwn)
{
    std::set<std::string> cells;
    for (const char* name : {"Gash", "FocusAttack", "BoneBlades", "Flurry", "Whirlwind", "BoneArmor", "Metabolism",
                             "Sprint", "TelekineticHold", "TelekineticPush"})
    {
        SCOPED_TRACE(name);
        Action* action = CreateAction(name);
        ASSERT_NE(action, nullptr);
        Icon* icon = action->GetIcon();
        ASSERT_NE(icon, nullptr);
        const Vector2 cell = GetSkillIconRect(name);
        cells.insert(std::to_string(cell.x) + "," + std::to_string(cell.y));
        // The action came straight from the factory and was given to no creature, so the test has
        // to release it. Its icon is not used after this.
        action->Release();
    }
    // None falls back to the sheet's first cell, and no two share one.
    EXPECT_EQ(cells.size(), 10u);
    EXPECT_EQ(cells.count(std::to_string(0.0f) + "," + std::to_string(0.0f)), 0u);
}

// The armor returns half of the damage taken plus 4, but only for blows with a melee weapon. Both
// attackers strike with the same skill from the same place, so the weapon type makes the
// difference.
TEST_F(ReaverSkills, BoneArmorPaysBackCloseWeaponBlowsButNotBowShots)
{
    LearnAction("BoneArmor", R"(<level castingTime="0.1" damagePercent="0.5" damageFixed="4" duration="0" )"
                             R"(armorHealth="1000"/>)");
    ASSERT_TRUE(Use(mReaver->GetAction("BoneArmor"), mReaver));
    Tick(4);
    for (int type : {WEAPON_MELEE, WEAPON_RANGED})
    {
        SCOPED_TRACE(type == WEAPON_MELEE ? "a sword" : "a bow");
        Creature* attacker = AddCreature(Vector3(11, 0, -10), "Dark");
        // The attacker stands 1 away towards +x, so a quarter turn to the negative side makes it
        // look along -x at the Reaver.
        attacker->SetRotation(-1.5707964f);
        GiveWeapon(attacker, type);
        attacker->AttachWeapons(false);
        LearnOn(attacker, "Gash", R"(<level range="1" damageBonus="0" bleedDuration="0"/>)");
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = mReaver;
        const float reaverBefore = mReaver->mHealth.current;
        ASSERT_TRUE(attacker->UseAction(attacker->GetAction("Gash"), aim, -1));
        Tick();
        // What arrived after the armor's defence. The assertion below makes sure the bow's blow
        // hit as well, since a miss would also return nothing.
        const float taken = reaverBefore - mReaver->mHealth.current;
        ASSERT_GT(taken, 0.0f);
        const float returned = attacker->mHealth.maximum - attacker->mHealth.current;
        if (type == WEAPON_MELEE)
        {
            EXPECT_NEAR(returned, taken * 0.5f + 4.0f, 0.5f);
        }
        else
        {
            EXPECT_EQ(returned, 0.0f);
        }
        attacker->Die();
        Tick();
    }
    // This level has a duration of 0 and far more armor health than the two blows use up, so the
    // Reaver's death is what ends the armor.
    mReaver->Die();
    Tick(2);
    ExpectCountersAtZero();
}
