/*
 * Pins down the arithmetic of a hit on plain values, without a world or creatures. A Damage
 * carries three physical parts, five elements and some flags; attacker bonuses raise the amounts
 * in place, while defence and shield blocks lower them. Other functions derive a reaction script,
 * a number to display, a random strength factor and the time of an attack. The random tests seed
 * the generator first so that their draws repeat.
 */
#include "creatures/damage.h"

#include "util/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
Damage Physical(float a, float b, float c)
{
    Damage damage;
    damage.mPhysical = Vector3(a, b, c);
    return damage;
}
} // namespace

TEST(Damage, ScaleTotalAndClearTouchOnlyTheAmounts)
{
    Damage damage = Physical(1, 2, 3);
    damage.mFire = 4;
    damage.mCold = 5;
    damage.mMagic = 6;
    damage.mPoison = 7;
    damage.mLightning = 8;
    damage.mArmorPenetration = 0.5f;
    damage.mLethal = false;
    damage.mCritical = true;
    damage.mKind = DAMAGE_DIRECT;
    // The sum takes the three physical parts and the five elements together: 1 + 2 + 3 + 4 + 5 + 6
    // + 7 + 8 = 36.
    EXPECT_FLOAT_EQ(damage.Total(), 36.0f);
    damage.Scale(0.5f);
    EXPECT_FLOAT_EQ(damage.Total(), 18.0f);
    EXPECT_FLOAT_EQ(damage.mPhysical.z, 1.5f);
    damage.ClearAmounts();
    EXPECT_EQ(damage.Total(), 0.0f);
    // Clearing removes the amounts alone. Penetration, lethality, critical flag and kind describe
    // the hit and stay.
    EXPECT_EQ(damage.mArmorPenetration, 0.5f);
    EXPECT_FALSE(damage.mLethal);
    EXPECT_TRUE(damage.mCritical);
    EXPECT_EQ(damage.mKind, DAMAGE_DIRECT);

    // A new Damage is a lethal weapon hit of zero, so code that builds one has to set just what
    // differs.
    const Damage fresh;
    EXPECT_TRUE(fresh.mLethal);
    EXPECT_FALSE(fresh.mCritical);
    EXPECT_EQ(fresh.mKind, DAMAGE_WEAPON);
    EXPECT_EQ(fresh.Total(), 0.0f);
}

TEST(Damage, AttackerBonusesPercentThenFixedButNoFixedForPureDamage)
{
    DamageBonuses bonuses;
    bonuses.mPercent[ELEMENT_PHYSICAL] = 0.5f;
    bonuses.mFixed[ELEMENT_PHYSICAL] = 3.0f;
    bonuses.mPercent[ELEMENT_COLD] = 1.0f;
    bonuses.mFixed[ELEMENT_COLD] = 2.0f;

    // The fixed physical bonus is shared by the three parts, so each gets 3 / 3 = 1; an element
    // takes its fixed bonus whole.
    Damage weapon = Physical(2, 2, 2);
    weapon.mCold = 4;
    ApplyAttackerBonuses(weapon, bonuses);
    EXPECT_FLOAT_EQ(weapon.mPhysical.x, 4.0f); // 2 x 1.5 + 3 / 3
    EXPECT_FLOAT_EQ(weapon.mCold, 10.0f);      // 4 x 2 + 2
    EXPECT_EQ(weapon.mFire, 0.0f);

    Damage tick = Physical(2, 2, 2);
    tick.mCold = 4;
    // Pure damage gets the percentages and no fixed part: 2 x 1.5 = 3 and 4 x 2 = 8.
    tick.mKind = DAMAGE_PURE;
    ApplyAttackerBonuses(tick, bonuses);
    EXPECT_FLOAT_EQ(tick.mPhysical.x, 3.0f);
    EXPECT_FLOAT_EQ(tick.mCold, 8.0f);
}

TEST(Damage, DefenceTable)
{
    struct Case
    {
        const char* what;
        Vector3 physical;
        float cold;
        int kind;
        float penetration;
        float armor;
        float physicalSensitivity, coldSensitivity, coldReduction, physicalAbsorption, coldAbsorption;
        Vector3 expectedPhysical;
        float expectedCold;
    };
    // Armor removes armor x (1 - penetration) / 200 of the physical parts: 100 x 0.5 / 200 is a
    // quarter, leaving 3 of 4. The share is held between 0 and 1, so armor of 300 doesn't turn
    // damage into healing and a penetration of 1.5 doesn't add to it.
    const Case cases[] = {
        {"armor 100, half penetrated, takes 25 %", {4, 4, 4}, 0, DAMAGE_WEAPON, 0.5f, 100, 0, 0, 0, 0, 0, {3, 3, 3}, 0},
        {"armor 200 takes all of it", {4, 4, 4}, 0, DAMAGE_WEAPON, 0, 200, 0, 0, 0, 0, 0, {0, 0, 0}, 0},
        {"armor above 200 never heals", {4, 4, 4}, 0, DAMAGE_WEAPON, 0, 300, 0, 0, 0, 0, 0, {0, 0, 0}, 0},
        {"pure damage ignores armor", {4, 4, 4}, 0, DAMAGE_PURE, 0, 200, 0, 0, 0, 0, 0, {4, 4, 4}, 0},
        {"penetration above 1 ignores all armor", {4, 4, 4}, 0, DAMAGE_WEAPON, 1.5f, 100, 0, 0, 0, 0, 0, {4, 4, 4}, 0},
        {"negative sensitivity changes nothing",
         {4, 4, 4},
         6,
         DAMAGE_WEAPON,
         0,
         0,
         -0.5f,
         -0.5f,
         0,
         0,
         0,
         {4, 4, 4},
         6},
        {"sensitivity raises", {4, 4, 4}, 6, DAMAGE_WEAPON, 0, 0, 0.5f, 1.0f, 0, 0, 0, {6, 6, 6}, 12},
        {"reduction 1.5 removes the kind", {4, 4, 4}, 6, DAMAGE_WEAPON, 0, 0, 0, 0, 1.5f, 0, 0, {4, 4, 4}, 0},
        {"absorption 9 of (2, 5, 5)", {2, 5, 5}, 0, DAMAGE_WEAPON, 0, 0, 0, 0, 0, 9, 0, {0, 2, 2}, 0},
        {"element absorption stops at 0", {0, 0, 0}, 3, DAMAGE_WEAPON, 0, 0, 0, 0, 0, 0, 5, {0, 0, 0}, 0},
        {"reduction after sensitivity, then absorption",
         {0, 0, 0},
         10,
         DAMAGE_WEAPON,
         0,
         0,
         0,
         1.0f,
         0.5f,
         0,
         2,
         {0, 0, 0},
         8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Damage damage;
        damage.mPhysical = c.physical;
        damage.mCold = c.cold;
        damage.mKind = c.kind;
        damage.mArmorPenetration = c.penetration;
        // The steps run in a fixed order: sensitivity, reduction, absorption. The last case shows
        // it with 10 x (1 + 1) = 20, x 0.5 = 10, - 2 = 8. Absorbing first would give (10 - 2) x 2
        // x 0.5 = 8 as well, but absorbing before the reduction would give 9.
        DamageResistances resistances;
        resistances.mSensitivity[ELEMENT_PHYSICAL] = c.physicalSensitivity;
        resistances.mSensitivity[ELEMENT_COLD] = c.coldSensitivity;
        resistances.mReduction[ELEMENT_COLD] = c.coldReduction;
        // Physical absorption is split evenly: 9 takes 3 from each part of (2, 5, 5). The first
        // part stops at 0, and the 1 it could not use is not passed on to the others, giving (0,
        // 2, 2).
        resistances.mAbsorption[ELEMENT_PHYSICAL] = c.physicalAbsorption;
        resistances.mAbsorption[ELEMENT_COLD] = c.coldAbsorption;
        ApplyDefence(damage, resistances, c.armor);
        EXPECT_NEAR(damage.mPhysical.x, c.expectedPhysical.x, 1e-5f);
        EXPECT_NEAR(damage.mPhysical.y, c.expectedPhysical.y, 1e-5f);
        EXPECT_NEAR(damage.mPhysical.z, c.expectedPhysical.z, 1e-5f);
        EXPECT_NEAR(damage.mCold, c.expectedCold, 1e-5f);
    }
}

TEST(Damage, ShieldBlockAbsorbsPartOrAllAndNeverDividesByZero)
{
    Damage hit = Physical(10, 10, 10);
    // Blocking 10 of 30 scales every part by 20 / 30, so each drops from 10 to 6.67.
    BlockDamage(hit, 10.0f);
    EXPECT_FLOAT_EQ(hit.Total(), 20.0f);
    EXPECT_FLOAT_EQ(hit.mPhysical.x, 20.0f / 3.0f);

    Damage covered = Physical(10, 10, 10);
    BlockDamage(covered, 40.0f);
    EXPECT_EQ(covered.Total(), 0.0f);

    Damage nothing;
    // With a total of zero, a scale of remaining over total would be 0 / 0 and leave NaN in the
    // parts. The negative block strength must not add damage either.
    BlockDamage(nothing, -5.0f);
    EXPECT_EQ(nothing.Total(), 0.0f);
    EXPECT_FALSE(std::isnan(nothing.mPhysical.x));
}

TEST(Damage, BlockArcIsTheFrontHalf)
{
    const Vector3 forward(0, 0, 1);
    const Vector3 at(10, 0, -10);
    // The results fit a dot product of the forward and the horizontal direction that must be above
    // 0. At z = -9.9 it is just positive; exactly at the side and on the same spot it is 0, which
    // counts as outside.
    EXPECT_TRUE(IsInBlockArc(forward, at, Vector3(10, 0, -5)));    // straight ahead
    EXPECT_TRUE(IsInBlockArc(forward, at, Vector3(12, 5, -9.9f))); // just in front, height ignored
    EXPECT_FALSE(IsInBlockArc(forward, at, Vector3(12, 0, -10)));  // exactly at the side
    EXPECT_FALSE(IsInBlockArc(forward, at, Vector3(10, 0, -15)));  // behind
    EXPECT_FALSE(IsInBlockArc(forward, at, Vector3(10, 3, -10)));  // on the same spot
}

TEST(Damage, ReactionScriptThresholds)
{
    struct Case
    {
        float total;
        float health;
        bool lethal;
        const char* script;
        bool interrupts;
    };
    // The amount picks the script, with steps above 35.05 and at 70. A lethal hit that reaches the
    // health left, such as 10 of 10, overrides it with the killing blow; the same hit marked
    // non-lethal is judged by its amount. Interrupting depends on the total alone, here from 100
    // on.
    const Case cases[] = {
        {35.05f, 500, true, "DamagedLight", false}, {35.1f, 500, true, "Damaged", false},
        {69.9f, 500, true, "Damaged", false},       {70.0f, 500, true, "DamagedSevere", false},
        {100.0f, 500, true, "DamagedSevere", true}, {10.0f, 10, true, "DamagedKillingBlow", false},
        {10.0f, 10, false, "DamagedLight", false},  {150.0f, 20, true, "DamagedKillingBlow", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.total);
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // it unwritten.
        bool interrupts = !c.interrupts;
        EXPECT_STREQ(GetDamageReactionScript(c.total, c.health, c.lethal, &interrupts), c.script);
        EXPECT_EQ(interrupts, c.interrupts);
    }
}

TEST(Damage, NumbersAreTruncatedAndNegated)
{
    // Fractions are cut off, so 0.9 shows as 0 and without a minus sign. 1e20 is held at the
    // largest 32-bit integer and NaN becomes 0, because converting such a float to an integer is
    // undefined in C++.
    const std::pair<float, const char*> cases[] = {{42.7f, "-42"},         {0.0f, "0"}, {0.9f, "0"}, {100.0f, "-100"},
                                                   {1e20f, "-2147483647"}, {NAN, "0"}};
    for (const auto& [total, text] : cases)
    {
        String out;
        FormatDamageNumber(total, out);
        EXPECT_STREQ(out.GetText(), text) << total;
    }
}

TEST(Damage, RollDamageFactorRangesWithSeededGenerator)
{
    struct Case
    {
        float attack, defence, low, high;
    };
    // Equal ratings land 75 % to all; a weak attack lands its floor of a
    // quarter up to 35 %; an overwhelming one 90 % or more.
    const Case cases[] = {{100, 100, 0.75f, 1.0f}, {1, 100, 0.25f, 0.35f}, {10000, 1, 0.9f, 1.0f}};
    for (const Case& c : cases)
    {
        // Seeding inside the loop makes each case independent of how many numbers the earlier ones
        // drew.
        SeedRand15(7);
        // Both start outside the possible range, so the first draw replaces them.
        float lowest = 2.0f, highest = -1.0f;
        for (int i = 0; i < 2000; ++i)
        {
            const float f = RollDamageFactor(c.attack, c.defence);
            lowest = std::fmin(lowest, f);
            highest = std::fmax(highest, f);
        }
        EXPECT_GE(lowest, c.low) << c.attack;
        EXPECT_LT(highest, c.high) << c.attack;
        // The draws spread over the range rather than sitting on one value.
        EXPECT_LT(lowest, c.low + 0.02f) << c.attack;
        EXPECT_GT(highest, c.high - 0.02f) << c.attack;
    }

    // The same seed repeats the same swings.
    SeedRand15(99);
    const float first = RollDamageFactor(50, 60);
    SeedRand15(99);
    EXPECT_EQ(RollDamageFactor(50, 60), first);

    // Ratings without a meaningful ratio still give a factor in range.
    for (const auto& [a, d] : {std::pair{0.0f, 0.0f}, std::pair{-4.0f, 10.0f}, std::pair{10.0f, 0.0f}})
    {
        const float f = RollDamageFactor(a, d);
        EXPECT_GE(f, 0.25f);
        EXPECT_LE(f, 1.0f);
    }
}

TEST(Damage, WeaponTimesAndDamage)
{
    // The time is divided by 1 + bonus, held between 0.25 and 4: 2 / 4 = 0.5, 2 / 0.25 = 8, and
    // unarmed 1.5 / 1.5 = 1.
    EXPECT_FLOAT_EQ(GetWeaponAttackTime(1.0f, 9.0f, true, 2.0f), 0.5f);  // bonus capped at 4x
    EXPECT_FLOAT_EQ(GetWeaponAttackTime(1.0f, -0.9f, true, 2.0f), 8.0f); // and floored at a quarter
    EXPECT_FLOAT_EQ(GetWeaponAttackTime(1.5f, 0.5f, false, 0.0f), 1.0f); // unarmed
    EXPECT_FLOAT_EQ(GetWeaponAttackTime(1.5f, 0.0f, true, 0.0f), 0.0f);  // a weapon without speed

    // The weapon's amount is spread evenly, 30 / 3 = 10 per part, and a negative amount counts as
    // none.
    const Damage sword = MakeWeaponDamage(30.0f);
    EXPECT_FLOAT_EQ(sword.mPhysical.y, 10.0f);
    EXPECT_FLOAT_EQ(sword.Total(), 30.0f);
    EXPECT_EQ(MakeWeaponDamage(-3.0f).Total(), 0.0f);
}
